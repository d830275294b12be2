#pragma once
// The server driver's test database: the same small host-like tables and
// rows as the embedded driver's (tests/platform/db/sqlite/test_db.cpp), the
// sequence, and the fake host routines in PL/pgSQL. One server per test
// process; every test starts from freshly created objects.
#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/postgres/postgres_engine.h"
#include "tests/support/pg_server.h"

namespace db::postgres::testing {

// The process's server and database (started on first use).
const testpg::Server& Server();
std::string DatabaseUri();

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

// NULL, numbers in their shortest form (integers with every digit), dates canonical.
std::string Render(const Variant& v);
// "COL1,COL2: v1,v2; v1,v2"
std::string Render(const CollectSink& s);

DateTime TestNow();  // 2024-03-15 10:20:30, the session's fixed clock

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Run(const std::string& sql, const Params& params = {});
  std::int64_t Exec(const std::string& sql, const Params& params = {}) {
    return engine->Execute(sql, params, nullptr);
  }
  std::string ErrorOf(const std::string& sql, const Params& params = {});
  // Plain SQL on a second connection (read-back outside the driver's
  // session): first column of the first row, "NULL" for null.
  std::string Scalar(const std::string& sql);
  std::string Count(const std::string& table) { return Scalar("SELECT count(*) FROM " + table); }
  // Plain SQL on the driver's own connection.
  void Raw(const std::string& sql);

  PGconn* conn = nullptr;
  PGconn* other = nullptr;
  std::unique_ptr<PgEngine> engine;
};

}  // namespace db::postgres::testing
