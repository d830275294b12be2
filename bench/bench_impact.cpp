// The impact check of a rule change over 100,000 rules per tax and
// 1,000,000 posted items, in one process as the host runs it (offscreen):
// the count of the related items, and opening the impact dialog until its
// items grid is painted. The counted rules: per tax the one governing the
// most items, and for ICMS also the busiest rule with a given NCM (its
// items joined to their material). The dialog opens for the busiest ICMS
// rule and for the ICMS rule whose item count is nearest 10,000.
// Promises: the count within 20 ms; the dialog within 1 s for 10,000
// related items (the counter `items` says how many it listed).
//
// ERP_BENCH_ITEMS_DB may name a database made beforehand with
// `erp-db init FILE --rules 100000 --items 1000000` (FILE or a postgresql://
// address); without it one is
// generated into a temporary file on first use.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_data.h"
#include "host_session.h"
#include "host/db/erp_hostdb.h"
#include "library/library.h"
#include "rule_edit.h"
#include "platform/db/text.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"

namespace {

using taxrules::Tax;

std::string Database() {
  if (const char* path = std::getenv("ERP_BENCH_ITEMS_DB")) return path;
  static std::string path;
  if (path.empty()) {
    path = "/tmp/bench_impact_" + std::to_string(::getpid()) + ".db";
    std::atexit([] { std::remove(path.c_str()); });
    sqlite3* db = bench::OpenDatabase(path);
    const int rc = erp_hostdb_generate(db, bench::kRules, 1000000, 7);
    bench::CloseDatabase(db);
    if (rc != 0) throw std::runtime_error(erp_hostdb_last_error());
  }
  return path;
}

// The rule r of `tax` chosen by `order`, an ORDER BY over its item count n
// and its columns (first row wins), read through the library's connection.
double PickRule(Tax tax, const std::string& order) {
  const std::string id = taxrules::Profile(tax).id_field;
  const std::string sql = "select r." + id + " from (select " + id +
                          " id, count(*) n from kovra_mat.item_entrada where " + id +
                          " is not null group by " + id + ") c join " + taxrules::Profile(tax).table +
                          " r on r." + id + " = c.id order by " + order + ", r." + id +
                          " fetch first 1 rows only";
  const std::string found = bench::Scalar(sql);
  if (found.empty()) throw std::runtime_error("no " + id + " rule with items");
  return std::stod(found);
}

struct Session {
  std::unique_ptr<bench::HostSession> host;
  std::unique_ptr<TF_Parametros_Imposto_Entrada> w;
  Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    library::Startup();
    host = std::make_unique<bench::HostSession>(Database());
    w = std::make_unique<TF_Parametros_Imposto_Entrada>();
    w->show();
  }
  // The rule `id` of `tax` current in its list, in edit with its comparison
  // record filled as the save fills it (ICMS, whose dialog is measured).
  db::Query& Rule(Tax tax, double id) {
    db::Query& q = w->Dados().Regras(tax);
    if (q.Editing()) q.Cancel();
    if (!q.Active()) q.Open();
    if (!q.Locate(taxrules::Profile(tax).id_field, db::Variant(id)))
      throw std::runtime_error("rule not listed");
    if (tax != Tax::ICMS) return q;
    return bench::EditIcmsRate(*w);
  }
  ~Session() {
    for (Tax tax : {Tax::ICMS, Tax::IPI, Tax::PISCOFINS})
      if (w->Dados().Regras(tax).Editing()) w->Dados().Regras(tax).Cancel();
    w.reset();
    library::LibExit();
    library::Shutdown();
    host.reset();
  }
};

// Ended by main while Qt is still up (a static would outlive it).
std::unique_ptr<Session>& SessionSlot() {
  static std::unique_ptr<Session> session;
  return session;
}

Session& TheSession() {
  if (!SessionSlot()) SessionSlot() = std::make_unique<Session>();
  return *SessionSlot();
}

