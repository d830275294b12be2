#include "platform/db/sqlite/sqlite_engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/sqlite/file_guard.h"
#include "platform/db/sqlite/sqlite_errors.h"
#include "platform/db/sqlite/translator.h"

namespace db::sqlite {
namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Cache = std::unordered_map<std::string, std::unique_ptr<const Translation>, TextHash,
                                 std::equal_to<>>;
constexpr std::size_t kCacheLimit = 4096;

// A statement kept prepared between calls, with its parameter names by
// position (without the colon): preparing a wide UPDATE cost more than
// running it, and sqlite3_bind_parameter_name walks a list per call.
struct Prepared {
  sqlite3_stmt* st = nullptr;
  std::vector<std::string> names;
  bool busy = false;  // leased to a running call
  std::uint64_t used = 0;
};
using PreparedCache = std::unordered_map<std::string, Prepared, TextHash, std::equal_to<>>;
constexpr std::size_t kPreparedLimit = 64;

std::vector<std::string> ParameterNames(sqlite3_stmt* st) {
  std::vector<std::string> names;
  const int n = sqlite3_bind_parameter_count(st);
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const char* raw = sqlite3_bind_parameter_name(st, i);
    names.emplace_back(raw ? raw + 1 : "?");
  }
  return names;
}

// A statement for one call: a cached one, reset and unbound when the call
// ends, or (when the cached one is in use by an outer call) a fresh one
// finalized at the end.
class Lease {
 public:
  explicit Lease(Prepared* cached) : cached_(cached), st_(cached->st), names_(&cached->names) {}
  Lease(sqlite3_stmt* own, std::vector<std::string> names)
      : st_(own), own_names_(std::move(names)), names_(&own_names_) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease() {
    if (!cached_) {
      sqlite3_finalize(st_);
      return;
    }
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    cached_->busy = false;
  }
  sqlite3_stmt* st() const { return st_; }
  const std::vector<std::string>& names() const { return *names_; }

 private:
  Prepared* cached_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  std::vector<std::string> own_names_;
  const std::vector<std::string>* names_ = nullptr;
};

struct StmtGuard {
  sqlite3_stmt* st = nullptr;
  ~StmtGuard() { sqlite3_finalize(st); }
};

bool Contains(std::string_view hay, std::string_view needle) {
  if (hay.size() < needle.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    bool ok = true;
    for (std::size_t k = 0; k < needle.size() && ok; ++k) ok = AsciiUpper(hay[i + k]) == needle[k];
    if (ok) return true;
  }
  return false;
}

// Declared type -> field type and size ("VARCHAR2(60)" -> String, 60).
void ColumnType(const char* decl, ColumnDesc& col) {
  if (!decl || !*decl) {
    col.type = FieldType::Unknown;
    return;
  }
  const std::string_view d(decl);
  if (Contains(d, "DATE") || Contains(d, "TIME")) {
    col.type = FieldType::DateTime;
  } else if (Contains(d, "CHAR") || Contains(d, "TEXT") || Contains(d, "CLOB")) {
    col.type = FieldType::String;
    const auto open = d.find('(');
    if (open != std::string_view::npos) {
      int n = 0;
      for (std::size_t i = open + 1; i < d.size() && d[i] >= '0' && d[i] <= '9'; ++i)
        n = n * 10 + (d[i] - '0');
      col.size = n;
    }
  } else if (Contains(d, "BLOB")) {
    col.type = FieldType::Blob;
  } else {
    col.type = FieldType::Float;  // NUMBER, INT*, REAL, FLOAT, NUMERIC ...
  }
}

bool DateText(std::string_view t) { return t.size() == 19 && DateTime::ParseCanonical(t).has_value(); }

FieldType TypeOfValue(const Variant& v) {
  switch (v.type()) {
    case VarType::Integer:
    case VarType::Float: return FieldType::Float;
    case VarType::Text: return DateText(*v.text()) ? FieldType::DateTime : FieldType::String;
    default: return FieldType::Unknown;
  }
}

