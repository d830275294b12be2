// Opening, reopening and refusing files; the data set generator.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

namespace fs = std::filesystem;

class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hostdb_open_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  fs::path dir_;
};

std::string Scalar(sqlite3* db, const std::string& sql) {
  const Result r = RunSql(db, sql);
  EXPECT_TRUE(r.ok) << r.error;
  return testsql::Text(r.value);
}

TEST_F(OpenTest, ReopeningKeepsTheDataAndDoesNotRecreate) {
  const std::string file = Path("host.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(file.c_str(), &db), 0) << erp_hostdb_last_error();
  EXPECT_EQ(Scalar(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Scalar(db, "PRAGMA foreign_keys"), "1");
  ASSERT_TRUE(RunSql(db, "UPDATE \"KOVRA_FIS.EMPRESA\" SET NOME_FANTASIA = 'Marcador' WHERE "
                      "CODIGO_EMPRESA = 1").ok);
  const std::string items = Scalar(db, "SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\"");
  const std::string salt = Scalar(db, "SELECT SALT FROM \"KOVRA.PAPEL_BANCO\"");
  erp_hostdb_close(db);

  ASSERT_EQ(erp_hostdb_open(file.c_str(), &db), 0) << erp_hostdb_last_error();
  EXPECT_EQ(Scalar(db, "SELECT NOME_FANTASIA FROM \"KOVRA_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = 1"),
            "Marcador");
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\""), items);
  EXPECT_EQ(Scalar(db, "SELECT SALT FROM \"KOVRA.PAPEL_BANCO\""), salt);
  // Routines are there on the reopened connection too.
  EXPECT_EQ(Scalar(db, "SELECT \"KOVRA.PKG_KOVRA.GET_NO_INSERT\"()"), "0");
  erp_hostdb_close(db);
}

struct BadFile {
  const char* what;
  std::string path;
  const char* expected;  // part of the error
};

