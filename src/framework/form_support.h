#pragma once
// What the framework's windows share: the white tool strip, the key
// preview (the window sees every character key before the focused control)
// and the Enter-moves-to-the-next-field rule.
#include <QChar>
#include <QObject>
#include <QPointer>
#include <functional>

class QVBoxLayout;
class QWidget;

namespace widgets {
class Bevel;
class DBGrid;
class Panel;
class ToolBar;
}  // namespace widgets

namespace framework {

// The tool strip at the top of a window: a white panel of height 37 with a
// 5 pixel margin above the tool bar and a single bottom line under it.
struct ToolStrip {
  widgets::Panel* Panel_ToolBar = nullptr;
  widgets::Panel* Panel_TopToolBar = nullptr;
  widgets::ToolBar* ToolBar1 = nullptr;
  widgets::Bevel* Bevel_Panel = nullptr;
};
// Builds the strip as the first item of `layout` (the window's vertical
// layout).
ToolStrip BuildToolStrip(QWidget* window, QVBoxLayout* layout);

// Applies the classic window font ("MS Sans Serif", 8 points) in `color`.
void SetClassicFont(QWidget* window, const QColor& color);

// Key preview: `handler` receives each character key meant for a control of
// `window` (Enter as '\r') before that control; setting the character to
// QChar() swallows the key. The handler runs inside ui::Guard.
class KeyPreview : public QObject {
 public:
  KeyPreview(QWidget* window, std::function<void(QChar&)> handler);
  ~KeyPreview() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::function<void(QChar&)> handler_;
};

// The plain data grid that holds `widget` (itself or an in-place editor of
// it) inside `window`, or nullptr.
widgets::DBGrid* GridOf(QWidget* widget, const QWidget* window);

// Enter-as-Tab for `window`: outside plain data grids with columns and
// multi-line text boxes, Enter is swallowed (`key` becomes QChar()) and the
// focus moves on as Tab would move it; in such a grid the selected column
// moves right, wrapping to the first, and the key passes on; in a
// multi-line text box the key passes unchanged.
void EnterAsTab(QWidget* window, QChar& key);

}  // namespace framework
