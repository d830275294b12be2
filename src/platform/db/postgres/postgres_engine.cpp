#include "platform/db/postgres/postgres_engine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/postgres/pg_errors.h"
#include "platform/db/postgres/translator.h"
#include "platform/db/text.h"

namespace db::postgres {
namespace {

// Type OIDs of the built-in types (pg_type.dat; fixed across versions).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOidType = 26, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
              kTimestamptz = 1184, kNumeric = 1700;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, std::unique_ptr<const Translation>, TextHash, std::equal_to<>>;
constexpr std::size_t kCacheLimit = 4096;

struct Prepared {
  std::string name;
  std::uint64_t used = 0;
};
constexpr std::size_t kPreparedLimit = 64;

struct Result {
  PGresult* res = nullptr;
  explicit Result(PGresult* r) : res(r) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() { PQclear(res); }
};

// The values of one call, as libpq takes them (text format).
struct Bound {
  std::vector<Oid> types;
  std::vector<std::string> texts;
  std::vector<const char*> values;
  std::string signature;  // one letter per type: statements are kept per signature
};

FieldType TypeOf(Oid oid) {
  switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOidType:
    case kNumeric:
    case kFloat4:
    case kFloat8:
    case kBool: return FieldType::Float;
    case kDate:
    case kTimestamp:
    case kTimestamptz: return FieldType::DateTime;
    default: return FieldType::String;
  }
}

// Whole numbers travel as doubles while a double holds them exactly;
// beyond 2^53 as integers, so every digit comes back.
void EmitWhole(RowSink& sink, int i, std::int64_t v) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (v > kExact || v < -kExact) {
    sink.Integer(i, v);
  } else {
    sink.Float(i, static_cast<double>(v));
  }
}

void EmitNumber(RowSink& sink, int i, std::string_view text) {
  std::int64_t whole = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
  if (ec == std::errc() && end == text.data() + text.size()) return EmitWhole(sink, i, whole);
  if (text == "t" || text == "f") return sink.Float(i, text == "t" ? 1.0 : 0.0);
  sink.Float(i, std::strtod(std::string(text).c_str(), nullptr));
}

void EmitDate(RowSink& sink, int i, std::string_view text) {
  if (text.size() >= 19) {
    if (auto d = DateTime::ParseCanonical(text.substr(0, 19))) return sink.Date(i, *d);
  } else if (text.size() == 10) {
    if (auto d = DateTime::ParseCanonical(text)) return sink.Date(i, *d);
  }
  sink.Text(i, text);  // infinity, BC dates: shown as the server writes them
}

std::string SavepointName(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) throw std::invalid_argument("invalid savepoint name: " + std::string(name));
  return std::string(name);
}

}  // namespace

struct PgEngine::Impl {
  PGconn* conn = nullptr;
  bool owns = false;
  RoutineSet routines;
  Cache cache;
  std::unordered_map<std::string, Prepared, TextHash, std::equal_to<>> prepared;
  std::uint64_t uses = 0, names = 0;
  std::string prefix;  // statement names of this engine

  ~Impl() {
    if (PQstatus(conn) != CONNECTION_OK) return;
    for (const auto& [key, p] : prepared) ExecQuiet("DEALLOCATE " + p.name);
  }

  [[noreturn]] void Throw(PGresult* res, const Step* step) {
    DatabaseError e = ErrorFromResult(res, PQerrorMessage(conn), step);
    throw e;
  }

