// The host database on a throwaway PostgreSQL server: the same objects and
// rows as the embedded file, and the host routines in PL/pgSQL answering as
// the embedded ones do (those are the reference here; they have their own
// hand-counted tests).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cmath>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <string>
#include <vector>

#include "host/db/erp_hostdb_pg.h"
#include "host/db/host_config.h"
#include "host/db/routines_internal.h"
#include "tests/support/pg_server.h"
#include "tests/support/sql_text.h"

namespace {

// The demo date is written into the host library's environment variable before any database is
// opened. Both engines then compute date-dependent answers, such as average cost, as of this same
// day.
constexpr const char* kDemoDate = "2025-06-15";

// Holds one PostgreSQL server and one database, "hostdb_pg", for the whole test binary.
// Construction sets the demo-date variable, removes the role-password variable, creates the
// database and keeps its URI for every later connection.
struct Shared {
  testpg::Server server;
  std::string uri;
  Shared() {
    setenv(hostdb::kDemoDateEnv, kDemoDate, 1);
    // With the password variable unset, the role test below expects hostdb::kDemoRolePassword to
    // be the accepted password.
    unsetenv(hostdb::kRolePasswordEnv);
    testpg::CreateDatabase(server, "hostdb_pg");
    uri = server.Uri("hostdb_pg");
  }
};

// The function-local static starts the server on first use, from the first fixture SetUp or plain
// TEST. Construction is thread-safe under C++11, and the server lives until program exit.
Shared& Instance() {
  static Shared shared;
  return shared;
}

// Each test gets a server connection and a fresh in-memory embedded database that serves as the
// reference. All server work runs inside one transaction opened in SetUp.
class PgHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is set again before both opens, so each connection reads the demo date whatever
    // ran earlier in the process.
    setenv(hostdb::kDemoDateEnv, kDemoDate, 1);
    // Flag 0 is the unforced open; the PgHostOpen test shows that this form refuses a database
    // holding foreign objects.
    ASSERT_EQ(erp_hostdb_open_server(Instance().uri.c_str(), 0, &conn_), 0) << erp_hostdb_last_error();
    ASSERT_EQ(erp_hostdb_open(":memory:", &ref_), 0) << erp_hostdb_last_error();
    // A failed SetUp assertion can leave conn_ null; this check stops TearDown from running
    // ROLLBACK on a null connection. The ROLLBACK undoes the test's table writes, but sequence
    // advances made with nextval are not transactional in PostgreSQL, so they remain after it.
    Exec("BEGIN");  // every test leaves the shared database as it found it
  }
  void TearDown() override {
    if (conn_) Exec("ROLLBACK");
    erp_hostdb_close_server(conn_);
    erp_hostdb_close(ref_);
  }

  // First value of the first row ("NULL" for null, "" for no row) or "ERR <message>".
  std::string Q(const std::string& sql) {
    // A failed statement undoes only itself, as the driver arranges.
    const bool sp = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    // Inside the fixture's transaction, a failed statement would abort the whole transaction and
    // make every later query fail. The savepoint lets only that one statement be undone.
    if (sp) PQclear(PQexec(conn_, "SAVEPOINT q"));
    PGresult* r = PQexec(conn_, sql.c_str());
    // The status is read before PQclear frees the result, because the savepoint step at the end
    // still needs it.
    const bool failed = PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK;
    std::string out;
    const auto st = PQresultStatus(r);
    if (st == PGRES_TUPLES_OK) {
      // Only row 0, column 0 is read. Zero rows and plain commands both give "", so a successful
      // UPDATE compares equal to "".
      if (PQntuples(r) > 0) out = PQgetisnull(r, 0, 0) ? "NULL" : PQgetvalue(r, 0, 0);
    } else if (st != PGRES_COMMAND_OK) {
      // A null result, from a connection-level failure, falls back to the connection's message.
      // Otherwise only the primary message is used, without severity or detail, so expectations
      // can match its opening words.
      const char* msg = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
      out = std::string("ERR ") + (msg ? msg : PQerrorMessage(conn_));
    }
    PQclear(r);
    // Rollback on failure, release on success; either way the transaction stays usable for the
    // next query.
    if (sp) PQclear(PQexec(conn_, failed ? "ROLLBACK TO SAVEPOINT q" : "RELEASE SAVEPOINT q"));
    return out;
  }
  // ASSERT inside a void helper ends only Exec, not the calling test. On failure the statement is
  // run once more just to print its error; the first run was rolled back, so the rerun meets the
  // same state.
  void Exec(const std::string& sql) { ASSERT_EQ(Q(sql).rfind("ERR", 0), std::string::npos) << sql << Q(sql); }
  // The reference result goes through testsql::Text, which gives the same kind of string Q
  // returns, so the two can be compared directly.
  std::string Ref(const std::string& sql) { return testsql::Text(testsql::Run(ref_, sql).value()); }

  // Server connection under test; closed in TearDown.
  PGconn* conn_ = nullptr;
  // Embedded reference database, opened fresh for each test.
  sqlite3* ref_ = nullptr;
};

