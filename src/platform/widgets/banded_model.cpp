/*
 * Presents a dataset's records to a Qt view as a filtered, sorted table and writes cell edits back
 * into the dataset. The model keeps only two index vectors: order_ maps display rows to dataset
 * rows, and back_ maps dataset rows to display rows. Rebuild re-resolves the column fields and
 * runs BuildOrder in full. Dataset events arrive through OnDataEvent, which either patches one row
 * in place (InsertRow, RemoveRow, DropIfFilteredOut) or rebuilds. While a BeginUpdate/EndUpdate
 * bracket is open, events only set stale_, and the last EndUpdate rebuilds once.
 */
#include "platform/widgets/banded_model.h"

#include "platform/ui/catalogue.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/text.h"
#include "platform/widgets/localizer.h"

namespace widgets {

namespace {

// Sort classes: null < number/date < text.
int TypeClass(const db::Variant& v) {
  // Any type not listed falls to class 3, which sorts after every text.
  switch (v.type()) {
    case db::VarType::Null:
      return 0;
    case db::VarType::Integer:
    case db::VarType::Float:
    case db::VarType::DateTime:
      return 1;
    case db::VarType::Text:
      return 2;
  }
  return 3;
}

// Dates compare by their day count, so they sort among the numbers; any non-numeric value reads as
// 0.0.
double NumberOf(const db::Variant& v) {
  if (const auto* i = v.integer()) return static_cast<double>(*i);
  if (const auto* d = v.real()) return *d;
  if (const auto* t = v.date()) return t->days;
  return 0.0;
}

// Texts in the order a Brazilian reader expects: without case and accents
// first ("Água" with the A's, not after "Z"), then by bytes so the order
// stays total.
int CompareTexts(std::string_view a_folded, std::string_view a, std::string_view b_folded,
                 std::string_view b) {
  // Only folded-equal texts reach the byte compare, so texts differing only in case or accents
  // still get a fixed order between them.
  if (const int r = a_folded.compare(b_folded); r != 0) return r;
  return a.compare(b);
}

// The order BuildOrder's dense ranks give: class, then number, then text.
int CompareSortKey(const db::Variant& a, const db::Variant& b) {
  // Must give the same order as BuildOrder's ranks, because InsertRow binary-searches the order it
  // built with this. Numbers go through double here, as the ranks do, while CompareValues compares
  // two integers exactly.
  const int ca = TypeClass(a);
  const int cb = TypeClass(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  if (ca == 1) {
    const double x = NumberOf(a);
    const double y = NumberOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Nulls and class-3 values all tie with one another.
  if (ca != 2) return 0;
  return CompareTexts(FoldText(*a.text()), *a.text(), FoldText(*b.text()), *b.text());
}

}  // namespace

// Unlike CompareSortKey, texts compare by raw bytes without folding, and two integers compare
// exactly rather than as doubles. ListText uses this to find a key, so 3 matches 3 but "sp" does
// not match "SP".
int CompareValues(const db::Variant& a, const db::Variant& b) {
  const int ca = TypeClass(a);
  const int cb = TypeClass(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  if (ca == 0) return 0;
  if (ca == 1) {
    if (a.integer() != nullptr && b.integer() != nullptr) {
      return *a.integer() < *b.integer() ? -1 : (*a.integer() > *b.integer() ? 1 : 0);
    }
    const double x = NumberOf(a);
    const double y = NumberOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const int r = a.text()->compare(*b.text());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

BandedModel::BandedModel(QObject* parent) : QAbstractTableModel(parent) {}

BandedModel::~BandedModel() = default;

void BandedModel::SetDataset(db::Dataset* dataset) {
  // Re-setting the same dataset keeps the current order and skips the rebuild.
  if (dataset == dataset_) return;
  dataset_ = dataset;
  // Replacing the link stops events from the old dataset reaching OnDataEvent.
  if (dataset_ == nullptr) observer_.Reset();
  else observer_ = db::ObserverLink(*dataset_, [this](db::DataEvent e, int row) { OnDataEvent(e, row); });
  Rebuild();
}

void BandedModel::SetColumns(std::vector<GridColumn> columns) {
  columns_ = std::move(columns);
  // Filters and the user's sort refer to columns by index, so a new column list starts with none
  // of them.
  filters_.assign(columns_.size(), {});
  filter_texts_.assign(columns_.size(), {});
  user_sort_.clear();
  Rebuild();
}

void BandedModel::ResolveFields() {
  // Each column gets the dataset field's index, or -1 when there is no dataset or no such field.
  // field_index_ stays parallel to columns_.
  field_index_.clear();
  for (const GridColumn& c : columns_) {
    const db::Field* f = dataset_ != nullptr ? dataset_->FindField(c.field) : nullptr;
    field_index_.push_back(f != nullptr ? f->Index() : -1);
  }
}

int BandedModel::FieldIndex(int column) const {
  if (column < 0 || column >= static_cast<int>(field_index_.size())) return -1;
  return field_index_[static_cast<std::size_t>(column)];
}

int BandedModel::ColumnOfField(std::string_view field) const {
  for (int c = 0; c < ColumnCount(); ++c) {
    // Uses db::SameName, which the column comment says matches without case.
    if (db::SameName(columns_[static_cast<std::size_t>(c)].field, field)) return c;
  }
  return -1;
}

int BandedModel::ColumnByName(const QString& name) const {
  for (int c = 0; c < ColumnCount(); ++c) {
    if (columns_[static_cast<std::size_t>(c)].name.compare(name, Qt::CaseInsensitive) == 0) return c;
  }
  return -1;
}

// ---- filter -------------------------------------------------------------------

void BandedModel::SetColumnFilter(int column, const QString& text) {
  if (column < 0 || column >= ColumnCount()) return;
  const auto c = static_cast<std::size_t>(column);
  // An unchanged text does not rebuild.
  if (filter_texts_[c] == text) return;
  filter_texts_[c] = text;
  // Inside an update bracket, the Rebuild called by SetColumns is deferred, so field_index_ can
  // still describe the old columns. FilterKindOf needs it aligned with columns_.
  if (field_index_.size() != columns_.size()) ResolveFields();
  filters_[c] = CellFilter(text, FilterKindOf(column));
  Rebuild();
}

FilterKind BandedModel::FilterKindOf(int column) const {
  const GridColumn& col = columns_.at(static_cast<std::size_t>(column));
  // The editor decides first. Only Text, ButtonText and Number editors fall through to the numeric
  // check on the field.
  switch (col.editor) {
    case EditorKind::Date:
    case EditorKind::DateTime:
      return FilterKind::Date;
    case EditorKind::CheckBox:
    case EditorKind::UpperText:
    case EditorKind::DropDown:
      return FilterKind::Exact;
    default:
      break;
  }
  const int f = FieldIndex(column);
  // A field index of 0 or more comes from ResolveFields, so dataset_ is non-null here.
  if (col.editor == EditorKind::Number || (f >= 0 && dataset_->Fields(f).IsNumeric())) return FilterKind::Number;
  return FilterKind::Contains;
}

QString BandedModel::ColumnFilter(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  return filter_texts_[static_cast<std::size_t>(column)];
}

void BandedModel::ClearFilter() {
  // With no active condition there is nothing to clear and no rebuild.
  if (!Filtered()) return;
  for (auto& f : filters_) f = CellFilter();
  for (auto& t : filter_texts_) t.clear();
  Rebuild();
}

bool BandedModel::Filtered() const {
  return std::any_of(filters_.begin(), filters_.end(), [](const CellFilter& f) { return !f.Empty(); });
}

QString BandedModel::FilterText() const {
  QStringList parts;
  // Example: a Contains column "UF" with "SP" gives the caption, the FilterContains word and "SP"
  // in quotes. A number column typed "10..20" or ">5" shows the typed text as is, and a plain "5"
  // is shown as "= 5". Parts are joined by the FilterAnd word.
  const QString contains = QString::fromStdString(ToolkitText("FilterContains", "contém"));
  const QString conj = QString::fromStdString(ToolkitText("FilterAnd", "e"));
  for (int c = 0; c < ColumnCount(); ++c) {
    const QString& t = filter_texts_[static_cast<std::size_t>(c)];
    if (t.isEmpty()) continue;
    const GridColumn& col = columns_[static_cast<std::size_t>(c)];
    // Columns without a caption fall back to the field name.
    const QString caption = col.caption.isEmpty() ? QString::fromStdString(col.field) : ui::Tr(col.caption);
    const QString typed = t.trimmed();
    if (FilterKindOf(c) == FilterKind::Contains) {
      parts << QStringLiteral("%1 %2 \"%3\"").arg(caption, contains, typed);
    } else if (typed.contains(QStringLiteral("..")) || typed.startsWith(QLatin1Char('<')) ||
               typed.startsWith(QLatin1Char('>')) || typed.startsWith(QLatin1Char('='))) {
      parts << QStringLiteral("%1 %2").arg(caption, typed);
    } else {
      parts << QStringLiteral("%1 = %2").arg(caption, typed);
    }
  }
  return parts.join(QStringLiteral(" %1 ").arg(conj));
}

bool BandedModel::Pinned(int dataset_row) const {
  // The dataset's RecNo is 1-based, so its 0-based row is RecNo - 1. Only the current record can
  // be pinned, and only while it is being edited or inserted.
  if (dataset_ == nullptr || dataset_row != dataset_->RecNo() - 1) return false;
  const db::DatasetState st = dataset_->State();
  return st == db::DatasetState::Edit || st == db::DatasetState::Insert;
}

bool BandedModel::PassesFilter(int dataset_row) const {
  // The record being typed into passes regardless of its values.
  if (Pinned(dataset_row)) return true;
  for (std::size_t c = 0; c < filters_.size(); ++c) {
    const CellFilter& filter = filters_[c];
    if (filter.Empty()) continue;
    const int field = field_index_[c];
    // A condition on a column with no field hides every row.
    if (field < 0) return false;
    const db::Variant v = dataset_->CellValue(dataset_row, field);
    // Conditions that do not need text are tested on the raw value alone, which skips FormatCell.
    if (!filter.NeedsText()) {
      if (!filter.Matches(v, {}, {})) return false;
      continue;
    }
    // Text conditions match what the grid shows, as FormatCell builds it, so the condition agrees
    // with the user's view.
    const std::string shown = FormatCell(dataset_row, static_cast<int>(c)).toStdString();
    // A drop-down's stored code is matched too, as typed without its mask.
    const std::string code = columns_[c].editor == EditorKind::DropDown && v.text() != nullptr ? *v.text()
                                                                                              : std::string();
    if (!filter.Matches(v, shown, code)) return false;
  }
  return true;
}

void BandedModel::DropIfFilteredOut(int dataset_row) {
  // Only called when the order is current. A row already hidden (back_ is -1) or still passing
  // stays as it is.
  if (!Filtered() || dataset_row < 0 || static_cast<std::size_t>(dataset_row) >= back_.size()) return;
  const int d = back_[static_cast<std::size_t>(dataset_row)];
  if (d < 0 || PassesFilter(dataset_row)) return;
  beginRemoveRows(QModelIndex(), d, d);
  // The view is told of exactly one removed row. Every display row after d shifts up one in back_.
  order_.erase(order_.begin() + d);
  back_[static_cast<std::size_t>(dataset_row)] = -1;
  for (std::int32_t& b : back_)
    if (b > d) --b;
  endRemoveRows();
  emit OrderRebuilt();
  // The current record may have been the one removed, so its display row is re-reported (possibly
  // -1).
  emit CurrentRowChanged(CurrentDisplayRow());
}

// ---- user sort ----------------------------------------------------------------

void BandedModel::SetUserSort(std::vector<SortKey> keys) {
  // Keys for columns outside the list are dropped silently.
  std::erase_if(keys, [&](const SortKey& k) { return k.column < 0 || k.column >= ColumnCount(); });
  user_sort_ = std::move(keys);
  Rebuild();
}

void BandedModel::ClickSort(int column, bool add) {
  if (column < 0 || column >= ColumnCount() || !columns_[static_cast<std::size_t>(column)].sortable) return;
  // Example, with a sort of [A ascending]: clicking A alone makes [A descending]; clicking B alone
  // makes [B ascending]; add-clicking B makes [A ascending, B ascending]; add-clicking A makes [A
  // descending].
  std::vector<SortKey> keys = user_sort_;
  const auto it = std::find_if(keys.begin(), keys.end(), [&](const SortKey& k) { return k.column == column; });
  if (add) {
    if (it != keys.end()) it->descending = !it->descending;
    else keys.push_back({column, false});
  } else {
    // A plain click only flips direction when the column is the sole key. Otherwise it restarts
    // ascending.
    const bool again = it != keys.end() && keys.size() == 1;
    keys = {{column, again ? !it->descending : false}};
  }
  SetUserSort(std::move(keys));
}

int BandedModel::TotalCount() const {
  // Counts all dataset records, filtered or not; DisplayCount is the shown count.
  return dataset_ != nullptr && dataset_->Active() ? dataset_->RecordCount() : 0;
}

// ---- order --------------------------------------------------------------------

void BandedModel::BeginUpdate() { ++update_count_; }

void BandedModel::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate does nothing.
  if (update_count_ == 0) return;
  if (--update_count_ == 0 && stale_) Rebuild();
}

void BandedModel::Rebuild() {
  // Inside a bracket the rebuild is only recorded. EndUpdate, or a Destroyed event, runs it later.
  if (update_count_ > 0) {
    stale_ = true;
    return;
  }
  stale_ = false;
  beginResetModel();
  // Fields are resolved before BuildOrder, because PassesFilter and SortFields index field_index_
  // by column.
  ResolveFields();
  BuildOrder();
  endResetModel();
  emit OrderRebuilt();
  // The view is reset, so listeners get the current record's new display row.
  emit CurrentRowChanged(CurrentDisplayRow());
}

void BandedModel::BuildOrder() {
  order_.clear();
  back_.clear();
  const bool active = dataset_ != nullptr && dataset_->Active();
  const int n = active ? dataset_->RecordCount() : 0;
  // An inactive or empty dataset leaves both vectors empty and releases their memory, which
  // MemoryBytes reports.
  if (n == 0) {
    order_.shrink_to_fit();
    back_.shrink_to_fit();
    return;
  }
  order_.reserve(static_cast<std::size_t>(n));
  const bool filtered = Filtered();
  for (int r = 0; r < n; ++r) {
    // order_ starts in dataset order, and the final sort's tie-break relies on this.
    if (!filtered || PassesFilter(r)) order_.push_back(r);
  }

  // Each key column becomes dense ranks (one read per cell), so the final
  // sort compares integers.
  const std::vector<FieldKey> ranked = SortFields();
  // With no keys, or fewer than two rows, order_ stays in dataset order.
  if (!ranked.empty() && order_.size() > 1) {
    const std::size_t m = order_.size();
    const std::size_t nk = ranked.size();
    // Row-major dense ranks: keys[i * nk + k] is row i's rank in key k.
    std::vector<std::uint32_t> keys(m * nk);
    // values keeps each cell's Variant alive while its Entry holds a string_view into the text.
    // The vector is refilled for every key.
    std::vector<db::Variant> values(m);
    struct Entry {
      int cls;
      double num;
      std::string_view text;
      std::uint32_t row;
    };
    std::vector<Entry> entries(m);
    // Raw order first (bytes); then each distinct text is folded once and
    // the groups of equal values are put in reading order (case and accents
    // aside), so a column of 27 states folds 27 texts, not 100,000.
    auto raw_less = [](const Entry& a, const Entry& b) {
      if (a.cls != b.cls) return a.cls < b.cls;
      if (a.cls == 1) return a.num < b.num;
      return a.text < b.text;
    };
    struct Group {
      std::size_t begin, end;
      std::string folded;
    };
    std::vector<Group> groups;
    // Each key is ranked on its own. Rows sort by raw value, runs of equal raw values become
    // groups, and groups are reordered by folded text. Example: cells "b","a","b",null give groups
    // [null], ["a"], ["b","b"] with ranks 0, 1, 2, so the rows get 2, 1, 2, 0.
    for (std::size_t k = 0; k < nk; ++k) {
      for (std::size_t i = 0; i < m; ++i) {
        values[i] = dataset_->CellValue(order_[i], ranked[k].field);
        const db::Variant& v = values[i];
        const int cls = TypeClass(v);
        entries[i] = Entry{cls, cls == 1 ? NumberOf(v) : 0.0,
                           cls == 2 ? std::string_view(*v.text()) : std::string_view(),
                           static_cast<std::uint32_t>(i)};
      }
      // The byte sort is only a grouping step. The reading order comes from the group sort below.
      std::sort(entries.begin(), entries.end(), raw_less);
      groups.clear();
      for (std::size_t i = 0; i < m; ++i) {
        // Two adjacent entries are equal when neither is raw_less than the other, and the sort
        // places equal entries side by side.
        if (i == 0 || raw_less(entries[i - 1], entries[i])) groups.push_back({i, i + 1, {}});
        else groups.back().end = i + 1;
      }
      // Text is folded once per distinct value, not once per row.
      for (Group& g : groups)
        if (entries[g.begin].cls == 2) g.folded = FoldText(entries[g.begin].text);
      // Stable, so numbers and nulls keep the order raw_less gave them. Only text groups are
      // reordered.
      std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        const Entry& ea = entries[a.begin];
        const Entry& eb = entries[b.begin];
        if (ea.cls != eb.cls) return ea.cls < eb.cls;
        if (ea.cls != 2) return false;  // already in order
        return CompareTexts(a.folded, ea.text, b.folded, eb.text) < 0;
      });
      for (std::size_t rank = 0; rank < groups.size(); ++rank) {
        const auto r = static_cast<std::uint32_t>(rank);
        for (std::size_t i = groups[rank].begin; i < groups[rank].end; ++i)
          // Descending keys compare their ranks the other way round.
          keys[entries[i].row * nk + k] = ranked[k].descending ? UINT32_MAX - r : r;
      }
    }
    // The text views are no longer needed once ranks are stored, so the Variants are released
    // before the final sort.
    values.clear();
    values.shrink_to_fit();
    std::vector<std::uint32_t> idx(m);
    std::iota(idx.begin(), idx.end(), 0U);
    // Rows are compared key by key on the integer ranks, first key first.
    std::sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t* ka = &keys[a * nk];
      const std::uint32_t* kb = &keys[b * nk];
      for (std::size_t k = 0; k < nk; ++k) {
        if (ka[k] != kb[k]) return ka[k] < kb[k];
      }
      // idx positions follow the filtered dataset order, so the lower position is the earlier
      // dataset row.
      return a < b;  // ties keep the dataset's order
    });
    std::vector<std::int32_t> sorted(m);
    for (std::size_t i = 0; i < m; ++i) sorted[i] = order_[idx[i]];
    order_ = std::move(sorted);
  }
  order_.shrink_to_fit();
  // back_ covers every dataset row, and a filtered-out row keeps -1.
  back_.assign(static_cast<std::size_t>(n), -1);
  for (std::size_t i = 0; i < order_.size(); ++i) back_[static_cast<std::size_t>(order_[i])] = static_cast<std::int32_t>(i);
}

std::vector<BandedModel::FieldKey> BandedModel::SortFields() const {
  std::vector<FieldKey> fields;
  auto has = [&](int field) {
    return std::any_of(fields.begin(), fields.end(), [&](const FieldKey& k) { return k.field == field; });
  };
  // The user's keys first; the ranks then order what they leave tied.
  for (const SortKey& k : user_sort_) {
    const int f = FieldIndex(k.column);
    if (f >= 0 && !has(f)) fields.push_back({f, k.descending});
  }
  std::vector<std::pair<int, int>> ranked;  // (rank, field)
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    // Columns with sort_rank 0, or with no field, add no key.
    if (columns_[c].sort_rank > 0 && field_index_[c] >= 0) ranked.emplace_back(columns_[c].sort_rank, field_index_[c]);
  }
  // Pairs sort by rank, then by field index when ranks are equal. Rank keys are always ascending.
  std::stable_sort(ranked.begin(), ranked.end());
  for (const auto& r : ranked)
    if (!has(r.second)) fields.push_back({r.second, false});
  return fields;
}

