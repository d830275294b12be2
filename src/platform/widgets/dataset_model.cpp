/*
 * Presents a db::Dataset as a flat Qt table: each row is a record, and each column is a dataset
 * field or a named Column resolved to a field index. ResolveFields recomputes field_index_, rows_
 * and current_row_ from the dataset, and it runs inside every beginResetModel/endResetModel pair
 * so views see counts that match the reset. Dataset notifications arrive through the ObserverLink
 * in OnDataEvent. Structural changes reset the model, a record edit emits dataChanged, and state
 * or position changes repaint the vertical header. Cells are read from the dataset on every
 * request, and setData moves the dataset to the row and puts it into edit.
 */
#include "platform/widgets/dataset_model.h"

#include "platform/ui/catalogue.h"

#include "platform/db/field.h"
#include "platform/db/text.h"

namespace widgets {

namespace {
// Row indicator texts: current record in browse, edit and insert.
const QString kBrowseMark = QStringLiteral("\u25B6");
const QString kEditMark = QStringLiteral("I");
const QString kInsertMark = QStringLiteral("*");

}  // namespace

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() = default;

// Rebinding the same pointer returns early, so views are not reset for nothing. Assigning a new
// ObserverLink replaces the link to the previous dataset.
void DatasetModel::SetDataset(db::Dataset* dataset) {
  if (dataset == dataset_) return;
  beginResetModel();
  dataset_ = dataset;
  if (dataset_ == nullptr) observer_.Reset();
  else observer_ = db::ObserverLink(*dataset_, [this](db::DataEvent e, int row) { OnDataEvent(e, row); });
  ResolveFields();
  endResetModel();
  // The signal is emitted after endResetModel so receivers such as DBGrid::FollowDataset already
  // see the new rowCount.
  emit CurrentRowChanged(current_row_);
}

void DatasetModel::SetColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  ResolveFields();
  endResetModel();
  emit CurrentRowChanged(current_row_);
}

