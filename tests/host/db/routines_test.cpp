// Host routines: session state, rights, role, error messages, on-line
// accounting, clock.
#include <cstdlib>
#include <filesystem>

#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

using RoutinesTest = HostDbTest;

// One row of the expected rights for a user, as the text the fixture reads back, where "NULL"
// stands for an SQL NULL result.
struct Rights {
  const char* user;
  const char* no_insert;
  const char* no_update;
  const char* no_delete;
};

// The session user set through erp_hostdb_set_user decides what the three GET_NO_* functions
// return. All cases run on one connection in turn, so each case also shows that the previous
// user's rights do not carry over to the next.
TEST_F(RoutinesTest, RightsAreThoseOfTheConnectionsUser) {
  // The cases are a user with every right, a lower-case name that still finds its row, a user
  // refused all three operations, and a user with no row, for whom every flag is NULL rather than
  // 0.
  const Rights cases[] = {
      {"KOVRA", "0", "0", "0"},
      {"estagiario", "1", "0", "0"},  // names are upper-cased
      {"AUDITOR", "1", "1", "1"},
      {"NINGUEM", "NULL", "NULL", "NULL"},  // no row: no restriction known
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    // ASSERT stops the loop here, because if the switch failed the checks below would read the
    // previous user's rights.
    ASSERT_EQ(erp_hostdb_set_user(db_, c.user), 0) << erp_hostdb_last_error();
    EXPECT_EQ(Value("SELECT \"KOVRA.PKG_KOVRA.GET_NO_INSERT\"()"), c.no_insert);
    EXPECT_EQ(Value("SELECT \"KOVRA.PKG_KOVRA.GET_NO_UPDATE\"()"), c.no_update);
    EXPECT_EQ(Value("SELECT \"KOVRA.PKG_KOVRA.GET_NO_DELETE\"()"), c.no_delete);
  }
  // The loop's last case leaves the user without a rights row as session user, and ora_user still
  // reports it, so setting a user does not need a row.
  EXPECT_EQ(Value("SELECT ora_user()"), "NINGUEM");
  // An empty name is refused with a non-zero code, and the text from erp_hostdb_last_error says
  // why.
  EXPECT_NE(erp_hostdb_set_user(db_, ""), 0);
  EXPECT_NE(std::string(erp_hostdb_last_error()).find("empty"), std::string::npos);
}

TEST_F(RoutinesTest, RoutinesAreListedUnderTheirDottedNames) {
  for (const char* name :
       {"kovra.set_nls_parameters", "kovra.pkg_kovra.set_empresa", "kovra.pkg_kovra.get_empresa",
        "kovra.pkg_erro.mensagem_erro", "kovra_fis.pkg_inconsistencia_contabil.grava_inconsistencia",
        "kovra_fis.pkg_inconsistencia_contabil.zera_inconsistencia",
        "kovra_mat.pkg_tributacao_entrada.gera_tributacao_item", "kovra_mat.custo_medio",
        "ora_set_role"})
    EXPECT_EQ(Count(std::string("SELECT count(*) FROM pragma_function_list WHERE lower(name) = '") +
                    name + "'"),
              1)
        << name;
  // SET_NLS_PARAMETERS takes no arguments and yields NULL.
  EXPECT_EQ(Value("SELECT \"KOVRA.SET_NLS_PARAMETERS\"()"), "NULL");
}

// Creating the view succeeds, but reading it must fail with "unsafe use", the error SQLite gives
// for functions registered to run only from direct SQL and not through schema objects.
TEST_F(RoutinesTest, SessionChangingRoutinesCannotRunFromAPlantedView) {
  Exec("CREATE VIEW planted AS SELECT \"KOVRA.PKG_KOVRA.SET_EMPRESA\"(9) AS x, "
       "ora_set_role('KOVRA_USER', 'x') AS y");
  EXPECT_NE(Error("SELECT x FROM planted").find("unsafe use"), std::string::npos);
  // The company is still NULL, so SET_EMPRESA(9) did not run before the refusal.
  EXPECT_EQ(Value("SELECT \"KOVRA.PKG_KOVRA.GET_EMPRESA\"()"), "NULL");
}