void BandedModel::InsertRow(int dataset_row) {
  // Called after the dataset has already added the record, so back_ must be exactly one short of
  // the new count. Anything else (range, a missed event) falls back to a full rebuild.
  const int n = dataset_ != nullptr && dataset_->Active() ? dataset_->RecordCount() : 0;
  if (dataset_row < 0 || dataset_row >= n || back_.size() + 1 != static_cast<std::size_t>(n)) {
    Rebuild();
    return;
  }
  // The dataset's rows from dataset_row on moved down one.
  for (std::int32_t& r : order_)
    if (r >= dataset_row) ++r;
  // The new row starts hidden, and stays hidden when it fails the filter.
  back_.insert(back_.begin() + dataset_row, -1);
  if (!Filtered() || PassesFilter(dataset_row)) {
    // Rows as shown are sorted by the keys, ties in dataset order: the new
    // row goes before the first row that sorts after it.
    const std::vector<FieldKey> keys = SortFields();
    // The new row's key cells are read once, not once per comparison.
    std::vector<db::Variant> mine;
    for (const FieldKey& k : keys) mine.push_back(dataset_->CellValue(dataset_row, k.field));
    // partition_point is a binary search, so it needs order_ to hold rows in key order. The
    // predicate is true for every row that sorts before the new one, and on equal keys the new row
    // goes after lower dataset rows.
    const auto at = std::partition_point(order_.begin(), order_.end(), [&](std::int32_t r) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        int c = CompareSortKey(dataset_->CellValue(r, keys[k].field), mine[k]);
        if (keys[k].descending) c = -c;
        if (c != 0) return c < 0;
      }
      return r < dataset_row;
    });
    const int d = static_cast<int>(at - order_.begin());
    // The view hears of one inserted row at d. Every display row from d on shifts down one.
    beginInsertRows(QModelIndex(), d, d);
    order_.insert(at, dataset_row);
    for (std::int32_t& b : back_)
      if (b >= d) ++b;
    back_[static_cast<std::size_t>(dataset_row)] = d;
    endInsertRows();
  }
  emit CurrentRowChanged(CurrentDisplayRow());
}