TEST_F(PgHostTest, EveryTableHoldsTheRowsOfTheEmbeddedDemo) {
  // Embedded tables carry schema and table in one dotted name, so the filter on '%.%' selects
  // exactly those.
  const auto tables = testsql::Run(ref_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%.%'");
  // A bound of more than 30 guards against the query silently matching nothing.
  ASSERT_GT(tables.column.size(), 30u);
  for (const auto& t : tables.column) {
    std::string pg = *t;
    // Lowercasing makes the dotted name, say KOVRA_MAT.NOTA_ENTRADA, a schema-qualified server
    // name, while the reference quotes it whole as one identifier.
    for (auto& c : pg) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Q("SELECT count(*) FROM " + pg), Ref("SELECT count(*) FROM \"" + *t + "\"")) << *t;
  }
  // Values, not only counts: money, dates and text.
  EXPECT_EQ(std::stod(Q("SELECT sum(valor_total_nota) FROM kovra_mat.nota_entrada")),
            std::stod(Ref("SELECT sum(VALOR_TOTAL_NOTA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"")));
  // Dates are compared as text, so both engines must print the same format.
  EXPECT_EQ(Q("SELECT max(data_entrada) FROM kovra_mat.nota_entrada"),
            Ref("SELECT max(DATA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\""));
  // Accented text checks that the encoding survives the load onto the server.
  EXPECT_EQ(Q("SELECT razao_social FROM kovra_fis.empresa WHERE codigo_empresa = 2"),
            "Indústria Metalúrgica Paraná S.A.");
  // Views answer the same.
  EXPECT_EQ(std::stod(Q("SELECT sum(valor_icms_outras + valor_ipi_isentas) FROM kovra_fis.v_nota_entrada_icms")),
            std::stod(Ref("SELECT sum(VALOR_ICMS_OUTRAS + VALOR_IPI_ISENTAS) FROM \"KOVRA_FIS.V_NOTA_ENTRADA_ICMS\"")));
  EXPECT_EQ(std::stod(Q("SELECT sum(base_pis_mi + base_pis_nt + base_cofins_ex) FROM kovra_fis.v_nota_entrada_pis_cofins")),
            std::stod(Ref("SELECT sum(BASE_PIS_MI + BASE_PIS_NT + BASE_COFINS_EX) FROM \"KOVRA_FIS.V_NOTA_ENTRADA_PIS_COFINS\"")));
  EXPECT_EQ(Q("SELECT count(*) FROM kovra_ven.v_entidade"), Ref("SELECT count(*) FROM \"KOVRA_VEN.V_ENTIDADE\""));
  EXPECT_EQ(Q("SELECT count(*) FROM kovra_fis.v_reinf_classificacao_servicos"), "31");
  // The one-row compatibility table answers with its single fixed value.
  EXPECT_EQ(Q("SELECT dummy FROM kovra.dual"), "X");
  // Checks of the embedded schema hold on the server too.
  EXPECT_EQ(Q("UPDATE kovra_fis.periodo_contabil SET situacao = 'X'").rfind("ERR new row", 0), 0u);
}

TEST_F(PgHostTest, SequencesContinueAfterTheDemoIdsAndFillMissingIds) {
  // The reference keeps each sequence's state as a row in ORA_SEQUENCES.
  const long long last = std::stoll(Ref("SELECT last_value FROM ORA_SEQUENCES WHERE name = 'KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS'"));
  Exec("INSERT INTO kovra_fis.parametro_imp_ent_icms (sequencial_categoria_entrada, uf_origem, uf_destino) "
       "VALUES (1, 'SP', 'SP')");
  // The insert gave no id, so the default drew from the sequence, and the new maximum is last + 1.
  EXPECT_EQ(Q("SELECT max(id_parametro_imp_ent_icms) FROM kovra_fis.parametro_imp_ent_icms"), std::to_string(last + 1));
  // An explicit id is kept and does not move the sequence.
  Exec("INSERT INTO kovra_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada) VALUES (90000, 1)");
  EXPECT_EQ(Q("SELECT count(*) FROM kovra_fis.parametro_imp_ent_ipi WHERE id_parametro_imp_ent_ipi = 90000"), "1");
  // nextval equals the reference last_value + 1, which shows the explicit 90000 did not advance
  // the sequence.
  EXPECT_EQ(Q("SELECT nextval('kovra_fis.sq_parametro_imp_ent_ipi')"),
            std::to_string(std::stoll(Ref("SELECT last_value FROM ORA_SEQUENCES WHERE name = 'KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_IPI'")) + 1));
}

TEST_F(PgHostTest, CompanyRightsAndRoleOfTheSession) {
  // No company has been chosen yet in this session.
  EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_empresa\"()"), "NULL");
  // A fractional argument is stored as company 2.
  Exec("SELECT kovra.\"pkg_kovra.set_empresa\"(2.4)");
  EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_empresa\"()"), "2");
  // Non-numeric text raises the conversion error and leaves the earlier value, 2, in place;
  // numeric text such as '3' is accepted.
  EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.set_empresa\"('um')"),
            "ERR ORA-06502: PL/SQL: numeric or value error: character to number conversion error");
  EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_empresa\"()"), "2");
  Exec("SELECT kovra.\"pkg_kovra.set_empresa\"('3')");
  EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_empresa\"()"), "3");

  // Expected insert, update and delete flags for each user. "NULL" marks a user with no row, and
  // the lowercase 'estagiario' exercises lookup with lowercase input.
  const struct { const char* user; const char* ins; const char* upd; const char* del; } rights[] = {
      {"KOVRA", "0", "0", "0"}, {"estagiario", "1", "0", "0"}, {"AUDITOR", "1", "1", "1"},
      {"NINGUEM", "NULL", "NULL", "NULL"}};
  for (const auto& c : rights) {
    SCOPED_TRACE(c.user);
    // The user set here stays for the rest of the test; the last one, NINGUEM, is what ora_user
    // reports after the loop.
    ASSERT_EQ(erp_hostdb_server_set_user(conn_, c.user), 0) << erp_hostdb_last_error();
    EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_no_insert\"()"), c.ins);
    EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_no_update\"()"), c.upd);
    EXPECT_EQ(Q("SELECT kovra.\"pkg_kovra.get_no_delete\"()"), c.del);
  }
  EXPECT_EQ(Q("SELECT ora_compat.ora_user()"), "NINGUEM");

  // The correct password with a lowercase role name succeeds, and success shows as an empty first
  // value.
  EXPECT_EQ(Q(std::string("SELECT ora_set_role('kovra_user', '") + hostdb::kDemoRolePassword + "')"), "");
  const std::string wrong = Q("SELECT ora_set_role('KOVRA_USER', 'segredo-errado')");
  EXPECT_EQ(wrong, "ERR ORA-01979: missing or invalid password for role 'KOVRA_USER'");
  // An empty password fails with exactly the same message as a wrong one.
  EXPECT_EQ(Q("SELECT ora_set_role('KOVRA_USER', '')"), wrong);
  EXPECT_EQ(Q("SELECT ora_set_role('OUTRO', 'x')"), "ERR ORA-01919: role 'OUTRO' does not exist");
}

