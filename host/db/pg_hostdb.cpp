// C interface of the host database on a PostgreSQL server.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "host/db/erp_hostdb_pg.h"
#include "host/db/host_config.h"
#include "host/db/pg_internal.h"
#include "host/db/sql_util.h"
#include "platform/db/postgres/postgres_engine.h"
#include "platform/db/text.h"

// Shared with hostdb.cpp: this thread's last failure.
int HostDbFail(const std::string& text);

namespace {

// One hundred years of 365.25 days, which is 3155760000 seconds. Both the environment variable and
// erp_hostdb_server_set_clock_offset reject offsets whose magnitude exceeds it.
constexpr double kMaxClockOffsetSeconds = 100 * 365.25 * 86400;

// Runs a two-parameter statement that must return rows, so only SELECTs fit. The values are sent
// as text and the server infers their types. The result is cleared before throwing, and the error
// text comes from the result, or from the connection when there is no result.
void RunParams(PGconn* conn, const char* sql, const std::string& a, const std::string& b) {
  const char* values[2] = {a.c_str(), b.c_str()};
  PGresult* res = PQexecParams(conn, sql, 2, nullptr, values, nullptr, nullptr, 0);
  const bool ok = res && PQresultStatus(res) == PGRES_TUPLES_OK;
  std::string why = ok ? "" : (res ? PQresultErrorMessage(res) : PQerrorMessage(conn));
  PQclear(res);
  if (!ok) throw hostdb::HostError(why);
}

void SetOffset(PGconn* conn, double seconds) {
  char text[64];
  // "%.17g" prints enough significant digits for the double to be read back unchanged.
  std::snprintf(text, sizeof text, "%.17g", seconds);
  // Passing false to set_config keeps the setting for the rest of the session rather than only the
  // current transaction.
  RunParams(conn, "SELECT set_config($1, $2, false)", "ora_compat.clock_offset", text);
}

void Exec(PGconn* conn, const char* sql) {
  PGresult* res = PQexec(conn, sql);
  // Accepts both commands without rows and queries, so it serves BEGIN, COMMIT, ANALYZE and the
  // SELECT that takes the lock.
  const bool ok = res && (PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK);
  std::string why = ok ? "" : (res ? PQresultErrorMessage(res) : PQerrorMessage(conn));
  PQclear(res);
  if (!ok) throw hostdb::HostError(why);
}

// A source of rows: an embedded host database made the usual way (the same
// demo rows on both engines), in memory, or in a temporary file when a large
// set is generated.
class Source {
 public:
  // When rows are to be generated, mkstemp reserves a unique name. The empty file is closed and
  // removed so that erp_hostdb_open creates the database there itself. Otherwise the rows live in
  // ":memory:".
  Source(int rules, int items, unsigned seed) {
    if (rules > 0 || items > 0) {
      char name[] = "/tmp/erp_hostdb_source_XXXXXX";
      const int fd = mkstemp(name);
      if (fd < 0) throw hostdb::HostError("cannot create a temporary file for the generated set");
      close(fd);
      std::remove(name);
      path_ = name;
    }
    if (erp_hostdb_open(path_.empty() ? ":memory:" : path_.c_str(), &db_) != 0)
      throw hostdb::HostError(std::string("cannot make the demo data: ") + erp_hostdb_last_error());
    // The constructor throws here, so the destructor will not run. Remove is called by hand to
    // close the handle and delete the files.
    if ((rules > 0 || items > 0) && erp_hostdb_generate(db_, rules, items, seed) != 0) {
      const std::string why = erp_hostdb_last_error();
      Remove();
      throw hostdb::HostError(why);
    }
  }
  ~Source() { Remove(); }
  // Copying is disabled because each object closes its handle and deletes its files when
  // destroyed.
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  sqlite3* get() const { return db_; }

