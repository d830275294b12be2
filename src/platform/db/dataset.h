#pragma once
// The data-aware dataset: a current record, states, navigation, editing and
// the events that windows hang their rules on. Query and MemTable derive
// from it and decide only where records come from and where posts go.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/row_store.h"
#include "platform/db/variant.h"

namespace db {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// What views hear about. Row is the 0-based visible row, -1 when not tied
// to one row.
enum class DataEvent {
  RecordChanged,   // values of one row changed (typing, post, cancel)
  RowInserted,     // one row added at `row` (insert, append); the rows after it moved down one
  RowRemoved,      // the row at `row` went (delete, cancelled insert); the rows after it moved up one
  DatasetChanged,  // opened, closed, filtered, reordered, many rows changed: re-read all
  StateChanged,    // browse / edit / insert / inactive
  Scrolled,        // the current record moved
  Destroyed,       // the dataset is going away: drop every pointer to it
};

enum LocateOption : unsigned { kLoCaseInsensitive = 1, kLoPartialKey = 2 };

class Dataset {
 public:
  using Event = std::function<void(Dataset&)>;
  using Observer = std::function<void(DataEvent, int row)>;

  Dataset();
  virtual ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // Component name, used in error texts ("Q_ICMS").
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Events: replaceable; assign nullptr to detach.
  Event OnNewRecord, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost,
      AfterCancel, BeforeDelete, AfterDelete, AfterOpen, AfterScroll, BeforeClose;

  virtual void Open() = 0;
  virtual void Close();
  bool Active() const { return state_ != DatasetState::Inactive; }
  DatasetState State() const { return state_; }
  bool Editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
  // A field was set since the record entered edit or insert (values set in
  // OnNewRecord do not count).
  bool Modified() const { return modified_; }

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& Fields(int i) const { return *fields_.at(static_cast<std::size_t>(i)); }
  Field* FindField(std::string_view name) const;
  Field& FieldByName(std::string_view name) const;  // "Field 'X' not found"

  // Navigation. Moving while editing posts a modified record and cancels an
  // unmodified one first.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);  // returns the distance moved
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return order_.empty(); }
  int RecordCount() const { return static_cast<int>(order_.size()); }
  int RecNo() const { return pos_ + 1; }  // 1-based; 0 when empty or inactive
  void SetRecNo(int recno);
  // Fields are ";"-separated; one value per field.
  bool Locate(std::string_view fields, const std::vector<Variant>& values,
              unsigned options = 0);
  bool Locate(std::string_view field, const Variant& value, unsigned options = 0) {
    return Locate(field, std::vector<Variant>{value}, options);
  }
  // Stable identity of the current record, valid while the dataset is open.
  using Bookmark = std::uint32_t;
  Bookmark GetBookmark() const;
  bool BookmarkValid(Bookmark b) const;
  void GotoBookmark(Bookmark b);

  // Editing.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();  // what moving away does

  // Copies each field of the current record of `source` that has a
  // namesake here into this dataset's current record (which must be in edit
  // or insert); fields without a namesake keep their values.
  void CopyFieldsFrom(const Dataset& source);

  // Views.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ > 0; }
  // Prefer ObserverLink, which detaches by itself.
  int AddObserver(Observer o);
  void RemoveObserver(int id);
  // Values of any visible row without moving (the grid's way of reading).
  Variant CellValue(int row, int field) const;
  std::string CellText(int row, int field) const;

  // Used by Field.
  Variant CurrentValue(int field) const;
  Variant CurrentOldValue(int field) const;
  void SetCurrentValue(int field, Variant v);

 protected:
  // Where a posted record goes. `inserted` is true for a new record.
  // Returns true when `values` are now what the database holds (they become
  // the values as read). Throwing keeps the record in edit or insert.
  virtual bool StoreRecord(std::uint32_t rec, bool inserted,
                           const std::vector<Variant>& values) = 0;
  // Removal of a posted record; throwing keeps it.
  virtual void RemoveRecord(std::uint32_t rec) = 0;
  // Visible-order bookkeeping for subclasses keeping other lists.
  virtual void RecordAdded(std::size_t /*pos*/, std::uint32_t /*rec*/) {}
  virtual void RecordDropped(std::uint32_t /*rec*/) {}

