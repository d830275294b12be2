/*
 * Runs a statement with parameters and reads the whole result into the loading store through
 * Loader, with declared field types overriding what the engine reports. Posted records are either
 * logged (cached updates) or written at once by RunUpdate, which binds the update object's
 * statement from the record's new and old values and requires exactly one affected row.
 * ApplyUpdates replays the log in order, CommitUpdates accepts it and records the visible order,
 * and CancelUpdates reverts to that order or to all rows read. Query and UpdateSQL each hold a
 * pointer to the other, which both sides clear on destruction or reassignment.
 */
#include "platform/db/query.h"


#include "platform/db/errors.h"

namespace db {
namespace {

// Used only in developer-facing error text; a value outside the enum gives an empty string.
const char* KindName(UpdateKind k) {
  switch (k) {
    case UpdateKind::Insert: return "insert";
    case UpdateKind::Modify: return "modify";
    case UpdateKind::Delete: return "delete";
  }
  return "";
}

// The same, as a user reads it.
const char* KindCaption(UpdateKind k) {
  switch (k) {
    case UpdateKind::Insert: return "inclusão";
    case UpdateKind::Modify: return "alteração";
    case UpdateKind::Delete: return "exclusão";
  }
  return "";
}

// Null values still carry the parameter type of the field. Any field type other than Float,
// Integer or DateTime binds as a string.
void BindTyped(Param& p, FieldType type, const Variant& v) {
  switch (type) {
    case FieldType::Float:
      if (v.IsNull()) p.SetNull(ParamType::Float);
      else p.SetFloat(v.AsFloat());
      break;
    case FieldType::Integer:
      if (v.IsNull()) p.SetNull(ParamType::Integer);
      else p.SetInteger(v.AsInteger());
      break;
    case FieldType::DateTime:
      if (v.IsNull()) p.SetNull(ParamType::DateTime);
      else p.SetDateTime(v.AsDateTime());
      break;
    default:
      if (v.IsNull()) p.SetNull(ParamType::String);
      else p.SetString(v.AsString());
      break;
  }
}

// Reads a result set straight into the row store.
class Loader : public RowSink {
 public:
  Loader(RowStore& store, const std::vector<ColumnDesc>& declared)
      : store_(store), declared_(declared) {}
  // A declared column matched by name without case replaces the engine's type and size. A type
  // still Unknown becomes String, so every store column gets a kind.
  void BeginColumns(const std::vector<ColumnDesc>& columns) override {
    columns_ = columns;
    std::vector<FieldType> types;
    types.reserve(columns.size());
    for (auto& c : columns_) {
      for (const ColumnDesc& d : declared_) {
        if (SameName(d.name, c.name)) {
          c.type = d.type;
          c.size = d.size;
        }
      }
      if (c.type == FieldType::Unknown) c.type = FieldType::String;
      types.push_back(c.type);
    }
    store_.Reset(types);
    got_columns_ = true;
  }
  void BeginRow() override { store_.BeginRow(); }
  // Nothing is stored: a column left unset in a row reads as null from the RowStore.
  void Null(int) override {}
  void Integer(int c, std::int64_t v) override { store_.SetInteger(static_cast<std::size_t>(c), v); }
  void Float(int c, double v) override { store_.SetFloat(static_cast<std::size_t>(c), v); }
  void Text(int c, std::string_view v) override { store_.SetText(static_cast<std::size_t>(c), v); }
  void Date(int c, DateTime v) override { store_.SetDate(static_cast<std::size_t>(c), v); }
  void EndRow() override {}

  const std::vector<ColumnDesc>& columns() const { return columns_; }
  bool got_columns() const { return got_columns_; }

