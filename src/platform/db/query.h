#pragma once
// A statement with parameters whose result set is read whole into a compact
// store; posted changes go to a local log (cached updates) or straight
// through an update object.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/sql_lines.h"

namespace db {

enum class UpdateKind { Modify, Insert, Delete };

class Query;

// Insert, modify and delete statements of a query. Parameters ":FIELD" take
// the record's new value, ":OLD_FIELD" the value as read (names without case).
class UpdateSQL {
 public:
  UpdateSQL() = default;
  ~UpdateSQL();
  UpdateSQL(const UpdateSQL&) = delete;
  UpdateSQL& operator=(const UpdateSQL&) = delete;

  SqlLines InsertSQL, ModifySQL, DeleteSQL;
  SqlLines& SQL(UpdateKind kind);

  // The query this object is the update object of (null when none).
  Query* DataSet() const { return query_; }
  // Runs one statement for the current record of that query at once
  // (new values as shown, old values as read); the cache is not touched.
  void Apply(UpdateKind kind);

 private:
  friend class Query;
  Query* query_ = nullptr;
};

class Query : public Dataset {
 public:
  Query();
  ~Query() override;

  const std::string& DatabaseName() const { return database_name_; }
  void SetDatabaseName(std::string name);

  // Changing the text closes an open query and re-reads the parameters
  // (fresh, without values).
  SqlLines& SQL() { return sql_; }
  const SqlLines& SQL() const { return sql_; }
  Params& GetParams();
  Param& ParamByName(std::string_view name) { return GetParams().ByName(name); }

  // Opens the connection from its parameters when it is closed.
  void Open() override;
  // Discards cached changes not yet applied.
  void Close() override;
  void ExecSQL();
  std::int64_t RowsAffected() const { return rows_affected_; }
  // The connection named by DatabaseName (error when there is none).
  Connection& GetConnection() const;

  // Declares the type and size of a result column (matched without case),
  // overriding what the engine reports, as persistent field definitions do.
  void DeclareField(std::string name, FieldType type, int size = 0);

  bool CachedUpdates() const { return cached_; }
  void SetCachedUpdates(bool on);
  UpdateSQL* UpdateObject() const { return update_; }
  void SetUpdateObject(UpdateSQL* u);

  bool UpdatesPending() const { return !log_.empty(); }
  // Runs the log in order through the update object; on failure the log
  // stays as it was, so a retry writes the same changes.
  void ApplyUpdates();
  // Forgets the log: the records stay as posted and become "as read".
  void CommitUpdates();
  // Returns the records to what was read (or last committed).
  void CancelUpdates();
  // The changes of the log, in order: what each one writes, with the values
  // as posted and as read (null for an insert), by field index.
  struct PendingUpdate {
    UpdateKind kind;
    std::vector<Variant> values, old_values;
  };
  std::vector<PendingUpdate> PendingUpdates() const;

  // Bytes held by the rows read (for memory checks).
  std::size_t StoreBytes() const { return StorageBytes(); }

 protected:
  bool StoreRecord(std::uint32_t rec, bool inserted, const std::vector<Variant>& values) override;
  void RemoveRecord(std::uint32_t rec) override;

 private:
  friend class UpdateSQL;
  struct LogEntry {
    std::uint32_t rec;
    UpdateKind kind;
  };
  template <typename NewFn, typename OldFn>
  void RunUpdate(UpdateKind kind, NewFn new_value, OldFn old_value);
  void CheckParamsBound();
  LogEntry* FindLog(std::uint32_t rec);
  void AddLog(std::uint32_t rec, UpdateKind kind);
  void ClearLog();

  std::string database_name_;
  SqlLines sql_;
  Params params_;
  bool params_dirty_ = false;
  std::int64_t rows_affected_ = 0;
  bool cached_ = false;
  UpdateSQL* update_ = nullptr;
  Connection* conn_ = nullptr;  // while open
  std::vector<ColumnDesc> declared_;
  std::vector<LogEntry> log_;
  std::unordered_map<std::uint32_t, std::size_t> log_at_;  // record -> its entry in log_
  std::vector<std::uint32_t> committed_order_;
  bool has_committed_order_ = false;
};

}  // namespace db
