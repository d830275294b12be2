#pragma once
// The impact options dialog: a rule change that touches posted invoice
// items is shown side by side with the stored rule, with the posted items
// of the counted rule below, and the user picks what happens: discard it,
// version the rule from a future date, or version it from the earliest
// selected document and reprocess the selected items. The dialog shows the
// tax it is given; the choice comes back as a value (Decisao()); the items
// query and its marks stay for the reprocessing.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/widgets/record_grid.h"
#include "taxrules/rule_impact.h"
#include "taxrules/tax_table.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace db {
class MemTable;
}
namespace widgets {
class BandedGrid;
class DateEdit;
class HeaderBar;
}  // namespace widgets

namespace taxrules {
// Text of the items statement of `tax` (rule filter and period test included).
std::string ItensRelacionadosSQL(Tax tax);
// What the user chose in the impact options dialog; values as the editor's
// vAcaoEscolhida keeps them.
enum class AcaoImpacto { Nenhuma = 0, Descartar = 1, VersaoFutura = 2, VersaoDoDocumento = 3 };
struct DecisaoImpacto {
  AcaoImpacto acao = AcaoImpacto::Nenhuma;  // Nenhuma: closed, or every step refused
  db::DateTime inicio;                      // start of the new version (versions only)
  int selecionados = 0;                     // items to reprocess (VersaoDoDocumento)
};
// Writes `text` to `file_name` inside the user's private temporary folder
// (`temp_folder` + "kovra-<uid>", created owner-only), never through an
// existing link. Returns false when it could not.
bool GravaArquivoPrivado(const std::string& temp_folder, const std::string& file_name,
                         const std::string& text);
}  // namespace taxrules

class TF_Parametros_Imposto_Entrada_AlteracaoOpcoes : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  // The impact of the change of `tax`'s rule being saved: `regra` is the
  // tax's rule query on the record being saved (read while the dialog is
  // open), `comparacao` the tax's comparison record, `sequencial` the stored
  // rule whose posted items were counted. All three outlive the dialog.
  TF_Parametros_Imposto_Entrada_AlteracaoOpcoes(QWidget* parent, taxrules::Tax tax,
                                                const db::Query& regra, db::MemTable& comparacao,
                                                double sequencial);
  ~TF_Parametros_Imposto_Entrada_AlteracaoOpcoes() override;

  // ---- components ----
  QTabWidget* pgTipoImposto;
  QWidget *tsICMS, *tsIPI, *tsPISCOFINS;
  widgets::HeaderBar *cxHeader1, *cxHeader2, *cxHeader3;
  widgets::RecordGrid *grd_ICMS, *grd_IPI, *grd_PISCOFINS;
  QLabel* lblPergunta;
  QRadioButton *rbDescartarAlteracoes, *rbCriarCopiaDaRegraInicioFuturo,
      *rbAplicarAlteracaoPartirDocumento;
  widgets::DateEdit* deDataInicioVigenciaFutura;
  QLabel *lblExplicacaoFuturo, *lblExplicacaoDocumento;
  QWidget* grd_ItensEntrada;
  widgets::BandedGrid* view_ItensEntrada;
  QPushButton* btn_Processar;

  // ---- data ----
  db::Query Q_Item_Entrada;
  db::UpdateSQL Upd_Item_Entrada;
  db::Query Q_SQL_ICMS, Q_SQL_IPI, Q_SQL_PISCOFINS;
  db::DateTime DataInicialSelecao;

  // ---- events ----
  void FormShow();
  void rbDescartarAlteracoesClick();
  void rbCriarCopiaDaRegraInicioFuturoClick();
  void rbAplicarAlteracaoPartirDocumentoClick();
  void btn_ProcessarClick();
  void Q_Item_EntradaAfterPost();
  void view_ItensEntradaFocusedRecordChanged();

  // ---- operations ----
  void SelecionaItensAPartirData(int selecionado, db::DateTime data);
  int CountSelecaoItens();
  db::DateTime MenorDataSelecaoItens();
  // Walks the items grid in display order with the items query's after-post
  // handler detached and its visual updates stopped, restoring both and the
  // focused row on every path; `passo` is called on each row found.
  void PercorreItens(const std::function<void()>& passo);
  // The record numbers of the selected items, in display order.
  std::vector<int> RegistrosSelecionados();

  // Whether the new-side cell of comparison row `row` of `grid` differs.
  bool Destacado(const widgets::RecordGrid& grid, int row, int cell) const;
  widgets::RecordGrid* Grade(taxrules::Tax tax) const;
  widgets::HeaderBar* Cabecalho(taxrules::Tax tax) const;
  taxrules::Tax Imposto() const { return tax_; }
  // The stored rule a version would close: a chosen start must neither
  // lengthen it nor end it before it starts (0: none is checked).
  void DefineRegraFechada(double id) { fechada_ = id; }
  // The closed accounting months ("mm/yyyy") of the invoices of the
  // selected items, earliest first.
  std::vector<std::string> MesesFechadosSelecao();
  // The choice confirmed with btn_Processar (AcaoImpacto::Nenhuma until then).
  const taxrules::DecisaoImpacto& Decisao() const { return decisao_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildTab(taxrules::Tax tax, widgets::HeaderBar*& header, widgets::RecordGrid*& grid);
  QWidget* BuildOptions();
  void BuildItemsGrid();
  void AbreItens();
  void FormataCampos();
  void Opcao(int opcao);
  bool DesenhaValor(const widgets::RecordGrid& grid, const widgets::RecordGrid::DrawCell& c);

  taxrules::Tax tax_;
  const db::Query& regra_;
  db::MemTable& comparacao_;
  double sequencial_;
  // Warns and returns false when a version from `inicio` cannot be made.
  bool AceitaInicio(const db::DateTime& inicio);

  taxrules::DecisaoImpacto decisao_;
  double fechada_ = 0;
};
