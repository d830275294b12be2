/*
 * Keeps a combo box on one entry of a list dataset, identified by key value rather than row. A
 * DatasetModel reads the list, and LookupSortProxy reorders it for the QTableView drop-down, so
 * drop-down rows must be mapped to source rows before reading the dataset. The chosen key lives in
 * key_. Choose changes it, moves the list's current record and signals the change. Resync only
 * puts the box back on key_ after model signals. The syncing_ flag keeps the two from re-entering
 * each other, and search_ accumulates typed characters between key presses.
 */
#include "platform/widgets/lookup_combo.h"

#include "platform/ui/catalogue.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/widgets/dataset_model.h"

namespace widgets {

// Sorts by the dataset's values (numbers as numbers, nulls first) rather
// than by their text, and shows the combo's own captions, blanks included.
class LookupSortProxy : public QSortFilterProxyModel {
 public:
  // Only a reference to the combo's column vector is kept, so later SetListColumns calls show in
  // the headers without rebuilding the proxy.
  LookupSortProxy(DatasetModel* source, const std::vector<LookupCombo::Column>& columns, QObject* parent)
      : QSortFilterProxyModel(parent), source_(source), columns_(columns) {
    setSourceModel(source);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(columns_.size()))
      return ui::Tr(columns_[static_cast<std::size_t>(section)].caption);
    return QSortFilterProxyModel::headerData(section, orientation, role);
  }

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const db::Dataset* ds = source_->Dataset();
    const int field = source_->FieldIndex(left.column());
    // Without a list or a bound field, Qt's default comparison of the shown data applies.
    if (ds == nullptr || field < 0) return QSortFilterProxyModel::lessThan(left, right);
    const db::Variant a = ds->CellValue(left.row(), field);
    const db::Variant b = ds->CellValue(right.row(), field);
    // Nulls sort first: a null against 5 is less, 5 against a null is not, and two nulls compare
    // equal.
    if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
    // Any non-text pair compares numerically, and dates compare by their day count.
    const bool numeric = a.type() != db::VarType::Text && b.type() != db::VarType::Text;
    if (numeric) {
      const double x = a.date() ? a.date()->days : a.AsFloat();
      const double y = b.date() ? b.date()->days : b.AsFloat();
      return x < y;
    }
    return QString::fromStdString(a.AsString()).localeAwareCompare(QString::fromStdString(b.AsString())) < 0;
  }

 private:
  DatasetModel* source_;
  const std::vector<LookupCombo::Column>& columns_;
};

LookupCombo::LookupCombo(QWidget* parent, const QString& name)
    : QComboBox(parent), source_(new DatasetModel(this)), proxy_(new LookupSortProxy(source_, columns_, this)) {
  if (!name.isEmpty()) setObjectName(name);
  source_->SetReadOnly(true);
  auto* view = new QTableView(this);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setShowGrid(false);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setSectionsClickable(false);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setModel(proxy_);
  setView(view);
  setMaxVisibleItems(12);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);

  // Qt picks a current row by itself when rows arrive; these run after its
  // own handlers and put the combo back on the chosen key.
  connect(proxy_, &QAbstractItemModel::modelReset, this, &LookupCombo::Resync);
  connect(proxy_, &QAbstractItemModel::rowsInserted, this, &LookupCombo::Resync);
  connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &LookupCombo::Resync);
  connect(proxy_, &QAbstractItemModel::layoutChanged, this, &LookupCombo::Resync);
  connect(proxy_, &QAbstractItemModel::dataChanged, this, &LookupCombo::Resync);
  // A row picked by the user ends any typed search before it is chosen.
  ui::Connect(this, &QComboBox::activated, this, [this](int row) {
    search_.clear();
    Choose(row);
  });
  // key_ is still null here, so the box starts with no entry shown.
  Resync();
}

LookupCombo::~LookupCombo() {
  // The model goes with the combo; stop hearing the list before that.
  disconnect(proxy_, nullptr, this, nullptr);
  source_->SetDataset(nullptr);
}

void LookupCombo::SetListDataset(db::Dataset* list) {
  source_->SetDataset(list);
  Resync();
}

db::Dataset* LookupCombo::ListDataset() const { return source_->Dataset(); }

void LookupCombo::SetListColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  std::vector<DatasetModel::Column> shown;
  for (const Column& c : columns_) shown.push_back({c.field, c.caption});
  source_->SetColumns(std::move(shown));
  // A sort column past the new column count falls back to -1, which makes the proxy restore the
  // list's own order.
  if (sorted_column_ >= static_cast<int>(columns_.size())) sorted_column_ = -1;
  proxy_->sort(sorted_column_, proxy_->sortOrder());
  Resync();
}

void LookupCombo::SetListFieldIndex(int column) {
  // Negative columns become 0, so the box always shows some column.
  setModelColumn(std::max(0, column));
  Resync();
}

void LookupCombo::SetSortedColumn(int column, Qt::SortOrder order) {
  sorted_column_ = column >= 0 && column < static_cast<int>(columns_.size()) ? column : -1;
  proxy_->sort(sorted_column_, order);
  Resync();
}

