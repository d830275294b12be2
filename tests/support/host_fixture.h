#pragma once
// A host database in memory with helpers to play the host's part: write
// session rows, read tables back with plain SQL, pin the server clock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "host/db/erp_hostdb.h"
#include "tests/support/sql_text.h"

namespace testhost {

class HostDb {
 public:
  // A private in-memory database, or a database file (for tests that need a
  // second connection to it).
  explicit HostDb(const std::string& path = ":memory:") {
    if (erp_hostdb_open(path.c_str(), &db_) != 0) ADD_FAILURE() << erp_hostdb_last_error();
    Exec("delete from \"KOVRA.KOVRA_SESSION\"");
  }
  ~HostDb() { erp_hostdb_close(db_); }
  HostDb(const HostDb&) = delete;
  HostDb& operator=(const HostDb&) = delete;

  sqlite3* handle() const { return db_; }

  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (err ? err : "?");
      sqlite3_free(err);
    }
  }

  void AddSession(const std::string& name, const std::string& value, int order) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_,
                       "insert into \"KOVRA.KOVRA_SESSION\"(name, c_value, n_value) "
                       "values (?1, ?2, ?3)",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, order);
    if (sqlite3_step(st) != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db_);
    sqlite3_finalize(st);
  }

  // First column of every row, as text ("NULL" for null).
  std::vector<std::string> Column(const std::string& sql) {
    const testsql::Result r = testsql::Run(db_, sql);
    if (!r.ok) ADD_FAILURE() << sql << ": " << r.error;
    return testsql::Column(r);
  }

  // Replaces the server clock of this connection by a fixed time.
  // Goes through the host's clock: replacing the sysdate function would free
  // the state the other compatibility functions share.
  void PinServerClock(const std::string& canonical) {
    if (erp_hostdb_pin_clock(db_, canonical.c_str()) != 0) ADD_FAILURE() << erp_hostdb_last_error();
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace testhost
