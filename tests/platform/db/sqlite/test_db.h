#pragma once
// A small host-like database for the driver tests: a few tables in the
// schema-qualified naming, a sequence, and fake host routines.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace db::sqlite::testing {

// Collects what the engine delivers: column descriptions and rows.
class CollectSink : public RowSink {
 public:
  void BeginColumns(const std::vector<ColumnDesc>& c) override {
    ++begin_calls;
    columns = c;
  }
  void BeginRow() override { rows.emplace_back(columns.size()); }
  void Null(int) override {}
  void Integer(int c, std::int64_t v) override { rows.back()[static_cast<std::size_t>(c)] = v; }
  void Float(int c, double v) override { rows.back()[static_cast<std::size_t>(c)] = v; }
  void Text(int c, std::string_view v) override { rows.back()[static_cast<std::size_t>(c)] = v; }
  void Date(int c, DateTime v) override { rows.back()[static_cast<std::size_t>(c)] = v; }
  void EndRow() override {}

  int begin_calls = 0;
  std::vector<ColumnDesc> columns;
  std::vector<std::vector<Variant>> rows;
};

// Fixed server clock of the test database: 2024-03-15 10:20:30.
DateTime TestNow();

class TestDb {
 public:
  TestDb();
  ~TestDb();
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;

  sqlite3* handle() const { return db_; }
  // Raw SQLite, outside the driver (fixtures and read-back).
  void Raw(const std::string& sql);
  std::string Scalar(const std::string& sql);  // first column of first row, "NULL" for null

  // Session state kept by the fake routines.
  double empresa = 0;
  int nls_calls = 0;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace db::sqlite::testing