TEST_F(OpenTest, FilesThatCannotBeTheDatabaseAreRefusedClearly) {
  {
    std::ofstream(Path("notes.txt")) << "Lista de compras: café, leite, pão.\n" << std::string(4096, 'x');
  }
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path("other.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
  }
  const BadFile cases[] = {
      {"missing folder", Path("nao/existe/host.db"), "does not exist"},
      {"a text file", Path("notes.txt"), "not a database"},
      {"another program's database", Path("other.db"), "another program"},
      {"a folder", dir_.string(), "folder"},
      {"empty path", "", "no database path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sqlite3* db = reinterpret_cast<sqlite3*>(0x1);
    EXPECT_NE(erp_hostdb_open(c.path.c_str(), &db), 0);
    EXPECT_EQ(db, nullptr);
    const std::string err = erp_hostdb_last_error();
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
  // Refused files are left as they were.
  std::ifstream in(Path("notes.txt"));
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Lista de compras: café, leite, pão.");
  EXPECT_FALSE(fs::exists(Path("nao")));
}

// A database that another program holds locked is not a damaged one: the
// message says so (and says nothing that invites replacing it).
TEST_F(OpenTest, ALockedFileIsReportedAsLockedNotAsSomethingElse) {
  const std::string file = Path("host.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(file.c_str(), &db), 0) << erp_hostdb_last_error();
  erp_hostdb_close(db);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "UPDATE \"KOVRA_MAT.ESTADO\" SET NOME = NOME",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_NE(erp_hostdb_open(file.c_str(), &db), 0);  // after the 5 s busy wait
  const std::string err = erp_hostdb_last_error();
  EXPECT_NE(err.find("is locked by another program"), std::string::npos) << err;
  EXPECT_EQ(err.find("not a database"), std::string::npos) << err;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(erp_hostdb_open(file.c_str(), &db), 0) << "usable again: " << erp_hostdb_last_error();
  erp_hostdb_close(db);
}

std::string Fingerprint(sqlite3* db) {
  return Scalar(db,
                "SELECT (SELECT group_concat(x, '|') FROM (SELECT ID_PARAMETRO_IMP_ENT_ICMS || "
                "SEQUENCIAL_CATEGORIA_ENTRADA || UF_ORIGEM || UF_DESTINO || "
                "IFNULL(ID_CLASSIFICACAO_FISCAL,'-') || ALIQUOTA AS x FROM "
                "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" ORDER BY 1)) || '#' || "
                "(SELECT group_concat(y, '|') FROM (SELECT SEQUENCIAL_ITEM_ENTRADA || ',' || "
                "CODIGO_MATERIAL || ',' || ID_PARAMETRO_IMP_ENT_ICMS || ',' || "
                "ID_PARAMETRO_IMP_ENT_PISCOFINS || ',' || VALOR_TOTAL AS y FROM "
                "\"KOVRA_MAT.ITEM_ENTRADA\" ORDER BY SEQUENCIAL_ITEM_ENTRADA))");
}

// ERP_DEMO_DATE dates new demo data from a fixed day; a bad value is refused.
TEST(DemoDate, FixesTheDayNewDemoDataIsDatedFrom) {
  struct Case {
    const char* value;
    const char* first_rule_start;  // nullptr: the open fails
  };
  for (const Case& c : {Case{"2030-01-15", "2028-01-01 00:00:00"},
                        Case{"2026-12-14", "2024-12-01 00:00:00"}, Case{"15/01/2030", nullptr}}) {
    SCOPED_TRACE(c.value);
    ::setenv("ERP_DEMO_DATE", c.value, 1);
    sqlite3* db = nullptr;
    const int rc = erp_hostdb_open(":memory:", &db);
    ::unsetenv("ERP_DEMO_DATE");
    if (c.first_rule_start == nullptr) {
      EXPECT_NE(rc, 0);
      EXPECT_NE(std::string(erp_hostdb_last_error()).find("ERP_DEMO_DATE"), std::string::npos);
      continue;
    }
    ASSERT_EQ(rc, 0) << erp_hostdb_last_error();
    EXPECT_EQ(Scalar(db, "SELECT min(data_inicial) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
              c.first_rule_start);
    erp_hostdb_close(db);
  }
}

TEST(Generator, SameSeedSameRowsOtherSeedOtherRows) {
  sqlite3 *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(erp_hostdb_open(":memory:", &a), 0);
  ASSERT_EQ(erp_hostdb_open(":memory:", &b), 0);
  ASSERT_EQ(erp_hostdb_open(":memory:", &c), 0);
  ASSERT_EQ(erp_hostdb_generate(a, 300, 2000, 7), 0) << erp_hostdb_last_error();
  ASSERT_EQ(erp_hostdb_generate(b, 300, 2000, 7), 0) << erp_hostdb_last_error();
  ASSERT_EQ(erp_hostdb_generate(c, 300, 2000, 8), 0) << erp_hostdb_last_error();
  EXPECT_EQ(Fingerprint(a), Fingerprint(b));
  EXPECT_NE(Fingerprint(a), Fingerprint(c));

  const std::string demo_items = "(SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE "
                                 "SEQUENCIAL_NOTA_ENTRADA <= 48)";
  EXPECT_EQ(Scalar(a, "SELECT count(*) - " + demo_items + " FROM \"KOVRA_MAT.ITEM_ENTRADA\""),
            "2000");
  for (const char* t : {"ICMS", "IPI", "PISCOFINS"}) {
    const std::string table = std::string("\"KOVRA_FIS.PARAMETRO_IMP_ENT_") + t + "\"";
    EXPECT_EQ(Scalar(a, "SELECT count(*) FROM " + table + " WHERE SEQUENCIAL_CATEGORIA_ENTRADA IN (SELECT "
                        "SEQUENCIAL_CATEGORIA_ENTRADA FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" "
                        "WHERE DESCRICAO LIKE 'Categoria Gerada %')"),
              "300")
        << t;
  }
  // Generated rule keys are distinct, and each item's ICMS rule matches its
  // invoice's category and its material's NCM when the rule names one (but
  // in the last category, which holds the exceptions made on purpose).
  EXPECT_EQ(Scalar(a, "SELECT count(*) FROM (SELECT 1 FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
                      "GROUP BY SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
                      "NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, "
                      "IFNULL(ID_CLASSIFICACAO_FISCAL,0), IFNULL(DATA_FINAL,'') HAVING count(*) > 1)"),
            "0");
  EXPECT_EQ(Scalar(a, "SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\" i JOIN "
                      "\"KOVRA_MAT.NOTA_ENTRADA\" n USING (SEQUENCIAL_NOTA_ENTRADA) JOIN "
                      "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" p USING (ID_PARAMETRO_IMP_ENT_ICMS) "
                      "JOIN \"KOVRA_MAT.MATERIAL\" m USING (CODIGO_MATERIAL) WHERE "
                      "(p.SEQUENCIAL_CATEGORIA_ENTRADA <> n.SEQUENCIAL_CATEGORIA_ENTRADA OR "
                      "(p.ID_CLASSIFICACAO_FISCAL IS NOT NULL AND p.ID_CLASSIFICACAO_FISCAL <> "
                      "m.ID_CLASSIFICACAO_FISCAL)) AND n.SEQUENCIAL_CATEGORIA_ENTRADA < (SELECT "
                      "max(SEQUENCIAL_CATEGORIA_ENTRADA) FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\")"),
            "0");
  // Typed rules still get fresh ids after a generated set.
  ASSERT_TRUE(RunSql(a, "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" "
                     "(SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (1)").ok);
  EXPECT_EQ(Scalar(a, "SELECT count(*) - count(DISTINCT ID_PARAMETRO_IMP_ENT_IPI) FROM "
                      "\"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\""),
            "0");
  erp_hostdb_close(a);
  erp_hostdb_close(b);
  erp_hostdb_close(c);
}

// Benchmarks need plans and parsing costs of real data: uneven keys, many
// distinct dates and users, rules that govern many items next to idle ones.
TEST(Generator, DataIsUnevenAndVariedAndHasStatistics) {
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(":memory:", &db), 0);
  ASSERT_EQ(erp_hostdb_generate(db, 3000, 20000, 3), 0) << erp_hostdb_last_error();
  const std::string generated = "SEQUENCIAL_CATEGORIA_ENTRADA IN (SELECT SEQUENCIAL_CATEGORIA_ENTRADA "
                                "FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" WHERE DESCRICAO LIKE "
                                "'Categoria Gerada %')";
  const std::string icms = "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"";
  auto number = [&](const std::string& sql) { return std::stoi(Scalar(db, sql)); };
  // The busiest category holds far more than the 1/20 an even spread gives.
  EXPECT_GT(number("SELECT max(n) FROM (SELECT count(*) n FROM " + icms + " WHERE " + generated +
                   " GROUP BY SEQUENCIAL_CATEGORIA_ENTRADA)"),
            3000 / 5);
  EXPECT_GT(number("SELECT count(DISTINCT DATA_INICIAL) FROM " + icms + " WHERE " + generated), 500);
  EXPECT_GT(number("SELECT count(DISTINCT DATA_CRIACAO) FROM " + icms + " WHERE " + generated), 2500);
  EXPECT_GE(number("SELECT count(DISTINCT USUARIO_CRIACAO) FROM " + icms + " WHERE " + generated), 10);
  EXPECT_GT(number("SELECT count(DATA_ALTERACAO) FROM " + icms + " WHERE " + generated), 500);
  // The busiest rule governs hundreds of the 20,000 items, and the busiest
  // tenth of the rules well over a tenth of the items.
  const std::string per_rule = "SELECT count(*) n FROM \"KOVRA_MAT.ITEM_ENTRADA\" "
                               "GROUP BY ID_PARAMETRO_IMP_ENT_ICMS ORDER BY n DESC";
  EXPECT_GT(number("SELECT max(n) FROM (" + per_rule + ")"), 500);
  EXPECT_GT(number("SELECT sum(n) FROM (" + per_rule + " LIMIT 300)"), 8000);
  EXPECT_GT(number("SELECT count(*) FROM sqlite_stat1"), 0);
  erp_hostdb_close(db);
}

// On the demo database, each generated item holds per tax the one rule the
// host's choice picks. The exceptions are made on purpose: in the last
// generated category only, items that meet two rules, none, or hold the
// closed earlier version of the rule that applies; elsewhere a few items
// that hold another rule than the one that applies. No other item meets
// no rule or several.
TEST(Generator, ItemsHoldTheRulesTheChoicePicks) {
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(":memory:", &db), 0);
  ASSERT_EQ(erp_hostdb_generate(db, 400, 3000, 5), 0) << erp_hostdb_last_error();
  const std::string items = "FROM \"KOVRA_MAT.ITEM_ENTRADA\" i JOIN \"KOVRA_MAT.NOTA_ENTRADA\" n "
                            "USING (SEQUENCIAL_NOTA_ENTRADA) WHERE n.SEQUENCIAL_NOTA_ENTRADA > 48";
  const std::string in_exceptions =
      " AND n.SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT max(SEQUENCIAL_CATEGORIA_ENTRADA) FROM "
      "\"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\")";
  const std::string regular = " AND n.SEQUENCIAL_CATEGORIA_ENTRADA <> (SELECT "
                              "max(SEQUENCIAL_CATEGORIA_ENTRADA) FROM "
                              "\"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\")";
  auto number = [&](const std::string& sql) { return std::stoi(Scalar(db, sql)); };
  ASSERT_EQ(number("SELECT count(*) " + items), 3000);
  const int in_category = number("SELECT count(*) " + items + in_exceptions);
  EXPECT_GT(in_category, 0);
  EXPECT_LT(in_category, 3000 / 20);
  int differ_all_taxes = 0;
  for (const char* tax : {"ICMS", "IPI", "PISCOFINS"}) {
    SCOPED_TRACE(tax);
    const std::string chosen = std::string("\"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM\"('") +
                               tax + "', i.SEQUENCIAL_ITEM_ENTRADA)";
    const std::string stored = std::string("i.ID_PARAMETRO_IMP_ENT_") + tax;
    const std::string single = " AND instr(" + chosen + ", ',') = 0";
    const std::string none_or_several = " AND (" + chosen + " IS NULL OR instr(" + chosen + ", ',') > 0)";
    // Regular items: one rule each; a few (1 in 200, when a less specific
    // rule applies too) hold another.
    EXPECT_EQ(number("SELECT count(*) " + items + regular + none_or_several), 0);
    const int differ =
        number("SELECT count(*) " + items + regular + single + " AND CAST(" + chosen +
               " AS INTEGER) <> " + stored);
    EXPECT_LT(differ, 3000 / 50);
    differ_all_taxes += differ;
    // The exceptions' items: each meets several rules, none, or one whose
    // earlier, closed version it holds; every kind is there.
    const std::string table = std::string("\"KOVRA_FIS.PARAMETRO_IMP_ENT_") + tax + "\"";
    const std::string closed_version =
        " AND CAST(" + chosen + " AS INTEGER) <> " + stored + " AND (SELECT r.DATA_FINAL FROM " +
        table + " r WHERE r.ID_PARAMETRO_IMP_ENT_" + tax + " = " + stored + ") < n.DATA_ENTRADA";
    const int several = number("SELECT count(*) " + items + in_exceptions + " AND instr(" + chosen +
                               ", ',') > 0");
    const int none = number("SELECT count(*) " + items + in_exceptions + " AND " + chosen + " IS NULL");
    const int earlier = number("SELECT count(*) " + items + in_exceptions + single + closed_version);
    EXPECT_GT(several, 0);
    EXPECT_GT(none, 0);
    EXPECT_GT(earlier, 0);
    EXPECT_EQ(several + none + earlier, in_category);
  }
  // Few rules seldom leave a less specific one beside the rule that applies.
  EXPECT_GT(differ_all_taxes, 0);
  erp_hostdb_close(db);
}