db::Variant LookupCombo::KeyAt(int row) const {
  const db::Dataset* list = ListDataset();
  if (list == nullptr || row < 0 || row >= proxy_->rowCount()) return {};
  // The key field is looked up by name on every call; an unknown key field makes every key null,
  // so RowOfKey finds nothing.
  const db::Field* key = list->FindField(key_field_);
  if (key == nullptr) return {};
  // Drop-down rows are in sorted order, so the row is mapped to the dataset's row before reading
  // the key.
  const int source_row = proxy_->mapToSource(proxy_->index(row, 0)).row();
  return list->CellValue(source_row, key->Index());
}

int LookupCombo::RowOfKey(const db::Variant& key) const {
  if (key.IsNull()) return -1;
  // Linear scan in drop-down order; the first row with an equal key wins.
  for (int row = 0; row < proxy_->rowCount(); ++row)
    if (KeyAt(row) == key) return row;
  return -1;
}

void LookupCombo::SetKeyValue(const db::Variant& key) {
  const int row = RowOfKey(key);
  // Throws before anything changes, so the previous choice and search text stay.
  if (!key.IsNull() && row < 0)
    throw std::invalid_argument("Lookup '" + objectName().toStdString() + "': no entry with " +
                                key_field_ + " = '" + key.AsString() + "'");
  search_.clear();
  Choose(row);
}

void LookupCombo::Choose(int row) {
  const db::Variant old = key_;
  // key_ is set before the list moves, so a Resync triggered by moving the list's record already
  // finds the new key.
  key_ = KeyAt(row);
  {
    // Blocks the combo's own index signals; syncing_ makes any Resync reached meanwhile return at
    // once.
    const QSignalBlocker quiet(this);
    syncing_ = true;
    setCurrentIndex(row);
    syncing_ = false;
  }
  if (row >= 0) {
    db::Dataset* list = ListDataset();
    const int source_row = proxy_->mapToSource(proxy_->index(row, 0)).row();
    // RecNo counts from 1: drop-down row mapped to dataset row 0 is record 1. The list is only
    // moved when it is elsewhere.
    if (list->RecNo() != source_row + 1) list->SetRecNo(source_row + 1);
  }
  // Choosing the entry already chosen emits nothing.
  if (!(old == key_)) emit KeyValueChanged();
}

void LookupCombo::Resync() {
  if (syncing_) return;
  const QSignalBlocker quiet(this);
  syncing_ = true;
  // A key no longer in the list leaves the box empty, but key_ itself is not changed, so the entry
  // shows again if it comes back.
  setCurrentIndex(RowOfKey(key_));
  syncing_ = false;
}

bool LookupCombo::Search(const QString& text) {
  const Qt::CaseSensitivity cs = case_sensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int row = 0; row < proxy_->rowCount(); ++row) {
    const QString shown = proxy_->index(row, modelColumn()).data().toString();
    // Prefix match in the shown column, first row in drop-down order; an empty text matches the
    // first row.
    if (shown.startsWith(text, cs)) {
      Choose(row);
      return true;
    }
  }
  return false;
}

void LookupCombo::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (plain && event->key() == Qt::Key_Backspace) {
    if (!search_.isEmpty()) {
      search_.chop(1);
      // When the last character is taken back, the current choice stays as it is.
      if (!search_.isEmpty()) ui::Guard([&] { Search(search_); });
    }
    event->accept();
    return;
  }
  if (plain && !typed.isEmpty() && typed.at(0).isPrint()) {
    ui::Guard([&] {
      // A character is kept only when it still matches something, so one that matches nothing is
      // dropped.
      if (Search(search_ + typed)) search_ += typed;
    });
    event->accept();
    return;
  }
  // Every other key, including Ctrl or Alt combinations, ends the search and gets the combo's own
  // handling.
  search_.clear();
  QComboBox::keyPressEvent(event);
}

void LookupCombo::focusOutEvent(QFocusEvent* event) {
  search_.clear();
  QComboBox::focusOutEvent(event);
}

void LookupCombo::FitColumns() {
  auto* table = static_cast<QTableView*>(view());
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    const int width = columns_[static_cast<std::size_t>(c)].width;
    // A positive width is fixed; 0 or less fits the column to its contents.
    if (width > 0) {
      table->setColumnWidth(c, width);
    } else {
      table->resizeColumnToContents(c);
    }
  }
}

int LookupCombo::DropDownWidth() const {
  // Fitting changes the view's column widths, which is why the const method calls it through
  // const_cast.
  const_cast<LookupCombo*>(this)->FitColumns();
  auto* table = static_cast<QTableView*>(view());
  // Example: frame 1, scroll bar hint 15 and columns of 100 and 80 give 2 + 15 + 180 = 197.
  int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) width += table->columnWidth(c);
  return width;
}

void LookupCombo::showPopup() {
  // The width is set before showing, so the popup opens wide enough for all columns.
  view()->setMinimumWidth(DropDownWidth());
  QComboBox::showPopup();
  // Let the popup open on the chosen entry (or the first one).
  const int row = std::max(0, currentIndex());
  // The check skips scrolling when the list is empty.
  if (row < proxy_->rowCount()) view()->scrollTo(proxy_->index(row, 0));
}

}  // namespace widgets
