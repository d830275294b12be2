// The server driver's rewrites as text: what PostgreSQL receives for the
// Oracle forms it cannot take as written.
#include "platform/db/postgres/translator.h"

#include <gtest/gtest.h>

#include "platform/db/errors.h"

namespace db::postgres {
namespace {

// Uppercase schema.package.routine names the translator may call. Names in this set become calls
// to quoted "package.routine" functions, while kovra.pkg_x.f, being absent, raises PLS-00201 in
// the table below.
const RoutineSet kRoutines = {"KOVRA.PKG_KOVRA.GET_EMPRESA", "KOVRA.SET_NLS_PARAMETERS"};

// Follows the same convention as EngineTest::Run, turning a DatabaseError into "ERR " plus its
// message, so refused forms sit in the same table as rewrites.
std::string T(const std::string& sql) {
  try {
    return TranslateToText(sql, kRoutines);
  } catch (const DatabaseError& e) {
    return std::string("ERR ") + e.what();
  }
}

// Each pair is an input and the exact text expected. Named parameters are numbered by first
// appearance without regard to case, so :X and :x both become $1, and decode's repeated :a reuses
// $1. ROWNUM becomes LIMIT, so "rownum < :n" gives LIMIT ($1 - 1). With an aggregate, the limit
// moves into a ctid subquery so it bounds the rows counted rather than the single result row.
TEST(PgTranslator, RewritesOnlyWhatPostgresCannotTake) {
  const std::pair<const char*, const char*> cases[] = {
      {"select a from kovra_fis.t where b = :b and rownum <= 1", "select a from kovra_fis.t where b = $1 LIMIT 1"},
      {"select a from t where rownum < :n order by a",
       "SELECT * FROM ( select a from t LIMIT ($1 - 1) ) ora_rownum order by a"},
      {"select count(*) from t x where c = 1 and rownum <= 5",
       "select count ( * ) from t x where x.ctid IN ( SELECT x.ctid FROM t x WHERE c = 1 LIMIT 5 )"},
      {"select kovra_fis.sq_x.nextval, s.currval from dual",
       "select nextval('kovra_fis.sq_x') , currval('s') from dual"},
      {"select kovra.pkg_kovra.get_empresa e, kovra.pkg_kovra.get_empresa() f from dual",
       "select kovra.\"pkg_kovra.get_empresa\"() e , kovra.\"pkg_kovra.get_empresa\" ( ) f from dual"},
      {"BEGIN KOVRA.SET_NLS_PARAMETERS; kovra.pkg_kovra.get_empresa; COMMIT; END;",
       "SELECT kovra.set_nls_parameters ( )\nSELECT kovra.\"pkg_kovra.get_empresa\" ( )\nCOMMIT"},
      {"select nvl(a, '') x, decode(:a, 0, 'z', :b, 'b', 'o') y from dual",
       "select coalesce ( a , NULL ) x , CASE WHEN ( $1 ) IS NOT DISTINCT FROM 0 THEN 'z' "
       "WHEN ( $1 ) IS NOT DISTINCT FROM $2 THEN 'b' ELSE 'o' END y from dual"},
      {"select nvl2(a, 1, 2) x from t", "select CASE WHEN ( a ) IS NOT NULL THEN 1 ELSE 2 END x from t"},
      {"select a || b || 'c' x from t",
       "select nullif(concat(ora_compat.ora_text(a) , ora_compat.ora_text(b) , ora_compat.ora_text('c')), '') x "
       "from t"},
      {"select sysdate - 1/24 x, user u from dual",
       "select ora_compat.sysdate() - 1::numeric / 24::numeric x , ora_compat.ora_user() u from dual"},
      {"select date '2024-01-31' d from dual", "select TIMESTAMP '2024-01-31 00:00:00' d from dual"},
      {"delete kovra.kovra_session where name like :p", "delete FROM kovra.kovra_session where name like $1"},
      {"select a from t minus select a from u", "select a from t EXCEPT select a from u"},
      {"select * from (select a from t) where a = 1 union select * from (select b from u) q",
       "select * from ( select a from t ) ora_q1 where a = 1 union select * from ( select b from u ) q"},
      {"select cast(x as number(10,2)) a, cast(y as varchar2(5)) b, cast(z as date) c from t",
       "select cast ( x as numeric ( 10 , 2 ) ) a , cast ( y as varchar ( 5 ) ) b , cast ( z as timestamp(0) ) c "
       "from t"},
      {"select a from t where id = 1 for update of a.b nowait", "select a from t where id = 1 for update nowait"},
      {"select a from t where id = 1 for update wait 5", "select a from t where id = 1 for update"},
      {"select a from t where x = :X and y = :x", "select a from t where x = $1 and y = $1"},
      {"select a from t where rownum <= 2 or b = 1",
       "ERR ORA-03001: unimplemented feature: ROWNUM with OR at the top of the WHERE clause"},
      {"select kovra.pkg_x.f(1) from dual", "ERR PLS-00201: identifier 'KOVRA.PKG_X.F' must be declared"},
      {"select a from t where b (+) = 1", "ERR ORA-03001: unimplemented feature: (+) outer join"},
  };
  // Streaming the input after a mismatch shows which of the cases failed.
  for (const auto& [sql, expected] : cases) EXPECT_EQ(T(sql), expected) << sql;
}

// The role name is uppercased into the step's sql, while the password goes only to secret with its
// case and space intact. The translation is marked not cacheable, which keeps a text holding a
// password out of any reuse.
TEST(PgTranslator, SetRoleKeepsThePasswordOutOfTheText) {
  const Translation tr = Translate("SET ROLE r_fiscal IDENTIFIED BY \"Segredo 1\"", kRoutines);
  ASSERT_EQ(tr.steps.size(), 1u);
  EXPECT_EQ(tr.steps[0].kind, StepKind::SetRole);
  EXPECT_EQ(tr.steps[0].sql, "R_FISCAL");
  EXPECT_EQ(tr.secret, "Segredo 1");
  EXPECT_FALSE(tr.cacheable);
}

// "wait 3" is kept as lock_wait rather than as text, since the rewritten SQL drops it.
// column_names holds a heading only for the unaliased expression (uppercased, spaces removed); the
// plain and quoted columns get "". keep_case lists the quoted identifier so its case survives.
TEST(PgTranslator, KeepsLockWaitAndNamesApart) {
  const Translation tr = Translate("select a, nvl(b, 0), \"Qq\" from t for update wait 3", kRoutines);
  const Step& s = tr.steps[0];
  EXPECT_TRUE(s.for_update);
  EXPECT_EQ(s.lock_wait, 3);
  EXPECT_EQ(s.column_names, (std::vector<std::string>{"", "NVL(B,0)", ""}));
  EXPECT_EQ(s.keep_case, (std::vector<std::string>{"Qq"}));
}

}  // namespace
}  // namespace db::postgres
