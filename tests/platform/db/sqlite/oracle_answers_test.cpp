// Oracle's documented answers for dates, numbers, conversions, grouping and
// text order, as tables: each expected value is what Oracle returns (or
// the error it raises), not what the engine happened to print.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/db/errors.h"
#include "platform/db/sqlite/collation.h"
#include "test_db.h"
#include "tests/platform/db/statement_cases.h"

namespace db::sqlite {
namespace {

using testing::Make;

class OracleAnswers : public testing::EngineTest {
 protected:
  // Adds two tables beyond TestDb's. CST codes are text that looks numeric ('000', '060'). Product
  // names differ by accent and case, with UF values that repeat or are NULL, giving the grouped
  // cases text to convert, group and sort.
  OracleAnswers() {
    db.Raw("CREATE TABLE \"KOVRA_FIS.CST\"(CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3), DESCRICAO VARCHAR2(40))");
    db.Raw("INSERT INTO \"KOVRA_FIS.CST\" VALUES ('000', 'Tributada integralmente'), "
           "('060', 'ICMS cobrado anteriormente')");
    db.Raw("CREATE TABLE \"KOVRA_MAT.PRODUTO\"(NOME VARCHAR2(40), UF VARCHAR2(2))");
    db.Raw("INSERT INTO \"KOVRA_MAT.PRODUTO\" VALUES ('Zinco', 'PA'), ('Bebida', NULL), "
           "('Ácido', 'PR'), ('abacate', 'PB'), ('Paraná', 'PR'), ('Pará', 'PA'), ('Paraíba', 'PB')");
  }

