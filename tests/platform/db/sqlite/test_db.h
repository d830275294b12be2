#pragma once
// A small host-like database for the driver tests: a few tables in the
// schema-qualified naming, a sequence, and fake host routines.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <initializer_list>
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

// A value as the tests write it: NULL, numbers in their shortest form
// (integers with every digit), dates canonical.
std::string Render(const Variant& v);
// "COL1,COL2: v1,v2; v1,v2"
std::string Render(const CollectSink& s);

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

struct Bind {
  const char* name;
  Variant value;
};
// Parameters by name; a DateTime value is bound as a date.
Params Make(std::initializer_list<Bind> binds);

// The driver on a TestDb, with helpers that turn results and errors into
// comparable text.
class EngineTest : public ::testing::Test {
 protected:
  // Rendered rows (see Render), or "ERR " and the error text.
  std::string Run(const std::string& sql, const Params& params = {});
  std::int64_t Exec(const std::string& sql, const Params& params = {}) {
    return engine.Execute(sql, params, nullptr);
  }
  std::string ErrorOf(const std::string& sql, const Params& params = {});
  std::string Count(const std::string& table) {
    return db.Scalar("SELECT count(*) FROM \"" + table + "\"");
  }

  TestDb db;
  SqliteEngine engine{db.handle(), false};
};

}  // namespace db::sqlite::testing
