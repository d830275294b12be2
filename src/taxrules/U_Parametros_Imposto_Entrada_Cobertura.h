#pragma once
// Coverage report of the rule set for the session's company and a period:
// per tax the counts of keys with no rule, ambiguous keys, items governed
// by a rule out of its validity and items whose stored rule is not the one
// of now; then the detail, exportable to CSV.
#include <QDialog>

#include "platform/db/memtable.h"
#include "platform/ui/application.h"
#include "taxrules/coverage_report.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QLabel;

namespace widgets {
class BandedGrid;
class DateEdit;
}  // namespace widgets

class TF_Parametros_Imposto_Entrada_Cobertura : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  explicit TF_Parametros_Imposto_Entrada_Cobertura(QWidget* owner);
  ~TF_Parametros_Imposto_Entrada_Cobertura() override;

  // ---- components ----
  widgets::DateEdit *deDataInicial, *deDataFinal;
  QPushButton *btnCalcular, *btnCancelar, *btnImprimir, *btnExportar, *btnFechar;
  QProgressBar* pbProgresso;
  QLabel* lbItens;
  QLineEdit* edArquivo;
  widgets::BandedGrid *view_Resumo, *view_Detalhe;
  db::MemTable MemResumo, MemDetalhe;

  // ---- events ----
  void btnCalcularClick();
  void btnCancelarClick() { vCancelar = true; }
  void btnExportarClick();
  // The detail as the grid shows it, printed through the rule list's preview.
  void btnImprimirClick();

 private:
  void Preenche();
  taxrules::RelatorioCobertura relatorio_;
  bool vCancelar = false;
};
