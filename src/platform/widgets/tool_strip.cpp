/*
 * Builds the tool-strip widgets on Qt. Glyphs are painted by hand into 12-unit pixmaps and wrapped
 * into icons with normal and disabled images at two pixel ratios. SpeedButton shows them, painting
 * its own hover frame, picture and caption. Panel, Bevel and the local Separator paint plain
 * backgrounds or etched lines. ToolBar lines them all up in a horizontal layout whose trailing
 * stretch keeps them at the left.
 */
#include "platform/widgets/tool_strip.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/widgets/vcl_class.h"

namespace widgets {
namespace {

// Side of the glyph square in logical pixels; the DrawGlyph coordinates, the icon size and the
// rectangle the picture is painted into all use it.
constexpr int kGlyphSize = 12;
const QColor kNavy(0, 0, 128);

// Draws `glyph` in a kGlyphSize square with `ink` as the main colour and
// `fill` as the accent colour.
void DrawGlyph(QPainter& p, Glyph glyph, const QColor& ink, const QColor& fill) {
  // Most coordinates sit on half pixels, so thin antialiased strokes fall on pixel centres.
  p.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ink, 1.2);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  switch (glyph) {
    case Glyph::Exit: {
      // A door with an arrow leaving it.
      p.setBrush(fill);
      p.drawRect(QRectF(1.5, 1.5, 5.5, 9));
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(5, 6), QPointF(11, 6));
      p.drawLine(QPointF(8.5, 3.5), QPointF(11, 6));
      p.drawLine(QPointF(8.5, 8.5), QPointF(11, 6));
      break;
    }
    case Glyph::New: {
      // A sheet with a folded corner and a plus.
      QPainterPath sheet;
      sheet.moveTo(2, 1);
      sheet.lineTo(7.5, 1);
      sheet.lineTo(10, 3.5);
      sheet.lineTo(10, 11);
      sheet.lineTo(2, 11);
      sheet.closeSubpath();
      p.setBrush(Qt::white);
      p.drawPath(sheet);
      p.drawLine(QPointF(7.5, 1), QPointF(7.5, 3.5));
      p.drawLine(QPointF(7.5, 3.5), QPointF(10, 3.5));
      QPen plus(fill, 1.6);
      p.setPen(plus);
      p.drawLine(QPointF(6, 5.5), QPointF(6, 9.5));
      p.drawLine(QPointF(4, 7.5), QPointF(8, 7.5));
      break;
    }
    case Glyph::Save: {
      // A diskette.
      p.setBrush(fill);
      p.drawRect(QRectF(1.5, 1.5, 9, 9));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 5, 3.5));
      p.drawRect(QRectF(3, 7, 6, 3.5));
      break;
    }
    case Glyph::Print: {
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1, 5, 3.5));
      p.setBrush(fill);
      p.drawRect(QRectF(1, 4.5, 10, 4.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 7.5, 5, 3.5));
      break;
    }
    case Glyph::Search: {
      p.setBrush(fill);
      p.drawEllipse(QRectF(1.5, 1.5, 6, 6));
      p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(7, 7), QPointF(10.5, 10.5));
      break;
    }
    case Glyph::Refresh: {
      p.setBrush(Qt::NoBrush);
      // Angles are in sixteenths of a degree: the arc starts at 30° and runs 300°
      // counter-clockwise, leaving a 60° gap around three o'clock.
      p.drawArc(QRectF(1.5, 1.5, 9, 9), 30 * 16, 300 * 16);
      p.setBrush(ink);
      QPolygonF head;
      head << QPointF(10.5, 1) << QPointF(10.5, 5) << QPointF(6.5, 4.5);
      p.drawPolygon(head);
      break;
    }
    case Glyph::Chart: {
      // Three bars on a base line.
      p.setBrush(fill);
      p.drawRect(QRectF(1.5, 6.5, 2.5, 4));
      p.drawRect(QRectF(5, 2.5, 2.5, 8));
      p.drawRect(QRectF(8.5, 4.5, 2.5, 6));
      p.drawLine(QPointF(0.5, 11), QPointF(11.5, 11));
      break;
    }
  }
}

