/*
 * Builds the lookup dialog family's windows and runs their searches. LookupDialog lays out the
 * tool strip, the read-only grid bound to its own Query and the window menu, and sends Enter, Esc
 * and F3 from keyPressEvent to the menu actions, which click the buttons. WordSearchDialog adds
 * the search panel: Prepare wraps the caller's statement between two marker lines and opens it,
 * RunSearch rewrites the lines between the markers and reopens, and a title click replaces the
 * lines from the ORDER BY marker on through Reopen, which restores bound parameter values. tag_,
 * set by Prepare and cleared by Finish, decides whether the typed condition is used and where the
 * focus lands on show.
 */
#include "framework/lookup_dialog.h"

#include "platform/ui/catalogue.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <stdexcept>

#include "framework/form_support.h"
#include "framework/lookup_result.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite/text_fold.h"
#include "platform/db/text.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"
#include "platform/widgets/vcl_class.h"

namespace framework {

namespace {

constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 26;

QAction* MenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  widgets::SetClassName(action, "TMenuItem");
  // The shortcut is shown in the menu; the window's key handler acts on it,
  // so that Enter can mean "search" in the search box and "OK" elsewhere.
  action->setShortcut(key);
  // WidgetShortcut ties the key to the menu widget itself, so the same key pressed in the dialog
  // reaches keyPressEvent instead of firing the action directly.
  action->setShortcutContext(Qt::WidgetShortcut);
  return action;
}

std::string Std(const QString& text) { return text.toStdString(); }

// The typed text folded as the database's UPPER and LOWER fold the column,
// accented letters included: "são" must find "SÃO PAULO".
QString UpperAsDatabase(const QString& text) {
  return QString::fromStdString(db::sqlite::FoldCase(text.toStdString(), true));
}
QString LowerAsDatabase(const QString& text) {
  return QString::fromStdString(db::sqlite::FoldCase(text.toStdString(), false));
}

// The typed text matches itself: its own wildcards are escaped.
std::string LikeLiteral(const std::string& text) {
  // Every backslash, percent sign and underscore gets a backslash in front, matching the ESCAPE
  // '\' clause built by Predicado: "10%" becomes "10\%", so with Iniciado the bound value "10\%%"
  // finds only text that starts with a literal "10%".
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// ---- LookupDialog ----------------------------------------------------------

LookupDialog::LookupDialog(QWidget* parent, const QString& name) : Guarded(parent) {
  setObjectName(name);
  setWindowTitle(QStringLiteral("Pesquisa "));
  resize(540, 438);
  SetClassicFont(this, Qt::black);

  // Zero margins and spacing let the strip and the grid reach the window's edges with no gaps
  // between them.
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  Panel_ToolBar = new widgets::Panel(this, QStringLiteral("Panel_ToolBar"));
  // The strip's height adds up from its three rows: 5 for the top panel, 30 for the tool bar and 2
  // for the bevel make 37.
  Panel_ToolBar->setFixedHeight(37);
  auto* strip = new QVBoxLayout(Panel_ToolBar);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  Panel_TopToolBar = new widgets::Panel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
  Panel_TopToolBar->setFixedHeight(5);
  ToolBar2 = new widgets::ToolBar(Panel_ToolBar, QStringLiteral("ToolBar2"));
  ToolBar2->setFixedHeight(30);
  Bevel_Panel = new widgets::Bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel"));
  Bevel_Panel->setFixedHeight(2);
  strip->addWidget(Panel_TopToolBar);
  strip->addWidget(ToolBar2);
  strip->addWidget(Bevel_Panel);
  layout_->addWidget(Panel_ToolBar);

  B_OK = new widgets::SpeedButton(ToolBar2, QStringLiteral("B_OK"), QStringLiteral("&OK"), {},
                                  widgets::Glyph::Save, kButtonWidth, kButtonHeight);
  B_Cancela = new widgets::SpeedButton(ToolBar2, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                       widgets::Glyph::Exit, kButtonWidth, kButtonHeight);
  B_Localiza = new widgets::SpeedButton(ToolBar2, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                        QStringLiteral("Localiza um registro"), widgets::Glyph::Search,
                                        kButtonWidth, kButtonHeight);
  // Stays disabled until Word_SearchChange sees text in the search box.
  B_Localiza->setEnabled(false);
  B_Tabela = new widgets::SpeedButton(ToolBar2, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), {},
                                      widgets::Glyph::New, kButtonWidth, kButtonHeight);
  B_Tabela->setVisible(false);
  ToolBar2->AddWidget(B_OK);
  ToolBar2->AddWidget(B_Cancela);
  ToolButton2 = ToolBar2->AddSeparator(QStringLiteral("ToolButton2"), 8, true);
  Panel2 = ToolBar2->AddPanel(QStringLiteral("Panel2"), 8);
  ToolBar2->AddWidget(B_Localiza);
  ToolBar2->AddWidget(B_Tabela);

  DBGrid1 = new widgets::DBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetReadOnly(true);
  DBGrid1->setShowGrid(true);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Stretch factor 1 gives the grid all the height the strip and any inserted panel leave.
  layout_->addWidget(DBGrid1, 1);

  Query.SetName("Query");
  Query.SetDatabaseName("Data_Base");
  // The destructor clears this binding again before Query is destroyed.
  DBGrid1->SetDataset(&Query);
  // Members with an after-open handler of their own fit the columns there.
  Query.AfterOpen = [this](db::Dataset&) { DBGrid1->FitColumns(); };

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Pesquisar1 = MenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                        QKeySequence(Qt::Key_F3));
  N1 = PopupMenu1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  OK1 = MenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
  Cancela1 = MenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                      QKeySequence(Qt::Key_Escape));

  ui::Connect(B_OK, &QAbstractButton::clicked, this, &LookupDialog::B_OKClick);
  ui::Connect(B_Cancela, &QAbstractButton::clicked, this, &LookupDialog::B_CancelaClick);
  ui::Connect(B_Localiza, &QAbstractButton::clicked, this, &LookupDialog::B_LocalizaClick);
  ui::Connect(Pesquisar1, &QAction::triggered, this, &LookupDialog::B_LocalizaClick);
  // Going through click() sends the menu and the keys down the same path as the buttons, including
  // the virtual handlers subclasses override; a disabled button ignores click().
  ui::Connect(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
  ui::Connect(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
  ui::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &LookupDialog::DBGrid1DblClick);
  ui::Connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // For a scroll area the signal's position is in viewport coordinates, so the viewport, not the
    // grid, maps it to the screen.
    PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
  });
}

