/*
 * Keeps the rows read in store_ as an unchanging base and layers a per-record overlay of changed
 * field values on top, one list for the current values and one for the old ones. Records are shown
 * through order_, a list of record ids, and pos_ indexes into it. Edit and Insert fill buf_; Post
 * folds buf_ into the overlay, keeping only values that differ from the base, and Cancel discards
 * it. Navigation first calls CheckBrowseMode, which posts a modified edit and cancels an
 * unmodified one. Observers receive DataEvent notifications except while DisableControls is
 * counting.
 */
#include "platform/db/dataset.h"

#include <algorithm>
#include <numeric>

#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/text.h"

namespace db {
namespace {

// With kLoPartialKey only the first want.size() characters are compared. Example: have "ABCD" and
// want "ab" match with partial key and case-insensitive set; without partial key the sizes differ
// and the result is false.
bool TextMatches(std::string_view have, std::string_view want, unsigned options) {
  if (options & kLoPartialKey) {
    if (have.size() < want.size()) return false;
    have = have.substr(0, want.size());
  }
  if (have.size() != want.size()) return false;
  if (!(options & kLoCaseInsensitive)) return have == want;
  return SameName(have, want);
}

// Splits on ';' and trims only spaces. The result always has at least one part, and "a; b;" gives
// "a", "b" and an empty last part.
std::vector<std::string_view> SplitNames(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    const auto semi = text.find(';');
    std::string_view part = text.substr(0, semi);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    out.push_back(part);
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

}  // namespace

Dataset::Dataset() = default;
Dataset::~Dataset() {
  // The count is reset so that Destroyed reaches observers even inside DisableControls;
  // ObserverLink relies on that event to forget the dataset.
  disable_count_ = 0;
  Notify(DataEvent::Destroyed);
}

void Dataset::Fail(const std::string& message) const {
  throw DatabaseError(name_.empty() ? message : name_ + ": " + message);
}

void Dataset::CheckActive() const {
  if (!Active()) Fail("Cannot perform this operation on a closed dataset");
}

// ---- fields -----------------------------------------------------------------

Field* Dataset::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (SameName(f->FieldName(), name)) return f.get();
  return nullptr;
}

Field& Dataset::FieldByName(std::string_view name) const {
  if (Field* f = FindField(name)) return *f;
  throw DatabaseError("Field '" + std::string(name) + "' not found");
}

void Dataset::ClearFields() { fields_.clear(); }

Field& Dataset::AddField(std::string name, FieldType type, int size) {
  if (FindField(name)) Fail("Duplicate field name '" + name + "'");
  fields_.push_back(std::make_unique<Field>(*this, std::move(name), type, size));
  // index_ is the field's position in fields_, which BaseValue and buf_ use as the column number.
  fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
  return *fields_.back();
}

// Old Field objects are reused when both name (ignoring case) and type match, so references to
// them survive a reopen with the same columns. Old fields that no column matched are destroyed
// when old goes out of scope.
void Dataset::SetFieldList(const std::vector<ColumnDesc>& columns) {
  std::vector<std::unique_ptr<Field>> old = std::move(fields_);
  fields_.clear();
  for (ColumnDesc c : columns) {
    // A repeated column name gets a suffix, so every field can be found.
    if (FindField(c.name)) {
      std::string unique;
      // Tries suffixes from 1 up until a name is free among the fields built so far; example:
      // columns ID, ID, ID become ID, ID_1, ID_2.
      for (int n = 1; FindField(unique = c.name + "_" + std::to_string(n)); ++n) {
      }
      c.name = unique;
    }
    const FieldType type = c.type == FieldType::Unknown ? FieldType::String : c.type;
    auto it = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<Field>& f) {
      // The f check skips entries already moved out, so two columns of the same name cannot take
      // the same old field.
      return f && f->type_ == type && SameName(f->name_, c.name);
    });
    if (it != old.end()) {
      (*it)->name_ = c.name;
      (*it)->size_ = c.size;
      (*it)->modified_ = false;
      fields_.push_back(std::move(*it));
    } else {
      fields_.push_back(std::make_unique<Field>(*this, c.name, type, c.size));
    }
    fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
  }
}

