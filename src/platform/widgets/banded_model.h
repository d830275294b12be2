#pragma once
// The banded grid's model: a dataset's visible records in the grid's own
// order (filter, then sort by the columns' sort ranks).
//
// The order is a vector of dataset rows; a second vector maps a dataset row
// back to its display row (-1 when filtered out). That is all the model
// keeps per row (8 bytes). Sorting reads each key cell once into dense
// per-column ranks and then compares small integers, so a reload of
// 100,000 rows sorts by eight ranks well within a frame budget.
//
// Cells are read with Dataset::CellValue / CellText, so the record being
// edited shows its edit buffer. The order is rebuilt when the dataset
// reports DatasetChanged (open, close, reload, filter). One inserted record
// is placed by a binary search over the order and one removed record is
// taken out, each told to the view as one row (O(n) index shifts, no
// re-sort). A change of one record's values does not move it (as the user
// edits and posts, rows stay where they are until the next re-read).
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/widgets/grid_filter.h"

namespace widgets {

// The in-place editor a column offers.
enum class EditorKind {
  Text,        // plain text
  UpperText,   // text, typed letters become upper case
  Number,      // numeric text
  Date,        // "dd/mm/yyyy"
  DateTime,    // "dd/mm/yyyy hh:mm"
  CheckBox,    // stores 1 / 0; null shows unchecked
  ButtonText,  // text with a picker button
  DropDown,    // list from a list dataset, stores its key field
};

// A column of a drop-down list: the list dataset's field and its header.
struct ListColumn {
  std::string field;
  QString caption;
};

struct GridColumn {
  QString name;                // objectName-like component name ("view_ICMSUF_ORIGEM")
  std::string field;           // dataset field (matched without case)
  QString caption;
  int band = 0;                // index into the grid's bands
  int width = 80;
  bool visible = true;
  bool read_only = false;      // blocks typing; a picker button stays usable
  bool focusable = true;
  bool sortable = true;        // the user may not re-sort by it when false
  int sort_rank = 0;           // 1 sorts first; 0 does not sort
  std::string display_format;  // number mask ("#,0.00") or date format
  Qt::Alignment alignment{};   // empty: numbers right, the rest left
  QString hint;
  bool upper_case = false;     // typed letters become upper case (text, drop-down)
  EditorKind editor = EditorKind::Text;
  // DropDown: the list, the key stored in `field`, the columns shown.
  db::Dataset* list = nullptr;
  std::string list_key;
  std::vector<ListColumn> list_columns;
  bool list_header = true;
  bool list_sorted = false;    // drop-down rows sorted by the first shown column
};

// Sort key helpers, exposed for tests and benchmarks: nulls first, numbers
// by value, texts by bytes, dates by time; a number sorts before a text.
int CompareValues(const db::Variant& a, const db::Variant& b);

class BandedModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit BandedModel(QObject* parent = nullptr);
  ~BandedModel() override;

  void SetDataset(db::Dataset* dataset);
  db::Dataset* Dataset() const { return dataset_; }

  void SetColumns(std::vector<GridColumn> columns);
  const std::vector<GridColumn>& Columns() const { return columns_; }
  GridColumn& Column(int c) { return columns_.at(static_cast<std::size_t>(c)); }
  const GridColumn& Column(int c) const { return columns_.at(static_cast<std::size_t>(c)); }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  int FieldIndex(int column) const;
  // Column bound to `field` or named `name` (without case), -1 when none.
  int ColumnOfField(std::string_view field) const;
  int ColumnByName(const QString& name) const;

  // Filter: per column, a condition typed as grid_filter.h describes; the
  // columns' conditions combine with AND. Empty text removes the column's
  // condition. The record being edited or inserted always passes, so a
  // user never loses the row they type into; once posted it leaves the
  // rows shown if it no longer passes.
  void SetColumnFilter(int column, const QString& text);
  FilterKind FilterKindOf(int column) const;
  QString ColumnFilter(int column) const;
  void ClearFilter();
  bool Filtered() const;
  // Human-readable active filter ("UF Origem contém "SP""), empty when none.
  QString FilterText() const;

  // Sorting by rank; Resort() also after ranks changed in Column().
  void Resort() { Rebuild(); }
  // The user's sort (clicked headers), ahead of the ranks; empty: the
  // ranks alone.
  struct SortKey {
    int column;
    bool descending;
  };
  void SetUserSort(std::vector<SortKey> keys);
  const std::vector<SortKey>& UserSort() const { return user_sort_; }
  // A header click: sorts by `column` alone, or (`add`) as one more key;
  // clicking a column already sorted turns its direction.
  void ClickSort(int column, bool add);
  // Rows shown / rows of the dataset.
  int TotalCount() const;

  // The grid's order of rows as shown.
  int DisplayCount() const { return static_cast<int>(order_.size()); }
  // Dataset row (0-based; RecNo - 1) behind display row i, -1 when none.
  int DatasetRow(int display_row) const;
  // Display row of a dataset row, -1 when filtered out or out of range.
  int DisplayRow(int dataset_row) const;
  // Display row of the dataset's current record, -1 when none or hidden.
  int CurrentDisplayRow() const;

  // Bracket: while updating, dataset events only mark the model stale;
  // the last EndUpdate rebuilds once.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

  // Raw value / text of a cell by display row.
  db::Variant CellValue(int display_row, int column) const;
  QString CellText(int display_row, int column) const;

  // Bytes the model keeps per dataset row (order and back map).
  std::size_t MemoryBytes() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Puts the dataset on the record and in edit (a browse record starts an
  // edit), then sets the field. Errors propagate to the caller's guard.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // The dataset's current record is now shown at `display_row` (-1: none).
  void CurrentRowChanged(int display_row);
  // The order was rebuilt (reload, filter, sort).
  void OrderRebuilt();

 private:
  void OnDataEvent(db::DataEvent event, int row);
  void ResolveFields();
  void Rebuild();
  void BuildOrder();
  void InsertRow(int dataset_row);
  void RemoveRow(int dataset_row);
  // Fields of the sort keys, first key first, and their directions.
  struct FieldKey {
    int field;
    bool descending;
  };
  std::vector<FieldKey> SortFields() const;
  bool Pinned(int dataset_row) const;
  void DropIfFilteredOut(int dataset_row);
  bool PassesFilter(int dataset_row) const;
  QString FormatCell(int dataset_row, int column) const;
  std::optional<QString> ListText(int dataset_row, int column) const;

  db::Dataset* dataset_ = nullptr;
  db::ObserverLink observer_;
  std::vector<GridColumn> columns_;
  std::vector<int> field_index_;
  std::vector<CellFilter> filters_;  // per column
  std::vector<QString> filter_texts_;  // per column, as typed
  std::vector<std::int32_t> order_;    // display row -> dataset row
  std::vector<std::int32_t> back_;     // dataset row -> display row
  std::vector<SortKey> user_sort_;
  int update_count_ = 0;
  bool stale_ = false;
};

}  // namespace widgets
