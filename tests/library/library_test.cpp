// The library's life and its database helpers, linked statically so the
// tests can look inside (language, parameter list) and pin the local clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes_Banco.h"
#include "support/library_fixture.h"
#include "library/library.h"
#include "platform/db/errors.h"
#include "platform/db/memtable.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace {

// Returning false from AttachInSetUp leaves attaching to each test, which calls library::DBSync
// itself wherever it needs a connection; CompanyNameForNoCompanyRunsNoStatement depends on this.
class LibraryTest : public testhost::LibraryFixture {
 protected:
  bool AttachInSetUp() const override { return false; }
};

// QApplication::topLevelWidgets also returns hidden windows, so a non-modal editor that was closed
// is still counted here. QObject::inherits matches the class name through the meta-object system.
int EditorsAlive() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("TF_Parametros_Imposto_Entrada")) ++n;
  return n;
}

// Only names that begin with the upper-case marker "*BDE*" are taken. Every marker inside such a
// name is removed, so "*BDE*A*BDE*B" with an empty value becomes "AB=". The lines follow n_value
// (1, 2, 4, 6), and duplicates are kept. "XY*BDE*FOO" has its marker in the middle and
// "*bde*LOWER" is lower case, so both rows stay in the table.
TEST_F(LibraryTest, DBSyncReadsTheMarkedRowsInOrderAndDeletesOnlyThem) {
  host.AddSession("*BDE*USER NAME", "X", 2);
  host.AddSession("*BDE*LANGUAGE", "3", 1);
  host.AddSession("XY*BDE*FOO", "bar", 3);
  host.AddSession("*BDE*LANGUAGE", "2", 4);
  host.AddSession("*bde*LOWER", "no", 5);
  host.AddSession("*BDE*A*BDE*B", "", 6);

  library::DBSync(host.handle());

  EXPECT_EQ(Database().Params(),
            (std::vector<std::string>{"LANGUAGE=3", "USER NAME=X", "LANGUAGE=2", "AB="}));
  EXPECT_EQ(Language(), 3) << "the first LANGUAGE line wins";
  EXPECT_EQ(host.Column("select name from \"KOVRA.KOVRA_SESSION\" order by n_value"),
            (std::vector<std::string>{"XY*BDE*FOO", "*bde*LOWER"}));
  // Adopted together with the same handle means the library works on the host's own connection
  // rather than opening a second one.
  EXPECT_TRUE(Database().Adopted());
  EXPECT_EQ(Database().Handle(), host.handle());
}

// Only the exact texts "2" and "3" switch the language. A missing row, letters, an empty value, an
// out-of-range 7 and a trailing letter in "3x" all give 1.
TEST_F(LibraryTest, LanguageFallsBackToPortuguese) {
  struct Case {
    const char* value;  // nullptr: no LANGUAGE row
    int expected;
  };
  for (const Case& c : {Case{nullptr, 1}, Case{"abc", 1}, Case{"2", 2}, Case{"3", 3},
                        Case{"7", 1}, Case{"", 1}, Case{"3x", 1}}) {
    // Each case starts from language 2, so a fallback to 1 shows up as a change rather than a
    // leftover value.
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(2);
    // The DEFAULT COMPANY row keeps the session list non-empty even in the case with no LANGUAGE
    // row. DBSync deletes the rows it reads, so every case starts with an empty table.
    host.AddSession("*BDE*DEFAULT COMPANY", "1", 1);
    if (c.value) host.AddSession("*BDE*LANGUAGE", c.value, 2);
    library::DBSync(host.handle());
    EXPECT_EQ(Language(), c.expected) << (c.value ? c.value : "(none)");
  }
}

// The first DBSync deleted the only row, so the second reads nothing. The parameter list is
// replaced with an empty one and the language returns to 1 instead of keeping 3.
TEST_F(LibraryTest, SecondDBSyncWithoutNewRowsEmptiesTheListAndResetsTheLanguage) {
  host.AddSession("*BDE*LANGUAGE", "3", 1);
  library::DBSync(host.handle());
  ASSERT_EQ(Language(), 3);
  library::DBSync(host.handle());
  EXPECT_TRUE(Database().Params().empty());
  EXPECT_EQ(Language(), 1);
}

