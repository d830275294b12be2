/*
 * Draws a row of header sections and lets the user resize them by dragging their right edges.
 * Every width change, from code or from a drag, goes through Clamp and then Changed, which
 * repaints the bar and emits SectionResized only when the width actually moved. A section's
 * position is the sum of the widths before it, so SectionRect, EdgeAt and painting all walk the
 * vector from the left. A drag is held in dragging_, drag_origin_ and drag_start_width_ from press
 * to release.
 */
#include "platform/widgets/header_bar.h"

#include "platform/ui/catalogue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace widgets {

namespace {
constexpr int kGrip = 3;  // pixels either side of an edge that start a drag
}

HeaderBar::HeaderBar(QWidget* parent, const QString& name) : QWidget(parent) {
  if (!name.isEmpty()) setObjectName(name);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMouseTracking(true);
}

// With limits 20..50, a width of 80 becomes 50 and a width of 5 becomes 20; a negative width with
// no minimum becomes 0. A max_width of 0 means no maximum.
int HeaderBar::Clamp(const Section& s, int width) {
  width = std::max({width, s.min_width, 0});
  if (s.max_width > 0) width = std::min(width, s.max_width);
  return width;
}

// Limits are normalised first (negative minimum to 0, a maximum below the minimum raised to it),
// so Clamp never sees a maximum below the minimum.
void HeaderBar::SetSections(std::vector<Section> sections) {
  sections_ = std::move(sections);
  for (Section& s : sections_) {
    s.min_width = std::max(0, s.min_width);
    if (s.max_width > 0) s.max_width = std::max(s.max_width, s.min_width);
    s.width = Clamp(s, s.width);
  }
  updateGeometry();
  update();
}

// The new section goes through SetSections, so its limits and width are normalised like the
// others.
int HeaderBar::AddSection(Section section) {
  auto all = sections_;
  all.push_back(std::move(section));
  SetSections(std::move(all));
  return Count() - 1;
}

const HeaderBar::Section& HeaderBar::At(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("Header bar '" + objectName().toStdString() + "' has no section " +
                            std::to_string(index) + " (it has " + std::to_string(Count()) + ")");
  return sections_[static_cast<std::size_t>(index)];
}

HeaderBar::Section& HeaderBar::Get(int index) { return const_cast<Section&>(At(index)); }

// Geometry and repaint happen even when the width stays the same, because the limits may still
// have changed; the signal is sent only on a real change.
void HeaderBar::Changed(int index, int old_width) {
  updateGeometry();
  update();
  const int width = sections_[static_cast<std::size_t>(index)].width;
  if (width != old_width) emit SectionResized(index, width);
}

void HeaderBar::SetText(int index, const QString& text) {
  Get(index).text = text;
  update();
}

void HeaderBar::SetBold(int index, bool bold) {
  Get(index).bold = bold;
  update();
}

void HeaderBar::SetWidth(int index, int width) {
  Section& s = Get(index);
  const int old = s.width;
  s.width = Clamp(s, width);
  Changed(index, old);
}

void HeaderBar::SetMinWidth(int index, int width) {
  Section& s = Get(index);
  const int old = s.width;
  s.min_width = std::max(0, width);
  if (s.max_width > 0 && s.max_width < s.min_width) s.max_width = s.min_width;
  s.width = Clamp(s, s.width);
  Changed(index, old);
}

void HeaderBar::SetMaxWidth(int index, int width) {
  Section& s = Get(index);
  const int old = s.width;
  s.max_width = std::max(0, width);
  if (s.max_width > 0 && s.max_width < s.min_width) s.min_width = s.max_width;
  s.width = Clamp(s, s.width);
  Changed(index, old);
}

QRect HeaderBar::SectionRect(int index) const {
  // Called only for its out_of_range throw on a bad index.
  At(index);
  int x = 0;
  for (int i = 0; i < index; ++i) x += sections_[static_cast<std::size_t>(i)].width;
  return QRect(x, 0, sections_[static_cast<std::size_t>(index)].width, height());
}