  // For subclasses: field list and record storage.
  void ClearFields();
  // Keeps an existing Field of the same name (its display format and
  // flags) when the type matches; fields not named are destroyed.
  void SetFieldList(const std::vector<ColumnDesc>& columns);
  Field& AddField(std::string name, FieldType type, int size);

  // Record storage. A record is identified by a number: records a subclass
  // loads are the rows of the row store; a record posted since has its values
  // as posted and as last committed in an overlay, which wins over the store.
  // The visible order lists the records the cursor walks.
  RowStore& LoadingStore() { return store_; }  // filled by a subclass's Open only
  const std::vector<std::uint32_t>& VisibleOrder() const { return order_; }
  // Replaces the visible order; follow with OrderChanged unless opening.
  void SetVisibleOrder(std::vector<std::uint32_t> order) { order_ = std::move(order); }
  void ShowAllLoaded();  // every loaded record, in load order
  // The record's posted values are forgotten: a loaded record shows its
  // values as read again, a record inserted since is gone.
  void DropPosted(std::uint32_t rec) { overlay_.erase(rec); }
  void DropAllPosted() { overlay_.clear(); }
  void AcceptPosted(std::uint32_t rec);  // the values as posted become the committed ones
  void RevertPosted(std::uint32_t rec);  // back to the values last committed
  std::size_t StorageBytes() const { return store_.BytesUsed() + order_.capacity() * 4; }

  Variant RecValue(std::uint32_t rec, int field) const;
  Variant RecOld(std::uint32_t rec, int field) const;
  std::uint32_t NewRecordId();

  // Puts the dataset in browse at the first record after the subclass
  // loaded records and fields, then AfterOpen (and AfterScroll).
  void FinishOpen();
  // Drops records, log-free state; leaves fields. Used by Close.
  void DropRecords();
  // After order_ was replaced (filter change, cancelled updates): goes to
  // the first record, or keeps the current position where it still exists.
  void OrderChanged(bool keep_position = false);
  void Notify(DataEvent ev, int row = -1);
  [[noreturn]] void Fail(const std::string& message) const;
  void CheckActive() const;

 private:
  void GoTo(int pos, bool fire_scroll = true);
  void BeginInsert(bool append);
  void DiscardEdit();
  void SetState(DatasetState s);

  // A posted record's values as posted and as last committed, each kept
  // only where it differs from the record's base: its row of the store, or
  // nulls for a record inserted since. A post that changes one field of a
  // loaded record keeps that field alone.
  using Changes = std::vector<std::pair<int, Variant>>;
  struct Overlay {
    Changes cur;
    Changes old;
  };
  Variant BaseValue(std::uint32_t rec, int field) const;
  static const Variant* Find(const Changes& changes, int field);
  RowStore store_;
  std::unordered_map<std::uint32_t, Overlay> overlay_;
  std::uint32_t next_rec_ = 0;
  std::vector<std::uint32_t> order_;  // visible records

  std::string name_;
  std::vector<std::unique_ptr<Field>> fields_;
  DatasetState state_ = DatasetState::Inactive;
  int pos_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  std::vector<Variant> buf_;   // edit buffer of the current record
  int prev_pos_ = -1;          // current record before an insert
  int disable_count_ = 0;
  int next_observer_ = 1;
  std::vector<std::pair<int, Observer>> observers_;
};

// An observer attached to a dataset for as long as the link lives. Destroying
// or reassigning the link detaches the observer; when the dataset goes first
// the link notices (before the observer hears Destroyed) and never touches it
// again. Move-only; a default link is attached to nothing.
class ObserverLink {
 public:
  ObserverLink() = default;
  ObserverLink(Dataset& dataset, Dataset::Observer observer);
  ~ObserverLink() { Reset(); }
  ObserverLink(ObserverLink&& other) noexcept = default;
  ObserverLink& operator=(ObserverLink&& other) noexcept;
  ObserverLink(const ObserverLink&) = delete;
  ObserverLink& operator=(const ObserverLink&) = delete;

  // Detaches now; the link is then attached to nothing.
  void Reset();
  // The dataset observed, or null (never linked, reset, or destroyed).
  Dataset* Linked() const { return state_ ? state_->dataset : nullptr; }

 private:
  struct State {
    Dataset* dataset = nullptr;
    int id = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace db
