/*
 * Builds the incoming-tax rule editor on the inherited grid frame and runs its refresh cycle. The
 * constructor repurposes the frame's tool-bar buttons and puts a tab widget in place of the client
 * layout's trailing stretch. It builds one page per tax plus a general tab, copies each page's
 * widgets into the public named fields, and wires signals and saving before FormCreate. FormShow,
 * B_NovoClick and tab changes all end in Atualiza, once DescartaEdicao has settled any edit in
 * progress.
 */
#include "taxrules/U_Parametros_Imposto_Entrada.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/interaction.h"
#include "platform/ui/named_datasets.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/tool_strip.h"

// A QPointer, so the reference reads null once that window is destroyed rather than dangling.
constinit QPointer<TF_Parametros_Imposto_Entrada> F_Parametros_Imposto_Entrada;

using taxrules::Tax;

namespace {
// Asked before an edit in progress would be lost.
constexpr const char* kDescartar = "Existem alterações não gravadas. Deseja realmente descartá-las?";
}  // namespace

TF_Parametros_Imposto_Entrada::TF_Parametros_Imposto_Entrada(QWidget* parent)
    : TF_DetailGrid5(parent, kDeferCreate) {
  // Set before anything else of the window runs, so its own handlers can
  // reach it through the global reference.
  F_Parametros_Imposto_Entrada = this;
  setObjectName("F_Parametros_Imposto_Entrada");
  setWindowTitle("Parâmetros dos Impostos de Entrada");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);

  BuildToolBar();

  // The inherited layout ends in a stretch: the tabs take its place.
  QVBoxLayout* layout = ClientLayout();
  // The stretch is removed only if the last item really is a spacer; takeAt hands ownership back,
  // hence the delete.
  if (layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem() != nullptr)
    delete layout->takeAt(layout->count() - 1);
  Panel_Espaco = new QWidget(this);
  Panel_Espaco->setObjectName("Panel_Espaco");
  Panel_Espaco->setFixedHeight(4);
  layout->addWidget(Panel_Espaco);
  pgImpostos = new QTabWidget(this);
  pgImpostos->setObjectName("pgImpostos");
  layout->addWidget(pgImpostos, 1);

  // Pages are stored at the index of their tax's enum value, the same indexing PageOf uses.
  for (Tax tax : taxrules::kTaxes) pages_[static_cast<std::size_t>(tax)] = BuildPage(tax);
  // AbaAtiva reads tab indexes 0 to 2 as taxes, so the general tab has to come after the tax
  // pages.
  BuildGeneralTab();

  // The public per-tax fields are plain copies of the Page pointers, so handlers written against
  // names such as view_ICMS reach the same widgets.
  const Page& icms = PageOf(Tax::ICMS);
  const Page& ipi = PageOf(Tax::IPI);
  const Page& pis = PageOf(Tax::PISCOFINS);
  ts_ICMS = icms.ts, ts_IPI = ipi.ts, ts_PIS_COFINS = pis.ts;
  grd_ICMS = icms.grd, grd_IPI = ipi.grd, grd_PISCOFINS = pis.grd;
  view_ICMS = icms.view, view_IPI = ipi.view, view_PISCOFINS = pis.view;
  b_add_ICMS = icms.b_add, b_modifica_ICMS = icms.b_modifica, b_exclui_ICMS = icms.b_exclui;
  sb_grava_ICMS = icms.sb_grava, b_cancela_ICMS = icms.b_cancela;
  b_SelecionarTodos_ICMS = icms.b_SelecionarTodos, b_DesmarcarTodos_ICMS = icms.b_DesmarcarTodos;
  b_InverterSelecao_ICMS = icms.b_InverterSelecao;
  b_add_IPI = ipi.b_add, b_modifica_IPI = ipi.b_modifica, b_exclui_IPI = ipi.b_exclui;
  sb_grava_IPI = ipi.sb_grava, b_cancela_IPI = ipi.b_cancela;
  b_SelecionarTodos_IPI = ipi.b_SelecionarTodos, b_DesmarcarTodos_IPI = ipi.b_DesmarcarTodos;
  b_InverterSelecao_IPI = ipi.b_InverterSelecao;
  b_add_PISCOFINS = pis.b_add, b_modifica_PISCOFINS = pis.b_modifica;
  b_exclui_PISCOFINS = pis.b_exclui, sb_grava_PISCOFINS = pis.sb_grava;
  b_cancela_PISCOFINS = pis.b_cancela, b_SelecionarTodos_PISCOFINS = pis.b_SelecionarTodos;
  b_DesmarcarTodos_PISCOFINS = pis.b_DesmarcarTodos;
  b_InverterSelecao_PISCOFINS = pis.b_InverterSelecao;

  ui::Connect(pgImpostos, &QTabWidget::currentChanged, this, [this] { pgImpostosChange(); });
  for (Tax tax : taxrules::kTaxes) {
    ConnectPage(tax, PageOf(tax));
    AttachSaving(tax);
  }

  // Scripts find the grids' datasets through the grids; the rest by name.
  ui::ExposeDataset(this, dados_.Q_Config);
  for (Tax tax : taxrules::kTaxes) ui::ExposeDataset(this, dados_.RegraExistente(tax));
  for (Tax tax : taxrules::kTaxes) ui::ExposeDataset(this, dados_.MemOriginal(tax));
  for (Tax tax : taxrules::kTaxes) ui::ExposeDataset(this, dados_.MemAlteracao(tax));

  // The ICMS grid gets the focus first. FormCreate runs last, once every widget and connection is
  // in place.
  ActiveControl = view_ICMS;
  resize(1187, 553);
  FormCreate();
}

