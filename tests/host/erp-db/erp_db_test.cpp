// Runs the erp-db program as a user would and checks what it prints, its exit
// status and what the database file holds afterwards.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ErpDbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/erp_db_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    demo_ = dir_ / "demo.db";
    const Outcome r = Exec({"init", demo_.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs erp-db with `args`; stdout and stderr go through files so that a
  // large output cannot block the child.
  static Outcome Exec(std::vector<std::string> all) {
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv{const_cast<char*>(ERP_DB_PROGRAM)};
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(ERP_DB_PROGRAM, argv.data());
      _exit(127);
    }
    Outcome r;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
  }

  // A private copy of the demo database for tests that change it.
  static fs::path CopyOfDemo(const std::string& name) {
    const fs::path p = dir_ / name;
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
  WriteAll(f, "not a database, keep me");

  Outcome r = Exec({"init", f.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(f), "not a database, keep me");

  WriteAll(fs::path(f.string() + "-wal"), "stale log");
  r = Exec({"init", f.string(), "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Exec({"sql", f.string(), "select count(*) n from kovra_mat.estado"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "N\n27\n");
}

TEST_F(ErpDbTest, InitWithGeneratedSetAddsToTheDemoData) {
  const fs::path f = dir_ / "generated.db";
  const Outcome r = Exec({"init", f.string(), "--rules", "40", "--items", "100", "--seed", "7"});
  ASSERT_EQ(r.status, 0) << r.err;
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
  ASSERT_EQ(lines.size(), 28u) << r.out;
  EXPECT_EQ(lines[0], "UF\tNOME");
  EXPECT_EQ(lines[1], "AC\tAcre");
  EXPECT_EQ(lines[27], "TO\tTocantins");
  EXPECT_EQ(r.err, "");
}

TEST_F(ErpDbTest, QueryPrintsEmptyResultAsHeaderOnly) {
  const Outcome r = Exec({"sql", demo_.string(), "select uf from kovra_mat.estado where uf = 'XX'"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "UF\n");
}

TEST_F(ErpDbTest, UpdatePrintsRowCountAndChangesTheFile) {
  const fs::path f = CopyOfDemo("update.db");
  Outcome r = Exec({"sql", f.string(), "update kovra_mat.estado set nome = :n where uf in ('SP', 'RJ')",
                "-p", "n:text=Alterado"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 rows\n");
  r = Exec({"sql", f.string(), "select count(*) n from kovra_mat.estado where nome = 'Alterado'"});
  EXPECT_EQ(r.out, "N\n2\n");
}

TEST_F(ErpDbTest, EachParameterTypeReachesTheStatement) {
  struct Case {
    std::string param;
    std::string printed;
  };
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
    EXPECT_EQ(r.err.rfind(c.code, 0), 0u) << c.statement << "\nstderr: " << r.err;
    EXPECT_EQ(r.out, "") << c.statement;
  }
  const Outcome r = Exec({"sql", demo_.string(), "select count(*) n from kovra_mat.estado"});
  EXPECT_EQ(r.out, "N\n27\n") << "a failed statement changed the database";
}

TEST_F(ErpDbTest, SqlNeverCreatesADatabase) {
  const fs::path missing = dir_ / "missing.db";
  Outcome r = Exec({"sql", missing.string(), "select 1 x from dual"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(missing));

  const fs::path empty = dir_ / "empty.db";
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
    for (const auto& a : c.args) shown += a + " ";
    const Outcome r = Exec(c.args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << shown << "\nstderr: " << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
}

}  // namespace
