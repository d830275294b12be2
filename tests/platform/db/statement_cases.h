/*
 * Holds the shared table of SQL statement cases, grouped under names, that the driver tests run on
 * both engines. Each Case pairs a statement and its bound Params with the rendered answer
 * expected, plus an optional differing answer and its reason for the server engine. Make turns
 * name/value pairs into Params, Groups builds the whole table once on its first call, and
 * GroupCases hands out one group's cases by name. Groups and cases keep the order they are written
 * in, which matters where a later case reads an earlier case's effect.
 */
#pragma once
// One table of statement cases for both drivers: each expected value is
// what Oracle returns (or the error it raises), not what an engine happened
// to print. A case whose answer on the server engine differs says so
// (`server`) with the reason (`why`); every other case must give the same
// answer on both engines. Data: the drivers' test databases (the same
// tables and rows on both), server clock 2024-03-15 10:20:30.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/db/params.h"
#include "platform/db/variant.h"

namespace db::cases {

// One named parameter as written in a case. Make reads these in order and copies each value into a
// Param.
struct Bind {
  // Raw pointer to the placeholder name without its colon, so "d" matches ":d". The table passes
  // string literals, which live for the whole program.
  const char* name;
  // Built implicitly from whatever the case writes: an int64, a double, a string literal or a
  // DateTime. Only the DateTime type changes how Make binds it.
  Variant value;
};

// Parameters by name; a DateTime value is bound as a date.
inline Params Make(std::initializer_list<Bind> binds) {
  // Builds the parameter set by adding one Param per bind and setting it from that bind's value.
  // An empty list yields an empty Params, which is what the cases that bind nothing rely on.
  Params p;
  // Binds are added in list order.
  for (const auto& b : binds) {
    Param& x = p.Add(b.name);
    // A DateTime goes through SetDateTime so that the statement sees a date rather than a generic
    // value. That makes ":d - 1" date arithmetic, which subtracts a day, instead of number
    // arithmetic.
    if (b.value.type() == VarType::DateTime) {
      x.SetDateTime(*b.value.date());
    } else {
      // Integers, doubles and strings keep their own type. This is why the cases that bind
      // 1234567000189 as an int64 and "01234567000189" as text exercise different comparison
      // rules.
      x.SetValue(b.value);
    }
  }
  return p;
}

// One statement to run and the answer to check. When server is null, the same expected text is
// checked on both engines.
struct Case {
  // Statement text with ":name" placeholders, a PL/SQL block, or DML. A block that returns no
  // columns is expected as ":".
  const char* sql;
  // Bound values for the placeholders in sql, usually built with Make. An empty brace initializer
  // means nothing is bound.
  Params params;
  const char* expected;        // Oracle's answer, rendered "COL,COL: v,v; v,v" or "ERR <text>"
  const char* server = nullptr;  // the server engine's answer when it differs
  const char* why = nullptr;     // the documented reason for the difference
};

// A named list of cases. The name is the key that GroupCases matches.
struct Group {
  const char* name;
  std::vector<Case> cases;
};

// Midnight of the first day of a month, bound as a date. Subtracting one day from it must cross
// into the leap day before it.
inline const DateTime kMar1 = DateTime::FromParts(2024, 3, 1);

// Returns the whole table by reference. Because the table is a function-local static, it is built
// on the first call rather than during static initialization, and it lives until the program
// exits.
inline const std::vector<Group>& Groups() {
  // Date arithmetic counts in days, so fractions are parts of a day. With the clock at 10:20:30, +
  // 0.5 adds twelve hours to give 22:20:30, and - 1/24 takes one hour away to give 09:20:30.
  // Likewise 18:00 minus midnight of the same day is 0.75. In the expected text, NULL marks a null
  // value and nothing after the colon means no rows.
  static const std::vector<Group> groups = {
      {"DateArithmeticCountsDays",
       {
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
       }},
      {"TextComparedWithANumberBecomesANumber",
       {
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
       }},
      {"NumbersAreDecimal",
       {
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
       }},
      {"GroupByNamesEveryPlainColumn",
       {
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
       }},
      {"ConversionsWithTheCommonMasks",
       {
         {"select to_char(date '2024-03-05', 'dd/mm/yyyy') x from dual", {}, "X: 05/03/2024"},
         {"select to_char(sysdate, 'dd/mm/yyyy hh24:mi:ss') x from dual", {}, "X: 15/03/2024 10:20:30"},
         {"select to_char(sysdate, 'yyyymm') x, to_char(sysdate, 'hh:mi AM') y from dual", {}, "X,Y: 202403,10:20 AM"},
         {"select to_char(sysdate, 'DD \"de\" fmMonth \"de\" YYYY') x from dual", {}, "X: 15 de Março de 2024",
          "X: 15 de March de 2024",
          "month and day names are the server's (English); the library formats dates itself"},
         {"select to_char(sysdate) x from dual", {}, "X: 15/03/24"},
         {"select to_char(1234.5, 'FM999G990D00') x from dual", {}, "X: 1.234,50"},
         {"select to_char(1234.5, '9999.99') x, to_char(12, '000') y, to_char(-3, '99') z from dual", {},
          "X,Y,Z:  1234.50, 012, -3"},
         {"select to_char(0.5) x, to_char(1234, '99') y from dual", {}, "X,Y: .5,###",
          "X,Y: .5, ##",
          "an overflowing mask gives one # per position, without Oracle's sign position"},
         {"select to_date('31/12/2024', 'dd/mm/yyyy') x from dual", {}, "X: 2024-12-31 00:00:00"},
         {"select to_date('31/02/2024', 'dd/mm/yyyy') x from dual", {},
          "ERR ORA-01847: day of month must be between 1 and last day of month",
          "ERR ORA-01861: literal does not match format string",
          "the server reports every impossible date alike"},
         {"select to_date('2024-13-01', 'yyyy-mm-dd') x from dual", {}, "ERR ORA-01843: not a valid month",
          "ERR ORA-01861: literal does not match format string",
          "the server reports every impossible date alike"},
         {"select to_date('15/03/2024x', 'dd/mm/yyyy') x from dual", {},
          "ERR ORA-01830: date format picture ends before converting entire input string",
          "X: 2024-03-15 00:00:00",
          "the server ignores text after the mask"},
         {"select to_number('12.5') x, to_number(' 7 ') y from dual", {}, "X,Y: 12.5,7"},
         {"select to_number('1.234,5', '9G999D9') x from dual", {}, "X: 1234.5"},
         {"select to_number('x') x from dual", {}, "ERR ORA-01722: invalid number"},
         {"select cast('42' as number) x, cast(5 as varchar2(10)) y, cast('02/01/24' as date) z from dual", {},
          "X,Y,Z: 42,5,2024-01-02 00:00:00"},
       }},
      {"FunctionsFromTheReference",
       {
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
         {"select extract(hour from sysdate) x from dual", {}, "ERR ORA-30076: invalid extract field for extract source",
          "X: 10",
          "dates are timestamps on the server, which have an hour field"},
         {"select greatest(1, 3, 2) a, least('b', 'a') b from dual", {}, "A,B: 3,a"},
         {"select round(to_date('15/03/2024 12:00', 'dd/mm/yyyy hh24:mi')) a, round(date '2024-03-16', 'MM') b, "
          "round(date '2024-07-01', 'YYYY') c from dual",
          {}, "A,B,C: 2024-03-16 00:00:00,2024-04-01 00:00:00,2025-01-01 00:00:00"},
       }},
      {"RownumCountsRowsBeforeSortingAndGrouping",
       {
         {"select count(*) n from kovra_fis.parametro_imp_ent_icms where uf_origem = 'SP' and rownum <= 1", {}, "N: 1"},
         {"select sequencial from kovra_fis.parametro_imp_ent_icms where rownum <= 2 order by sequencial desc", {},
          "SEQUENCIAL: 2; 1"},
         {"select sequencial from kovra_fis.parametro_imp_ent_icms order by sequencial desc fetch first 2 rows only",
          {}, "SEQUENCIAL: 3; 2"},
         {"select sequencial from kovra_fis.parametro_imp_ent_icms order by sequencial offset 1 rows "
          "fetch next 1 rows only",
          {}, "SEQUENCIAL: 2"},
       }},
      {"ColumnsWithoutAliasAreNamedAsOracleNamesThem",
       {
         {"select count(*) from kovra_fis.parametro_imp_ent_icms", {}, "COUNT(*): 3"},
         {"select nvl(uf_origem, 'X'), sequencial, p.aliquota from kovra_fis.parametro_imp_ent_icms p "
          "where sequencial = 1",
          {}, "NVL(UF_ORIGEM,'X'),SEQUENCIAL,ALIQUOTA: SP,1,18"},
         {"select sysdate, kovra_fis.sq_parametro_ent_piscofins.nextval from dual", {}, "SYSDATE,NEXTVAL: 2024-03-15 10:20:30,42"},
       }},
      {"TextSortsAlphabeticallyWhileEqualityStaysExact",
       {
         {"select nome from kovra_mat.produto where nome not like 'Par%' order by nome", {},
          "NOME: abacate; Ácido; Bebida; Zinco"},
         {"select nome from kovra_mat.produto where nome like 'Par%' order by 1", {}, "NOME: Pará; Paraíba; Paraná"},
         {"select nome from kovra_mat.produto where nome like 'Par%' order by nome desc", {},
          "NOME: Paraná; Paraíba; Pará"},
         {"select nome from kovra_mat.produto where nome = 'acido' or nome like 'á%'", {}, "NOME:"},
         {"select uf, count(*) n from kovra_mat.produto group by uf order by uf", {},
          "UF,N: PA,2; PB,2; PR,2; NULL,1"},
       }},
      // Cases run in order on one session: a block's effect is read by the
      // next case.
      {"SequencesBlocksAndErrors",
       {
           {"select kovra_fis.sq_parametro_ent_piscofins.nextval n from dual", {}, "N: 42"},
           {"select kovra_fis.sq_parametro_ent_piscofins.currval c from dual", {}, "C: 42"},
           {"select kovra_fis.sq_nao_existe.nextval n from dual", {}, "ERR ORA-02289: sequence does not exist"},
           {"BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:e); END;", Make({{"e", 3.0}}), ":"},
           {"select kovra.pkg_kovra.get_empresa e, kovra.pkg_erro.mensagem_erro('x') m from dual", {},
            "E,M: 3,Mensagem: x"},
           {"BEGIN kovra.pkg_teste.falha; END;", {}, "ERR ORA-20001: Falha proposital"},
           {"BEGIN kovra.pkg_x.nao_existe; END;", {},
            "ERR PLS-00201: identifier 'KOVRA.PKG_X.NAO_EXISTE' must be declared"},
           {"insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (1, 'SP')", {},
            "ERR ORA-00001: unique constraint (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS) violated",
            "ERR ORA-00001: unique constraint (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS_PKEY) violated",
            "the server names the constraint, as Oracle does; the embedded engine can only name the table"},
           {"insert into kovra_fis.parametro_imp_ent_icms (sequencial) values (9)", {},
            "ERR ORA-01400: cannot insert NULL into (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)"},
           {"insert into kovra_mat.item_entrada (sequencial_nota, item) values (99, 1)", {},
            "ERR ORA-02291: integrity constraint (KOVRA_MAT.ITEM_ENTRADA) violated - parent key not found",
            "ERR ORA-02291: integrity constraint (KOVRA_MAT.ITEM_ENTRADA_SEQUENCIAL_NOTA_FKEY) violated - "
            "parent key not found",
            "the server names the constraint, as Oracle does; the embedded engine can only name the table"},
           {"select * from kovra_fis.nao_existe", {}, "ERR ORA-00942: table or view does not exist"},
           {"select nada from dual", {}, "ERR ORA-00904: \"NADA\": invalid identifier"},
           {"select count(*) n from kovra_fis.inconsistencia_contabilizacao", {}, "N: 0"},
       }},
  };
  // Every call returns this same object, so references taken into it stay valid.
  return groups;
}

// Finds the cases of the group with this name. An unknown name gives an empty list, so a test that
// loops over the result runs nothing instead of failing.
inline const std::vector<Case>& GroupCases(const std::string& name) {
  // Linear scan in table order that stops at the first match. The comparison is an exact,
  // case-sensitive std::string comparison with the C string.
  for (const Group& g : Groups())
    if (name == g.name) return g.cases;
  // A static empty vector so that the returned reference outlives this call. Returning a local
  // here would leave the reference dangling.
  static const std::vector<Case> none;
  return none;
}

}  // namespace db::cases