Variant ValueOf(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return Variant(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return Variant();
    default: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
      return Variant(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
    }
  }
}

// Dates repeat a lot down a column; the last one parsed is kept per column.
struct DateMemo {
  char text[19] = {};
  DateTime value;
  bool valid = false;
};

void EmitText(RowSink& sink, int i, FieldType type, std::string_view text, DateMemo* memo) {
  if (type == FieldType::DateTime && text.size() == 19) {
    if (memo && memo->valid && std::memcmp(memo->text, text.data(), 19) == 0) {
      sink.Date(i, memo->value);
      return;
    }
    if (auto d = DateTime::ParseCanonical(text)) {
      if (memo) {
        std::memcpy(memo->text, text.data(), 19);
        memo->value = *d;
        memo->valid = true;
      }
      sink.Date(i, *d);
      return;
    }
  }
  sink.Text(i, text);
}

// Whole numbers travel as doubles while a double holds them exactly;
// beyond 2^53 as integers, so NUMBER's digits all come back.
void EmitInteger(RowSink& sink, int i, FieldType type, std::int64_t v) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (type == FieldType::String) {
    sink.Text(i, std::to_string(v));
  } else if (v > kExact || v < -kExact) {
    sink.Integer(i, v);
  } else {
    sink.Float(i, static_cast<double>(v));
  }
}

// One API call per value: sqlite3_column_value, then the value accessors,
// which (unlike the column accessors) take no connection mutex. The value
// is read on the connection's own thread before the next step, which is all
// the unprotected value needs.
void EmitLive(RowSink& sink, sqlite3_stmt* st, const std::vector<ColumnDesc>& cols,
              std::vector<DateMemo>& memos) {
  sink.BeginRow();
  const int n = static_cast<int>(cols.size());
  for (int i = 0; i < n; ++i) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    const FieldType type = cols[static_cast<std::size_t>(i)].type;
    switch (sqlite3_value_type(v)) {
      case SQLITE_NULL: sink.Null(i); break;
      case SQLITE_INTEGER: EmitInteger(sink, i, type, sqlite3_value_int64(v)); break;
      case SQLITE_FLOAT:
        if (type == FieldType::String) {
          sink.Text(i, Variant::FormatNumber(sqlite3_value_double(v)));
        } else {
          sink.Float(i, sqlite3_value_double(v));
        }
        break;
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const auto len = static_cast<std::size_t>(sqlite3_value_bytes(v));
        EmitText(sink, i, type, std::string_view(p ? p : "", len), &memos[static_cast<std::size_t>(i)]);
      }
    }
  }
  sink.EndRow();
}

void EmitBuffered(RowSink& sink, const std::vector<Variant>& row, const std::vector<ColumnDesc>& cols) {
  sink.BeginRow();
  for (std::size_t k = 0; k < row.size(); ++k) {
    const int i = static_cast<int>(k);
    const Variant& v = row[k];
    switch (v.type()) {
      case VarType::Null: sink.Null(i); break;
      case VarType::Integer: EmitInteger(sink, i, cols[k].type, *v.integer()); break;
      case VarType::Float:
        if (cols[k].type == FieldType::String) {
          sink.Text(i, v.AsString());
        } else {
          sink.Float(i, v.AsFloat());
        }
        break;
      default: EmitText(sink, i, cols[k].type, *v.text(), nullptr); break;
    }
  }
  sink.EndRow();
}

}  // namespace

struct SqliteEngine::Impl {
  sqlite3* db = nullptr;
  bool owns = false;
  RoutineSet routines;
  ColumnSet text_columns;
  Cache cache;
  PreparedCache prepared;
  std::uint64_t uses = 0;
  std::unique_ptr<FileGuard> file;

  ~Impl() { FinalizePrepared(); }

  void FinalizePrepared() {
    for (auto& [text, p] : prepared) sqlite3_finalize(p.st);
    prepared.clear();
  }

