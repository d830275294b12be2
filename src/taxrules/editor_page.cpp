// A tax tab of the rule editor: its grid, the buttons beside and below it,
// button enabling and column editability by the state of the rule query.
#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/widgets/banded_grid.h"
#include "platform/widgets/grid_editors.h"
#include "platform/widgets/tool_strip.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::ColumnProfile;
using taxrules::Lock;
using taxrules::Profile;
using taxrules::Named;
using taxrules::Tax;

namespace {

// A flat 32 by 30 tool button with a 20-pixel standard icon, a tooltip and an object name; the add
// and save buttons then swap in their own glyph icons.
QToolButton* Button(QWidget* parent, const QString& name, const char* hint, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(hint));
  b->setIcon(QApplication::style()->standardIcon(icon));
  b->setIconSize(QSize(20, 20));
  b->setFixedSize(32, 30);
  b->setAutoRaise(true);
  return b;
}

// Appended to the tooltips of the three selection buttons.
constexpr const char* kSelecaoFiltro =
    "\nCom filtro, age só nas regras mostradas; a contagem, a cópia e a exclusão também usam só as "
    "regras marcadas que o filtro mostra.";

}  // namespace

// The tab page holds a grid container filled by BuildGrid, a right column of the five record
// buttons, and a bottom row of the three selection buttons. The tab is appended last. MostraRegra
// picks the tab by static_cast<int>(tax), so pages must be built in Tax order.
TF_Parametros_Imposto_Entrada::Page TF_Parametros_Imposto_Entrada::BuildPage(Tax tax) {
  const taxrules::TaxProfile& profile = Profile(tax);
  Page p;
  p.ts = new QWidget(pgImpostos);
  p.ts->setObjectName(profile.tab_name);
  p.grd = new QWidget(p.ts);
  p.grd->setObjectName(Named("grd_", tax));
  BuildGrid(tax, p);

  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  p.b_add = Button(p.ts, Named("b_add_", tax), "Adiciona registro ", QStyle::SP_FileIcon);
  p.b_add->setIcon(widgets::GlyphIcon(widgets::Glyph::New));
  p.b_modifica = Button(p.ts, Named("b_modifica_", tax), "Modifica registro ",
                        QStyle::SP_FileDialogDetailedView);
  p.b_exclui = Button(p.ts, Named("b_exclui_", tax), "Exclui registro ", QStyle::SP_TrashIcon);
  p.sb_grava = Button(p.ts, Named("sb_grava_", tax), "Gravar registro ",
                      QStyle::SP_DialogSaveButton);
  p.sb_grava->setIcon(widgets::GlyphIcon(widgets::Glyph::Save));
  p.b_cancela = Button(p.ts, Named("b_cancela_", tax), "Cancelar Edição",
                       QStyle::SP_DialogCancelButton);
  for (QToolButton* b : {p.b_add, p.b_modifica, p.b_exclui, p.sb_grava, p.b_cancela})
    right->addWidget(b);
  right->addStretch(1);
  // Until the first state change reaches EstadoAlterado, only the add button is enabled.
  for (QToolButton* b : {p.b_modifica, p.b_exclui, p.sb_grava, p.b_cancela}) b->setEnabled(false);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(2);
  p.b_SelecionarTodos = Button(p.ts, Named("b_SelecionarTodos_", tax), "Selecionar Todos",
                               QStyle::SP_DialogApplyButton);
  p.b_DesmarcarTodos = Button(p.ts, Named("b_DesmarcarTodos_", tax), "Desmarcar Todos",
                              QStyle::SP_DialogDiscardButton);
  p.b_InverterSelecao = Button(p.ts, Named("b_InverterSelecao_", tax), "Inverter Seleção",
                               QStyle::SP_BrowserReload);
  for (QToolButton* b : {p.b_SelecionarTodos, p.b_DesmarcarTodos, p.b_InverterSelecao}) {
    // With a filter typed, these touch only the rules shown.
    b->setToolTip(b->toolTip() + QString::fromUtf8(kSelecaoFiltro));
    bottom->addWidget(b);
  }
  bottom->addStretch(1);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  // The grid takes all spare width, and the button column keeps its size.
  top->addWidget(p.grd, 1);
  top->addLayout(right);
  auto* layout = new QVBoxLayout(p.ts);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);
  pgImpostos->addTab(p.ts, QString::fromUtf8(profile.tab_caption));
  return p;
}

