#include "platform/db/memtable.h"

#include <algorithm>
#include <charconv>

#include "platform/db/errors.h"
#include "platform/db/text.h"

namespace db {
namespace {

}  // namespace

// Virtual dispatch from a destructor stops at this class, so this runs MemTable::Close, which also
// clears all_.
MemTable::~MemTable() {
  BeforeClose = nullptr;
  Close();
}

void MemTable::AddFieldDef(std::string name, FieldType type, int size, std::string display_format) {
  defs_.push_back({std::move(name), type, size, std::move(display_format)});
}

// An in-memory table: fields come from the definitions, posts are always accepted, and all_ keeps
// every record in table order while the visible order may be a filtered subset of it. Calling this
// on an active table closes it and starts over empty.
void MemTable::CreateDataSet() {
  if (defs_.empty()) Fail("No field definitions");
  for (std::size_t i = 0; i < defs_.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(defs_[i].name, defs_[j].name)) Fail("Duplicate field name '" + defs_[i].name + "'");
  if (Active()) Close();
  std::vector<ColumnDesc> cols;
  for (const FieldDef& d : defs_) cols.push_back({d.name, d.type, d.size});
  SetFieldList(cols);
  // Formats from the definitions override any format kept by SetFieldList for a field of the same
  // name.
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (!defs_[i].display_format.empty())
      Fields(static_cast<int>(i)).SetDisplayFormat(defs_[i].display_format);
  DropRecords();
  all_.clear();
  FinishOpen();
}

void MemTable::Open() {
  if (!Active()) CreateDataSet();
}

void MemTable::Close() {
  if (!Active()) return;
  Dataset::Close();
  all_.clear();
}

void MemTable::EmptyDataSet() {
  CheckActive();
  // Cancel comes first so no edit buffer survives the records it belongs to; the table has no
  // loaded rows, so dropping the posted values removes every record.
  Cancel();
  DropAllPosted();
  all_.clear();
  SetVisibleOrder({});
  OrderChanged();
}

// There is no database behind the table, so the posted values always become the committed ones.
bool MemTable::StoreRecord(std::uint32_t, bool, const std::vector<Variant>&) { return true; }

void MemTable::RemoveRecord(std::uint32_t rec) { DropPosted(rec); }

// pos is where rec now sits in the visible order. With visible [3,9,7] after inserting 9 at pos 1
// and all_ [3,5,7], 9 goes before 7, giving [3,5,9,7]; when the following record is absent from
// all_, find returns end and rec is appended.
void MemTable::RecordAdded(std::size_t pos, std::uint32_t rec) {
  // Keep table order: before the record that follows it in the visible order.
  const std::vector<std::uint32_t>& order = VisibleOrder();
  if (pos + 1 < order.size()) {
    auto it = std::find(all_.begin(), all_.end(), order[pos + 1]);
    all_.insert(it, rec);
  } else {
    all_.push_back(rec);
  }
}

void MemTable::RecordDropped(std::uint32_t rec) { std::erase(all_, rec); }

// Accepts exactly one FIELD = value; a quote inside a quoted value is doubled ('O''Neil' gives
// O'Neil), a lone one is rejected. Unquoted values must parse entirely as a double, with an
// optional leading '+'.
MemTable::Condition MemTable::Parse(const std::string& text) {
  const auto bad = [&]() -> DatabaseError {
    return DatabaseError("Filter '" + text +
                         "' is not of the form FIELD = value (a number or a quoted text)");
  };
  const auto eq = text.find('=');
  if (eq == std::string::npos) throw bad();
  const std::string_view name = Trim(std::string_view(text).substr(0, eq));
  std::string_view value = Trim(std::string_view(text).substr(eq + 1));
  if (!IsPlainIdentifier(name) || value.empty()) throw bad();
  Condition c;
  c.field = std::string(name);
  const char q = value.front();
  if (q == '\'' || q == '"') {
    if (value.size() < 2 || value.back() != q) throw bad();
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == q) {
        if (i + 2 < value.size() && value[i + 1] == q) ++i;
        else throw bad();
      }
      out.push_back(value[i]);
    }
    c.value = Variant(std::move(out));
  } else {
    if (value.front() == '+') value.remove_prefix(1);
    double d = 0;
    const auto res = std::from_chars(value.data(), value.data() + value.size(), d);
    if (res.ec != std::errc() || res.ptr != value.data() + value.size()) throw bad();
    c.value = Variant(d);
  }
  return c;
}

void MemTable::ApplyFilter(const Condition* cond) {
  // Any pending edit is posted or cancelled before the visible order is replaced.
  CheckBrowseMode();
  if (!cond) {
    SetVisibleOrder(all_);
    OrderChanged();
    return;
  }
  const Field& f = FieldByName(cond->field);
  // Text fields compare the key as text, exactly; numeric and date fields compare numerically
  // after converting the key with the field, and null or text record values never match.
  const bool text = !(f.IsNumeric() || f.DataType() == FieldType::DateTime);
  const Variant key = text ? Variant(cond->value.AsString()) : f.Convert(cond->value);
  std::vector<std::uint32_t> visible;
  for (std::uint32_t rec : all_) {
    const Variant v = RecValue(rec, f.Index());
    if (v.IsNull()) continue;
    const bool match = text ? v.AsString() == *key.text()
                            : (!v.text() && v.AsFloat() == key.AsFloat());
    if (match) visible.push_back(rec);
  }
  SetVisibleOrder(std::move(visible));
  OrderChanged();
}

void MemTable::SetFilter(std::string text) {
  const bool empty = Trim(text).empty();
  Condition c;
  // Parsing before anything changes means a malformed filter throws and leaves the stored text and
  // the visible rows as they were.
  if (!empty) c = Parse(text);
  if (Active() && filtered_) ApplyFilter(empty ? nullptr : &c);
  filter_ = std::move(text);
}

void MemTable::SetFiltered(bool on) {
  if (Active()) {
    // A blank filter with filtering on shows every record; while inactive only the flag is stored.
    const bool use = on && !Trim(filter_).empty();
    Condition c;
    if (use) c = Parse(filter_);
    ApplyFilter(use ? &c : nullptr);
  }
  filtered_ = on;
}

}  // namespace db