int HeaderBar::TotalWidth() const {
  int total = 0;
  for (const Section& s : sections_) total += s.width;
  return total;
}

void HeaderBar::SetAllowResizing(bool allow) {
  allow_resizing_ = allow;
  if (!allow) {
    // Turning resizing off in the middle of a drag ends the drag and drops the split cursor.
    dragging_ = -1;
    unsetCursor();
  }
}

bool HeaderBar::Resizable(int index) const {
  const Section& s = sections_[static_cast<std::size_t>(index)];
  // A section whose positive maximum equals its minimum has a fixed width and cannot be dragged.
  return allow_resizing_ && !(s.max_width > 0 && s.max_width == s.min_width);
}

QSize HeaderBar::sizeHint() const {
  QFont bold = font();
  bold.setBold(true);
  // Sized for bold text so that bold sections fit, plus 8 pixels of padding.
  return {TotalWidth(), QFontMetrics(bold).height() + 8};
}

QSize HeaderBar::minimumSizeHint() const { return {0, sizeHint().height()}; }

int HeaderBar::EdgeAt(int x) const {
  // The last matching edge wins, so a section narrowed to a pixel does not
  // hide the one after it.
  int found = -1;
  // With widths 100, 1 and 100, the edges fall at 100, 101 and 201; x = 100 is within kGrip of the
  // first two, and index 1 is returned.
  int edge = 0;
  for (int i = 0; i < Count(); ++i) {
    edge += sections_[static_cast<std::size_t>(i)].width;
    if (std::abs(x - edge) <= kGrip && Resizable(i)) found = i;
  }
  return found;
}

void HeaderBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  for (int i = 0; i < Count(); ++i) {
    const Section& s = sections_[static_cast<std::size_t>(i)];
    const QRect rect = SectionRect(i);
    // Zero-width sections are neither drawn nor given text.
    if (rect.width() <= 0) continue;
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect;
    opt.orientation = Qt::Horizontal;
    opt.section = i;
    opt.position = Count() == 1 ? QStyleOptionHeader::OnlyOneSection
                   : i == 0     ? QStyleOptionHeader::Beginning
                   : i == Count() - 1 ? QStyleOptionHeader::End
                                      : QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
    // Text is inset 4 pixels on each side and is skipped in sections under 6 pixels wide.
    if (s.text.isEmpty() || rect.width() < 6) continue;
    QFont f = font();
    f.setBold(s.bold);
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    const QRect text = rect.adjusted(4, 0, -4, 0);
    p.drawText(text, static_cast<int>(s.alignment),
               QFontMetrics(f).elidedText(ui::Tr(s.text), Qt::ElideRight, text.width()));
  }
}

void HeaderBar::mousePressEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  // Only a left press near a resizable edge starts a drag; any other press goes to QWidget.
  const int edge = event->button() == Qt::LeftButton ? EdgeAt(x) : -1;
  if (edge < 0) return QWidget::mousePressEvent(event);
  dragging_ = edge;
  drag_origin_ = x;
  drag_start_width_ = sections_[static_cast<std::size_t>(edge)].width;
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  if (dragging_ >= 0) {
    // The width is measured from the press, not added up move by move, so clamping never causes
    // drift. For example, a start width of 100, an origin of 300 and x = 250 request 50, which the
    // limits may then raise.
    SetWidth(dragging_, drag_start_width_ + x - drag_origin_);
    return;
  }
  // When no drag is under way, the cursor shows whether a press here would start one.
  if (EdgeAt(x) >= 0)
    setCursor(Qt::SplitHCursor);
  else
    unsetCursor();
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ < 0) return QWidget::mouseReleaseEvent(event);
  // The width at the release point is applied once more, and only then does the drag end.
  SetWidth(dragging_, drag_start_width_ + event->position().toPoint().x() - drag_origin_);
  dragging_ = -1;
}

}  // namespace widgets
