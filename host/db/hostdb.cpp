// C interface of the host database.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/db/demo_data.h"
#include "host/db/erp_hostdb.h"
#include "host/db/host_config.h"
#include "host/db/host_state.h"
#include "host/db/schema.h"
#include "host/db/sql_util.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/text.h"

namespace {

thread_local std::string g_last_error;

int Fail(const std::string& text) {
  g_last_error = text;
  return 1;
}

std::string ReadOnly(const std::string& path) {
  return "'" + path + "' is read-only: the host database must be able to write to the file " +
         "and to its folder (check their permissions)";
}

// A shift of the server clock beyond a century either way is a mistake (and
// far enough turns dates into nonsense, such as negative years).
constexpr double kMaxClockOffsetSeconds = 100 * 365.25 * 86400;
constexpr const char* kClockOffsetRange =
    "the server clock can be shifted by at most 3155760000 seconds (100 years) either way";

bool SaneClockOffset(double seconds) {
  return std::isfinite(seconds) && std::fabs(seconds) <= kMaxClockOffsetSeconds;
}

// Installs the compatibility functions (with the state's clock and user) and
// the host routines.
std::shared_ptr<hostdb::ConnState> Install(sqlite3* db) {
  auto state = hostdb::NewState(db);
  if (const char* env = std::getenv(hostdb::kClockOffsetEnv); env && *env) {
    char* end = nullptr;
    errno = 0;
    const double offset = std::strtod(env, &end);
    if (errno != 0 || end == env || *end != '\0' || !std::isfinite(offset))
      throw hostdb::HostError(std::string(hostdb::kClockOffsetEnv) + " is not a number of " +
                              "seconds: '" + env + "'");
    if (!SaneClockOffset(offset))
      throw hostdb::HostError(std::string(hostdb::kClockOffsetEnv) + " is '" + env + "'; " +
                              kClockOffsetRange);
    state->clock_offset_seconds = offset;
  }
  db::sqlite::CompatOptions options;
  options.user = state->User();
  options.clock = [state] { return state->Now(); };
  db::sqlite::InstallCompat(db, options);
  hostdb::InstallRoutines(db, state);
  return state;
}

// Why the engine could not use `path`, in words that say what to do about
// it. A locked or read-only file is not a damaged one: saying "not a
// database" would invite replacing it.
std::string Explain(const std::string& path, int code, const std::string& detail) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "'" + path + "' is locked by another program; try again when that program has " +
             "finished with it";
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return ReadOnly(path);
    case SQLITE_CANTOPEN:
      return "cannot open '" + path + "': the file or its folder cannot be read or written " +
             "(check their permissions)";
    case SQLITE_NOTADB:
      return "'" + path + "' is not a database file";
    case SQLITE_CORRUPT:
      return "'" + path + "' is a damaged database file (" + detail + ")";
    default:
      return "cannot read '" + path + "': " + detail;
  }
}

// The first read of the file: how many schema objects it holds.
std::int64_t CountObjects(sqlite3* db, const std::string& path) {
  // A file the process may not write is opened read-only without a word;
  // the host writes (session rows, the log beside the file).
  if (sqlite3_db_readonly(db, "main") == 1) throw hostdb::HostError(ReadOnly(path));
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const std::int64_t n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
  }
  const int code = sqlite3_extended_errcode(db);
  const std::string detail = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  throw hostdb::HostError(Explain(path, code, detail));
}

// What kind of file this is: empty (new), our database, or something else.
// The day new demo data is dated from: today, or the day ERP_DEMO_DATE names.
db::DateTime DemoReferenceDate(const hostdb::ConnState& state) {
  const char* fixed = std::getenv(hostdb::kDemoDateEnv);
  if (fixed == nullptr || *fixed == '\0') return state.Now();
  const auto day = db::DateTime::ParseCanonical(std::string(fixed) + " 12:00:00");
  if (!day)
    throw hostdb::HostError(std::string(hostdb::kDemoDateEnv) + " is not a date YYYY-MM-DD: '" +
                            fixed + "'");
  return *day;
}

