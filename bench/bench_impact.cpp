// The impact check of a rule change over 100,000 rules per tax and
// 1,000,000 posted items, in one process as the host runs it (offscreen):
// the count of the related items, and opening the impact dialog until its
// items grid is painted. The edited rule is the ICMS rule governing the
// most items. Promises: the count within 20 ms; the dialog within 1 s for
// 10,000 related items (the counter `items` says how many it listed).
//
// ERP_BENCH_ITEMS_DB may name a database made beforehand with
// `erp-db init FILE --rules 100000 --items 1000000`; without it one is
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
#include "host/db/erp_hostdb.h"
#include "library/library.h"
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

struct Session {
  sqlite3* db = nullptr;
  std::unique_ptr<TF_Parametros_Imposto_Entrada> w;
  Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    library::Startup();
    db = bench::OpenDatabase(Database());
    library::DBSync(db);
    w = std::make_unique<TF_Parametros_Imposto_Entrada>();
    w->show();
    // The ICMS rule governing the most items, in edit with its comparison
    // record filled as the save fills it.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select id_parametro_imp_ent_icms from \"KOVRA_MAT.ITEM_ENTRADA\" "
                       "group by 1 order by count(*) desc limit 1",
                       -1, &st, nullptr);
    double id = 0;
    if (sqlite3_step(st) == SQLITE_ROW) id = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    db::Query& q = w->Regras(Tax::ICMS);
    if (!q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(id)))
      throw std::runtime_error("no rule with items");
    db::MemTable& mem = w->MemOriginal_ICMS;
    mem.Close();
    mem.Open();
    mem.Insert();
    mem.CopyFieldsFrom(q);
    mem.Post();
    q.Edit();
    q.FieldByName("ALIQUOTA").SetAsFloat(q.FieldByName("ALIQUOTA").AsFloat() + 1);
    w->PreencheRegraNova_ICMS(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(),
                              q.FieldByName("UF_ORIGEM").AsString(),
                              q.FieldByName("UF_DESTINO").AsString(), "", "", "", "");
  }
  ~Session() {
    w->Regras(Tax::ICMS).Cancel();
    w.reset();
    library::LibExit();
    library::Shutdown();
    bench::CloseDatabase(db);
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

void BM_Impact_Count(benchmark::State& state) {
  Session& s = TheSession();
  taxrules::ItensRelacionados r;
  for (auto _ : state) {
    r = taxrules::ContaItensRelacionados(Tax::ICMS, s.w->Regras(Tax::ICMS));
    benchmark::DoNotOptimize(r);
  }
  state.counters["items"] = static_cast<double>(r.itens);
}
BENCHMARK(BM_Impact_Count)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Impact_OpenDialog(benchmark::State& state) {
  Session& s = TheSession();
  s.w->vSequencial_ICMS = taxrules::ContaItensRelacionados(Tax::ICMS, s.w->Regras(Tax::ICMS)).regra;
  int items = 0;
  for (auto _ : state) {
    auto d = std::make_unique<TF_Parametros_Imposto_Entrada_AlteracaoOpcoes>(s.w.get());
    d->show();
    d->grab();  // the first painted grid
    items = d->view_ItensEntrada->ViewRowCount();
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = items;
}
BENCHMARK(BM_Impact_OpenDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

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
