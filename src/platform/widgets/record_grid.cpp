/*
 * Paints a dataset transposed: each Row of rows_ is a horizontal band with a caption in a fixed
 * header of header_width_ pixels, and each record is a block of value_width_ pixels to the right
 * of it. The row's cells share that block by relative width. All geometry is computed from the
 * scroll bar values in CellSpan and CellRect, and paintEvent walks rows, records and cells through
 * it. An ObserverLink forwards dataset events to OnDataEvent, which refreshes scroll ranges and
 * keeps the current record in view. focused_row_ and focused_cell_ mark one cell of the current
 * record; mouse and keys move it and the dataset's record.
 */
#include "platform/widgets/record_grid.h"

#include "platform/ui/catalogue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

#include "platform/db/text.h"
#include "platform/ui/application.h"

namespace widgets {

namespace {

constexpr int kTextMargin = 3;

}  // namespace

RecordGrid::RecordGrid(QWidget* parent, const QString& name) : QAbstractScrollArea(parent) {
  if (!name.isEmpty()) setObjectName(name);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

RecordGrid::~RecordGrid() = default;

void RecordGrid::SetDataset(db::Dataset* dataset) {
  // Binding the same dataset again keeps the existing observer link.
  if (dataset == dataset_) return;
  dataset_ = dataset;
  if (dataset_ == nullptr) observer_.Reset();
  else observer_ = db::ObserverLink(*dataset_, [this](db::DataEvent e, int row) { OnDataEvent(e, row); });
  UpdateScrollBars();
  EnsureRecordVisible(CurrentRecord());
  viewport()->update();
}

void RecordGrid::OnDataEvent(db::DataEvent event, int /*row*/) {
  switch (event) {
    case db::DataEvent::Destroyed:
      dataset_ = nullptr;  // the link let go of it already
      break;
    case db::DataEvent::RowInserted:
    case db::DataEvent::RowRemoved:
    case db::DataEvent::DatasetChanged:
      UpdateScrollBars();
      EnsureRecordVisible(CurrentRecord());
      break;
    case db::DataEvent::Scrolled:
      EnsureRecordVisible(CurrentRecord());
      break;
    case db::DataEvent::RecordChanged:
    // These change neither the record count nor the position, so only the repaint below is needed.
    case db::DataEvent::StateChanged:
      break;
  }
  viewport()->update();
}

void RecordGrid::SetRows(std::vector<Row> rows) {
  rows_ = std::move(rows);
  // Focus restarts at row 0, and MoveFocus then steps forward over spacers. If row 0 has no
  // focusable cell, focus stays at (0, 0).
  focused_row_ = 0;
  focused_cell_ = 0;
  MoveFocus(0, 0);
  UpdateScrollBars();
  updateGeometry();
  viewport()->update();
}

int RecordGrid::RowOfField(std::string_view field, int cell) const {
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const auto& cells = rows_[r].cells;
    // Rows with too few cells are skipped; the first matching row wins.
    if (cell >= 0 && static_cast<std::size_t>(cell) < cells.size() &&
        db::SameName(cells[static_cast<std::size_t>(cell)].field, field))
      return static_cast<int>(r);
  }
  return -1;
}

void RecordGrid::SetRowHeaderWidth(int width) {
  // The header may be hidden with 0, but never negative.
  header_width_ = std::max(0, width);
  UpdateScrollBars();
  updateGeometry();
  viewport()->update();
}

void RecordGrid::SetValueWidth(int width) {
  // At least 1 pixel, so a record block never collapses to nothing.
  value_width_ = std::max(1, width);
  UpdateScrollBars();
  updateGeometry();
  viewport()->update();
}

int RecordGrid::RowHeight() const { return fontMetrics().height() + 5; }

void RecordGrid::SetOddRecordColor(const QColor& color) {
  odd_color_ = color;
  viewport()->update();
}

void RecordGrid::SetEvenRecordColor(const QColor& color) {
  even_color_ = color;
  viewport()->update();
}

void RecordGrid::SetDrawHook(DrawHook hook) {
  hook_ = std::move(hook);
  viewport()->update();
}

int RecordGrid::RecordCount() const {
  // An inactive or missing dataset counts as empty, so every record range check below fails.
  return dataset_ != nullptr && dataset_->Active() ? dataset_->RecordCount() : 0;
}

int RecordGrid::FieldIndex(std::string_view field) const {
  if (dataset_ == nullptr || field.empty()) return -1;
  const db::Field* f = dataset_->FindField(field);
  return f != nullptr ? f->Index() : -1;
}

db::Variant RecordGrid::Value(int record, std::string_view field) const {
  const int index = FieldIndex(field);
  if (index < 0 || record < 0 || record >= RecordCount()) return {};
  return dataset_->CellValue(record, index);
}

QString RecordGrid::Text(int record, std::string_view field) const {
  const int index = FieldIndex(field);
  if (index < 0 || record < 0 || record >= RecordCount()) return {};
  return QString::fromStdString(dataset_->CellText(record, index));
}

int RecordGrid::CurrentRecord() const {
  // The dataset counts records from 1: RecNo 3 is record 2 here, and -1 means none.
  return RecordCount() > 0 ? dataset_->RecNo() - 1 : -1;
}

std::pair<int, int> RecordGrid::CellSpan(int row, int cell) const {
  const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
  long total = 0;
  // Negative widths count as 0. An all-zero row sets total to 1, which gives every cell an empty
  // span except the last, which then takes the whole block.
  for (const Cell& c : cells) total += std::max(0, c.width);
  if (total == 0) total = 1;
  long before = 0;
  for (int i = 0; i < cell; ++i) before += std::max(0, cells[static_cast<std::size_t>(i)].width);
  const long after = before + std::max(0, cells[static_cast<std::size_t>(cell)].width);
  // The last cell takes the rounding rest so the block is filled exactly.
  const int left = static_cast<int>(before * value_width_ / total);
  const int right = cell + 1 == static_cast<int>(cells.size())
                        ? value_width_
                        : static_cast<int>(after * value_width_ / total);
  return {left, right};
}

QRect RecordGrid::CellRect(int row, int cell, int record) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || cell < 0 ||
      cell >= static_cast<int>(rows_[static_cast<std::size_t>(row)].cells.size()) || record < 0 ||
      record >= RecordCount())
    return {};
  const auto [left, right] = CellSpan(row, cell);
  // Example: header 120, block 200, record 2, span left 100 and scroll 50 give x = 120 + 400 + 100
  // - 50 = 570.
  const int x = header_width_ + record * value_width_ + left - horizontalScrollBar()->value();
  const int y = row * RowHeight() - verticalScrollBar()->value();
  return QRect(x, y, right - left, RowHeight());
}