TEST_F(PgHostTest, TheServerRefusesRuleWritesTheUsersRoleLacks) {
  const std::string insert =
      "INSERT INTO kovra_fis.parametro_imp_ent_ipi (sequencial_categoria_entrada) VALUES (1)";
  const std::string update = "UPDATE kovra_fis.parametro_imp_ent_ipi SET aliquota = aliquota";
  const std::string remove = "DELETE FROM kovra_fis.parametro_imp_ent_ipi WHERE id_parametro_imp_ent_ipi = 1";
  // PostgreSQL's privilege-check message, which Q returns with its primary text only.
  const std::string denied = "ERR permission denied for table parametro_imp_ent_ipi";
  // Each flag tells whether that write is allowed; a false flag expects the permission-denied
  // message. Writes that succeed stay inside the test's transaction.
  const struct { const char* user; bool ins, upd, del; } cases[] = {
      {"FISCAL", true, true, true}, {"ESTAGIARIO", false, true, true}, {"AUDITOR", false, false, false},
      {"NINGUEM", true, true, true}};  // no row, no role: the connection's own rights
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    ASSERT_EQ(erp_hostdb_server_set_user(conn_, c.user), 0) << erp_hostdb_last_error();
    EXPECT_EQ(Q(insert) == denied, !c.ins) << Q(insert);
    EXPECT_EQ(Q(update) == denied, !c.upd);
    EXPECT_EQ(Q(remove) == denied, !c.del);
    // What the library reads and writes besides the rules stays open.
    EXPECT_EQ(Q("SELECT count(*) FROM kovra_mat.nota_entrada"), "48");
    EXPECT_EQ(Q("DELETE FROM kovra.kovra_session WHERE name LIKE '*BDE*%'"), "");
    EXPECT_EQ(Q("SELECT nextval('kovra_fis.sq_parametro_imp_ent_icms') > 0"), "t");
  }
}