// Indexes by the Tax value, so this array's order ICMS, IPI, PISCOFINS has to match the enum's;
// the returned reference writes straight into the named field.
double& TF_Parametros_Imposto_Entrada::vSequencial(Tax tax) {
  double* const sequenciais[] = {&vSequencial_ICMS, &vSequencial_IPI, &vSequencial_PISCOFINS};
  return *sequenciais[static_cast<int>(tax)];
}

TF_Parametros_Imposto_Entrada::~TF_Parametros_Imposto_Entrada() {
  for (Tax tax : taxrules::kTaxes) {
    // Done in the body because dados_ is destroyed right after it, while the widget tree goes only
    // later with the base class.
    observers_[static_cast<std::size_t>(tax)].Reset();
    // The grids die with the widgets, after the queries they show: let go now.
    if (widgets::BandedGrid* view = View(tax)) view->SetDataset(nullptr);
  }
}

void TF_Parametros_Imposto_Entrada::BuildToolBar() {
  // B_Novo and B_Grava keep their inherited click slots, now overridden as refresh and print; only
  // text, picture and hint change here.
  B_Novo->setText("&Localiza");
  B_Novo->setIcon(widgets::GlyphIcon(widgets::Glyph::Refresh));
  // The frame's hints are those of "&Novo" and "&Grava"; here the buttons
  // re-read and print the rules.
  B_Novo->setToolTip("Ler novamente as regras gravadas");
  B_Grava->setText("&Imprime");
  B_Grava->setIcon(widgets::GlyphIcon(widgets::Glyph::Print));
  B_Grava->setToolTip("Imprimir as regras da aba atual");
  // AddWidget places each new button before the bar's trailing stretch, in the order added.
  b_Copiar = new widgets::SpeedButton(ToolBar1, "b_Copiar", "&Copiar",
                                      "Fazer uma cópia das Regas selecionadas",
                                      widgets::Glyph::New);
  ToolBar1->AddWidget(b_Copiar);
  ui::Connect(b_Copiar, &QToolButton::clicked, this, [this] { b_CopiarClick(); });
  b_QualRegra = new widgets::SpeedButton(ToolBar1, "b_QualRegra", "&Qual regra se aplica?",
                                         "Mostrar qual regra se aplica a um item e por quê",
                                         widgets::Glyph::Search, 130);
  ToolBar1->AddWidget(b_QualRegra);
  ui::Connect(b_QualRegra, &QToolButton::clicked, this, [this] { b_QualRegraClick(); });
  b_Cobertura = new widgets::SpeedButton(ToolBar1, "b_Cobertura", "Co&bertura",
                                         "Chaves sem regra, ambíguas e itens fora da regra atual",
                                         widgets::Glyph::Chart, 75);
  ToolBar1->AddWidget(b_Cobertura);
  ui::Connect(b_Cobertura, &QToolButton::clicked, this, [this] { b_CoberturaClick(); });
  Sair1->setEnabled(false);
  // The inherited texts would bring the old captions back on a language change.
  auto& t = siLang_F_DetailGrid5;
  // Both the buttons and the menu items Novo1 and Grava1 get the new caption, in the table and on
  // screen below.
  t.AddCaption("B_Novo", {"&Localiza", {}, {}});
  t.AddCaption("Novo1", {"&Localiza", {}, {}});
  t.AddCaption("B_Grava", {"&Imprime", {}, {}});
  t.AddCaption("Grava1", {"&Imprime", {}, {}});
  Novo1->setText("&Localiza");
  Grava1->setText("&Imprime");
}

