// The rewrite rules as a table: Oracle-shaped text in, SQLite text out.
#include "platform/db/sqlite/translator.h"

#include <gtest/gtest.h>

#include "platform/db/errors.h"

namespace db::sqlite {
namespace {

// Routine names the translator accepts as callable. A dotted call to a name outside this set is
// refused with PLS-00201, as the error cases show. The set is built once and shared by every test.
const RoutineSet& Routines() {
  static const RoutineSet r = {
      "KOVRA.PKG_KOVRA.GET_EMPRESA",  "KOVRA.PKG_KOVRA.SET_EMPRESA",
      "KOVRA.SET_NLS_PARAMETERS",     "KOVRA.PKG_ERRO.MENSAGEM_ERRO",
      "KOVRA.PKG_KOVRA.GET_NO_INSERT", "KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
      "KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM"};
  return r;
}

// Gives the translated text, or "ERR " plus the message of a DatabaseError, so success and refusal
// compare alike.
std::string Out(const std::string& sql) {
  try {
    return TranslateToText(sql, Routines());
  } catch (const DatabaseError& e) {
    return std::string("ERR ") + e.what();
  }
}

// An input text and its expected result. In the refusal table, out holds only the feature name
// that follows the ORA-03001 prefix.
struct Case {
  const char* in;
  const char* out;
};

// Output tokens are rejoined with single spaces and comments dropped. ORDER BY items gain COLLATE
// ora_sort plus NULLS LAST for ascending or NULLS FIRST for desc, unless NULLS is written.
// Arithmetic becomes nested calls in precedence order: a + b * c - d gives ora_sub(ora_add(a ,
// ora_mul(b , c)) , d). rownum <= n becomes LIMIT n, < n becomes LIMIT n-1 (< 3 gives 2), and = 1
// gives LIMIT 1.
TEST(SqlTranslator, RewritesOracleConstructs) {
  const Case cases[] = {
      // schema-qualified names become one quoted table name; dual stays
      {"select * from kovra.kovra_session where name like '*BDE*%' order by n_value",
       "select * from \"KOVRA.KOVRA_SESSION\" where name like '*BDE*%' order by n_value COLLATE ora_sort NULLS LAST"},
      {"select k.name from Kovra_Fis.Tab k", "select k.name from \"KOVRA_FIS.TAB\" k"},
      {"select kovra_fis.tab.col from kovra_fis.tab", "select \"KOVRA_FIS.TAB\".col from \"KOVRA_FIS.TAB\""},
      {"select 1 from kovra.dual", "select 1 from \"KOVRA.DUAL\""},
      {"select 0 selecionado, i.* from kovra_fis.parametro_imp_ent_icms i",
       "select 0 selecionado , i.* from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" i"},
      {"select kovra_fis.tab.* from kovra_fis.tab", "select \"KOVRA_FIS.TAB\".* from \"KOVRA_FIS.TAB\""},
      // DELETE without FROM
      {"delete kovra.kovra_session where name like '*BDE*%'",
       "delete FROM \"KOVRA.KOVRA_SESSION\" where name like '*BDE*%'"},
      {"DELETE FROM t", "DELETE FROM t"},
      // pseudo-columns, sequences, routines with and without parentheses
      {"select user \"USER\" from dual", "select ora_user() \"USER\" from dual"},
      {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ora_sysdate() \"Data\" FROM DUAL"},
      {"SELECT KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.NEXTVAL SEQUENCIAL FROM DUAL",
       "SELECT ora_nextval('KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS') SEQUENCIAL FROM DUAL"},
      {"select seq_x.nextval from dual", "select ora_nextval('SEQ_X') from dual"},
      {"select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual",
       "select \"KOVRA.PKG_KOVRA.GET_EMPRESA\"() EMPRESA from dual"},
      {"SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT from DUAL",
       "SELECT ora_nvl ( \"KOVRA.PKG_KOVRA.GET_NO_INSERT\"() , 0 ) NO_INSERT from DUAL"},
      {"select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual",
       "select \"KOVRA.PKG_ERRO.MENSAGEM_ERRO\" ( :1 ) mensagem from dual"},
      // rownum -> LIMIT on its own level
      {"select * from t where rownum <= 1", "select * from t LIMIT 1"},
      {"select * from t where rownum = 1 and a = 2", "select * from t where a = 2 LIMIT 1"},
      {"select * from t where a = 2 and rownum < 3", "select * from t where a = 2 LIMIT 2"},
      {"select * from (select a from t where b = 1 and rownum <= :n) x where c = 1 order by a desc",
       "select * from ( select a from t where b = 1 LIMIT :n ) x where c = 1 order by a COLLATE ora_sort desc NULLS FIRST"},
      {"select * from t where (a = 1 or b = 2) and rownum <= 1",
       "select * from t where ( a = 1 or b = 2 ) LIMIT 1"},
      // rownum counts rows before sorting, grouping and DISTINCT
      {"select * from t where rownum <= 1 order by x.a", "SELECT * FROM ( select * from t LIMIT 1 OFFSET 0 ) order by a COLLATE ora_sort NULLS LAST"},
      {"select a from t where rownum <= 1 group by a",
       "select a from t where t.rowid IN ( SELECT t.rowid FROM t LIMIT 1 ) group by a"},
      {"select distinct a from kovra_fis.t x where b = :b and rownum < 3",
       "select distinct a from \"KOVRA_FIS.T\" x where x.rowid IN ( SELECT x.rowid FROM \"KOVRA_FIS.T\" x WHERE b = :b LIMIT 2 )"},
      {"select count(*) n from t where rownum <= 1", "select count ( * ) n from t where t.rowid IN ( SELECT t.rowid FROM t LIMIT 1 )"},
      // row limiting clause, FOR UPDATE, CURRVAL
      {"select a from t order by a offset 5 rows fetch next :n rows only",
       "select a from t order by a COLLATE ora_sort NULLS LAST LIMIT :n OFFSET 5"},
      {"select a from t fetch first 1 row only", "select a from t LIMIT 1"},
      {"select a from t where b = 1 for update of a nowait", "select a from t where b = 1"},
      {"select seq_x.currval from dual", "select ora_currval('SEQ_X') from dual"},
      // literals, null ordering, division, text functions, concatenation
      {"insert into kovra_fis.t (a, b) values (:a, '')",
       "insert into \"KOVRA_FIS.T\" ( a , b ) values ( :a , NULL )"},
      {"select a from t order by a, b asc, c desc, d nulls first",
       "select a from t order by a COLLATE ora_sort NULLS LAST , b COLLATE ora_sort asc NULLS LAST , "
       "c COLLATE ora_sort desc NULLS FIRST , d COLLATE ora_sort nulls first"},
      {"select a / b from t", "select ora_div(a , b) from t"},
      // arithmetic keeps Oracle's precedence and meaning (dates, decimals)
      {"select a + b * c - d from t", "select ora_sub(ora_add(a , ora_mul(b , c)) , d) from t"},
      {"select (a + b) * -c from t", "select ora_mul(( ora_add(a , b) ) , - c) from t"},
      {"select :d - 1, sysdate + 1 from dual", "select ora_sub(:d , 1) , ora_add(ora_sysdate() , 1) from dual"},
      {"select nvl(data_final, sysdate + 1) from t",
       "select ora_nvl ( data_final , ora_add(ora_sysdate() , 1) ) from t"},
      {"select count(*), t.* from t where a = -1", "select count ( * ) , t.* from t where a = - 1"},
      {"select sum(a) / count(*) from t", "select ora_div(ora_decimal(sum ( a )) , count ( * )) from t"},
      {"select case when a > 0 then a * 2 else 0 end x from t",
       "select case when a > 0 then ora_mul(a , 2) else 0 end x from t"},
      {"update t set d = :nova_data_inicial - 1 where a = b / 2",
       "update t set d = ora_sub(:nova_data_inicial , 1) where a = ora_div(b , 2)"},
      {"select distinct (a) from t where b in (select c from u where exists (select 1 from v))",
       "select distinct ( a ) from t where b in ( select c from u where exists ( select 1 from v ) )"},
      {"select upper(a), lower(b), substr(c, 1, 2), trunc(d), decode(e, 1, 2) from t",
       "select ora_upper ( a ) , ora_lower ( b ) , ora_substr ( c , 1 , 2 ) , ora_trunc ( d ) , "
       "ora_decode ( e , 1 , 2 ) from t"},
      {"select greatest(a, b), least(a, b) from t", "select max ( a , b ) , min ( a , b ) from t"},
      // conversions, typed literals and keyword forms
      {"select to_char(d, 'dd/mm/yyyy'), to_number(:v), to_date(:t, 'yyyymm') from t",
       "select ora_to_char ( d , 'dd/mm/yyyy' ) , ora_to_number ( :v ) , ora_to_date ( :t , 'yyyymm' ) from t"},
      {"select a from t where d >= date '2024-01-31'", "select a from t where d >= '2024-01-31 00:00:00'"},
      {"select extract(year from d) from t", "select ora_extract ( 'YEAR' , d ) from t"},
      {"select cast(a as number), cast(b as varchar2(10)), cast(c as date) from t",
       "select ora_to_number ( a ) , ora_to_char ( b ) , ora_to_date ( c ) from t"},
      {"select nvl2(a, 1, 2), lpad(a, 3, '0'), mod(a, 2), regexp_replace(c, '[^0-9]') from t",
       "select ora_nvl2 ( a , 1 , 2 ) , ora_lpad ( a , 3 , '0' ) , ora_mod ( a , 2 ) , "
       "ora_regexp_replace ( c , '[^0-9]' ) from t"},
      {"select trunc(a) - 1, trunc(sysdate) from t", "select ora_sub(ora_trunc ( a ) , 1) , ora_trunc ( ora_sysdate() ) from t"},
      {"select a || b || 'x' from t", "select ora_concat(a , b , 'x') from t"},
      {"select 'n' || nvl(b, 'x') || (c + 1) from t",
       "select ora_concat('n' , ora_nvl ( b , 'x' ) , ( ora_add(c , 1) )) from t"},
      {"select a from t minus select a from u", "select a from t EXCEPT select a from u"},
      // strings, comments, quoted names and binds are left alone
      {"update kovra_fis.t set a = 'it''s -- sysdate' /* user */ where \"user\" = :sysdate -- rownum",
       "update \"KOVRA_FIS.T\" set a = 'it''s -- sysdate' where \"user\" = :sysdate"},
      {"select a from t left outer join u on u.a = t.a right join v on v.a = t.a full outer join w on w.a = t.a",
       "select a from t left outer join u on u.a = t.a right join v on v.a = t.a full outer join w on w.a = t.a"},
      // the lookup wrapper with its marker lines
      {"SELECT * FROM (\nselect a \"Cod\" from t\n)\n/* Clausula WHERE */\nWHERE UPPER(\"Cod\") LIKE :valor\n"
       "/* Clausula ORDER BY */\nORDER BY \"Cod\"",
       "SELECT * FROM ( select a \"Cod\" from t ) WHERE ora_upper ( \"Cod\" ) LIKE :valor ORDER BY \"Cod\" COLLATE ora_sort NULLS LAST"},
      // blocks: one step per line of output
      {"BEGIN KOVRA.SET_NLS_PARAMETERS; END;", "SELECT \"KOVRA.SET_NLS_PARAMETERS\" ( )"},
      {"BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
       "SELECT \"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\" ( )"},
      {"BEGIN\n kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
       "SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM\" ( :sequencial_nota )\nCOMMIT"},
      {"begin null; delete kovra_fis.t; rollback; end;", "NULL\ndelete FROM \"KOVRA_FIS.T\"\nROLLBACK"},
      {"SET ROLE r_fiscal IDENTIFIED BY segredo", "SET ROLE R_FISCAL"},
  };
  // The whole output text is compared, so a change in spacing, case or token order fails the case;
  // the input is printed with each mismatch.
  for (const Case& c : cases) EXPECT_EQ(Out(c.in), c.out) << c.in;
}

// Constructs without a faithful equivalent raise ORA-03001 naming the feature. ROWNUM passes only
// as a top-level AND term of a plain SELECT, against a whole-number limit; rownum = 2, rownum <
// 1.5, OR, UNION, DELETE and use in the select list are refused. || mixed with arithmetic
// operators is refused unless parenthesized, and a trailing ';' is refused outside a block.
TEST(SqlTranslator, RefusesWhatItCannotTranslateFaithfully) {
  const Case cases[] = {
      {"select * from t, u where t.a = u.a(+)", "(+) outer join"},
      {"select a from t connect by prior a = b", "CONNECT BY"},
      {"merge into t using u on (t.a = u.a) when matched then update set b = 1", "MERGE"},
      {"select x from t for update skip locked", "FOR UPDATE SKIP LOCKED"},
      {"insert into t (a) values (1) returning a into :a", "RETURNING INTO"},
      {"BEGIN x := 1; END;", "PL/SQL assignment (:=)"},
      {"DECLARE x number; BEGIN null; END;", "PL/SQL DECLARE"},
      {"BEGIN IF :a = 1 THEN null; END IF; END;", "PL/SQL IF"},
      {"BEGIN LOOP null; END LOOP; END;", "PL/SQL LOOP"},
      {"select soundex(a) from t", "function SOUNDEX"},
      {"select cast(a as timestamp) from t", "CAST AS TIMESTAMP"},
      {"select count(*) over (partition by a) from t", "analytic functions (OVER)"},
      {"select a + b || c from t", "|| next to arithmetic operators without parentheses"},
      {"select a || b * 2 from t", "|| next to arithmetic operators without parentheses"},
      {"select x from t;", "trailing ';' after a statement"},
      {"select x from t; select y from u", "several statements in one text"},
      {"create table x (a number)", "DDL (CREATE)"},
      {"drop table x", "DDL (DROP)"},
      {"truncate table x", "DDL (TRUNCATE)"},
      {"grant select on x to y", "DDL (GRANT)"},
      {"select count(*) from t, u where t.a = u.a and rownum <= 1",
       "ROWNUM with grouping or aggregates over a join"},
      {"select a from t fetch first 10 percent rows only", "FETCH FIRST other than n ROWS ONLY"},
      {"select a from t where rownum <= 1 union select a from u", "ROWNUM with UNION on the same query level"},
      {"select * from t where a = 1 or rownum <= 1", "ROWNUM with OR at the top of the WHERE clause"},
      {"select * from t where rownum = 2", "ROWNUM = 2"},
      {"select * from t where rownum < 1.5", "ROWNUM < 1.5"},
      {"select rownum from t", "ROWNUM in this position"},
      {"delete from t where rownum <= 1", "ROWNUM outside a simple SELECT"},
      {"BEGIN select a into :x from t; END;", "SELECT INTO in a block"},
  };
  // Every refusal must carry the same ORA-03001 prefix followed by the feature name from the
  // table.
  for (const Case& c : cases)
    EXPECT_EQ(Out(c.in), std::string("ERR ORA-03001: unimplemented feature: ") + c.out) << c.in;
}

// Errors that are not missing features name the fault. An unknown routine gives PLS-00201 with its
// upper-cased name, whether called in a select or a block. Also covered are an unterminated
// string, an unclosed parenthesis, an unknown statement word, empty text and a stray character.
TEST(SqlTranslator, NamesWhatIsWrongInOtherErrors) {
  const Case cases[] = {
      {"select kovra.pkg.desconhecida(1) from dual",
       "ERR PLS-00201: identifier 'KOVRA.PKG.DESCONHECIDA' must be declared"},
      {"BEGIN kovra.pkg.desconhecida; END;",
       "ERR PLS-00201: identifier 'KOVRA.PKG.DESCONHECIDA' must be declared"},
      {"select 'abc from dual", "ERR ORA-01756: quoted string not properly terminated"},
      {"select (a from t", "ERR ORA-00907: missing right parenthesis"},
      {"explain select 1", "ERR ORA-00900: invalid SQL statement: EXPLAIN"},
      {"", "ERR ORA-00900: invalid SQL statement: empty text"},
      {"select a from t where b = @x", "ERR ORA-00911: invalid character '@'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Out(c.in), c.out) << c.in;
}

// A SET ROLE with a password yields a single step. The password is held apart in secret and is
// absent from the step's SQL, and the translation is marked not cacheable. The password must also
// stay out of the error text when the clause is malformed.
TEST(SqlTranslator, SetRoleKeepsThePasswordOutOfTextAndCache) {
  const Translation tr = Translate("SET ROLE r_fiscal IDENTIFIED BY \"Segredo1\"", Routines());
  EXPECT_FALSE(tr.cacheable);
  EXPECT_EQ(tr.secret, "Segredo1");
  ASSERT_EQ(tr.steps.size(), 1u);
  EXPECT_EQ(tr.steps[0].sql.find("Segredo1"), std::string::npos);
  // IDENTIFIED without BY must be refused, and the message checked below must not echo the
  // password.
  try {
    Translate("SET ROLE r_fiscal IDENTIFIED Segredo1", Routines());
    FAIL() << "malformed SET ROLE accepted";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).find("Segredo1"), std::string::npos) << e.what();
  }
}

// CGC and CST are declared text columns. Compared with a numeric literal on either side, the
// column is wrapped in ora_to_number (cgc = 123, 7 < cst). Compared with a bind, step.sql leaves
// it as is, while sql_numeric holds the converted form and numeric_binds names the bind.
// Concatenation and the nvl split leave the column unconverted, and b, not in the set, is
// untouched.
TEST(SqlTranslator, TextColumnsComparedWithNumbersConvertTheText) {
  const ColumnSet text = {"CGC", "CST"};
  const Translation tr = Translate(
      "select a from t x where cgc = 123 and x.cst = :cst and cgc || 'a' = :v and nvl(cst, 0) = 1 "
      "and b = :b and 7 < cst",
      Routines(), &text);
  const Step& step = tr.steps[0];
  EXPECT_EQ(step.sql,
            "select a from t x where ora_to_number(cgc) = 123 and x.cst = :cst and ora_concat(cgc , 'a') = :v "
            "and ( ( cst = 1 AND ora_nvl ( cst , 0 ) = 1 ) OR ( cst IS NULL AND 0 = 1 ) ) and b = :b and 7 < "
            "ora_to_number(cst)");
  // Only :cst is listed: :v is compared with a concatenation and :b with a column not declared as
  // text.
  EXPECT_EQ(step.numeric_binds, (std::vector<std::string>{"cst"}));
  EXPECT_EQ(step.sql_numeric,
            "select a from t x where ora_to_number(cgc) = 123 and ora_to_number(x.cst) = :cst and "
            "ora_concat(cgc , 'a') = :v and ( ( cst = 1 AND ora_nvl ( cst , 0 ) = 1 ) OR ( cst IS NULL AND 0 = 1 ) ) "
            "and b = :b and 7 < ora_to_number(cst)");
}

// nvl(col, C) = X gains branches an index on col can serve; anything that
// binds tighter than `=` next to it, or a C or X of another shape, leaves it.
TEST(SqlTranslator, NvlComparisonsLetTheColumnIndexServe) {
  // nvl(col, C) = X becomes ((col = X AND nvl(col, C) = X) OR (col IS NULL AND C = X)). With b
  // NULL and :v 0, the first branch is false and C = X gives 0 = 0, so the row matches as before.
  // X may be a bind, a literal, a column or nvl(bind, literal); the form is kept inside NOT, OR,
  // parentheses, ROWNUM filters and UPDATE.
  const Case cases[] = {
      {"select a from t where nvl(b, 0) = :v",
       "select a from t where ( ( b = :v AND ora_nvl ( b , 0 ) = :v ) OR ( b IS NULL AND 0 = :v ) )"},
      {"select a from t x where x.c = 1 and nvl(x.b, 'N') = 'S' and d = 2",
       "select a from t x where x.c = 1 and ( ( x.b = 'S' AND ora_nvl ( x.b , 'N' ) = 'S' ) OR "
       "( x.b IS NULL AND 'N' = 'S' ) ) and d = 2"},
      {"select 1 from kovra_mat.item_entrada i join kovra_fis.parametro_imp_ent_icms r "
       "on nvl(i.id_parametro_imp_ent_icms, 0) = r.id_parametro_imp_ent_icms",
       "select 1 from \"KOVRA_MAT.ITEM_ENTRADA\" i join \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" r on "
       "( ( i.id_parametro_imp_ent_icms = r.id_parametro_imp_ent_icms AND ora_nvl ( i.id_parametro_imp_ent_icms , "
       "0 ) = r.id_parametro_imp_ent_icms ) OR ( i.id_parametro_imp_ent_icms IS NULL AND 0 = "
       "r.id_parametro_imp_ent_icms ) )"},
      {"select a from t where nvl(b, 0) = nvl(:b, 0) order by a",
       "select a from t where ( ( b = ora_nvl ( :b , 0 ) AND ora_nvl ( b , 0 ) = ora_nvl ( :b , 0 ) ) OR "
       "( b IS NULL AND 0 = ora_nvl ( :b , 0 ) ) ) order by a COLLATE ora_sort NULLS LAST"},
      {"select a from t where not nvl(b, 0) = 5 or (nvl(c, 1) = :c)",
       "select a from t where not ( ( b = 5 AND ora_nvl ( b , 0 ) = 5 ) OR ( b IS NULL AND 0 = 5 ) ) or "
       "( ( ( c = :c AND ora_nvl ( c , 1 ) = :c ) OR ( c IS NULL AND 1 = :c ) ) )"},
      {"select a from t where rownum <= 1 and nvl(b, 0) = :v",
       "select a from t where ( ( b = :v AND ora_nvl ( b , 0 ) = :v ) OR ( b IS NULL AND 0 = :v ) ) LIMIT 1"},
      {"update t set c = 1 where nvl(b, 0) = :v",
       "update t set c = 1 where ( ( b = :v AND ora_nvl ( b , 0 ) = :v ) OR ( b IS NULL AND 0 = :v ) )"},
      // left as they are
      {"select a from t where nvl(b, 0) + 1 = :v", "select a from t where ora_add(ora_nvl ( b , 0 ) , 1) = :v"},
      {"select a from t where 1 + nvl(b, 0) = :v", "select a from t where ora_add(1 , ora_nvl ( b , 0 )) = :v"},
      {"select a from t where nvl(b, 0) = :v + 1", "select a from t where ora_nvl ( b , 0 ) = ora_add(:v , 1)"},
      {"select a from t where nvl(b, 0) = :v || 'x'",
       "select a from t where ora_nvl ( b , 0 ) = ora_concat(:v , 'x')"},
      {"select a from t where nvl(b, 0) <> :v", "select a from t where ora_nvl ( b , 0 ) <> :v"},
      {"select a from t where nvl(b, c) = :v", "select a from t where ora_nvl ( b , c ) = :v"},
      {"select a from t where nvl(b, 0) = nvl(c, 0)", "select a from t where ora_nvl ( b , 0 ) = ora_nvl ( c , 0 )"},
      {"select a from t where nvl(upper(b), 'X') = :v",
       "select a from t where ora_nvl ( ora_upper ( b ) , 'X' ) = :v"},
      {"select nvl(b, 0) from t where (nvl(b, 0)) = :v",
       "select ora_nvl ( b , 0 ) from t where ( ora_nvl ( b , 0 ) ) = :v"},
      {"select a from t where nvl(b, 0) = :v between 1 and 2",
       "select a from t where ora_nvl ( b , 0 ) = :v between 1 and 2"},
  };
  // Each case compares the whole rewritten text and prints the input on a mismatch.
  for (const Case& c : cases) EXPECT_EQ(Out(c.in), c.out) << c.in;
}

// One name per select item. Expressions are upper-cased with spaces removed (X-1, NVL(UF,'X'),
// CASEWHEN1=1THEN2END), and SYSDATE and seq.nextval give their pseudo-column names. The entry is
// empty where a column or alias supplies the name (a.b, c d, e as f).
TEST(SqlTranslator, NamesUnaliasedExpressionsAsOracle) {
  const Translation tr = Translate(
      "select nvl(uf, 'x'), a.b, c d, e as f, sysdate, seq.nextval, x - 1, case when 1 = 1 then 2 end "
      "from t a",
      Routines());
  EXPECT_EQ(tr.steps[0].column_names,
            (std::vector<std::string>{"NVL(UF,'X')", "", "", "", "SYSDATE", "NEXTVAL", "X-1",
                                      "CASEWHEN1=1THEN2END"}));
  // count(*) is named COUNT(*).
  EXPECT_EQ(Translate("select count(*) from t", Routines()).steps[0].column_names,
            (std::vector<std::string>{"COUNT(*)"}));
  // A select list with a star yields no names at all, not just an empty entry for the star.
  EXPECT_TRUE(Translate("select a.*, nvl(b, 1) from t a", Routines()).steps[0].column_names.empty());
}

// Only quoted names are listed, in order and without quotes, whether alias ("Data", "X y") or bare
// column ("Cod"); the unquoted alias nome is not.
TEST(SqlTranslator, KeepsCaseOfQuotedAliasesOnly) {
  const Translation tr =
      Translate("select a \"Data\", b nome, \"Cod\", c as \"X y\" from t", Routines());
  EXPECT_EQ(tr.steps[0].keep_case, (std::vector<std::string>{"Data", "Cod", "X y"}));
}

}  // namespace
}  // namespace db::sqlite