// Two connections to one file share tables but not session state. Company 2 set on a stays 2 while
// b first sees NULL and then sets 3. The pid in the file name keeps parallel test processes apart.
TEST(RoutinesSession, CompanyIsKeptPerConnection) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("hostdb_company_" + std::to_string(::getpid()) + ".db");
  // Removes any file left from an earlier run so both connections start on a newly created
  // database.
  std::filesystem::remove(path);
  sqlite3 *a = nullptr, *b = nullptr;
  ASSERT_EQ(erp_hostdb_open(path.c_str(), &a), 0) << erp_hostdb_last_error();
  ASSERT_EQ(erp_hostdb_open(path.c_str(), &b), 0) << erp_hostdb_last_error();
  // A whole real such as 2.0 is accepted and read back as the integer text "2".
  EXPECT_TRUE(RunSql(a, "SELECT \"KOVRA.PKG_KOVRA.SET_EMPRESA\"(2.0)").ok);
  EXPECT_EQ(RunSql(a, "SELECT \"KOVRA.PKG_KOVRA.GET_EMPRESA\"()").value, "2");
  // An empty optional value means the result was SQL NULL.
  EXPECT_FALSE(RunSql(b, "SELECT \"KOVRA.PKG_KOVRA.GET_EMPRESA\"()").value.has_value());
  EXPECT_TRUE(RunSql(b, "SELECT \"KOVRA.PKG_KOVRA.SET_EMPRESA\"(3)").ok);
  EXPECT_EQ(RunSql(a, "SELECT \"KOVRA.PKG_KOVRA.GET_EMPRESA\"()").value, "2");
  // The text 'um' is not a number, so the call fails with ORA-06502, and the next check shows the
  // company stays 2.
  const Result bad = RunSql(a, "SELECT \"KOVRA.PKG_KOVRA.SET_EMPRESA\"('um')");
  EXPECT_NE(bad.error.find("ORA-06502"), std::string::npos) << bad.error;
  EXPECT_EQ(RunSql(a, "SELECT \"KOVRA.PKG_KOVRA.GET_EMPRESA\"()").value, "2");
  erp_hostdb_close(a);
  erp_hostdb_close(b);
  // Removes the database together with any SQLite write-ahead-log and shared-memory files beside
  // it.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// The right password is accepted. A wrong or empty one gets the same ORA-01979 text, and an
// unknown role gets ORA-01919 even with the right password.
TEST_F(RoutinesTest, RolePasswordIsCheckedAndNeverEchoed) {
  // The test database was created without ERP_ROLE_PASSWORD unless the
  // environment sets it; use whichever applies.
  const char* env = std::getenv("ERP_ROLE_PASSWORD");
  // An empty variable counts as unset.
  const std::string good = env && *env ? env : "KOVRADEMOROLE2026PASSWORD0001";
  EXPECT_TRUE(RunSql(db_, "SELECT ora_set_role('KOVRA_USER', '" + good + "')").ok);
  // The message is compared whole, so any echo of the tried password would fail the test.
  const std::string wrong = Error("SELECT ora_set_role('KOVRA_USER', 'Tentativa-Errada-42')");
  EXPECT_EQ(wrong, "ORA-01979: missing or invalid password for role 'KOVRA_USER'");
  EXPECT_EQ(Error("SELECT ora_set_role('KOVRA_USER', '')"),
            "ORA-01979: missing or invalid password for role 'KOVRA_USER'");
  EXPECT_EQ(Error("SELECT ora_set_role('GERENTE', '" + good + "')"),
            "ORA-01919: role 'GERENTE' does not exist");
  // Only a salted hash is stored.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA.PAPEL_BANCO\" WHERE SENHA_SHA256 = '" + good +
                  "' OR SALT = '' OR length(SENHA_SHA256) <> 64"),
            0);
}

