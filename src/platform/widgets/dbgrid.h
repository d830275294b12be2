#pragma once
// The plain data-aware grid (class name "TDBGrid"): a table view over a
// DatasetModel whose current row follows the dataset's current record and
// moves it when the user changes rows.
//
// The selected column is the view's current column; Enter handling of the
// base windows moves it. A click on a column title emits TitleClick with the
// column and its field name (CliqueTitulo of the detail-grid window re-sorts
// by it). The vertical header is the row indicator: a triangle on the
// current record, "I" while it is edited, "*" while inserted.
#include <QString>
#include <QTableView>

#include "platform/widgets/dataset_model.h"

namespace widgets {

class DBGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DBGrid(QWidget* parent = nullptr, const QString& name = {});

  static QString ClassName() { return QStringLiteral("TDBGrid"); }

  DatasetModel* Model() const { return model_; }
  void SetDataset(db::Dataset* dataset) { model_->SetDataset(dataset); }
  db::Dataset* Dataset() const { return model_->Dataset(); }
  void SetColumns(std::vector<DatasetModel::Column> columns) { model_->SetColumns(std::move(columns)); }
  int ColumnCount() const { return model_->columnCount(); }

  bool ReadOnly() const { return model_->ReadOnly(); }
  void SetReadOnly(bool read_only);

  // Selected column (0-based); -1 when the grid has no columns.
  int SelectedIndex() const;
  void SetSelectedIndex(int column);
  // Field name of the selected column ("" when none).
  QString SelectedField() const { return model_->FieldName(SelectedIndex()); }

  // Sizes the visible columns to their titles and contents within the
  // grid's width: the last visible column takes whatever width is left;
  // when the contents are wider than the grid, the widest columns are
  // narrowed (never below their titles) until all fit. From the first call
  // on the grid fits them again whenever its width changes.
  void FitColumns();

 signals:
  void TitleClick(int column, const QString& field);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void FollowDataset(int row);

  DatasetModel* model_;
  int selected_ = 0;
  bool syncing_ = false;
  bool fit_columns_ = false;
  int fitted_width_ = -1;
};

}  // namespace widgets
