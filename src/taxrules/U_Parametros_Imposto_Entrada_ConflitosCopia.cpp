/*
 * Builds the conflict review dialog: a top panel naming the chosen destination, one tab per tax
 * holding a header bar and a vertical record grid made from the comparison rows, and a footer with
 * previous, next and close buttons. On a program-driven show, FormShow binds the reviewed record
 * to the grid of the given tax, shows only that tax's tab, sets the header texts and column widths
 * for the mode, and then takes one step back. Passo moves through the record with its filter off,
 * then filters it on the current id so the grid holds one record; FormClose removes the filter.
 * Each grid's draw hook asks Destacado whether a cell is marked and, if so, paints it through
 * DesenhaCelulaMarcada.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_ConflitosCopia.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/db/memtable.h"
#include "platform/db/text.h"
#include "platform/widgets/header_bar.h"
#include "taxrules/comparison_rows.h"

using taxrules::Tax;

namespace {

// Text colour of the enabled buttons and of the chosen-destination label.
const QColor kNavy(0, 0, 128);

QFont Negrito(const char* family, int points) {
  QFont f(QString::fromLatin1(family), points);
  f.setBold(true);
  return f;
}

QLabel* Rotulo(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(Negrito("Calibri", 10));
  return label;
}

QPushButton* Botao(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFont(Negrito("Tahoma", 8));
  // Navy while enabled; a disabled button keeps the style's grey.
  QPalette pal = button->palette();
  pal.setColor(QPalette::Active, QPalette::ButtonText, kNavy);
  pal.setColor(QPalette::Inactive, QPalette::ButtonText, kNavy);
  button->setPalette(pal);
  button->setFixedSize(85, 24);
  return button;
}

// Field names are compared as db::SameName judges them; used to match a cell's field against the
// destination name plus a suffix.
bool MesmoNome(std::string_view a, std::string_view b) { return db::SameName(a, b); }

// Whether `needle` occurs in `haystack`, without regard to case.
bool Contem(std::string_view haystack, std::string_view needle) {
  return db::AsciiUpper(haystack).find(db::AsciiUpper(needle)) != std::string::npos;
}

}  // namespace

TF_Parametros_Imposto_Entrada_ConflitosCopia::TF_Parametros_Imposto_Entrada_ConflitosCopia(
    QWidget* parent, std::optional<Tax> tax, db::MemTable* registro)
    : ui::Guarded<QDialog>(parent), tax_(tax), registro_(tax ? registro : nullptr) {
  setObjectName("F_Parametros_Imposto_Entrada_ConflitosCopia");
  setWindowTitle(QString::fromUtf8("Parâmetros dos Impostos de Entrada - Registros em conflito"));
  setFont(QFont("Tahoma", 8));
  resize(855, 493);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel_Topo = new QWidget(this);
  Panel_Topo->setObjectName("Panel_Topo");
  Panel_Topo->setFixedHeight(34);
  auto* topo = new QHBoxLayout(Panel_Topo);
  topo->setContentsMargins(8, 0, 8, 0);
  lbDestino = Rotulo(Panel_Topo, "lbDestino", QString::fromUtf8("Destino escolhido para cópia:"));
  lbDestinoEscolhido = Rotulo(Panel_Topo, "lbDestinoEscolhido", "? = ?");
  QPalette navy = lbDestinoEscolhido->palette();
  navy.setColor(QPalette::WindowText, kNavy);
  lbDestinoEscolhido->setPalette(navy);
  topo->addWidget(lbDestino);
  topo->addWidget(lbDestinoEscolhido);
  topo->addStretch(1);
  layout->addWidget(Panel_Topo);

  pgTipoImposto = new QTabWidget(this);
  pgTipoImposto->setObjectName("pgTipoImposto");
  pgTipoImposto->tabBar()->setFont(Negrito("Tahoma", 8));
  // BuildTab fills cxHeaderN and grd_X through its reference parameters, so they must be built
  // here before the draw hooks below are installed and before Grade or Cabecalho is called.
  tsICMS = BuildTab(Tax::ICMS, cxHeader1, grd_ICMS);
  tsIPI = BuildTab(Tax::IPI, cxHeader2, grd_IPI);
  tsPISCOFINS = BuildTab(Tax::PISCOFINS, cxHeader3, grd_PISCOFINS);
  pgTipoImposto->addTab(tsICMS, "ICMS");
  pgTipoImposto->addTab(tsIPI, "IPI");
  pgTipoImposto->addTab(tsPISCOFINS, "PIS/COFINS");
  layout->addWidget(pgTipoImposto, 1);

  Panel_Rodape = new QWidget(this);
  Panel_Rodape->setObjectName("Panel_Rodape");
  Panel_Rodape->setFixedHeight(28);
  auto* rodape = new QHBoxLayout(Panel_Rodape);
  rodape->setContentsMargins(8, 2, 4, 2);
  rodape->setSpacing(4);
  lbRegistrosConflitantes = Rotulo(Panel_Rodape, "lbRegistrosConflitantes", "Registros em conflito");
  btnAnterior = Botao(Panel_Rodape, "btnAnterior", "Anterior");
  btnProximo = Botao(Panel_Rodape, "btnProximo", QString::fromUtf8("Próximo"));
  // Takes the place of "Próximo" on the last record.
  btnFechar = Botao(Panel_Rodape, "btnFechar", "Fechar");
  // Passo shows it whenever it hides btnProximo.
  btnFechar->hide();
  rodape->addWidget(lbRegistrosConflitantes);
  rodape->addStretch(1);
  rodape->addWidget(btnAnterior);
  rodape->addWidget(btnProximo);
  rodape->addWidget(btnFechar);
  layout->addWidget(Panel_Rodape);

  ui::Connect(btnAnterior, &QPushButton::clicked, this,
              &TF_Parametros_Imposto_Entrada_ConflitosCopia::btnAnteriorClick);
  ui::Connect(btnProximo, &QPushButton::clicked, this,
              &TF_Parametros_Imposto_Entrada_ConflitosCopia::btnProximoClick);
  ui::Connect(btnFechar, &QPushButton::clicked, this,
              &TF_Parametros_Imposto_Entrada_ConflitosCopia::btnFecharClick);
  // Each hook returns true when DesenhaValor painted a marked cell itself, and false to leave the
  // cell to the grid.
  grd_ICMS->SetDrawHook([this](const widgets::RecordGrid::DrawCell& c) { return grd_ICMSDrawValue(c); });
  grd_IPI->SetDrawHook([this](const widgets::RecordGrid::DrawCell& c) { return grd_IPIDrawValue(c); });
  grd_PISCOFINS->SetDrawHook(
      [this](const widgets::RecordGrid::DrawCell& c) { return grd_PISCOFINSDrawValue(c); });
}

TF_Parametros_Imposto_Entrada_ConflitosCopia::~TF_Parametros_Imposto_Entrada_ConflitosCopia() {
  // Every grid lets go of its dataset before it dies; the record outlives the window.
  for (Tax tax : taxrules::kTaxes) Grade(tax)->SetDataset(nullptr);
}

QWidget* TF_Parametros_Imposto_Entrada_ConflitosCopia::BuildTab(Tax tax,
                                                                widgets::HeaderBar*& header,
                                                                widgets::RecordGrid*& grid) {
  // Empty 20-wide cell that sits under the two narrow header columns between the three value
  // columns.
  const widgets::RecordGrid::Cell spacer{"", 20, Qt::AlignLeft | Qt::AlignVCenter, false};
  // Six header columns: field names, origin, spacer, new, spacer, located. Each comparison line
  // yields five cells, so value cells 0, 2 and 4 read field F, F_NEW and F_LOC; for example, a
  // line with field "X" gives "X", spacer, "X_NEW", spacer, "X_LOC".
  const taxrules::AbaComparacao aba = taxrules::CriaAbaComparacao(
      pgTipoImposto, tax,
      {{.text = "Campos", .width = 182, .min_width = 182, .max_width = 182, .bold = true},
       {.text = "Registro Origem", .width = 201, .min_width = 50, .bold = true},
       {.text = "", .width = 26, .min_width = 26, .max_width = 30, .bold = true},
       {.text = "Registro Novo", .width = 201, .min_width = 50, .bold = true},
       {.text = "", .width = 26, .min_width = 26, .max_width = 30, .bold = true},
       {.text = "Registro que houve conflito", .width = 201, .min_width = 50, .bold = true}},
      180, 632,
      [&spacer](const taxrules::LinhaComparacao& l) -> std::vector<widgets::RecordGrid::Cell> {
        if (l.difal) return {};  // the conflicts concern the key and the rates
        const std::string base = l.field;
        return {{base, 200}, spacer, {base + "_NEW", 200}, spacer, {base + "_LOC", 200}};
      });
  header = aba.header;
  grid = aba.grid;
  return aba.ts;
}

widgets::RecordGrid* TF_Parametros_Imposto_Entrada_ConflitosCopia::Grade(Tax tax) const {
  // Indexed by the Tax's integer value, so ICMS, IPI and PISCOFINS must convert to 0, 1 and 2;
  // Cabecalho relies on the same order.
  widgets::RecordGrid* const grades[] = {grd_ICMS, grd_IPI, grd_PISCOFINS};
  return grades[static_cast<int>(tax)];
}

widgets::HeaderBar* TF_Parametros_Imposto_Entrada_ConflitosCopia::Cabecalho(Tax tax) const {
  widgets::HeaderBar* const cabecalhos[] = {cxHeader1, cxHeader2, cxHeader3};
  return cabecalhos[static_cast<int>(tax)];
}

db::MemTable* TF_Parametros_Imposto_Entrada_ConflitosCopia::RegistroAtivo() const {
  return registro_;
}

// ---- show, step, close -------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada_ConflitosCopia::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows sent by the window system, such as restoring a minimized window, skip FormShow; only a
  // show by the program resets the view.
  if (!event->spontaneous()) FormShow();
}

void TF_Parametros_Imposto_Entrada_ConflitosCopia::FormShow() {
  // Only the active tax's grid gets the record; the other two keep no dataset.
  if (registro_ != nullptr) Grade(*tax_)->SetDataset(registro_);
  const std::pair<QWidget*, Tax> abas[] = {
      {tsICMS, Tax::ICMS}, {tsIPI, Tax::IPI}, {tsPISCOFINS, Tax::PISCOFINS}};
  for (const auto& [aba, imposto] : abas) {
    // An empty tax_ equals no Tax, so all three tabs are hidden in that case.
    const bool visivel = tax_ == imposto;
    pgTipoImposto->setTabVisible(pgTipoImposto->indexOf(aba), visivel);
    if (visivel) pgTipoImposto->setCurrentWidget(aba);
  }
  for (Tax tax : taxrules::kTaxes) {
    widgets::HeaderBar* h = Cabecalho(tax);
    // Headers of all three taxes are set, even though at most one tab is visible.
    h->SetText(1, vDuplicidade ? "Registro Existente" : "Registro Origem");
    // Duplicate mode has no located rule: its column shrinks to a pixel.
    const int espaco = vDuplicidade ? 1 : 26;
    // Columns 4 and 5 are the spacer before the located rule and the located rule itself.
    h->SetMinWidth(4, espaco);
    h->SetWidth(4, espaco);
    h->SetMinWidth(5, vDuplicidade ? 1 : 50);
    h->SetWidth(5, vDuplicidade ? 1 : 201);
  }
  // A step back sets the buttons and the record filter from where the record currently stands.
  btnAnteriorClick();
}

void TF_Parametros_Imposto_Entrada_ConflitosCopia::Passo(int direcao) {
  db::MemTable* mem = RegistroAtivo();
  if (mem == nullptr) return;
  // Switching the filter off goes back to the first record: keep the one
  // shown, the step starts from it.
  const bool posicionado = mem->Active() && !mem->IsEmpty();
  const db::Dataset::Bookmark atual = posicionado ? mem->GetBookmark() : db::Dataset::Bookmark{};
  mem->SetFiltered(false);
  if (posicionado && mem->BookmarkValid(atual)) mem->GotoBookmark(atual);
  // RecNo and RecordCount are read with the filter off, so they count every record. With 3 records
  // and the last one shown, Anterior is enabled, Próximo is hidden and Fechar takes its place.
  if (direcao < 0) mem->Prior();
  else mem->Next();
  btnAnterior->setEnabled(mem->RecNo() > 1);
  btnProximo->setVisible(mem->RecNo() < mem->RecordCount());
  btnFechar->setVisible(btnProximo->isHidden());
  const char* id = taxrules::Profile(*tax_).id_field;
  // Filters on the active tax's id field equal to the current record's value, so the grid shows
  // only that record; Destacado therefore reads values at grid record 0.
  mem->SetFilter(std::string(id) + " = " + mem->FieldByName(id).AsString());
  mem->SetFiltered(true);
}

void TF_Parametros_Imposto_Entrada_ConflitosCopia::btnFecharClick() { close(); }

void TF_Parametros_Imposto_Entrada_ConflitosCopia::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

void TF_Parametros_Imposto_Entrada_ConflitosCopia::reject() {
  FormClose();
  QDialog::reject();
}

void TF_Parametros_Imposto_Entrada_ConflitosCopia::FormClose() {
  // Both the close button and Esc pass through here, so the owner always gets the record back
  // unfiltered.
  if (db::MemTable* mem = RegistroAtivo()) mem->SetFiltered(false);
}

// ---- highlighting ------------------------------------------------------------------------

bool TF_Parametros_Imposto_Entrada_ConflitosCopia::Destacado(const widgets::RecordGrid& grid,
                                                              int row, int cell) const {
  // A row index outside the grid's rows is never marked.
  if (row < 0 || row >= static_cast<int>(grid.Rows().size())) return false;
  const auto& cells = grid.Rows()[static_cast<std::size_t>(row)].cells;
  // Rows with fewer than five cells, such as the empty difal rows, and any cell other than 2
  // (_NEW) or 4 (_LOC) are never marked.
  if (cells.size() < 5 || (cell != 2 && cell != 4)) return false;
  const std::string& novo = cells[2].field;
  const std::string& campo = cells[static_cast<std::size_t>(cell)].field;
  if (vDuplicidade) {
    // Duplicate mode marks only the _NEW cell, when its field name occurs, ignoring case, in the
    // comma-separated key list and its text on the first record is not blank.
    return cell == 2 && Contem(vDestinoFieldName, novo) &&
           !db::Trim(grid.Text(0, novo).toStdString()).empty();
  }
  // Conflict mode: for destination "UF", cell 2 must be "UF_NEW" or cell 4 must be "UF_LOC", and
  // either is marked only when the _NEW and _LOC values are equal.
  const char* sufixo = cell == 2 ? "_NEW" : "_LOC";
  if (!MesmoNome(campo, vDestinoFieldName + sufixo)) return false;
  return grid.Value(0, novo) == grid.Value(0, cells[4].field);
}

bool TF_Parametros_Imposto_Entrada_ConflitosCopia::DesenhaValor(
    const widgets::RecordGrid& grid, const widgets::RecordGrid::DrawCell& c) {
  // False leaves the cell to the grid's own drawing.
  if (!Destacado(grid, c.row, c.cell)) return false;
  taxrules::DesenhaCelulaMarcada(grid, c);
  return true;
}
