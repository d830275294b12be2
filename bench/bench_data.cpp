/*
 * Gives the benchmarks their shared databases and rule statements, each built on first use and
 * cached in a function-local static. A private temporary folder is made once per process and
 * removed at exit. The generated rule database comes from a child process, unless the environment
 * variable names a file or server to use as is; the demo database is simply created there. The
 * ICMS rule statement is assembled from shared column, DIFAL and join fragments, in Oracle form or
 * translated to SQLite.
 */
#include "bench/bench_data.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "host/db/erp_hostdb.h"
#include "host/db/erp_hostdb_pg.h"
#include "platform/db/sqlite/translator.h"

namespace bench {
namespace {

// A null detail from the host library becomes "unknown error", so the message is never cut short.
std::string HostError(const std::string& what) {
  const char* detail = erp_hostdb_last_error();
  return what + ": " + (detail ? detail : "unknown error");
}

// Stays empty until Dir() first runs; RemoveTempDir takes empty to mean no folder was made.
std::filesystem::path& TempDir() {
  static std::filesystem::path dir;
  return dir;
}

void RemoveTempDir() {
  std::error_code ec;
  if (!TempDir().empty()) std::filesystem::remove_all(TempDir(), ec);
}

// mkdtemp fills in the six X's and creates the folder; once the path is stored, later calls skip
// this block, so the exit handler is registered only once.
const std::filesystem::path& Dir() {
  if (TempDir().empty()) {
    char tmpl[] = "/tmp/erp_bench_XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("cannot create a temporary folder");
    TempDir() = tmpl;
    std::atexit(RemoveTempDir);
  }
  return TempDir();
}

std::string CreateDemo() {
  const std::string path = (Dir() / "demo.db").string();
  // Opening through the host library creates the file, and it is closed at once.
  erp_hostdb_close(OpenDatabase(path));
  return path;
}

// Generates in a child process, so that the measuring process starts with
// an allocator and a page cache of SQLite that no generation has warmed.
std::string Create() {
  const std::string path = (Dir() / "bench.db").string();
  std::fprintf(stderr, "generating %d rules per tax in %s (set %s to use a file made beforehand) ...\n",
               kRules, path.c_str(), kDatabaseVariable);
  // Flushing before fork keeps text still buffered in stderr from being written a second time by
  // the child.
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the generating process");
  if (child == 0) {
    sqlite3* db = nullptr;
    int rc = erp_hostdb_open(path.c_str(), &db);
    // The 1,000 is the count of posted items, far below the 1,000,000 of the item benchmarks.
    if (rc == 0) rc = erp_hostdb_generate(db, kRules, 1000, 1);
    if (rc != 0) std::fprintf(stderr, "cannot generate the data set: %s\n", erp_hostdb_last_error());
    erp_hostdb_close(db);
    // _exit, not exit: the child must not run the parent's exit handlers, which would delete the
    // temporary folder holding the database it just wrote.
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  // A failed wait, a signal or a nonzero status all end here; the child's detail is only on
  // stderr.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("cannot generate the data set");
  return path;
}

std::string Prebuilt() {
  const char* given = std::getenv(kDatabaseVariable);
  // An unset or empty variable both mean generating a fresh file.
  if (!given || !*given) return Create();
  // A server database is used as it is (host_session.h attaches to it).
  if (erp_hostdb_is_server_address(given) != 0) return given;
  // The error_code overload turns a missing or unreadable path into false instead of an exception,
  // so the message below names the variable.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(given, ec))
    throw std::runtime_error(std::string(kDatabaseVariable) + ": no database file '" + given + "'");
  return given;
}

}  // namespace

const std::string& GeneratedDatabase() {
  // If Prebuilt throws, the static is left uninitialized and the next call tries again.
  static const std::string path = Prebuilt();
  return path;
}

const std::string& DemoDatabase() {
  static const std::string path = CreateDemo();
  return path;
}

sqlite3* OpenDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  if (erp_hostdb_open(path.c_str(), &db) != 0)
    throw std::runtime_error(HostError("cannot open " + path));
  return db;
}

void CloseDatabase(sqlite3* db) { erp_hostdb_close(db); }

namespace {

// Every rule column (an empty origin or internal rate read as 0) and the
// category description.
constexpr const char* kRuleColumns =
    "select 0 selecionado,\n"
    "       i.id_parametro_imp_ent_icms, i.sequencial_categoria_entrada, i.uf_origem,\n"
    "       i.uf_destino, i.natureza_estabelecimento, i.enquadramento_estabelecimento,\n"
    "       i.id_classificacao_fiscal, i.data_inicial, i.data_final,\n"
    "       i.codigo_natureza_operacao, i.codigo_situacao_tributaria, i.aliquota,\n"
    "       i.aliquota_reducao, i.formato_icms_st_retido, i.perc_st_interno, i.perc_st_mva,\n"
    "       i.perc_st_reducao, i.aliquota_diferimento,\n"
    "       nvl(i.aliquota_origem, 0) aliquota_origem,\n"
    "       nvl(i.aliquota_icms_interno, 0) aliquota_icms_interno,\n"
    "       i.aliquota_diferencial, i.difal_forma_calculo, i.credita_icms, i.credita_icms_st,\n"
    "       i.credita_diferencial_aliquota, i.usuario_criacao, i.data_criacao,\n"
    "       i.usuario_alteracao, i.data_alteracao,\n"
    "       c.descricao descricao_categoria_entrada,\n";

constexpr const char* kDifalDescription =
    "       case when i.difal_forma_calculo = 'D' then 'Base Dupla (Por Dentro)'\n"
    "            else 'Base Única (Por Fora)' end descricao_difal_forma_calculo\n";

constexpr const char* kRulesWithCategory =
    "  from kovra_fis.parametro_imp_ent_icms i\n"
    "  join kovra_mat.categoria_nota_entrada c\n"
    "    on c.sequencial_categoria_entrada = i.sequencial_categoria_entrada\n";

}  // namespace

const char* IcmsRuleStatement() {
  // Built once, so the returned pointer stays valid for the rest of the process. kRuleColumns ends
  // in a comma, so further columns must follow before kRulesWithCategory opens the from clause.
  static const std::string text =
      std::string(kRuleColumns) +
      "       decode(i.natureza_estabelecimento, 1, 'Distribuidor', 2, 'Fabricante',\n"
      "              3, 'Operador Logístico', 4, 'Importador', '') descricao_natureza,\n"
      "       decode(i.enquadramento_estabelecimento, 1, 'Consumidor', 2, 'Simples Nacional',\n"
      "              '') descricao_enquadramento,\n"
      "       cf.codigo_ncm,\n" +
      kDifalDescription + kRulesWithCategory +
      "  left join kovra_fis.classificacao_fiscal cf\n"
      "    on cf.id_classificacao_fiscal = i.id_classificacao_fiscal";
  return text.c_str();
}

const char* RuleStatement32() {
  // The DIFAL description is the last column here, so the select list stays valid without the
  // nature, regime and NCM columns.
  static const std::string text = std::string(kRuleColumns) + kDifalDescription + kRulesWithCategory;
  return text.c_str();
}

std::string ToSqlite(const char* statement) { return db::sqlite::TranslateToText(statement, {}); }

std::string IcmsRuleStatementSqlite() {
  return db::sqlite::TranslateToText(IcmsRuleStatement(), {});
}

}  // namespace bench