 private:
  void Remove() {
    erp_hostdb_close(db_);
    db_ = nullptr;
    if (!path_.empty())
      for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  }
  sqlite3* db_ = nullptr;
  std::string path_;
};

// A new host database: the compatibility functions, then the schema and the
// rows. `replace` drops an existing host database first.
void Create(PGconn* conn, bool replace, int rules, int items, unsigned seed) {
  // Source is built before BEGIN, so generating a large set holds no server transaction open.
  db::postgres::InstallCompat(conn);
  Source source(rules, items, seed);
  Exec(conn, "BEGIN");
  try {
    // One creator at a time; a second one finds the objects made.
    Exec(conn, "SELECT pg_advisory_xact_lock(7164002)");
    if (replace && hostdb::pg::IsHostDatabase(conn))
      Exec(conn, "DROP SCHEMA kovra, kovra_fis, kovra_mat, kovra_ven CASCADE");
    // This is checked again after the lock and the drop, so it sees whatever a creator that held
    // the lock before left behind.
    if (!hostdb::pg::IsHostDatabase(conn)) hostdb::pg::CreateFrom(conn, source.get());
    Exec(conn, "COMMIT");
  } catch (...) {
    // The outcome of the ROLLBACK is ignored so that the original exception is the one that
    // propagates.
    PGresult* res = PQexec(conn, "ROLLBACK");
    PQclear(res);
    throw;
  }
  // Runs after COMMIT and refreshes the planner statistics for the rows just loaded.
  Exec(conn, "ANALYZE");
}

}  // namespace

