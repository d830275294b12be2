// The server driver against the small host-like database: the library's
// statements, blocks, transactions, binding, column descriptions, locks
// and error texts, as the embedded driver's suite asserts them.
#include <gtest/gtest.h>

#include <thread>

#include "platform/db/errors.h"
#include "pg_test_db.h"
#include "tests/platform/db/statement_cases.h"

namespace db::postgres {
namespace {

using cases::Make;
using PgEngineTest = testing::EngineTest;
using testing::CollectSink;
using testing::Render;

// Finds another row of the same state whose validity overlaps [data_ini, data_fim]. A null
// data_ini falls back to the configured start date and a null data_fim to today; trunc drops the
// time, and rownum keeps the first match.
const char* kOverlap =
    "select p.sequencial from kovra_fis.parametro_imp_ent_icms p, kovra_fis.configuracao f\n"
    " where p.uf_origem = :uf and p.sequencial <> :sequencial\n"
    "   and ((nvl(:data_ini,trunc(f.inicio_imposto_entrada_auto)) between "
    "trunc(nvl(p.data_inicial,f.inicio_imposto_entrada_auto)) and trunc(nvl(p.data_final,sysdate)))\n"
    "    or (nvl(:data_fim,trunc(sysdate)) between trunc(nvl(p.data_inicial,f.inicio_imposto_entrada_auto)) "
    "and trunc(nvl(p.data_final,sysdate))) )\n"
    "   and rownum <= 1";

// An id of 0 makes decode return each row's own value, so every row matches; any other id matches
// only rows with that classification.
const char* kDecode =
    "select p.sequencial from kovra_fis.parametro_imp_ent_icms p\n"
    " where nvl(p.id_classificacao_fiscal,0)      = "
    "decode(:id_classificacao_fiscal,0,nvl(p.id_classificacao_fiscal,0),:id_classificacao_fiscal)\n"
    " order by p.sequencial";

// A lookup wrapper with quoted aliases, one of them accented, and comments between the clauses.
// The last case, "s%", finds nothing, which shows that LIKE keeps case here.
const char* kLookup =
    "SELECT * FROM (\n"
    "select sequencial \"Código\", uf_origem \"UF\" from kovra_fis.parametro_imp_ent_icms\n"
    ")\n"
    "/* Clausula WHERE */\n"
    "WHERE UPPER(\"UF\") LIKE :valor\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY \"Código\"";

TEST_F(PgEngineTest, AnswersTheLibrarysStatements) {
  // Sets the session's company to 5 first; the get_empresa cases read that value back.
  Exec("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", Make({{"empresa", 5.0}}));
  const DateTime feb10 = DateTime::FromParts(2024, 2, 10);
  struct Case {
    std::string sql;
    Params params;
    std::string expected;
  } cases[] = {
      {"select * from kovra.kovra_session where name like '*BDE*%' order by n_value", {},
       "NAME,C_VALUE,N_VALUE: *BDE*USER NAME,ana,1; *BDE*LANGUAGE,1,2"},
      {"select user \"USER\" from dual", {}, "USER: KOVRA"},
      {"SELECT SYSDATE \"Data\" FROM DUAL", {}, "Data: 2024-03-15 10:20:30"},
      {"SELECT KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.NEXTVAL SEQUENCIAL FROM DUAL", {}, "SEQUENCIAL: 42"},
      {"SELECT KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.NEXTVAL SEQUENCIAL FROM DUAL", {}, "SEQUENCIAL: 43"},
      {"SELECT KOVRA_FIS.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL", {}, "ERR ORA-02289: sequence does not exist"},
      {"select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual", {}, "EMPRESA: 5"},
      {"select kovra.pkg_kovra.get_empresa() EMPRESA from kovra.dual", {}, "EMPRESA: 5"},
      {"SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, NVL(kovra.pkg_kovra.get_NO_UPDATE,0) "
       "NO_UPDATE, NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL",
       {}, "NO_INSERT,NO_UPDATE,NO_DELETE: 0,1,0"},
      {"select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual",
       Make({{"1", "ORA-00001: unique constraint (X) violated"}}),
       "MENSAGEM: Mensagem: ORA-00001: unique constraint (X) violated"},
      {kOverlap, Make({{"uf", "SP"}, {"sequencial", 0.0}, {"data_ini", feb10}, {"data_fim", Variant()}}),
       "SEQUENCIAL: 1"},
      {kOverlap,
       Make({{"uf", "SP"}, {"sequencial", 0.0}, {"data_ini", DateTime::FromParts(2023, 12, 1)},
             {"data_fim", DateTime::FromParts(2024, 3, 15)}}),
       "SEQUENCIAL: 2"},
      {kOverlap,
       Make({{"uf", "SP"}, {"sequencial", 0.0}, {"data_ini", DateTime::FromParts(2023, 11, 1)},
             {"data_fim", DateTime::FromParts(2023, 12, 31)}}),
       "SEQUENCIAL:"},
      {kDecode, Make({{"id_classificacao_fiscal", 0.0}}), "SEQUENCIAL: 1; 2; 3"},
      {kDecode, Make({{"id_classificacao_fiscal", 20.0}}), "SEQUENCIAL: 3"},
      {"select sequencial from kovra_fis.parametro_imp_ent_icms where uf_origem = 'SP' and rownum <= 1", {},
       "SEQUENCIAL: 1"},
      {kLookup, Make({{"valor", "S%"}}), "Código,UF: 1,SP; 2,SP"},
      // Numbers and dates inside || read as Oracle writes them (a pt-BR session).
      {"select 'Regra ' || sequencial || ' de ' || data_inicial || ', ' || (aliquota / 8) || '%' x "
       "from kovra_fis.parametro_imp_ent_icms where sequencial = 1",
       {}, "X: Regra 1 de 01/02/24, 2.25%"},
      {kLookup, Make({{"valor", "s%"}}), "Código,UF:"},
  };
  // Run renders "COLUMNS: row; row" with fields joined by commas, "COLUMNS:" alone for no rows,
  // and "ERR " plus the message for a failure. The two NEXTVAL cases show that each call advances
  // the sequence by one.
  for (auto& c : cases) EXPECT_EQ(Run(c.sql, c.params), c.expected) << c.sql;
}

TEST_F(PgEngineTest, SessionRowsAreDeletedByPrefixOnly) {
  // Only names that start with upper-case "*BDE*" go: "*bde*lower" and "XY*BDE*" remain, so the
  // match keeps case and is anchored at the start.
  EXPECT_EQ(Exec("delete kovra.kovra_session where name like '*BDE*%'"), 2);
  EXPECT_EQ(Run("select name from kovra.kovra_session order by name"), "NAME: *bde*lower; XY*BDE*");
}

TEST_F(PgEngineTest, RunsTheLibrarysBlocks) {
  // The block's effect is counted in a session setting, and reading 1 shows it ran exactly once.
  Exec("BEGIN KOVRA.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(Run("select current_setting('kovra_test.nls_calls') n from dual"), "N: 1");
  Exec("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(Count("kovra_fis.inconsistencia_contabilizacao"), "1");
  // A block can mix a routine call with a DELETE that has no FROM, and both steps run.
  Exec("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
       "KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(Count("kovra_fis.inconsistencia_contabilizacao"), "0");
  // The COMMIT inside the block commits its work, and the engine then reports no open transaction.
  Exec("BEGIN\n kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
       Make({{"sequencial_nota", 7.0}}));
  EXPECT_EQ(Scalar("SELECT string_agg(valor_icms::text, ' ' ORDER BY item) FROM kovra_mat.item_entrada"),
            "18.00 9.00");
  EXPECT_FALSE(engine->InTransaction());
}

// Each failing statement is undone on its own, while the insert of row 10 before them survives.
TEST_F(PgEngineTest, FailingStatementInTransactionUndoesOnlyItself) {
  engine->StartTransaction();
  EXPECT_TRUE(engine->InTransaction());
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  // Rows 1 and 2 change before row 3 fails: none of them may stay changed.
  EXPECT_EQ(ErrorOf("update kovra_fis.parametro_imp_ent_icms set uf_origem = decode(sequencial, 3, null, 'BA')"),
            "ORA-01400: cannot insert NULL into (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)");
  // A routine that writes, then fails, leaves nothing behind either.
  EXPECT_EQ(ErrorOf("select kovra.pkg_teste.falha x from dual"), "ORA-20001: Falha proposital");
  // A statement the server refuses when preparing it, and one refused by
  // the translator, leave the transaction as it was too.
  EXPECT_EQ(ErrorOf("select nada from dual"), "ORA-00904: \"NADA\": invalid identifier");
  EXPECT_EQ(ErrorOf("select 1 from dual;"), "ORA-03001: unimplemented feature: trailing ';' after a statement");
  EXPECT_EQ(ErrorOf("select 1 / 0 x from dual"), "ORA-01476: divisor is equal to zero");
  // The transaction goes on (PostgreSQL alone would refuse every later statement).
  EXPECT_TRUE(engine->InTransaction());
  // The count of 4 is the three seeded rows plus row 10.
  EXPECT_EQ(Run("select count(*) n from kovra_fis.parametro_imp_ent_icms"), "N: 4");
  engine->Commit();
  EXPECT_FALSE(engine->InTransaction());
  // "SP,SP,RJ,MG" shows the failed update left rows 1 and 2 as they were.
  EXPECT_EQ(Scalar("SELECT string_agg(uf_origem, ',' ORDER BY sequencial) FROM kovra_fis.parametro_imp_ent_icms"),
            "SP,SP,RJ,MG");
  EXPECT_EQ(Count("kovra_fis.inconsistencia_contabilizacao"), "0");
}

// The block writes an inconsistency and then fails. All of the block's work is undone, but the
// insert before it stays in the caller's transaction.
TEST_F(PgEngineTest, FailingBlockUndoesOnlyItsOwnWork) {
  engine->StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  EXPECT_EQ(ErrorOf("BEGIN KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; "
                    "kovra.pkg_teste.falha; END;"),
            "ORA-20001: Falha proposital");
  EXPECT_TRUE(engine->InTransaction());
  EXPECT_EQ(Run("select count(*) n from kovra_fis.inconsistencia_contabilizacao"), "N: 0");
  engine->Commit();
  EXPECT_EQ(Count("kovra_fis.parametro_imp_ent_icms"), "4");

  // Outside a transaction the same block leaves no transaction open.
  EXPECT_NE(ErrorOf("BEGIN KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; "
                    "kovra.pkg_teste.falha; END;"),
            "no error");
  EXPECT_FALSE(engine->InTransaction());
  EXPECT_EQ(Count("kovra_fis.inconsistencia_contabilizacao"), "0");
}

// The block's COMMIT also commits the caller's earlier insert (count 4) and ends the caller's
// transaction.
TEST_F(PgEngineTest, CommitInsideBlockCommitsTheCallersTransaction) {
  engine->StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  Exec("BEGIN kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:n); COMMIT; END;", Make({{"n", 7.0}}));
  EXPECT_FALSE(engine->InTransaction());
  EXPECT_EQ(Count("kovra_fis.parametro_imp_ent_icms"), "4");

  // Work after the COMMIT step is the block's own again.
  EXPECT_EQ(ErrorOf("BEGIN KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; COMMIT; "
                    "KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; kovra.pkg_teste.falha; END;"),
            "ORA-20001: Falha proposital");
  EXPECT_EQ(Count("kovra_fis.inconsistencia_contabilizacao"), "1");
  EXPECT_FALSE(engine->InTransaction());
}

// The ROLLBACK step undoes the caller's insert, leaving 3 rows. The block's write after it stands,
// and no transaction is left open.
TEST_F(PgEngineTest, RollbackInsideBlockEndsTheCallersTransaction) {
  engine->StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  Exec("BEGIN ROLLBACK; KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
  EXPECT_FALSE(engine->InTransaction());
  EXPECT_EQ(Count("kovra_fis.parametro_imp_ent_icms"), "3");
  EXPECT_EQ(Count("kovra_fis.inconsistencia_contabilizacao"), "1");
}

// Row 11 is rolled back to the savepoint, while rows 10 and 12 are committed.
TEST_F(PgEngineTest, SavepointsThroughTheEngine) {
  engine->StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  engine->Savepoint("antes");
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (11, 'MG')");
  engine->RollbackToSavepoint("antes");
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (12, 'MG')");
  engine->ReleaseSavepoint("antes");
  engine->Commit();
  EXPECT_EQ(Scalar("SELECT string_agg(sequencial::text, ',' ORDER BY sequencial) "
                   "FROM kovra_fis.parametro_imp_ent_icms"),
            "1,2,3,10,12");
  // A savepoint name that is not a plain identifier is refused with std::invalid_argument.
  EXPECT_THROW(engine->Savepoint("x; drop"), std::invalid_argument);
}

// Another session's statements (COMMIT inside a routine, a plain COMMIT)
// change the connection's state: InTransaction asks the connection.
TEST_F(PgEngineTest, InTransactionIsReadFromTheConnection) {
  EXPECT_FALSE(engine->InTransaction());
  // Raw sends BEGIN past the engine, yet InTransaction sees it because it asks the connection.
  Raw("BEGIN");
  EXPECT_TRUE(engine->InTransaction());
  Exec("COMMIT");
  EXPECT_FALSE(engine->InTransaction());
  engine->Commit();  // harmless without a transaction
  engine->Rollback();
  EXPECT_FALSE(engine->InTransaction());
}

// Upper-case parameter names bind to :Nome, :texto and :valor, and the number 3.0 stored in a text
// column reads back as "3".
TEST_F(PgEngineTest, BindsByCaseInsensitiveNameWithOracleValueRules) {
  Exec("insert into kovra.kovra_session (name, c_value, n_value) values (:Nome, :texto, :valor)",
       Make({{"NOME", "*BDE*X"}, {"TEXTO", 3.0}, {"VALOR", 2.5}}));
  EXPECT_EQ(Scalar("SELECT c_value || '|' || n_value FROM kovra.kovra_session WHERE name = '*BDE*X'"), "3|2.5");
  // An empty text binds as null, so nvl and decode both see null; the same value into a NOT NULL
  // column gives ORA-01400.
  EXPECT_EQ(Run("select nvl(:t, 'vazio') x, decode(:t, null, 'nulo', 'valor') y from dual", Make({{"t", ""}})),
            "X,Y: vazio,nulo");
  EXPECT_EQ(ErrorOf("insert into kovra.kovra_session (name) values (:n)", Make({{"n", ""}})),
            "ORA-01400: cannot insert NULL into (KOVRA.KOVRA_SESSION.NAME)");
  // Adds 0.4 seconds (0.4 / 86400 of a day) to the time. The stored value reads back as 07:08:09,
  // so the fraction of a second is dropped.
  Exec("update kovra_fis.parametro_imp_ent_icms set data_final = :d where sequencial = 3",
       Make({{"d", DateTime(DateTime::FromParts(2024, 5, 6, 7, 8, 9).days + 0.4 / 86400)}}));
  EXPECT_EQ(Scalar("SELECT data_final FROM kovra_fis.parametro_imp_ent_icms WHERE sequencial = 3"),
            "2024-05-06 07:08:09");
  // A date-only bind still compares as a date and finds the row whose value carries a time.
  EXPECT_EQ(Run("select data_final from kovra_fis.parametro_imp_ent_icms where data_final >= :d",
                Make({{"d", DateTime::FromParts(2024, 5, 6)}})),
            "DATA_FINAL: 2024-05-06 07:08:09");
  // The value never enters the text: a quote is just a character.
  EXPECT_EQ(Run("select count(*) n from kovra.kovra_session where name = :n", Make({{"n", "x' or '1'='1"}})),
            "N: 0");
  // The same text with a number, then a text, for the same bind.
  EXPECT_EQ(Run("select descricao from kovra_fis.cst where codigo_situacao_tributaria = :c", Make({{"c", 60.0}})),
            "DESCRICAO: ICMS cobrado anteriormente");
  // The same statement text, bound first with the number 60 and then with the text "060", finds
  // the same row each time.
  EXPECT_EQ(Run("select descricao from kovra_fis.cst where codigo_situacao_tributaria = :c", Make({{"c", "060"}})),
            "DESCRICAO: ICMS cobrado anteriormente");
}

// A text bind that nothing around it types is read as text, also inside a
// transaction, which the first attempt must not abort.
TEST_F(PgEngineTest, TextBindsTakeTheTypeOfWhatTheyMeet) {
  // Runs inside a transaction, where a failed guess at a type would abort it; InTransaction and
  // the count of 3 afterwards show nothing failed.
  engine->StartTransaction();
  EXPECT_EQ(Run("select 1 x from dual where :a is null", Make({{"a", "q"}})), "X:");
  EXPECT_EQ(Run("select :a x, :a || 'z' y from dual", Make({{"a", "q"}})), "X,Y: q,qz");
  // "5" is read as a number beside 0 and the + operator, giving 6; below, the text "5" equals the
  // number 5.
  EXPECT_EQ(Run("select nvl(:a, 0) + 1 x from dual", Make({{"a", "5"}})), "X: 6");
  EXPECT_EQ(Run("select count(*) x from dual where :a = :b", Make({{"a", "5"}, {"b", 5.0}})), "X: 1");
  EXPECT_TRUE(engine->InTransaction());
  EXPECT_EQ(Run("select count(*) n from kovra_fis.parametro_imp_ent_icms"), "N: 3");
  engine->Rollback();
}

// The unbound parameter is named in the message, and a parameter added with no value counts as
// unbound.
TEST_F(PgEngineTest, MissingOrUnsetParameterIsNamed) {
  EXPECT_EQ(ErrorOf("select 1 x from dual where :a = :b", Make({{"a", 1.0}})),
            "ORA-01008: not all variables bound: b");
  Params p;
  p.Add("a");
  EXPECT_EQ(ErrorOf("select 1 x from dual where :a is null", p), "ORA-01008: not all variables bound: a");
}

// Computed columns take the type of their result: nvl of a date is DateTime, a division is Float,
// decode keeps the date type, a bare null is String and a quoted alias keeps its case.
TEST_F(PgEngineTest, DescribesColumnsAsOracleWould) {
  CollectSink sink;
  engine->Execute(
      "select sequencial, uf_origem, data_inicial, nvl(data_final, sysdate) fim, aliquota / 2 metade, "
      "decode(sequencial, 1, null, data_inicial) depois, null nada, 'x' \"Quoted\" "
      "from kovra_fis.parametro_imp_ent_icms order by sequencial",
      {}, &sink);
  ASSERT_EQ(sink.columns.size(), 8u);
  const std::pair<const char*, FieldType> expected[] = {
      {"SEQUENCIAL", FieldType::Float},      {"UF_ORIGEM", FieldType::String},
      {"DATA_INICIAL", FieldType::DateTime}, {"FIM", FieldType::DateTime},
      {"METADE", FieldType::Float},          {"DEPOIS", FieldType::DateTime},
      {"NADA", FieldType::String},           {"Quoted", FieldType::String}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(sink.columns[i].name, expected[i].first);
    EXPECT_EQ(sink.columns[i].type, expected[i].second) << expected[i].first;
  }
  // The size 2 comes from the length declared for uf_origem.
  EXPECT_EQ(sink.columns[1].size, 2);
  EXPECT_EQ(sink.begin_calls, 1);
  ASSERT_EQ(sink.rows.size(), 3u);
  EXPECT_EQ(Render(sink.rows[0][3]), "2024-02-29 00:00:00");
  // 18.00 / 2 renders as "9" with no trailing zeros, and row 3's 7.00 / 2 as "3.5".
  EXPECT_EQ(Render(sink.rows[0][4]), "9");
  EXPECT_EQ(Render(sink.rows[0][5]), "NULL");
  EXPECT_EQ(sink.rows[1][5], Variant(DateTime::FromParts(2024, 3, 1)));
  EXPECT_EQ(Render(sink.rows[2][4]), "3.5");

  // Even an empty result calls begin once and announces its one column.
  CollectSink empty;
  engine->Execute("select uf_origem from kovra_fis.parametro_imp_ent_icms where 1 = 0", {}, &empty);
  EXPECT_EQ(empty.begin_calls, 1);
  EXPECT_EQ(empty.columns.size(), 1u);

  // Integers above 2^53 keep every digit.
  CollectSink big;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so both values come back as
  // std::int64_t.
  engine->Execute("select 9007199254740993 x, 123456789012345678 y from dual", {}, &big);
  ASSERT_EQ(big.rows.size(), 1u);
  EXPECT_EQ(big.rows[0][0], Variant(std::int64_t{9007199254740993}));
  EXPECT_EQ(big.rows[0][1], Variant(std::int64_t{123456789012345678}));
}

TEST_F(PgEngineTest, ErrorsCarryOracleCodes) {
  // The check constraint is added with Raw so the ORA-02290 case has a rule to break.
  Raw("ALTER TABLE kovra_fis.parametro_imp_ent_icms ADD CONSTRAINT ck_aliquota CHECK (aliquota >= 0)");
  const std::pair<const char*, const char*> cases[] = {
      {"insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (1, 'SP')",
       "ORA-00001: unique constraint (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS_PKEY) violated"},
      {"insert into kovra_fis.parametro_imp_ent_icms (sequencial) values (9)",
       "ORA-01400: cannot insert NULL into (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)"},
      {"update kovra_fis.parametro_imp_ent_icms set aliquota = -1",
       "ORA-02290: check constraint (KOVRA_FIS.CK_ALIQUOTA) violated"},
      {"insert into kovra_mat.item_entrada (sequencial_nota, item) values (99, 1)",
       "ORA-02291: integrity constraint (KOVRA_MAT.ITEM_ENTRADA_SEQUENCIAL_NOTA_FKEY) violated - parent key not "
       "found"},
      {"delete kovra_mat.nota_entrada where sequencial_nota = 7",
       "ORA-02292: integrity constraint (KOVRA_MAT.ITEM_ENTRADA_SEQUENCIAL_NOTA_FKEY) violated - child record "
       "found"},
      {"select * from kovra_fis.nao_existe", "ORA-00942: table or view does not exist"},
      {"select nada from dual", "ORA-00904: \"NADA\": invalid identifier"},
      {"select kovra.pkg_x.nao_existe(1) from dual", "PLS-00201: identifier 'KOVRA.PKG_X.NAO_EXISTE' must be declared"},
      {"BEGIN kovra.pkg_x.nao_existe; END;", "PLS-00201: identifier 'KOVRA.PKG_X.NAO_EXISTE' must be declared"},
      {"select 1 x from dual where 1 = (", "ORA-00907: missing right parenthesis"},
      {"SET ROLE r_outra IDENTIFIED BY segredo", "ORA-01919: role 'R_OUTRA' does not exist"},
      {"select sysdate x from dual;", "ORA-03001: unimplemented feature: trailing ';' after a statement"},
      {"create table kovra.x (a number)", "ORA-03001: unimplemented feature: DDL (CREATE)"},
  };
  // Each server error comes back with its ORA- or PLS- code, and constraint, table and routine
  // names are upper-cased and schema-qualified.
  for (const auto& [sql, expected] : cases) EXPECT_EQ(ErrorOf(sql), expected) << sql;
}

TEST_F(PgEngineTest, SetRoleGoesToTheRoleCheckWithoutEchoingThePassword) {
  // The right password is accepted; the wrong one gives ORA-01979, and the message never contains
  // the password text.
  Exec("SET ROLE r_fiscal IDENTIFIED BY segredo");
  const std::string err = ErrorOf("SET ROLE r_fiscal IDENTIFIED BY errada");
  EXPECT_EQ(err, "ORA-01979: missing or invalid password for role");
  EXPECT_EQ(err.find("errada"), std::string::npos);
  // The password is bound, never part of a statement text the server sees.
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%segredo%'"), "0");
  // The check skips its own backend, whose query text itself contains 'errada'.
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%errada%' AND pid <> pg_backend_pid()"),
            "0");
  // Nor in the server's log, were statements logged.
  EXPECT_EQ(Scalar("SELECT setting FROM pg_settings WHERE name = 'log_parameter_max_length'"), "0");
}

TEST_F(PgEngineTest, FindsRoutinesCreatedAfterTheEngineStarted) {
  EXPECT_EQ(ErrorOf("BEGIN kovra.pkg_novo.rotina; END;"),
            "PLS-00201: identifier 'KOVRA.PKG_NOVO.ROTINA' must be declared");
  // The function is created after the engine started and, under a quoted name, carries the dot
  // between package and routine. The select and the block both find it, so routines are not looked
  // up only once at start.
  Raw("CREATE FUNCTION kovra.\"pkg_novo.rotina\"() RETURNS numeric LANGUAGE sql AS $$ SELECT 77::numeric $$");
  EXPECT_EQ(Run("select kovra.pkg_novo.rotina valor from dual"), "VALOR: 77");
  Exec("BEGIN kovra.pkg_novo.rotina; END;");
}

TEST_F(PgEngineTest, SequenceAndPseudoColumnsFeedDml) {
  // nextval feeds the insert, which affects 1 row; currval in the WHERE then finds that row, and
  // trunc(sysdate) leaves midnight.
  EXPECT_EQ(Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem, data_inicial) "
                 "values (kovra_fis.sq_parametro_ent_piscofins.nextval, 'MG', trunc(sysdate))"),
            1);
  EXPECT_EQ(Run("select uf_origem, data_inicial from kovra_fis.parametro_imp_ent_icms where sequencial = "
                "kovra_fis.sq_parametro_ent_piscofins.currval"),
            "UF_ORIGEM,DATA_INICIAL: MG,2024-03-15 00:00:00");
}

// A database that does not sort text as pt-BR is refused by the installer.
TEST(PgInstallCompat, RefusesADatabaseWithAnotherTextOrder) {
  PGconn* admin = Connect(testing::Server().Uri("postgres"));
  // Dropping first lets a rerun start clean. The new database uses the C.UTF-8 locale from
  // template0, so its text order differs.
  PQclear(PQexec(admin, "DROP DATABASE IF EXISTS kovra_c_order"));
  PQclear(PQexec(admin, "CREATE DATABASE kovra_c_order TEMPLATE template0 LOCALE 'C.UTF-8'"));
  PQfinish(admin);
  PGconn* c = Connect(testing::Server().Uri("kovra_c_order"));
  try {
    // InstallCompat must refuse this database, with ORA-12705.
    InstallCompat(c);
    ADD_FAILURE() << "installed on a database with the C text order";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-12705") << e.what();
  }
  PQfinish(c);
}

TEST_F(PgEngineTest, CurrvalIsTheSessionsLastNextval) {
  // Reading currval before any nextval in the session gives ORA-08002.
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.currval c from dual"),
            "ERR ORA-08002: sequence KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.CURRVAL is not yet defined in this session");
  Run("select kovra_fis.sq_parametro_ent_piscofins.nextval from dual");
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.currval c from dual"), "C: 42");
}

TEST_F(PgEngineTest, KeptStatementsServeEveryCallAndEveryValueType) {
  // The same text many times with values of changing types: each call
  // answers for its own values.
  for (int i = 0; i < 80; ++i) {
    // The i % 70 term makes 70 distinct texts, more than the 64 kept. Each value, 2.0, "2" or 2.5,
    // must still count exactly the 2 rows with sequencial up to 2.
    const std::string sql = "select count(*) n from kovra_fis.parametro_imp_ent_icms where sequencial <= :s"
                            " and " + std::to_string(i % 70) + " >= 0";
    const Variant v = i % 3 == 0 ? Variant(2.0) : i % 3 == 1 ? Variant("2") : Variant(2.5);
    ASSERT_EQ(Run(sql, Make({{"s", v}})), "N: 2") << i;
  }
  // At most the last 64 stay prepared on the connection.
  const std::string kept = Run("select count(*) n from pg_prepared_statements");
  // rfind at position 0 checks that the answer starts with "N: " before the count is parsed.
  ASSERT_EQ(kept.rfind("N: ", 0), 0u) << kept;
  EXPECT_LE(std::stoi(kept.substr(3)), 65) << kept;
}

// FOR UPDATE locks the rows until COMMIT or ROLLBACK; another session's
// NOWAIT / WAIT n gets ORA-00054 while they are held.
TEST_F(PgEngineTest, SelectForUpdateHoldsRowLocksUntilCommit) {
  // FOR UPDATE on its own opens a transaction on the engine, which holds the row lock.
  EXPECT_EQ(Run("select sequencial from kovra_fis.parametro_imp_ent_icms where sequencial = 1 for update nowait"),
            "SEQUENCIAL: 1");
  EXPECT_TRUE(engine->InTransaction());
  PGconn* second = Connect(testing::DatabaseUri());
  {
    PgEngine other_engine(second, true);
    // Both NOWAIT and WAIT 1 fail with ORA-00054 while the lock is held, and each failure leaves
    // the other engine with no open transaction.
    for (const char* wait : {"nowait", "wait 1"}) {
      try {
        other_engine.Execute(std::string("select sequencial from kovra_fis.parametro_imp_ent_icms "
                                         "where sequencial = 1 for update of uf_origem ") + wait,
                             {}, nullptr);
        ADD_FAILURE() << "the row was not locked: " << wait;
      } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), "ORA-00054") << e.what();
      }
      EXPECT_FALSE(other_engine.InTransaction());
    }
    // Once the first engine commits, the lock is free; the other session takes it and is then in a
    // transaction.
    engine->Commit();
    other_engine.Execute("select sequencial from kovra_fis.parametro_imp_ent_icms where sequencial = 1 "
                         "for update wait 1",
                         {}, nullptr);
    EXPECT_TRUE(other_engine.InTransaction());
    // ErrorOf returns "no error" on success, so updating row 2 is not blocked by the lock on row
    // 1.
    EXPECT_EQ(ErrorOf("update kovra_fis.parametro_imp_ent_icms set aliquota = 1 where sequencial = 2"),
              "no error");  // other rows stay free
    other_engine.Rollback();
  }
}