QRect RecordGrid::CaptionRect(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  // The caption is not shifted by horizontal scrolling, so it stays in the header while records
  // scroll.
  return QRect(0, row * RowHeight() - verticalScrollBar()->value(), header_width_, RowHeight());
}

void RecordGrid::SetFocusedCell(int row, int cell) {
  // Out-of-range or unfocusable targets are ignored without changing the focus.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
  if (cell < 0 || cell >= static_cast<int>(cells.size()) ||
      !cells[static_cast<std::size_t>(cell)].focusable)
    return;
  focused_row_ = row;
  focused_cell_ = cell;
  viewport()->update();
}

void RecordGrid::MoveFocus(int row_step, int cell_step) {
  if (rows_.empty()) return;
  // The row is clamped, so Up on the first row stays there.
  int row = std::clamp(focused_row_ + row_step, 0, static_cast<int>(rows_.size()) - 1);
  const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
  if (cells.empty()) return;
  // The target row may have fewer cells than the old one, so the old cell index is clamped to it.
  int cell = std::clamp(focused_cell_, 0, static_cast<int>(cells.size()) - 1);
  // Step over spacers in the direction of travel (forward when standing).
  const int dir = cell_step < 0 ? -1 : 1;
  if (cell_step != 0) cell += cell_step;
  // Example: cells [value, spacer, value] with the focus on 0, then End: cell 1 is a spacer, so
  // the focus goes to 2. Running off either end finds nothing, and neither row nor cell changes.
  for (int tries = 0; tries < static_cast<int>(cells.size()); ++tries) {
    if (cell < 0 || cell >= static_cast<int>(cells.size())) break;
    if (cells[static_cast<std::size_t>(cell)].focusable) {
      focused_row_ = row;
      focused_cell_ = cell;
      viewport()->update();
      return;
    }
    cell += dir;
  }
}