  // An empty table would let the test pass having checked nothing, so it is refused first. Each
  // case then runs through Run, which gives rendered rows or "ERR " plus the error, and a mismatch
  // prints the SQL.
  void Check(const std::vector<cases::Case>& table) {
    ASSERT_FALSE(table.empty());
    for (const cases::Case& c : table) EXPECT_EQ(Run(c.sql, c.params), c.expected) << c.sql;
  }
};

// The server clock of the test database is 2024-03-15 10:20:30.
TEST_F(OracleAnswers, DateArithmeticCountsDays) {
  Check(cases::GroupCases("DateArithmeticCountsDays"));
}

// Make binds the value as a date, and subtracting 1 goes back one day: 2024-05-01 becomes
// 2024-04-30 00:00:00. Exec returns the one row changed. The stored text must still pass the DATE
// check TestDb puts on DATA_FINAL.
TEST_F(OracleAnswers, ClosingARuleTheDayBeforeStoresADate) {
  EXPECT_EQ(Exec("update kovra_fis.parametro_imp_ent_icms set data_final = :nova_data_inicial - 1 "
                 "where sequencial = 2",
                 Make({{"nova_data_inicial", DateTime::FromParts(2024, 5, 1)}})),
            1);
  EXPECT_EQ(Run("select data_final from kovra_fis.parametro_imp_ent_icms where sequencial = 2"),
            "DATA_FINAL: 2024-04-30 00:00:00");
}

TEST_F(OracleAnswers, TextComparedWithANumberBecomesANumber) {
  Check(cases::GroupCases("TextComparedWithANumberBecomesANumber"));
}

TEST_F(OracleAnswers, NumbersAreDecimal) {
  Check(cases::GroupCases("NumbersAreDecimal"));
}

TEST_F(OracleAnswers, GroupByNamesEveryPlainColumn) {
  Check(cases::GroupCases("GroupByNamesEveryPlainColumn"));
}

TEST_F(OracleAnswers, ConversionsWithTheCommonMasks) {
  Check(cases::GroupCases("ConversionsWithTheCommonMasks"));
}

TEST_F(OracleAnswers, FunctionsFromTheReference) {
  Check(cases::GroupCases("FunctionsFromTheReference"));
}

TEST_F(OracleAnswers, RownumCountsRowsBeforeSortingAndGrouping) {
  Check(cases::GroupCases("RownumCountsRowsBeforeSortingAndGrouping"));
}

TEST_F(OracleAnswers, ColumnsWithoutAliasAreNamedAsOracleNamesThem) {
  Check(cases::GroupCases("ColumnsWithoutAliasAreNamedAsOracleNamesThem"));
}

TEST_F(OracleAnswers, SequencesBlocksAndErrors) {
  Check(cases::GroupCases("SequencesBlocksAndErrors"));
}

// TestDb seeds this sequence's last_value at 41, so the first NEXTVAL in the session returns 42.
// Before it, CURRVAL raises ORA-08002.
TEST_F(OracleAnswers, CurrvalIsTheSessionsLastNextval) {
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.currval c from dual"),
            "ERR ORA-08002: sequence KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.CURRVAL is not yet defined in this session");
  Run("select kovra_fis.sq_parametro_ent_piscofins.nextval from dual");
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.currval c from dual"), "C: 42");
}

// The select must leave a transaction open that only Commit ends.
TEST_F(OracleAnswers, SelectForUpdateKeepsTheLockUntilCommit) {
  EXPECT_EQ(Run("select sequencial from kovra_fis.parametro_imp_ent_icms where sequencial = 1 for update nowait"),
            "SEQUENCIAL: 1");
  EXPECT_TRUE(engine.InTransaction());
  engine.Commit();
  EXPECT_FALSE(engine.InTransaction());
}

TEST_F(OracleAnswers, TextSortsAlphabeticallyWhileEqualityStaysExact) {
  Check(cases::GroupCases("TextSortsAlphabeticallyWhileEqualityStaysExact"));
}

// Each pair must compare below in one direction and above in the other. Letters decide first
// ("Ácido" before "Bebida"), then accents ("a" before "á"), then case ("a" before "A"). Digits
// compare as text ("10" before "9"), and a prefix comes first ("ab" before "abc").
TEST(LinguisticSort, OrdersByLetterThenAccentThenCase) {
  const std::pair<const char*, const char*> ordered[] = {
      {"a", "b"},     {"abacate", "Ácido"}, {"Ácido", "Bebida"}, {"a", "á"},      {"a", "A"},
      {"á", "B"},     {"Pará", "Paraíba"},  {"Paraíba", "Paraná"}, {"e", "É"},    {"c", "ç"},
      {"10", "9"},    {"", "a"},            {"ab", "abc"},       {"ç", "d"},      {"é1", "Z"}};
  for (const auto& [a, b] : ordered) {
    EXPECT_LT(CompareLinguistic(a, b), 0) << a << " < " << b;
    EXPECT_GT(CompareLinguistic(b, a), 0) << b << " > " << a;
  }
  EXPECT_EQ(CompareLinguistic("Ação", "Ação"), 0);
}

// Another program holds the write lock: NEXTVAL waits like any write and
// then reports ORA-00054, and works once the lock is gone.
TEST(SequenceLock, NextvalWaitsForTheWriteLock) {
  // A fixed file name, removed first so a file left by an earlier run cannot bring its own
  // sequence row.
  const auto path = std::filesystem::temp_directory_path() / "erp_nextval_lock_test.db";
  std::filesystem::remove(path);
  sqlite3 *a = nullptr, *b = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &a), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(path.c_str(), &b), SQLITE_OK);
  // Both connections get the compat functions, which the translated NEXTVAL needs on b.
  InstallCompat(a);
  InstallCompat(b);
  // b waits only 50 ms for a lock, so the blocked NEXTVAL below fails quickly instead of hanging
  // the test.
  sqlite3_busy_timeout(b, 50);
  sqlite3_exec(a,
               "CREATE TABLE ORA_SEQUENCES(name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, "
               "increment_by INTEGER NOT NULL DEFAULT 1); INSERT INTO ORA_SEQUENCES VALUES ('SQ', 0, 1);"
               "CREATE VIEW DUAL AS SELECT 'X' AS DUMMY;",
               nullptr, nullptr, nullptr);
  {
    // Scoped so the engine is gone before both handles are closed below.
    SqliteEngine engine(b, false);
    // BEGIN IMMEDIATE takes the write lock on a before b tries to write.
    ASSERT_EQ(sqlite3_exec(a, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
      engine.Execute("select sq.nextval from dual", {}, nullptr);
      ADD_FAILURE() << "NEXTVAL ran while another connection held the write lock";
    } catch (const DatabaseError& e) {
      // A lock that stays busy past the timeout must be reported as ORA-00054.
      EXPECT_EQ(e.code(), "ORA-00054") << e.what();
    }
    // Once a commits, the lock is free. NEXTVAL then moves last_value from 0 to 1, and the engine
    // must not be left inside a transaction.
    sqlite3_exec(a, "COMMIT", nullptr, nullptr, nullptr);
    testing::CollectSink sink;
    engine.Execute("select sq.nextval n from dual", {}, &sink);
    EXPECT_EQ(testing::Render(sink), "N: 1");
    EXPECT_FALSE(engine.InTransaction());
  }
  sqlite3_close(a);
  sqlite3_close(b);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace db::sqlite