LookupDialog::~LookupDialog() {
  // The grid must not outlive its binding to the query it shows.
  DBGrid1->SetDataset(nullptr);
}

void LookupDialog::B_OKClick() { ui::SetModalResult(this, ui::Result::Ok); }

void LookupDialog::B_CancelaClick() { ui::SetModalResult(this, ui::Result::Cancel); }

void LookupDialog::DBGrid1DblClick() { B_OK->click(); }

// Only Ok counts as success; a closed window or Cancela gives false.
bool LookupDialog::RunModal() { return ui::ShowModal(this) == ui::Result::Ok; }

// Handled keys return without calling the base class, so QDialog's own Enter (default button) and
// Esc (reject) handling never runs and both always take the OK1 and Cancela1 path. F3 runs only
// while Pesquisar1 is enabled, which Prepare allows only for the word-search style.
void LookupDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (EnterSearches()) {
        EnterInSearch();
      } else {
        OK1->trigger();
      }
      return;
    case Qt::Key_Escape:
      Cancela1->trigger();
      return;
    case Qt::Key_F3:
      if (Pesquisar1->isEnabled()) Pesquisar1->trigger();
      return;
    default:
      Guarded::keyPressEvent(event);
  }
}

void LookupDialog::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

// ---- operators and columns -------------------------------------------------

