// The commands that act on controls, as a user would: the focus moves first
// (so focus-change and exit handlers run), typing goes key by key through
// the control (or the grid's in-place editor) and Enter commits.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include "platform/db/dataset.h"
#include "platform/db/tsv.h"
#include "platform/ui/application.h"
#include "platform/ui/script/script_find.h"
#include "platform/ui/script/script_runner.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/grid_editors.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/record_grid.h"

namespace ui::script {

using detail::FindNamed;
using detail::Std;

namespace {

// ---- keyboard and focus -----------------------------------------------------------

void SendKey(QWidget* target, int key, const QString& text = {}) {
  // The press can make the target go away, for example with a key that closes its window. The
  // QPointer then reads null and the release is not sent, so no event goes to a destroyed widget.
  const QPointer<QWidget> guard(target);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  if (guard.isNull()) return;
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Qt's key code of a typed character (Latin-1 keys carry their upper-case
// code), unknown for the rest: the text is what the control inserts.
int KeyOf(QChar c) {
  // Upper-casing makes 'a' and 'A' both give 0x41, Qt::Key_A, and 'é' gives 0xC9, Qt::Key_Eacute.
  // '€' (0x20AC) and control characters below 0x20 give Qt::Key_unknown, so the event's text alone
  // carries the character.
  const char16_t u = c.toUpper().unicode();
  return u >= 0x20 && u <= 0xff ? static_cast<int>(u) : static_cast<int>(Qt::Key_unknown);
}

// Replaces the control's text as a user does: select all, delete, type.
void TypeInto(QWidget* target, const QString& text) {
  // Any key may close the control, so one guard is kept for the whole call. Only the three text
  // classes get select-all; any other widget receives Delete on whatever it has selected itself.
  const QPointer<QWidget> guard(target);
  if (auto* line = qobject_cast<QLineEdit*>(target)) line->selectAll();
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) plain->selectAll();
  else if (auto* rich = qobject_cast<QTextEdit*>(target)) rich->selectAll();
  // Delete on the selection empties the control first, so the typed text replaces the old value
  // instead of being inserted into it. With an empty text this is the whole effect.
  SendKey(target, Qt::Key_Delete);
  for (const QChar c : text) {
    // Checked before every character, not only at the end, because any key (such as the last one
    // of a valid value) may run a handler that destroys the control.
    if (guard.isNull()) throw StepError("the control went away while typing");
    SendKey(target, KeyOf(c), QString(c));
  }
}

// setFocus alone does not give a widget in an inactive window the keyboard, so its window is
// activated first. The event loop then runs so the activation lands before the focus moves. The
// mouse reason makes focus handlers see a click.
void Focus(QWidget* w) {
  QWidget* window = w->window();
  if (QApplication::activeWindow() != window) {
    window->activateWindow();
    ProcessMessages();
  }
  w->setFocus(Qt::MouseFocusReason);
}

// Hidden is reported before disabled; either one fails the step before any event is sent.
void RequireUsable(const QWidget* w, const QString& name) {
  if (!w->isVisible()) throw StepError("'" + Std(name) + "' is hidden");
  if (!w->isEnabled()) throw StepError("'" + Std(name) + "' is disabled");
}

// Escapes one cell for tab-separated output by going through std::string into db::TsvField.
QString Tsv(const QString& text) { return QString::fromStdString(db::TsvField(Std(text))); }

// ---- grids --------------------------------------------------------------------------

// One of the three grids, found by name.
struct Grid {
  // The name the script used, kept for error messages.
  QString name;
  // FindGrid sets at most one of these three pointers; the others stay null, and every branch
  // below is chosen by which one is set.
  widgets::BandedGrid* banded = nullptr;
  widgets::DBGrid* plain = nullptr;
  widgets::RecordGrid* record = nullptr;

