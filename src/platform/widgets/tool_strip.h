#pragma once
// Parts of the host's white tool strip: flat speed buttons with navy bold
// captions and a picture above the caption, a plain white panel, a bevel
// that draws a single bottom line, and a white tool bar that lays out its
// buttons and separators from the left.
#include <QFrame>
#include <QToolButton>

class QHBoxLayout;

namespace widgets {

// Pictures drawn for the tool strip buttons (normal and disabled images).
enum class Glyph { Exit, New, Save, Print, Search, Refresh, Chart };
QIcon GlyphIcon(Glyph glyph);

// Flat speed button, class name "TSpeedButton". Hints are shown as tool
// tips; the caption's '&' marks the mnemonic.
class SpeedButton : public QToolButton {
 public:
  SpeedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
              Glyph glyph, int width = 65, int height = 26);

 protected:
  // Picture on top, caption right under it: the style's own layout leaves
  // too little of the 26 pixels for the caption.
  void paintEvent(QPaintEvent* event) override;
};

// Panel with a solid background (white unless told otherwise), no bevel.
class Panel : public QFrame {
 public:
  Panel(QWidget* parent, const QString& name, const QColor& color = Qt::white);
};

// A bevel shaped as a single bottom line.
class Bevel : public QFrame {
 public:
  Bevel(QWidget* parent, const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// White tool bar: buttons and separators from the left, in order.
class ToolBar : public Panel {
 public:
  ToolBar(QWidget* parent, const QString& name);
  void AddWidget(QWidget* widget);
  // Blank space of `width` pixels; `divider` draws a vertical line in it.
  QWidget* AddSeparator(const QString& name, int width, bool divider = false);
  // Spacer panel (a white panel of fixed width), as the leading spacer.
  Panel* AddPanel(const QString& name, int width);

 private:
  QHBoxLayout* layout_;
};

}  // namespace widgets
