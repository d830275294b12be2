#pragma once
// The incoming-tax rule editor window: one tab per tax (ICMS, IPI,
// PIS/COFINS) with its banded grid over the tax's rule query, the buttons
// beside and below it, and the general-parameters tab.
//
// The three tax tabs are one implementation driven by the per-tax table
// (tax_table.h); the named entry points below (b_add_ICMSClick,
// MarcaSelecao_IPI, ContaSelecionados_PISCOFINS, ...) are thin calls into
// it. Files: this one (layout, show, refresh, tab change), editor_page.cpp
// (a tax tab: grid, buttons, states, column editability),
// editor_lookups.cpp (pickers, drop-downs, leaving a column),
// editor_selection.cpp (selection), editor_saving.cpp (the rule query's
// steps, the write, deletion), editor_validation.cpp (checks before a rule
// is stored, the DIFAL differential), editor_values.cpp (what a cell
// takes, by its column's value rule), editor_conflicts.cpp and
// editor_impact.cpp (competing rules, effect of a change on posted items).
#include <QPointer>
#include <array>
#include <optional>

#include "framework/C_DetailGrid5.h"
#include "taxrules/rule_data.h"
#include "taxrules/rule_rights.h"
#include "taxrules/stored_rule_check.h"

class QLabel;
class QTabWidget;
class TF_Parametros_Imposto_Entrada_AlteracaoOpcoes;
class QToolButton;

namespace taxrules {
struct RegraNova;
}

namespace widgets {
class BandedGrid;
class DateEdit;
class SpeedButton;
}  // namespace widgets

class TF_Parametros_Imposto_Entrada : public TF_DetailGrid5 {
  Q_OBJECT

 public:
  using Tax = taxrules::Tax;

  explicit TF_Parametros_Imposto_Entrada(QWidget* parent = nullptr);
  ~TF_Parametros_Imposto_Entrada() override;

  // The rule queries, lookup lists and records the window shows and edits
  // (component names as scripts see them: Q_ICMS, MemOriginal_IPI, ...).
  taxrules::RuleData& Dados() { return dados_; }

  // ---- state the editor's steps share ----
  bool vSelecao = false;
  bool PulaCGC = false;
  bool vAtualiza = false;
  int RecordPosition = 0;
  int vAcaoEscolhida = 0;
  db::Variant vDataInicioCriacaoNovaRegra;
  // Per tax: the rule whose posted items were counted, then the new version.
  double vSequencial_ICMS = 0;
  double vSequencial_IPI = 0;
  double vSequencial_PISCOFINS = 0;
  double& vSequencial(Tax tax);

  // ---- components ----
  widgets::SpeedButton* b_Copiar;
  widgets::SpeedButton* b_QualRegra;  // "Qual regra se aplica?"
  widgets::SpeedButton* b_Cobertura;  // coverage report of the rules
  QWidget* Panel_Espaco;
  QTabWidget* pgImpostos;
  QWidget *ts_ICMS, *ts_IPI, *ts_PIS_COFINS, *ts_ParametrosGerais;
  QWidget *grd_ICMS, *grd_IPI, *grd_PISCOFINS;
  widgets::BandedGrid *view_ICMS, *view_IPI, *view_PISCOFINS;
  QToolButton *b_add_ICMS, *b_modifica_ICMS, *b_exclui_ICMS, *sb_grava_ICMS, *b_cancela_ICMS,
      *b_SelecionarTodos_ICMS, *b_DesmarcarTodos_ICMS, *b_InverterSelecao_ICMS;
  QToolButton *b_add_IPI, *b_modifica_IPI, *b_exclui_IPI, *sb_grava_IPI, *b_cancela_IPI,
      *b_SelecionarTodos_IPI, *b_DesmarcarTodos_IPI, *b_InverterSelecao_IPI;
  QToolButton *b_add_PISCOFINS, *b_modifica_PISCOFINS, *b_exclui_PISCOFINS, *sb_grava_PISCOFINS,
      *b_cancela_PISCOFINS, *b_SelecionarTodos_PISCOFINS, *b_DesmarcarTodos_PISCOFINS,
      *b_InverterSelecao_PISCOFINS;
  QLabel* lb_DataAtivacao;
  widgets::DateEdit* de_DataAtivacao;