TEST_F(PgHostTest, ErrorMessagesAreTranslatedAsOnTheEmbeddedDatabase) {
  // The inputs cover known codes, a message with a following ORA-06512 line, a PLS code, a code
  // not at the start, an unknown code, text with no code and a code that is too short.
  const char* raw[] = {
      "ORA-00001: unique constraint (KOVRA_FIS.UK_ICMS) violated",
      "ORA-01400: cannot insert NULL into (\"KOVRA_FIS\".\"T\".\"C\")",
      "ORA-02290: check constraint () violated",
      "ORA-00904: \"XPTO\": invalid identifier",
      "ORA-01919: role 'R' does not exist",
      "ORA-00942: table or view does not exist",
      "ORA-20100: CTB_ONLINE - Período fechado.\nORA-06512: at line 3",
      "ORA-20001: Falha",
      "PLS-00201: identifier 'KOVRA.X' must be declared",
      "erro 1 ORA-01722: invalid number",
      "ORA-99999: outro",
      "texto sem código",
      "ORA-123 curto",
  };
  for (const char* t : raw) {
    SCOPED_TRACE(t);
    const char* values[1] = {t};
    // Passing the text as a parameter avoids quoting messages that contain quotes and newlines.
    // Null types let the server infer the parameter type.
    PGresult* r = PQexecParams(conn_, "SELECT kovra.\"pkg_erro.mensagem_erro\"($1)", 1, nullptr, values, nullptr,
                               nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    // The expected translation comes from the embedded C++ routine itself, not from a hand-written
    // list.
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), hostdb::MensagemErro(t));
    PQclear(r);
  }
  // A null message translates to null.
  EXPECT_EQ(Q("SELECT kovra.\"pkg_erro.mensagem_erro\"(NULL)"), "NULL");
  EXPECT_EQ(Q("SELECT kovra.\"pkg_erro.mensagem_erro\"('ORA-02290: check constraint () violated')"),
            "Valor não permitido: a regra de validação do campo não foi atendida.");
}

