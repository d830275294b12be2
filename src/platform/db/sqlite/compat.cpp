// Oracle-semantics functions installed on a connection under names of their
// own (ora_*), so SQLite's built-ins keep their meaning for everyone else.
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/db/errors.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/sqlite/collation.h"
#include "platform/db/sqlite/compat_internal.h"
#include "platform/db/sqlite/text_fold.h"
#include "platform/db/text.h"

namespace db::sqlite {
namespace {

// Per-connection state shared as user data by every function registered in InstallCompat. An empty
// clock means the real time is used.
struct CompatState {
  std::function<DateTime()> clock;
  std::string user;
  // Last NEXTVAL of each sequence in this session, for CURRVAL.
  std::unordered_map<std::string, std::int64_t> currval;
};

// Connection -> its state, for SetCompatUser / SetCompatClock. An entry goes
// away when SQLite destroys the state (connection closed or reinstalled).
std::mutex g_mutex;
// Keyed by connection only so that the setters can find the state. The state is owned through the
// ora_sysdate registration, not by this map.
std::unordered_map<sqlite3*, CompatState*> g_states;

// SQLite does not pass the connection to the destructor, so the entry is found by its value. The
// state is deleted only after the lock is released.
void DestroyState(void* p) {
  auto* state = static_cast<CompatState*>(p);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_states.begin(); it != g_states.end(); ++it) {
      if (it->second == state) {
        g_states.erase(it);
        break;
      }
    }
  }
  delete state;
}

// Returns the pointer given at registration; every function here receives the same state for its
// connection.
CompatState& State(sqlite3_context* ctx) { return *static_cast<CompatState*>(sqlite3_user_data(ctx)); }

// Number in a numeric context: Oracle raises ORA-01722 for text that is no
// number.
bool NumberOf(sqlite3_value* v, double& out) {
  Number n;
  // Converts through Number and then to double, so very long decimals lose digits at this point.
  if (!NumberOfValue(v, n)) return false;
  out = n.Real();
  return true;
}

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  const CompatState& st = State(ctx);
  // A clock set with SetCompatClock replaces the system time. The value is rounded to whole
  // seconds before it becomes canonical text.
  const DateTime now = st.clock ? st.clock() : DateTime::Now();
  ResultText(ctx, now.RoundedToSecond().ToCanonical());
}

void User(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, State(ctx).user); }

void Nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3* db = sqlite3_context_db_handle(ctx);
  sqlite3_stmt* st = nullptr;
  // RETURNING yields the value after the increment, so the first NEXTVAL of a sequence is its
  // stored last_value plus increment_by.
  const char* sql =
      "UPDATE ORA_SEQUENCES SET last_value = last_value + increment_by WHERE name = upper(?1) "
      "RETURNING last_value";
  // A prepare failure, for example when the ORA_SEQUENCES table does not exist, is reported as
  // ORA-02289.
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    sqlite3_result_error(ctx, "ORA-02289: sequence does not exist", -1);
    return;
  }
  sqlite3_bind_value(st, 1, argv[0]);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const std::int64_t value = sqlite3_column_int64(st, 0);
    // The CURRVAL key is the argument text as given, so Currval finds it only under the same
    // spelling.
    State(ctx).currval[std::string(TextOf(argv[0]))] = value;
    sqlite3_result_int64(ctx, value);
    // Steps again to drive the statement to completion before it is finalized.
    sqlite3_step(st);
  } else if (rc == SQLITE_DONE) {
    // No row returned means no sequence row matched the upper-cased name.
    sqlite3_result_error(ctx, "ORA-02289: sequence does not exist", -1);
  } else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    // Lock contention is mapped to ORA-00054 and not retried.
    sqlite3_result_error(ctx, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired", -1);
  } else {
    sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
  }
  // Reached on every path after a successful prepare, so the statement is always finalized.
  sqlite3_finalize(st);
}

void Currval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string name(TextOf(argv[0]));
  // Only values produced by Nextval on this connection are visible, which is what makes CURRVAL
  // session-scoped.
  const auto& seen = State(ctx).currval;
  auto it = seen.find(name);
  if (it == seen.end()) {
    const std::string msg = "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session";
    sqlite3_result_error(ctx, msg.c_str(), -1);
    return;
  }
  sqlite3_result_int64(ctx, it->second);
}

void Nvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Returns the second argument whenever IsNullish holds for the first.
  sqlite3_result_value(ctx, IsNullish(argv[0]) ? argv[1] : argv[0]);
}

