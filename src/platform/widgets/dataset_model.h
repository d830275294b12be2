#pragma once
// A Qt table model over a db::Dataset, through the dataset's observer API.
//
// Rows are the dataset's visible records, columns its fields (or the
// columns set with SetColumns). Cells are read with Dataset::CellValue and
// formatted by the field, so display formats apply and the record being
// edited shows its edit buffer. Nothing is cached per row: the model stays
// small with any number of records.
//
// The model never moves the dataset by itself; it reports the dataset's
// current row (CurrentRowChanged) and DBGrid keeps the view in step.
#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

#include "platform/db/dataset.h"

namespace widgets {

class DatasetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A shown column: the field it shows and an optional caption (empty: the
  // field name).
  struct Column {
    std::string field;
    QString caption;
  };

  explicit DatasetModel(QObject* parent = nullptr);
  ~DatasetModel() override;

  // Binds the model to `dataset` (nullptr: none). The dataset must outlive
  // the binding or tell the model it goes away (it does, on destruction).
  void SetDataset(db::Dataset* dataset);
  db::Dataset* Dataset() const { return dataset_; }

  // Columns shown, in order. An empty list shows every field of the dataset
  // with its name as caption. Unknown field names show empty cells until
  // the dataset has such a field.
  void SetColumns(std::vector<Column> columns);
  const std::vector<Column>& Columns() const { return columns_; }
  void SetColumnCaption(int column, const QString& caption);

  // Field index in the dataset of a column, -1 when the column shows no
  // field of the dataset.
  int FieldIndex(int column) const;
  // Field name of a column ("" when out of range).
  QString FieldName(int column) const;
  // Column showing `field` (name without case), -1 when none.
  int ColumnOfField(const QString& field) const;

  // The dataset's current row (0-based), -1 when it has none.
  int CurrentRow() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Puts the dataset on the row (when needed) and in edit, then sets the
  // field from the text. Errors propagate (the view's caller guards).
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);

 signals:
  // The dataset's current record moved to `row` (also after a reload).
  void CurrentRowChanged(int row);

 private:
  void OnDataEvent(db::DataEvent event, int row);
  void ResolveFields();

  db::Dataset* dataset_ = nullptr;
  db::ObserverLink observer_;
  std::vector<Column> columns_;
  std::vector<int> field_index_;  // per shown column
  int rows_ = 0;                  // row count as last announced to views
  int current_row_ = -1;          // current row as last announced
  bool read_only_ = false;
};

}  // namespace widgets