void TF_Parametros_Imposto_Entrada::BuildGeneralTab() {
  ts_ParametrosGerais = new QWidget(pgImpostos);
  ts_ParametrosGerais->setObjectName("ts_ParametrosGerais");
  auto* row = new QHBoxLayout;
  lb_DataAtivacao = new QLabel("Data Ativação", ts_ParametrosGerais);
  lb_DataAtivacao->setObjectName("lb_DataAtivacao");
  de_DataAtivacao = new widgets::DateEdit(ts_ParametrosGerais, "de_DataAtivacao");
  // Read-only and disabled: the activation date is only shown, filled from the data in FormShow.
  de_DataAtivacao->SetReadOnly(true);
  de_DataAtivacao->setEnabled(false);
  de_DataAtivacao->setFixedWidth(110);
  row->addWidget(lb_DataAtivacao);
  row->addWidget(de_DataAtivacao);
  row->addStretch(1);
  auto* column = new QVBoxLayout(ts_ParametrosGerais);
  column->setContentsMargins(12, 12, 12, 12);
  column->addLayout(row);
  column->addStretch(1);
  pgImpostos->addTab(ts_ParametrosGerais, "Parâmetros Gerais");
}

widgets::BandedGrid* TF_Parametros_Imposto_Entrada::View(Tax tax) const {
  return PageOf(tax).view;
}

bool TF_Parametros_Imposto_Entrada::AbaAtiva(Tax& tax) const {
  const int index = pgImpostos->currentIndex();
  // Index 3 and -1 (no tab) both return false and leave `tax` untouched.
  if (index < 0 || index > 2) return false;
  tax = static_cast<Tax>(index);
  return true;
}

// ---- show, refresh, tab change --------------------------------------------------

void TF_Parametros_Imposto_Entrada::FormShow() {
  // The base show runs first. Then rights and lookup lists are re-read, and Close before Open
  // forces a fresh read even of an open list.
  TF_DetailGrid5::FormShow();
  LeDireitosRegras();
  dados_.ReabreFormaCalculoDIFAL();
  for (db::Dataset* list : dados_.ShowLists()) {
    list->Close();
    list->Open();
  }
  de_DataAtivacao->SetValue(dados_.DataAtivacao());
  {
    // Only the refresh below reads the rule query.
    const QSignalBlocker quiet(pgImpostos);
    pgImpostos->setCurrentIndex(0);
  }
  aba_anterior_ = 0;
  B_NovoClick();
  for (Tax tax : taxrules::kTaxes) AjustaColunas(tax);
}

void TF_Parametros_Imposto_Entrada::B_NovoClick() {
  vSelecao = false;
  Tax tax;
  // On the general tab, or when the user keeps the edit, nothing is re-read.
  if (AbaAtiva(tax) && DescartaEdicao(tax)) Atualiza(tax);
}

bool TF_Parametros_Imposto_Entrada::DescartaEdicao(Tax tax) {
  if (!dados_.Regras(tax).Editing()) return true;
  if (ui::MessageConfirmation(QString::fromUtf8(kDescartar)) != ui::Result::Yes) return false;
  CancelaRegra(tax);
  return true;
}

void TF_Parametros_Imposto_Entrada::Atualiza(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  // Re-reading ends an edit: through the cancel path, so nothing of a
  // failed write (its retry flag, its cached change) outlives it.
  if (q.Editing()) CancelaRegra(tax);
  insercao_pendente_[static_cast<std::size_t>(tax)] = false;
  // A closed query is simply opened; an open one is closed and reopened inside the grid's Reload.
  if (!q.Active()) {
    q.Open();
    return;
  }
  View(tax)->Reload([&] {
    q.Close();
    q.Open();
  });
}

// On leaving the general tab aba_anterior_ is outside 0–2, so no grid is committed.
void TF_Parametros_Imposto_Entrada::pgImpostosChange() {
  // The tab left keeps its edit, with what its cell's editor still held.
  if (aba_anterior_ >= 0 && aba_anterior_ < 3) View(static_cast<Tax>(aba_anterior_))->CommitEditor();
  aba_anterior_ = pgImpostos->currentIndex();
  B_NovoClick();
}

// Example: with IPI in edit, every editor is committed first, and any refusal keeps the window
// open. Then one question covers all taxes: Yes cancels all three, No keeps the window open.
void TF_Parametros_Imposto_Entrada::FormClose(TCloseAction& Action) {
  bool editando = false;
  for (Tax tax : taxrules::kTaxes) {
    if (!View(tax)->CommitEditor()) {
      Action = TCloseAction::caNone;
      return;
    }
    editando = editando || dados_.Regras(tax).Editing();
  }
  if (!editando) return;
  if (ui::MessageConfirmation(QString::fromUtf8(kDescartar)) != ui::Result::Yes) {
    Action = TCloseAction::caNone;
    return;
  }
  for (Tax tax : taxrules::kTaxes) CancelaRegra(tax);
}

// The empty body means the base class's key handling never runs for this window.
void TF_Parametros_Imposto_Entrada::FormKeyPress(QChar& /*Key*/) {}
