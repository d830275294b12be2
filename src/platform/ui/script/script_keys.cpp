// The commands that act as a keyboard and a mouse do, with no help from the
// runner: `keys` sends key presses to whatever has the keyboard, `clickcell`
// clicks a cell of a grid, `popup` prints what an open drop-down shows.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/script/script_find.h"
#include "platform/ui/script/script_runner.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/grid_editors.h"

namespace ui::script {

using detail::FindNamed;
using detail::Std;

namespace {

// Qt's key code of a typed character (Latin-1 keys carry their upper-case
// code), unknown for the rest: the text is what a control inserts.
int KeyOf(QChar c) {
  const char16_t u = c.toUpper().unicode();
  return u >= 0x20 && u <= 0xff ? static_cast<int>(u) : static_cast<int>(Qt::Key_unknown);
}

// Press and release, to the widget that has the keyboard now (a press may
// open an editor or a list that takes the next one).
void Press(QWidget* fallback, const KeyStroke& k) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = fallback;
  const QPointer<QWidget> guard(target);
  const QString text = k.key == 0 ? k.text : QString();
  const int key = k.key == 0 ? KeyOf(k.text.at(0)) : k.key;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  if (guard.isNull()) return;
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

void TakeFocus(QWidget* w, Qt::FocusReason reason) {
  QWidget* window = w->window();
  if (QApplication::activeWindow() != window) {
    window->activateWindow();
    ProcessMessages();
  }
  w->setFocus(reason);
}

void RequireShown(const QWidget* w, const QString& name) {
  if (!w->isVisible()) throw StepError("'" + Std(name) + "' is hidden");
  if (!w->isEnabled()) throw StepError("'" + Std(name) + "' is disabled");
}

// The drop-down editor open in the grid's cell of `field`, its list shown.
widgets::ListCombo* OpenList(widgets::BandedGrid* grid, const QString& name, const QString& field) {
  const int c = grid->ColumnOfField(Std(field));
  if (c < 0) throw StepError("grid " + Std(name) + " has no column for " + Std(field));
  auto* combo = qobject_cast<widgets::ListCombo*>(grid->View()->OpenEditor());
  if (combo == nullptr || grid->FocusedColumn() != c || !combo->view()->isVisible())
    throw StepError("no drop-down of " + Std(field) + " in " + Std(name) + " is open");
  return combo;
}

}  // namespace

void Runner::Keys(const QStringList& a) {
  QWidget* target = nullptr;
  for (QObject* o : detail::Named(Current(), a[0])) {
    if (auto* grid = qobject_cast<widgets::BandedGrid*>(o)) target = grid->View();
    else if (auto* w = qobject_cast<QWidget*>(o)) target = w;
    if (target != nullptr) break;
  }
  if (target == nullptr) FindNamed<QWidget>(Current(), a[0], "grid or control");  // throws
  RequireShown(target, a[0]);
  // The keys go where the keyboard is; only when it is outside the named
  // control does a click-like focus put it there first.
  QWidget* focus = QApplication::focusWidget();
  const bool inside = focus != nullptr && (focus == target || target->isAncestorOf(focus) ||
                                           (focus->window()->windowType() == Qt::Popup &&
                                            focus->window()->parentWidget() != nullptr &&
                                            target->isAncestorOf(focus->window()->parentWidget())));
  if (!inside) TakeFocus(target, Qt::MouseFocusReason);
  for (const KeyStroke& k : SplitKeys(a[1])) {
    Press(target, k);
    ProcessMessages();
  }
}

void Runner::ClickCell(const QStringList& a) {
  auto* grid = FindNamed<widgets::BandedGrid>(Current(), a[0], "grid");
  RequireShown(grid, a[0]);
  const int c = grid->ColumnOfField(Std(a[1]));
  if (c < 0) throw StepError("grid " + Std(a[0]) + " has no column for " + Std(a[1]));
  if (!grid->Column(c).visible) throw StepError("column " + Std(a[1]) + " of " + Std(a[0]) + " is hidden");
  int row = grid->FocusedRow();
  if (row < 0) row = grid->Model()->CurrentDisplayRow();
  if (row < 0) throw StepError("grid " + Std(a[0]) + " has no row to stand on");
  widgets::BandedTableView* view = grid->View();
  const QModelIndex index = grid->Model()->index(row, c);
  const int band = grid->Column(c).band;
  const bool fixed_band = band >= 0 && band < static_cast<int>(grid->Bands().size()) &&
                          grid->Bands()[static_cast<std::size_t>(band)].fixed_left;
  // Scrolled sideways, the fixed band's cells are those of its overlay.
  auto* overlay = qobject_cast<QTableView*>(grid->FixedOverlay());
  QAbstractItemView* shown = fixed_band && overlay != nullptr && overlay->isVisible()
                                 ? static_cast<QAbstractItemView*>(overlay)
                                 : view;
  if (shown == view) view->scrollTo(index);
  ProcessMessages();
  // A real click: the widget under the point takes the focus and the press.
  QWidget* under = shown->viewport();
  const QPoint global = under->mapToGlobal(shown->visualRect(index).center());
  TakeFocus(view, Qt::MouseFocusReason);
  const QPointer<QWidget> guard(under);
  const QPointF local = under->mapFromGlobal(global);
  QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(under, &press);
  if (guard.isNull()) return;
  QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(under, &release);
}

void Runner::Filter(const QStringList& a) {
  auto* grid = FindNamed<widgets::BandedGrid>(Current(), a[0], "grid");
  RequireShown(grid, a[0]);
  const int c = grid->ColumnOfField(Std(a[1]));
  if (c < 0) throw StepError("grid " + Std(a[0]) + " has no column for " + Std(a[1]));
  grid->View()->scrollTo(grid->Model()->index(std::max(0, grid->FocusedRow()), c));
  ProcessMessages();
  QLineEdit* edit = grid->FilterEdit(c);
  if (edit == nullptr || !edit->isVisible())
    throw StepError("grid " + Std(a[0]) + " shows no filter cell for " + Std(a[1]));
  // As a user: click into the cell, select what it holds, type over it.
  TakeFocus(edit, Qt::MouseFocusReason);
  QKeyEvent select(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(edit, &select);
  if (a[2].isEmpty()) Press(edit, {Qt::Key_Delete, {}});
  for (const QChar ch : a[2]) {
    Press(edit, {0, QString(ch)});
    ProcessMessages();
  }
  ProcessMessages();
}

void Runner::SortBy(const QStringList& a) {
  auto* grid = FindNamed<widgets::BandedGrid>(Current(), a[0], "grid");
  RequireShown(grid, a[0]);
  const int c = grid->ColumnOfField(Std(a[1]));
  if (c < 0) throw StepError("grid " + Std(a[0]) + " has no column for " + Std(a[1]));
  if (!grid->Column(c).visible) throw StepError("column " + Std(a[1]) + " of " + Std(a[0]) + " is hidden");
  widgets::BandedTableView* view = grid->View();
  const int band = grid->Column(c).band;
  const bool fixed_band = band >= 0 && band < static_cast<int>(grid->Bands().size()) &&
                          grid->Bands()[static_cast<std::size_t>(band)].fixed_left;
  auto* overlay = qobject_cast<QTableView*>(grid->FixedOverlay());
  QTableView* shown = fixed_band && overlay != nullptr && overlay->isVisible() ? overlay : view;
  if (shown == view) view->scrollTo(grid->Model()->index(std::max(0, grid->FocusedRow()), c));
  ProcessMessages();
  QHeaderView* header = shown->horizontalHeader();
  QWidget* under = header->viewport();
  const QPoint local(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
  const QPoint global = under->mapToGlobal(local);
  const Qt::KeyboardModifiers mods = a.size() == 3 ? Qt::ControlModifier : Qt::NoModifier;
  const QPointer<QWidget> guard(under);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    mods);
  QApplication::sendEvent(under, &press);
  if (guard.isNull()) return;
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::LeftButton,
                      Qt::NoButton, mods);
  QApplication::sendEvent(under, &release);
  ProcessMessages();
}

void Runner::Popup(const QStringList& a) {
  auto* grid = FindNamed<widgets::BandedGrid>(Current(), a[0], "grid");
  widgets::ListCombo* combo = OpenList(grid, a[0], a[1]);
  auto* table = qobject_cast<QTableView*>(combo->view());
  QStringList header;
  std::vector<int> shown;
  for (int c = 0; c < combo->model()->columnCount(); ++c) {
    if (table == nullptr ? c != combo->modelColumn() : table->isColumnHidden(c) || table->columnWidth(c) == 0)
      continue;
    shown.push_back(c);
    header << combo->model()->headerData(c, Qt::Horizontal).toString();
  }
  QString out = header.join(QLatin1Char('\t'));
  for (int r : combo->VisibleRows()) {
    QStringList cells;
    for (int c : shown) cells << combo->model()->index(r, c).data().toString();
    out += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
  }
  Emit(out);
}

}  // namespace ui::script
