/*
 * Provides shared helpers for the form family. They build the tool strip into a window's layout,
 * set the classic font and text colour, run an application-wide key preview that gives each
 * character key to a form before its focused control, and apply the Enter-as-Tab rule forms use in
 * that preview. KeyPreview filters every application event and narrows it to key presses at its
 * own window's focused widget. EnterAsTab then moves along grid columns, leaves Enter to text
 * editors, and otherwise swallows Enter and sends a Tab.
 */
#include "framework/form_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/ui/application.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

namespace framework {

ToolStrip BuildToolStrip(QWidget* window, QVBoxLayout* layout) {
  ToolStrip s;
  s.Panel_ToolBar = new widgets::Panel(window, QStringLiteral("Panel_ToolBar"));
  // The heights add up: 5 + 30 + 2 = 37, with zero margins and spacing in the strip.
  s.Panel_ToolBar->setFixedHeight(37);
  auto* strip = new QVBoxLayout(s.Panel_ToolBar);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  s.Panel_TopToolBar = new widgets::Panel(s.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
  s.Panel_TopToolBar->setFixedHeight(5);
  s.ToolBar1 = new widgets::ToolBar(s.Panel_ToolBar, QStringLiteral("ToolBar1"));
  s.ToolBar1->setFixedHeight(30);
  s.Bevel_Panel = new widgets::Bevel(s.Panel_ToolBar, QStringLiteral("Bevel_Panel"));
  s.Bevel_Panel->setFixedHeight(2);
  strip->addWidget(s.Panel_TopToolBar);
  strip->addWidget(s.ToolBar1);
  strip->addWidget(s.Bevel_Panel);
  // Inserting at 0 makes the strip the first item even when the layout already holds items.
  layout->insertWidget(0, s.Panel_ToolBar);
  return s;
}

void SetClassicFont(QWidget* window, const QColor& color) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  window->setFont(font);
  QPalette pal = window->palette();
  pal.setColor(QPalette::WindowText, color);
  window->setPalette(pal);
}

KeyPreview::KeyPreview(QWidget* window, std::function<void(QChar&)> handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
  // A filter on qApp sees events for every widget, so eventFilter must reject other windows.
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  // qApp can already be null when the window outlives the application object.
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || window_ == nullptr || !watched->isWidgetType()) {
    return false;
  }
  auto* target = static_cast<QWidget*>(watched);
  if (target->window() != window_) return false;
  // A key travels up the parents when ignored; preview it once, at the
  // control that has the focus (or the window itself when none has).
  QWidget* focus = window_->focusWidget();
  // Example: with focus in a line edit, an ignored key reaches the filter at the line edit and
  // again at its parent panel. Only the pass at the line edit is previewed.
  if (focus != nullptr ? target != focus : target != window_.data()) return false;
  auto* key_event = static_cast<QKeyEvent*>(event);
  QChar key;
  if (key_event->key() == Qt::Key_Return || key_event->key() == Qt::Key_Enter) {
    key = QChar(u'\r');
  } else if (!key_event->text().isEmpty()) {
    // Only the first character of the event text is handed over.
    key = key_event->text().at(0);
  } else {
    return false;  // not a character key
  }
  bool swallow = false;
  ui::Guard([&] {
    handler_(key);
    swallow = key.isNull();
  });
  return swallow;
}

widgets::DBGrid* GridOf(QWidget* widget, const QWidget* window) {
  for (QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
    if (auto* grid = qobject_cast<widgets::DBGrid*>(w)) return grid;
  }
  return nullptr;
}

void EnterAsTab(QWidget* window, QChar& key) {
  if (key != QChar(u'\r')) return;
  QWidget* focus = window->focusWidget();
  if (focus == nullptr) return;
  if (widgets::DBGrid* grid = GridOf(focus, window); grid != nullptr && grid->ColumnCount() > 0) {
    const int next = grid->SelectedIndex() + 1;
    // Example: with 4 columns and column 3 selected, next is 4, which wraps to 0.
    grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
    return;  // the grid sees the key too
  }
  if (qobject_cast<QPlainTextEdit*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr) {
    return;  // a line break
  }
  // A null key makes the preview swallow Enter, so the control never receives it.
  key = QChar();
  // Exactly what Tab does: the focused control passes it on to the focus
  // chain (a control that keeps Tab for itself would keep it here too).
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  // The Tab event passes through the application filters as well, including this preview. Its text
  // "\t" reaches the handler, where EnterAsTab ignores it because it is not '\r'.
  QCoreApplication::sendEvent(focus, &tab);
}

}  // namespace framework