void BandedModel::RemoveRow(int dataset_row) {
  // n is -1 when inactive, so the size check still demands that back_ be one longer than the count
  // after the removal.
  const int n = dataset_ != nullptr && dataset_->Active() ? dataset_->RecordCount() : -1;
  if (dataset_row < 0 || static_cast<std::size_t>(dataset_row) >= back_.size() ||
      back_.size() != static_cast<std::size_t>(n + 1)) {
    Rebuild();
    return;
  }
  const int d = back_[static_cast<std::size_t>(dataset_row)];
  // beginRemoveRows must precede any change to the vectors. A hidden row changes only the indices
  // and tells the view nothing.
  if (d >= 0) beginRemoveRows(QModelIndex(), d, d);
  back_.erase(back_.begin() + dataset_row);
  // The dataset's rows after dataset_row moved up one.
  for (std::int32_t& r : order_)
    if (r > dataset_row) --r;
  if (d >= 0) {
    order_.erase(order_.begin() + d);
    for (std::int32_t& b : back_)
      if (b > d) --b;
    endRemoveRows();
  }
  // Emitted even when the row was hidden, since the current record may have moved.
  emit CurrentRowChanged(CurrentDisplayRow());
}

int BandedModel::DatasetRow(int display_row) const {
  if (display_row < 0 || display_row >= DisplayCount()) return -1;
  return order_[static_cast<std::size_t>(display_row)];
}

