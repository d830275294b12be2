#pragma once
// "Qual regra se aplica?": for a posted item (picked through the invoice and
// item lookups) or a key the user types, per tax the rule the posting's
// choice gives, the rules that also apply but lose to a more specific one,
// the near misses with their reason, and an ambiguity; for a posted item
// also whether its stored rule is the one that applies now. A shown rule
// can be opened in the editor's grid.
#include <QDialog>
#include <cstdint>
#include <optional>

#include "platform/db/memtable.h"
#include "platform/ui/application.h"
#include "taxrules/rule_explainer.h"
#include "taxrules/tax_table.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace widgets {
class BandedGrid;
class DateEdit;
}  // namespace widgets

class TF_Parametros_Imposto_Entrada_QualRegra : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  explicit TF_Parametros_Imposto_Entrada_QualRegra(QWidget* owner);
  ~TF_Parametros_Imposto_Entrada_QualRegra() override;

  // ---- components ----
  QPushButton *btnPesquisarNota, *btnPesquisarItem;
  QLabel* lbItem;
  QLineEdit *edCategoria, *edUFOrigem, *edUFDestino, *edNatureza, *edEnquadramento, *edNCM,
      *edFornecedor;
  widgets::DateEdit* deDataEntrada;
  QPushButton *btnExplicar, *btnIrParaRegra, *btnFechar;
  QTabWidget* pgImpostos;
  QLabel* lbResultado[3];
  QLabel* lbConferencia[3];
  widgets::BandedGrid* view[3];  // view_ICMS, view_IPI, view_PISCOFINS
  db::MemTable Mem[3];           // Mem_ICMS, Mem_IPI, Mem_PISCOFINS

  // ---- result: the rule to open in the editor (after OK) ----
  taxrules::Tax vImposto = taxrules::Tax::ICMS;
  std::optional<std::int64_t> vRegra;

  // ---- events ----
  void btnPesquisarNotaClick();
  void btnPesquisarItemClick();
  void btnExplicarClick();
  void btnIrParaRegraClick();

  // Explains item `item` (a posted item) as if picked.
  void ExplicaItem(std::int64_t item);

 private:
  void BuildKey(QWidget* panel);
  QWidget* BuildTab(taxrules::Tax tax);
  void Mostra(const taxrules::ChaveItem& chave, const taxrules::ItemLancado* item);
  void Preenche(taxrules::Tax tax, const taxrules::EscolhaImposto& e);

  std::optional<std::int64_t> vNota;
};