QStringList OperatorsIniciadoFirst() {
  // The order matters: Prepare's default_operator is a position from 1 in this list, so 3 picks
  // "Contendo" here and "Finalizado" in OperatorsContendoFirst.
  return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
          QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
          QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList OperatorsContendoFirst() {
  return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
          QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
          QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

// The identifier is quoted as the dataset spells the field, not as the caller spelled it; a name
// the dataset does not find throws before any statement text is built.
std::string QuotedField(const db::Dataset& dataset, const std::string& name) {
  const db::Field* field = dataset.FindField(name);
  if (field == nullptr) {
    throw std::invalid_argument("Column '" + name + "' is not one of the columns of the lookup's statement");
  }
  return db::QuoteIdentifier(field->FieldName());
}

// ---- WordSearchDialog ------------------------------------------------------

WordSearchDialog::WordSearchDialog(QWidget* parent, const QString& name, WordSearchTraits traits)
    : LookupDialog(parent, name), traits_(std::move(traits)) {
  Panel1 = new widgets::Panel(this, QStringLiteral("Panel1"), palette().color(QPalette::Window));
  Panel1->setFixedHeight(54);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);

  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setFixedWidth(145);
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setFixedWidth(81);
  // Shown in the session's language; the Portuguese stays the item's data.
  for (const QString& op : traits_.operators) ComboBox2->addItem(op, op);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  Word_Search->setFixedWidth(196);
  Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* radios = new QVBoxLayout;
  radios->setSpacing(0);
  QFont small = font();
  small.setBold(true);
  // Scales the bold font by 0.85: an 8 point window font gives 6.8 points for the case options.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  auto radio = [&](const char* name, const QString& caption) {
    auto* r = new QRadioButton(caption, Panel1);
    r->setObjectName(QString::fromLatin1(name));
    r->setFont(small);
    radios->addWidget(r);
    return r;
  };
  RadioMaiuscula = radio("RadioMaiuscula", QStringLiteral("&Maiúsculas"));
  RadioMinuscula = radio("RadioMinuscula", QStringLiteral("Mi&núsculas"));
  RadioIdentico = radio("RadioIdentico", QStringLiteral("&Idêntico"));
  // Upper case is the default mode, so a search folds both column and text unless the user picks
  // another option.
  RadioMaiuscula->setChecked(true);

  row->addWidget(ComboBox1);
  row->addWidget(ComboBox2);
  row->addWidget(Word_Search);
  row->addLayout(radios);
  row->addStretch(1);
  // Position 1 puts the panel between the tool strip (item 0) and the grid.
  ClientLayout()->insertWidget(1, Panel1);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  Localizar1 = MenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                        QKeySequence(Qt::Key_Return));

  Word_Search->setFocus();

  ui::Connect(Word_Search, &QLineEdit::textChanged, this, &WordSearchDialog::Word_SearchChange);
  ui::Connect(Word_Search, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu2->popup(Word_Search->mapToGlobal(at));
  });
  ui::Connect(Localizar1, &QAction::triggered, this, &WordSearchDialog::Localizar1Click);
  ui::Connect(DBGrid1, &widgets::DBGrid::TitleClick, this, &WordSearchDialog::DBGrid1TitleClick);
  // Replaces the base class's handler, so ROWID is hidden before the columns are fitted.
  Query.AfterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
}

// Returns the comparison text and the value to bind. Example: "Contendo" with "AB_C" gives "LIKE
// :VALOR_PESQUISA ESCAPE '\'" and "%AB\_C%"; "<=" with "10" gives "<= :VALOR_PESQUISA" and "10",
// unescaped because only LIKE treats wildcards specially. The loop compares whole strings, so "<"
// never matches "<=". An operator not in the list throws.
SearchPredicate WordSearchDialog::Predicado(const QString& operador, const QString& valor) const {
  const std::string value = Std(valor);
  const std::string param = std::string(":") + kValueParam;
  const std::string like = "LIKE " + param + " ESCAPE '\\'";
  if (operador == QStringLiteral("Iniciado")) return {like, LikeLiteral(value) + "%"};
  if (operador == QStringLiteral("Finalizado")) return {like, "%" + LikeLiteral(value)};
  if (operador == QStringLiteral("Contendo")) return {like, "%" + LikeLiteral(value) + "%"};
  for (const char* op : {"=", "<", "<=", ">", ">=", "<>"}) {
    if (operador == QLatin1String(op)) return {std::string(op) + " " + param, value};
  }
  throw std::invalid_argument("Unknown search operator '" + Std(operador) + "'");
}