const char* const kBusiest = "n desc";
const char* const kBusiestWithNcm =
    "case when nvl(r.id_classificacao_fiscal, 0) = 0 then 1 else 0 end, n desc";
const char* const kNear10000 = "abs(n - 10000)";

enum class Saving {
  Edit,      // the rule itself edited: its own group is read first
  NewRule,   // a new rule of the same key: the first group of the key
  NoItems,   // a new rule of that key starting in 2030: no group at all
};

void Count(benchmark::State& state, Tax tax, const char* order, Saving saving) {
  Session& s = TheSession();
  const double id = PickRule(tax, order);
  db::Query& regra = s.Rule(tax, id);
  if (saving == Saving::NoItems) {
    if (!regra.Editing()) regra.Edit();
    regra.FieldByName("DATA_INICIAL").SetValue(db::DateTime::FromParts(2030, 1, 1));
    regra.FieldByName("DATA_FINAL").SetValue(db::DateTime::FromParts(2030, 12, 31));
  }
  taxrules::ItensRelacionados r;
  for (auto _ : state) {
    r = taxrules::ContaItensRelacionados(tax, regra, saving == Saving::Edit ? id : 0);
    benchmark::DoNotOptimize(r);
  }
  if (saving == Saving::NoItems) regra.Cancel();
  state.counters["items"] = static_cast<double>(r.itens);
  state.counters["ncm"] = regra.FieldByName("ID_CLASSIFICACAO_FISCAL").AsFloat();
  state.counters["target_ms"] = 20;
}
void BM_Impact_Count_ICMS(benchmark::State& s) { Count(s, Tax::ICMS, kBusiest, Saving::Edit); }
void BM_Impact_Count_ICMS_Ncm(benchmark::State& s) {
  Count(s, Tax::ICMS, kBusiestWithNcm, Saving::Edit);
}
void BM_Impact_Count_IPI(benchmark::State& s) { Count(s, Tax::IPI, kBusiest, Saving::Edit); }
void BM_Impact_Count_PISCOFINS(benchmark::State& s) {
  Count(s, Tax::PISCOFINS, kBusiest, Saving::Edit);
}
void BM_Impact_Count_IPI_NewRule(benchmark::State& s) {
  Count(s, Tax::IPI, kBusiest, Saving::NewRule);
}
void BM_Impact_Count_IPI_NoItems(benchmark::State& s) {
  Count(s, Tax::IPI, kBusiest, Saving::NoItems);
}
BENCHMARK(BM_Impact_Count_ICMS)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Impact_Count_ICMS_Ncm)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Impact_Count_IPI)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Impact_Count_PISCOFINS)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Impact_Count_IPI_NewRule)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Impact_Count_IPI_NoItems)->Unit(benchmark::kMillisecond)->Iterations(20);

void OpenDialog(benchmark::State& state, const char* order) {
  Session& s = TheSession();
  const db::Query& regra = s.Rule(Tax::ICMS, PickRule(Tax::ICMS, order));
  const double contada =
      taxrules::ContaItensRelacionados(Tax::ICMS, regra, PickRule(Tax::ICMS, order)).regra;
  int items = 0;
  for (auto _ : state) {
    auto d = std::make_unique<TF_Parametros_Imposto_Entrada_AlteracaoOpcoes>(
        s.w.get(), Tax::ICMS, regra, s.w->Dados().MemOriginal(Tax::ICMS), contada);
    d->show();
    d->grab();  // the first painted grid
    items = d->view_ItensEntrada->ViewRowCount();
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = items;
  state.counters["target_ms"] = 1000;
}
void BM_Impact_OpenDialog_Near10000(benchmark::State& s) { OpenDialog(s, kNear10000); }
void BM_Impact_OpenDialog_Busiest(benchmark::State& s) { OpenDialog(s, kBusiest); }
BENCHMARK(BM_Impact_OpenDialog_Near10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Impact_OpenDialog_Busiest)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  SessionSlot().reset();
  benchmark::Shutdown();
  return 0;
}