int BandedModel::DisplayRow(int dataset_row) const {
  if (dataset_row < 0 || dataset_row >= static_cast<int>(back_.size())) return -1;
  return back_[static_cast<std::size_t>(dataset_row)];
}

int BandedModel::CurrentDisplayRow() const {
  if (dataset_ == nullptr || !dataset_->Active()) return -1;
  // Converts the 1-based RecNo to a dataset row, giving -1 when that record is filtered out.
  return DisplayRow(dataset_->RecNo() - 1);
}

std::size_t BandedModel::MemoryBytes() const {
  // Counts capacity, not size, which is why BuildOrder calls shrink_to_fit.
  return order_.capacity() * sizeof(std::int32_t) + back_.capacity() * sizeof(std::int32_t);
}

void BandedModel::OnDataEvent(db::DataEvent event, int row) {
  switch (event) {
    case db::DataEvent::Destroyed:
      dataset_ = nullptr;  // the link let go of it already
      // The bracket is dropped, so the rebuild empties the model at once instead of waiting for an
      // EndUpdate that may never come.
      update_count_ = 0;
      Rebuild();
      return;
    case db::DataEvent::DatasetChanged:
      Rebuild();
      return;
    case db::DataEvent::RowInserted:
    case db::DataEvent::RowRemoved:
      if (update_count_ > 0) {
        // The order is not patched inside a bracket, since several events may arrive before
        // EndUpdate.
        stale_ = true;  // the last EndUpdate rebuilds
      } else if (event == db::DataEvent::RowInserted) {
        InsertRow(row);
      } else {
        RemoveRow(row);
      }
      return;
    case db::DataEvent::RecordChanged: {
      if (update_count_ > 0) return;
      const int d = DisplayRow(row);
      // A changed record is repainted in place. It does not move in the order and is not
      // re-filtered until it is posted.
      if (d >= 0 && ColumnCount() > 0) {
        emit dataChanged(index(d, 0), index(d, ColumnCount() - 1));
      }
      return;
    }
    case db::DataEvent::StateChanged:
      if (update_count_ > 0) return;
      // A posted record that no longer passes the filter leaves the view now.
      if (dataset_ != nullptr && dataset_->State() == db::DatasetState::Browse) DropIfFilteredOut(dataset_->RecNo() - 1);
      // The vertical header marks only the current row, with its state, so all row headers are
      // refreshed.
      emit headerDataChanged(Qt::Vertical, 0, std::max(0, DisplayCount() - 1));
      return;
    case db::DataEvent::Scrolled:
      // row is a dataset row, and is converted to its display row for listeners.
      if (update_count_ == 0) emit CurrentRowChanged(DisplayRow(row));
      return;
  }
}

