// The rule editor over 100,000 rules per tax, in one process as the host
// runs it (offscreen): opening the window until its grid is painted,
// switching to the IPI tab, selecting every ICMS rule and counting the
// selection. Opening and switching are measured against the raw fetch of
// the same rows by the engine's own client (sqlite3, or libpq for a
// postgresql:// ERP_BENCH_DB), run alternately in the same iterations.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QTabWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench_data.h"
#include "library/library.h"
#include "platform/widgets/banded_grid.h"
#include "host_session.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/rule_data.h"

namespace {

using taxrules::Tax;

// Resident set size of the process now and at its peak, in bytes.
void Resident(double& now, double& peak) {
  now = peak = 0;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    long kb = 0;
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) now = kb * 1024.0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) peak = kb * 1024.0;
  }
  std::fclose(f);
}

// The library loaded and attached to the generated database (a file or a
// server database), as the host does.
struct Session {
  std::unique_ptr<bench::HostSession> host;
  Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    library::Startup();
    host = std::make_unique<bench::HostSession>(bench::GeneratedDatabase());
  }
  ~Session() {
    library::LibExit();
    library::Shutdown();
    host.reset();
  }
};

Session& TheSession() {
  static Session session;
  return session;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::unique_ptr<TF_Parametros_Imposto_Entrada> OpenEditor() {
  auto w = std::make_unique<TF_Parametros_Imposto_Entrada>();
  w->show();
  w->grab();  // the first painted grid
  return w;
}

void BM_Editor_Open(benchmark::State& state) {
  Session& s = TheSession();
  const std::string raw_sql = taxrules::RuleSelect(Tax::ICMS);
  double editor = 0, raw = 0;
  int rows = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      auto w = OpenEditor();
      rows = w->View(Tax::ICMS)->ViewRowCount();
      editor += Seconds(t0);
      state.PauseTiming();
    }
    raw += s.host->RawSeconds(raw_sql);
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["ratio_to_raw"] = editor / raw;
  double now = 0, peak = 0;
  Resident(now, peak);
  state.counters["peak_rss_mb"] = peak / 1e6;
  state.counters["target"] = 3;
  state.counters["target_mb"] = 300;
}
BENCHMARK(BM_Editor_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Editor_IpiTab(benchmark::State& state) {
  Session& s = TheSession();
  const std::string raw_sql = taxrules::RuleSelect(Tax::IPI);
  auto w = OpenEditor();
  double editor = 0, raw = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    w->pgImpostos->setCurrentIndex(1);
    w->grab();
    editor += Seconds(t0);
    state.PauseTiming();
    w->pgImpostos->setCurrentIndex(0);
    w->Dados().Q_IPI.Close();  // the next switch opens it afresh
    raw += s.host->RawSeconds(raw_sql);
    state.ResumeTiming();
  }
  state.counters["ratio_to_raw"] = editor / raw;
  state.counters["target"] = 3;
}
BENCHMARK(BM_Editor_IpiTab)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Editor_SelectAll(benchmark::State& state) {
  TheSession();
  auto w = OpenEditor();
  for (auto _ : state) {
    w->MarcaSelecao_ICMS(1);
    state.PauseTiming();
    w->B_NovoClick();  // the re-read unticks every row
    state.ResumeTiming();
  }
  w->MarcaSelecao_ICMS(1);
  double now = 0, peak = 0;
  Resident(now, peak);
  state.counters["rss_after_mb"] = now / 1e6;
  state.counters["selected"] = w->ContaSelecionados_ICMS();
  state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_Editor_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Editor_Count(benchmark::State& state) {
  TheSession();
  auto w = OpenEditor();
  w->MarcaSelecao_ICMS(1);
  int count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(count = w->ContaSelecionados_ICMS());
  state.counters["selected"] = count;
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_Editor_Count)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
