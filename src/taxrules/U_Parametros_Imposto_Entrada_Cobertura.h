#pragma once
// Coverage report of the rule set for the session's company and a period:
// per tax the counts of keys with no rule, ambiguous keys, items governed
// by a rule out of its validity and items whose stored rule is not the one
// of now; then the detail, exportable to CSV.
#include <QDialog>

#include "platform/db/memtable.h"
#include "platform/ui/application.h"
#include "taxrules/coverage_report.h"
#include "taxrules/rule_reprocessing.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QLabel;

namespace widgets {
class BandedGrid;
class DateEdit;
}  // namespace widgets

// Items per category by coverage state, as horizontal stacked bars drawn
// from the rows of a dataset (CATEGORIA, DESCRICAO and one count per state).
class GraficoCobertura : public QWidget {
 public:
  GraficoCobertura(QWidget* parent, const db::Dataset& dados);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const db::Dataset& dados_;
};

class TF_Parametros_Imposto_Entrada_Cobertura : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  explicit TF_Parametros_Imposto_Entrada_Cobertura(QWidget* owner);
  ~TF_Parametros_Imposto_Entrada_Cobertura() override;

  // ---- components ----
  widgets::DateEdit *deDataInicial, *deDataFinal;
  QPushButton *btnCalcular, *btnCancelar, *btnReprocessar, *btnImprimir, *btnExportar, *btnFechar;
  QProgressBar* pbProgresso;
  QLabel* lbItens;
  QLineEdit* edArquivo;
  widgets::BandedGrid *view_Resumo, *view_Detalhe;
  GraficoCobertura* grafico_Categorias;
  db::MemTable MemResumo, MemDetalhe, MemGrafico;

  // ---- events ----
  void btnCalcularClick();
  void btnCancelarClick() { vCancelar = true; }
  void btnExportarClick();
  // Rewrites the items whose stored rule is out of its validity or is not
  // the rule of now under the rules of now, as the editor's reprocessing
  // does (its right, its question, its window): each item's rule is the
  // host's choice when it is written; the taxes left without a single rule
  // are named after the run. Then calculates again.
  void btnReprocessarClick();
  // The detail as the grid shows it, printed through the rule list's preview.
  void btnImprimirClick();

  // After a reprocessing that chose each item's rules at its write (here or
  // in the editor): the item taxes it left for want of a single rule.
  static void InformaSemRegraUnica(const std::vector<taxrules::SemRegraUnica>& deixados);

 private:
  void Preenche();
  void HabilitaReprocessar();
  taxrules::RelatorioCobertura relatorio_;
  bool vCancelar = false;
  bool pode_alterar_ = true;
};