TEST_F(LibraryTest, FailedSessionReadKeepsTheAttachmentParametersAndLanguage) {
  host.AddSession("*BDE*LANGUAGE", "3", 1);
  host.AddSession("*BDE*USER NAME", "X", 2);
  library::DBSync(host.handle());
  // Dropping the session table makes the next session read fail with a database error.
  host.Exec("drop table \"KOVRA.KOVRA_SESSION\"");

  EXPECT_THROW(library::DBSync(host.handle()), db::DatabaseError);
  EXPECT_TRUE(Database().Adopted());
  EXPECT_EQ(Database().Handle(), host.handle());
  EXPECT_EQ(Database().Params(), (std::vector<std::string>{"LANGUAGE=3", "USER NAME=X"}));
  EXPECT_EQ(Language(), 3);
}

// A local clock 10800 seconds (three hours) away from the server in either direction still opens
// the editor; one second more is refused. The offset is given in days, so 10800/86400 = 0.125 day
// is added to the server's day count.
TEST_F(LibraryTest, ClockGuardAcceptsExactlyThreeHoursEitherWay) {
  library::DBSync(host.handle());
  host.PinServerClock("2024-03-05 12:00:00");
  const db::DateTime server = db::DateTime::FromParts(2024, 3, 5, 12, 0, 0);
  struct Case {
    int seconds;  // local clock minus server clock
    bool opens;
  };
  for (const Case& c : {Case{3 * 3600, true}, Case{-3 * 3600, true}, Case{3 * 3600 + 1, false},
                        Case{-3 * 3600 - 1, false}, Case{0, true}}) {
    library::SetLocalClock([&] { return db::DateTime(server.days + c.seconds / 86400.0); });
    // In range the modal editor is expected and closed with Ok. Out of range only the clock
    // warning appears. In both cases no editor window survives and the global pointer is null
    // afterwards.
    if (c.opens)
      script.ExpectModal("TF_Parametros_Imposto_Entrada").Close(ui::Result::Ok);
    else
      script.ExpectWarning(QString::fromUtf8(library::kClockWarning), ui::Buttons::Ok,
                           ui::Result::Ok);
    library::OpenEditor(true);
    EXPECT_EQ(EditorsAlive(), 0) << c.seconds << ": a modal editor is destroyed afterwards";
    EXPECT_TRUE(F_Parametros_Imposto_Entrada.isNull());
  }
}

// Each of the two modal calls hands the script its own freshly created window, and both are
// destroyed once they close.
TEST_F(LibraryTest, EachModalCallCreatesANewWindow) {
  library::DBSync(host.handle());
  std::vector<QWidget*> seen;
  for (int i = 0; i < 2; ++i)
    script.ExpectModal("TF_Parametros_Imposto_Entrada")
        .Run([&](QWidget* w) { seen.push_back(w); })
        .Close(ui::Result::Ok);
  library::OpenEditor(true);
  library::OpenEditor(true);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(EditorsAlive(), 0);
}

// The local clock is a full day ahead, far outside the three-hour guard, yet the non-modal editor
// still opens. The guard therefore applies only to modal calls.
TEST_F(LibraryTest, NonModalSkipsTheClockAndLivesUntilLibExit) {
  library::DBSync(host.handle());
  host.PinServerClock("2024-03-05 12:00:00");
  library::SetLocalClock([] { return db::DateTime::FromParts(2024, 3, 6, 12, 0, 0); });
  library::OpenEditor(false);
  ASSERT_FALSE(F_Parametros_Imposto_Entrada.isNull());
  EXPECT_TRUE(F_Parametros_Imposto_Entrada->isVisible());
  F_Parametros_Imposto_Entrada->close();
  EXPECT_EQ(EditorsAlive(), 1) << "closing a non-modal editor only hides it";
  // A second non-modal call creates another window instead of reusing the hidden one, so two are
  // alive until LibExit and Shutdown destroy them.
  library::OpenEditor(false);
  EXPECT_EQ(EditorsAlive(), 2);
  library::LibExit();
  library::Shutdown();
  EXPECT_EQ(EditorsAlive(), 0);
  // Restarts the library that Shutdown stopped, so that the fixture's own teardown runs against a
  // started library.
  library::Startup();
}

// LibExit clears the data module but leaves the adopted host connection open. The host can still
// query the 27 rows of ESTADO.
TEST_F(LibraryTest, LibExitLeavesTheHostConnectionUsable) {
  host.AddSession("*BDE*LANGUAGE", "1", 1);
  library::DBSync(host.handle());
  library::LibExit();
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_EQ(host.Column("select count(*) from \"KOVRA_MAT.ESTADO\""), std::vector<std::string>{"27"});
}