  // ---- replaced inherited behaviour ----
  void FormShow() override;
  // Asks before an edit in progress is dropped; saves nothing.
  void FormClose(TCloseAction& Action) override;
  void FormKeyPress(QChar& Key) override;         // no Enter-as-Tab here
  void B_NovoClick() override;                    // "&Localiza": the refresh
  void B_GravaClick() override;                   // "&Imprime": the active tab's rules as shown

  void pgImpostosChange();
  // The tax of the active tab; false on the general tab.
  bool AbaAtiva(Tax& tax) const;

  // ---- per-tax entry points ----
  void b_add_ICMSClick() { NovaRegra(Tax::ICMS); }
  void b_add_IPIClick() { NovaRegra(Tax::IPI); }
  void b_add_PISCOFINSClick() { NovaRegra(Tax::PISCOFINS); }
  void b_modifica_ICMSClick() { EditaRegra(Tax::ICMS); }
  void b_modifica_IPIClick() { EditaRegra(Tax::IPI); }
  void b_modifica_PISCOFINSClick() { EditaRegra(Tax::PISCOFINS); }
  void sb_grava_ICMSClick() { GravaRegra(Tax::ICMS); }
  void sb_grava_IPIClick() { GravaRegra(Tax::IPI); }
  void sb_grava_PISCOFINSClick() { GravaRegra(Tax::PISCOFINS); }
  void b_cancela_ICMSClick() { CancelaRegra(Tax::ICMS); }
  void b_cancela_IPIClick() { CancelaRegra(Tax::IPI); }
  void b_cancela_PISCOFINSClick() { CancelaRegra(Tax::PISCOFINS); }
  void b_exclui_ICMSClick() { ExcluiRegras(Tax::ICMS); }
  void b_exclui_IPIClick() { ExcluiRegras(Tax::IPI); }
  void b_exclui_PISCOFINSClick() { ExcluiRegras(Tax::PISCOFINS); }
  void DS_ICMSStateChange() { EstadoAlterado(Tax::ICMS); }
  void DS_IPIStateChange() { EstadoAlterado(Tax::IPI); }
  void DS_PISCOFINSStateChange() { EstadoAlterado(Tax::PISCOFINS); }
  void AjustaColunas_ICMS() { AjustaColunas(Tax::ICMS); }
  void AjustaColunas_IPI() { AjustaColunas(Tax::IPI); }
  void AjustaColunas_PISCOFINS() { AjustaColunas(Tax::PISCOFINS); }
  void view_ICMSFocusedItemChanged(int previous) { SaiuDaColuna(Tax::ICMS, previous); }
  void view_IPIFocusedItemChanged(int previous) { SaiuDaColuna(Tax::IPI, previous); }
  void view_PISCOFINSFocusedItemChanged(int previous) { SaiuDaColuna(Tax::PISCOFINS, previous); }
  void view_ICMSSELECIONADOPropertiesEditValueChanged() { SelecaoAlterada(Tax::ICMS); }
  void view_IPISELECIONADOPropertiesEditValueChanged() { SelecaoAlterada(Tax::IPI); }
  void view_PISCOFINSSELECIONADOPropertiesEditValueChanged() { SelecaoAlterada(Tax::PISCOFINS); }
  void MarcaSelecao_ICMS(int valor) { MarcaSelecao(Tax::ICMS, valor); }
  void MarcaSelecao_IPI(int valor) { MarcaSelecao(Tax::IPI, valor); }
  void MarcaSelecao_PISCOFINS(int valor) { MarcaSelecao(Tax::PISCOFINS, valor); }
  void InverteSelecao_ICMS() { InverteSelecao(Tax::ICMS); }
  void InverteSelecao_IPI() { InverteSelecao(Tax::IPI); }
  void InverteSelecao_PISCOFINS() { InverteSelecao(Tax::PISCOFINS); }
  int ContaSelecionados_ICMS() { return ContaSelecionados(Tax::ICMS); }
  int ContaSelecionados_IPI() { return ContaSelecionados(Tax::IPI); }
  int ContaSelecionados_PISCOFINS() { return ContaSelecionados(Tax::PISCOFINS); }
  void ValidaCategoriaDevolucao_ICMS() { ValidaCategoriaDevolucao(Tax::ICMS); }
  void ValidaCategoriaDevolucao_IPI() { ValidaCategoriaDevolucao(Tax::IPI); }
  void ValidaCategoriaDevolucao_PISCOFINS() { ValidaCategoriaDevolucao(Tax::PISCOFINS); }
  // ---- checks before a rule is stored ----
  void VerificaConflitoRegra_ICMS() { VerificaConflitoRegra(Tax::ICMS); }
  void VerificaConflitoRegra_IPI() { VerificaConflitoRegra(Tax::IPI); }
  void VerificaConflitoRegra_PISCOFINS() { VerificaConflitoRegra(Tax::PISCOFINS); }
  void VerificaSobreposicaoRegra_ICMS() { VerificaSobreposicaoRegra(Tax::ICMS); }
  void VerificaSobreposicaoRegra_IPI() { VerificaSobreposicaoRegra(Tax::IPI); }
  void VerificaSobreposicaoRegra_PISCOFINS() { VerificaSobreposicaoRegra(Tax::PISCOFINS); }
  void VerificaImpactoAlteracao_ICMS() { VerificaImpactoAlteracao(Tax::ICMS); }
  void VerificaImpactoAlteracao_IPI() { VerificaImpactoAlteracao(Tax::IPI); }
  void VerificaImpactoAlteracao_PISCOFINS() { VerificaImpactoAlteracao(Tax::PISCOFINS); }
  void VerificaConflitoRegra(Tax tax);
  void VerificaSobreposicaoRegra(Tax tax);
  void VerificaImpactoAlteracao(Tax tax);