 private:
  RowStore& store_;
  const std::vector<ColumnDesc>& declared_;
  std::vector<ColumnDesc> columns_;
  bool got_columns_ = false;
};

}  // namespace

// ---- UpdateSQL ------------------------------------------------------------------

UpdateSQL::~UpdateSQL() {
  // Clears the link only when the query still points at this object, since another update object
  // may have replaced it.
  if (query_ && query_->update_ == this) query_->update_ = nullptr;
}

// Modify, and any value outside the enum, falls through to ModifySQL.
SqlLines& UpdateSQL::SQL(UpdateKind kind) {
  switch (kind) {
    case UpdateKind::Insert: return InsertSQL;
    case UpdateKind::Delete: return DeleteSQL;
    case UpdateKind::Modify: break;
  }
  return ModifySQL;
}

void UpdateSQL::Apply(UpdateKind kind) {
  if (!query_) throw DatabaseError("Update object is not attached to a query");
  Query& q = *query_;
  q.CheckActive();
  if (q.IsEmpty()) throw DatabaseError("Não há registro para esta operação.");
  q.RunUpdate(kind, [&](int i) { return q.Fields(i).Value(); },
              [&](int i) { return q.Fields(i).OldValue(); });
}

// ---- Query ----------------------------------------------------------------------

Query::Query() {
  // The parameter list is rebuilt on the next GetParams, so values bound before the text changed
  // are lost.
  sql_.SetOnChange([this] {
    params_dirty_ = true;
    if (Active()) Close();
  });
}

Query::~Query() {
  // Events belong to the owner, which may be going away too.
  BeforeClose = nullptr;
  try {
    Close();
  } catch (...) {
  }
  if (update_ && update_->query_ == this) update_->query_ = nullptr;
}

void Query::SetDatabaseName(std::string name) {
  if (Active()) Fail("cannot change the database name of an open query");
  database_name_ = std::move(name);
}

Params& Query::GetParams() {
  // Parameters come fresh from the names in the text, without values.
  if (params_dirty_) {
    params_.Clear();
    for (const auto& n : ParamNames(sql_.Text())) params_.Add(n);
    params_dirty_ = false;
  }
  return params_;
}

Connection& Query::GetConnection() const {
  if (database_name_.empty()) Fail("no database name");
  Connection* c = Connection::Find(database_name_);
  if (!c) Fail("Database '" + database_name_ + "' not found");
  return *c;
}

void Query::CheckParamsBound() {
  for (const Param& p : GetParams())
    if (!p.bound) Fail("No value for parameter '" + p.name + "'");
}

// Order matters: the connection comes first, then the parameter check (which also refreshes
// params_ through GetParams before Execute reads params_ directly), then the fetch.
void Query::Open() {
  if (Active()) return;
  if (sql_.Empty()) Fail("No SQL statement available");
  Connection& c = GetConnection();
  c.EnsureConnected();
  CheckParamsBound();
  Loader loader(LoadingStore(), declared_);
  try {
    c.Execute(sql_.Text(), params_, &loader);
  } catch (...) {
    // No partial rows stay in the store after a failed fetch.
    LoadingStore().Clear();
    throw;
  }
  // A statement that yields no columns, such as an INSERT run through Open, is refused and its
  // store cleared.
  if (!loader.got_columns() || loader.columns().empty()) {
    LoadingStore().Clear();
    Fail("The statement returned no result set");
  }
  LoadingStore().Finish();
  SetFieldList(loader.columns());
  // A fresh read shows every row and has no log and no committed order, so CancelUpdates falls
  // back to ShowAllLoaded.
  ShowAllLoaded();
  ClearLog();
  committed_order_.clear();
  has_committed_order_ = false;
  conn_ = &c;
  // Paired with UnregisterDataset in Close; conn_ remembers which connection to unregister from.
  c.RegisterDataset(this);
  FinishOpen();
}

void Query::Close() {
  if (!Active()) return;
  Dataset::Close();
  ClearLog();
  committed_order_.clear();
  committed_order_.shrink_to_fit();
  has_committed_order_ = false;
  if (conn_) conn_->UnregisterDataset(this);
  conn_ = nullptr;
}

void Query::ExecSQL() {
  if (sql_.Empty()) Fail("No SQL statement available");
  Connection& c = GetConnection();
  c.EnsureConnected();
  CheckParamsBound();
  // rows_affected_ changes only when Execute returns; a throwing statement leaves the previous
  // count.
  rows_affected_ = c.Execute(sql_.Text(), params_, nullptr);
}

void Query::DeclareField(std::string name, FieldType type, int size) {
  for (ColumnDesc& d : declared_) {
    if (SameName(d.name, name)) {
      d.type = type;
      d.size = size;
      return;
    }
  }
  // Declaring an existing name again replaces its type and size instead of adding a duplicate.
  declared_.push_back({std::move(name), type, size});
}

void Query::SetCachedUpdates(bool on) {
  if (on == cached_) return;
  // Turning cached updates off with a non-empty log is refused, since those entries would never be
  // written.
  if (!on && UpdatesPending()) Fail("cached updates are pending");
  cached_ = on;
}

void Query::SetUpdateObject(UpdateSQL* u) {
  // Detaches the previous update object, then takes `u` away from any other query, so an UpdateSQL
  // serves one query at a time.
  if (update_ && update_->query_ == this) update_->query_ = nullptr;
  update_ = u;
  if (u) {
    if (u->query_ && u->query_ != this) u->query_->update_ = nullptr;
    u->query_ = this;
  }
}

template <typename NewFn, typename OldFn>
void Query::RunUpdate(UpdateKind kind, NewFn new_value, OldFn old_value) {
  if (!update_) Fail("Cannot modify a query without an update object");
  const SqlLines& lines = update_->SQL(kind);
  if (lines.Empty()) Fail(std::string("The update object has no ") + KindName(kind) + " statement");
  const std::string text = lines.Text();
  Params ps;
  for (const std::string& name : ParamNames(text)) {
    const Field* f = nullptr;
    bool old = false;
    // ":OLD_X" binds the old value of field X when X exists; otherwise the whole name is looked
    // up, so a field really named OLD_X still binds. The name ":OLD_" alone is not treated as a
    // prefix.
    if (name.size() > 4 && SameName(std::string_view(name).substr(0, 4), "OLD_")) {
      f = FindField(std::string_view(name).substr(4));
      old = f != nullptr;
    }
    if (!f) f = FindField(name);
    if (!f)
      Fail("Parameter '" + name + "' of the " + KindName(kind) +
           " statement names no field of the query");
    BindTyped(ps.Add(name), f->DataType(), old ? old_value(f->Index()) : new_value(f->Index()));
  }
  // Zero rows usually means another session changed or deleted the record, and more than one means
  // the WHERE clause matched several rows; both throw.
  const std::int64_t n = GetConnection().Execute(text, ps, nullptr);
  // Reaches users (a rule changed or deleted by another session meanwhile).
  // Said as the system's own message: the query's name means nothing to a user.
  if (n != 1)
    throw DatabaseError(std::string("O registro não foi gravado: a ") + KindCaption(kind) + " atingiu " +
                        std::to_string(n) + " registros em vez de 1. Ele pode ter sido alterado ou "
                        "excluído por outro usuário.");
}

Query::LogEntry* Query::FindLog(std::uint32_t rec) {
  const auto it = log_at_.find(rec);
  return it == log_at_.end() ? nullptr : &log_[it->second];
}

// Overwrites any earlier mapping for the record; callers check FindLog first.
void Query::AddLog(std::uint32_t rec, UpdateKind kind) {
  log_at_[rec] = log_.size();
  log_.push_back({rec, kind});
}

void Query::ClearLog() {
  log_.clear();
  log_at_.clear();
}

// With cached updates, the first post of a record fixes its log kind: a record inserted and then
// modified stays an Insert. Returns false because nothing was written yet. An insert written at
// once has no old values, so OLD_ parameters bind null.
bool Query::StoreRecord(std::uint32_t rec, bool inserted, const std::vector<Variant>& values) {
  if (cached_) {
    if (!FindLog(rec)) AddLog(rec, inserted ? UpdateKind::Insert : UpdateKind::Modify);
    return false;
  }
  RunUpdate(inserted ? UpdateKind::Insert : UpdateKind::Modify,
            [&](int i) { return values[static_cast<std::size_t>(i)]; },
            [&](int i) { return inserted ? Variant() : RecOld(rec, i); });
  return true;
}

// With cached updates, an Insert still in the log is never written: its entry is erased and
// log_at_ rebuilt, because erasing shifts the later indices. A Modify entry becomes a Delete, and
// an unlogged record gets a new Delete entry.
void Query::RemoveRecord(std::uint32_t rec) {
  if (cached_) {
    if (LogEntry* e = FindLog(rec)) {
      if (e->kind == UpdateKind::Insert) {
        std::erase_if(log_, [rec](const LogEntry& x) { return x.rec == rec; });
        log_at_.clear();
        for (std::size_t i = 0; i < log_.size(); ++i) log_at_[log_[i].rec] = i;
        DropPosted(rec);
      } else {
        e->kind = UpdateKind::Delete;
      }
    } else {
      AddLog(rec, UpdateKind::Delete);
    }
    return;
  }
  RunUpdate(UpdateKind::Delete, [&](int i) { return RecValue(rec, i); },
            [&](int i) { return RecOld(rec, i); });
  DropPosted(rec);
}

// The log is only read here; CommitUpdates clears it.
void Query::ApplyUpdates() {
  CheckActive();
  if (!cached_) Fail("ApplyUpdates needs cached updates");
  CheckBrowseMode();
  for (const LogEntry& e : log_) {
    const std::uint32_t rec = e.rec;
    RunUpdate(e.kind, [&](int i) { return RecValue(rec, i); },
              [&](int i) { return e.kind == UpdateKind::Insert ? Variant() : RecOld(rec, i); });
  }
}

// Deleted records are dropped and the others accepted, so their posted values become the "as read"
// values. The visible order is saved for a later CancelUpdates.
void Query::CommitUpdates() {
  if (!Active()) return;
  for (const LogEntry& e : log_) {
    if (e.kind == UpdateKind::Delete) {
      DropPosted(e.rec);
    } else {
      AcceptPosted(e.rec);
    }
  }
  ClearLog();
  committed_order_ = VisibleOrder();
  has_committed_order_ = true;
}

std::vector<Query::PendingUpdate> Query::PendingUpdates() const {
  std::vector<PendingUpdate> out;
  out.reserve(log_.size());
  for (const LogEntry& e : log_) {
    // Values and old values are indexed by field; an insert's old values are all null.
    PendingUpdate u{e.kind, {}, {}};
    for (int i = 0; i < FieldCount(); ++i) {
      u.values.push_back(RecValue(e.rec, i));
      u.old_values.push_back(e.kind == UpdateKind::Insert ? Variant() : RecOld(e.rec, i));
    }
    out.push_back(std::move(u));
  }
  return out;
}

void Query::CancelUpdates() {
  if (!Active()) return;
  // Cancel first abandons any edit in progress, even when the log is empty.
  Cancel();
  if (log_.empty()) return;
  for (const LogEntry& e : log_) {
    // Inserted records are dropped; modified and deleted ones are reverted to their old values.
    if (e.kind == UpdateKind::Insert) {
      DropPosted(e.rec);
    } else {
      RevertPosted(e.rec);
    }
  }
  ClearLog();
  if (has_committed_order_) {
    SetVisibleOrder(committed_order_);
  } else {
    ShowAllLoaded();
  }
  OrderChanged(true);
}

}  // namespace db