// Only unaccented letters are upper-cased: "São" becomes "SãO". A company code of zero or below
// gives "<Todas>", and a code that is not in the table gives an empty string.
TEST_F(LibraryTest, CompanyNameIsUpperCasedExceptAccentsAndAllForNoCompany) {
  library::DBSync(host.handle());
  host.Exec("update \"KOVRA_FIS.EMPRESA\" set razao_social = 'Padaria São José ltda' "
            "where codigo_empresa = (select min(codigo_empresa) from \"KOVRA_FIS.EMPRESA\")");
  const double first = std::stod(host.Column("select min(codigo_empresa) from \"KOVRA_FIS.EMPRESA\"")[0]);
  EXPECT_EQ(NomeEmpresa(first), "PADARIA SãO JOSé LTDA");
  EXPECT_EQ(NomeEmpresa(0), "<Todas>");
  EXPECT_EQ(NomeEmpresa(-5), "<Todas>");
  EXPECT_EQ(NomeEmpresa(987654), "");
}

TEST_F(LibraryTest, CompanyNameForNoCompanyRunsNoStatement) {
  // No connection at all: a statement would fail.
  EXPECT_EQ(NomeEmpresa(0), "<Todas>");
}

// UsuarioAtual returns the host's user name in upper case. EmpresaAtual keeps the company as an
// Integer variant. DataServidor returns the pinned server time to the second.
TEST_F(LibraryTest, UserCompanyAndServerClock) {
  library::DBSync(host.handle());
  erp_hostdb_set_user(host.handle(), "maria");
  EXPECT_EQ(UsuarioAtual(), "MARIA");
  DataModule_Library->SetEmpresa(7);
  EXPECT_EQ(EmpresaAtual(), db::Variant(7));
  EXPECT_EQ(EmpresaAtual().type(), db::VarType::Integer);
  host.PinServerClock("2024-03-05 13:07:09");
  EXPECT_EQ(DataServidor(), db::DateTime::FromParts(2024, 3, 5, 13, 7, 9));
}

// The arguments are: table, field to return, key field, extra condition, key value. No match, a
// null key, and an extra condition that excludes the row all give a null variant.
TEST_F(LibraryTest, BuscaValorCampo) {
  library::DBSync(host.handle());
  EXPECT_EQ(BuscaValorCampo("kovra_mat.estado", "nome", "uf", "", db::Variant("SP")),
            db::Variant("São Paulo"));
  EXPECT_TRUE(BuscaValorCampo("kovra_mat.estado", "nome", "uf", "", db::Variant("XX")).IsNull());
  EXPECT_TRUE(BuscaValorCampo("kovra_mat.estado", "nome", "uf", "", db::Variant()).IsNull());
  EXPECT_TRUE(
      BuscaValorCampo("kovra_mat.estado", "nome", "uf", "nome like 'R%'", db::Variant("SP"))
          .IsNull());
  // Names carrying a statement separator or a comment are rejected with std::invalid_argument; no
  // query is run.
  EXPECT_THROW(BuscaValorCampo("kovra_mat.estado; drop table x", "nome", "uf", "", db::Variant("SP")),
               std::invalid_argument);
  EXPECT_THROW(BuscaValorCampo("kovra_mat.estado", "nome from dual --", "uf", "", db::Variant("SP")),
               std::invalid_argument);
}

// The key is matched by its own type. A DateTime key finds the note whose data_entrada equals it,
// and a double key finds the date stored under that sequence number. Notes 1 and 5 are checked
// both ways.
TEST_F(LibraryTest, BuscaValorCampoBindsTheKeyWithItsType) {
  library::DBSync(host.handle());
  const std::string notas = "\"KOVRA_MAT.NOTA_ENTRADA\"";
  for (const std::string id : {"1", "5"}) {
    const auto stored =
        host.Column("select data_entrada from " + notas + " where sequencial_nota_entrada = " + id);
    ASSERT_EQ(stored.size(), 1u);
    const auto date = db::DateTime::ParseCanonical(stored[0]);
    ASSERT_TRUE(date.has_value()) << stored[0];
    EXPECT_EQ(BuscaValorCampo("kovra_mat.nota_entrada", "sequencial_nota_entrada", "data_entrada",
                              "", db::Variant(*date)),
              db::Variant(std::stoi(id)))
        << "a date key finds the note entered at " << stored[0];
    EXPECT_EQ(BuscaValorCampo("kovra_mat.nota_entrada", "data_entrada", "sequencial_nota_entrada",
                              "", db::Variant(std::stod(id))),
              db::Variant(*date))
        << "a number key";
  }
}