  // ---- comparison record and conflict review (editor_conflicts.cpp) ----
  // Write the _NEW side of the tax's comparison record from the arguments
  // and from the current record of the rule query. Empty arguments leave
  // their fields alone.
  void PreencheRegraNova_ICMS(const std::string& categoria, const std::string& uf_origem,
                              const std::string& uf_destino, const std::string& id_ncm,
                              const std::string& codigo_ncm, const std::string& natureza,
                              const std::string& enquadramento);
  void PreencheRegraNova_IPI(const std::string& categoria, const std::string& fornecedor,
                             const std::string& razao_social, const std::string& cgc,
                             const std::string& id_ncm, const std::string& codigo_ncm);
  void PreencheRegraNova_PISCOFINS(const std::string& categoria, const std::string& fornecedor,
                                   const std::string& razao_social, const std::string& cgc,
                                   const std::string& id_ncm, const std::string& codigo_ncm,
                                   const std::string& enquadramento);
  // The fill routine of `tax` with a rule's key as the checks and the copy
  // pass it: ICMS "0" for an absent optional key, the others empty text.
  void PreencheComChave(Tax tax, const taxrules::RegraNova& regra);
  // Shows the active tax's comparison record in the review window, modally.
  // `destino`: caption of the chosen destination ("? = ?" when empty);
  // `campos`: the destination's base field name (copy) or the list of key
  // _NEW fields (duplicate); `duplicidade`: the save's duplicate mode.
  void MostraConflitos(const std::string& destino, const std::string& campos, bool duplicidade);
  // The same for the comparison record of `tax` (none: nothing to review).
  void MostraConflitos(std::optional<Tax> tax, const std::string& destino,
                       const std::string& campos, bool duplicidade);