  void Exec(const std::string& sql) {
    Result r(PQexec(conn, sql.c_str()));
    const ExecStatusType st = r.res ? PQresultStatus(r.res) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) Throw(r.res, nullptr);
  }
  void ExecQuiet(const std::string& sql) { PQclear(PQexec(conn, sql.c_str())); }

  bool InTransaction() const {
    const PGTransactionStatusType s = PQtransactionStatus(conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }

  // Functions of the host's schemas, "SCHEMA.NAME" upper case (a package
  // routine's name holds its package: "KOVRA.PKG_KOVRA.GET_EMPRESA").
  // True when the set changed (translations made with the old set go).
  bool LoadRoutines() {
    Result r(PQexec(conn,
                    "SELECT upper(n.nspname || '.' || p.proname) FROM pg_proc p JOIN pg_namespace n "
                    "ON n.oid = p.pronamespace WHERE n.nspname IN ('kovra', 'kovra_fis', 'kovra_mat', 'kovra_ven')"));
    if (!r.res || PQresultStatus(r.res) != PGRES_TUPLES_OK) Throw(r.res, nullptr);
    RoutineSet found;
    for (int i = 0; i < PQntuples(r.res); ++i) found.insert(PQgetvalue(r.res, i, 0));
    if (found == routines) return false;
    routines = std::move(found);
    cache.clear();
    return true;
  }

  const Translation& Get(std::string_view sql, std::unique_ptr<Translation>& scratch) {
    if (auto it = cache.find(sql); it != cache.end()) return *it->second;
    std::unique_ptr<Translation> tr;
    try {
      tr = std::make_unique<Translation>(Translate(sql, routines));
    } catch (const DatabaseError& e) {
      if (e.code() != "PLS-00201" || !LoadRoutines()) throw;
      tr = std::make_unique<Translation>(Translate(sql, routines));
    }
    if (!tr->cacheable) {
      scratch = std::move(tr);
      return *scratch;
    }
    if (cache.size() >= kCacheLimit) cache.clear();
    auto [it, _] = cache.emplace(std::string(sql), std::move(tr));
    return *it->second;
  }

  // Values by the statement's bind names: numbers as bigint or numeric,
  // dates as timestamp (whole seconds), text untyped so the server reads
  // it as the column it meets; an empty text is NULL, as in Oracle.
  static Bound Bind(const Step& step, const Params& params) {
    Bound b;
    const std::size_t n = step.binds.size();
    b.types.resize(n);
    b.texts.resize(n);
    b.values.resize(n);
    b.signature.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& name = step.binds[i];
      const Param* p = params.Find(name);
      if (!p || !p->bound) throw DatabaseError("ORA-01008: not all variables bound: " + name, "ORA-01008");
      const Variant& v = p->value;
      Oid type = 0;
      bool null = false;
      switch (v.type()) {
        case VarType::Null:
          null = true;
          if (p->type == ParamType::Date || p->type == ParamType::DateTime) type = kTimestamp;
          if (p->type == ParamType::Float || p->type == ParamType::Integer) type = kNumeric;
          break;
        case VarType::Integer:
          type = kInt8;
          b.texts[i] = std::to_string(*v.integer());
          break;
        case VarType::Float: {
          const double d = *v.real();
          if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
            type = kInt8;
            b.texts[i] = std::to_string(static_cast<std::int64_t>(d));
          } else {
            type = kNumeric;
            b.texts[i] = Variant::FormatNumber(d);
          }
          break;
        }
        case VarType::Text:
          null = v.text()->empty();
          if (!null) b.texts[i] = *v.text();
          break;
        case VarType::DateTime:
          type = kTimestamp;
          b.texts[i] = v.date()->RoundedToSecond().ToCanonical();
          break;
      }
      b.types[i] = type;
      b.signature[i] = type == kInt8 ? 'i' : type == kNumeric ? 'n' : type == kTimestamp ? 'd' : 'u';
      b.values[i] = null ? nullptr : b.texts[i].c_str();  // texts no longer grows
    }
    return b;
  }

  // The kept statement for the text and parameter types, prepared once
  // (at most kPreparedLimit; the least recently used one goes first).
  const std::string& Prepare(const Step& step, const Bound& b) {
    std::string key = step.sql;
    key += '\x01';
    key += b.signature;
    if (auto it = prepared.find(key); it != prepared.end()) {
      it->second.used = ++uses;
      return it->second.name;
    }
    if (prepared.size() >= kPreparedLimit) {
      auto oldest = std::min_element(prepared.begin(), prepared.end(), [](const auto& a, const auto& c) {
        return a.second.used < c.second.used;
      });
      ExecQuiet("DEALLOCATE " + oldest->second.name);
      prepared.erase(oldest);
    }
    const std::string name = prefix + std::to_string(++names);
    PrepareText(name, step, b.types);
    Prepared& p = prepared[key];
    p.name = name;
    p.used = ++uses;
    return p.name;
  }

  // A text whose type nothing around it decides (`:a IS NULL`, `:a || 'x'`)
  // is prepared again as text. Only the first preparation of a statement
  // pays for the savepoint that keeps a failed attempt from aborting the
  // caller's transaction.
  void PrepareText(const std::string& name, const Step& step, std::vector<Oid> types) {
    const bool in_transaction = InTransaction();
    if (in_transaction) Exec("SAVEPOINT ora_prepare");
    for (int attempt = 0;; ++attempt) {
      Result r(PQprepare(conn, name.c_str(), step.sql.c_str(), static_cast<int>(types.size()), types.data()));
      if (r.res && PQresultStatus(r.res) == PGRES_COMMAND_OK) break;
      const char* state = r.res ? PQresultErrorField(r.res, PG_DIAG_SQLSTATE) : nullptr;
      // 42P18 indeterminate, 42P08 ambiguous: both say "could not determine".
      const bool undecided = attempt == 0 && state &&
                             (std::string_view(state) == "42P18" || std::string_view(state) == "42P08") &&
                             std::find(types.begin(), types.end(), Oid{0}) != types.end();
      if (in_transaction) {
        ExecQuiet("ROLLBACK TO SAVEPOINT ora_prepare");
        if (!undecided) ExecQuiet("RELEASE SAVEPOINT ora_prepare");
      }
      if (!undecided) Throw(r.res, &step);
      std::replace(types.begin(), types.end(), Oid{0}, kText);
    }
    if (in_transaction) Exec("RELEASE SAVEPOINT ora_prepare");
  }

  void Fetch(PGresult* res, const Step& step, RowSink& sink) {
    const int n = PQnfields(res);
    std::vector<ColumnDesc> cols(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      ColumnDesc& c = cols[static_cast<std::size_t>(i)];
      const auto k = static_cast<std::size_t>(i);
      const Oid oid = PQftype(res, i);
      c.type = TypeOf(oid);
      const int mod = PQfmod(res, i);
      if ((oid == kVarchar || oid == kBpchar) && mod > 4) c.size = mod - 4;
      if (k < step.column_names.size() && !step.column_names[k].empty()) {
        c.name = step.column_names[k];
        continue;
      }
      c.name = PQfname(res, i);
      if (std::find(step.keep_case.begin(), step.keep_case.end(), c.name) == step.keep_case.end())
        c.name = AsciiUpper(c.name);
    }
    sink.BeginColumns(cols);
    const int rows = PQntuples(res);
    for (int r = 0; r < rows; ++r) {
      sink.BeginRow();
      for (int i = 0; i < n; ++i) {
        if (PQgetisnull(res, r, i)) {
          sink.Null(i);
          continue;
        }
        const std::string_view text(PQgetvalue(res, r, i), static_cast<std::size_t>(PQgetlength(res, r, i)));
        switch (cols[static_cast<std::size_t>(i)].type) {
          case FieldType::Float: EmitNumber(sink, i, text); break;
          case FieldType::DateTime: EmitDate(sink, i, text); break;
          default:
            if (text.empty()) {
              sink.Null(i);  // Oracle has no empty text
            } else {
              sink.Text(i, text);
            }
        }
      }
      sink.EndRow();
    }
  }

  // The statement between SAVEPOINT ora_stmt and its RELEASE, the three
  // sent in one round trip (libpq's pipeline mode); a failure is rolled back
  // to the savepoint, so the caller's transaction goes on without it.
  PGresult* ExecInSavepoint(const std::string& name, const Bound& b, const Step& step) {
    if (PQenterPipelineMode(conn) != 1) Throw(nullptr, &step);
    PQsendQueryParams(conn, "SAVEPOINT ora_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryPrepared(conn, name.c_str(), static_cast<int>(b.values.size()), b.values.data(), nullptr, nullptr,
                        0);
    PQsendQueryParams(conn, "RELEASE SAVEPOINT ora_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    std::vector<PGresult*> got;  // one per command, in order
    for (int nulls = 0; nulls < 2;) {
      PGresult* r = PQgetResult(conn);
      if (!r) {
        ++nulls;  // the end of one command's results; two in a row: nothing more
        continue;
      }
      nulls = 0;
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      got.push_back(r);
    }
    PQexitPipelineMode(conn);
    auto status = [&](std::size_t k) { return k < got.size() ? PQresultStatus(got[k]) : PGRES_FATAL_ERROR; };
    const bool ok = status(0) == PGRES_COMMAND_OK &&
                    (status(1) == PGRES_COMMAND_OK || status(1) == PGRES_TUPLES_OK) && status(2) == PGRES_COMMAND_OK;
    PGresult* kept = ok ? got[1] : nullptr;
    std::optional<DatabaseError> error;
    if (!ok) {
      const std::size_t failed = status(0) != PGRES_COMMAND_OK ? 0 : status(1) != PGRES_COMMAND_OK &&
                                                                           status(1) != PGRES_TUPLES_OK
                                                                       ? 1
                                                                       : 2;
      error = ErrorFromResult(failed < got.size() ? got[failed] : nullptr, PQerrorMessage(conn), &step);
    }
    for (PGresult* r : got)
      if (r != kept) PQclear(r);
    if (error) {
      if (status(0) == PGRES_COMMAND_OK) {
        ExecQuiet("ROLLBACK TO SAVEPOINT ora_stmt");
        ExecQuiet("RELEASE SAVEPOINT ora_stmt");
      }
      throw *error;
    }
    return kept;
  }

  // `savepoint`: inside a transaction, the statement undoes only itself
  // when it fails.
  std::int64_t RunSql(const Step& step, const Params& params, RowSink* sink, bool savepoint = false) {
    const Bound b = Bind(step, params);
    const std::string& name = Prepare(step, b);
    Result r(savepoint ? ExecInSavepoint(name, b, step)
                       : PQexecPrepared(conn, name.c_str(), static_cast<int>(b.values.size()), b.values.data(),
                                        nullptr, nullptr, 0));
    const ExecStatusType st = r.res ? PQresultStatus(r.res) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) Throw(r.res, &step);
    if (step.sql_kind == SqlKind::Select && sink) Fetch(r.res, step, *sink);
    if (step.sql_kind == SqlKind::Select || step.sql_kind == SqlKind::Call) return 0;
    const char* changed = PQcmdTuples(r.res);
    return changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
  }

  // WAIT n: the row locks are waited for n seconds, then ORA-00054.
  std::int64_t RunLocked(const Step& step, const Params& params, RowSink* sink) {
    if (step.lock_wait < 0) return RunSql(step, params, sink);
    const std::string wait = step.lock_wait == 0 ? "1ms" : std::to_string(step.lock_wait) + "s";
    Result old(PQexec(conn, "SELECT current_setting('lock_timeout')"));
    if (!old.res || PQresultStatus(old.res) != PGRES_TUPLES_OK) Throw(old.res, nullptr);
    const std::string before = PQgetvalue(old.res, 0, 0);
    SetLockTimeout(wait);
    try {
      const std::int64_t n = RunSql(step, params, sink);
      SetLockTimeout(before);
      return n;
    } catch (...) {
      if (PQtransactionStatus(conn) != PQTRANS_INERROR) SetLockTimeout(before);
      throw;
    }
  }

  void SetLockTimeout(const std::string& value) {
    const char* values[1] = {value.c_str()};
    Result r(PQexecParams(conn, "SELECT set_config('lock_timeout', $1, true)", 1, nullptr, values, nullptr,
                          nullptr, 0));
    if (!r.res || PQresultStatus(r.res) != PGRES_TUPLES_OK) Throw(r.res, nullptr);
  }

  // PostgreSQL aborts the whole transaction on an error; a savepoint
  // around the statement makes it undo only itself, as Oracle does.
  // Outside a transaction the statement is atomic by itself, except
  // FOR UPDATE, whose locks stay until the caller's COMMIT or ROLLBACK.
  template <class F>
  std::int64_t Guarded(bool open_transaction, F run) {
    if (!InTransaction()) {
      if (!open_transaction) return run();
      Exec("BEGIN");
      try {
        return run();
      } catch (...) {
        ExecQuiet("ROLLBACK");
        throw;
      }
    }
    Exec("SAVEPOINT ora_stmt");
    try {
      const std::int64_t n = run();
      Exec("RELEASE SAVEPOINT ora_stmt");
      return n;
    } catch (...) {
      ExecQuiet("ROLLBACK TO SAVEPOINT ora_stmt");
      ExecQuiet("RELEASE SAVEPOINT ora_stmt");
      throw;
    }
  }

  void SetRole(const Step& step, const std::string& password) {
    Guarded(false, [&] {
      const char* values[2] = {step.sql.c_str(), password.c_str()};
      Result r(PQexecParams(conn, "SELECT ora_set_role($1, $2)", 2, nullptr, values, nullptr, nullptr, 0));
      if (!r.res || PQresultStatus(r.res) != PGRES_TUPLES_OK) Throw(r.res, nullptr);
      return std::int64_t{0};
    });
  }

  // Steps of a block run inside a savepoint (or a transaction of their
  // own): a failure undoes the block's own work only. COMMIT and ROLLBACK
  // act on the whole transaction, as on Oracle; the rest of the block runs
  // in a new transaction that the block's end commits.
  std::int64_t RunBlock(const Translation& tr, const Params& params) {
    std::int64_t changed = 0;
    bool own = !InTransaction();
    Exec(own ? "BEGIN" : "SAVEPOINT ora_block");
    try {
      for (const Step& step : tr.steps) {
        switch (step.kind) {
          case StepKind::Sql: changed += RunLocked(step, params, nullptr); break;
          case StepKind::Commit:
          case StepKind::Rollback:
            Exec(step.kind == StepKind::Commit ? "COMMIT" : "ROLLBACK");
            Exec("BEGIN");
            own = true;
            break;
          case StepKind::Nothing:
          case StepKind::SetRole: break;
        }
      }
      Exec(own ? "COMMIT" : "RELEASE SAVEPOINT ora_block");
    } catch (...) {
      if (own) {
        ExecQuiet("ROLLBACK");
      } else {
        ExecQuiet("ROLLBACK TO SAVEPOINT ora_block");
        ExecQuiet("RELEASE SAVEPOINT ora_block");
      }
      throw;
    }
    return changed;
  }
};