// ---- record values ------------------------------------------------------------

Variant Dataset::BaseValue(std::uint32_t rec, int field) const {
  // A record id beyond the stored rows, such as a newly inserted record, reads as null in every
  // field.
  if (rec < store_.Rows() && static_cast<std::size_t>(field) < store_.Columns())
    return store_.Get(rec, static_cast<std::size_t>(field));
  return Variant();
}

const Variant* Dataset::Find(const Changes& changes, int field) {
  for (const auto& [f, v] : changes)
    if (f == field) return &v;
  return nullptr;
}

Variant Dataset::RecValue(std::uint32_t rec, int field) const {
  // The emptiness test skips the map lookup when no record has changed.
  if (!overlay_.empty()) {
    auto it = overlay_.find(rec);
    if (it != overlay_.end()) {
      if (const Variant* v = Find(it->second.cur, field)) return *v;
    }
  }
  return BaseValue(rec, field);
}

Variant Dataset::RecOld(std::uint32_t rec, int field) const {
  if (!overlay_.empty()) {
    auto it = overlay_.find(rec);
    if (it != overlay_.end()) {
      if (const Variant* v = Find(it->second.old, field)) return *v;
    }
  }
  return BaseValue(rec, field);
}

std::uint32_t Dataset::NewRecordId() {
  // Ids of new records start after the stored rows and only grow until DropRecords; example: with
  // 5 stored rows the first insert gets 5 and the next gets 6.
  if (next_rec_ < store_.Rows()) next_rec_ = store_.Rows();
  return next_rec_++;
}

Variant Dataset::CurrentValue(int field) const {
  CheckActive();
  if (field < 0 || field >= FieldCount()) Fail("Field index out of range");
  if (pos_ < 0) return Variant();
  // During an edit the buffer is returned, so values not yet posted are visible.
  if (Editing()) return buf_[static_cast<std::size_t>(field)];
  return RecValue(order_[static_cast<std::size_t>(pos_)], field);
}

Variant Dataset::CurrentOldValue(int field) const {
  CheckActive();
  if (pos_ < 0) return Variant();
  // The old value never looks at the edit buffer, only at the overlay's old list or the base.
  return RecOld(order_[static_cast<std::size_t>(pos_)], field);
}

void Dataset::SetCurrentValue(int field, Variant v) {
  if (!Editing()) throw DatabaseError("Dataset not in edit or insert mode");
  Field& f = Fields(field);
  if (f.ReadOnly()) throw DatabaseError("O campo '" + f.FieldName() + "' não pode ser alterado.");
  // The value is converted to the field's type before it lands in the buffer; only blob fields
  // track modification per field.
  buf_[static_cast<std::size_t>(field)] = f.Convert(v);
  if (f.IsBlob()) f.modified_ = true;
  modified_ = true;
  Notify(DataEvent::RecordChanged, pos_);
}

Variant Dataset::CellValue(int row, int field) const {
  // Out-of-range cells give null instead of throwing, and the row being edited shows its buffer.
  if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount()) return Variant();
  if (Editing() && row == pos_) return buf_[static_cast<std::size_t>(field)];
  return RecValue(order_[static_cast<std::size_t>(row)], field);
}

std::string Dataset::CellText(int row, int field) const {
  if (field < 0 || field >= FieldCount()) return {};
  return Fields(field).FormatValue(CellValue(row, field));
}

// ---- open / close -------------------------------------------------------------

void Dataset::FinishOpen() {
  // The state is set before the notifications so observers see Browse. AfterScroll runs only if
  // AfterOpen left the dataset open with records.
  state_ = DatasetState::Browse;
  pos_ = order_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = order_.empty();
  modified_ = false;
  buf_.clear();
  Notify(DataEvent::DatasetChanged);
  Notify(DataEvent::StateChanged);
  if (AfterOpen) AfterOpen(*this);
  if (Active() && !order_.empty() && AfterScroll) AfterScroll(*this);
}

