#include "platform/widgets/dbgrid.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/widgets/vcl_class.h"

namespace widgets {

namespace {
constexpr int kRowHeight = 18;
constexpr int kIndicatorWidth = 14;
}  // namespace

DBGrid::DBGrid(QWidget* parent, const QString& name)
    : QTableView(parent), model_(new DatasetModel(this)) {
  setObjectName(name);
  SetClassName(this, "TDBGrid");
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setWordWrap(false);
  setAlternatingRowColors(false);

  // Fixed row heights keep 100,000 rows as cheap as 10: nothing is measured
  // per row.
  QHeaderView* vh = verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setDefaultSectionSize(kRowHeight);
  vh->setMinimumSectionSize(kRowHeight);
  vh->setFixedWidth(kIndicatorWidth);
  vh->setDefaultAlignment(Qt::AlignCenter);
  vh->setSectionsClickable(false);

  QHeaderView* hh = horizontalHeader();
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setSectionsClickable(true);
  hh->setHighlightSections(false);
  hh->setAttribute(Qt::WA_Hover, true);  // hot-tracked titles
  hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont title = hh->font();
  title.setBold(true);
  hh->setFont(title);
  hh->setDefaultSectionSize(80);

  connect(hh, &QHeaderView::sectionClicked, this,
          [this](int column) { emit TitleClick(column, model_->FieldName(column)); });
  connect(model_, &DatasetModel::CurrentRowChanged, this, [this](int row) { FollowDataset(row); });
}

void DBGrid::SetReadOnly(bool read_only) {
  model_->SetReadOnly(read_only);
  if (read_only && state() == QAbstractItemView::EditingState) {
    // Drop an open in-place editor without writing it.
    closePersistentEditor(currentIndex());
  }
}

int DBGrid::SelectedIndex() const {
  const int columns = model_->columnCount();
  if (columns == 0) return -1;
  return selected_ < columns ? selected_ : columns - 1;
}

void DBGrid::SetSelectedIndex(int column) {
  const int columns = model_->columnCount();
  if (column < 0 || column >= columns) return;
  selected_ = column;
  const int row = model_->CurrentRow();
  if (row >= 0) {
    syncing_ = true;
    setCurrentIndex(model_->index(row, column));
    syncing_ = false;
  }
}

void DBGrid::FitColumns() {
  fit_columns_ = true;
  const int available = viewport()->width();
  fitted_width_ = available;
  resizeColumnsToContents();  // Qt measures a bounded number of rows
  QHeaderView* header = horizontalHeader();
  std::vector<int> columns;
  int total = 0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    columns.push_back(c);
    total += columnWidth(c);
  }
  if (columns.empty()) return;
  if (total > available) {
    // The lowest cap on the widest columns that makes them fit, each column
    // keeping at least its title.
    auto capped_total = [&](int cap) {
      int sum = 0;
      for (int c : columns) sum += std::min(columnWidth(c), std::max(cap, header->sectionSizeHint(c)));
      return sum;
    };
    int low = 0, high = available;
    while (low < high) {
      const int mid = (low + high + 1) / 2;
      if (capped_total(mid) <= available) low = mid;
      else high = mid - 1;
    }
    total = 0;
    for (int c : columns) {
      setColumnWidth(c, std::min(columnWidth(c), std::max(low, header->sectionSizeHint(c))));
      total += columnWidth(c);
    }
  }
  if (total < available) setColumnWidth(columns.back(), columnWidth(columns.back()) + available - total);
}

bool DBGrid::viewportEvent(QEvent* event) {
  const bool handled = QTableView::viewportEvent(event);
  // A new width (the first layout, a scroll bar coming or going, the user
  // resizing the window) fits the columns again.
  if (event->type() == QEvent::Resize && fit_columns_ && viewport()->width() != fitted_width_) {
    FitColumns();
  }
  return handled;
}

void DBGrid::FollowDataset(int row) {
  syncing_ = true;
  if (row >= 0 && row < model_->rowCount()) {
    const int column = SelectedIndex();
    const QModelIndex target = model_->index(row, column < 0 ? 0 : column);
    if (currentIndex() != target) setCurrentIndex(target);
  } else {
    setCurrentIndex(QModelIndex());
  }
  syncing_ = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!current.isValid()) return;
  if (!syncing_) selected_ = current.column();
  db::Dataset* ds = model_->Dataset();
  if (syncing_ || ds == nullptr || !ds->Active()) return;
  if (current.row() == ds->RecNo() - 1) return;
  // Moving the record may post it, and a before-post check may refuse:
  // then the view goes back to the dataset's record.
  const int target = current.row() + 1;
  if (!ui::Guard([&] { ds->SetRecNo(target); }) || ds->RecNo() != target) {
    FollowDataset(model_->CurrentRow());
  }
}

}  // namespace widgets