PgEngine::PgEngine(PGconn* conn, bool owns) : impl_(std::make_unique<Impl>()) {
  if (!conn) throw DatabaseError("PgEngine: no connection");
  impl_->conn = conn;
  impl_->owns = owns;
  impl_->prefix = "ora_" + std::to_string(reinterpret_cast<std::uintptr_t>(impl_.get())) + "_";
  impl_->LoadRoutines();
}

PgEngine::~PgEngine() {
  PGconn* conn = impl_->conn;
  const bool owns = impl_->owns;
  impl_.reset();
  if (owns) PQfinish(conn);
}

std::int64_t PgEngine::Execute(std::string_view sql, const Params& params, RowSink* sink) {
  std::unique_ptr<Translation> scratch;
  const Translation& tr = impl_->Get(sql, scratch);
  if (tr.block) return impl_->RunBlock(tr, params);
  const Step& step = tr.steps.front();
  switch (step.kind) {
    case StepKind::Sql:
      try {
        if (step.lock_wait < 0 && impl_->InTransaction()) return impl_->RunSql(step, params, sink, true);
        return impl_->Guarded(step.for_update, [&] { return impl_->RunLocked(step, params, sink); });
      } catch (const DatabaseError& e) {
        // A routine created after the statement was first translated reads
        // as a column or a table until the routines are read again.
        const bool unknown = e.code() == "ORA-00904" || e.code() == "ORA-00942" || e.code() == "PLS-00201";
        if (!unknown || !impl_->LoadRoutines()) throw;
      }
      {
        std::unique_ptr<Translation> again;
        const Step& step2 = impl_->Get(sql, again).steps.front();
        if (step2.lock_wait < 0 && impl_->InTransaction()) return impl_->RunSql(step2, params, sink, true);
        return impl_->Guarded(step2.for_update, [&] { return impl_->RunLocked(step2, params, sink); });
      }
    case StepKind::Commit: Commit(); return 0;
    case StepKind::Rollback: Rollback(); return 0;
    case StepKind::SetRole: impl_->SetRole(step, tr.secret); return 0;
    case StepKind::Nothing: return 0;
  }
  return 0;
}

bool PgEngine::InTransaction() { return impl_->InTransaction(); }

void PgEngine::StartTransaction() { impl_->Exec("BEGIN"); }

void PgEngine::Commit() {
  if (InTransaction()) impl_->Exec("COMMIT");
}

void PgEngine::Rollback() {
  if (InTransaction()) impl_->Exec("ROLLBACK");
}

void PgEngine::Savepoint(std::string_view name) { impl_->Exec("SAVEPOINT " + SavepointName(name)); }

void PgEngine::RollbackToSavepoint(std::string_view name) {
  impl_->Exec("ROLLBACK TO SAVEPOINT " + SavepointName(name));
}

void PgEngine::ReleaseSavepoint(std::string_view name) {
  impl_->Exec("RELEASE SAVEPOINT " + SavepointName(name));
}

void* PgEngine::NativeHandle() const { return impl_->conn; }

}  // namespace db::postgres
