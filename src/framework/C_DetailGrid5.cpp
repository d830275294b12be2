/*
 * Implements the base record-editing dialog. The constructor builds the tool strip, two popup
 * menus and their shortcuts, wires the buttons and menu items to virtual handlers, and registers
 * the translated texts. Four entry points (NovoRegistro, AlteraRegistro, ExcluiRegistro and
 * ConsultaRegistro) set MainTable, put the query into insert or edit mode or delete its record,
 * and then run the window modally. Saving and deleting call ApplyUpdates inside a db::Transaction
 * and call OnCommit before the commit; CommitUpdates runs only afterwards. Read-only mode works in
 * two steps: AlteraRegistro sets SaveObjectsNow from NO_Update, the next FormActivate moves
 * control states into SavedObjects, and RestoreSavedObjects undoes this. Exit handlers are kept in
 * on_exit_, keyed by widget.
 */
#include "framework/C_DetailGrid5.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes_Banco.h"
#include "framework/form_support.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"
#include "platform/widgets/vcl_class.h"

namespace {

// Creates an action owned by `owner` and tags it with the class name "TMenuItem" so FormActivate's
// read-only scan matches it. The WindowShortcut context lets its shortcut fire anywhere in the
// window once the action is added to the window.
QAction* MenuItem(QWidget* owner, QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut) {
  auto* item = new QAction(caption, owner);
  item->setObjectName(QString::fromLatin1(name));
  widgets::SetClassName(item, "TMenuItem");
  item->setShortcut(shortcut);
  item->setShortcutContext(Qt::WindowShortcut);
  menu->addAction(item);
  return item;
}

// Only a visible, enabled control that accepts focus passes. FormShow and ExecutaOnExit check this
// before calling setFocus, so a hidden or disabled control is skipped instead of being focused.
bool CanFocus(const QWidget* w) {
  return w != nullptr && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

}  // namespace

// The public path builds the components through the deferring constructor and then runs
// FormCreate, so FirstTabField is copied from ActiveControl only after everything exists.
TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : TF_DetailGrid5(parent, kDeferCreate) {
  FormCreate();
}

// Builds the shared components but never calls FormCreate. Until FormCreate runs, OnCommit and
// OnCancel hold their member-initialiser no-ops.
TF_DetailGrid5::TF_DetailGrid5(QWidget* parent, DeferCreate) : ui::Guarded<QDialog>(parent) {
  setObjectName(QStringLiteral("F_DetailGrid5"));
  setWindowTitle(QStringLiteral("F_DetailGrid5"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  framework::SetClassicFont(this, Qt::black);

  client_layout_ = new QVBoxLayout(this);
  client_layout_->setContentsMargins(0, 0, 0, 0);
  client_layout_->setSpacing(0);
  // The tool strip is the layout's first item, and the stretch added after it keeps the strip at
  // the top.
  const framework::ToolStrip strip = framework::BuildToolStrip(this, client_layout_);
  Panel_ToolBar = strip.Panel_ToolBar;
  Panel_TopToolBar = strip.Panel_TopToolBar;
  ToolBar1 = strip.ToolBar1;
  Bevel_Panel = strip.Bevel_Panel;
  client_layout_->addStretch(1);

  Template_Separator1 = ToolBar1->AddSeparator(QStringLiteral("Template_Separator1"), 5);
  B_Novo = new widgets::SpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                    QStringLiteral("Gravar e inserir um registro"),
                                    widgets::Glyph::New);
  ToolBar1->AddWidget(B_Novo);
  B_Grava = new widgets::SpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                     QStringLiteral("Gravar e fechar a tela"), widgets::Glyph::Save);
  ToolBar1->AddWidget(B_Grava);
  Template_Separator2 = ToolBar1->AddSeparator(QStringLiteral("Template_Separator2"), 8, true);
  B_Sair = new widgets::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                    QStringLiteral("Fechar a janela"), widgets::Glyph::Exit);
  ToolBar1->AddWidget(B_Sair);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Novo1 = MenuItem(this, PopupMenu1, "Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
  Grava1 = MenuItem(this, PopupMenu1, "Grava1", QStringLiteral("&Grava"),
                    QKeySequence(Qt::CTRL | Qt::Key_S));
  N1 = PopupMenu1->addSeparator();
  N1->setParent(this);
  N1->setObjectName(QStringLiteral("N1"));
  // Esc reaches the window only through this shortcut. keyPressEvent swallows a bare Esc, because
  // QDialog's own Esc handling would hide the window without closeEvent, and so without
  // FormClose's save prompt.
  Sair1 = MenuItem(this, PopupMenu1, "Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
  addActions({Novo1, Grava1, Sair1});  // shortcuts work with the menu closed
  setContextMenuPolicy(Qt::CustomContextMenu);
  // A right-click that no child handles pops PopupMenu1 up at the cursor.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  // Adiciona1 shares Insert with Novo1, and Modifica1 takes Return. The WidgetShortcut context set
  // below confines these three to whatever widget they are added to.
  Adiciona1 = MenuItem(this, PopupMenu2, "Adiciona1", QStringLiteral("&Adiciona"),
                       QKeySequence(Qt::Key_Insert));
  Modifica1 = MenuItem(this, PopupMenu2, "Modifica1", QStringLiteral("&Modifica"),
                       QKeySequence(Qt::Key_Return));
  Exclui1 = MenuItem(this, PopupMenu2, "Exclui1", QStringLiteral("&Exclui"),
                     QKeySequence(Qt::CTRL | Qt::Key_Delete));
  for (QAction* a : {Adiciona1, Modifica1, Exclui1}) a->setShortcutContext(Qt::WidgetShortcut);

  ui::Connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
  ui::Connect(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
  ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
  ui::Connect(Novo1, &QAction::triggered, this, [this] { Novo1Click(); });
  ui::Connect(Grava1, &QAction::triggered, this, [this] { Grava1Click(); });
  ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
  // Key presses are offered to FormKeyPress, which hands them to framework::EnterAsTab.
  new framework::KeyPreview(this, [this](QChar& key) { FormKeyPress(key); });

  // Exit handlers run when the focus moves from their control to another
  // control of this window.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Only a move to another control of this same window counts. Focus going to another window, or
    // to no widget at all, does not fire the handler.
    if (old == nullptr || now == nullptr || now->window() != this) return;
    const auto it = on_exit_.constFind(old);
    if (it == on_exit_.constEnd() || !*it) return;
    // The handler is copied before it is called, so a handler that detaches itself through
    // SetOnExit does not destroy the function that is still running.
    const TExitEvent handler = *it;
    ui::Guard([&] { handler(old); });
  });

  // OnShow defaults to FormShow. Read-only mode moves it into SavedObjects[0], and
  // RestoreSavedObjects or AlteraRegistro puts it back.
  OnShow = [this] { FormShow(); };
  BuildTexts();
  setFixedSize(525, 347);
}

TF_DetailGrid5::~TF_DetailGrid5() {
  // Children die after the members: they must not reach on_exit_ then.
  for (const QMetaObject::Connection& c : exit_watch_) disconnect(c);
}

void TF_DetailGrid5::BuildTexts() {
  // Each ui::Texts lists Portuguese, Spanish and English in that order. Grava and Modifica give
  // only the Portuguese text.
  auto& t = siLang_F_DetailGrid5;
  const ui::Texts novo{QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")};
  const ui::Texts sair{QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")};
  const ui::Texts grava{QStringLiteral("&Grava"), {}, {}};
  t.AddCaption(QStringLiteral("B_Novo"), novo);
  t.AddCaption(QStringLiteral("Novo1"), novo);
  t.AddCaption(QStringLiteral("B_Sair"), sair);
  t.AddCaption(QStringLiteral("Sair1"), sair);
  t.AddCaption(QStringLiteral("B_Grava"), grava);
  t.AddCaption(QStringLiteral("Grava1"), grava);
  t.AddCaption(QStringLiteral("Modifica1"), {QStringLiteral("&Modifica"), {}, {}});
  t.AddCaption(QStringLiteral("Adiciona1"),
               {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")});
  t.AddCaption(QStringLiteral("Exclui1"),
               {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
  t.AddMessage(QStringLiteral("IDS_0"),
               {QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
                QStringLiteral("Do you delete record?")});
  t.AddMessage(QStringLiteral("IDS_1"),
               {QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?")});
  // With no data module, nullptr is passed and no dispatcher is followed.
  t.Follow(DataModule_Library != nullptr ? &DataModule_Library->siLangDispatcher_Main : nullptr);
}

// ---- exit handlers ----------------------------------------------------------

void TF_DetailGrid5::SetOnExit(QWidget* control, TExitEvent handler) {
  // A null control is ignored and an empty handler detaches. The destroyed-watch is connected only
  // when the control is not already in the table, and it removes the key once the control dies.
  // Each connection is kept in exit_watch_ so the destructor can cut it.
  if (control == nullptr) return;
  if (!handler) {
    on_exit_.remove(control);
    return;
  }
  if (!on_exit_.contains(control)) {
    exit_watch_.push_back(
        connect(control, &QObject::destroyed, this, [this, control] { on_exit_.remove(control); }));
  }
  on_exit_.insert(control, std::move(handler));
}

// QHash::value returns an empty TExitEvent for a control with no handler.
TExitEvent TF_DetailGrid5::OnExit(QWidget* control) const { return on_exit_.value(control); }

// ---- record-editing entry points --------------------------------------------

db::Query& TF_DetailGrid5::Table() const {
  // Every building block reaches the query through here, so a missing MainTable ends in
  // std::logic_error naming the window rather than in a null dereference.
  if (MainTable == nullptr) {
    throw std::logic_error(objectName().toStdString() + ": no MainTable to work on");
  }
  return *MainTable;
}

// Sets MainTable and reads the three permission flags as one row from DUAL. NVL turns a null into
// 0, and only the value 1 sets a flag. Only NovoRegistro and AlteraRegistro call this, so
// ExcluiRegistro and ConsultaRegistro keep the flags from the last call.
void TF_DetailGrid5::LeDireitos(db::Query* MTable) {
  MainTable = MTable;
  auto rights = std::make_unique<db::Query>();
  rights->SetName("Q_Direitos");
  rights->SetDatabaseName("Data_Base");
  rights->SQL().Add(
      "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, "
      "NVL(kovra.pkg_kovra.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL");
  rights->Open();
  NO_Insert = rights->FieldByName("NO_INSERT").AsInteger() == 1;
  NO_Update = rights->FieldByName("NO_UPDATE").AsInteger() == 1;
  NO_Delete = rights->FieldByName("NO_DELETE").AsInteger() == 1;
}

// Entry 0 holds only the saved show handler, so controls start at index 1. Each entry is
// dispatched on its saved class name and restored through the matching cast. The list ends empty,
// so a second call does nothing.
void TF_DetailGrid5::RestoreSavedObjects() {
  if (SavedObjects.empty()) return;
  OnShow = SavedObjects.front().OnShow;
  for (std::size_t i = 1; i < SavedObjects.size(); ++i) {
    const TSavedObject& entry = SavedObjects[i];
    QObject* object = entry.SavedObject.data();
    if (object == nullptr) continue;  // destroyed meanwhile
    if (entry.SavedClass == QLatin1String("TSpeedButton")) {
      if (auto* w = qobject_cast<QWidget*>(object)) w->setEnabled(entry.Enabled);
    } else if (entry.SavedClass == QLatin1String("TMenuItem")) {
      if (auto* a = qobject_cast<QAction*>(object)) a->setEnabled(entry.Enabled);
    } else if (entry.SavedClass == QLatin1String("TDBGrid")) {
      if (auto* g = qobject_cast<widgets::DBGrid*>(object)) g->SetReadOnly(entry.ReadOnly);
    }
  }
  SavedObjects.clear();
}

// Inserting always leaves read-only mode: controls held by an earlier AlteraRegistro are restored
// and SaveObjectsNow is cleared before the query enters insert. After the modal loop, a record
// still being inserted or edited (the window was closed without saving) is cancelled.
void TF_DetailGrid5::NovoRegistro(db::Query* MTable) {
  LeDireitos(MTable);
  RestoreSavedObjects();
  SaveObjectsNow = false;
  Novo();
  ui::ShowModal(this);
  if (MainTable != nullptr && MainTable->Editing()) MainTable->Cancel();
}

void TF_DetailGrid5::AlteraRegistro(db::Query* MTable) {
  LeDireitos(MTable);
  // Controls stay as an earlier read-only pass left them; only the show handler comes back. For
  // example, after a read-only edit OnShow is null and SavedObjects[0].OnShow holds FormShow's
  // lambda, so it is copied back here. With NO_Update set, SaveObjectsNow makes the next
  // FormActivate disable the window.
  if (!OnShow && !SavedObjects.empty()) OnShow = SavedObjects.front().OnShow;
  SaveObjectsNow = NO_Update;
  Altera();
  ui::ShowModal(this);
  if (MainTable != nullptr && MainTable->Editing()) MainTable->Cancel();
}

// When Pergunta is true, the answer to IDS_0 replaces Retorno; otherwise the caller's Retorno
// decides. Any answer other than Yes returns before MainTable is touched.
void TF_DetailGrid5::ExcluiRegistro(db::Query* MTable, bool Pergunta, ui::Result Retorno) {
  if (Pergunta) {
    Retorno = ui::MessageConfirmation(siLang_F_DetailGrid5.Message(QStringLiteral("IDS_0")),
                                      ui::Buttons::YesNo);
  }
  if (Retorno != ui::Result::Yes) return;
  MainTable = MTable;
  db::Query& table = Table();
  // On any failure Cancela runs and the exception is rethrown. CommitUpdates is reached only after
  // the transaction has committed.
  try {
    // The save owns the session's unit of work: a caller's open transaction
    // is committed (or rolled back) with it.
    db::Transaction transaction(table.GetConnection(), db::Transaction::Ends::Any);
    table.Delete();
    table.ApplyUpdates();
    // OnCommit(true) runs after ApplyUpdates but before Commit, so a hook that throws leaves the
    // transaction uncommitted.
    OnCommit(true);
    transaction.Commit();
  } catch (...) {
    Cancela();
    throw;
  }
  table.CommitUpdates();
}

// View-only mode. No permissions are read and neither Insert nor Edit is called, so MainTable
// keeps whatever state the caller gave it.
void TF_DetailGrid5::ConsultaRegistro(db::Query* MTable) {
  MainTable = MTable;
  struct Remembered {
    QObject* object;
    bool enabled;
  };
  // Only New and Save, as buttons and as menu items, are disabled during the modal loop. Each one
  // gets back its own earlier state, both on return and when an exception is thrown.
  const std::vector<Remembered> states{{B_Grava, B_Grava->isEnabled()},
                                       {B_Novo, B_Novo->isEnabled()},
                                       {Grava1, Grava1->isEnabled()},
                                       {Novo1, Novo1->isEnabled()}};
  // Both casts are tried because the list mixes SpeedButtons (widgets) with QActions.
  const auto set_enabled = [](QObject* o, bool on) {
    if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
    if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(on);
  };
  for (const Remembered& r : states) set_enabled(r.object, false);
  try {
    ui::ShowModal(this);
  } catch (...) {
    for (const Remembered& r : states) set_enabled(r.object, r.enabled);
    throw;
  }
  for (const Remembered& r : states) set_enabled(r.object, r.enabled);
}

// ---- building blocks --------------------------------------------------------

void TF_DetailGrid5::Novo() { Table().Insert(); }

void TF_DetailGrid5::Altera() { Table().Edit(); }

// The steps run in order: Post, ApplyUpdates, OnCommit(false), Commit. CommitUpdates runs only
// when all of them succeed.
void TF_DetailGrid5::Grava() {
  db::Query& table = Table();
  try {
    // The save owns the session's unit of work: a caller's open transaction
    // is committed (or rolled back) with it.
    db::Transaction transaction(table.GetConnection(), db::Transaction::Ends::Any);
    table.Post();
    table.ApplyUpdates();
    OnCommit(false);
    transaction.Commit();
  } catch (...) {
    // Back into edit so the user can correct the record; the save's own
    // error is the one that matters.
    if (table.Active() && !table.IsEmpty() && !table.Editing()) {
      try {
        table.Edit();
      } catch (...) {
      }
    }
    throw;
  }
  table.CommitUpdates();
}

void TF_DetailGrid5::Cancela() { Table().CancelUpdates(); }

// Runs the focused control's exit handler once on demand. B_NovoClick, B_GravaClick and FormClose
// call it before saving, so that a pending edit reaches its field.
void TF_DetailGrid5::ExecutaOnExit() {
  QWidget* control = focusWidget();
  if (control == nullptr) return;
  // The QPointer notices if the handler destroys the control; the reinsert and setFocus are then
  // skipped.
  const QPointer<QWidget> guard(control);
  const TExitEvent handler = on_exit_.value(control);
  if (handler) on_exit_.remove(control);
  // Losing the focus makes the control hand its pending edit to its field;
  // its exit handler is detached meanwhile so it runs once, below.
  control->clearFocus();
  try {
    if (handler) handler(control);
  } catch (...) {
    if (guard && handler) on_exit_.insert(control, handler);
    if (guard && CanFocus(control)) control->setFocus();
    throw;
  }
  if (guard && handler) on_exit_.insert(control, handler);
  if (guard && CanFocus(control)) control->setFocus();
}

// The grid, its dataset type and the column's field name are checked before the SQL is touched.
// The field name is then validated by CheckIdentifier and quoted before it goes into the
// statement.
void TF_DetailGrid5::CliqueTitulo(widgets::DBGrid* Grid, int Column) {
  ui::HourGlass hourglass;
  if (Grid == nullptr) throw std::invalid_argument("CliqueTitulo: no grid");
  auto* query = dynamic_cast<db::Query*>(Grid->Dataset());
  if (query == nullptr) {
    throw std::invalid_argument("CliqueTitulo: grid " + Grid->objectName().toStdString() +
                                " does not show a query");
  }
  const std::string field = Grid->Model()->FieldName(Column).toStdString();
  if (field.empty()) {
    throw std::out_of_range("CliqueTitulo: grid " + Grid->objectName().toStdString() +
                            " has no column " + std::to_string(Column));
  }
  data::CheckIdentifier(field, "ORDER BY field");
  const std::string quoted = db::QuoteIdentifier(field);

  db::SqlLines& sql = query->SQL();
  std::vector<std::string> lines = sql.Lines();
  const int marker = sql.LastIndexContaining("/* Clausula ORDER BY */");
  if (marker >= 0) {
    lines.resize(static_cast<std::size_t>(marker));
  } else {
    // With no marker present, the WHERE marker is appended first. The next click then finds the
    // ORDER BY marker and replaces only the sort.
    lines.emplace_back("/* Clausula WHERE */");
  }
  lines.emplace_back("/* Clausula ORDER BY */");
  lines.push_back("ORDER BY " + quoted);
  sql.Assign(std::move(lines));  // one change: the query closes and re-reads parameters
  query->Open();
}

// ---- handlers ---------------------------------------------------------------

void TF_DetailGrid5::FormCreate() {
  // Resets both hooks to no-ops and takes ActiveControl as the control FormShow focuses. A
  // descendant must set ActiveControl before calling this.
  OnCommit = [](bool) {};
  OnCancel = [] {};
  FirstTabField = ActiveControl;
}

void TF_DetailGrid5::FormShow() {
  if (CanFocus(FirstTabField)) FirstTabField->setFocus();
}

void TF_DetailGrid5::FormActivate() {
  // Runs on every activation but acts only when AlteraRegistro has set SaveObjectsNow. The flag is
  // cleared at the end, or before the throw, so later activations do nothing. The window is shown
  // and raised before any control is disabled.
  if (!SaveObjectsNow) return;
  if (!isVisible()) show();
  if (!isActiveWindow()) {
    raise();
    activateWindow();
  }
  // Collect first: a window with more controls than the table holds is
  // refused before anything changes.
  std::vector<QObject*> matching;
  // Matches every SpeedButton except B_Sair, every menu item except Sair1 and every DBGrid, so
  // Exit stays usable. In the base window alone this gives B_Novo, B_Grava, Novo1, Grava1,
  // Adiciona1, Modifica1 and Exclui1.
  for (QObject* object : findChildren<QObject*>()) {
    const QString kind = widgets::ClassName(object);
    if ((kind == QLatin1String("TSpeedButton") && object != B_Sair) ||
        (kind == QLatin1String("TMenuItem") && object != Sair1) || kind == QLatin1String("TDBGrid")) {
      matching.push_back(object);
    }
  }
  // 512 controls plus entry 0 fill the list. A 513th matching control throws std::length_error
  // while nothing has yet been disabled.
  if (matching.size() > static_cast<std::size_t>(kMaxSavedObjects)) {
    SaveObjectsNow = false;
    throw std::length_error("Read-only mode of " + objectName().toStdString() + " holds at most " +
                            std::to_string(kMaxSavedObjects) + " controls; the window has " +
                            std::to_string(matching.size()));
  }
  SavedObjects.clear();
  SavedObjects.reserve(matching.size() + 1);
  // Entry 0 takes over the show handler and OnShow is emptied, so neither showEvent nor
  // B_NovoClick calls anything while the window is read-only.
  SavedObjects.emplace_back().OnShow = std::move(OnShow);
  OnShow = nullptr;
  for (QObject* object : matching) {
    TSavedObject& entry = SavedObjects.emplace_back();
    entry.SavedObject = object;
    entry.SavedClass = widgets::ClassName(object);
    // The grid branch is tested first, so a grid is only made read-only; buttons and actions are
    // disabled.
    if (auto* grid = qobject_cast<widgets::DBGrid*>(object)) {
      entry.ReadOnly = grid->ReadOnly();
      grid->SetReadOnly(true);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
      entry.Enabled = action->isEnabled();
      action->setEnabled(false);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
      entry.Enabled = widget->isEnabled();
      widget->setEnabled(false);
    }
  }
  SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(TCloseAction& Action) {
  // Skipped when there is no MainTable or NO_Update is set. A pending edit is first pushed through
  // ExecutaOnExit. The IDS_1 prompt appears only for a cached-update query that has pending
  // updates or a changed record.
  if (MainTable == nullptr || NO_Update) return;
  if (MainTable->Editing()) ExecutaOnExit();
  if (!MainTable->CachedUpdates()) return;
  if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable)) return;
  switch (ui::MessageConfirmation(siLang_F_DetailGrid5.Message(QStringLiteral("IDS_1")),
                                  ui::Buttons::YesNoCancel)) {
    // Cancel keeps the window open through caNone, Yes saves, and No (or any other answer) calls
    // Cancela.
    case ui::Result::Cancel:
      Action = TCloseAction::caNone;
      break;
    case ui::Result::Yes:
      Grava();
      break;
    default:
      Cancela();
      break;
  }
}

void TF_DetailGrid5::FormKeyPress(QChar& Key) { framework::EnterAsTab(this, Key); }

// Saves before inserting: if the save throws, Novo never runs and the user stays on the unsaved
// record. OnShow then moves the focus back to the first field.
void TF_DetailGrid5::B_NovoClick() {
  ExecutaOnExit();
  Grava();
  Novo();
  if (OnShow) OnShow();
}

// If Grava throws, close is never reached and the window stays open.
void TF_DetailGrid5::B_GravaClick() {
  ExecutaOnExit();
  Grava();
  close();
}

void TF_DetailGrid5::B_SairClick() { close(); }

// Each menu item routes through its button's click(), so the button's handler, or any override of
// it, runs on both paths. click() does nothing on a disabled button.
void TF_DetailGrid5::Novo1Click() { B_Novo->click(); }

void TF_DetailGrid5::Grava1Click() { B_Grava->click(); }

void TF_DetailGrid5::Sair1Click() { B_Sair->click(); }

// ---- events -----------------------------------------------------------------

void TF_DetailGrid5::changeEvent(QEvent* event) {
  ui::Guarded<QDialog>::changeEvent(event);
  // FormActivate runs only when the window gains activation, not when it loses it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TF_DetailGrid5::showEvent(QShowEvent* event) {
  ui::Guarded<QDialog>::showEvent(event);
  // Spontaneous shows, such as the window system restoring the window, are skipped, so OnShow runs
  // only for shows the program requests.
  if (!event->spontaneous() && OnShow) OnShow();
}

void TF_DetailGrid5::closeEvent(QCloseEvent* event) {
  // caHide is the default. Only caNone from FormClose stops the close; every other value falls
  // through to the base closeEvent.
  TCloseAction action = TCloseAction::caHide;
  FormClose(action);
  if (action == TCloseAction::caNone) {
    event->ignore();
    return;
  }
  ui::Guarded<QDialog>::closeEvent(event);
}

void TF_DetailGrid5::keyPressEvent(QKeyEvent* event) {
  // Esc closes only through Sair1; the dialog's own Esc-rejects is off.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  ui::Guarded<QDialog>::keyPressEvent(event);
}