void Dataset::ShowAllLoaded() {
  // The identity order shows stored records 0 to Rows()-1 in the order they were read.
  order_.resize(store_.Rows());
  std::iota(order_.begin(), order_.end(), 0u);
}

void Dataset::AcceptPosted(std::uint32_t rec) {
  // Makes the current values the old ones; a record without an overlay is left alone.
  if (auto it = overlay_.find(rec); it != overlay_.end()) it->second.old = it->second.cur;
}

void Dataset::RevertPosted(std::uint32_t rec) {
  // Puts the old values back as the current ones; a record without an overlay is left alone.
  if (auto it = overlay_.find(rec); it != overlay_.end()) it->second.cur = it->second.old;
}

void Dataset::DropRecords() {
  store_.Clear();
  overlay_.clear();
  order_.clear();
  order_.shrink_to_fit();
  // Ids restart at 0 because the store and the overlays are emptied together.
  next_rec_ = 0;
  pos_ = -1;
  bof_ = eof_ = true;
  buf_.clear();
  modified_ = false;
}

void Dataset::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(*this);
  DropRecords();
  // Field definitions are kept; only their modified flags and the records go.
  for (auto& f : fields_) f->modified_ = false;
  state_ = DatasetState::Inactive;
  Notify(DataEvent::DatasetChanged);
  Notify(DataEvent::StateChanged);
}

void Dataset::OrderChanged(bool keep_position) {
  // Example: 10 records at pos 7 reduced to 3 with keep_position gives pos 2; without it the
  // position goes to the first record.
  pos_ = order_.empty() ? -1 : keep_position ? std::clamp(pos_, 0, RecordCount() - 1) : 0;
  bof_ = pos_ <= 0;
  eof_ = order_.empty();
  Notify(DataEvent::DatasetChanged);
  if (!order_.empty() && AfterScroll) AfterScroll(*this);
}

// ---- navigation ---------------------------------------------------------------

void Dataset::GoTo(int pos, bool fire_scroll) {
  // bof_ and eof_ are left to the callers, which set them for each kind of move.
  pos_ = pos;
  Notify(DataEvent::Scrolled, pos_);
  if (fire_scroll && AfterScroll) AfterScroll(*this);
}

void Dataset::First() {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty()) {
    bof_ = eof_ = true;
    return;
  }
  GoTo(0);
  bof_ = true;
  eof_ = false;
}

void Dataset::Last() {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty()) {
    bof_ = eof_ = true;
    return;
  }
  GoTo(RecordCount() - 1);
  bof_ = false;
  eof_ = true;
}

int Dataset::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty()) {
    bof_ = eof_ = true;
    return 0;
  }
  // Computed in long long so that a distance such as INT_MAX cannot overflow. Example: 5 records
  // at pos 3 with MoveBy(4) wants 7, stops at 4, sets eof_ and returns 1.
  const long long wanted = static_cast<long long>(pos_) + distance;
  const int target = static_cast<int>(std::clamp<long long>(wanted, 0, RecordCount() - 1));
  eof_ = distance > 0 && wanted > target;
  bof_ = distance < 0 && wanted < target;
  const int moved = target - pos_;
  if (moved != 0) GoTo(target);
  return moved;
}

void Dataset::Next() { MoveBy(1); }
void Dataset::Prior() { MoveBy(-1); }

void Dataset::SetRecNo(int recno) {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty()) return;
  // Record numbers are 1-based and clamped, so 0 or less goes to the first record and too large a
  // number to the last.
  const int target = std::clamp(recno, 1, RecordCount()) - 1;
  bof_ = eof_ = false;
  if (target != pos_) GoTo(target);
}