// Changes only header text, so headerDataChanged is enough and no reset is needed. In auto mode, a
// dataset with three fields and column 1 gives three Columns with empty captions, then column 1
// gets the caption. An out-of-range column leaves auto mode untouched.
void DatasetModel::SetColumnCaption(int column, const QString& caption) {
  if (columns_.empty()) {
    // Auto columns become explicit so the caption sticks across reloads.
    std::vector<Column> cols;
    if (dataset_ != nullptr) {
      for (int i = 0; i < dataset_->FieldCount(); ++i) cols.push_back({dataset_->Fields(i).FieldName(), {}});
    }
    if (column < 0 || column >= static_cast<int>(cols.size())) return;
    columns_ = std::move(cols);
  }
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[static_cast<std::size_t>(column)].caption = caption;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

// RecNo is 1-based and current_row_ is 0-based, so RecNo 5 gives row 4. An inactive or empty
// dataset gives 0 rows and -1.
void DatasetModel::ResolveFields() {
  field_index_.clear();
  const bool active = dataset_ != nullptr && dataset_->Active();
  rows_ = active ? dataset_->RecordCount() : 0;
  current_row_ = active && rows_ > 0 ? dataset_->RecNo() - 1 : -1;
  if (columns_.empty()) {
    // Auto columns come from FieldCount even when the dataset is inactive, while rows_ stays 0.
    const int n = dataset_ != nullptr ? dataset_->FieldCount() : 0;
    for (int i = 0; i < n; ++i) field_index_.push_back(i);
    return;
  }
  for (const Column& c : columns_) {
    const db::Field* f = dataset_ != nullptr ? dataset_->FindField(c.field) : nullptr;
    // A column whose field is not found stores -1, and data() then returns an empty value for it.
    field_index_.push_back(f != nullptr ? f->Index() : -1);
  }
}

void DatasetModel::OnDataEvent(db::DataEvent event, int row) {
  switch (event) {
    case db::DataEvent::Destroyed:
      beginResetModel();
      dataset_ = nullptr;  // the link let go of it already
      ResolveFields();
      endResetModel();
      emit CurrentRowChanged(-1);
      return;
    // These events reset the whole model instead of inserting or removing single rows, and
    // ResolveFields rereads the row count and the current row.
    case db::DataEvent::RowInserted:
    case db::DataEvent::RowRemoved:
    case db::DataEvent::DatasetChanged:
      beginResetModel();
      ResolveFields();
      endResetModel();
      emit CurrentRowChanged(current_row_);
      return;
    case db::DataEvent::RecordChanged:
      // Repaints every column of that one row for both text roles. Row numbers outside what views
      // were last told are ignored.
      if (row >= 0 && row < rows_ && !field_index_.empty()) {
        emit dataChanged(index(row, 0), index(row, static_cast<int>(field_index_.size()) - 1),
                         {Qt::DisplayRole, Qt::EditRole});
      }
      return;
    // Only the current row's indicator depends on the state, so only that header section is
    // repainted.
    case db::DataEvent::StateChanged:
      if (current_row_ >= 0 && current_row_ < rows_) {
        emit headerDataChanged(Qt::Vertical, current_row_, current_row_);
      }
      return;
    // `row` is already 0-based here. Repainting both the old and the new section moves the
    // indicator from one row to the other.
    case db::DataEvent::Scrolled: {
      const int old = current_row_;
      current_row_ = row;
      if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
      if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
      emit CurrentRowChanged(row);
      return;
    }
  }
}

int DatasetModel::FieldIndex(int column) const {
  if (column < 0 || column >= static_cast<int>(field_index_.size())) return -1;
  return field_index_[static_cast<std::size_t>(column)];
}

// With explicit columns, the configured name is returned even if it did not resolve. In auto mode,
// the name comes from the dataset's field.
QString DatasetModel::FieldName(int column) const {
  if (column < 0 || column >= static_cast<int>(field_index_.size())) return {};
  if (!columns_.empty()) return QString::fromStdString(columns_[static_cast<std::size_t>(column)].field);
  return QString::fromStdString(dataset_->Fields(field_index_[static_cast<std::size_t>(column)]).FieldName());
}

// Names are compared through db::SameName, and the first matching column wins.
int DatasetModel::ColumnOfField(const QString& field) const {
  const std::string name = field.toStdString();
  for (int c = 0; c < static_cast<int>(field_index_.size()); ++c) {
    if (db::SameName(FieldName(c).toStdString(), name)) return c;
  }
  return -1;
}

int DatasetModel::CurrentRow() const { return current_row_; }

// A flat table: any valid parent has no children.
int DatasetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(field_index_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || dataset_ == nullptr) return {};
  const int field = FieldIndex(index.column());
  if (field < 0 || index.row() >= rows_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Display and edit both use the dataset's cell text, so an editor opens on the same text the
      // cell shows.
      return QString::fromStdString(dataset_->CellText(index.row(), field));
    case Qt::TextAlignmentRole:
      return dataset_->Fields(field).IsNumeric()
                 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Only the current row gets header text, chosen by the dataset's state. Every other row's
    // header stays blank.
    if (role != Qt::DisplayRole || dataset_ == nullptr || section != current_row_) return {};
    switch (dataset_->State()) {
      case db::DatasetState::Edit:
        return kEditMark;
      case db::DatasetState::Insert:
        return kInsertMark;
      case db::DatasetState::Browse:
        return kBrowseMark;
      case db::DatasetState::Inactive:
        return {};
    }
    return {};
  }
  // Titles use the column caption when one is set, otherwise the field name, and both go through
  // ui::Tr.
  if (role != Qt::DisplayRole) return {};
  if (section < 0 || section >= static_cast<int>(field_index_.size())) return {};
  if (!columns_.empty() && !columns_[static_cast<std::size_t>(section)].caption.isEmpty()) {
    return ui::Tr(columns_[static_cast<std::size_t>(section)].caption);
  }
  // A lookup's columns are named by their statement in Portuguese.
  return ui::Tr(FieldName(section));
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int field = FieldIndex(index.column());
  // A cell is editable only when the model is not read-only, its column resolves to a field, and
  // that field is not read-only.
  if (!read_only_ && field >= 0 && !dataset_->Fields(field).ReadOnly()) f |= Qt::ItemIsEditable;
  return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || read_only_ || dataset_ == nullptr || !index.isValid()) return false;
  const int field = FieldIndex(index.column());
  if (field < 0 || dataset_->Fields(field).ReadOnly()) return false;
  // Row 3 maps to SetRecNo(4). The dataset is moved only when it is not already on that row.
  if (index.row() != dataset_->RecNo() - 1) dataset_->SetRecNo(index.row() + 1);
  dataset_->Edit();
  dataset_->Fields(field).SetAsString(value.toString().toStdString());
  // The dataset is left in edit with the new text, and nothing here posts the record.
  return true;
}

// Only the flag changes. flags() and setData read it on their next call.
void DatasetModel::SetReadOnly(bool read_only) { read_only_ = read_only; }

}  // namespace widgets