// erp_hostdb_open reads ERP_ROLE_PASSWORD when it creates the database. The variable is unset
// right after the open and the new password still works afterwards, so it is taken at creation and
// not looked up on each call. With the variable set, the default password is refused.
TEST(RoutinesRole, PasswordComesFromTheEnvironmentAtCreation) {
  ::setenv("ERP_ROLE_PASSWORD", "Outra-Senha-De-Teste-7", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(":memory:", &db), 0) << erp_hostdb_last_error();
  ::unsetenv("ERP_ROLE_PASSWORD");
  EXPECT_TRUE(RunSql(db, "SELECT ora_set_role('KOVRA_USER', 'Outra-Senha-De-Teste-7')").ok);
  EXPECT_FALSE(RunSql(db, "SELECT ora_set_role('KOVRA_USER', 'KOVRADEMOROLE2026PASSWORD0001')").ok);
  erp_hostdb_close(db);
}

// A raw database error text and the message MENSAGEM_ERRO must turn it into.
struct Translation {
  const char* raw;
  const char* shown;
};

// Each case runs through a prepared statement. Known ORA codes become Portuguese texts that keep
// the object name in parentheses. ORA-20xxx errors lose their code prefix and any following
// ORA-06512 line. A code found after a leading text is still translated. Unknown codes, text that
// is not an ORA error and empty text come back unchanged.
TEST_F(RoutinesTest, ErrorMessagesAreTranslatedForTheUser) {
  // With an empty object name "()", the translation ends without the parentheses.
  const Translation cases[] = {
      {"ORA-00001: unique constraint (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS) violated",
       "Registro duplicado: já existe um registro com a mesma chave "
       "(KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS)."},
      {"ORA-01400: cannot insert NULL into (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)",
       "Campo obrigatório não informado (KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS.UF_ORIGEM)."},
      {"ORA-02290: check constraint (KOVRA.CONFIG_KOVRA.INICIO) violated",
       "Valor não permitido: a regra de validação do campo não foi atendida "
       "(KOVRA.CONFIG_KOVRA.INICIO)."},
      {"ORA-02291: integrity constraint (KOVRA_MAT.ITEM_ENTRADA) violated - parent key not found",
       "Registro relacionado não encontrado: o valor informado não existe no cadastro de origem "
       "(KOVRA_MAT.ITEM_ENTRADA)."},
      {"ORA-02292: integrity constraint (KOVRA_MAT.NOTA_ENTRADA) violated - child record found",
       "O registro não pode ser excluído ou alterado porque existem registros dependentes "
       "(KOVRA_MAT.NOTA_ENTRADA)."},
      {"ORA-00942: table or view does not exist",
       "Tabela ou visão inexistente, ou o usuário não tem acesso a ela."},
      {"ORA-00904: \"ALIQUOTA_X\": invalid identifier", "Coluna inválida (ALIQUOTA_X)."},
      {"PLS-00201: identifier 'KOVRA.PKG_X.Y' must be declared",
       "Rotina inexistente no banco de dados (KOVRA.PKG_X.Y)."},
      {"ORA-20100: CTB_ONLINE - Período contábil fechado\nORA-06512: at line 1",
       "CTB_ONLINE - Período contábil fechado"},
      {"ORA-20002: Nota fiscal de entrada 7 não encontrada.",
       "Nota fiscal de entrada 7 não encontrada."},
      {"Erro ao gravar: ORA-00001: unique constraint () violated",
       "Registro duplicado: já existe um registro com a mesma chave."},
      {"Sequence SEQ_X não existe!", "Sequence SEQ_X não existe!"},
      {"ORA-99999: something new", "ORA-99999: something new"},
      {"", ""},
  };
  for (const auto& c : cases) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT \"KOVRA.PKG_ERRO.MENSAGEM_ERRO\"(?)", -1, &st, nullptr),
              SQLITE_OK);
    // The raw text is bound rather than spliced into the SQL, since the texts hold quotes and
    // newlines. SQLITE_STATIC is enough because each text is a literal that outlives the
    // statement.
    sqlite3_bind_text(st, 1, c.raw, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const auto* text = sqlite3_column_text(st, 0);
    // sqlite3_column_text gives null for an SQL NULL, and that is read as "", so the empty case
    // passes whether the function returns "" or NULL.
    EXPECT_EQ(std::string(text ? reinterpret_cast<const char*>(text) : ""), c.shown) << c.raw;
    sqlite3_finalize(st);
  }
  // A NULL argument gives NULL.
  EXPECT_EQ(Value("SELECT \"KOVRA.PKG_ERRO.MENSAGEM_ERRO\"(NULL)"), "NULL");
}