// ---- cells --------------------------------------------------------------------

db::Variant BandedModel::CellValue(int display_row, int column) const {
  const int r = DatasetRow(display_row);
  const int f = FieldIndex(column);
  // Returns a null Variant for a row outside the order or an unbound column.
  if (r < 0 || f < 0) return {};
  return dataset_->CellValue(r, f);
}

QString BandedModel::FormatCell(int dataset_row, int column) const {
  const int f = FieldIndex(column);
  if (f < 0) return {};
  const GridColumn& col = columns_[static_cast<std::size_t>(column)];
  const db::Variant v = dataset_->CellValue(dataset_row, f);
  // Null shows as empty text in every editor kind.
  if (v.IsNull()) return {};
  switch (col.editor) {
    case EditorKind::Date:
      return QString::fromStdString(v.AsDateTime().ToDateString());
    case EditorKind::DateTime:
      return QString::fromStdString(v.AsDateTime().ToDateTimeString());
    case EditorKind::CheckBox:
      // Check boxes format as "1"/"0", which is what Exact filters compare against.
      return v.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    default:
      break;
  }
  // A column's number mask wins over the field's own formatting, but only for integer and real
  // values.
  if (!col.display_format.empty() && (v.integer() != nullptr || v.real() != nullptr)) {
    return ui::LocalNumber(QString::fromStdString(db::FormatNumberMask(v.AsFloat(), col.display_format)));
  }
  const QString text = QString::fromStdString(dataset_->Fields(f).FormatValue(v));
  // Numbers are given the language's decimal and grouping marks.
  return v.integer() != nullptr || v.real() != nullptr ? ui::LocalNumber(text) : text;
}