  // ---- copying the selected rules (editor_copy.cpp) ----
  // "&Copiar": copies the selected rules of the active tab to the
  // destination picked in the tax's copy dialog.
  void b_CopiarClick();
  void b_QualRegraClick();
  void b_CoberturaClick();
  // The rules the grid of `tax` shows, printed (editor_print.cpp).
  void ImprimeRegras(Tax tax);
  // Shows rule `id` of `tax` in its grid (its tab made active, the rule
  // focused); false, after telling the user, when the grid cannot show it.
  bool MostraRegra(Tax tax, std::int64_t id);
  // The located side of the tax's comparison record from the existing-rule
  // query (non-empty values only).
  void PreencheRegraLocalizada_ICMS() { PreencheRegraLocalizada(Tax::ICMS); }
  void PreencheRegraLocalizada_IPI() { PreencheRegraLocalizada(Tax::IPI); }
  void PreencheRegraLocalizada_PISCOFINS() { PreencheRegraLocalizada(Tax::PISCOFINS); }
  void PreencheRegraLocalizada(Tax tax);
  void CopiaRegras(Tax tax);

  // ---- the shared implementation ----
  widgets::BandedGrid* View(Tax tax) const;
  // The refresh of one tax: re-reads its rule query keeping the record number.
  void Atualiza(Tax tax);
  void NovaRegra(Tax tax);
  void EditaRegra(Tax tax);
  void GravaRegra(Tax tax);
  void CancelaRegra(Tax tax);
  void EstadoAlterado(Tax tax);
  void AjustaColunas(Tax tax);
  // True when the tax's rule query is not in edit or insert, or the user
  // agreed to drop that edit (it is then cancelled).
  bool DescartaEdicao(Tax tax);
  // The value rule of the column (tax_table.h): false after a warning
  // when `value` breaks it; a list column's value becomes the list's key.
  bool ValidaValor(Tax tax, int column, QString& value);
  void SaiuDaColuna(Tax tax, int previous);
  void PesquisaCategoria(Tax tax);
  void PesquisaFornecedor(Tax tax);
  void AbreLista(Tax tax, int column);
  void FechaLista(Tax tax, int column);
  void ValidaCategoriaDevolucao(Tax tax);
  void SelecaoAlterada(Tax tax);
  void MarcaSelecao(Tax tax, int valor);
  void InverteSelecao(Tax tax);
  int ContaSelecionados(Tax tax);
  // Deletes the selected rules that pass the grid's filter, in its order,
  // each committed at once; a rule that governs posted items ends the loop.
  void ExcluiRegras(Tax tax);
  // Writes the query's cached changes in a transaction (committing whatever
  // else is pending on the connection); on failure rolls back and puts the
  // query back into edit with the values as posted.
  void AplicaAtualizacoes(db::Query& query);
  // ICMS: stores |internal - origin| as the database computes it in
  // ALIQUOTA_DIFERENCIAL.
  void CalculaDiferencialAliquota(double aliquota_icms_interno, double aliquota_origem);

  // ---- rights and other sessions (editor_rights.cpp) ----
  // Reads the user's rights into NO_Insert, NO_Update, NO_Delete and applies
  // them to every tab.
  void LeDireitosRegras();
  // Without the right: a warning saying so, then the silent abort.
  void ExigeDireito(taxrules::Direito direito);
  // The tab's change buttons, their hints and the copy button by the rights.
  void AplicaDireitos(Tax tax);
  // A column the missing update right keeps from typing.
  bool BloqueadaPorDireito(Tax tax, const taxrules::ColumnProfile& column);
  // First step of the versioning transaction: the rule lock, the update
  // right, and the stored rule that ends still as the user read it; throws
  // RegraRecusada otherwise.
  void ConfereRegraFechada(Tax tax, double id);
  // Shows why a change was refused at its write (after the rollback), then
  // the silent abort.
  [[noreturn]] void MostraRecusa(Tax tax, const taxrules::RegraRecusada& recusa);

