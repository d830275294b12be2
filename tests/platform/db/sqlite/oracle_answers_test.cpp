// Oracle's documented answers for dates, numbers, conversions, grouping and
// text order, as tables: each expected value is what Oracle returns (or
// the error it raises), not what the engine happened to print.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/db/errors.h"
#include "platform/db/sqlite/collation.h"
#include "test_db.h"

namespace db::sqlite {
namespace {

using testing::Make;

class OracleAnswers : public testing::EngineTest {
 protected:
  OracleAnswers() {
    db.Raw("CREATE TABLE \"KOVRA_FIS.CST\"(CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3), DESCRICAO VARCHAR2(40))");
    db.Raw("INSERT INTO \"KOVRA_FIS.CST\" VALUES ('000', 'Tributada integralmente'), "
           "('060', 'ICMS cobrado anteriormente')");
    db.Raw("CREATE TABLE \"KOVRA_MAT.PRODUTO\"(NOME VARCHAR2(40), UF VARCHAR2(2))");
    db.Raw("INSERT INTO \"KOVRA_MAT.PRODUTO\" VALUES ('Zinco', 'PA'), ('Bebida', NULL), "
           "('Ácido', 'PR'), ('abacate', 'PB'), ('Paraná', 'PR'), ('Pará', 'PA'), ('Paraíba', 'PB')");
  }

  struct Case {
    const char* sql;
    Params params;
    const char* expected;
  };
  void Check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Run(c.sql, c.params), c.expected) << c.sql;
  }
};

const DateTime kMar1 = DateTime::FromParts(2024, 3, 1);