// Picks demo invoices by the state of their accounting period and counts the inconsistency rows.
class AccountingTest : public HostDbTest {
 protected:
  // An invoice of a closed period and one of an open period.
  std::string Closed() {
    // Matches each invoice to the period row of its company, year and month, with year and month
    // taken from the entry date text. It keeps only closed periods ('F'), and min makes the pick
    // the same on every run.
    return Value(
        "SELECT min(n.SEQUENCIAL_NOTA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\" n JOIN "
        "\"KOVRA_FIS.PERIODO_CONTABIL\" p ON p.CODIGO_EMPRESA = n.CODIGO_EMPRESA AND p.ANO = "
        "CAST(strftime('%Y', n.DATA_ENTRADA) AS INTEGER) AND p.MES = "
        "CAST(strftime('%m', n.DATA_ENTRADA) AS INTEGER) WHERE p.SITUACAO = 'F'");
  }
  // The newest invoice; OpenPeriodsAcceptChanges relies on it lying in an open period of the demo
  // data.
  std::string Open() {
    return Value("SELECT max(SEQUENCIAL_NOTA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"");
  }
  std::int64_t Rows() {
    return Count("SELECT count(*) FROM \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\"");
  }
};

// Changes to an item or to the header of a closed-period invoice are refused with a CTB_ONLINE
// error, and the values stay as they were. The refusals are written to the inconsistency table
// only when GRAVA_INCONSISTENCIA is called.
TEST_F(AccountingTest, ChangesInAClosedPeriodAreRefusedAndRecorded) {
  const std::string nota = Closed();
  const std::string before = Value(
      "SELECT sum(VALOR_TOTAL) FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE SEQUENCIAL_NOTA_ENTRADA = " +
      nota);
  const std::string err = Error(
      "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET VALOR_TOTAL = VALOR_TOTAL + 1 WHERE "
      "SEQUENCIAL_NOTA_ENTRADA = " + nota);
  EXPECT_NE(err.find("CTB_ONLINE"), std::string::npos) << err;
  // rfind with position 0 is a prefix test: the error must begin with the ORA-20100 CTB_ONLINE
  // text.
  EXPECT_EQ(err.rfind("ORA-20100: CTB_ONLINE - ", 0), 0u) << err;
  EXPECT_EQ(Value("SELECT sum(VALOR_TOTAL) FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE "
                  "SEQUENCIAL_NOTA_ENTRADA = " + nota),
            before);
  EXPECT_NE(Error("UPDATE \"KOVRA_MAT.NOTA_ENTRADA\" SET SERIE = '2' WHERE "
                  "SEQUENCIAL_NOTA_ENTRADA = " + nota)
                .find("CTB_ONLINE"),
            std::string::npos);
  // The refused statements have left no row of their own yet.
  EXPECT_EQ(Rows(), 0);

  Exec("SELECT \"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()");
  // Two rows, one for the refused item update and one for the refused header update.
  EXPECT_EQ(Rows(), 2);
  // Both rows point at the invoice by company, sequence and entry date, with species NFE, document
  // "number/series" and a text beginning "Período contábil".
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\" i JOIN "
                  "\"KOVRA_MAT.NOTA_ENTRADA\" n ON n.SEQUENCIAL_NOTA_ENTRADA = i.CHAVE AND "
                  "n.CODIGO_EMPRESA = i.CODIGO_EMPRESA AND n.DATA_ENTRADA = i.DATA WHERE "
                  "i.ESPECIE = 'NFE' AND i.DOCUMENTO = n.NOTA_ENTRADA || '/' || n.SERIE AND "
                  "i.DESCRICAO_ERRO LIKE 'Período contábil %'"),
            2);

  // What the error window does afterwards.
  Exec("SELECT \"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA\"()");
  Exec("DELETE FROM \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\"");
  // After ZERA_INCONSISTENCIA and the delete, GRAVA_INCONSISTENCIA finds nothing left to write, so
  // the two refusals are not recorded a second time.
  Exec("SELECT \"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()");
  EXPECT_EQ(Rows(), 0);
}