TEST(Generator, RefusesImpossibleRequestsAndAddsNothing) {
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(":memory:", &db), 0);
  const std::string before = Scalar(db, "SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\"");
  EXPECT_NE(erp_hostdb_generate(db, 0, 10, 1), 0);
  EXPECT_NE(std::string(erp_hostdb_last_error()).find("rules"), std::string::npos);
  EXPECT_NE(erp_hostdb_generate(db, -1, 0, 1), 0);
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\""), before);
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\""), "8");
  EXPECT_EQ(erp_hostdb_generate(db, 0, 0, 1), 0) << erp_hostdb_last_error();
  erp_hostdb_close(db);
}

TEST(HostDbApi, CallsWithoutAConnectionFailClearly) {
  EXPECT_NE(erp_hostdb_set_user(nullptr, "X"), 0);
  EXPECT_NE(erp_hostdb_set_clock_offset(nullptr, 1), 0);
  EXPECT_NE(erp_hostdb_generate(nullptr, 1, 1, 1), 0);
  EXPECT_NE(erp_hostdb_open(":memory:", nullptr), 0);
  erp_hostdb_close(nullptr);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  EXPECT_NE(erp_hostdb_set_user(raw, "X"), 0);
  EXPECT_NE(std::string(erp_hostdb_last_error()).find("not opened by the host library"),
            std::string::npos);
  sqlite3_close(raw);
}

}  // namespace
}  // namespace hostdb_test