std::optional<QString> BandedModel::ListText(int dataset_row, int column) const {
  // The list's first shown column for the stored key, as the drop-down
  // shows it; none when the list does not hold the key.
  const GridColumn& col = columns_[static_cast<std::size_t>(column)];
  const int f = FieldIndex(column);
  if (f < 0 || col.list == nullptr || !col.list->Active() || col.list_columns.empty())
    return std::nullopt;
  const db::Variant v = dataset_->CellValue(dataset_row, f);
  const db::Field* key = col.list->FindField(col.list_key);
  const db::Field* shown = col.list->FindField(col.list_columns.front().field);
  if (v.IsNull() || key == nullptr || shown == nullptr) return std::nullopt;
  // A linear scan of the list dataset. The first row whose key equals the stored value by
  // CompareValues wins.
  for (int r = 0, n = col.list->RecordCount(); r < n; ++r) {
    if (CompareValues(col.list->CellValue(r, key->Index()), v) == 0)
      return QString::fromStdString(col.list->CellText(r, shown->Index()));
  }
  return std::nullopt;
}

QString BandedModel::CellText(int display_row, int column) const {
  const int r = DatasetRow(display_row);
  if (r < 0) return {};
  return FormatCell(r, column);
}

int BandedModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : DisplayCount(); }

int BandedModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant BandedModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || dataset_ == nullptr) return {};
  const int r = DatasetRow(index.row());
  const int f = FieldIndex(index.column());
  if (r < 0 || f < 0) return {};
  const GridColumn& col = columns_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      // A check box shows no text; its state comes through CheckStateRole.
      if (col.editor == EditorKind::CheckBox) return {};
      if (col.editor == EditorKind::DropDown) {
        // A drop-down shows the list's text for the key, or the stored value when the list lacks
        // it.
        if (const std::optional<QString> shown = ListText(r, index.column())) return ui::TrValue(*shown);
      }
      return ui::TrValue(FormatCell(r, index.column()));
    case Qt::EditRole:
      // The editor gets the formatted text untranslated, as setData expects to read it back.
      return FormatCell(r, index.column());
    case Qt::CheckStateRole:
      if (col.editor != EditorKind::CheckBox) return {};
      {
        const db::Variant v = dataset_->CellValue(r, f);
        return !v.IsNull() && v.AsBoolean() ? Qt::Checked : Qt::Unchecked;
      }
    case Qt::TextAlignmentRole:
      // An explicit column alignment wins. Otherwise check boxes are centred and numeric fields
      // right-aligned.
      if (col.alignment != Qt::Alignment{}) return QVariant::fromValue(col.alignment);
      if (col.editor == EditorKind::CheckBox) return QVariant::fromValue(Qt::AlignCenter);
      return dataset_->Fields(f).IsNumeric() ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                                             : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
      return col.hint.isEmpty() ? QVariant() : QVariant(col.hint);
    default:
      return {};
  }
}

