// Runs the erp-db program as a user would and checks what it prints, its exit
// status and what the database file holds afterwards.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using Outcome = testsupport::ProgramOutcome;
using testsupport::ReadFile;

// Binary mode writes the bytes as given, so later ReadFile comparisons are exact.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Splits on newlines; a trailing newline adds no empty last element, so "N\n27\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Shares one temporary folder and one demo database, built by init, across the whole suite. Tests
// that change a database work on a CopyOfDemo, and the others create files under their own names
// in dir_, so no test depends on another's changes.
class ErpDbTest : public ::testing::Test {
 protected:
  // Runs once before any test; a failing ASSERT here returns from this function early.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/erp_db_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the path of the created folder.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    demo_ = dir_ / "demo.db";
    // Every test reads demo_, so this init must succeed.
    const Outcome r = Exec({"init", demo_.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    // The error_code overload reports a failure instead of throwing during teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs erp-db with `args` as a user would.
  static Outcome Exec(std::vector<std::string> args, const testsupport::ProgramOptions& options = {}) {
    // ERP_DB_PROGRAM is the program path fixed at build time; dir_ and the options go to the
    // shared runner.
    return testsupport::RunProgram(ERP_DB_PROGRAM, std::move(args), dir_, options);
  }

  // A private copy of the demo database for tests that change it.
  static fs::path CopyOfDemo(const std::string& name) {
    const fs::path p = dir_ / name;
    // Overwriting lets a name be reused when an earlier run left the file behind.
    fs::copy_file(demo_, p, fs::copy_options::overwrite_existing);
    return p;
  }

  static fs::path dir_;
  static fs::path demo_;
};

fs::path ErpDbTest::dir_;
fs::path ErpDbTest::demo_;

TEST_F(ErpDbTest, InitRefusesToOverwriteAndForceReplaces) {
  const fs::path f = dir_ / "existing.db";
  // The content is not a database, so a refused init must leave it byte for byte.
  WriteAll(f, "not a database, keep me");

  Outcome r = Exec({"init", f.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(f), "not a database, keep me");

  // A stale write-ahead log beside the target; the query after --force shows it did not spoil the
  // new database.
  WriteAll(fs::path(f.string() + "-wal"), "stale log");
  r = Exec({"init", f.string(), "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Exec({"sql", f.string(), "select count(*) n from kovra_mat.estado"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The header N, then the 27 states of the demo data.
  EXPECT_EQ(r.out, "N\n27\n");
}

TEST_F(ErpDbTest, InitWithGeneratedSetAddsToTheDemoData) {
  const fs::path f = dir_ / "generated.db";
  const Outcome r = Exec({"init", f.string(), "--rules", "40", "--items", "100", "--seed", "7"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Returns the row count, or -1 when the output is not exactly a header and one row, so a failed
  // query makes the difference below miss.
  auto count = [](const fs::path& db, const std::string& table) {
    const Outcome c = Exec({"sql", db.string(), "select count(*) n from " + table});
    EXPECT_EQ(c.status, 0) << c.err;
    const auto lines = Lines(c.out);
    return lines.size() == 2 ? std::stoi(lines[1]) : -1;
  };
  struct Case {
    const char* table;
    int added;
  };
  for (const Case& c : {Case{"kovra_fis.parametro_imp_ent_icms", 40},
                        Case{"kovra_fis.parametro_imp_ent_ipi", 40},
                        Case{"kovra_fis.parametro_imp_ent_piscofins", 40},
                        Case{"kovra_mat.item_entrada", 100}}) {
    // Counting against demo_ checks only the rows the generated set added, whatever the demo
    // itself holds.
    EXPECT_EQ(count(f, c.table) - count(demo_, c.table), c.added) << c.table;
  }
  // The planner has statistics, with or without a generated set.
  EXPECT_GT(count(f, "sqlite_stat1"), 0);
  EXPECT_GT(count(demo_, "sqlite_stat1"), 0);
}

TEST_F(ErpDbTest, QueryPrintsHeaderAndTabSeparatedRows) {
  const Outcome r = Exec({"sql", demo_.string(), "select uf, nome from kovra_mat.estado order by uf"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  // The header plus 27 states.
  ASSERT_EQ(lines.size(), 28u) << r.out;
  // Column names come back upper-case, and fields are separated by a tab.
  EXPECT_EQ(lines[0], "UF\tNOME");
  EXPECT_EQ(lines[1], "AC\tAcre");
  EXPECT_EQ(lines[27], "TO\tTocantins");
  // A successful query writes nothing to stderr.
  EXPECT_EQ(r.err, "");
}

TEST_F(ErpDbTest, QueryPrintsEmptyResultAsHeaderOnly) {
  const Outcome r = Exec({"sql", demo_.string(), "select uf from kovra_mat.estado where uf = 'XX'"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A query with no rows still prints its header line.
  EXPECT_EQ(r.out, "UF\n");
}

TEST_F(ErpDbTest, UpdatePrintsRowCountAndChangesTheFile) {
  const fs::path f = CopyOfDemo("update.db");
  // The bind :n takes its value from -p, typed as text.
  Outcome r = Exec({"sql", f.string(), "update kovra_mat.estado set nome = :n where uf in ('SP', 'RJ')",
                "-p", "n:text=Alterado"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A statement without a result set prints the number of changed rows instead of a table.
  EXPECT_EQ(r.out, "2 rows\n");
  r = Exec({"sql", f.string(), "select count(*) n from kovra_mat.estado where nome = 'Alterado'"});
  EXPECT_EQ(r.out, "N\n2\n");
}

TEST_F(ErpDbTest, EachParameterTypeReachesTheStatement) {
  struct Case {
    std::string param;
    std::string printed;
  };
  // A dd/mm/yyyy date comes back as yyyy-mm-dd, with 00:00:00 when no time is given; a tab in text
  // is printed as a backslash and t, keeping the row tab-separated; null prints an empty field.
  const Case cases[] = {
      {"v:float=2.5", "2.5"},
      {"v:float=-0.1", "-0.1"},
      {"v:int=42", "42"},
      {"v:text=São Paulo", "São Paulo"},
      {"v:text=a\tb", "a\\tb"},
      {"v:date=05/03/2024", "2024-03-05 00:00:00"},
      {"v:date=05/03/2024 13:07:09", "2024-03-05 13:07:09"},
      {"v:null", ""},
      {":V:int=3", "3"},  // bind names as written in the statement, any case
  };
  for (const Case& c : cases) {
    // Each case binds :v and reads it back under the header V.
    const Outcome r = Exec({"sql", demo_.string(), "select :v v from dual", "-p", c.param});
    EXPECT_EQ(r.status, 0) << c.param << ": " << r.err;
    EXPECT_EQ(r.out, "V\n" + c.printed + "\n") << c.param;
  }
}

TEST_F(ErpDbTest, DateParameterIsStoredInADateColumn) {
  const fs::path f = CopyOfDemo("dates.db");
  Outcome r = Exec({"sql", f.string(),
                "update kovra.config_kovra set inicio_imposto_entrada_auto = :d", "-p",
                "d:date=31/12/2023 23:59:58"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Reading the column back shows the stored form, not the dd/mm/yyyy form that was given.
  r = Exec({"sql", f.string(), "select inicio_imposto_entrada_auto from kovra.config_kovra"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[1], "2023-12-31 23:59:58");
}

TEST_F(ErpDbTest, DatabaseErrorsGoToStderrWithOracleCode) {
  struct Case {
    const char* statement;
    const char* code;
  };
  for (const Case& c : {Case{"select * from kovra_fis.tabela_inexistente", "ORA-00942"},
                        Case{"select coluna_inexistente from kovra_mat.estado", "ORA-00904"},
                        Case{"insert into kovra_mat.estado (uf, nome) values ('SP', 'Outro')",
                             "ORA-00001"}}) {
    const Outcome r = Exec({"sql", demo_.string(), c.statement});
    EXPECT_EQ(r.status, 1) << c.statement;
    // rfind at position 0 can only match at the start, so the message must begin with the code.
    EXPECT_EQ(r.err.rfind(c.code, 0), 0u) << c.statement << "\nstderr: " << r.err;
    EXPECT_EQ(r.out, "") << c.statement;
  }
  const Outcome r = Exec({"sql", demo_.string(), "select count(*) n from kovra_mat.estado"});
  // The failed duplicate insert of 'SP' must have left the count at 27.
  EXPECT_EQ(r.out, "N\n27\n") << "a failed statement changed the database";
}

TEST_F(ErpDbTest, SqlNeverCreatesADatabase) {
  const fs::path missing = dir_ / "missing.db";
  // Opening a missing file for writing would create it; the check below shows the program does
  // not.
  Outcome r = Exec({"sql", missing.string(), "select 1 x from dual"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(missing));

  const fs::path empty = dir_ / "empty.db";
  // SQLite would accept a zero-length file as a new, empty database; here the file is refused and
  // left at zero bytes.
  WriteAll(empty, "");
  r = Exec({"sql", empty.string(), "select 1 x from dual"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
  EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST_F(ErpDbTest, BadCommandLinesExitTwoNamingTheProblem) {
  const std::string db = demo_.string();
  struct Case {
    std::vector<std::string> args;
    std::string named;  // what the message must mention
  };
  // Each case must exit with 2 and name its problem: "13:07" lacks seconds, so the message cites
  // the dd/mm/yyyy form; 31/02/2024 is not a real date; v and V count as the same name given
  // twice, because names match in any case.
  const Case cases[] = {
      {{}, "sub-command"},
      {{"dump", db}, "'dump'"},
      {{"init"}, "FILE"},
      {{"init", db, "--rules"}, "--rules"},
      {{"init", db, "--rules", "many"}, "'many'"},
      {{"init", db, "--fast"}, "'--fast'"},
      {{"sql", db}, "STATEMENT"},
      {{"sql", db, "select 1 x from dual", "extra"}, "'extra'"},
      {{"sql", db, "select :v v from dual", "-p"}, "-p"},
      {{"sql", db, "select :v v from dual", "-p", "v"}, "NAME:TYPE=VALUE"},
      {{"sql", db, "select :v v from dual", "-p", "v:int"}, "NAME:TYPE=VALUE"},
      {{"sql", db, "select :v v from dual", "-p", "v:bool=1"}, "'bool'"},
      {{"sql", db, "select :v v from dual", "-p", "v:int=1.5"}, "'1.5'"},
      {{"sql", db, "select :v v from dual", "-p", "v:float=abc"}, "'abc'"},
      {{"sql", db, "select :v v from dual", "-p", "v:date=2024-03-05"}, "'2024-03-05'"},
      {{"sql", db, "select :v v from dual", "-p", "v:date=05/03/2024 13:07"}, "dd/mm/yyyy"},
      {{"sql", db, "select :v v from dual", "-p", "v:date=31/02/2024"}, "'31/02/2024'"},
      {{"sql", db, "select :v v from dual", "-p", "v-x:int=1"}, "'v-x'"},
      {{"sql", db, "select :v v from dual", "-p", "v:int=1", "-p", "V:int=2"}, "twice"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Joins the arguments so a failing case can be told apart in the output.
    for (const auto& a : c.args) shown += a + " ";
    const Outcome r = Exec(c.args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << shown << "\nstderr: " << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
}

// Each file that cannot serve is named for what it is, in one sentence
// that names it once.
TEST_F(ErpDbTest, FilesThatCannotServeAreNamedForWhatTheyAre) {
  const std::string folder = dir_.string();
  const std::string nodir = (dir_ / "nodir").string();
  // --force replaces database files only (a device would be as bad).
  const std::string fifo = (dir_ / "fifo").string();
  // A named pipe that --force must not replace.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is compared in full, after the "erp-db: " prefix and with a single newline.
  const Case cases[] = {
      {{"sql", folder, "select 1 x from dual"}, "'" + folder + "' is a folder, not a database file"},
      {{"sql", "/dev/null", "select 1 x from dual"},
       "'/dev/null' is not a regular file, so it cannot be a database file"},
      {{"init", nodir + "/x.db"},
       "cannot create '" + nodir + "/x.db': the folder '" + nodir + "' does not exist"},
      {{"init", folder, "--force"}, "'" + folder + "' is a folder"},
      {{"init", fifo, "--force"}, "'" + fifo + "' is not a regular file, so it cannot be a database file"},
  };
  for (const Case& c : cases) {
    const Outcome r = Exec(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.err, "erp-db: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  // A failed init creates neither the missing folder nor a .partial file beside the fifo.
  EXPECT_FALSE(fs::exists(nodir));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(fs::exists(fifo + ".partial"));
  fs::remove(fifo);
}

// A read-only file, or a file in a read-only folder, is reported as such,
// not as something that is not a database, and is left as it was.
TEST_F(ErpDbTest, ReadOnlyFileOrFolderIsReportedAsSuchAndLeftAlone) {
  testsupport::ProgramOptions as_user;
  // Permissions do not stop root from writing, so the program must run as another user.
  if (geteuid() == 0) {
    // Permissions do not bind root: the program runs as an ordinary user.
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root, and there is no user 'nobody'";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // Runs in the child before the program starts. Groups and gid are dropped before setuid,
    // because after setuid they could no longer be changed. Any failure ends the child with 126,
    // which fails the status checks.
    as_user.in_child = [uid, gid] {
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
    };
  }
  // The other user must be able to reach the folders inside dir_, so dir_ is opened to everyone
  // while the test runs.
  fs::permissions(dir_, fs::perms::all);  // for the output files
  const fs::path open_folder = dir_ / "aberta", closed_folder = dir_ / "fechada";
  fs::create_directories(open_folder);
  fs::create_directories(closed_folder);
  const fs::path read_only_file = open_folder / "host.db", in_closed_folder = closed_folder / "host.db";
  fs::copy_file(demo_, read_only_file);
  fs::copy_file(demo_, in_closed_folder);
  fs::permissions(open_folder, fs::perms::all);
  // Read permission only, for every class.
  fs::permissions(read_only_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // This file grants everything but execute; what blocks writing is its folder, set below.
  fs::permissions(in_closed_folder, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                        ~fs::perms::others_exec);
  // Only the owner may write into the folder; the others may list it and enter it.
  fs::permissions(closed_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  // Both copies start equal to demo_, so each must still match these bytes afterwards.
  const std::string original = ReadFile(demo_);
  for (const fs::path& f : {read_only_file, in_closed_folder}) {
    const Outcome r = Exec({"sql", f.string(), "select count(*) n from kovra_mat.estado"}, as_user);
    EXPECT_EQ(r.status, 1) << f;
    EXPECT_EQ(r.err, "erp-db: '" + f.string() +
                         "' is read-only: the host database must be able to write to the file and "
                         "to its folder (check their permissions)\n");
    EXPECT_EQ(ReadFile(f), original) << f;
  }
  const Outcome r = Exec({"init", (closed_folder / "novo.db").string()}, as_user);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "erp-db: cannot create '" + (closed_folder / "novo.db").string() +
                       "': the folder '" + closed_folder.string() +
                       "' cannot be written (check its permissions)\n");
  // Giving the owner back full rights lets TearDownTestSuite remove the tree.
  fs::permissions(closed_folder, fs::perms::owner_all);
  fs::permissions(dir_, fs::perms::owner_all);
}

// An interrupted init never leaves a partial database where the database
// belongs: Ctrl-C removes what it built, a killed run leaves only a file
// beside it that the next init clears, and a database it was to replace
// stays as it was.
TEST_F(ErpDbTest, InterruptedInitLeavesTheTargetAsItWas) {
  struct Case {
    int signal;
    bool existing;  // with --force over an existing database
  };
  // SIGINT on a new target; SIGTERM and SIGKILL with --force over an existing one.
  for (const Case& c : {Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGKILL, true}}) {
    SCOPED_TRACE(c.signal);
    const fs::path f = dir_ / "interrupted.db";
    const fs::path partial = f.string() + ".partial";
    if (c.existing) fs::copy_file(demo_, f, fs::copy_options::overwrite_existing);
    testsupport::ProgramOptions interrupt;
    // Polls every 10 ms for up to 6000 tries, about 60 s, until the .partial file shows the build
    // has begun, then waits 100 ms more before sending the signal.
    interrupt.while_running = [&](pid_t pid) {
      // Interrupt the build once it has started: a large set takes seconds.
      for (int i = 0; i < 6000 && !fs::exists(partial); ++i) usleep(10000);
      usleep(100000);
      kill(pid, c.signal);
    };
    // A large generated set keeps the build running long enough to be interrupted.
    std::vector<std::string> args{"init", f.string(), "--rules", "2000", "--items", "400000"};
    if (c.existing) args.push_back("--force");
    Outcome r = Exec(args, interrupt);
    // Death by a signal is expected as 128 plus the signal number, e.g. 130 for SIGINT.
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    if (c.existing) {
      EXPECT_EQ(ReadFile(f), ReadFile(demo_)) << "the database to be replaced is untouched";
    } else {
      EXPECT_FALSE(fs::exists(f));
    }
    // The .partial file remains only after SIGKILL, which the program cannot catch.
    EXPECT_EQ(fs::exists(partial), c.signal == SIGKILL) << "only a killed run cannot clean up";

    // The next init must remove the leftover .partial file and build a usable database.
    r = Exec({"init", f.string(), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(partial));
    r = Exec({"sql", f.string(), "select count(*) n from kovra_mat.estado"});
    EXPECT_EQ(r.out, "N\n27\n") << r.err;
    // Removing the database and its SQLite side files lets the next case start without a target.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f.string() + suffix);
  }
}

// The server clock shift of the environment is checked before anything runs.
TEST_F(ErpDbTest, AnAbsurdClockShiftIsRefusedWithTheRange) {
  testsupport::ProgramOptions shifted;
  shifted.env = {"ERP_HOST_CLOCK_OFFSET_SECONDS=1e308"};
  const Outcome r = Exec({"sql", demo_.string(), "select sysdate d from dual"}, shifted);
  EXPECT_EQ(r.status, 1);
  // The limit is 100 years of 365.25 days: 100 × 365.25 × 86400 = 3155760000 seconds. 1e308 is far
  // beyond it, so the statement never runs.
  EXPECT_EQ(r.err, "erp-db: ERP_HOST_CLOCK_OFFSET_SECONDS is '1e308'; the server clock can be shifted "
                   "by at most 3155760000 seconds (100 years) either way\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