  // Returns the one set pointer, checked in the order banded, plain, record; it is null when none
  // is set.
  QWidget* Widget() const {
    if (banded != nullptr) return banded;
    if (plain != nullptr) return plain;
    return record;
  }
  // Throws when the grid has no dataset or its dataset is not active, so callers may use the
  // result without further checks.
  db::Dataset* Data() const {
    db::Dataset* d = banded != nullptr ? banded->Dataset()
                     : plain != nullptr ? plain->Dataset()
                                        : record->Dataset();
    if (d == nullptr || !d->Active()) throw StepError("grid " + Std(name) + " shows no data");
    return d;
  }
  // Each grid kind counts its shown rows from its own source: the banded grid's view row count,
  // the plain grid's model, the record grid's record count.
  int Rows() const {
    if (banded != nullptr) return banded->ViewRowCount();
    if (plain != nullptr) return plain->Model()->rowCount();
    return record->RecordCount();
  }
  // Dataset row (0-based) of display row r.
  int DataRow(int r) const { return banded != nullptr ? banded->Model()->DatasetRow(r) : r; }
  // Text of `field` in display row r as the grid shows it (any field of
  // the dataset, shown or not).
  QString TextAt(int r, const QString& field) const {
    // The column the grid itself shows is tried first, so the text matches the screen. A field
    // with no column falls through to the dataset's cell text, reached through DataRow so that a
    // banded grid's display row becomes its dataset row.
    if (banded != nullptr) {
      const int c = banded->ColumnOfField(Std(field));
      if (c >= 0) return banded->Model()->CellText(r, c);
    }
    if (plain != nullptr) {
      const int c = plain->Model()->ColumnOfField(field);
      if (c >= 0) return plain->Model()->index(r, c).data().toString();
    }
    db::Dataset* d = Data();
    const db::Field* f = d->FindField(Std(field));
    if (f == nullptr) throw StepError("grid " + Std(name) + " has no field " + Std(field));
    return QString::fromStdString(d->CellText(DataRow(r), f->Index()));
  }
  // Display row of a "N" or "FIELD=VALUE" choice.
  int RowOf(const QString& target) const {
    // Without '=' the target is a 1-based row number: "3" gives display row 2, while "0" or a
    // non-number (toInt gives 0) fails. With '=' only the first '=' splits, so "CODE=a=b" looks
    // for field CODE with value "a=b".
    const int eq = static_cast<int>(target.indexOf(QLatin1Char('=')));
    if (eq < 0) {
      const int n = target.toInt();
      if (n < 1 || n > Rows())
        throw StepError("grid " + Std(name) + " has " + std::to_string(Rows()) + " rows, not " + Std(target));
      return n - 1;
    }
    const QString field = target.left(eq);
    const QString value = target.mid(eq + 1);
    // Called only for its check: a grid with no active data fails here with "shows no data" rather
    // than partway through the scan.
    Data();
    // A linear scan in which the first display row whose text equals the value exactly wins, so
    // duplicate values resolve to the topmost row.
    for (int r = 0; r < Rows(); ++r)
      if (TextAt(r, field) == value) return r;
    throw StepError("no row of grid " + Std(name) + " has " + Std(field) + " = '" + Std(value) + "'");
  }
  // The focus moves to the grid before the row changes, as when a user clicks into the grid and
  // then moves.
  void FocusRow(int r) const {
    if (banded != nullptr) {
      Focus(banded->View());
      banded->SetFocusedRow(r);
    } else if (plain != nullptr) {
      Focus(plain);
      // Keeps the column the user stands in. With no current index that column is -1, which is
      // clamped to the first column.
      const int c = std::max(0, plain->currentIndex().column());
      plain->setCurrentIndex(plain->Model()->index(r, c));
    } else {
      Focus(record);
      db::Dataset* d = Data();
      // Record numbers are 1-based, so display row 0 becomes record 1.
      Guard([&] { d->SetRecNo(r + 1); });
    }
  }
};

Grid FindGrid(QWidget* window, const QString& name) {
  // The first named object that is any of the three grid kinds wins; other objects with the same
  // name are skipped.
  for (QObject* o : detail::Named(window, name)) {
    Grid g{name, qobject_cast<widgets::BandedGrid*>(o), qobject_cast<widgets::DBGrid*>(o),
           qobject_cast<widgets::RecordGrid*>(o)};
    if (g.Widget() != nullptr) return g;
  }
  // Reached only when no grid has this name. FindNamed then throws either "'X' is a QLabel
  // (wanted: grid)" for the first object found, or "no grid 'X' in window ...".
  FindNamed<widgets::BandedGrid>(window, name, "grid");  // throws with what is there
  return {};
}

// Gate for commands that need columns and in-place editors. A plain grid fails with a message such
// as "type works on a banded grid; Orders is a widgets::DBGrid".
widgets::BandedGrid* Banded(const Grid& g, const char* command) {
  if (g.banded == nullptr)
    throw StepError(std::string(command) + " works on a banded grid; " + Std(g.name) + " is a " +
                    Std(detail::ClassOf(g.Widget())));
  return g.banded;
}

// Moves the focus of a banded grid to the column of `field`, as a click on
// that cell of the focused row does; returns the column.
int FocusColumn(widgets::BandedGrid* grid, const QString& name, const QString& field) {
  // Checks run in the order a user meets them: the grid, then the column, then a row to stand on
  // (the focused row, or else the model's current display row).
  RequireUsable(grid, name);
  const int c = grid->ColumnOfField(Std(field));
  if (c < 0) throw StepError("grid " + Std(name) + " has no column for " + Std(field));
  const widgets::GridColumn& col = grid->Column(c);
  if (!col.visible) throw StepError("column " + Std(field) + " of " + Std(name) + " is hidden");
  if (!col.focusable) throw StepError("column " + Std(field) + " of " + Std(name) + " cannot take the focus");
  if (grid->FocusedRow() < 0 && grid->Model()->CurrentDisplayRow() < 0)
    throw StepError("grid " + Std(name) + " has no row to stand on");
  // The view takes the focus before the column moves, so focus-change handlers run first.
  Focus(grid->View());
  grid->SetFocusedColumn(c);
  // Read back because the grid can keep the focus elsewhere; failing here stops later steps from
  // editing the wrong cell.
  if (grid->FocusedColumn() != c)
    throw StepError("the focus did not move to " + Std(field) + " of " + Std(name));
  return c;
}

// Opens the in-place editor of the focused cell.
QWidget* OpenEditor(widgets::BandedGrid* grid, const QString& name, const QString& field) {
  // An editor already open is reused. Otherwise edit() asks the view to open one on the current
  // index, which the view may decline, so the result is read again and a null editor becomes an
  // error.
  widgets::BandedTableView* view = grid->View();
  if (view->OpenEditor() == nullptr) view->edit(view->currentIndex());
  QWidget* editor = view->OpenEditor();
  if (editor == nullptr) throw StepError("cell " + Std(field) + " of " + Std(name) + " cannot be edited");
  return editor;
}

// A combo editor gives its line edit, which is null when the combo is not editable. Any other
// editor gives the first QLineEdit among its descendants, since findChild searches recursively by
// default.
QLineEdit* EditorLine(QWidget* editor) {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
  return editor->findChild<QLineEdit*>();
}

}  // namespace

// ---- commands ------------------------------------------------------------------------

void Runner::Click(const QStringList& a) {
  // Buttons take the focus only when their policy lets a click give it, as with the mouse. So the
  // control left behind runs its exit handlers only when a real click would trigger them. Actions
  // have no widget to focus and are triggered directly.
  QObject* o = FindObject(a[0]);
  if (auto* button = qobject_cast<QAbstractButton*>(o)) {
    RequireUsable(button, a[0]);
    if (button->focusPolicy() & Qt::ClickFocus) Focus(button);
    button->click();
  } else if (auto* action = qobject_cast<QAction*>(o)) {
    if (!action->isVisible()) throw StepError("'" + Std(a[0]) + "' is hidden");
    if (!action->isEnabled()) throw StepError("'" + Std(a[0]) + "' is disabled");
    action->trigger();
  } else {
    throw StepError("'" + Std(a[0]) + "' is a " + Std(detail::ClassOf(o)) + " (wanted: button or action)");
  }
}

void Runner::Tab(const QStringList& a) {
  // The page is found by name, then each tab widget of the window is asked whether it holds that
  // page; the first one that does is used.
  QWidget* page = FindNamed<QWidget>(Current(), a[0], "tab page");
  for (QTabWidget* tabs : Current()->findChildren<QTabWidget*>()) {
    const int i = tabs->indexOf(page);
    if (i < 0) continue;
    RequireUsable(tabs, tabs->objectName());
    if (!tabs->isTabVisible(i)) throw StepError("tab '" + Std(a[0]) + "' is hidden");
    if (!tabs->isTabEnabled(i)) throw StepError("tab '" + Std(a[0]) + "' is disabled");
    // Set on the tab bar, as a click on the tab does; the tab widget follows the bar's change.
    tabs->tabBar()->setCurrentIndex(i);
    return;
  }
  // A widget with this name exists, but no tab widget in this window holds it.
  throw StepError("'" + Std(a[0]) + "' is not a tab page");
}

void Runner::Row(const QStringList& a) {
  const Grid g = FindGrid(Current(), a[0]);
  // The second argument is a row choice in either form that RowOf accepts.
  RequireUsable(g.Widget(), a[0]);
  g.FocusRow(g.RowOf(a[1]));
}

void Runner::Pick(const QStringList& a) {
  QWidget* window = Current();
  // The grid the user sees: the first visible one, plain grids first (a
  // lookup dialog's).
  auto first = [](const auto& grids) -> decltype(grids.value(0)) {
    // Returns the first visible grid in the list, or null typed as the list's element pointer.
    for (auto* g : grids)
      if (g->isVisible()) return g;
    return nullptr;
  };
  Grid g;
  // The chain stops at the first kind that has a visible grid. A visible DBGrid therefore wins
  // over banded and record grids, and only one pointer of g is set.
  if ((g.plain = first(window->findChildren<widgets::DBGrid*>())) == nullptr &&
      (g.banded = first(window->findChildren<widgets::BandedGrid*>())) == nullptr &&
      (g.record = first(window->findChildren<widgets::RecordGrid*>())) == nullptr)
    throw StepError("window " + Std(WindowName(window)) + " shows no grid");
  // The name is read from the widget and serves only messages; it may be empty.
  g.name = g.Widget()->objectName();
  RequireUsable(g.Widget(), g.name);
  g.FocusRow(g.RowOf(a[0]));
}

void Runner::Cell(const QStringList& a) {
  const Grid g = FindGrid(Current(), a[0]);
  // Plain grids take no in-place editing here: the column is found by field and selected, and a
  // hidden column is treated as missing.
  if (g.plain != nullptr) {
    RequireUsable(g.plain, a[0]);
    const int c = g.plain->Model()->ColumnOfField(a[1]);
    if (c < 0 || g.plain->isColumnHidden(c))
      throw StepError("grid " + Std(a[0]) + " has no column for " + Std(a[1]));
    Focus(g.plain);
    g.plain->SetSelectedIndex(c);
    return;
  }
  // Any other kind goes through Banded, so a record grid fails with its class named.
  FocusColumn(Banded(g, "cell"), a[0], a[1]);
}

void Runner::Type(const QStringList& a) {
  widgets::BandedGrid* grid = Banded(FindGrid(Current(), a[0]), "type");
  const int column = FocusColumn(grid, a[0], a[1]);
  // Both the column's own read-only flag and the grid-wide editing permission are checked before
  // any editor opens.
  if (grid->Column(column).read_only || !grid->EditingAllowed())
    throw StepError("cell " + Std(a[1]) + " of " + Std(a[0]) + " is read-only");
  QWidget* editor = OpenEditor(grid, a[0], a[1]);
  QLineEdit* line = EditorLine(editor);
  if (line == nullptr || line->isReadOnly()) {
    // The editor opened above is closed again, so the grid is not left in edit mode after the
    // error.
    grid->CloseEditor(false);
    throw StepError("cell " + Std(a[1]) + " of " + Std(a[0]) + " is read-only");
  }
  Focus(line);
  // Typing may close the editor. The guard then skips the Enter that would commit, since there is
  // no widget left to receive it.
  const QPointer<QLineEdit> guard(line);
  TypeInto(line, a[2]);
  if (!guard.isNull()) SendKey(line, Qt::Key_Return);
}

void Runner::Choose(const QStringList& a) {
  widgets::BandedGrid* grid = Banded(FindGrid(Current(), a[0]), "choose");
  const int column = FocusColumn(grid, a[0], a[1]);
  // Only drop-down columns are accepted; other editor kinds are rejected before any editor opens.
  if (grid->Column(column).editor != widgets::EditorKind::DropDown)
    throw StepError("column " + Std(a[1]) + " of " + Std(a[0]) + " has no drop-down list");
  auto* combo = qobject_cast<widgets::ListCombo*>(OpenEditor(grid, a[0], a[1]));
  if (combo == nullptr || combo->lineEdit()->isReadOnly()) {
    grid->CloseEditor(false);
    throw StepError("cell " + Std(a[1]) + " of " + Std(a[0]) + " is read-only");
  }
  const QPointer<widgets::ListCombo> guard(combo);
  combo->showPopup();  // the list is re-read here
  // Opening the popup can destroy the editor, so the guard is checked at once.
  if (guard.isNull()) throw StepError("the drop-down of " + Std(a[1]) + " closed while opening");
  // What a user sees: the popup open, with rows in it.
  QAbstractItemView* list = combo->view();
  // A popup that did not show, or that shows no rows, is closed together with the editor, as on
  // every failure path below, so the grid is left as it was.
  if (!list->isVisible() || combo->VisibleRows().empty()) {
    combo->hidePopup();
    grid->CloseEditor(false);
    throw StepError("the drop-down of " + Std(a[1]) + " in " + Std(a[0]) + " opened showing no rows");
  }
  int found = -1;
  // The first exact match of the text in model column 0 wins; the loop stops as soon as found is
  // set.
  for (int i = 0; i < combo->count() && found < 0; ++i)
    if (combo->model()->index(i, 0).data().toString() == a[2]) found = i;
  if (found < 0) {
    combo->hidePopup();
    grid->CloseEditor(false);
    throw StepError("the list of " + Std(a[1]) + " in " + Std(a[0]) + " has no entry " + Std(a[2]));
  }
  // Picked in the list: highlighted, then Enter, as the keyboard does.
  list->setCurrentIndex(combo->model()->index(found, combo->modelColumn()));
  list->scrollTo(list->currentIndex());
  // Enter goes to the list, where the combo takes the highlighted row and closes the popup, as for
  // a keyboard user.
  SendKey(list, Qt::Key_Return);
  // A list still shown after Enter means the entry was not taken. A combo that went away counts as
  // having taken it.
  if (!guard.isNull() && list->isVisible()) {
    combo->hidePopup();
    throw StepError("the drop-down of " + Std(a[1]) + " in " + Std(a[0]) + " did not take the entry");
  }
}

// Unlike type and choose, the column focus does not move here. The check box is toggled in place
// on the focused row, or on the model's current display row when no row is focused.
void Runner::Tick(const QStringList& a) {
  widgets::BandedGrid* grid = Banded(FindGrid(Current(), a[0]), "tick");
  RequireUsable(grid, a[0]);
  const int c = grid->ColumnOfField(Std(a[1]));
  if (c < 0) throw StepError("grid " + Std(a[0]) + " has no column for " + Std(a[1]));
  if (grid->Column(c).editor != widgets::EditorKind::CheckBox)
    throw StepError("column " + Std(a[1]) + " of " + Std(a[0]) + " is not a check box");
  int row = grid->FocusedRow();
  if (row < 0) row = grid->Model()->CurrentDisplayRow();
  if (row < 0) throw StepError("grid " + Std(a[0]) + " has no focused row");
  const QModelIndex index = grid->Model()->index(row, c);
  if (!(grid->Model()->flags(index) & Qt::ItemIsUserCheckable) || !grid->EditingAllowed())
    throw StepError("check box " + Std(a[1]) + " of " + Std(a[0]) + " is read-only");
  Focus(grid->View());
  // This is a toggle, not a set: ticking a ticked box clears it, so running tick twice ends where
  // it began.
  grid->ToggleCheck(row, c);
}

void Runner::Picker(const QStringList& a) {
  widgets::BandedGrid* grid = Banded(FindGrid(Current(), a[0]), "picker");
  const int column = FocusColumn(grid, a[0], a[1]);
  // Only columns whose editor is a text with a button are accepted.
  if (grid->Column(column).editor != widgets::EditorKind::ButtonText)
    throw StepError("column " + Std(a[1]) + " of " + Std(a[0]) + " has no picker button");
  QWidget* editor = OpenEditor(grid, a[0], a[1]);
  // The button is looked up among the editor's descendants by the object name "pickerButton"; an
  // editor without one fails.
  auto* button = editor->findChild<QToolButton*>(QStringLiteral("pickerButton"));
  if (button == nullptr) throw StepError("column " + Std(a[1]) + " of " + Std(a[0]) + " has no picker button");
  if (!button->isEnabled()) throw StepError("the picker button of " + Std(a[1]) + " is disabled");
  button->click();
}

void Runner::Text(const QStringList& a) {
  QWidget* w = FindNamed<QWidget>(Current(), a[0], "edit");
  // These two classes are rejected before the QComboBox branch below, so each is driven only by
  // its own command.
  if (qobject_cast<widgets::DateEdit*>(w) != nullptr) throw StepError("'" + Std(a[0]) + "' is a date editor: use date");
  if (qobject_cast<widgets::LookupCombo*>(w) != nullptr) throw StepError("'" + Std(a[0]) + "' is a lookup combo: use combo");
  QWidget* target = w;
  // An editable combo is typed into through its line edit. For a non-editable one lineEdit() is
  // null, so the step fails as "not an edit".
  if (auto* combo = qobject_cast<QComboBox*>(w)) target = combo->lineEdit();
  const auto* line = qobject_cast<QLineEdit*>(target);
  const auto* plain = qobject_cast<QPlainTextEdit*>(target);
  const auto* rich = qobject_cast<QTextEdit*>(target);
  if (line == nullptr && plain == nullptr && rich == nullptr)
    throw StepError("'" + Std(a[0]) + "' is a " + Std(detail::ClassOf(w)) + " (wanted: edit)");
  // Visibility and enabled state come from the named widget; read-only state comes from the
  // control that receives the keys.
  RequireUsable(w, a[0]);
  if ((line && line->isReadOnly()) || (plain && plain->isReadOnly()) || (rich && rich->isReadOnly()))
    throw StepError("'" + Std(a[0]) + "' is read-only");
  Focus(target);
  // No Enter follows, unlike in a grid cell: the typed text stays in the control.
  TypeInto(target, a[1]);
}

void Runner::Check(const QStringList& a, bool on) {
  QObject* o = FindObject(a[0]);
  // A checkable action is triggered only when its state differs from the one wanted, and trigger
  // flips it.
  if (auto* action = qobject_cast<QAction*>(o)) {
    if (!action->isCheckable()) throw StepError("'" + Std(a[0]) + "' cannot be checked");
    if (!action->isEnabled()) throw StepError("'" + Std(a[0]) + "' is disabled");
    if (action->isChecked() != on) action->trigger();
    return;
  }
  auto* button = qobject_cast<QAbstractButton*>(o);
  if (button == nullptr || !button->isCheckable())
    throw StepError("'" + Std(a[0]) + "' is a " + Std(detail::ClassOf(o)) + " (wanted: check box or radio button)");
  RequireUsable(button, a[0]);
  // Already in the wanted state: nothing is clicked, so no handler runs.
  if (button->isChecked() == on) return;
  // Clicking a checked radio button does not clear it, so unchecking one is refused here.
  if (!on && qobject_cast<QRadioButton*>(button) != nullptr)
    throw StepError("a radio button is unchecked by checking another ('" + Std(a[0]) + "')");
  if (button->focusPolicy() & Qt::ClickFocus) Focus(button);
  button->click();
}

void Runner::Combo(const QStringList& a) {
  auto* combo = FindNamed<QComboBox>(Current(), a[0], "combo box");
  RequireUsable(combo, a[0]);
  Focus(combo);
  const QPointer<QComboBox> guard(combo);
  // The list is opened before the search, as a user would, and closed again before the result is
  // applied or the error is thrown.
  combo->showPopup();
  if (guard.isNull()) throw StepError("the combo box '" + Std(a[0]) + "' went away");
  int found = -1;
  // In a lookup combo the entry is matched in its list dataset on the key field, either as the
  // shown cell text or as the raw value's string, so a formatted key can be given either way.
  if (auto* lookup = qobject_cast<widgets::LookupCombo*>(combo)) {
    db::Dataset* list = lookup->ListDataset();
    const db::Field* key = list == nullptr ? nullptr : list->FindField(lookup->KeyField());
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(combo->model());
    for (int i = 0; key != nullptr && i < combo->count() && found < 0; ++i) {
      // With a proxy model on the combo, combo row i is mapped to its source row and used as the
      // dataset row; without a proxy the two are the same.
      const int row = proxy != nullptr ? proxy->mapToSource(combo->model()->index(i, 0)).row() : i;
      if (QString::fromStdString(list->CellText(row, key->Index())) == a[1] ||
          QString::fromStdString(list->CellValue(row, key->Index()).AsString()) == a[1])
        found = i;
    }
  } else {
    // Plain combos match the exact display text first, then exact data in Qt::UserRole.
    found = combo->findText(a[1], Qt::MatchExactly);
    if (found < 0) found = combo->findData(a[1], Qt::UserRole, Qt::MatchExactly);
  }
  combo->hidePopup();
  if (found < 0) throw StepError("the list of '" + Std(a[0]) + "' has no entry " + Std(a[1]));
  combo->setCurrentIndex(found);
  // Qt's setCurrentIndex does not emit activated, which Qt sends only for user choices. It is
  // emitted here so handlers that listen for the user's pick run, even when the index did not
  // change.
  emit combo->activated(found);
}

void Runner::Date(const QStringList& a) {
  auto* date = FindNamed<widgets::DateEdit>(Current(), a[0], "date editor");
  RequireUsable(date, a[0]);
  if (date->ReadOnly()) throw StepError("'" + Std(a[0]) + "' is read-only");
  QLineEdit* line = date->Editor();
  const QPointer<QLineEdit> guard(line);
  Focus(line);
  // The box's mask places the separators; the digits are what is typed.
  QString digits = a[1] == "empty" ? QString() : a[1];
  digits.remove(QLatin1Char('/'));
  line->setCursorPosition(0);
  TypeInto(line, digits);
  // Taken as Enter takes it, without the Enter key reaching the window
  // (a dialog would press its default button).
  if (!guard.isNull()) Guard([&] { date->CommitText(); });
}

void Runner::PrintGrid(const QStringList& a) {
  const Grid g = FindGrid(Current(), a[0]);
  QStringList fields;
  // An explicit comma list is printed in the order given; empty parts are dropped, so "A,,B" names
  // two fields.
  if (a.size() > 1) {
    fields = a[1].split(QLatin1Char(','), Qt::SkipEmptyParts);
  } else if (g.banded != nullptr) {
    for (int c = 0; c < g.banded->ColumnCount(); ++c)
      if (g.banded->Column(c).visible && !g.banded->Column(c).field.empty())
        fields << QString::fromStdString(g.banded->Column(c).field);
  } else if (g.plain != nullptr) {
    for (int c = 0; c < g.plain->ColumnCount(); ++c)
      if (!g.plain->isColumnHidden(c)) fields << g.plain->Model()->FieldName(c);
  } else {
    for (const auto& row : g.record->Rows())
      for (const auto& cell : row.cells)
        if (!cell.field.empty()) fields << QString::fromStdString(cell.field);
  }
  QString out = fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  const int rows = g.Rows();
  for (int r = 0; r < rows; ++r) {
    QStringList cells;
    for (const QString& f : fields)
      cells << Tsv(g.record != nullptr ? g.record->Text(r, Std(f)) : g.TextAt(r, f));
    out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  // Every line ends in a newline, and the last one is dropped, so two fields and two rows give
  // exactly three lines.
  out.chop(1);
  Emit(out);
}

void Runner::PrintDataset(const QStringList& a) {
  db::Dataset* d = FindDataset(a[0]);
  std::vector<int> indexes;
  QStringList header;
  if (a.size() > 1) {
    for (const QString& f : a[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const db::Field* field = d->FindField(Std(f));
      // An unknown field fails before any output is built.
      if (field == nullptr) throw StepError("dataset " + d->Name() + " has no field " + Std(f));
      indexes.push_back(field->Index());
      // The header repeats the names as written in the script, not the dataset's spelling.
      header << f;
    }
  } else {
    for (int i = 0; i < d->FieldCount(); ++i) {
      indexes.push_back(i);
      header << QString::fromStdString(d->Fields(i).FieldName());
    }
  }
  QString out = header.join(QLatin1Char('\t'));
  // A dataset that is not active prints only the header.
  const int rows = d->Active() ? d->RecordCount() : 0;
  for (int r = 0; r < rows; ++r) {
    QStringList cells;
    for (int i : indexes) cells << Tsv(QString::fromStdString(d->CellText(r, i)));
    // Each row is joined with a leading newline, so no trailing newline needs removing.
    out += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
  }
  Emit(out);
}

}  // namespace ui::script
