#pragma once
// A fresh in-memory host database per test, read back with plain SQL.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/db/erp_hostdb.h"
#include "tests/support/sql_text.h"

namespace hostdb_test {

// Result of one statement: the first column of the first row as text
// (nullopt for SQL NULL or no row), or the error text.
struct Result {
  bool ok = true;
  std::optional<std::string> value;
  std::string error;
};

inline Result RunSql(sqlite3* db, const std::string& sql) {
  const testsql::Result r = testsql::Run(db, sql);
  return {r.ok, r.value(), r.error};
}

class HostDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(erp_hostdb_open(":memory:", &db_), 0) << erp_hostdb_last_error();
  }
  void TearDown() override { erp_hostdb_close(db_); }

  // Value of a query that must succeed; "NULL" for NULL.
  std::string Value(const std::string& sql) {
    const Result r = RunSql(db_, sql);
    EXPECT_TRUE(r.ok) << sql << "\n" << r.error;
    return testsql::Text(r.value);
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