// Searches from the first visible record, not from the current one, and on no match the position
// is unchanged. Null matches only null. A text value on either side is compared as text, with the
// options applied; otherwise both sides are compared as floats.
bool Dataset::Locate(std::string_view fields, const std::vector<Variant>& values,
                     unsigned options) {
  CheckActive();
  const auto names = SplitNames(fields);
  if (names.size() != values.size())
    Fail("Locate on '" + std::string(fields) + "' needs " + std::to_string(names.size()) +
         " value(s), got " + std::to_string(values.size()));
  std::vector<Field*> fs;
  for (auto n : names) fs.push_back(&FieldByName(n));
  // Key values converted once, so a bad key fails clearly before any move.
  std::vector<Variant> keys;
  for (std::size_t k = 0; k < fs.size(); ++k) {
    const Field& f = *fs[k];
    const Variant& v = values[k];
    // Keys for text fields become strings, while numeric and date-time keys are converted by the
    // field so that they compare as numbers.
    if (v.IsNull() || !(f.IsNumeric() || f.DataType() == FieldType::DateTime)) {
      keys.push_back(v.IsNull() ? v : Variant(v.AsString()));
    } else {
      keys.push_back(f.Convert(v));
    }
  }
  // A pending edit is posted or cancelled only after every field and key is valid, so a Locate
  // that fails that way leaves the edit in place.
  CheckBrowseMode();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    bool match = true;
    for (std::size_t k = 0; k < fs.size() && match; ++k) {
      const Variant have = RecValue(order_[i], fs[k]->Index());
      const Variant& want = keys[k];
      if (want.IsNull() || have.IsNull()) {
        match = want.IsNull() && have.IsNull();
      } else if (want.text()) {
        match = TextMatches(have.AsString(), *want.text(), options);
      } else if (have.text()) {
        match = TextMatches(*have.text(), want.AsString(), options);
      } else {
        match = have.AsFloat() == want.AsFloat();
      }
    }
    if (match) {
      bof_ = eof_ = false;
      GoTo(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

// A bookmark is the record id, not the position, so it keeps pointing at the same record when the
// order changes.
Dataset::Bookmark Dataset::GetBookmark() const {
  CheckActive();
  if (pos_ < 0) Fail("No current record");
  return order_[static_cast<std::size_t>(pos_)];
}

bool Dataset::BookmarkValid(Bookmark b) const {
  return Active() && std::find(order_.begin(), order_.end(), b) != order_.end();
}

void Dataset::GotoBookmark(Bookmark b) {
  CheckActive();
  CheckBrowseMode();
  auto it = std::find(order_.begin(), order_.end(), b);
  if (it == order_.end()) Fail("Record not found");
  bof_ = eof_ = false;
  GoTo(static_cast<int>(it - order_.begin()));
}

// ---- editing ------------------------------------------------------------------

void Dataset::SetState(DatasetState s) {
  if (state_ == s) return;
  state_ = s;
  Notify(DataEvent::StateChanged);
}

void Dataset::CheckBrowseMode() {
  if (!Editing()) return;
  // Post can throw, for instance on a required field left null, and the dataset then stays in edit
  // mode. Cancelling an untouched insert drops the new row.
  if (modified_) Post();
  else Cancel();
}

void Dataset::Edit() {
  CheckActive();
  if (Editing()) return;
  // On an empty dataset Edit starts an insert instead.
  if (order_.empty()) {
    Insert();
    return;
  }
  if (BeforeEdit) BeforeEdit(*this);
  // BeforeEdit may itself have started an edit or emptied the position, so the state is checked
  // again.
  if (Editing() || pos_ < 0) return;
  const std::uint32_t rec = order_[static_cast<std::size_t>(pos_)];
  buf_.clear();
  for (int i = 0; i < FieldCount(); ++i) buf_.push_back(RecValue(rec, i));
  modified_ = false;
  SetState(DatasetState::Edit);
  if (AfterEdit) AfterEdit(*this);
}

void Dataset::Insert() { BeginInsert(false); }
void Dataset::Append() { BeginInsert(true); }

void Dataset::BeginInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  // prev_pos_ lets a cancelled insert return to where the cursor was. The new row goes at the
  // current position, or position 0 when the dataset is empty, and Append puts it at the end.
  prev_pos_ = pos_;
  const int pos = append ? RecordCount() : std::max(pos_, 0);
  const std::uint32_t rec = NewRecordId();
  overlay_[rec] = Overlay{};  // all null, as its base
  order_.insert(order_.begin() + pos, rec);
  RecordAdded(static_cast<std::size_t>(pos), rec);
  pos_ = pos;
  bof_ = eof_ = false;
  buf_.assign(fields_.size(), Variant());
  state_ = DatasetState::Insert;  // values set by OnNewRecord land in the buffer
  try {
    if (OnNewRecord) OnNewRecord(*this);
  } catch (...) {
    // Only a row still being inserted is discarded; OnNewRecord may already have posted or
    // cancelled it.
    if (state_ == DatasetState::Insert) DiscardEdit();
    throw;
  }
  // OnNewRecord ended the insert itself, so the rest of this setup is skipped.
  if (state_ != DatasetState::Insert) return;
  // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels an insert the
  // user never touched.
  modified_ = false;
  for (auto& f : fields_) f->modified_ = false;
  Notify(DataEvent::RowInserted, pos);
  Notify(DataEvent::StateChanged);
  if (AfterInsert) AfterInsert(*this);
  if (AfterScroll) AfterScroll(*this);
}

void Dataset::DiscardEdit() {
  const int edited = pos_;
  const bool drop = state_ == DatasetState::Insert && pos_ >= 0;
  if (drop) {
    const std::uint32_t rec = order_[static_cast<std::size_t>(pos_)];
    order_.erase(order_.begin() + pos_);
    overlay_.erase(rec);
    RecordDropped(rec);
    // Example: 3 records at pos 1, an insert at 1 gives 4 records, and cancelling it returns to
    // min(1, 2) = 1.
    pos_ = std::min(prev_pos_, RecordCount() - 1);
    if (pos_ < 0 && !order_.empty()) pos_ = 0;
    if (order_.empty()) bof_ = eof_ = true;
  }
  buf_.clear();
  modified_ = false;
  for (auto& f : fields_) f->modified_ = false;
  SetState(DatasetState::Browse);
  if (drop) Notify(DataEvent::RowRemoved, edited);
  else Notify(DataEvent::RecordChanged, pos_);
}

void Dataset::Post() {
  CheckActive();
  if (!Editing()) return;
  if (BeforePost) BeforePost(*this);
  // BeforePost may have posted or cancelled already.
  if (!Editing()) return;
  for (const auto& f : fields_)
    if (f->Required() && buf_[static_cast<std::size_t>(f->Index())].IsNull())
      throw DatabaseError("O campo '" + f->FieldName() + "' deve ser informado.");
  const std::uint32_t rec = order_[static_cast<std::size_t>(pos_)];
  // What StoreRecord returns decides whether the posted values also become the old values below.
  const bool as_read = StoreRecord(rec, state_ == DatasetState::Insert, buf_);
  Overlay& o = overlay_[rec];  // a record posted for the first time: committed = base
  o.cur.clear();
  for (int i = 0; i < FieldCount(); ++i) {
    Variant& v = buf_[static_cast<std::size_t>(i)];
    // Same type and value as the base: nothing to keep.
    const Variant base = BaseValue(rec, i);
    // Both type and value are compared, so a value equal to the base but of another type is kept,
    // while a field edited back to its base value leaves no entry.
    if (v.type() != base.type() || !(v == base)) o.cur.emplace_back(i, std::move(v));
  }
  if (as_read) o.old = o.cur;
  buf_.clear();
  modified_ = false;
  for (auto& f : fields_) f->modified_ = false;
  SetState(DatasetState::Browse);
  Notify(DataEvent::RecordChanged, pos_);
  if (AfterPost) AfterPost(*this);
}

void Dataset::Cancel() {
  CheckActive();
  if (!Editing()) return;
  DiscardEdit();
  if (AfterCancel) AfterCancel(*this);
}

void Dataset::Delete() {
  CheckActive();
  // Deleting a row that is still being inserted only cancels it.
  if (state_ == DatasetState::Insert) {
    Cancel();
    return;
  }
  if (order_.empty()) throw DatabaseError("Não há registro para esta operação.");
  if (BeforeDelete) BeforeDelete(*this);
  // BeforeDelete may have changed the state or the records, so the checks run again.
  if (state_ == DatasetState::Insert || order_.empty() || pos_ < 0) return;
  const std::uint32_t rec = order_[static_cast<std::size_t>(pos_)];
  // RemoveRecord runs before the local order changes, so if it throws the row is still shown.
  RemoveRecord(rec);
  buf_.clear();
  modified_ = false;
  const int removed = pos_;
  order_.erase(order_.begin() + pos_);
  RecordDropped(rec);
  // The cursor stays at the same index, which now holds the next record, or moves to the new last
  // record when the last one was removed.
  if (pos_ >= RecordCount()) pos_ = RecordCount() - 1;
  if (order_.empty()) bof_ = eof_ = true;
  SetState(DatasetState::Browse);
  Notify(DataEvent::RowRemoved, removed);
  if (AfterDelete) AfterDelete(*this);
  if (Active() && !order_.empty() && AfterScroll) AfterScroll(*this);
}

void Dataset::CopyFieldsFrom(const Dataset& source) {
  for (int i = 0; i < FieldCount(); ++i) {
    // Fields are matched by name, and fields with no counterpart in source are left alone.
    if (const Field* src = source.FindField(Fields(i).FieldName()))
      Fields(i).SetValue(src->Value());
  }
}

// ---- views --------------------------------------------------------------------

void Dataset::DisableControls() { ++disable_count_; }

void Dataset::EnableControls() {
  // An extra EnableControls is ignored; when the count reaches zero a single DatasetChanged is
  // sent.
  if (disable_count_ == 0) return;
  if (--disable_count_ == 0) {
    Notify(DataEvent::DatasetChanged);
  }
}

int Dataset::AddObserver(Observer o) {
  observers_.emplace_back(next_observer_, std::move(o));
  // Ids only grow, so removing one observer never affects another observer's id.
  return next_observer_++;
}

void Dataset::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& p) { return p.first == id; });
}