// Another program holding the write lock is reported as such (ORA-00054),
// not as a missing sequence.
TEST_F(LibraryTest, ProximoSequencialReportsALockedDatabaseAsBusy) {
  // Two connections share one temporary file. The writer's BEGIN IMMEDIATE holds the write lock,
  // and the 50 ms busy timeout makes the session give up quickly instead of waiting. The failure
  // must carry ORA-00054.
  const auto path = std::filesystem::temp_directory_path() / "erp_proximo_sequencial_lock.db";
  std::filesystem::remove(path);
  sqlite3* writer = nullptr;
  sqlite3* session = nullptr;
  ASSERT_EQ(erp_hostdb_open(path.c_str(), &writer), 0) << erp_hostdb_last_error();
  ASSERT_EQ(erp_hostdb_open(path.c_str(), &session), 0) << erp_hostdb_last_error();
  sqlite3_busy_timeout(session, 50);
  library::DBSync(session);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    ProximoSequencial("KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS");
    ADD_FAILURE() << "a sequence value was drawn under another program's write lock";
  } catch (const db::DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-00054") << e.what();
  }
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  // After the writer commits, the same sequence draws a positive value on the same session.
  EXPECT_GT(ProximoSequencial("KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS"), 0);
  // LibExit runs before the session is closed, because the library adopted that connection in
  // DBSync.
  library::LibExit();
  erp_hostdb_close(session);
  erp_hostdb_close(writer);
  std::filesystem::remove(path);
}