TEST_F(PgHostTest, ClosedPeriodIsRefusedAndItsInconsistencyRecordedPastTheRollback) {
  // The oldest invoice lies in the first six months, closed for every company.
  const std::string nota = Q("SELECT min(sequencial_nota_entrada) FROM kovra_mat.nota_entrada");
  // Changing an item of an invoice in a closed period must fail with the closed-period error,
  // whose text continues past the prefix checked here.
  const std::string err = Q("UPDATE kovra_mat.item_entrada SET valor_frete = 1 WHERE sequencial_nota_entrada = " + nota);
  EXPECT_EQ(err.rfind("ERR ORA-20100: CTB_ONLINE - Período contábil fechado (", 0), 0u) << err;
  // The failed UPDATE was rolled back to its savepoint, yet this call still writes one record
  // naming the invoice and species NFE.
  Exec("SELECT kovra_fis.\"pkg_inconsistencia_contabil.grava_inconsistencia\"()");
  EXPECT_EQ(Q("SELECT count(*) FROM kovra_fis.inconsistencia_contabilizacao"), "1");
  EXPECT_EQ(Q("SELECT chave || ' ' || especie FROM kovra_fis.inconsistencia_contabilizacao"), nota + " NFE");
  const std::string desc = Q("SELECT descricao_erro FROM kovra_fis.inconsistencia_contabilizacao");
  EXPECT_EQ(desc.rfind("Período contábil ", 0), 0u);
  EXPECT_NE(desc.find(" está fechado. O documento "), std::string::npos);
  // The refused change itself did not persist.
  EXPECT_EQ(Q("SELECT count(*) FROM kovra_mat.item_entrada WHERE valor_frete = 1 AND sequencial_nota_entrada = " + nota), "0");
  // Reset: nothing more to record.
  Exec("DELETE FROM kovra_fis.inconsistencia_contabilizacao");
  // After zera_inconsistencia, grava_inconsistencia writes nothing, so zera clears whatever was
  // pending.
  Exec("SELECT kovra_fis.\"pkg_inconsistencia_contabil.zera_inconsistencia\"()");
  Exec("SELECT kovra_fis.\"pkg_inconsistencia_contabil.grava_inconsistencia\"()");
  EXPECT_EQ(Q("SELECT count(*) FROM kovra_fis.inconsistencia_contabilizacao"), "0");
  // An open period's invoice changes freely.
  const std::string open = Q("SELECT max(sequencial_nota_entrada) FROM kovra_mat.nota_entrada");
  // The newest invoice falls in an open period, so the same kind of update succeeds with an empty
  // result.
  EXPECT_EQ(Q("UPDATE kovra_mat.item_entrada SET valor_frete = valor_frete WHERE sequencial_nota_entrada = " + open), "");
}