  // ---- the rule query's steps ----
  void NovoRegistro(Tax tax);
  void AposInserir(Tax tax);
  void AntesEditar(Tax tax);
  void AposEditar(Tax tax);
  void AntesGravar(Tax tax);
  void AposGravar(Tax tax);
  void AposCancelar(Tax tax);
  void AntesExcluir(Tax tax);
  void AposExcluir(Tax tax);

 private:
  struct Page {
    QWidget* ts = nullptr;
    QWidget* grd = nullptr;
    widgets::BandedGrid* view = nullptr;
    QToolButton *b_add = nullptr, *b_modifica = nullptr, *b_exclui = nullptr,
                *sb_grava = nullptr, *b_cancela = nullptr, *b_SelecionarTodos = nullptr,
                *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr;
  };
  Page& PageOf(Tax tax) { return pages_[static_cast<std::size_t>(tax)]; }
  const Page& PageOf(Tax tax) const { return pages_[static_cast<std::size_t>(tax)]; }

  void BuildToolBar();
  void BuildGeneralTab();
  Page BuildPage(Tax tax);
  void BuildGrid(Tax tax, Page& page);
  void ConnectPage(Tax tax, Page& page);
  void AttachSaving(Tax tax);
  // The grid posts a ticked check box at once, or not (in a begin/end-update bracket).
  void PostagemImediata(Tax tax, bool on);
  // Before-post checks: required fields in their order, start date, period.
  void VerificaObrigatorios(Tax tax);
  void VerificaVigencia(Tax tax);
  // The edited values on the _NEW side of the comparison record.
  void PreencheLadoNovo(Tax tax);
  // Accepts a number typed into a DIFAL rate cell (ICMS), refuses other text.
  bool ValidaAliquotaDifal(Tax tax, int column, QString& value, QString& error);
  void RecalculaDiferencial(Tax tax, int column);
  // Ids of the ticked rules that pass the grid's filter, in the grid's order.
  std::vector<db::Variant> IdsSelecionados(Tax tax);
  void FocaColuna(Tax tax, const char* field);
  // Reprocesses the `selecionados` items selected in `opcoes` under the new
  // version `nova`.
  void Reprocessa(Tax tax, TF_Parametros_Imposto_Entrada_AlteracaoOpcoes& opcoes, int selecionados,
                  double nova);
  // Before the focused rule is opened for a change: posted items it holds
  // outside its validity, or that it covers while another rule holds them,
  // are offered for reprocessing under the rule that covers them now (no
  // version is made).
  void OfereceReprocessoPendente(Tax tax);
  // Runs `change` over the rows that pass the grid's filter, in the grid's
  // order, with the steps of the rule query detached and nothing written.
  void PercorreSelecao(Tax tax, const std::function<int(int current)>& novo_valor);

  // Before the pages and observers, so it outlives everything that points into it.
  taxrules::RuleData dados_;
  std::array<Page, 3> pages_;
  std::array<db::ObserverLink, 3> observers_;
  // A new rule whose write failed: it went back into edit, but its next
  // save is still an insert (its checks are the insert's).
  std::array<bool, 3> insercao_pendente_{};
  // The state of the rule being posted (insert or edit).
  std::array<db::DatasetState, 3> estado_gravado_{};
  // The saved rule's id: after the re-read the editor returns to that rule,
  // not to a record number another row order would give to another rule.
  std::array<db::Variant, 3> id_gravado_{};
  // The tax tab shown before the current one (its editor is committed on a change).
  int aba_anterior_ = 0;
};

// The most recently created editor; cleared when that window is destroyed.
extern QPointer<TF_Parametros_Imposto_Entrada> F_Parametros_Imposto_Entrada;
