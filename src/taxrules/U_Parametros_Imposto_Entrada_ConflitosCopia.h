#pragma once
// The conflict review window: the comparison record of one tax as a
// vertical grid, one record at a time, with the stored rule, the
// rule that would be stored and the stored rule that blocked it side by
// side, and the cells that make the conflict marked.
//
// Two modes: conflict (a copy was refused; the destination field is marked
// where the new and the located rule agree) and duplicate (a new rule met a
// stored one on saving; the key cells of the new rule are marked).
#include <QDialog>
#include <optional>
#include <string>

#include "platform/ui/application.h"
#include "platform/widgets/record_grid.h"
#include "taxrules/tax_table.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace db {
class MemTable;
}
namespace widgets {
class HeaderBar;
}

class TF_Parametros_Imposto_Entrada_ConflitosCopia : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  // `tax`: the tax whose comparison record `registro` is reviewed (none:
  // nothing to show, `registro` unused). The record outlives the window.
  TF_Parametros_Imposto_Entrada_ConflitosCopia(QWidget* parent, std::optional<taxrules::Tax> tax,
                                               db::MemTable* registro);
  ~TF_Parametros_Imposto_Entrada_ConflitosCopia() override;

  // ---- set before the window is shown ----
  bool vDuplicidade = false;
  // Conflict mode: base name of the copy's destination field; duplicate
  // mode: the comma-separated key _NEW fields.
  std::string vDestinoFieldName;

  // ---- components ----
  QWidget* Panel_Topo;
  QLabel* lbDestino;
  QLabel* lbDestinoEscolhido;
  QTabWidget* pgTipoImposto;
  QWidget *tsICMS, *tsIPI, *tsPISCOFINS;
  widgets::HeaderBar *cxHeader1, *cxHeader2, *cxHeader3;
  widgets::RecordGrid *grd_ICMS, *grd_IPI, *grd_PISCOFINS;
  QWidget* Panel_Rodape;
  QLabel* lbRegistrosConflitantes;
  QPushButton *btnAnterior, *btnProximo, *btnFechar;

  // ---- events ----
  void FormShow();
  void FormClose();
  void btnAnteriorClick() { Passo(-1); }
  void btnProximoClick() { Passo(1); }
  void btnFecharClick();
  bool grd_ICMSDrawValue(const widgets::RecordGrid::DrawCell& c) { return DesenhaValor(*grd_ICMS, c); }
  bool grd_IPIDrawValue(const widgets::RecordGrid::DrawCell& c) { return DesenhaValor(*grd_IPI, c); }
  bool grd_PISCOFINSDrawValue(const widgets::RecordGrid::DrawCell& c) {
    return DesenhaValor(*grd_PISCOFINS, c);
  }

  // Whether the value cell `cell` of row `row` of `grid` is marked, judged
  // on the first record the grid holds.
  bool Destacado(const widgets::RecordGrid& grid, int row, int cell) const;

  widgets::RecordGrid* Grade(taxrules::Tax tax) const;
  widgets::HeaderBar* Cabecalho(taxrules::Tax tax) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc ends the window as its close button does.
  void reject() override;

 private:
  QWidget* BuildTab(taxrules::Tax tax, widgets::HeaderBar*& header, widgets::RecordGrid*& grid);
  // One step back (-1) or forward (1) through the active tax's record.
  void Passo(int direcao);
  bool DesenhaValor(const widgets::RecordGrid& grid, const widgets::RecordGrid::DrawCell& c);
  // The comparison record reviewed, or nullptr when there is none.
  db::MemTable* RegistroAtivo() const;

  std::optional<taxrules::Tax> tax_;
  db::MemTable* registro_;
};