  // The statement for `sql`, prepared once and kept (at most
  // kPreparedLimit, the least recently used one goes first).
  Lease Acquire(const std::string& sql, const Step& step) {
    if (auto it = prepared.find(sql); it != prepared.end() && !it->second.busy) {
      it->second.busy = true;
      it->second.used = ++uses;
      return Lease(&it->second);
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      throw ErrorFromDb(db, &step);
    }
    if (!st) throw DatabaseError("ORA-00900: invalid SQL statement: empty text", "ORA-00900");
    if (prepared.count(sql)) return Lease(st, ParameterNames(st));  // the cached one is busy
    if (prepared.size() >= kPreparedLimit) {
      auto oldest = prepared.end();
      for (auto it = prepared.begin(); it != prepared.end(); ++it)
        if (!it->second.busy && (oldest == prepared.end() || it->second.used < oldest->second.used))
          oldest = it;
      if (oldest == prepared.end()) return Lease(st, ParameterNames(st));
      sqlite3_finalize(oldest->second.st);
      prepared.erase(oldest);
    }
    Prepared& p = prepared[sql];
    p.st = st;
    p.names = ParameterNames(st);
    p.busy = true;
    p.used = ++uses;
    return Lease(&p);
  }

  // Column names declared as text somewhere in the schema; comparing them
  // with a number converts the text (see text_number_comparison.cpp).
  void LoadTextColumns() {
    text_columns.clear();
    schema_version = SchemaVersion();
    StmtGuard g;
    if (sqlite3_prepare_v2(db,
                           "SELECT DISTINCT upper(p.name) FROM sqlite_schema m, pragma_table_info(m.name) p "
                           "WHERE m.type IN ('table', 'view') AND (upper(p.type) GLOB '*CHAR*' OR "
                           "upper(p.type) GLOB '*TEXT*' OR upper(p.type) GLOB '*CLOB*')",
                           -1, &g.st, nullptr) != SQLITE_OK)
      return;
    while (sqlite3_step(g.st) == SQLITE_ROW)
      text_columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(g.st, 0)));
  }

  // Reads the dotted routine names the connection holds; true when the
  // set changed (translations made with the old set are dropped).
  bool LoadRoutines() {
    RoutineSet found;
    StmtGuard g;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_function_list WHERE instr(name, '.') > 0",
                           -1, &g.st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(g.st) == SQLITE_ROW) {
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(g.st, 0)));
        for (char& c : name) c = AsciiUpper(c);
        found.insert(std::move(name));
      }
    }
    if (found == routines) return false;
    routines = std::move(found);
    LoadTextColumns();
    cache.clear();
    return true;
  }

  // The translation of `sql`, from the cache when possible. `scratch` holds
  // translations that must not be cached (they carry a secret).
  // PRAGMA schema_version when the text columns were read.
  std::int64_t schema_version = -1;

  std::int64_t SchemaVersion() {
    StmtGuard g;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &g.st, nullptr) != SQLITE_OK ||
        sqlite3_step(g.st) != SQLITE_ROW)
      return -1;
    return sqlite3_column_int64(g.st, 0);
  }

  const Translation& Get(std::string_view sql, std::unique_ptr<Translation>& scratch) {
    if (auto it = cache.find(sql); it != cache.end()) return *it->second;
    // A new statement: tables created since the text columns were read
    // count too.
    if (const std::int64_t v = SchemaVersion(); v != schema_version) {
      LoadTextColumns();
      cache.clear();
    }
    std::unique_ptr<Translation> tr;
    try {
      tr = std::make_unique<Translation>(Translate(sql, routines, &text_columns));
    } catch (const DatabaseError& e) {
      if (e.code() != "PLS-00201" || !LoadRoutines()) throw;
      tr = std::make_unique<Translation>(Translate(sql, routines, &text_columns));
    }
    if (!tr->cacheable) {
      scratch = std::move(tr);
      return *scratch;
    }
    if (cache.size() >= kCacheLimit) cache.clear();
    auto [it, _] = cache.emplace(std::string(sql), std::move(tr));
    return *it->second;
  }

  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      sqlite3_free(err);
      throw ErrorFromDb(db, nullptr);
    }
  }
  void ExecQuiet(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  void Bind(sqlite3_stmt* st, const std::vector<std::string>& names, const Params& params) {
    const int n = static_cast<int>(names.size());
    std::size_t next = 0;  // parameters usually come in statement order
    for (int i = 1; i <= n; ++i) {
      const std::string_view name = names[static_cast<std::size_t>(i - 1)];
      const Param* p = next < params.size() && SameName(params[next].name, name)
                           ? &params[next]
                           : params.Find(name);
      if (p) next = static_cast<std::size_t>(p - &params[0]) + 1;
      if (!p || !p->bound)
        throw DatabaseError("ORA-01008: not all variables bound: " + std::string(name), "ORA-01008");
      const Variant& v = p->value;
      int rc = SQLITE_OK;
      switch (v.type()) {
        case VarType::Null: rc = sqlite3_bind_null(st, i); break;
        case VarType::Integer: rc = sqlite3_bind_int64(st, i, *v.integer()); break;
        case VarType::Float: {
          const double d = *v.real();
          if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
            rc = sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(d));
          } else {
            rc = sqlite3_bind_double(st, i, d);
          }
          break;
        }
        case VarType::Text: {
          const std::string& s = *v.text();
          rc = s.empty() ? sqlite3_bind_null(st, i)
                         : sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
          break;
        }
        case VarType::DateTime: {
          const std::string s = v.date()->RoundedToSecond().ToCanonical();
          rc = sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
          break;
        }
      }
      if (rc != SQLITE_OK) throw ErrorFromDb(db, nullptr);
    }
  }

  void Fetch(sqlite3_stmt* st, const Step& step, RowSink* sink) {
    // Stepped first: a kept statement is prepared again inside its first
    // step after a schema change, and only then describes the new columns.
    int rc = sqlite3_step(st);
    const int n = sqlite3_column_count(st);
    std::vector<ColumnDesc> cols(static_cast<std::size_t>(n));
    int pending = 0;
    for (int i = 0; i < n; ++i) {
      ColumnDesc& c = cols[static_cast<std::size_t>(i)];
      const char* name = sqlite3_column_name(st, i);
      c.name = name ? name : "";
      if (static_cast<std::size_t>(i) < step.column_names.size() &&
          !step.column_names[static_cast<std::size_t>(i)].empty()) {
        c.name = step.column_names[static_cast<std::size_t>(i)];
        ColumnType(sqlite3_column_decltype(st, i), c);
        if (c.type == FieldType::Unknown) ++pending;
        continue;
      }
      bool keep = false;
      for (const auto& k : step.keep_case) keep = keep || k == c.name;
      if (!keep)
        for (char& ch : c.name) ch = AsciiUpper(ch);
      ColumnType(sqlite3_column_decltype(st, i), c);
      if (c.type == FieldType::Unknown) ++pending;
    }
    if (!sink) {
      while (rc == SQLITE_ROW) rc = sqlite3_step(st);
      if (rc != SQLITE_DONE) throw ErrorFromDb(db, &step);
      return;
    }
    // Expression columns take the type of their first non-null value, so
    // the rows up to that value wait in a buffer.
    std::vector<std::vector<Variant>> buffered;
    while (pending > 0 && rc == SQLITE_ROW) {
      std::vector<Variant> row;
      row.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        row.push_back(ValueOf(st, i));
        ColumnDesc& c = cols[static_cast<std::size_t>(i)];
        if (c.type == FieldType::Unknown && !row.back().IsNull()) {
          c.type = TypeOfValue(row.back());
          --pending;
        }
      }
      buffered.push_back(std::move(row));
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw ErrorFromDb(db, &step);
    for (auto& c : cols)
      if (c.type == FieldType::Unknown) c.type = FieldType::String;
    sink->BeginColumns(cols);
    for (const auto& row : buffered) EmitBuffered(*sink, row, cols);
    std::vector<DateMemo> memos(cols.size());
    while (rc == SQLITE_ROW) {
      EmitLive(*sink, st, cols, memos);
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) throw ErrorFromDb(db, &step);
  }

  // The text to run: the numeric-comparison variant when a bind compared
  // with a text column holds a number.
  static const std::string& SqlFor(const Step& step, const Params& params) {
    for (const std::string& name : step.numeric_binds) {
      const Param* p = params.Find(name);
      if (p && (p->value.type() == VarType::Integer || p->value.type() == VarType::Float))
        return step.sql_numeric;
    }
    return step.sql;
  }

  std::int64_t RunSql(const Step& step, const Params& params, RowSink* sink) {
    const Lease lease = Acquire(SqlFor(step, params), step);
    sqlite3_stmt* st = lease.st();
    Bind(st, lease.names(), params);
    if (step.sql_kind == SqlKind::Select || step.sql_kind == SqlKind::Call) {
      Fetch(st, step, step.sql_kind == SqlKind::Select ? sink : nullptr);
      return 0;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw ErrorFromDb(db, &step);
    return sqlite3_changes64(db);
  }

  // A routine may write several rows before it fails; the savepoint makes
  // the statement all-or-nothing as on Oracle.
  std::int64_t RunGuarded(const Step& step, const Params& params, RowSink* sink) {
    if ((step.write_lock || step.hold_write_lock) && sqlite3_get_autocommit(db)) {
      // A read that writes (NEXTVAL) cannot upgrade its read lock while it
      // waits; taking the write lock first waits like every other write.
      // FOR UPDATE keeps it until the caller's COMMIT or ROLLBACK.
      Exec("BEGIN IMMEDIATE");
      try {
        const std::int64_t n = RunSql(step, params, sink);
        if (!step.hold_write_lock) Exec("COMMIT");
        return n;
      } catch (...) {
        ExecQuiet("ROLLBACK");
        throw;
      }
    }
    if (!step.calls_routine) return RunSql(step, params, sink);
    Exec("SAVEPOINT ora_stmt");
    try {
      const std::int64_t n = RunSql(step, params, sink);
      Exec("RELEASE ora_stmt");
      return n;
    } catch (...) {
      ExecQuiet("ROLLBACK TO ora_stmt");
      ExecQuiet("RELEASE ora_stmt");
      throw;
    }
  }

  void SetRole(const Step& step, const std::string& password) {
    StmtGuard g;
    if (sqlite3_prepare_v2(db, "SELECT ora_set_role(?1, ?2)", -1, &g.st, nullptr) != SQLITE_OK)
      throw DatabaseError("ORA-01919: role '" + step.sql + "' does not exist", "ORA-01919");
    sqlite3_bind_text(g.st, 1, step.sql.data(), static_cast<int>(step.sql.size()), SQLITE_STATIC);
    sqlite3_bind_text(g.st, 2, password.data(), static_cast<int>(password.size()), SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(g.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw ErrorFromDb(db, nullptr);
  }

  // Steps of a block run inside a savepoint: a failure undoes the block's
  // own work only. COMMIT and ROLLBACK act on the whole transaction, as on
  // Oracle, and the rest of the block continues in a fresh savepoint.
  std::int64_t RunBlock(const Translation& tr, const Params& params) {
    std::int64_t changed = 0;
    Exec("SAVEPOINT ora_block");
    try {
      for (const Step& step : tr.steps) {
        switch (step.kind) {
          case StepKind::Sql: changed += RunSql(step, params, nullptr); break;
          case StepKind::Commit:
            Exec("COMMIT");
            Exec("SAVEPOINT ora_block");
            break;
          case StepKind::Rollback:
            Exec("ROLLBACK");
            Exec("SAVEPOINT ora_block");
            break;
          case StepKind::Nothing:
          case StepKind::SetRole: break;
        }
      }
      Exec("RELEASE ora_block");
    } catch (...) {
      if (!sqlite3_get_autocommit(db)) {
        ExecQuiet("ROLLBACK TO ora_block");
        ExecQuiet("RELEASE ora_block");
      }
      throw;
    }
    return changed;
  }
};

namespace {
bool Writes(const Translation& tr) {
  if (tr.block) return true;
  if (tr.steps.empty()) return false;
  const Step& s = tr.steps.front();
  return s.sql_kind == SqlKind::Insert || s.sql_kind == SqlKind::Update ||
         s.sql_kind == SqlKind::Delete || s.write_lock || s.hold_write_lock;
}

// Large reads (a coverage report walks a million items) read the file's
// pages through a memory map instead of copying each into SQLite's cache:
// the copy was a fifth of such a read. Mapping only changes how pages are
// read; locking, the journal and writes stay as they are, and a file
// smaller than the limit is mapped whole. An in-memory database ignores it.
constexpr const char* kReadSettings = "PRAGMA mmap_size = 1073741824";

void TuneReading(sqlite3* db) { sqlite3_exec(db, kReadSettings, nullptr, nullptr, nullptr); }
}  // namespace

SqliteEngine::SqliteEngine(sqlite3* db, bool owns) : impl_(std::make_unique<Impl>()) {
  if (!db) throw DatabaseError("SqliteEngine: no connection");
  impl_->db = db;
  impl_->owns = owns;
  impl_->file = std::make_unique<FileGuard>(db);
  TuneReading(db);
  if (!impl_->LoadRoutines()) impl_->LoadTextColumns();
}

SqliteEngine::~SqliteEngine() {
  impl_->FinalizePrepared();
  if (impl_->owns) sqlite3_close_v2(impl_->db);
}

std::int64_t SqliteEngine::Execute(std::string_view sql, const Params& params, RowSink* sink) {
  std::unique_ptr<Translation> scratch;
  const Translation& tr = impl_->Get(sql, scratch);
  // A write outside a transaction is one of its own.
  if (sqlite3_get_autocommit(impl_->db) && Writes(tr)) impl_->file->CheckBeforeWrite();
  if (tr.block) return impl_->RunBlock(tr, params);
  const Step& step = tr.steps.front();
  switch (step.kind) {
    case StepKind::Sql:
      try {
        return impl_->RunGuarded(step, params, sink);
      } catch (const DatabaseError& e) {
        // A routine registered after the statement was first translated.
        if (!MayBeUnknownRoutine(e) || !impl_->LoadRoutines()) throw;
      }
      {
        std::unique_ptr<Translation> again;
        const Translation& tr2 = impl_->Get(sql, again);
        return impl_->RunGuarded(tr2.steps.front(), params, sink);
      }
    case StepKind::Commit: Commit(); return 0;
    case StepKind::Rollback: Rollback(); return 0;
    case StepKind::SetRole: impl_->SetRole(step, tr.secret); return 0;
    case StepKind::Nothing: return 0;
  }
  return 0;
}

bool SqliteEngine::InTransaction() { return sqlite3_get_autocommit(impl_->db) == 0; }

void SqliteEngine::StartTransaction() {
  impl_->file->CheckBeforeWrite();
  impl_->Exec("BEGIN IMMEDIATE");
}

void SqliteEngine::Commit() {
  if (InTransaction()) impl_->Exec("COMMIT");
}

void SqliteEngine::Rollback() {
  if (InTransaction()) impl_->Exec("ROLLBACK");
}

namespace {
std::string SavepointName(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) throw std::invalid_argument("invalid savepoint name: " + std::string(name));
  return std::string(name);
}
}  // namespace

void SqliteEngine::Savepoint(std::string_view name) {
  const std::string sql = "SAVEPOINT " + SavepointName(name);
  impl_->Exec(sql.c_str());
}

void SqliteEngine::RollbackToSavepoint(std::string_view name) {
  const std::string sql = "ROLLBACK TO " + SavepointName(name);
  impl_->Exec(sql.c_str());
}

void SqliteEngine::ReleaseSavepoint(std::string_view name) {
  const std::string sql = "RELEASE " + SavepointName(name);
  impl_->Exec(sql.c_str());
}

void* SqliteEngine::NativeHandle() const { return impl_->db; }

}  // namespace db::sqlite
