#pragma once
// The banded data grid (class name "TBandedGrid"): a table of a
// dataset's records under captioned bands, with in-place editors, a user
// filter, sorting by the columns' sort ranks, a navigator bar and a focused
// cell that window code can read and move.
//
//   widgets::BandedGrid* view_ICMS = new widgets::BandedGrid(this, "view_ICMS");
//   view_ICMS->SetBands({{"", true}, {"Regra"}, {"Vigência"}});
//   view_ICMS->SetColumns({{.name = "view_ICMSUF_ORIGEM", .field = "UF_ORIGEM", ...}});
//   view_ICMS->SetDataset(&Q_ICMS);
//
// Editing follows the dataset: typing into an editable cell of a record in
// browse puts the dataset in edit; the grid posts only when the user leaves
// the row (the dataset's own move-posts rule) and, with immediate posting
// on, right after a check box is toggled. Deleting from the grid is off.
//
// Tab and Enter move to the next focusable cell of the focused record and
// the last cell cycles to the first (moving to another record would post).
// FocusedColumnChanged carries the column that lost the focus; a handler
// may move the focus again, which runs the handlers again for that move
// before the outer call ends.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/banded_model.h"

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace widgets {

class BandedTableView;
class BandHeader;
class FilterRow;

struct GridBand {
  QString caption;
  bool fixed_left = false;  // does not scroll horizontally
};

class BandedGrid : public QWidget {
  Q_OBJECT

 public:
  explicit BandedGrid(QWidget* parent = nullptr, const QString& name = {});
  ~BandedGrid() override;

  static QString ClassName() { return QStringLiteral("TBandedGrid"); }

  // ---- shape ----
  void SetBands(std::vector<GridBand> bands);
  const std::vector<GridBand>& Bands() const { return bands_; }
  // Columns are shown grouped by band (in band order), in their given order
  // within a band; column numbers below are positions in `columns`.
  void SetColumns(std::vector<GridColumn> columns);
  int ColumnCount() const { return model_->ColumnCount(); }
  GridColumn& Column(int c) { return model_->Column(c); }
  const GridColumn& Column(int c) const { return model_->Column(c); }
  int ColumnByName(const QString& name) const { return model_->ColumnByName(name); }
  int ColumnOfField(std::string_view field) const { return model_->ColumnOfField(field); }
  // After changing a column's flags through Column(): refresh the view.
  void SetColumnReadOnly(int column, bool read_only);
  void SetColumnVisible(int column, bool visible);
  void SetColumnFocusable(int column, bool focusable);

  void SetDataset(db::Dataset* dataset);
  db::Dataset* Dataset() const { return model_->Dataset(); }
  BandedModel* Model() const { return model_; }
  BandedTableView* View() const { return view_; }

  // ---- options ----
  void SetAlternatingRowColors(bool on);
  // Check boxes post the record right after a toggle.
  void SetImmediatePost(bool on) { immediate_post_ = on; }
  bool ImmediatePost() const { return immediate_post_; }
  void SetEditing(bool on);  // in-place editing at all
  bool EditingAllowed() const { return editing_; }
  void SetFilterRowVisible(bool on);
  void SetNavigatorVisible(bool on);
  // The row of band captions above the column headers (shown by default).
  void SetBandHeaderVisible(bool on);

  // ---- order of rows as shown ----
  int ViewRowCount() const { return model_->DisplayCount(); }
  // RecNo (1-based) of the record shown at display row i; 0 when none.
  int RecNoOfRow(int display_row) const { return model_->DatasetRow(display_row) + 1; }
  // Value of `field` in the record shown at display row i.
  db::Variant RowValue(int display_row, std::string_view field) const;
  int TopRowIndex() const;
  void SetTopRowIndex(int display_row);

  // ---- filter and sort ----
  void SetColumnFilter(int column, const QString& text);
  void ClearFilter();
  bool Filtered() const { return model_->Filtered(); }
  QString FilterText() const { return model_->FilterText(); }
  void SetSortRank(int column, int rank);  // 0 removes the column from the sort
  // Header clicks sort (again: descending; with Ctrl: one more key).
  void SetHeaderSort(bool on);
  void SortByHeader(int column, bool add);
  // Back to the columns' sort ranks.
  void ClearUserSort();
  // Puts the keyboard in the filter row's cell of `column` (the focused
  // column when -1); false when the filter row is hidden.
  bool FocusFilter(int column = -1);
  // The filter row's cell of `column`, nullptr when none.
  QLineEdit* FilterEdit(int column) const;
  // The navigator's count of rows shown and rows held ("%1 de %2 regras");
  // empty hides it.
  void SetCountCaption(const QString& caption);

  // ---- focus ----
  int FocusedRow() const;     // display row, -1 when none
  void SetFocusedRow(int display_row);
  int FocusedColumn() const;  // column number, -1 when none
  // Makes `column` the focused column (on the focused row). Ignores a hidden
  // or unknown column.
  void SetFocusedColumn(int column);
  void SetFocusedColumnByName(const QString& name) { SetFocusedColumn(ColumnByName(name)); }
  // Tab / Enter move: next focusable visible column, cycling.
  void FocusNextCell(bool forward = true);
  bool IsEditorOpen() const;
  void CloseEditor(bool commit);
  // Commits the open in-place editor, as leaving the cell does, and closes
  // it; false when the value was refused (the editor then stays open).
  // Buttons that do not take the focus call it before they act.
  bool CommitEditor();
  // True while a mouse press is moving the focus to the clicked cell:
  // handlers of the move leave the focus where the user put it.
  bool Clicking() const { return clicking_; }

  // ---- updates ----
  void BeginUpdate();
  void EndUpdate();
  // Runs `reopen` (close and reopen the dataset) with repaint suspended and
  // returns to the record number held before, also when `reopen` throws
  // (the exception then propagates).
  void Reload(const std::function<void()>& reopen);

  // ---- events ----
  // Validation of a typed value before it reaches the field: may change
  // `value`; returning false (with `error` set) refuses it and keeps the
  // editor open. An exception refuses it too (db::Abort silently).
  using ValidateHandler = std::function<bool(int column, QString& value, QString& error)>;
  void SetOnValidate(ValidateHandler h) { on_validate_ = std::move(h); }
  // What Esc on the grid does to a record in edit or insert; by default
  // the dataset's cancel. Windows give the path their cancel button runs.
  void SetOnCancel(std::function<void()> h) { on_cancel_ = std::move(h); }
  void CancelEdit();

  // Called by the editors.
  bool CommitValue(int display_row, int column, QString value);
  bool StartEdit(int display_row);
  void ToggleCheck(int display_row, int column);
  void EmitButtonClick(int column) { emit ButtonClick(column); }
  void EmitDropDownOpening(int column) { emit DropDownOpening(column); }
  void EmitDropDownCloseUp(int column) { emit DropDownCloseUp(column); }
  void Relayout();
  QString NavigatorInfo() const;
  // Width of the visible columns of fixed bands.
  int FixedWidth() const;
  // The fixed band's overlay, shown while the grid is scrolled sideways.
  QWidget* FixedOverlay() const;

 signals:
  void FocusedColumnChanged(int previous, int current);
  void FocusedRowChanged(int display_row);
  // A check box (or any editor) changed the value of the focused record.
  void EditValueChanged(int column);
  void ButtonClick(int column);
  // About to show the list: the list dataset may be re-read now.
  void DropDownOpening(int column);
  // A choice from the list was stored and the list closed.
  void DropDownCloseUp(int column);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  friend class BandedTableView;
  // Construction steps, in order.
  void BuildViews(const QString& name);
  void BuildFilterBox();
  void BuildNavigator();
  void LayOut();
  void ConnectModel();

  void OnCurrentChanged(int prev_row, int prev_col, int row, int col);
  void FollowDataset(int display_row);
  void UpdateNavigator();
  void FocusShownRow();
  void UpdateFilterBox();
  void UpdateSortIndicator();
  void ApplyColumnFlags();
  int NextFocusable(int from, bool forward) const;
  bool IsFixed(int column) const;
  void UpdateFixedOverlay();

  std::vector<GridBand> bands_;
  BandedModel* model_;
  BandedTableView* view_ = nullptr;
  BandHeader* band_header_ = nullptr;
  QTableView* frozen_ = nullptr;
  FilterRow* filter_row_ = nullptr;
  QWidget* filter_box_ = nullptr;
  QLabel* filter_label_ = nullptr;
  QToolButton* filter_clear_ = nullptr;
  QWidget* navigator_ = nullptr;
  QLabel* nav_info_ = nullptr;
  QLabel* nav_count_ = nullptr;
  QString count_caption_;
  bool header_sort_ = false;
  // Set while the user re-sorts or filters: the focus keeps its column.
  bool keep_column_ = false;
  int column_before_reset_ = -1;
  Qt::KeyboardModifiers header_mods_;
  ValidateHandler on_validate_;
  std::function<void()> on_cancel_;
  bool clicking_ = false;
  bool immediate_post_ = true;
  bool editing_ = true;
  int update_count_ = 0;
  bool syncing_ = false;
};

}  // namespace widgets