TEST_F(AccountingTest, OpenPeriodsAcceptChanges) {
  const std::string nota = Open();
  Exec("UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET DETALHES = 'conferido' WHERE "
       "SEQUENCIAL_NOTA_ENTRADA = " + nota);
  Exec("SELECT \"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()");
  EXPECT_EQ(Rows(), 0);
}

// total() gives 0.0 instead of NULL when no value is present. The sum is checked before COMMIT,
// inside the same transaction, so any item written before the refusal would show.
TEST_F(AccountingTest, RecomputingAClosedInvoiceIsRefusedWithoutPartialWrites) {
  const std::string nota = Closed();
  const std::string sum = "SELECT total(VALOR_ICMS_NFE) + total(VALOR_PIS_NFE) FROM "
                          "\"KOVRA_MAT.ITEM_ENTRADA\" WHERE SEQUENCIAL_NOTA_ENTRADA = " + nota;
  const std::string before = Value(sum);
  Exec("BEGIN");
  const std::string err =
      Error("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM\"(" + nota + ")");
  EXPECT_NE(err.find("CTB_ONLINE"), std::string::npos) << err;
  EXPECT_EQ(Value(sum), before);
  // The transaction is still open after the refused call and is ended here.
  Exec("COMMIT");
}

// The offset is in seconds: 10 × 86400 = 864000 s. julianday differences are in days, so sysdate
// must move by 10, within 0.01 day (about 14 minutes).
TEST_F(RoutinesTest, ClockOffsetMovesSysdate) {
  const double before = Number("SELECT julianday(ora_sysdate())");
  ASSERT_EQ(erp_hostdb_set_clock_offset(db_, 10 * 86400.0), 0) << erp_hostdb_last_error();
  const double after = Number("SELECT julianday(ora_sysdate())");
  EXPECT_NEAR(after - before, 10.0, 0.01);
  const std::string now = Value("SELECT ora_sysdate()");
  // 19 characters is the "YYYY-MM-DD HH:MM:SS" form.
  EXPECT_EQ(now.size(), 19u) << now;
}

// A pinned clock stops sysdate and leaves every other function working
// (sequences share the connection's state with sysdate).
TEST_F(RoutinesTest, PinnedClockStopsSysdateAndReleases) {
  ASSERT_EQ(erp_hostdb_pin_clock(db_, "2024-03-05 12:00:00"), 0) << erp_hostdb_last_error();
  EXPECT_EQ(Value("SELECT ora_sysdate()"), "2024-03-05 12:00:00");
  // Sequences keep advancing by one while the clock is pinned.
  const double first = Number("SELECT ora_nextval('KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS')");
  EXPECT_EQ(Number("SELECT ora_nextval('KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS')"), first + 1);
  EXPECT_EQ(Value("SELECT ora_sysdate()"), "2024-03-05 12:00:00");
  // Text that is not in the canonical form is refused, with "not a date" in the error.
  EXPECT_NE(erp_hostdb_pin_clock(db_, "05/03/2024"), 0);
  EXPECT_NE(std::string(erp_hostdb_last_error()).find("not a date"), std::string::npos);
  // A null text releases the pin, and sysdate follows the real clock again.
  ASSERT_EQ(erp_hostdb_pin_clock(db_, nullptr), 0);
  EXPECT_NE(Value("SELECT ora_sysdate()"), "2024-03-05 12:00:00");
}