QSize RecordGrid::sizeHint() const {
  const int frame = 2 * frameWidth();
  // At least one record block wide, even when the grid is empty.
  const int records = std::max(1, RecordCount());
  return {header_width_ + records * value_width_ + frame + verticalScrollBar()->sizeHint().width(),
          static_cast<int>(rows_.size()) * RowHeight() + frame};
}

QSize RecordGrid::minimumSizeHint() const {
  // Capped at 200 pixels wide, three rows tall.
  return {std::min(header_width_ + 50, 200), RowHeight() * 3};
}

void RecordGrid::UpdateScrollBars() {
  const QSize area = viewport()->size();
  const int width = header_width_ + RecordCount() * value_width_;
  const int height = static_cast<int>(rows_.size()) * RowHeight();
  // Example: header 120 plus 3 records of 200 is 720 pixels; a 500-pixel viewport gives a range of
  // 0..220.
  horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setSingleStep(std::max(1, value_width_ / 10));
  verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setSingleStep(RowHeight());
}

void RecordGrid::EnsureRecordVisible(int record) {
  if (record < 0) return;
  QScrollBar* bar = horizontalScrollBar();
  // Only the space right of the header shows records.
  const int area = std::max(1, viewport()->width() - header_width_);
  const int left = record * value_width_;
  const int right = left + value_width_;
  if (left < bar->value()) {
    bar->setValue(left);
  } else if (right > bar->value() + area) {
    // Example: block 200, area 380, record 2 (400..600) and scroll 0 give the value min(400, 220)
    // = 220, which right-aligns the record. A block wider than the area gets its left edge aligned
    // instead.
    bar->setValue(std::min(left, right - area));
  }
}

void RecordGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The scroll ranges depend on the viewport size, so they are recomputed after each resize.
  UpdateScrollBars();
}

// Positions come from the scroll bar values on every paint, so a repaint is all that scrolling
// needs.
void RecordGrid::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

void RecordGrid::PaintCell(QPainter& p, int row, int cell, int record, const QRect& rect) {
  const Cell& def = rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(cell)];
  // Grid lines: right and bottom edge of every cell; the content area is
  // what lies inside them.
  const QRect content = rect.adjusted(0, 0, -1, -1);
  // Record index 0 is record 1, so it is painted with the odd colour.
  const bool odd = (record + 1) % 2 == 1;
  QColor background = odd ? odd_color_ : even_color_;
  if (!background.isValid()) background = palette().color(QPalette::Base);

  DrawCell args;
  args.painter = &p;
  args.bounds = content;
  args.text_rect = content.adjusted(kTextMargin, 0, -kTextMargin, 0);
  args.row = row;
  args.cell = cell;
  args.record = record;
  args.def = &def;
  if (!def.field.empty()) {
    // Numbers in the language's way; the library's fixed values translated.
    const int index = FieldIndex(def.field);
    const db::Variant v = index >= 0 ? dataset_->CellValue(record, index) : db::Variant();
    args.text = Text(record, def.field);
    // Integer and real values are shown in local number format; all other values go through
    // ui::TrValue.
    args.text = v.integer() != nullptr || v.real() != nullptr ? ui::LocalNumber(args.text) : ui::TrValue(args.text);
  }
  args.background = background;

  bool drawn = false;
  // Spacers have no field, so the hook is never asked to draw them.
  if (hook_ && !def.field.empty()) {
    // Saving and restoring the painter keeps the hook's pen and clip changes out of later cells.
    p.save();
    p.setClipRect(content);
    // A failing hook leaves the cell to the default drawing.
    ui::Guard([&] { drawn = hook_(args); });
    p.restore();
  }
  if (!drawn) {
    p.fillRect(content, background);
    if (!args.text.isEmpty()) {
      p.setPen(palette().color(QPalette::Text));
      const QString shown = fontMetrics().elidedText(args.text, Qt::ElideRight, args.text_rect.width());
      p.drawText(args.text_rect, static_cast<int>(def.alignment), shown);
    }
    // The focus frame shows only while the grid has focus and only on the current record.
    if (hasFocus() && record == CurrentRecord() && row == focused_row_ && cell == focused_cell_) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
      p.drawRect(content.adjusted(0, 0, -1, -1));
    }
  }
  // Grid lines are drawn even over cells a hook drew.
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