// The server clock of the test database is 2024-03-15 10:20:30.
TEST_F(OracleAnswers, DateArithmeticCountsDays) {
  Check({
      {"select :d - 1 x from dual", Make({{"d", kMar1}}), "X: 2024-02-29 00:00:00"},
      {"select trunc(sysdate) + 1 x from dual", {}, "X: 2024-03-16 00:00:00"},
      {"select sysdate + 1 x from dual", {}, "X: 2024-03-16 10:20:30"},
      {"select trunc(sysdate) - 1 x from dual", {}, "X: 2024-03-14 00:00:00"},
      {"select sysdate + 0.5 x from dual", {}, "X: 2024-03-15 22:20:30"},
      {"select sysdate - 1/24 x from dual", {}, "X: 2024-03-15 09:20:30"},
      {"select nvl(data_final, sysdate + 1) x from kovra_fis.parametro_imp_ent_icms where sequencial = 2", {},
       "X: 2024-03-16 10:20:30"},
      {"select data_final - data_inicial + 1 dias from kovra_fis.parametro_imp_ent_icms where sequencial = 1",
       {}, "DIAS: 29"},
      {"select date '2023-12-31' - date '2023-01-01' + 1 dias from dual", {}, "DIAS: 365"},
      {"select to_date('15/03/2024 18:00', 'dd/mm/yyyy hh24:mi') - trunc(sysdate) x from dual", {}, "X: 0.75"},
      {"select 1 - sysdate x from dual", {}, "ERR ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
      {"select sysdate + sysdate x from dual", {}, "ERR ORA-00975: date + date not allowed"},
  });
}

TEST_F(OracleAnswers, ClosingARuleTheDayBeforeStoresADate) {
  EXPECT_EQ(Exec("update kovra_fis.parametro_imp_ent_icms set data_final = :nova_data_inicial - 1 "
                 "where sequencial = 2",
                 Make({{"nova_data_inicial", DateTime::FromParts(2024, 5, 1)}})),
            1);
  EXPECT_EQ(Run("select data_final from kovra_fis.parametro_imp_ent_icms where sequencial = 2"),
            "DATA_FINAL: 2024-04-30 00:00:00");
}

TEST_F(OracleAnswers, TextComparedWithANumberBecomesANumber) {
  Check({
      {"select sequencial_nota from kovra_mat.nota_entrada where cnpj = :cgc",
       Make({{"cgc", std::int64_t{1234567000189}}}), "SEQUENCIAL_NOTA: 7"},
      {"select sequencial_nota from kovra_mat.nota_entrada where cnpj = 1234567000189", {}, "SEQUENCIAL_NOTA: 7"},
      {"select sequencial_nota from kovra_mat.nota_entrada where cnpj = :cgc", Make({{"cgc", "01234567000189"}}),
       "SEQUENCIAL_NOTA: 7"},
      {"select descricao from kovra_fis.cst where codigo_situacao_tributaria = :cst", Make({{"cst", 60.0}}),
       "DESCRICAO: ICMS cobrado anteriormente"},
      {"select descricao from kovra_fis.cst where codigo_situacao_tributaria = :cst", Make({{"cst", "60"}}),
       "DESCRICAO:"},
      {"select sequencial from kovra_fis.parametro_imp_ent_icms where sequencial = :s", Make({{"s", "2"}}),
       "SEQUENCIAL: 2"},
      {"select sequencial from kovra_fis.parametro_imp_ent_icms where uf_origem = 1", {},
       "ERR ORA-01722: invalid number"},
  });
}

TEST_F(OracleAnswers, NumbersAreDecimal) {
  Check({
      {"select abs(1234.57 - 1234.56) x from dual", {}, "X: 0.01"},
      {"select 1 x from dual where abs(1234.57 - 1234.56) >= 0.01", {}, "X: 1"},
      {"select 0.1 + 0.2 x, 2.7 * 2 y, 1.1 * 1.1 z from dual", {}, "X,Y,Z: 0.3,5.4,1.21"},
      {"select 'v' || (0.1 + 0.2) x from dual", {}, "X: v.3"},
      {"select 7 / 2 x, 6 / 3 y, 1 / 8 z from dual", {}, "X,Y,Z: 3.5,2,0.125"},
      {"select round(2.675, 2) a, round(-2.5) b, round(1234.5678, -2) c, trunc(1.15, 2) d from dual", {},
       "A,B,C,D: 2.68,-3,1200,1.15"},
      {"select 9007199254740993 x from dual", {}, "X: 9007199254740993"},
      {"select 9007199254740993 + 1 x from dual", {}, "X: 9007199254740994"},
      {"select '5' + 1 x from dual", {}, "X: 6"},
      {"select sum(v) s, avg(v) a from (select 0.1 v from dual union all select 0.2 from dual "
       "union all select 0.3 from dual)",
       {}, "S,A: 0.6,0.2"},
      {"select 1 / 0 x from dual", {}, "ERR ORA-01476: divisor is equal to zero"},
      {"select 'abc' + 1 x from dual", {}, "ERR ORA-01722: invalid number"},
  });
}

TEST_F(OracleAnswers, GroupByNamesEveryPlainColumn) {
  Check({
      {"select uf_origem, aliquota from kovra_fis.parametro_imp_ent_icms group by uf_origem", {},
       "ERR ORA-00979: not a GROUP BY expression"},
      {"select uf_origem, count(*) from kovra_fis.parametro_imp_ent_icms", {},
       "ERR ORA-00937: not a single-group group function"},
      {"select uf_origem, count(*), max(aliquota) + 1 m from kovra_fis.parametro_imp_ent_icms "
       "group by uf_origem order by uf_origem",
       {}, "UF_ORIGEM,COUNT(*),M: RJ,1,8; SP,2,19"},
      {"select nvl(sum(aliquota), 0) total from kovra_fis.parametro_imp_ent_icms where 1 = 0", {}, "TOTAL: 0"},
      {"select cast(count(*) as varchar2(10)) n, trunc(data_inicial) d from kovra_fis.parametro_imp_ent_icms "
       "group by trunc(data_inicial) order by d",
       {}, "N,D: 1,2024-02-01 00:00:00; 1,2024-03-01 00:00:00; 1,NULL"},
  });
}

TEST_F(OracleAnswers, ConversionsWithTheCommonMasks) {
  Check({
      {"select to_char(date '2024-03-05', 'dd/mm/yyyy') x from dual", {}, "X: 05/03/2024"},
      {"select to_char(sysdate, 'dd/mm/yyyy hh24:mi:ss') x from dual", {}, "X: 15/03/2024 10:20:30"},
      {"select to_char(sysdate, 'yyyymm') x, to_char(sysdate, 'hh:mi AM') y from dual", {}, "X,Y: 202403,10:20 AM"},
      {"select to_char(sysdate, 'DD \"de\" fmMonth \"de\" YYYY') x from dual", {}, "X: 15 de Março de 2024"},
      {"select to_char(sysdate) x from dual", {}, "X: 15/03/24"},
      {"select to_char(1234.5, 'FM999G990D00') x from dual", {}, "X: 1.234,50"},
      {"select to_char(1234.5, '9999.99') x, to_char(12, '000') y, to_char(-3, '99') z from dual", {},
       "X,Y,Z:  1234.50, 012, -3"},
      {"select to_char(0.5) x, to_char(1234, '99') y from dual", {}, "X,Y: .5,###"},
      {"select to_date('31/12/2024', 'dd/mm/yyyy') x from dual", {}, "X: 2024-12-31 00:00:00"},
      {"select to_date('31/02/2024', 'dd/mm/yyyy') x from dual", {},
       "ERR ORA-01847: day of month must be between 1 and last day of month"},
      {"select to_date('2024-13-01', 'yyyy-mm-dd') x from dual", {}, "ERR ORA-01843: not a valid month"},
      {"select to_date('15/03/2024x', 'dd/mm/yyyy') x from dual", {},
       "ERR ORA-01830: date format picture ends before converting entire input string"},
      {"select to_number('12.5') x, to_number(' 7 ') y from dual", {}, "X,Y: 12.5,7"},
      {"select to_number('1.234,5', '9G999D9') x from dual", {}, "X: 1234.5"},
      {"select to_number('x') x from dual", {}, "ERR ORA-01722: invalid number"},
      {"select cast('42' as number) x, cast(5 as varchar2(10)) y, cast('02/01/24' as date) z from dual", {},
       "X,Y,Z: 42,5,2024-01-02 00:00:00"},
  });
}

TEST_F(OracleAnswers, FunctionsFromTheReference) {
  Check({
      {"select nvl2(null, 1, 2) a, nvl2('a', 1, 2) b, nullif(1, 1) c, coalesce(null, null, 3) d from dual", {},
       "A,B,C,D: 2,1,NULL,3"},
      {"select lpad('7', 3, '0') a, rpad('ab', 4, '*') b, lpad('abcd', 2) c, lpad('ã', 3, 'é') d from dual", {},
       "A,B,C,D: 007,ab**,ab,ééã"},
      {"select mod(11, 4) a, mod(-11, 4) b, mod(11, 0) c, mod(5.5, 2) d from dual", {}, "A,B,C,D: 3,-3,11,1.5"},
      {"select floor(-2.5) a, ceil(2.1) b, sign(-7) c, power(2, 10) d from dual", {}, "A,B,C,D: -3,3,-1,1024"},
      {"select instr('CORPORATE FLOOR', 'OR', 3, 2) a, instr('CORPORATE FLOOR', 'OR', -3, 2) b from dual", {},
       "A,B: 14,2"},
      {"select concat('a', 'b') a, initcap('the soap') b from dual", {}, "A,B: ab,The Soap"},
      {"select replace('JACK and JUE', 'J', 'BL') a, replace('abcb', 'b') b, replace('abc', null) c from dual", {},
       "A,B,C: BLACK and BLUE,ac,abc"},
      {"select trim(leading '0' from '00120') a, trim(trailing '0' from '00120') b, trim(both 'x' from 'xax') c, "
       "trim('  a ') d from dual",
       {}, "A,B,C,D: 120,0012,a,a"},
      {"select translate('SQL*Plus User''s Guide', ' */''', '___') x from dual", {}, "X: SQL_Plus_Users_Guide"},
      {"select 1 x from dual where regexp_like('01234567000189', '^[0-9]{14}$')", {}, "X: 1"},
      {"select regexp_replace('01.234.567/0001-89', '[^0-9]') a, regexp_replace('abc', '(b)', '[\\1]') b from dual",
       {}, "A,B: 01234567000189,a[b]c"},
      {"select add_months(date '2024-01-31', 1) a, add_months(date '2024-02-29', 12) b, "
       "last_day(date '2024-02-10') c from dual",
       {}, "A,B,C: 2024-02-29 00:00:00,2025-02-28 00:00:00,2024-02-29 00:00:00"},
      {"select months_between(date '1995-02-02', date '1995-01-01') a, "
       "months_between(date '2024-03-31', date '2024-02-29') b from dual",
       {}, "A,B: 1.03225806451613,1"},
      {"select extract(year from date '2024-03-05') a, extract(month from date '2024-03-05') b from dual", {},
       "A,B: 2024,3"},
      {"select extract(hour from sysdate) x from dual", {}, "ERR ORA-30076: invalid extract field for extract source"},
      {"select greatest(1, 3, 2) a, least('b', 'a') b from dual", {}, "A,B: 3,a"},
      {"select round(to_date('15/03/2024 12:00', 'dd/mm/yyyy hh24:mi')) a, round(date '2024-03-16', 'MM') b, "
       "round(date '2024-07-01', 'YYYY') c from dual",
       {}, "A,B,C: 2024-03-16 00:00:00,2024-04-01 00:00:00,2025-01-01 00:00:00"},
  });
}

TEST_F(OracleAnswers, RownumCountsRowsBeforeSortingAndGrouping) {
  Check({
      {"select count(*) n from kovra_fis.parametro_imp_ent_icms where uf_origem = 'SP' and rownum <= 1", {}, "N: 1"},
      {"select sequencial from kovra_fis.parametro_imp_ent_icms where rownum <= 2 order by sequencial desc", {},
       "SEQUENCIAL: 2; 1"},
      {"select sequencial from kovra_fis.parametro_imp_ent_icms order by sequencial desc fetch first 2 rows only",
       {}, "SEQUENCIAL: 3; 2"},
      {"select sequencial from kovra_fis.parametro_imp_ent_icms order by sequencial offset 1 rows "
       "fetch next 1 rows only",
       {}, "SEQUENCIAL: 2"},
  });
}

TEST_F(OracleAnswers, ColumnsWithoutAliasAreNamedAsOracleNamesThem) {
  Check({
      {"select count(*) from kovra_fis.parametro_imp_ent_icms", {}, "COUNT(*): 3"},
      {"select nvl(uf_origem, 'X'), sequencial, p.aliquota from kovra_fis.parametro_imp_ent_icms p "
       "where sequencial = 1",
       {}, "NVL(UF_ORIGEM,'X'),SEQUENCIAL,ALIQUOTA: SP,1,18"},
      {"select sysdate, kovra_fis.sq_parametro_ent_piscofins.nextval from dual", {}, "SYSDATE,NEXTVAL: 2024-03-15 10:20:30,42"},
  });
}

TEST_F(OracleAnswers, CurrvalIsTheSessionsLastNextval) {
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.currval c from dual"),
            "ERR ORA-08002: sequence KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.CURRVAL is not yet defined in this session");
  Run("select kovra_fis.sq_parametro_ent_piscofins.nextval from dual");
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.currval c from dual"), "C: 42");
}