// decode(expr, search1, result1, ..., [default]): NULL matches NULL; the
// comparison happens in the type of the first search value.
void Decode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 3) {
    sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function DECODE", -1);
    return;
  }
  // decode(x, 1, 'a', 2, 'b', 'z') has argc 6: pairs = 5 / 2 = 2, and 5 % 2 == 1 marks 'z' as the
  // default.
  const int pairs = (argc - 1) / 2;
  const bool has_default = (argc - 1) % 2 == 1;
  const int first_type = sqlite3_value_type(argv[1]);
  // The comparison is numeric when the first search value is a number, or when that search value
  // is null and the expression is a number. Otherwise the values are compared as text.
  const bool numeric = first_type == SQLITE_INTEGER || first_type == SQLITE_FLOAT ||
                       (IsNullish(argv[1]) && (sqlite3_value_type(argv[0]) == SQLITE_INTEGER ||
                                               sqlite3_value_type(argv[0]) == SQLITE_FLOAT));
  const bool expr_null = IsNullish(argv[0]);
  double expr_num = 0;
  // A numeric comparison needs the expression to convert, otherwise the whole call fails through
  // InvalidNumber.
  if (!expr_null && numeric && !NumberOf(argv[0], expr_num)) return InvalidNumber(ctx);
  for (int i = 0; i < pairs; ++i) {
    sqlite3_value* search = argv[1 + 2 * i];
    bool hit;
    if (IsNullish(search) || expr_null) {
      // A null matches only a null. A null on just one side never matches.
      hit = IsNullish(search) && expr_null;
    } else if (numeric) {
      double s = 0;
      // Searches after the first match are never converted, so a non-numeric later search value
      // raises no error once an earlier pair has matched.
      if (!NumberOf(search, s)) return InvalidNumber(ctx);
      hit = s == expr_num;
    } else {
      hit = TextOf(search) == TextOf(argv[0]);
    }
    if (hit) {
      sqlite3_result_value(ctx, argv[2 + 2 * i]);
      return;
    }
  }
  if (has_default) {
    sqlite3_result_value(ctx, argv[argc - 1]);
  } else {
    // With no match and no default, the result is NULL.
    sqlite3_result_null(ctx);
  }
}

// trunc(date [, fmt]) to the day (or month, year); trunc(number [, digits])
// toward zero.
void Trunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A null date or number, or an explicit null second argument, gives NULL.
  if (IsNullish(argv[0]) || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
    sqlite3_result_null(ctx);
    return;
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && DateOfText(TextOf(argv[0]))) {
    // The function edits offset 8 (two characters) and offset 5 (five characters) of the leading
    // ten characters, that is the day and the month-and-day of the date text. It then appends
    // midnight.
    std::string d(TextOf(argv[0]).substr(0, 10));
    if (argc > 1) {
      std::string fmt(TextOf(argv[1]));
      fmt = AsciiUpper(fmt);
      if (fmt == "MM" || fmt == "MON" || fmt == "MONTH") {
        d.replace(8, 2, "01");
      } else if (fmt == "YYYY" || fmt == "YEAR" || fmt == "YY" || fmt == "Y") {
        d.replace(5, 5, "01-01");
      } else if (fmt != "DD" && fmt != "DDD" && fmt != "J") {
        sqlite3_result_error(ctx, "ORA-01898: too many precision specifiers", -1);
        return;
      }
    }
    ResultText(ctx, d + " 00:00:00");
    return;
  }
  double digits = 0;
  if (argc > 1 && !NumberOf(argv[1], digits)) return InvalidNumber(ctx);
  // The digits argument is truncated to an int and defaults to 0.
  const int n = static_cast<int>(digits);
  // An integer truncated to zero or more decimals is already exact and is returned unchanged.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && n >= 0) {
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    return;
  }
  double x = 0;
  if (!NumberOf(argv[0], x)) return InvalidNumber(ctx);
  const double f = std::pow(10.0, n);
  // trunc(123.456, 1) scales by 10 to 1234.56, truncates to 1234 and divides back to 123.4.
  // trunc(1567, -2) scales by 0.01 to 15.67, truncates to 15 and gives 1500.
  const double r = std::trunc(Decimal15(x * f)) / f;
  // Below 9.0e15 a double still holds every integer exactly, so the cast to int64 is exact.
  if (n <= 0 && std::fabs(r) < 9.0e15) {
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  } else {
    sqlite3_result_double(ctx, r);
  }
}

// substr in characters with Oracle's position rules: 0 counts as 1, a
// negative position counts from the end, a length below 1 gives NULL.
void Substr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A null in any argument gives NULL before any conversion.
  for (int i = 0; i < argc; ++i) {
    if (IsNullish(argv[i])) {
      sqlite3_result_null(ctx);
      return;
    }
  }
  const std::string_view s = TextOf(argv[0]);
  double pos_d = 0, len_d = 0;
  if (!NumberOf(argv[1], pos_d) || (argc > 2 && !NumberOf(argv[2], len_d))) return InvalidNumber(ctx);
  const long long chars = static_cast<long long>(Utf8Length(s));
  long long pos = static_cast<long long>(std::trunc(pos_d));
  if (pos == 0) pos = 1;
  // substr('abcdef', -2) has chars = 6 and pos = 6 - 2 + 1 = 5, which gives "ef". A position
  // beyond either end gives NULL.
  if (pos < 0) pos = chars + pos + 1;
  if (pos < 1 || pos > chars) {
    sqlite3_result_null(ctx);
    return;
  }
  long long len = chars - pos + 1;
  if (argc > 2) {
    const long long want = static_cast<long long>(std::trunc(len_d));
    if (want < 1) {
      sqlite3_result_null(ctx);
      return;
    }
    len = std::min(len, want);
  }
  // Turns character positions into byte offsets, so multi-byte characters are never split.
  const std::size_t b = Utf8Offset(s, static_cast<std::size_t>(pos - 1));
  const std::size_t e = Utf8Offset(s, static_cast<std::size_t>(pos - 1 + len));
  ResultText(ctx, s.substr(b, e - b));
}

void Upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  ResultText(ctx, FoldCase(TextOf(argv[0]), true));
}

void Lower(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  ResultText(ctx, FoldCase(TextOf(argv[0]), false));
}

void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  for (int i = 0; i < argc; ++i) {
    switch (sqlite3_value_type(argv[i])) {
      // Nulls add nothing, so ora_concat(NULL, 'a') is 'a'.
      case SQLITE_NULL: break;
      case SQLITE_INTEGER:
      case SQLITE_FLOAT: {
        Number n;
        NumberOfValue(argv[i], n);
        // Numbers are written through NumberText, not SQLite's own text conversion.
        out += NumberText(n);
        break;
      }
      default: out += TextOf(argv[i]); break;
    }
  }
  ResultText(ctx, out);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void Register(sqlite3* db, const char* name, int args, Fn fn, CompatState* state, bool pure,
              void (*destroy)(void*) = nullptr) {
  // Pure functions are marked deterministic and innocuous. The flag word is the only difference
  // between pure and impure registrations.
  const int flags = SQLITE_UTF8 | (pure ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
  const int rc = sqlite3_create_function_v2(db, name, args, flags, state, fn, nullptr, nullptr, destroy);
  if (rc != SQLITE_OK)
    throw DatabaseError(std::string("cannot install compatibility function ") + name + ": " +
                        sqlite3_errmsg(db));
}

CompatState& Installed(sqlite3* db) {
  // The lock covers only the lookup. The returned reference is used after the lock is released.
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_states.find(db);
  if (it == g_states.end())
    throw DatabaseError("compatibility functions are not installed on this connection");
  return *it->second;
}

}  // namespace

void InstallCompat(sqlite3* db, CompatOptions options) {
  if (!db) throw DatabaseError("InstallCompat: no connection");
  char* err = nullptr;
  // LIKE is made case-sensitive on the connection before any function is registered.
  if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw DatabaseError("cannot set case-sensitive LIKE: " + msg);
  }
  auto* state = new CompatState{std::move(options.clock), std::move(options.user), {}};
  try {
    // Deterministic lets SQLite compute user (and sysdate below) once per
    // statement, which is Oracle's behaviour for both.
    Register(db, "ora_user", 0, User, state, true);
    Register(db, "ora_nextval", 1, Nextval, state, false);
    Register(db, "ora_nvl", 2, Nvl, state, true);
    Register(db, "ora_decode", -1, Decode, state, true);
    Register(db, "ora_trunc", 1, Trunc, state, true);
    Register(db, "ora_trunc", 2, Trunc, state, true);
    Register(db, "ora_substr", 2, Substr, state, true);
    Register(db, "ora_substr", 3, Substr, state, true);
    Register(db, "ora_upper", 1, Upper, state, true);
    Register(db, "ora_lower", 1, Lower, state, true);
    Register(db, "ora_concat", -1, Concat, state, true);
    Register(db, "ora_currval", 1, Currval, state, false);
    InstallNumberFunctions(db);
    InstallDateFunctions(db);
    InstallTextFunctions(db);
    if (!InstallLinguisticSort(db))
      throw DatabaseError(std::string("cannot install the linguistic sort: ") + sqlite3_errmsg(db));
  } catch (...) {
    // Any failed registration frees the new state and rethrows. g_states is not touched on this
    // path.
    delete state;
    throw;
  }
  // Registered last: it owns the state, and replacing an earlier install
  // frees the old state only after every function points to the new one.
  const int rc = sqlite3_create_function_v2(db, "ora_sysdate", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                            state, Sysdate,
                                            nullptr, nullptr, DestroyState);
  // Replacing an earlier ora_sysdate runs DestroyState on the old state during this call. That
  // destructor erases the old map entry, and only afterwards is the new one stored below.
  if (rc != SQLITE_OK) throw DatabaseError(std::string("cannot install ora_sysdate: ") + sqlite3_errmsg(db));
  std::lock_guard<std::mutex> lock(g_mutex);
  // The new state replaces the connection's entry.
  g_states[db] = state;
}

// Throws DatabaseError if InstallCompat has not run on this connection. ora_user is deterministic,
// so a new user may only show in later statements.
void SetCompatUser(sqlite3* db, const std::string& user) { Installed(db).user = user; }

void SetCompatClock(sqlite3* db, std::function<DateTime()> clock) {
  Installed(db).clock = std::move(clock);
}

}  // namespace db::sqlite