// ERP_HOST_CLOCK_OFFSET_SECONDS is read when a connection opens. -7200 s is -2 h: the day
// difference from local time × 24 gives -2.0 hours.
TEST(RoutinesClock, EnvironmentShiftsTheClockOfNewConnections) {
  ::setenv("ERP_HOST_CLOCK_OFFSET_SECONDS", "-7200", 1);
  sqlite3* db = nullptr;
  // rc is kept so the variable is unset before the ASSERT can end the test.
  const int rc = erp_hostdb_open(":memory:", &db);
  ::unsetenv("ERP_HOST_CLOCK_OFFSET_SECONDS");
  ASSERT_EQ(rc, 0) << erp_hostdb_last_error();
  const Result r = RunSql(db, "SELECT (julianday(ora_sysdate()) - julianday('now', 'localtime')) * 24");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NEAR(std::stod(*r.value), -2.0, 0.01);
  erp_hostdb_close(db);

  ::setenv("ERP_HOST_CLOCK_OFFSET_SECONDS", "duas horas", 1);
  // A non-numeric value makes the open fail, leaves db null, and names the variable in the error.
  EXPECT_NE(erp_hostdb_open(":memory:", &db), 0);
  ::unsetenv("ERP_HOST_CLOCK_OFFSET_SECONDS");
  EXPECT_EQ(db, nullptr);
  EXPECT_NE(std::string(erp_hostdb_last_error()).find("ERP_HOST_CLOCK_OFFSET_SECONDS"),
            std::string::npos);
}

// A shift beyond a century either way is a mistake (1e308 seconds gave a
// negative year): refused, from the environment and from the call alike.
TEST(RoutinesClock, ShiftsBeyondACenturyAreRefusedWithTheRange) {
  struct Case {
    const char* seconds;
    bool accepted;
  };
  // The limit is 100 years of 365.25 days: 100 × 365.25 × 86400 = 3155760000 s. Exactly that,
  // either way, is accepted, one second more is refused, and -1e12 and 1e308 are far beyond it.
  for (const Case& c : {Case{"1e308", false}, Case{"-1e12", false}, Case{"3155760001", false},
                        Case{"3155760000", true}, Case{"-3155760000", true}}) {
    SCOPED_TRACE(c.seconds);
    ::setenv("ERP_HOST_CLOCK_OFFSET_SECONDS", c.seconds, 1);
    sqlite3* db = nullptr;
    const int rc = erp_hostdb_open(":memory:", &db);
    ::unsetenv("ERP_HOST_CLOCK_OFFSET_SECONDS");
    // The error is copied at once, before any later call can replace it.
    const std::string error = erp_hostdb_last_error();
    if (!c.accepted) {
      EXPECT_NE(rc, 0);
      EXPECT_NE(error.find("ERP_HOST_CLOCK_OFFSET_SECONDS"), std::string::npos) << error;
      EXPECT_NE(error.find("100 years"), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(rc, 0) << error;
    const Result year = RunSql(db, "SELECT CAST(substr(ora_sysdate(), 1, 4) AS INTEGER)");
    ASSERT_TRUE(year.ok) << year.error;
    EXPECT_GT(std::stoi(*year.value), 1900);
    EXPECT_LT(std::stoi(*year.value), 2200);

    // Doubling an accepted offset (±6311520000 s, 200 years) exceeds the limit, so
    // set_clock_offset refuses it. The year check then shows the earlier offset is still in force.
    EXPECT_NE(erp_hostdb_set_clock_offset(db, std::strtod(c.seconds, nullptr) * 2), 0);
    EXPECT_NE(std::string(erp_hostdb_last_error()).find("100 years"), std::string::npos);
    EXPECT_EQ(RunSql(db, "SELECT CAST(substr(ora_sysdate(), 1, 4) AS INTEGER)").value, year.value)
        << "a refused shift changes nothing";
    erp_hostdb_close(db);
  }
}

}  // namespace
}  // namespace hostdb_test
