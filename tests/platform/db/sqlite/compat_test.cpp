// Oracle-semantics functions installed by InstallCompat, checked through
// the driver as the library's statements use them.
#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "test_db.h"

namespace db::sqlite {
namespace {

using testing::CollectSink;
using testing::TestDb;

class SqliteCompatTest : public ::testing::Test {
 protected:
  // The single value of "select <expr> x from dual", rendered as text.
  std::string Value(const std::string& expr) {
    CollectSink sink;
    try {
      engine.Execute("select " + expr + " x from dual", {}, &sink);
    } catch (const DatabaseError& e) {
      return std::string("ERR ") + e.what();
    }
    const Variant& v = sink.rows.at(0).at(0);
    switch (v.type()) {
      case VarType::Null: return "NULL";
      case VarType::Integer:
      case VarType::Float: return Variant::FormatNumber(v.AsFloat());
      case VarType::Text: return "'" + *v.text() + "'";
      case VarType::DateTime: return v.date()->ToCanonical();
    }
    return "?";
  }

  TestDb db;
  SqliteEngine engine{db.handle(), false};
};

TEST_F(SqliteCompatTest, FunctionsFollowOracle) {
  const std::pair<const char*, const char*> cases[] = {
      {"nvl(null, 'a')", "'a'"},
      {"nvl('', 2)", "2"},
      {"nvl('b', 'a')", "'b'"},
      // decode: NULL matches NULL; compared in the type of the first search
      {"decode('A', 'A', 'um', 'outro')", "'um'"},
      {"decode('B', 'A', 'um', 'outro')", "'outro'"},
      {"decode(null, null, 'nulo', 'x')", "'nulo'"},
      {"decode('01', 1, 'numero', 'texto')", "'numero'"},
      {"decode(1, '01', 'igual', 'diferente')", "'diferente'"},
      {"decode(5, 1, 'a', 2, 'b')", "NULL"},
      {"decode('x', 1, 'a')", "ERR ORA-01722: invalid number"},
      // trunc of dates (to the day) and numbers (toward zero)
      {"trunc(sysdate)", "2024-03-15 00:00:00"},
      {"trunc(sysdate, 'MM')", "2024-03-01 00:00:00"},
      {"trunc(-2.7)", "-2"},
      {"trunc(2.789, 2)", "2.78"},
      {"trunc(1234, -2)", "1200"},
      {"trunc(7, 1)", "7"},
      {"trunc(1234.5, -2)", "1200"},
      // substr in characters, Oracle's positions
      {"substr('Ação fiscal', 1, 4)", "'Ação'"},
      {"substr('abcdef', -2)", "'ef'"},
      {"substr('abc', 0, 2)", "'ab'"},
      {"substr('abc', 5)", "NULL"},
      {"substr('abc', 2, 0)", "NULL"},
      {"substr(12345, 2, 2)", "'23'"},
      // case folding with accented letters
      {"upper('ação é ñ')", "'AÇÃO É Ñ'"},
      {"lower('ÇÃO ÉÍ')", "'ção éí'"},
      // || treats NULL as empty text; numbers as Oracle writes them
      {"'a' || null || 'b'", "'ab'"},
      {"null || ''", "NULL"},
      {"'v' || 0.5", "'v.5'"},
      {"'n' || 3", "'n3'"},
      {"'k' || (1 + 2)", "'k3'"},
      {"greatest(1, 3, 2)", "3"},
      {"least(1, 3, 2)", "1"},
      {"coalesce(null, 'z')", "'z'"},
      {"length('ação')", "4"},
      {"round(2.567, 2)", "2.57"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Value(expr), expected) << expr;
}

TEST_F(SqliteCompatTest, LikeIsCaseSensitiveAndBuiltinsStayUntouched) {
  EXPECT_EQ(Value("decode('abc', 'abc', 1, 0) + (case when 'abc' like 'A%' then 10 else 0 end)"), "1");
  // The raw built-ins keep SQLite's meaning for anyone outside the driver.
  EXPECT_EQ(db.Scalar("SELECT upper('ação') || substr('abc', 0, 2)"), "AçãO" "a");
}

TEST_F(SqliteCompatTest, SysdateIsOneValuePerStatement) {
  int calls = 0;
  SetCompatClock(db.handle(), [&calls] {
    ++calls;
    return DateTime::FromParts(2025, 1, 2, 3, 4, calls);
  });
  CollectSink sink;
  engine.Execute("select sysdate d from kovra_fis.parametro_imp_ent_icms", {}, &sink);
  ASSERT_EQ(sink.rows.size(), 3u);
  EXPECT_EQ(sink.rows[0][0], sink.rows[2][0]);
  EXPECT_EQ(calls, 1);
  engine.Execute("select sysdate d from dual", {}, &sink);
  EXPECT_EQ(calls, 2);
}

TEST_F(SqliteCompatTest, UserAndClockFollowTheConnectionsOptions) {
  SetCompatUser(db.handle(), "FISCAL");
  SetCompatClock(db.handle(), [] { return DateTime::FromParts(2025, 1, 2, 3, 4, 5); });
  EXPECT_EQ(Value("user"), "'FISCAL'");
  EXPECT_EQ(Value("sysdate"), "2025-01-02 03:04:05");
  // Installing again replaces the state (the old one is freed).
  InstallCompat(db.handle(), {});
  EXPECT_EQ(Value("user"), "'KOVRA'");
}

TEST(SqliteCompat, SettingsNeedInstalledFunctions) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  EXPECT_THROW(SetCompatUser(db, "X"), DatabaseError);
  ASSERT_EQ(sqlite3_exec(db, "CREATE VIEW DUAL AS SELECT 'X' AS DUMMY", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    SqliteEngine engine(db, false);
    try {
      engine.Execute("select sysdate from dual", {}, nullptr);
      ADD_FAILURE() << "ran without compatibility functions";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("compatibility functions not installed"), std::string::npos)
          << e.what();
    }
  }
  InstallCompat(db);
  EXPECT_NO_THROW(SetCompatUser(db, "X"));
  sqlite3_close(db);
}

}  // namespace
}  // namespace db::sqlite