TEST_F(OracleAnswers, SelectForUpdateKeepsTheLockUntilCommit) {
  EXPECT_EQ(Run("select sequencial from kovra_fis.parametro_imp_ent_icms where sequencial = 1 for update nowait"),
            "SEQUENCIAL: 1");
  EXPECT_TRUE(engine.InTransaction());
  engine.Commit();
  EXPECT_FALSE(engine.InTransaction());
}

TEST_F(OracleAnswers, TextSortsAlphabeticallyWhileEqualityStaysExact) {
  Check({
      {"select nome from kovra_mat.produto where nome not like 'Par%' order by nome", {},
       "NOME: abacate; Ácido; Bebida; Zinco"},
      {"select nome from kovra_mat.produto where nome like 'Par%' order by 1", {}, "NOME: Pará; Paraíba; Paraná"},
      {"select nome from kovra_mat.produto where nome like 'Par%' order by nome desc", {},
       "NOME: Paraná; Paraíba; Pará"},
      {"select nome from kovra_mat.produto where nome = 'acido' or nome like 'á%'", {}, "NOME:"},
      {"select uf, count(*) n from kovra_mat.produto group by uf order by uf", {},
       "UF,N: PA,2; PB,2; PR,2; NULL,1"},
  });
}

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
  const auto path = std::filesystem::temp_directory_path() / "erp_nextval_lock_test.db";
  std::filesystem::remove(path);
  sqlite3 *a = nullptr, *b = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &a), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(path.c_str(), &b), SQLITE_OK);
  InstallCompat(a);
  InstallCompat(b);
  sqlite3_busy_timeout(b, 50);
  sqlite3_exec(a,
               "CREATE TABLE ORA_SEQUENCES(name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, "
               "increment_by INTEGER NOT NULL DEFAULT 1); INSERT INTO ORA_SEQUENCES VALUES ('SQ', 0, 1);"
               "CREATE VIEW DUAL AS SELECT 'X' AS DUMMY;",
               nullptr, nullptr, nullptr);
  {
    SqliteEngine engine(b, false);
    ASSERT_EQ(sqlite3_exec(a, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
      engine.Execute("select sq.nextval from dual", {}, nullptr);
      ADD_FAILURE() << "NEXTVAL ran while another connection held the write lock";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.code(), "ORA-00054") << e.what();
    }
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