void TF_Parametros_Imposto_Entrada::BuildGrid(Tax tax, Page& p) {
  const taxrules::TaxProfile& profile = Profile(tax);
  // The grid fills its container with no margins.
  p.view = new widgets::BandedGrid(p.grd, Named("view_", tax));
  auto* layout = new QVBoxLayout(p.grd);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(p.view);

  std::vector<widgets::GridBand> bands;
  // One band per profile band, in order; only the first gets the flag set to true.
  for (std::size_t b = 0; b < profile.bands.size(); ++b)
    bands.push_back({QString::fromUtf8(profile.bands[b]), b == 0});
  p.view->SetBands(std::move(bands));
  std::vector<widgets::GridColumn> columns;
  for (const ColumnProfile& c : profile.columns) {
    widgets::GridColumn g;
    // Column names join the per-tax "view_" prefix and the field, so the same field gets a
    // distinct name on each tab.
    g.name = Named("view_", tax) + QString::fromLatin1(c.field);
    g.field = c.field;
    g.caption = QString::fromUtf8(c.caption);
    g.band = c.band;
    g.width = c.width;
    g.visible = c.visible;
    g.focusable = c.focusable;
    // Only Lock::Always columns start read-only here. The other locks depend on the query state
    // and are applied by AjustaColunas.
    g.read_only = c.lock == Lock::Always;
    g.sort_rank = c.sort_rank;
    g.editor = c.editor;
    g.upper_case = c.upper_case;
    if (c.hint != nullptr) g.hint = QString::fromUtf8(c.hint);
    if (c.display_format != nullptr) g.display_format = c.display_format;
    if (c.list != nullptr) {
      // A column with a list gets its dataset by name from dados_, with its key, shown columns,
      // header and sort.
      g.list = dados_.ListByName(c.list);
      g.list_key = c.list_key;
      g.list_columns = c.list_columns;
      g.list_header = c.list_header;
      g.list_sorted = c.list_sorted;
      // Lists that show a description read left to right, as text does.
      if (std::string(c.list_columns.front().field) == "DESCRICAO")
        g.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    columns.push_back(std::move(g));
  }
  p.view->SetColumns(std::move(columns));
  p.view->SetAlternatingRowColors(profile.alternating_rows);
  p.view->SetNavigatorVisible(true);
  p.view->SetFilterRowVisible(true);
  p.view->SetHeaderSort(true);
  // The grid fills the two placeholders.
  p.view->SetCountCaption(QString::fromUtf8("%1 de %2 regras"));
  p.view->SetImmediatePost(true);
  // The rule query is bound last, after bands and columns are set.
  p.view->SetDataset(&dados_.Regras(tax));
}

void TF_Parametros_Imposto_Entrada::ConnectPage(Tax tax, Page& p) {
  // Each lambda captures its page's tax, so one set of handlers serves all three tabs.
  ui::Connect(p.b_add, &QToolButton::clicked, this, [this, tax] { NovaRegra(tax); });
  ui::Connect(p.b_modifica, &QToolButton::clicked, this, [this, tax] { EditaRegra(tax); });
  ui::Connect(p.sb_grava, &QToolButton::clicked, this, [this, tax] { GravaRegra(tax); });
  ui::Connect(p.b_cancela, &QToolButton::clicked, this, [this, tax] { CancelaRegra(tax); });
  ui::Connect(p.b_SelecionarTodos, &QToolButton::clicked, this, [this, tax] { MarcaSelecao(tax, 1); });
  ui::Connect(p.b_DesmarcarTodos, &QToolButton::clicked, this, [this, tax] { MarcaSelecao(tax, 0); });
  ui::Connect(p.b_InverterSelecao, &QToolButton::clicked, this, [this, tax] { InverteSelecao(tax); });
  // "&Localiza" also brings back the grid's own order (after its refresh,
  // which the user may have declined by keeping an edit).
  ui::Connect(B_Novo, &QToolButton::clicked, this, [this, tax] {
    // Every page connects its own handler to the shared B_Novo button, so one click runs one
    // lambda per tax. Only the lambda for the active tab clears the user sort, and only when its
    // rule is not being edited.
    Tax active;
    if (AbaAtiva(active) && active == tax && !dados_.Regras(tax).Editing())
      View(tax)->ClearUserSort();
  });

  widgets::BandedGrid* view = p.view;
  // The column just left is passed on, so the lookups run on leaving a cell.
  ui::Connect(view, &widgets::BandedGrid::FocusedColumnChanged, this,
              [this, tax](int previous, int) { SaiuDaColuna(tax, previous); });
  ui::Connect(view, &widgets::BandedGrid::ButtonClick, this, [this, tax, view](int column) {
    const std::string& field = view->Column(column).field;
    // Cell buttons open the category picker on the category column and the supplier picker on the
    // code column.
    if (field == "SEQUENCIAL_CATEGORIA_ENTRADA") PesquisaCategoria(tax);
    if (field == "ID_ENTIDADE") PesquisaFornecedor(tax);
  });
  ui::Connect(view, &widgets::BandedGrid::DropDownOpening, this,
              [this, tax](int column) { AbreLista(tax, column); });
  ui::Connect(view, &widgets::BandedGrid::DropDownCloseUp, this,
              [this, tax](int column) { FechaLista(tax, column); });
  ui::Connect(view, &widgets::BandedGrid::EditValueChanged, this, [this, tax, view](int column) {
    // Only edits of the selection check box are reported.
    if (view->Column(column).field == "SELECIONADO") SelecaoAlterada(tax);
  });

  // One observer per tax, kept in observers_. State and dataset changes rerun EstadoAlterado
  // inside ui::Guard.
  observers_[static_cast<std::size_t>(tax)] =
      db::ObserverLink(dados_.Regras(tax), [this, tax](db::DataEvent event, int) {
        if (event == db::DataEvent::StateChanged || event == db::DataEvent::DatasetChanged)
          ui::Guard([&] { EstadoAlterado(tax); });
      });
}

// ---- states -----------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::EstadoAlterado(Tax tax) {
  const db::Query& q = dados_.Regras(tax);
  const Page& p = PageOf(tax);
  // Add needs browse. Modify and delete also need at least one rule. Save and cancel need an edit
  // or insert in progress.
  const bool browse = q.State() == db::DatasetState::Browse;
  p.b_add->setEnabled(browse);
  p.b_modifica->setEnabled(browse && !q.IsEmpty());
  p.b_exclui->setEnabled(browse && !q.IsEmpty());
  p.sb_grava->setEnabled(q.Editing());
  p.b_cancela->setEnabled(q.Editing());
  // Selection waits for the edit to end; disabled, the buttons say so.
  for (QToolButton* b : {p.b_SelecionarTodos, p.b_DesmarcarTodos, p.b_InverterSelecao})
    b->setEnabled(!q.Editing());
  // Rights are applied after the state-based enabling, and column locks are recomputed last.
  AplicaDireitos(tax);
  AjustaColunas(tax);
}