void WordSearchDialog::Prepare(const std::string& sql, int default_field, int default_operator,
                               LookupStyle style, const std::string& order_field) {
  Query.Close();
  // The statement becomes five lines. For sql "SELECT A FROM T" with alias "X": "SELECT * FROM (",
  // the sql, ") X", the WHERE marker and the ORDER BY marker, with nothing yet between the markers
  // for RunSearch to replace.
  std::vector<std::string> lines{"SELECT * FROM (", sql,
                                 traits_.table_alias.empty() ? ")" : ") " + traits_.table_alias,
                                 kWhereMarker, kOrderMarker};
  const QString order = QString::fromStdString(order_field).trimmed();
  Query.SQL().Assign(std::move(lines));
  // The first open, without ordering, supplies the field list that QuotedField checks order_field
  // against; a second open then adds ORDER BY after the marker.
  Query.Open();
  if (!order.isEmpty()) {
    // Only a column of the statement may be named here.
    const std::string quoted = QuotedField(Query, Std(order));
    Reopen([&] { Query.SQL().Add("ORDER BY " + quoted); });
  }

  const bool word_search = style == LookupStyle::WordSearch;
  B_Localiza->setVisible(word_search);
  Panel1->setVisible(word_search);
  Pesquisar1->setEnabled(word_search);
  if (word_search) {
    // Both defaults are positions from 1, checked against the opened field list and the operator
    // list.
    if (default_field < 1 || default_field > Query.FieldCount()) {
      throw std::invalid_argument("Search column " + std::to_string(default_field) +
                                  " is not a column of the lookup's statement (it has " +
                                  std::to_string(Query.FieldCount()) + ")");
    }
    if (default_operator < 1 || default_operator > ComboBox2->count()) {
      throw std::invalid_argument("Search operator " + std::to_string(default_operator) + " is not one of the " +
                                  std::to_string(ComboBox2->count()) + " operators");
    }
    // The dialog outlives a change of the session's language.
    for (int i = 0; i < ComboBox2->count(); ++i) ComboBox2->setItemText(i, ui::Tr(ComboBox2->itemData(i).toString()));
    ComboBox1->clear();
    for (int i = 0; i < Query.FieldCount(); ++i) {
      const QString field = QString::fromStdString(Query.Fields(i).FieldName());
      // The item data keeps the raw field name, which RunSearch quotes; only the display text is
      // translated.
      ComboBox1->addItem(ui::Tr(field), field);
    }
    // Chosen by position in the full field list, before any ROWID entry is removed below.
    ComboBox1->setCurrentIndex(default_field - 1);
    if (traits_.hide_rowid) {
      // Walking backwards keeps the remaining indexes valid while items are removed.
      for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        if (ComboBox1->itemData(i).toString().toUpper() == QStringLiteral("ROWID")) ComboBox1->removeItem(i);
      }
    }
    ComboBox2->setCurrentIndex(default_operator - 1);
    tag_ = 1;
  } else {
    tag_ = 0;
  }
  // Refreshes B_Localiza for text left in the box from an earlier lookup.
  Word_SearchChange();
}

void WordSearchDialog::Finish() {
  Query.Close();
  tag_ = 0;
}

void WordSearchDialog::QueryAfterOpen() {
  // Each open shows every column again unless it is ROWID and the traits hide it, so columns
  // hidden by an earlier open do not stay hidden.
  const auto* model = DBGrid1->Model();
  for (int c = 0; c < model->columnCount(); ++c) {
    const bool rowid = model->FieldName(c).toUpper() == QStringLiteral("ROWID");
    DBGrid1->setColumnHidden(c, traits_.hide_rowid && rowid);
  }
  DBGrid1->FitColumns();
}

void WordSearchDialog::showEvent(QShowEvent* event) {
  LookupDialog::showEvent(event);
  // With the panel, the previous text is selected so typing replaces it; without it, the grid
  // takes the focus.
  if (tag_ == 1) {
    Word_Search->setFocus();
    Word_Search->selectAll();
  } else {
    DBGrid1->setFocus();
  }
}

bool WordSearchDialog::EnterSearches() const {
  // Enter searches only while the panel is shown and the search box has the focus; everywhere else
  // it means OK.
  return Panel1->isVisible() && focusWidget() == Word_Search;
}

void WordSearchDialog::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void WordSearchDialog::Reopen(const std::function<void()>& edit) {
  // Copied before the edit because changing the statement text forgets the parameters; afterwards
  // each bound value is put back into the parameter of the same name.
  std::vector<db::Param> saved(Query.GetParams().begin(), Query.GetParams().end());
  edit();
  for (db::Param& p : Query.GetParams()) {
    for (const db::Param& old : saved) {
      if (db::SameName(p.name, old.name) && old.bound) p = old;
    }
  }
  Query.Open();
}