TEST_F(PgHostTest, RecomputationAndAverageCostAgreeWithTheEmbeddedRoutines) {
  // Scramble the open invoices' computed values, recompute every one on
  // both engines, and compare item by item.
  const auto notas = testsql::Run(ref_,
      "SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM \"KOVRA_MAT.NOTA_ENTRADA\" N WHERE NOT EXISTS (SELECT 1 FROM "
      "\"KOVRA_FIS.PERIODO_CONTABIL\" P WHERE P.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND P.SITUACAO = 'F' AND "
      "P.ANO = CAST(strftime('%Y', N.DATA_ENTRADA) AS INTEGER) AND P.MES = CAST(strftime('%m', N.DATA_ENTRADA) AS INTEGER))");
  // The query lists invoices with no closed ('F') period for their company, year and month, and at
  // least 21 are needed.
  ASSERT_GT(notas.column.size(), 20u);
  for (const auto& n : notas.column) {
    // Only the server copy is scrambled, so the server must fully rewrite these values to match
    // the reference's recomputation of its own rows.
    Exec("UPDATE kovra_mat.item_entrada SET valor_icms_st = 999, base_calculo_icms = 0 WHERE sequencial_nota_entrada = " + *n);
    Exec("SELECT kovra_mat.\"pkg_tributacao_entrada.gera_tributacao_item\"(" + *n + ")");
    ASSERT_EQ(testsql::Run(ref_, "SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM\"(" + *n + ")").ok, true);
  }
  // Sums of absolute values keep positive and negative differences from cancelling; the tolerance
  // is half a cent.
  for (const char* col : {"valor_icms_nfe", "base_calculo_icms", "valor_icms_st", "valor_ipi", "valor_pis_nfe",
                          "valor_cofins_nfe", "difal_valor_icms_destino", "base_diferencial_aliquota"}) {
    SCOPED_TRACE(col);
    std::string upper = col;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NEAR(std::stod(Q(std::string("SELECT sum(abs(") + col + ")) FROM kovra_mat.item_entrada")),
                std::stod(Ref("SELECT sum(abs(" + upper + ")) FROM \"KOVRA_MAT.ITEM_ENTRADA\"")), 0.005);
  }
  EXPECT_NEAR(std::stod(Q("SELECT sum(valor_total_nota) FROM kovra_mat.nota_entrada")),
              std::stod(Ref("SELECT sum(VALOR_TOTAL_NOTA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"")), 0.005);
  // An invoice that does not exist is refused with its number in the message.
  EXPECT_EQ(Q("SELECT kovra_mat.\"pkg_tributacao_entrada.gera_tributacao_item\"(987654)"),
            "ERR ORA-20002: Nota fiscal de entrada 987654 não encontrada.");

  // Average cost is compared for every material and companies 1 to 3 at the demo date. A null must
  // match exactly; otherwise the values must agree within 1e-6.
  const auto materials = testsql::Run(ref_, "SELECT DISTINCT CODIGO_MATERIAL FROM \"KOVRA_MAT.ITEM_ENTRADA\"");
  for (const auto& m : materials.column) {
    for (const char* empresa : {"1", "2", "3"}) {
      const std::string pg = Q("SELECT kovra_mat.custo_medio(" + *m + ", '" + kDemoDate + "', " + empresa + ")");
      const std::string ref = Ref("SELECT \"KOVRA_MAT.CUSTO_MEDIO\"(" + *m + ", '" + kDemoDate + "', " + empresa + ")");
      if (ref == "NULL")
        EXPECT_EQ(pg, "NULL") << *m;
      else
        EXPECT_NEAR(std::stod(pg), std::stod(ref), 1e-6) << *m;
    }
  }
}

// The posting's rule choice on the server picks what the embedded routine
// picks, for every demo item and tax, and refuses the same ambiguities.
TEST_F(PgHostTest, RuleChoiceAgreesWithTheEmbeddedRoutineForEveryItem) {
  // The embedded answer: the value, or "ERR " and the error text.
  const auto ref = [&](const std::string& call) {
    // REGRA_ITEM('ICMS', 5) becomes SELECT "KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRA_ITEM"('ICMS',
    // 5); the quotes enclose only the dotted name.
    const std::size_t open = call.find('(');
    const testsql::Result r = testsql::Run(
        ref_, "SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA." + call.substr(0, open) + "\"" + call.substr(open));
    return r.ok ? testsql::Scalar(r) : "ERR " + r.error;
  };
  // Only the function name is lowercased; the arguments, such as 'ICMS', pass through unchanged.
  const auto pg = [&](const std::string& call) {
    std::string fn = call.substr(0, call.find('('));
    for (auto& c : fn) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Q("SELECT kovra_mat.\"pkg_tributacao_entrada." + fn + "\"" + call.substr(call.find('(')));
  };
  // ASSERT inside this void lambda ends only the lambda. The counters go through pointers so both
  // runs can be compared afterwards.
  const auto compare_all = [&](int* chosen, int* ambiguous) {
    const auto items = testsql::Run(ref_, "SELECT SEQUENCIAL_ITEM_ENTRADA FROM \"KOVRA_MAT.ITEM_ENTRADA\"");
    ASSERT_GT(items.column.size(), 50u);
    for (const auto& item : items.column) {
      for (const char* tax : {"ICMS", "IPI", "PISCOFINS"}) {
        SCOPED_TRACE(std::string(tax) + " item " + *item);
        const std::string args = std::string("('") + tax + "', " + *item + ")";
        const std::string winners = ref("REGRAS_ITEM" + args);
        EXPECT_EQ(pg("REGRAS_ITEM" + args), winners);
        EXPECT_EQ(pg("REGRA_ITEM" + args), ref("REGRA_ITEM" + args));
        // kNull marks an item with no winning rule, and a comma in the winner list marks more than
        // one winner.
        if (winners != testsql::kNull) ++*chosen;
        if (winners.find(',') != std::string::npos) ++*ambiguous;
      }
    }
  };
  int chosen = 0, ambiguous = 0;
  compare_all(&chosen, &ambiguous);
  EXPECT_GT(chosen, 100);  // the demo's items mostly have their rules

  // A copy of a rule under a new id makes every item it wins ambiguous;
  // an ended copy of another takes no item.
  const std::string copy_icms =
      " (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
      "NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, DATA_FINAL) "
      "SELECT 9001, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, NATUREZA_ESTABELECIMENTO, "
      "ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, DATA_FINAL";
  // Picks the rule used by the most items; ORDER BY count(*) DESC, 1 breaks ties toward the lowest
  // id, so both engines pick the same rule.
  const std::string busiest =
      " WHERE ID_PARAMETRO_IMP_ENT_ICMS = (SELECT ID_PARAMETRO_IMP_ENT_ICMS FROM \"KOVRA_MAT.ITEM_ENTRADA\" "
      "GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1)";
  ASSERT_TRUE(testsql::Run(ref_, "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"" + copy_icms +
                                     " FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"" + busiest).ok);
  const std::string id = Ref("SELECT ID_PARAMETRO_IMP_ENT_ICMS FROM \"KOVRA_MAT.ITEM_ENTRADA\" GROUP BY 1 "
                             "ORDER BY count(*) DESC, 1 LIMIT 1");
  std::string lower = copy_icms;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The server copies the rule whose id the reference computed, which relies on both engines
  // holding the same items.
  Exec("INSERT INTO kovra_fis.parametro_imp_ent_icms" + lower +
       " FROM kovra_fis.parametro_imp_ent_icms WHERE id_parametro_imp_ent_icms = " + id);
  // The copy runs only from 2001-01-01 to 2001-12-31, so it covers no demo invoice and must win
  // nothing.
  const std::string ended =
      "INSERT INTO kovra_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada, "
      "id_classificacao_fiscal, id_entidade, data_inicial, data_final) SELECT 9002, sequencial_categoria_entrada, "
      "id_classificacao_fiscal, id_entidade, '2001-01-01 00:00:00', '2001-12-31 00:00:00' FROM "
      "kovra_fis.parametro_imp_ent_ipi WHERE id_parametro_imp_ent_ipi = (SELECT min(id_parametro_imp_ent_ipi) "
      "FROM kovra_fis.parametro_imp_ent_ipi)";
  Exec(ended);
  std::string upper = ended;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* t : {"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI", "KOVRA_MAT.ITEM_ENTRADA"}) {
    const std::string plain = t;
    // Each match is wrapped in quotes, which makes the string 2 longer. The search then resumes at
    // at + size + 2, just past the closing quote, so the same name is never matched again.
    for (std::size_t at = upper.find(plain); at != std::string::npos; at = upper.find(plain, at + plain.size() + 2))
      upper.replace(at, plain.size(), "\"" + plain + "\"");
  }
  ASSERT_TRUE(testsql::Run(ref_, upper).ok) << upper;
  int chosen_after = 0, ambiguous_after = 0;
  compare_all(&chosen_after, &ambiguous_after);
  // The 9001 copy ties with the busiest rule, so more ICMS choices become ambiguous.
  EXPECT_GT(ambiguous_after, ambiguous);
  const std::string item = Ref("SELECT min(SEQUENCIAL_ITEM_ENTRADA) FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE "
                               "ID_PARAMETRO_IMP_ENT_ICMS = " + id);
  // The lowercase tax name is accepted, and the error lists both tied rule ids.
  EXPECT_EQ(pg("REGRA_ITEM('icms', " + item + ")"),
            "ERR ORA-20003: Mais de uma regra de ICMS se aplica ao item " + item + ": " + id + ", 9001.");

  // The same refusals.
  for (const std::string call : {"REGRA_ITEM('ISS', 1)", "REGRAS_ITEM('ICMS', 987654)",
                                 "REGRA_ITEM('PIS/COFINS', 987654)", "REGRA_ITEM('IPI', NULL)"})
    EXPECT_EQ(pg(call), ref(call)) << call;
}

TEST_F(PgHostTest, ServerClockShiftsAndStops) {
  // The offset is in seconds, so 2 * 86400 moves the clock two days ahead.
  ASSERT_EQ(erp_hostdb_server_set_clock_offset(conn_, 2 * 86400.0), 0) << erp_hostdb_last_error();
  // The difference in epoch seconds divided by 86400 gives days, here about 2.
  const double days = std::stod(Q("SELECT (extract(epoch FROM ora_compat.sysdate()) - extract(epoch FROM localtimestamp)) / 86400"));
  EXPECT_NEAR(days, 2.0, 0.001);
  // An offset of 1e12 seconds is refused.
  EXPECT_NE(erp_hostdb_server_set_clock_offset(conn_, 1e12), 0);
  ASSERT_EQ(erp_hostdb_server_pin_clock(conn_, "2024-03-15 10:20:30"), 0);
  EXPECT_EQ(Q("SELECT ora_compat.sysdate()"), "2024-03-15 10:20:30");
  // Passing nullptr releases the pinned clock, so sysdate moves again.
  ASSERT_EQ(erp_hostdb_server_pin_clock(conn_, nullptr), 0);
  EXPECT_NE(Q("SELECT ora_compat.sysdate()"), "2024-03-15 10:20:30");
}

TEST(PgHostOpen, ADatabaseWithOtherObjectsIsRefusedUnlessForced) {
  testpg::CreateDatabase(Instance().server, "hostdb_other");
  const std::string uri = Instance().server.Uri("hostdb_other");
  PGconn* plain = PQconnectdb(uri.c_str());
  // A plain libpq connection adds a table that the host library does not own.
  PQclear(PQexec(plain, "CREATE TABLE alheia (x int)"));
  PQfinish(plain);
  PGconn* conn = nullptr;
  // The unforced open fails, leaves conn null and reports the foreign objects.
  EXPECT_NE(erp_hostdb_open_server(uri.c_str(), 0, &conn), 0);
  EXPECT_EQ(conn, nullptr);
  EXPECT_NE(std::string(erp_hostdb_last_error()).find("already holds other objects"), std::string::npos)
      << erp_hostdb_last_error();
  // With force set, the open succeeds and the demo rows are present beside the foreign table.
  ASSERT_EQ(erp_hostdb_open_server(uri.c_str(), 1, &conn), 0) << erp_hostdb_last_error();
  PGresult* r = PQexec(conn, "SELECT count(*) FROM kovra_mat.nota_entrada");
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), "48");
  PQclear(r);
  erp_hostdb_close_server(conn);
  EXPECT_EQ(erp_hostdb_is_server_address("demo.db"), 0);
  EXPECT_NE(erp_hostdb_is_server_address("postgresql://u@h/db"), 0);
}

}  // namespace

namespace {

// Runs erp-db with `args`; stdout and stderr together, and the exit status.
std::pair<int, std::string> ErpDb(const std::string& args) {
  // ERP_DB_PROGRAM is the program path fixed at compile time; 2>&1 merges stderr into the captured
  // text.
  const std::string cmd = std::string(ERP_DB_PROGRAM) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  // WEXITSTATUS extracts the program's exit code from the status that pclose returns.
  return {WEXITSTATUS(status), out};
}

TEST(PgHostErpDb, InitAndSqlTakeAServerAddress) {
  testpg::CreateDatabase(Instance().server, "hostdb_cli");
  // Single quotes make the shell pass the URI as one argument.
  const std::string uri = "'" + Instance().server.Uri("hostdb_cli") + "'";
  auto [rc, out] = ErpDb("init " + uri);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "created the host database on the server with the demo data\n");
  // A second init without --force must fail with exit code 1.
  std::tie(rc, out) = ErpDb("init " + uri);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("already holds a host database; use --force to replace it"), std::string::npos) << out;
  // -p a:text=PR binds :a to the text PR; column headers come back uppercase.
  std::tie(rc, out) = ErpDb("sql " + uri +
                            " \"select uf, nome from kovra_mat.estado where uf in (:a, 'SP') order by uf\" -p a:text=PR");
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "UF\tNOME\nPR\tParaná\nSP\tSão Paulo\n");
  std::tie(rc, out) = ErpDb("sql " + uri + " \"update kovra_mat.estado set nome = nome where uf = 'SP'\"");
  EXPECT_EQ(out, "1 rows\n");
  // --force replaces the database, and the generated data from --rules, --items and --seed is
  // added to the demo.
  std::tie(rc, out) = ErpDb("init " + uri + " --force --rules 30 --items 200 --seed 3");
  EXPECT_EQ(rc, 0) << out;
  std::tie(rc, out) = ErpDb("sql " + uri + " \"select count(*) n from kovra_mat.item_entrada\"");
  EXPECT_EQ(out, "N\n322\n") << out;  // 122 demo items and 200 generated
}

}  // namespace