// Leading and trailing spaces, tabs and newlines are trimmed from the name. The two draws are
// therefore on one sequence and give a and a + 1. The failure message quotes the trimmed name.
TEST_F(LibraryTest, ProximoSequencialTrimsAndRenamesEveryFailure) {
  library::DBSync(host.handle());
  const double a = ProximoSequencial(" KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS\t");
  const double b = ProximoSequencial("KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS");
  EXPECT_EQ(b, a + 1);
  for (const char* name : {"  SEQ_X  ", "SEQ_X", "\tSEQ_X\n"}) {
    try {
      ProximoSequencial(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const db::DatabaseError& e) {
      EXPECT_STREQ(e.what(), "Sequence SEQ_X não existe!");
    }
  }
  try {
    // A name with extra SQL is reported whole as a missing sequence rather than being run.
    ProximoSequencial("SEQ_X FROM DUAL; --");
    ADD_FAILURE() << "no error";
  } catch (const db::DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Sequence SEQ_X FROM DUAL; -- não existe!");
  }
}

// Returns false for a null pointer, a closed dataset, an empty dataset and a posted record in
// browse state. It returns true for an inserted record whose OnNewRecord default wrote a field.
TEST(RegistroAlterado, FollowsTheDatasetState) {
  db::MemTable t;
  t.AddFieldDef("ID", db::FieldType::Float);
  t.AddFieldDef("NOME", db::FieldType::String, 20);
  t.AddFieldDef("OBS", db::FieldType::Memo);
  EXPECT_FALSE(RegistroAlterado(nullptr));
  EXPECT_FALSE(RegistroAlterado(&t)) << "closed";
  t.CreateDataSet();
  EXPECT_FALSE(RegistroAlterado(&t)) << "empty";
  t.OnNewRecord = [](db::Dataset& d) { d.FieldByName("ID").SetAsFloat(1); };
  t.Append();
  EXPECT_TRUE(RegistroAlterado(&t)) << "a default filled a field of a new record";
  t.FieldByName("NOME").SetAsString("Ana");
  t.Post();
  EXPECT_FALSE(RegistroAlterado(&t)) << "browse";
  t.Edit();
  t.FieldByName("NOME").SetAsString("Ana");
  t.FieldByName("ID").SetAsFloat(1);
  // Writing the same values back counts as unchanged, so the check compares values, not just
  // whether a field was written.
  EXPECT_FALSE(RegistroAlterado(&t)) << "typed over with the same values";
  t.FieldByName("NOME").SetAsString("Bia");
  EXPECT_TRUE(RegistroAlterado(&t));
  t.Cancel();
  t.Edit();
  // The memo's text is written and its modified flag is set, and that alone marks the record as
  // changed.
  t.FieldByName("OBS").SetAsString("x");
  t.FieldByName("OBS").SetModified(true);
  EXPECT_TRUE(RegistroAlterado(&t)) << "a written large object";
}

// The folder ends in '/' and already exists, so callers can append a file name directly.
TEST(PastaTemporaria, EndsWithASeparator) {
  const std::string folder = PastaTemporaria();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A connection the library opens itself runs the after-connect statements.
class OwnConnectionTest : public LibraryTest {
 protected:
  // The process id in the file name keeps runs in separate processes from sharing a database.
  // Opening and closing the file creates it before the library opens its own connection, and
  // ERP_ROLE_PASSWORD is set before the base SetUp.
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() /
            ("impostos_own_" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file_);
    setenv("ERP_ROLE_PASSWORD", "TESTROLEPASSWORD123", 1);
    sqlite3* created = nullptr;
    ASSERT_EQ(erp_hostdb_open(file_.c_str(), &created), 0) << erp_hostdb_last_error();
    erp_hostdb_close(created);
    LibraryTest::SetUp();
  }
  void TearDown() override {
    LibraryTest::TearDown();
    unsetenv("IMPOSTOS_ENTRADA_ROLE_PASSWORD");
    unsetenv("ERP_ROLE_PASSWORD");
    // The WAL and shared-memory sidecar files are removed together with the database.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix);
  }
  // SERVER NAME is always put first, ahead of the test's own lines.
  void UseParams(std::vector<std::string> extra) {
    extra.insert(extra.begin(), "SERVER NAME=" + file_.string());
    Database().SetParams(extra);
  }
  std::filesystem::path file_;
};

// Adopted stays false because the library opened its own connection from SERVER NAME. Each Close
// makes the next EmpresaAtual connect again with the new parameters. A missing DEFAULT COMPANY and
// one of "abc" both fall back to company 1.
TEST_F(OwnConnectionTest, DefaultCompanyGoesToTheSession) {
  setenv("IMPOSTOS_ENTRADA_ROLE_PASSWORD", "TESTROLEPASSWORD123", 1);
  UseParams({"DEFAULT COMPANY=5"});
  EXPECT_EQ(EmpresaAtual(), db::Variant(5));
  EXPECT_FALSE(Database().Adopted());
  Database().Close();
  UseParams({"USER NAME=ana"});
  EXPECT_EQ(EmpresaAtual(), db::Variant(1)) << "no DEFAULT COMPANY: company 1";
  EXPECT_EQ(UsuarioAtual(), "ANA");
  Database().Close();
  UseParams({"DEFAULT COMPANY=abc"});
  EXPECT_EQ(EmpresaAtual(), db::Variant(1)) << "not a number: company 1";
}

// With the wrong role password, all four attempts fail with ORA-01979. The message never echoes
// the password, and no connection is left open. Once the right password is set, the next call
// succeeds without any other reset.
TEST_F(OwnConnectionTest, WrongRolePasswordFailsEveryAttemptUntilItIsRight) {
  setenv("IMPOSTOS_ENTRADA_ROLE_PASSWORD", "WRONGPASSWORD", 1);
  UseParams({"DEFAULT COMPANY=5"});
  // The user's way in (the modal editor, whose clock check is its first
  // statement) and a helper routine, each tried twice.
  const std::function<void()> attempts[] = {[] { library::OpenEditor(true); },
                                            [] { library::OpenEditor(true); },
                                            [] { EmpresaAtual(); }, [] { EmpresaAtual(); }};
  for (int attempt = 1; attempt <= 4; ++attempt) {
    try {
      attempts[attempt - 1]();
      ADD_FAILURE() << "attempt " << attempt << " got past the role check";
    } catch (const db::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("ORA-01979"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("WRONGPASSWORD"), std::string::npos)
          << "the password must not appear in the error";
    }
    EXPECT_FALSE(Database().Connected()) << "attempt " << attempt;
  }
  setenv("IMPOSTOS_ENTRADA_ROLE_PASSWORD", "TESTROLEPASSWORD123", 1);
  EXPECT_EQ(EmpresaAtual(), db::Variant(5)) << "the session is prepared once the password is right";
}

// A database file that does not exist gives a "not found" error, and the file is not created as a
// side effect.
TEST_F(OwnConnectionTest, MissingDatabaseFileIsAClearError) {
  Database().SetParams({"SERVER NAME=" + file_.string() + ".missing"});
  try {
    UsuarioAtual();
    ADD_FAILURE() << "no error";
  } catch (const db::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(file_.string() + ".missing"));
}

}  // namespace