TEST_F(PgEngineTest, DeadlockAndSerializationFailuresKeepOracleCodes) {
  PGconn* second = Connect(testing::DatabaseUri());
  PgEngine other_engine(second, true);
  engine->StartTransaction();
  other_engine.StartTransaction();
  // Each engine locks one row. The thread then asks for row 1 while the main thread asks for row
  // 2, closing a cycle the server must break.
  Exec("update kovra_fis.parametro_imp_ent_icms set aliquota = 1 where sequencial = 1");
  other_engine.Execute("update kovra_fis.parametro_imp_ent_icms set aliquota = 2 where sequencial = 2", {}, nullptr);
  std::string theirs;
  std::thread t([&] {
    try {
      other_engine.Execute("update kovra_fis.parametro_imp_ent_icms set aliquota = 2 where sequencial = 1", {},
                           nullptr);
    } catch (const DatabaseError& e) {
      theirs = e.code();
      other_engine.Rollback();  // the victim's transaction keeps its locks until it ends
    }
  });
  // The pause lets the thread block on row 1 before the main update completes the cycle.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string mine = ErrorOf("update kovra_fis.parametro_imp_ent_icms set aliquota = 1 where sequencial = 2");
  // The server picks one victim; it sees ORA-00060 and its transaction goes on.
  if (mine != "no error") {
    EXPECT_TRUE(engine->InTransaction());
    engine->Rollback();
  }
  t.join();
  // Either side may be the victim, so the check passes when either one saw ORA-00060.
  EXPECT_TRUE(mine.rfind("ORA-00060: deadlock detected", 0) == 0 || theirs == "ORA-00060") << mine << theirs;
  engine->Rollback();
  other_engine.Rollback();

  // Serializable is set on both sessions. The first reads, the other commits a change to row 3,
  // and the first's later update of row 3 then gets ORA-08177.
  Raw("SET default_transaction_isolation = 'serializable'");
  PQclear(PQexec(second, "SET default_transaction_isolation = 'serializable'"));
  engine->StartTransaction();
  other_engine.StartTransaction();
  Run("select count(*) from kovra_fis.parametro_imp_ent_icms");
  other_engine.Execute("update kovra_fis.parametro_imp_ent_icms set aliquota = 3 where sequencial = 3", {}, nullptr);
  other_engine.Commit();
  EXPECT_EQ(ErrorOf("update kovra_fis.parametro_imp_ent_icms set aliquota = 4 where sequencial = 3"),
            "ORA-08177: can't serialize access for this transaction");
  engine->Rollback();
}

}  // namespace
}  // namespace db::postgres