void Dataset::Notify(DataEvent ev, int row) {
  // EnableControls sends DatasetChanged, which covers whatever was missed.
  if (disable_count_ > 0) return;
  const auto copy = observers_;  // an observer may detach itself
  // Because the loop runs over a copy, an observer removed during this notification still receives
  // the current event.
  for (const auto& [id, fn] : copy)
    if (fn) fn(ev, row);
}

ObserverLink::ObserverLink(Dataset& dataset, Dataset::Observer observer)
    : state_(std::make_shared<State>()) {
  state_->dataset = &dataset;
  // The observer keeps only a weak reference: the dataset holds it, the link
  // owns the state.
  state_->id = dataset.AddObserver(
      [weak = std::weak_ptr<State>(state_), fn = std::move(observer)](DataEvent ev, int row) {
        if (ev == DataEvent::Destroyed) {
          // The dataset pointer is cleared before the observer runs, so a later Reset does not
          // call into the destroyed dataset.
          if (const auto state = weak.lock()) state->dataset = nullptr;
        }
        if (fn) fn(ev, row);
      });
}

ObserverLink& ObserverLink::operator=(ObserverLink&& other) noexcept {
  if (this != &other) {
    // The link's own observer is removed before it takes over the other link's state.
    Reset();
    state_ = std::move(other.state_);
  }
  return *this;
}

void ObserverLink::Reset() {
  // RemoveObserver is called only while the dataset is still alive; after Destroyed only the state
  // is dropped.
  if (state_ && state_->dataset != nullptr) state_->dataset->RemoveObserver(state_->id);
  state_.reset();
}

}  // namespace db