QPixmap GlyphPixmap(Glyph glyph, bool enabled, qreal dpr) {
  // The buffer is sized in device pixels: at dpr 2 it is 24×24, while the ratio set next keeps its
  // logical size at 12.
  QPixmap pixmap(QSize(kGlyphSize, kGlyphSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  // The accent is red for Exit, green for New and blue for every other glyph; disabled images
  // ignore it and use two greys.
  const QColor accent = glyph == Glyph::Exit ? QColor(200, 40, 40)
                        : glyph == Glyph::New ? QColor(20, 140, 40)
                                              : QColor(70, 110, 200);
  if (enabled) {
    DrawGlyph(p, glyph, kNavy, accent);
  } else {
    DrawGlyph(p, glyph, QColor(150, 150, 150), QColor(210, 210, 210));
  }
  return pixmap;
}

}  // namespace

QIcon GlyphIcon(Glyph glyph) {
  QIcon icon;
  // Both ratios are added so QIcon can pick the 24-pixel image on high-density screens instead of
  // scaling up the 12-pixel one.
  for (qreal dpr : {1.0, 2.0}) {
    icon.addPixmap(GlyphPixmap(glyph, true, dpr), QIcon::Normal);
    icon.addPixmap(GlyphPixmap(glyph, false, dpr), QIcon::Disabled);
  }
  return icon;
}

SpeedButton::SpeedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QString& hint, Glyph glyph, int width, int height)
    : QToolButton(parent) {
  setObjectName(name);
  SetClassName(this, "TSpeedButton");
  setText(caption);
  setToolTip(hint);
  setAutoRaise(true);  // flat
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIcon(GlyphIcon(glyph));
  setIconSize(QSize(kGlyphSize, kGlyphSize));
  // Fixed size, 65×26 by default, so the tool bar's layout never stretches or squeezes the button.
  setFixedSize(width, height);
  setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
  QFont f = font();
  f.setBold(true);
  // The classic 8-point caption: picture and text share 26 pixels.
  f.setPixelSize(11);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::ButtonText, kNavy);
  pal.setColor(QPalette::WindowText, kNavy);
  setPalette(pal);
  // Caption and picture must fit the classic 26 pixels.
  setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; color: #000080; }"
                               "QToolButton:disabled { color: #808080; }"));
}

// Replaces the style's painting entirely. Example with the default 65×26: the picture rectangle
// starts at x (65-12)/2 = 26 and y 1, so its bottom() is 12 and the caption gets rows 13 to 25.
void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool enabled = isEnabled();
  // The hover and pressed backgrounds are drawn only for an enabled button.
  if (enabled && (isDown() || underMouse())) {
    p.fillRect(rect(), isDown() ? QColor(214, 220, 235) : QColor(236, 240, 250));
    p.setPen(QColor(150, 160, 190));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const QRect glyph((width() - kGlyphSize) / 2, 1, kGlyphSize, kGlyphSize);
  icon().paint(&p, glyph, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
  p.setFont(font());
  p.setPen(enabled ? kNavy : QColor(128, 128, 128));
  const QRect caption(0, glyph.bottom() + 1, width(), height() - glyph.bottom() - 1);
  // TextShowMnemonic turns '&' into an underline on the next letter instead of printing it.
  p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

Panel::Panel(QWidget* parent, const QString& name, const QColor& color) : QFrame(parent) {
  setObjectName(name);
  setFrameShape(QFrame::NoFrame);
  // Without auto-fill, the Window colour set below would not be painted behind the children.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
}

Bevel::Bevel(QWidget* parent, const QString& name) : QFrame(parent) {
  setObjectName(name);
  setFrameShape(QFrame::NoFrame);
}

void Bevel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Two one-pixel lines at the bottom, grey above white, give the etched look; nothing else is
  // painted.
  const int y = height() - 1;
  p.setPen(QColor(160, 160, 160));
  p.drawLine(0, y - 1, width(), y - 1);
  p.setPen(Qt::white);
  p.drawLine(0, y, width(), y);
}

ToolBar::ToolBar(QWidget* parent, const QString& name) : Panel(parent, name) {
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, 2, 0, 2);
  layout_->setSpacing(0);
  // The trailing stretch takes all spare width, so added widgets stay packed from the left.
  layout_->addStretch(1);
}

// Inserts just before the stretch, at count()-1: on a new bar count() is 1, so the first widget
// goes to index 0 and each later one follows it.
void ToolBar::AddWidget(QWidget* widget) {
  // Keep the stretch last.
  layout_->insertWidget(layout_->count() - 1, widget, 0, Qt::AlignVCenter);
}

namespace {
class Separator : public QWidget {
 public:
  Separator(QWidget* parent, bool divider) : QWidget(parent), divider_(divider) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!divider_) return;
    QPainter p(this);
    // The line pair is centred in the width. For a width of 8, grey is drawn at x 3 and white at x
    // 4, with two rows left free at the top and bottom of a 26-pixel height.
    const int x = width() / 2 - 1;
    p.setPen(QColor(160, 160, 160));
    p.drawLine(x, 2, x, height() - 3);
    p.setPen(Qt::white);
    p.drawLine(x + 1, 2, x + 1, height() - 3);
  }

 private:
  bool divider_;
};
}  // namespace

QWidget* ToolBar::AddSeparator(const QString& name, int width, bool divider) {
  auto* sep = new Separator(this, divider);
  sep->setObjectName(name);
  sep->setFixedSize(width, 26);
  AddWidget(sep);
  return sep;
}

Panel* ToolBar::AddPanel(const QString& name, int width) {
  auto* panel = new Panel(this, name);
  panel->setFixedSize(width, 26);
  AddWidget(panel);
  return panel;
}

}  // namespace widgets
