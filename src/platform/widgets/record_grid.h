#pragma once
// A read-only vertical record grid: rows are fields with a caption on the
// left, records stand side by side to the right, one block of `ValueWidth`
// pixels each. A row may hold several cells bound to different fields of
// the same record (plain value, spacer, new value ...); cell widths are
// relative and share the value width in proportion.
//
// The grid follows its dataset through the observer API: every visible
// record is shown, the current record is the focused block, a reload or a
// filter change re-reads everything. A click on a record block makes it
// the dataset's current record; Left/Right step records, Up/Down rows,
// Home/End the cells of a row (spacers never take the focus).
//
// Each value cell passes through the draw hook first; a hook that returns
// true has drawn the cell itself and the grid draws nothing more there.
#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dataset.h"

class QPainter;

namespace widgets {

class RecordGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Cell {
    std::string field;  // empty: a spacer that shows nothing
    int width = 100;    // relative to the other cells of the row
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool focusable = true;
  };
  struct Row {
    QString caption;
    std::vector<Cell> cells;
  };

  // Everything a draw hook needs about the cell it is asked to draw.
  struct DrawCell {
    QPainter* painter = nullptr;
    QRect bounds;     // the cell's content area (inside the grid lines)
    QRect text_rect;  // where the grid would draw the text
    int row = 0;      // index in Rows()
    int cell = 0;     // index in the row's cells
    int record = 0;   // visible record (0-based)
    const Cell* def = nullptr;
    QString text;     // the field's text as the grid would show it
    QColor background;
  };
  // Returns true when it drew the cell (the grid's own drawing is skipped).
  using DrawHook = std::function<bool(const DrawCell&)>;

  explicit RecordGrid(QWidget* parent = nullptr, const QString& name = {});
  ~RecordGrid() override;

  // The dataset must outlive the binding or tell the grid it goes away
  // (datasets do, on destruction).
  void SetDataset(db::Dataset* dataset);
  db::Dataset* Dataset() const { return dataset_; }

  void SetRows(std::vector<Row> rows);
  const std::vector<Row>& Rows() const { return rows_; }
  // Row whose cell `cell` shows `field` (name without case), -1 when none.
  int RowOfField(std::string_view field, int cell = 0) const;

  int RowHeaderWidth() const { return header_width_; }
  void SetRowHeaderWidth(int width);
  int ValueWidth() const { return value_width_; }
  void SetValueWidth(int width);
  int RowHeight() const;

  // Records are counted from 1 as the dataset does; records 1, 3, 5 ... are
  // odd. An invalid colour keeps the grid's base colour.
  QColor OddRecordColor() const { return odd_color_; }
  void SetOddRecordColor(const QColor& color);
  QColor EvenRecordColor() const { return even_color_; }
  void SetEvenRecordColor(const QColor& color);

  void SetDrawHook(DrawHook hook);

  // Values of visible records, for hooks comparing cells: the field's value
  // (null when the grid has no dataset, the record or the field does not
  // exist) and its text as shown.
  int RecordCount() const;
  db::Variant Value(int record, std::string_view field) const;
  QString Text(int record, std::string_view field) const;

  // Geometry in viewport coordinates (scrolling applied); null when out of
  // range. The row caption belongs to the row header.
  QRect CellRect(int row, int cell, int record) const;
  QRect CaptionRect(int row) const;

  // Focused cell within the current record.
  int FocusedRow() const { return focused_row_; }
  int FocusedCell() const { return focused_cell_; }
  void SetFocusedCell(int row, int cell);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void OnDataEvent(db::DataEvent event, int row);
  void UpdateScrollBars();
  void EnsureRecordVisible(int record);
  int CurrentRecord() const;
  int FieldIndex(std::string_view field) const;
  // Horizontal span of a cell inside a record block, block-relative.
  std::pair<int, int> CellSpan(int row, int cell) const;
  void PaintCell(QPainter& p, int row, int cell, int record, const QRect& rect);
  void MoveFocus(int row_step, int cell_step);

  db::Dataset* dataset_ = nullptr;
  db::ObserverLink observer_;
  std::vector<Row> rows_;
  int header_width_ = 120;
  int value_width_ = 200;
  QColor odd_color_;
  QColor even_color_;
  DrawHook hook_;
  int focused_row_ = 0;
  int focused_cell_ = 0;
};

}  // namespace widgets