extern "C" {

// Returns nonzero only for a non-null address starting with one of the two prefixes; 13 and 11 are
// their lengths.
int erp_hostdb_is_server_address(const char* address) {
  return address && (std::strncmp(address, "postgresql://", 13) == 0 ||
                     std::strncmp(address, "postgres://", 11) == 0);
}

int erp_hostdb_open_server(const char* uri, int force, pg_conn** out) {
  // *out is cleared first so that it is null on every failure return.
  if (out) *out = nullptr;
  if (!out) return HostDbFail("erp_hostdb_open_server: no place for the connection was given");
  if (!erp_hostdb_is_server_address(uri))
    return HostDbFail("erp_hostdb_open_server: not a server address (postgresql://...)");
  PGconn* conn = nullptr;
  try {
    conn = db::postgres::Connect(uri);
    if (!hostdb::pg::IsHostDatabase(conn)) {
      // The address is not repeated: it may hold a password.
      if (hostdb::pg::CountUserObjects(conn) > 0 && !force)
        throw hostdb::HostError(std::string("the database '") + PQdb(conn) +
                                "' already holds other objects; it is not a host database "
                                "(use --force to add the host's objects beside them)");
      // With all counts zero, the source is the usual demo set built in memory.
      Create(conn, false, 0, 0, 0);
    }
    // Settings of the database reach new sessions only.
    Exec(conn, "SET search_path = ora_compat, oracle, pg_catalog, public");
    Exec(conn, "SET DateStyle = 'ISO, DMY'");
    Exec(conn, "SET orafce.nls_date_format = 'DD/MM/YY'");
    // The whole value must parse as a finite number of seconds. "86400" shifts the clock by one
    // day, "1d" fails the end check, and "1e300" exceeds the bound. An empty value is skipped.
    if (const char* env = std::getenv(hostdb::kClockOffsetEnv); env && *env) {
      char* end = nullptr;
      errno = 0;
      const double offset = std::strtod(env, &end);
      if (errno != 0 || end == env || *end != '\0' || !std::isfinite(offset) ||
          std::fabs(offset) > kMaxClockOffsetSeconds)
        throw hostdb::HostError(std::string(hostdb::kClockOffsetEnv) + " is not a number of seconds " +
                                "within 100 years: '" + env + "'");
      SetOffset(conn, offset);
    }
  } catch (const std::exception& e) {
    // The connection, if one was made, is closed before the failure is reported.
    PQfinish(conn);
    return HostDbFail(e.what());
  }
  *out = conn;
  return 0;
}

int erp_hostdb_create_server(const char* uri, int force, int rules_per_tax, int items, unsigned seed) {
  if (!erp_hostdb_is_server_address(uri))
    return HostDbFail("erp_hostdb_create_server: not a server address (postgresql://...)");
  if (rules_per_tax < 0 || items < 0)
    return HostDbFail("erp_hostdb_create_server: negative counts");
  PGconn* conn = nullptr;
  try {
    conn = db::postgres::Connect(uri);
    if (!force) {
      if (hostdb::pg::IsHostDatabase(conn))
        throw hostdb::HostError(std::string("the database '") + PQdb(conn) +
                                "' already holds a host database; use --force to replace it");
      if (hostdb::pg::CountUserObjects(conn) > 0)
        throw hostdb::HostError(std::string("the database '") + PQdb(conn) +
                                "' already holds other objects; use --force to add the host's objects "
                                "beside them");
    }
    // force both allows a non-empty database and, through `replace`, drops an existing set of host
    // schemas before creating.
    Create(conn, force != 0, rules_per_tax, items, seed);
  } catch (const std::exception& e) {
    PQfinish(conn);
    return HostDbFail(e.what());
  }
  // This call only creates the database; the connection is closed on success as well.
  PQfinish(conn);
  return 0;
}

void erp_hostdb_close_server(pg_conn* conn) {
  if (conn) PQfinish(conn);
}

int erp_hostdb_server_set_user(pg_conn* conn, const char* name) {
  if (!conn) return HostDbFail("erp_hostdb_server_set_user: no connection");
  if (!name || !*name) return HostDbFail("erp_hostdb_server_set_user: the user name is empty");
  std::string user = name;
  try {
    // The session user is set to the name in ASCII upper case, while the role lookup below uses
    // the lower-case form.
    db::postgres::SetSessionUser(conn, db::AsciiUpper(user));
    // The user's role when there is one (its grants follow its rights), else
    // the connection's own.
    RunParams(conn,
              "SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_roles WHERE rolname = lower($1)) "
              "AND pg_has_role(session_user, lower($1), 'MEMBER') "
              "THEN set_config('role', lower($1), false) ELSE set_config('role', 'none', false) END "
              "WHERE $2 = $2",
              user, user);
  } catch (const std::exception& e) {
    return HostDbFail(e.what());
  }
  return 0;
}

int erp_hostdb_server_set_clock_offset(pg_conn* conn, double seconds) {
  if (!conn) return HostDbFail("erp_hostdb_server_set_clock_offset: no connection");
  // The 3155760000 in the message is kMaxClockOffsetSeconds written out.
  if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxClockOffsetSeconds)
    return HostDbFail("erp_hostdb_server_set_clock_offset: the server clock can be shifted by at most "
                      "3155760000 seconds (100 years) either way");
  try {
    SetOffset(conn, seconds);
  } catch (const std::exception& e) {
    return HostDbFail(e.what());
  }
  return 0;
}

int erp_hostdb_server_pin_clock(pg_conn* conn, const char* canonical) {
  if (!conn) return HostDbFail("erp_hostdb_server_pin_clock: no connection");
  std::optional<db::DateTime> when;
  // A null `canonical` passes an empty optional to SetSessionClock. A given string must parse as
  // 'YYYY-MM-DD HH:MM:SS'.
  if (canonical) {
    when = db::DateTime::ParseCanonical(canonical);
    if (!when)
      return HostDbFail(std::string("erp_hostdb_server_pin_clock: not a date 'YYYY-MM-DD HH:MM:SS': ") +
                        canonical);
  }
  try {
    db::postgres::SetSessionClock(conn, when);
  } catch (const std::exception& e) {
    return HostDbFail(e.what());
  }
  return 0;
}

}  // extern "C"
