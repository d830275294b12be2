#pragma once
// A fresh in-memory host database per test, read back with plain SQL.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/db/erp_hostdb.h"

namespace hostdb_test {

// Result of one statement: the first column of the first row as text
// (nullopt for SQL NULL or no row), or the error text.
struct Result {
  bool ok = true;
  std::optional<std::string> value;
  std::string error;
};

inline Result RunSql(sqlite3* db, const std::string& sql) {
  Result r;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    r.ok = false;
    r.error = sqlite3_errmsg(db);
    return r;
  }
  int rc;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
      r.value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    first = false;
  }
  if (rc != SQLITE_DONE) {
    r.ok = false;
    r.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return r;
}

class HostDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(erp_hostdb_open(":memory:", &db_), 0) << erp_hostdb_last_error();
  }
  void TearDown() override { erp_hostdb_close(db_); }

  // Value of a query that must succeed; "<null>" for NULL.
  std::string Value(const std::string& sql) {
    const Result r = RunSql(db_, sql);
    EXPECT_TRUE(r.ok) << sql << "\n" << r.error;
    return r.value.value_or("<null>");
  }
  double Number(const std::string& sql) { return std::stod(Value(sql)); }
  std::int64_t Count(const std::string& sql) { return std::stoll(Value(sql)); }
  void Exec(const std::string& sql) {
    const Result r = RunSql(db_, sql);
    ASSERT_TRUE(r.ok) << sql << "\n" << r.error;
  }
  // Error text of a statement that must fail.
  std::string Error(const std::string& sql) {
    const Result r = RunSql(db_, sql);
    EXPECT_FALSE(r.ok) << sql << " unexpectedly succeeded";
    return r.error;
  }

  sqlite3* db_ = nullptr;
};

}  // namespace hostdb_test
