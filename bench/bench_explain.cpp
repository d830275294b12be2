// "Qual regra se aplica?" over 100,000 rules per tax and 1,000,000 posted
// items: the posted item of the busiest ICMS rule explained for the three
// taxes (its key read, the rules of each required key judged, its stored
// rule checked), and the coverage report of one company over one month.
// Promise: the explainer within 50 ms for one item.
//
// ERP_BENCH_ITEMS_DB may name a database made beforehand with
// `erp-db init FILE --rules 100000 --items 1000000`, or a server database
// (postgresql://..., made with the same options); without it one is
// generated into a temporary file on first use.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_data.h"
#include "host_session.h"
#include "host/db/erp_hostdb.h"
#include "library/library.h"
#include "taxrules/coverage_report.h"
#include "taxrules/rule_explainer.h"

namespace {

using taxrules::Tax;

std::string Database() {
  if (const char* path = std::getenv("ERP_BENCH_ITEMS_DB")) return path;
  static std::string path;
  if (path.empty()) {
    path = "/tmp/bench_explain_" + std::to_string(::getpid()) + ".db";
    std::atexit([] { std::remove(path.c_str()); });
    sqlite3* db = bench::OpenDatabase(path);
    const int rc = erp_hostdb_generate(db, bench::kRules, 1000000, 7);
    bench::CloseDatabase(db);
    if (rc != 0) throw std::runtime_error(erp_hostdb_last_error());
  }
  return path;
}

// First value of `sql` (Oracle shape, through the library's connection) as
// an integer.
std::int64_t One(const std::string& sql) {
  const std::string v = bench::Scalar(sql);
  if (v.empty()) throw std::runtime_error("no value: " + sql);
  return std::stoll(v);
}

// The first and last entry days.
std::pair<db::DateTime, db::DateTime> Entradas() {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select min(data_entrada) de, max(data_entrada) ate from kovra_mat.nota_entrada");
  q.Open();
  return {q.FieldByName("DE").AsDateTime().DateOnly(), q.FieldByName("ATE").AsDateTime().DateOnly()};
}

struct Session {
  std::unique_ptr<bench::HostSession> host;
  Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    library::Startup();
    host = std::make_unique<bench::HostSession>(Database());
  }
  ~Session() {
    library::LibExit();
    library::Shutdown();
    host.reset();
  }
};

std::unique_ptr<Session>& SessionSlot() {
  static std::unique_ptr<Session> session;
  return session;
}

Session& TheSession() {
  if (!SessionSlot()) SessionSlot() = std::make_unique<Session>();
  return *SessionSlot();
}

void ExplainItem(benchmark::State& state) {
  TheSession();
  // An item of the busiest ICMS rule: its key has the most rules to judge.
  const std::int64_t regra =
      One("select id_parametro_imp_ent_icms from (select id_parametro_imp_ent_icms, count(*) n "
          "from kovra_mat.item_entrada group by id_parametro_imp_ent_icms) c order by n desc, "
          "id_parametro_imp_ent_icms fetch first 1 rows only");
  const std::int64_t item = One("select min(sequencial_item_entrada) from kovra_mat.item_entrada "
                                "where id_parametro_imp_ent_icms = " + std::to_string(regra));
  std::size_t regras = 0;
  for (auto _ : state) {
    const auto lido = taxrules::LeItemLancado(item);
    if (!lido) throw std::runtime_error("item not found");
    regras = 0;
    for (Tax tax : taxrules::kTaxes) {
      const taxrules::ConferenciaItem c = taxrules::ConfereItem(tax, *lido);
      regras += c.agora.vencedoras.size() + c.agora.menos_especificas.size() + c.agora.quase.size();
      benchmark::DoNotOptimize(c);
    }
  }
  state.counters["rules_shown"] = static_cast<double>(regras);
  state.counters["target_ms"] = 50;
}
BENCHMARK(ExplainItem)->Unit(benchmark::kMillisecond);

void CoverageOneMonth(benchmark::State& state) {
  TheSession();
  const std::int64_t empresa = One("select min(codigo_empresa) from kovra_fis.empresa");
  // The first month of entries.
  const db::DateTime de = Entradas().first;
  taxrules::RelatorioCobertura r;
  for (auto _ : state) {
    r = taxrules::CalculaCobertura({empresa, de, db::DateTime(de.days + 30)});
    benchmark::DoNotOptimize(r);
  }
  state.counters["items"] = r.itens;
  state.counters["lines"] = static_cast<double>(r.linhas.size());
}
BENCHMARK(CoverageOneMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every posted item: each company's report over the two years the items
// span (the window reports one company at a time); `items` adds up to all
// of them. `slowest_company_s` is the longest single report.
void CoverageAllItems(benchmark::State& state) {
  TheSession();
  const std::int64_t empresas = One("select count(*) from kovra_fis.empresa");
  const std::int64_t primeira = One("select min(codigo_empresa) from kovra_fis.empresa");
  const auto [de, ultima] = Entradas();
  const db::DateTime ate(ultima.days + 1);
  int itens = 0;
  std::size_t linhas = 0;
  double mais_lenta = 0;
  for (auto _ : state) {
    itens = 0;
    linhas = 0;
    for (std::int64_t e = primeira; e < primeira + empresas; ++e) {
      const auto inicio = std::chrono::steady_clock::now();
      const taxrules::RelatorioCobertura r = taxrules::CalculaCobertura({e, de, ate});
      mais_lenta = std::max(
          mais_lenta,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
      itens += r.itens;
      linhas += r.linhas.size();
    }
  }
  state.counters["items"] = itens;
  state.counters["lines"] = static_cast<double>(linhas);
  state.counters["slowest_company_s"] = mais_lenta;
  state.counters["target_s"] = 10;
}
BENCHMARK(CoverageAllItems)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  SessionSlot().reset();
  benchmark::Shutdown();
  return 0;
}