void CheckOrCreate(sqlite3* db, const std::string& path, const hostdb::ConnState& state) {
  using hostdb::QueryInt;
  const std::int64_t objects = CountObjects(db, path);
  if (objects > 0) {
    const std::int64_t app = QueryInt(db, "PRAGMA application_id");
    if (app != hostdb::kApplicationId)
      throw hostdb::HostError("'" + path +
                              "' is a database of another program, not a host database");
    return;
  }
  hostdb::Exec(db, "BEGIN IMMEDIATE");
  try {
    // Another process may have created it while we looked.
    if (QueryInt(db, "SELECT count(*) FROM sqlite_master") == 0) {
      const char* env = std::getenv(hostdb::kRolePasswordEnv);
      const std::string password = env && *env ? env : hostdb::kDemoRolePassword;
      hostdb::CreateSchema(db);
      hostdb::LoadReferenceData(db);
      hostdb::LoadDemoData(db, DemoReferenceDate(state), password);
    }
    hostdb::Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void CloseHandle(sqlite3* db) {
  if (sqlite3_close(db) != SQLITE_OK) sqlite3_close_v2(db);
}

}  // namespace

// The server's C interface (pg_hostdb.cpp) reports through the same slot.
int HostDbFail(const std::string& text) { return Fail(text); }

extern "C" {

int erp_hostdb_open(const char* path, sqlite3** out) {
  if (out) *out = nullptr;
  g_last_error.clear();
  if (!out) return Fail("erp_hostdb_open: no place for the handle was given");
  if (!path || !*path) return Fail("erp_hostdb_open: no database path was given");
  const std::string file = path;
  const bool memory = file == ":memory:";
  if (!memory) {
    std::error_code ec;
    const auto parent = std::filesystem::absolute(file, ec).parent_path();
    if (ec || !std::filesystem::is_directory(parent, ec))
      return Fail("cannot open '" + file + "': the folder '" + parent.string() +
                  "' does not exist");
    if (std::filesystem::is_directory(file, ec))
      return Fail("cannot open '" + file + "': it is a folder, not a database file");
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    CloseHandle(db);
    return Fail(Explain(file, code, msg));
  }
  try {
    sqlite3_busy_timeout(db, 5000);
    auto state = Install(db);
    CheckOrCreate(db, file, *state);
    hostdb::Exec(db, "PRAGMA foreign_keys = ON");
    if (!memory) hostdb::Exec(db, "PRAGMA journal_mode = WAL");
  } catch (const std::exception& e) {
    CloseHandle(db);
    return Fail(e.what());
  }
  *out = db;
  return 0;
}

void erp_hostdb_close(sqlite3* db) {
  if (db) CloseHandle(db);
}

const char* erp_hostdb_last_error(void) { return g_last_error.c_str(); }

int erp_hostdb_set_user(sqlite3* db, const char* name) {
  if (!db) return Fail("erp_hostdb_set_user: no connection");
  if (!name || !*name) return Fail("erp_hostdb_set_user: the user name is empty");
  auto state = hostdb::FindState(db);
  if (!state) return Fail("erp_hostdb_set_user: the connection was not opened by the host library");
  std::string user = name;
  user = db::AsciiUpper(user);
  try {
    {
      std::lock_guard lock(state->mutex);
      state->user = user;
    }
    db::sqlite::SetCompatUser(db, user);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

int erp_hostdb_set_clock_offset(sqlite3* db, double seconds) {
  if (!db) return Fail("erp_hostdb_set_clock_offset: no connection");
  if (!SaneClockOffset(seconds))
    return Fail(std::string("erp_hostdb_set_clock_offset: ") + kClockOffsetRange);
  auto state = hostdb::FindState(db);
  if (!state)
    return Fail("erp_hostdb_set_clock_offset: the connection was not opened by the host library");
  std::lock_guard lock(state->mutex);
  state->clock_offset_seconds = seconds;
  return 0;
}

int erp_hostdb_pin_clock(sqlite3* db, const char* canonical) {
  if (!db) return Fail("erp_hostdb_pin_clock: no connection");
  std::optional<db::DateTime> when;
  if (canonical) {
    when = db::DateTime::ParseCanonical(canonical);
    if (!when) return Fail(std::string("erp_hostdb_pin_clock: not a date 'YYYY-MM-DD HH:MM:SS': ") + canonical);
  }
  auto state = hostdb::FindState(db);
  if (!state) return Fail("erp_hostdb_pin_clock: the connection was not opened by the host library");
  std::lock_guard lock(state->mutex);
  state->pinned_clock = when;
  return 0;
}

int erp_hostdb_install(sqlite3* db) {
  if (!db) return Fail("erp_hostdb_install: no connection");
  try {
    Install(db);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

int erp_hostdb_generate(sqlite3* db, int rules_per_tax, int items, unsigned seed) {
  if (!db) return Fail("erp_hostdb_generate: no connection");
  try {
    hostdb::Exec(db, "BEGIN IMMEDIATE");
  } catch (const std::exception& e) {
    return Fail(std::string("erp_hostdb_generate: ") + e.what());
  }
  // A large set on a file thrashes the default page cache (indexes of a
  // million items); give this run a bigger one and put the old one back.
  const std::int64_t cache = hostdb::QueryInt(db, "PRAGMA cache_size", -2000);
  sqlite3_exec(db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
  int rc = 0;
  try {
    hostdb::GenerateData(db, rules_per_tax, items, seed);
    hostdb::Exec(db, "COMMIT");
  } catch (const std::exception& e) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    rc = Fail(std::string("erp_hostdb_generate: ") + e.what());
  }
  sqlite3_exec(db, ("PRAGMA cache_size = " + std::to_string(cache)).c_str(), nullptr, nullptr,
               nullptr);
  return rc;
}

}  // extern "C"