void RecordGrid::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(viewport());
  const int records = RecordCount();
  const QRect area = viewport()->rect();
  // Values first, then the row header on top so it stays put while the
  // records scroll horizontally.
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const QRect caption = CaptionRect(row);
    // Rows wholly above or below the viewport are skipped together with all their records.
    if (caption.bottom() < area.top() || caption.top() > area.bottom()) continue;
    for (int record = 0; record < records; ++record) {
      for (int cell = 0; cell < static_cast<int>(rows_[static_cast<std::size_t>(row)].cells.size()); ++cell) {
        const QRect rect = CellRect(row, cell, record);
        // Cells entirely under the header, right of the viewport or of zero width are skipped.
        if (rect.right() < header_width_ || rect.left() > area.right() || rect.isEmpty()) continue;
        p.save();
        // The clip keeps partly scrolled cells from painting into the header column.
        p.setClipRect(QRect(header_width_, 0, area.width() - header_width_, area.height()));
        PaintCell(p, row, cell, record, rect);
        p.restore();
      }
    }
    // The header is drawn after the row's cells, so it covers them.
    if (header_width_ > 0) {
      QStyleOptionHeader opt;
      opt.initFrom(this);
      opt.rect = caption;
      opt.text = ui::Tr(rows_[static_cast<std::size_t>(row)].caption);
      opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      opt.orientation = Qt::Vertical;
      opt.position = QStyleOptionHeader::Middle;
      opt.state |= QStyle::State_Enabled;
      style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
      p.setPen(palette().color(QPalette::ButtonText));
      const QRect text = caption.adjusted(kTextMargin + 1, 0, -kTextMargin, 0);
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                 fontMetrics().elidedText(opt.text, Qt::ElideRight, text.width()));
    }
  }
}

void RecordGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  if (pos.x() < header_width_ || dataset_ == nullptr) return;
  // Example: header 120, block 200, scroll 220 and a click at x 150 give (30 + 220) / 200 = record
  // 1.
  const int record = (pos.x() - header_width_ + horizontalScrollBar()->value()) / std::max(1, value_width_);
  const int row = (pos.y() + verticalScrollBar()->value()) / RowHeight();
  if (record < 0 || record >= RecordCount()) return;
  if (row >= 0 && row < static_cast<int>(rows_.size())) {
    const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
    for (int cell = 0; cell < static_cast<int>(cells.size()); ++cell)
      if (CellRect(row, cell, record).contains(pos)) SetFocusedCell(row, cell);
  }
  ui::Guard([&] {
    // A click below the last row still makes that record the current one.
    if (record != CurrentRecord()) dataset_->SetRecNo(record + 1);
  });
  viewport()->update();
}

void RecordGrid::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      MoveFocus(-1, 0);
      break;
    case Qt::Key_Down:
      MoveFocus(1, 0);
      break;
    case Qt::Key_Home:
      MoveFocus(0, -1);
      break;
    case Qt::Key_End:
      MoveFocus(0, 1);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (dataset_ != nullptr && RecordCount() > 0)
        ui::Guard([&] { event->key() == Qt::Key_Left ? dataset_->Prior() : dataset_->Next(); });
      break;
    default:
      // Unhandled keys go to the base class and are not accepted here.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace widgets