QVariant BandedModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Only the current record's row gets a vertical header, showing the dataset state.
    if (role != Qt::DisplayRole || dataset_ == nullptr || section != CurrentDisplayRow()) return {};
    switch (dataset_->State()) {
      case db::DatasetState::Edit:
        return QStringLiteral("I");
      case db::DatasetState::Insert:
        return QStringLiteral("*");
      case db::DatasetState::Browse:
        return QStringLiteral("\u25B6");
      case db::DatasetState::Inactive:
        return {};
    }
    return {};
  }
  // Horizontal headers give the translated caption and, when set, the translated hint.
  if (section < 0 || section >= ColumnCount()) return {};
  const GridColumn& col = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return ui::Tr(col.caption);
  if (role == Qt::ToolTipRole && !col.hint.isEmpty()) return ui::Tr(col.hint);
  return {};
}

Qt::ItemFlags BandedModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const GridColumn& col = columns_[static_cast<std::size_t>(index.column())];
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  if (col.focusable) f |= Qt::ItemIsSelectable;
  const int field = FieldIndex(index.column());
  // A cell is writable only when both the column and the field allow it.
  const bool writable = field >= 0 && !col.read_only && !dataset_->Fields(field).ReadOnly();
  if (col.editor == EditorKind::CheckBox) {
    if (writable) f |= Qt::ItemIsUserCheckable;
  } else if (writable || (col.editor == EditorKind::ButtonText && field >= 0)) {
    // A read-only picker column still opens its editor for the button.
    f |= Qt::ItemIsEditable;
  }
  return f;
}

bool BandedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (dataset_ == nullptr || !index.isValid()) return false;
  const int r = DatasetRow(index.row());
  const int field = FieldIndex(index.column());
  if (r < 0 || field < 0) return false;
  const GridColumn& col = columns_[static_cast<std::size_t>(index.column())];
  // Read-only cells reject every write, including a ButtonText cell that flags() marks editable.
  if (col.read_only || dataset_->Fields(field).ReadOnly()) return false;
  db::Variant v;
  if (role == Qt::CheckStateRole) {
    if (col.editor != EditorKind::CheckBox) return false;
    // Check boxes store integer 1 or 0.
    v = db::Variant(std::int64_t{value.toInt() == Qt::Checked ? 1 : 0});
  } else if (role == Qt::EditRole) {
    const QString text = value.toString();
    if (col.editor == EditorKind::Date || col.editor == EditorKind::DateTime) {
      // Empty or blank text leaves v null, which clears the field.
      if (!text.trimmed().isEmpty()) {
        const auto d = db::DateTime::ParseBrazilian(text.trimmed().toStdString());
        // Invalid input throws, and the dataset has not been touched yet.
        if (!d) throw std::runtime_error(
            QString::fromStdString(ToolkitText("EditInvalidDate", "'%1' não é uma data válida")).arg(text).toStdString());
        // A Date column stores only the date part of what was parsed.
        v = db::Variant(col.editor == EditorKind::Date ? d->DateOnly() : *d);
      }
    } else if (col.editor == EditorKind::Number && !text.trimmed().isEmpty()) {
      // Typed the language's way: "1.234,56" (English "1,234.56").
      const QString t = ui::NumberForParsing(text);
      bool ok = false;
      const double d = t.toDouble(&ok);
      // "inf", "nan" and overflows read as numbers but are none.
      if (!ok || !std::isfinite(d)) throw std::runtime_error(
          QString::fromStdString(ToolkitText("EditInvalidNumber", "'%1' não é um número válido")).arg(text).toStdString());
      v = db::Variant(d);
    } else {
      // Other editors store the text as typed. The field's SetValue decides whether it fits.
      v = db::Variant(text.toStdString());
    }
  } else {
    return false;
  }
  // Moves the dataset to the edited record first, since Edit and SetValue act on the current
  // record.
  if (r != dataset_->RecNo() - 1) dataset_->SetRecNo(r + 1);
  dataset_->Edit();
  try {
    // A DatabaseError is rethrown as runtime_error naming the column's caption. The dataset stays
    // in edit mode either way.
    dataset_->Fields(field).SetValue(v);
  } catch (const db::DatabaseError&) {
    // The field's own text names the field, not the column the user sees.
    const QString caption = col.caption.isEmpty() ? QString::fromStdString(col.field) : ui::Tr(col.caption);
    throw std::runtime_error(QString::fromStdString(ToolkitText("EditInvalidValue",
                                                                "'%1' não é um valor válido para o campo \"%2\""))
                                 .arg(value.toString(), caption)
                                 .toStdString());
  }
  return true;
}

}  // namespace widgets
