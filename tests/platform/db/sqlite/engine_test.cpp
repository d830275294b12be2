// The driver against a small host-like database: statements as the library
// writes them, transactions, binding and error texts.
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/sqlite/translator.h"

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "test_db.h"

namespace db::sqlite {
namespace {

using testing::CollectSink;
using testing::Render;

using SqliteEngineTest = testing::EngineTest;
using testing::Make;

// Finds one row of the same origin state, other than :sequencial, whose period overlaps the given
// one. Missing period ends fall back through nvl to the configuration's start date or to sysdate,
// every date is cut to the day by trunc, and rownum <= 1 keeps at most one match.
const char* kOverlap =
    "select p.sequencial from kovra_fis.parametro_imp_ent_icms p, kovra_fis.configuracao f\n"
    " where p.uf_origem = :uf and p.sequencial <> :sequencial\n"
    "   and ((nvl(:data_ini,trunc(f.inicio_imposto_entrada_auto)) between "
    "trunc(nvl(p.data_inicial,f.inicio_imposto_entrada_auto)) and trunc(nvl(p.data_final,sysdate)))\n"
    "    or (nvl(:data_fim,trunc(sysdate)) between trunc(nvl(p.data_inicial,f.inicio_imposto_entrada_auto)) "
    "and trunc(nvl(p.data_final,sysdate))) )\n"
    "   and rownum <= 1";

// With :id_classificacao_fiscal 0, decode yields each row's own nvl value, so every row matches
// (1; 2; 3 below). Any other value is compared directly, so 20 keeps only row 3. The same named
// bind appears twice, and one value feeds both places.
const char* kDecode =
    "select p.sequencial from kovra_fis.parametro_imp_ent_icms p\n"
    " where nvl(p.id_classificacao_fiscal,0)      = "
    "decode(:id_classificacao_fiscal,0,nvl(p.id_classificacao_fiscal,0),:id_classificacao_fiscal)\n"
    " order by p.sequencial";

// The inner select gives quoted mixed-case aliases, the outer query filters and sorts by those
// aliases, and block comments sit between clauses. The cases expect 'S%' to match both SP rows and
// 's%' to match none, so LIKE stays case-sensitive after UPPER.
const char* kLookup =
    "SELECT * FROM (\n"
    "select sequencial \"Código\", uf_origem \"UF\" from kovra_fis.parametro_imp_ent_icms\n"
    ")\n"
    "/* Clausula WHERE */\n"
    "WHERE UPPER(\"UF\") LIKE :valor\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY \"Código\"";

// Every case shares one engine and database, so their order matters: the two NEXTVAL cases expect
// 42 and then 43 because the sequence advances between them. Run renders a result as "COLUMNS:
// row; row", or as "ERR " followed by the error text.
TEST_F(SqliteEngineTest, AnswersTheLibrarysStatements) {
  // The Get_Empresa case below expects this value back.
  db.empresa = 5;
  // Bound as :data_ini in the first overlap case, where :data_fim is NULL, so its nvl falls back
  // to trunc(sysdate).
  const DateTime feb10 = DateTime::FromParts(2024, 2, 10);
  // One statement, its binds, and the rendered result or error that it must give.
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
      {"SELECT KOVRA_FIS.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL", {},
       "ERR ORA-02289: sequence does not exist"},
      {"select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual", {}, "EMPRESA: 5"},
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
      {"select sequencial from kovra_fis.parametro_imp_ent_icms where uf_origem = 'SP' and rownum <= 1",
       {}, "SEQUENCIAL: 1"},
      {kLookup, Make({{"valor", "S%"}}), "Código,UF: 1,SP; 2,SP"},
      {kLookup, Make({{"valor", "s%"}}), "Código,UF:"},
  };
  // EXPECT rather than ASSERT lets the remaining cases still run, and the streamed SQL names the
  // case that failed.
  for (auto& c : cases) EXPECT_EQ(Run(c.sql, c.params), c.expected) << c.sql;
}

// The '*' characters are literal and LIKE is case-sensitive, so only the two names that begin
// exactly with *BDE* go. The lower-case name and the one with *BDE* in the middle stay.
TEST_F(SqliteEngineTest, SessionRowsAreDeletedByPrefixOnly) {
  // The short form "delete <table>" with no FROM is accepted. Exec returns the number of rows
  // removed.
  EXPECT_EQ(Exec("delete kovra.kovra_session where name like '*BDE*%'"), 2);
  EXPECT_EQ(Run("select name from kovra.kovra_session order by name"), "NAME: *bde*lower; XY*BDE*");
}

// Anonymous BEGIN ... END blocks that call package routines, with the uneven spacing and line
// breaks they arrive with.
TEST_F(SqliteEngineTest, RunsTheLibrarysBlocks) {
  Exec("BEGIN KOVRA.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(db.nls_calls, 1);
  // The bound 3.0 reaches SET_EMPRESA and is read back through Get_Empresa, so the two routines
  // share session state.
  Exec("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", Make({{"empresa", 3.0}}));
  EXPECT_EQ(Run("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual"), "EMPRESA: 3");

  Exec("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "1");
  // A routine call and a plain DML statement in one block both run, in order, and the count drops
  // back to 0.
  Exec("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
       "KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");

  Exec("BEGIN\n kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
       Make({{"sequencial_nota", 7.0}}));
  // db.Scalar goes straight to SQLite, where each table is named by its dotted schema name in
  // quotes.
  EXPECT_EQ(db.Scalar("SELECT group_concat(VALOR_ICMS, ' ') FROM \"KOVRA_MAT.ITEM_ENTRADA\""), "18 9");
  EXPECT_FALSE(engine.InTransaction());
}

// Inside an explicit transaction, a statement that fails is undone on its own. Earlier work in the
// transaction survives until Commit.
TEST_F(SqliteEngineTest, FailingStatementInTransactionUndoesOnlyItself) {
  engine.StartTransaction();
  EXPECT_TRUE(engine.InTransaction());
  // This insert must outlive both failures below; the final list ends with MG.
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  // Rows 1 and 2 change before row 3 fails: none of them may stay changed.
  EXPECT_EQ(ErrorOf("update kovra_fis.parametro_imp_ent_icms set uf_origem = decode(sequencial, 3, null, 'BA')"),
            "ORA-01400: cannot insert NULL into (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)");
  // A routine that writes, then fails, leaves nothing behind either.
  EXPECT_EQ(ErrorOf("select kovra.pkg_teste.falha x from dual"), "ORA-20001: Falha proposital");
  // Neither failure ended the caller's transaction.
  EXPECT_TRUE(engine.InTransaction());
  engine.Commit();
  EXPECT_FALSE(engine.InTransaction());
  // The three seeded rows keep their states and the insert stays. So the update's changes to rows
  // 1 and 2, made before row 3 failed, were rolled back.
  EXPECT_EQ(db.Scalar("SELECT group_concat(UF_ORIGEM, ',') FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
            "SP,SP,RJ,MG");
  // The row written by the routine before it raised ORA-20001 is gone too.
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
}

// A failing block rolls back only its own work. Its inconsistency row disappears, while the
// earlier insert remains until the explicit Rollback.
TEST_F(SqliteEngineTest, FailingBlockUndoesOnlyItsOwnWork) {
  engine.StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  EXPECT_EQ(ErrorOf("BEGIN KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; "
                    "kovra.pkg_teste.falha; END;"),
            "ORA-20001: Falha proposital");
  EXPECT_TRUE(engine.InTransaction());
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
  engine.Rollback();
  // Only the 3 seeded rows remain, so the Rollback removed the insert: the transaction still
  // belonged to the caller after the block failed.
  EXPECT_EQ(Count("KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS"), "3");

  // Outside a transaction the same block leaves no transaction open.
  EXPECT_NE(ErrorOf("BEGIN KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; "
                    "kovra.pkg_teste.falha; END;"),
            "no error");
  // With no caller transaction, the block's own work is ended and undone, and nothing is left
  // open.
  EXPECT_FALSE(engine.InTransaction());
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
}

// A COMMIT step inside a block commits everything pending, the caller's insert included, and ends
// the caller's transaction.
TEST_F(SqliteEngineTest, CommitInsideBlockCommitsTheCallersTransaction) {
  engine.StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  Exec("BEGIN kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:n); COMMIT; END;", Make({{"n", 7.0}}));
  EXPECT_FALSE(engine.InTransaction());
  // This Rollback has nothing left to undo. The count of 4 shows the insert was committed.
  engine.Rollback();
  EXPECT_EQ(Count("KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS"), "4");

  // Work after the COMMIT step is the block's own again: a failure undoes
  // only that part.
  EXPECT_EQ(ErrorOf("BEGIN KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; COMMIT; "
                    "KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; kovra.pkg_teste.falha; END;"),
            "ORA-20001: Falha proposital");
  // 1: the write before the COMMIT step is kept, and the write after it is undone with the
  // failure.
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "1");
  EXPECT_FALSE(engine.InTransaction());
}

// A ROLLBACK step undoes the caller's insert and ends its transaction. The block's next step then
// writes outside any transaction, and that write is kept.
TEST_F(SqliteEngineTest, RollbackInsideBlockEndsTheCallersTransaction) {
  engine.StartTransaction();
  Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (10, 'MG')");
  Exec("BEGIN ROLLBACK; KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
  EXPECT_FALSE(engine.InTransaction());
  // Only the 3 seeded rows remain: the insert was rolled back.
  EXPECT_EQ(Count("KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS"), "3");
  // The write made after the ROLLBACK step stays.
  EXPECT_EQ(Count("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "1");
}

TEST_F(SqliteEngineTest, BindsByCaseInsensitiveNameWithOracleValueRules) {
  // :Nome written in mixed case, given as NOME; 3.0 binds as the integer 3.
  Exec("insert into kovra.kovra_session (name, c_value, n_value) values (:Nome, :texto, :valor)",
       Make({{"NOME", "*BDE*X"}, {"TEXTO", 3.0}, {"VALOR", 2.5}}));
  // C_VALUE holds 3 rather than 3.0, so the whole number was bound as an integer. N_VALUE keeps
  // 2.5.
  EXPECT_EQ(db.Scalar("SELECT C_VALUE || '|' || N_VALUE FROM \"KOVRA.KOVRA_SESSION\" WHERE NAME = '*BDE*X'"),
            "3|2.5");
  // Empty text is NULL.
  EXPECT_EQ(Run("select nvl(:t, 'vazio') x, decode(:t, null, 'nulo', 'valor') y from dual", Make({{"t", ""}})),
            "X,Y: vazio,nulo");
  // Because empty text binds as NULL, the NOT NULL name column rejects it with ORA-01400.
  EXPECT_EQ(ErrorOf("insert into kovra.kovra_session (name) values (:n)", Make({{"n", ""}})),
            "ORA-01400: cannot insert NULL into (KOVRA.KOVRA_SESSION.NAME)");
  // Dates travel as canonical text, whole seconds, and come back as dates.
  Exec("update kovra_fis.parametro_imp_ent_icms set data_final = :d where sequencial = 3",
       Make({{"d", DateTime(DateTime::FromParts(2024, 5, 6, 7, 8, 9).days + 0.4 / 86400)}}));
  // The stored text shows 07:08:09 with no trace of the extra 0.4 second.
  EXPECT_EQ(db.Scalar("SELECT DATA_FINAL FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" WHERE SEQUENCIAL = 3"),
            "2024-05-06 07:08:09");
  // Compared as dates, the bound midnight lies before 07:08:09 on the same day, so the row comes
  // back, and it comes back as a date.
  EXPECT_EQ(Run("select data_final from kovra_fis.parametro_imp_ent_icms where data_final >= :d",
                Make({{"d", DateTime::FromParts(2024, 5, 6)}})),
            "DATA_FINAL: 2024-05-06 07:08:09");
}

// The error names the parameter that was not given: here a is bound and b is not.
TEST_F(SqliteEngineTest, MissingOrUnsetParameterIsNamed) {
  EXPECT_EQ(ErrorOf("select 1 x from dual where :a = :b", Make({{"a", 1.0}})),
            "ORA-01008: not all variables bound: b");
  Params p;
  // Add declares a with no value. That counts as unbound, not as NULL.
  p.Add("a");
  EXPECT_EQ(ErrorOf("select 1 x from dual where :a is null", p), "ORA-01008: not all variables bound: a");
}

// Column descriptions come from the statement, including computed and aliased expressions.
TEST_F(SqliteEngineTest, DescribesColumnsAsOracleWould) {
  CollectSink sink;
  engine.Execute(
      "select sequencial, uf_origem, data_inicial, nvl(data_final, sysdate) fim, aliquota / 2 metade, "
      "decode(sequencial, 1, null, data_inicial) depois, null nada, 'x' \"Quoted\" "
      "from kovra_fis.parametro_imp_ent_icms order by sequencial",
      {}, &sink);
  ASSERT_EQ(sink.columns.size(), 8u);
  // Numbers are described as Float even when they hold whole values. nvl and decode that can yield
  // a date are typed DateTime. A bare null is String, and a quoted alias keeps its case.
  const std::pair<const char*, FieldType> expected[] = {
      {"SEQUENCIAL", FieldType::Float},   {"UF_ORIGEM", FieldType::String},
      {"DATA_INICIAL", FieldType::DateTime}, {"FIM", FieldType::DateTime},
      {"METADE", FieldType::Float},       {"DEPOIS", FieldType::DateTime},
      {"NADA", FieldType::String},        {"Quoted", FieldType::String}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(sink.columns[i].name, expected[i].first);
    EXPECT_EQ(sink.columns[i].type, expected[i].second) << expected[i].first;
  }
  // The text column UF_ORIGEM reports a size of 2.
  EXPECT_EQ(sink.columns[1].size, 2);
  // The sink is told about the columns once per execution, not once per row.
  EXPECT_EQ(sink.begin_calls, 1);
  ASSERT_EQ(sink.rows.size(), 3u);
  // Row 1 has a data_final, so nvl returns it rather than sysdate.
  EXPECT_EQ(Render(sink.rows[0][3]), "2024-02-29 00:00:00");
  // aliquota / 2 renders as 9 with no decimals.
  EXPECT_EQ(Render(sink.rows[0][4]), "9");
  // decode maps sequencial 1 to null, yet the column is still typed DateTime.
  EXPECT_EQ(Render(sink.rows[0][5]), "NULL");
  // For row 2, decode passes data_inicial through, and it arrives as a date value.
  EXPECT_EQ(sink.rows[1][5], Variant(DateTime::FromParts(2024, 3, 1)));
  EXPECT_EQ(Render(sink.rows[2][4]), "3.5");

  // Even when no row is returned, the columns are still described once.
  CollectSink empty;
  engine.Execute("select uf_origem from kovra_fis.parametro_imp_ent_icms where 1 = 0", {}, &empty);
  EXPECT_EQ(empty.begin_calls, 1);
  EXPECT_EQ(empty.columns.size(), 1u);
}

// Each SQLite failure comes back as the matching ORA- or PLS- text, with the table, column or
// routine name written in upper case.
TEST_F(SqliteEngineTest, ErrorsCarryOracleCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (1, 'SP')",
       "ORA-00001: unique constraint (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS) violated"},
      {"insert into kovra_fis.parametro_imp_ent_icms (sequencial) values (9)",
       "ORA-01400: cannot insert NULL into (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)"},
      {"insert into kovra_mat.item_entrada (sequencial_nota, item) values (99, 1)",
       "ORA-02291: integrity constraint (KOVRA_MAT.ITEM_ENTRADA) violated - parent key not found"},
      {"delete kovra_mat.nota_entrada where sequencial_nota = 7",
       "ORA-02292: integrity constraint (KOVRA_MAT.NOTA_ENTRADA) violated - child record found"},
      {"select * from kovra_fis.nao_existe", "ORA-00942: table or view does not exist"},
      {"select nada from dual", "ORA-00904: \"NADA\": invalid identifier"},
      {"select kovra.pkg_x.nao_existe(1) from dual", "PLS-00201: identifier 'KOVRA.PKG_X.NAO_EXISTE' must be declared"},
      {"BEGIN kovra.pkg_x.nao_existe; END;", "PLS-00201: identifier 'KOVRA.PKG_X.NAO_EXISTE' must be declared"},
      {"select a from dual where", "ORA-00900: invalid SQL statement: incomplete input"},
      {"SET ROLE r_fiscal IDENTIFIED BY segredo", "ORA-01919: role 'R_FISCAL' does not exist"},
  };
  // EXPECT rather than ASSERT lets every case run, and the streamed SQL names the one that failed.
  for (const auto& [sql, expected] : cases) EXPECT_EQ(ErrorOf(sql), expected) << sql;

  // A date column refuses text that is not the canonical shape.
  const std::string check = ErrorOf("update kovra_fis.parametro_imp_ent_icms set data_final = :d",
                                    Make({{"d", "10/02/2024"}}));
  // The constraint name after the parenthesis is not fixed here, so only the prefix is compared:
  // rfind(..., 0) is 0 only when the text starts with it.
  EXPECT_EQ(check.rfind("ORA-02290: check constraint (", 0), 0u) << check;
}

// A two-argument SQL function: argv[1] carries the password from IDENTIFIED BY. A wrong password
// fails with ORA-01979, and the accepted one returns NULL.
void SetRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string pwd = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (pwd != "segredo") {
    sqlite3_result_error(ctx, "ORA-01979: missing or invalid password for role", -1);
  } else {
    sqlite3_result_null(ctx);
  }
}

// Before ora_set_role is registered, SET ROLE ends in ORA-01919, as in the error cases. After
// registration, the statement reaches this function, and the error text is exactly the function's
// own message, with no part of the password in it.
TEST_F(SqliteEngineTest, SetRoleGoesToTheRoleCheckWithoutEchoingThePassword) {
  // Registered with two arguments, matching the two values that SET ROLE passes on.
  sqlite3_create_function_v2(db.handle(), "ora_set_role", 2, SQLITE_UTF8, nullptr, SetRole, nullptr,
                             nullptr, nullptr);
  Exec("SET ROLE r_fiscal IDENTIFIED BY segredo");
  const std::string err = ErrorOf("SET ROLE r_fiscal IDENTIFIED BY errada");
  EXPECT_EQ(err, "ORA-01979: missing or invalid password for role");
}

// A zero-argument routine that always returns 77.
void Novo(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 77); }

// Routines are looked up when a statement uses them, not when the engine starts. The same name
// fails before registration and works after it, both as a select value and as a block step.
TEST_F(SqliteEngineTest, FindsRoutinesRegisteredAfterTheEngineStarted) {
  EXPECT_EQ(ErrorOf("BEGIN kovra.pkg_novo.rotina; END;"),
            "PLS-00201: identifier 'KOVRA.PKG_NOVO.ROTINA' must be declared");
  // The name is registered in upper case with its dots, and it is called below in lower case.
  sqlite3_create_function_v2(db.handle(), "KOVRA.PKG_NOVO.ROTINA", 0, SQLITE_UTF8, nullptr, Novo, nullptr,
                             nullptr, nullptr);
  EXPECT_EQ(Run("select kovra.pkg_novo.rotina valor from dual"), "VALOR: 77");
  Exec("BEGIN kovra.pkg_novo.rotina; END;");
}

// Documented divergences from Oracle, kept visible.
// nvl(col, C) = X, rewritten for the planner, answers as the same comparison
// left alone ("(nvl(col, C)) = X") for NULLs, numbers and texts on either
// side, also under NOT, OR and CASE.
TEST_F(SqliteEngineTest, NvlComparisonAnswersAsBeforeItsRewrite) {
  // db.Raw runs the SQL directly on SQLite, whose NUMBER column also takes text, as row 6 shows.
  db.Raw("CREATE TABLE \"KOVRA_FIS.NVL_T\"(K NUMBER, N NUMBER, S VARCHAR2(10))");
  // The rows mix NULL, zero, numbers, text in N and number-like text in S, so every comparison
  // meets each pairing of types.
  db.Raw("INSERT INTO \"KOVRA_FIS.NVL_T\" VALUES (1, NULL, NULL), (2, 0, '0'), (3, 5, '5'), (4, 7, 'x'), "
         "(5, NULL, 'abc'), (6, 'abc', '5.0'), (7, 5.5, '0'), (8, 0, NULL)");
  // Each {} takes one condition, so the rewrite is tried under WHERE, NOT, OR, AND, CASE and a
  // join's ON.
  const char* shapes[] = {
      "select k from kovra_fis.nvl_t where {} order by k",
      "select k from kovra_fis.nvl_t where not {} order by k",
      "select k from kovra_fis.nvl_t where k > 6 or {} order by k",
      "select k from kovra_fis.nvl_t t where t.k < 8 and {} and t.k <> 3 order by k",
      "select k, case when {} then 1 else 0 end c from kovra_fis.nvl_t order by k",
      "select a.k, b.k from kovra_fis.nvl_t a join kovra_fis.nvl_t b on {} order by a.k, b.k",
  };
  // The nvl default is sometimes of the column's own type and sometimes of the other type, such as
  // nvl(s, 0) and nvl(n, '0').
  const char* conditions[] = {"nvl(n, 0) = {}", "nvl(n, 5) = {}", "nvl(s, '0') = {}", "nvl(s, 'x') = {}",
                              "nvl(s, 0) = {}", "nvl(n, '0') = {}"};
  // The right-hand side is a bind, a bind under nvl, a literal, or a column.
  const char* values[] = {":v", "nvl(:v, 0)", "0", "'5'", "k", "s"};
  // NULL, the integer and the float 5, 5.5, and texts with and without numeric meaning, so each
  // comparison meets every kind.
  const Variant binds[] = {Variant(), Variant(0), Variant(5), Variant(5.0), Variant(5.5),
                           Variant("5"), Variant("0"), Variant("x"), Variant("abc")};
  // Replaces only the first {}, so each template needs exactly one.
  auto fill = [](std::string text, const std::string& with) {
    return text.replace(text.find("{}"), 2, with);
  };
  int rewritten = 0;
  for (const char* shape : shapes) {
    const bool join = std::string(shape).find(" join ") != std::string::npos;
    for (const char* condition : conditions) {
      for (const char* value : values) {
        // joined: the column of one row, a column value of the other
        std::string column_side = condition, compared = value;
        if (join) {
          // Position 4 is just after "nvl(", so "nvl(n, 0) = {}" becomes "nvl(a.n, 0) = {}".
          column_side.insert(4, "a.");
          // Column values on the right come from the other row, b.
          if (compared == "k" || compared == "s") compared = "b." + compared;
        }
        const std::string cond = fill(column_side, compared);
        std::string kept = cond;  // "(nvl(n, 0)) = X": the same comparison, not rewritten
        // For example, "nvl(s, 'x') = k" becomes "(nvl(s, 'x')) = k".
        kept.insert(kept.find(" = "), ")").insert(0, "(");
        const std::string sql = fill(shape, cond), plain = fill(shape, kept);
        // A translation that contains IS NULL counts as rewritten.
        rewritten += TranslateToText(sql, {}).find("IS NULL") != std::string::npos;
        for (const Variant& v : binds) {
          const Params p = Make({{"v", v}});
          // The rewritten form and the parenthesised form must give the same rows for every bind.
          EXPECT_EQ(Run(sql, p), Run(plain, p)) << sql << " with :v " << Render(v);
        }
      }
    }
  }
  // 6 shapes × 6 conditions × 6 values = 216, so every combination was rewritten.
  EXPECT_EQ(rewritten, 6 * 6 * 6);
}

// The Oracle behaviour differs from this: a sequence value taken inside a rolled-back transaction
// is taken back here.
TEST_F(SqliteEngineTest, KnownDivergences) {
  // Sequence values roll back with the transaction.
  engine.StartTransaction();
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.nextval n from dual"), "N: 42");
  engine.Rollback();
  // After the Rollback, 42 is handed out a second time.
  EXPECT_EQ(Run("select kovra_fis.sq_parametro_ent_piscofins.nextval n from dual"), "N: 42");
}

// NEXTVAL, trunc(sysdate) and user work inside DML just as they do in a select.
TEST_F(SqliteEngineTest, SequenceAndPseudoColumnsFeedDml) {
  EXPECT_EQ(Exec("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem, data_inicial) "
                 "values (kovra_fis.sq_parametro_ent_piscofins.nextval, 'MG', trunc(sysdate))"),
            1);
  EXPECT_EQ(Run("select sequencial, data_inicial from kovra_fis.parametro_imp_ent_icms where uf_origem = 'MG'"),
            "SEQUENCIAL,DATA_INICIAL: 42,2024-03-15 00:00:00");
  // The bind is given as UF for :uf. user sets both SP rows to the session user's name.
  EXPECT_EQ(Exec("update kovra_fis.parametro_imp_ent_icms set uf_origem = user where uf_origem = :uf",
                 Make({{"UF", "SP"}})),
            2);
}

TEST_F(SqliteEngineTest, IntegerDivisionIsRealDivision) {
  // 7 / 2 gives 3.5, not 3. The whole result 2 renders without decimals.
  EXPECT_EQ(Run("select 7 / 2 x, 6 / 3 y from dual"), "X,Y: 3.5,2");
}

// Statements stay prepared between calls: each call binds afresh, a failed
// run leaves nothing behind, the schema may change under them, and an
// outer call still reading a statement does not lend it to an inner one.
TEST_F(SqliteEngineTest, KeptStatementsBehaveAsFreshOnes) {
  // The same statement text is run again and again, so the engine can reuse one prepared statement
  // for it.
  const std::string by_uf = "select sequencial from kovra_fis.parametro_imp_ent_icms "
                            "where uf_origem = :uf order by sequencial";
  EXPECT_EQ(Run(by_uf, Make({{"uf", "SP"}})), "SEQUENCIAL: 1; 2");
  EXPECT_EQ(Run(by_uf, Make({{"uf", "RJ"}})), "SEQUENCIAL: 3");
  // The 'RJ' bound on the previous call does not carry over: an unbound :uf fails.
  EXPECT_EQ(ErrorOf(by_uf), "ORA-01008: not all variables bound: uf");

  const std::string insert = "insert into kovra_mat.item_entrada (sequencial_nota, item, valor) "
                             "values (:nota, :item, :valor)";
  // The statement is refused for a note that does not exist, and that failure must not stop the
  // next call with the same text.
  EXPECT_EQ(ErrorOf(insert, Make({{"nota", 8.0}, {"item", 1.0}, {"valor", 1.0}})).rfind("ORA-", 0), 0u)
      << "an item of an invoice that does not exist is refused";
  Exec(insert, Make({{"nota", 7.0}, {"item", 3.0}, {"valor", 1.0}}));
  // 3 = the two seeded items plus item 3: the refused insert left nothing behind.
  EXPECT_EQ(Count("KOVRA_MAT.ITEM_ENTRADA"), "3");

  const std::string all = "select * from kovra_mat.nota_entrada";
  EXPECT_EQ(Run(all), "SEQUENCIAL_NOTA,CNPJ: 7,01234567000189");
  db.Raw("ALTER TABLE \"KOVRA_MAT.NOTA_ENTRADA\" ADD COLUMN SERIE VARCHAR2(3)");
  // After ALTER TABLE, select * picks up the new column rather than the old column list.
  EXPECT_EQ(Run(all), "SEQUENCIAL_NOTA,CNPJ,SERIE: 7,01234567000189,NULL");
  db.Raw("DROP TABLE \"KOVRA_MAT.ITEM_ENTRADA\"");  // nothing kept holds it
  // rfind(..., 0) is 0 only when the text starts with "ERR ".
  EXPECT_NE(Run("select * from kovra_mat.item_entrada").rfind("ERR ", 0), std::string::npos);

  // A sink that runs the statement it is reading, on its first row.
  struct Reentrant : CollectSink {
    SqliteEngine* engine = nullptr;
    std::string sql, inner;
    void BeginRow() override {
      CollectSink::BeginRow();
      // Runs the nested call just once, on the outer statement's first row, while that statement
      // is still being read.
      if (rows.size() != 1) return;
      CollectSink nested;
      // The same SQL with a different bind, so it cannot share the outer statement's binding or
      // cursor.
      engine->Execute(sql, Make({{"uf", "RJ"}}), &nested);
      inner = Render(nested);
    }
  } outer;
  outer.engine = &engine;
  outer.sql = by_uf;
  engine.Execute(by_uf, Make({{"uf", "SP"}}), &outer);
  EXPECT_EQ(Render(outer), "SEQUENCIAL: 1; 2");
  EXPECT_EQ(outer.inner, "SEQUENCIAL: 3");
  // Afterwards the statement still answers as if it were fresh.
  EXPECT_EQ(Run(by_uf, Make({{"uf", "SP"}})), "SEQUENCIAL: 1; 2");
}

// SQLite's sqlite3_close returns SQLITE_OK only once every prepared statement on the handle is
// finalized. So destroying the engine releases every statement it kept, and the handle stays open
// for the caller to close.
TEST(SqliteEngineHandle, BorrowedHandleClosesOnceTheEngineIsGone) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE T (N NUMBER)", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    SqliteEngine engine(handle, false);
    engine.Execute("insert into t values (1)", {}, nullptr);
    testing::CollectSink rows;
    engine.Execute("select n from t", {}, &rows);
    EXPECT_EQ(Render(rows), "N: 1");
  }
  EXPECT_EQ(sqlite3_close(handle), SQLITE_OK);
}

// With no transaction open, Commit, Rollback and a COMMIT statement all succeed quietly.
TEST_F(SqliteEngineTest, CommitAndRollbackWithoutTransactionAreHarmless) {
  engine.Commit();
  engine.Rollback();
  Exec("COMMIT");
  EXPECT_FALSE(engine.InTransaction());
}

}  // namespace
}  // namespace db::sqlite