void TF_Parametros_Imposto_Entrada::AjustaColunas(Tax tax) {
  const db::Query& q = dados_.Regras(tax);
  const bool editing = q.Editing();
  const bool inserting = q.State() == db::DatasetState::Insert;
  widgets::BandedGrid* view = View(tax);
  const std::vector<ColumnProfile>& columns = Profile(tax).columns;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Lock::Editing leaves a column editable in browse and locks it during edit or insert.
    // Lock::NotInserting makes it editable only during insert, so in Edit state inserting is false
    // and it is read-only. A column barred by rights is read-only in every state.
    bool read_only = false;
    switch (columns[c].lock) {
      case Lock::None: break;
      case Lock::Always: read_only = true; break;
      case Lock::Editing: read_only = editing; break;
      case Lock::NotInserting: read_only = !inserting; break;
      case Lock::NotEditing: read_only = !editing; break;
    }
    if (BloqueadaPorDireito(tax, columns[c])) read_only = true;
    const int column = static_cast<int>(c);
    // The grid is touched only for columns whose read-only flag changes.
    if (view->Column(column).read_only != read_only) view->SetColumnReadOnly(column, read_only);
  }
}

void TF_Parametros_Imposto_Entrada::FocaColuna(Tax tax, const char* field) {
  widgets::BandedGrid* view = View(tax);
  // Focus goes to the grid's inner view first, then to the column holding the field.
  view->View()->setFocus();
  view->SetFocusedColumn(view->ColumnOfField(field));
}

void TF_Parametros_Imposto_Entrada::NovaRegra(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  // A second click while a rule is open does nothing.
  if (q.Editing()) return;
  // The rights check comes before Insert, so it runs before any state change.
  ExigeDireito(taxrules::Direito::Incluir);
  q.Insert();
  FocaColuna(tax, "SEQUENCIAL_CATEGORIA_ENTRADA");
}

void TF_Parametros_Imposto_Entrada::EditaRegra(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  if (q.Editing()) return;
  ExigeDireito(taxrules::Direito::Alterar);
  // Pending reprocessing for the current rule is offered before Edit, while the query is still in
  // browse.
  OfereceReprocessoPendente(tax);
  q.Edit();
  FocaColuna(tax, "SEQUENCIAL_CATEGORIA_ENTRADA");
}