int WordSearchDialog::RunSearch() {
  std::vector<std::string> conditions;
  std::string value;
  // The typed condition is used only in a word-search lookup with a column chosen; extra
  // conditions are added either way.
  const bool word_search = tag_ == 1 && !ComboBox1->currentData().toString().isEmpty();
  if (word_search) {
    std::string column = QuotedField(Query, Std(ComboBox1->currentData().toString()));
    QString text = Word_Search->text().trimmed();
    // Column and text are folded the same way, so Maiúsculas with "são" compares UPPER of the
    // column with "SÃO"; Idêntico leaves both unchanged.
    if (RadioMaiuscula->isChecked()) {
      column = "UPPER(" + column + ")";
      text = UpperAsDatabase(text);
    } else if (RadioMinuscula->isChecked()) {
      column = "LOWER(" + column + ")";
      text = LowerAsDatabase(text);
    }
    SearchPredicate predicado = Predicado(ComboBox2->currentData().toString(), text);
    conditions.push_back(column + " " + predicado.text);
    value = std::move(predicado.value);
  }
  for (std::string& extra : ExtraConditions()) conditions.push_back(std::move(extra));

  ui::HourGlass hourglass;
  db::SqlLines& sql = Query.SQL();
  const int where = sql.LastIndexContaining(kWhereMarker);
  const int order = sql.LastIndexContaining(kOrderMarker);
  if (where < 0 || order < where) throw std::logic_error("The lookup statement lost its marker lines");
  std::vector<std::string> lines = sql.Lines();
  lines.erase(lines.begin() + where, lines.begin() + order);
  std::vector<std::string> inserted{kWhereMarker};
  if (!conditions.empty()) {
    std::string line = "WHERE " + conditions.front();
    // Conditions are joined with AND; with none, only the marker remains and any earlier filter is
    // dropped.
    for (std::size_t i = 1; i < conditions.size(); ++i) line += " AND " + conditions[i];
    inserted.push_back(std::move(line));
  }
  lines.insert(lines.begin() + where, inserted.begin(), inserted.end());
  sql.Assign(std::move(lines));
  // Set after Assign, since assigning the text forgets parameter values; the parameter exists only
  // when the word-search condition was written.
  if (word_search) Query.ParamByName(kValueParam).SetString(value);
  Query.Open();
  return Query.RecordCount();
}

void WordSearchDialog::B_LocalizaClick() {
  const int rows = RunSearch();
  // No rows leaves the dialog as it is; one row confirms it when the traits allow; several rows
  // move to the first row and end the handler with db::Abort.
  if (rows == 1 && traits_.confirm_single_row) {
    B_OK->click();
  } else if (rows > 1) {
    Query.First();
    throw db::Abort();
  }
}

void WordSearchDialog::Localizar1Click() {
  B_LocalizaClick();
  DBGrid1->setFocus();
}

void WordSearchDialog::DBGrid1TitleClick(int /*column*/, const QString& field) {
  // A closed query or a column without a field name is ignored.
  if (!Query.Active() || field.isEmpty()) return;
  const std::string quoted = QuotedField(Query, Std(field));
  ui::HourGlass hourglass;
  Reopen([&] {
    db::SqlLines& sql = Query.SQL();
    const int order = sql.LastIndexContaining(kOrderMarker);
    if (order < 0) throw std::logic_error("The lookup statement lost its marker lines");
    // The lines before the ORDER BY marker are kept, so the WHERE line of the last search survives
    // and Reopen restores its bound value; the marker and the new ORDER BY replace whatever
    // ordering came after it.
    std::vector<std::string> lines(sql.Lines().begin(), sql.Lines().begin() + order);
    lines.push_back(kOrderMarker);
    lines.push_back("ORDER BY " + quoted);
    sql.Assign(std::move(lines));
  });
}

// ---- results ---------------------------------------------------------------

void CheckResultField(const db::Dataset& dataset, int result_field) {
  // Positions count from 1, so a dataset of 3 columns accepts 1 to 3.
  if (result_field < 1 || result_field > dataset.FieldCount()) {
    throw std::invalid_argument("Result column " + std::to_string(result_field) +
                                " is not a column of the lookup's statement (it has " +
                                std::to_string(dataset.FieldCount()) + ")");
  }
}

db::Variant CurrentValue(const db::Dataset& dataset, int result_field) {
  // A closed or empty dataset gives a null value; otherwise position 1 reads Fields(0) of the
  // current record.
  if (!dataset.Active() || dataset.IsEmpty()) return {};
  return dataset.Fields(result_field - 1).Value();
}

}  // namespace framework
