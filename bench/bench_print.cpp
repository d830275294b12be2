// The printed rule list and its CSV over 100,000 ICMS rules, in the rule
// editor as the host runs it (offscreen): the list laid out and its first
// page painted (what the preview waits for), the PDF of every page, and
// the CSV of every rule.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "bench_data.h"
#include "library/library.h"
#include "platform/report/document.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"
#include "taxrules/rule_list.h"

namespace {

using taxrules::Tax;

struct Session {
  sqlite3* db = nullptr;
  std::unique_ptr<TF_Parametros_Imposto_Entrada> editor;
  Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    library::Startup();
    db = bench::OpenDatabase();
    library::DBSync(db);
    editor = std::make_unique<TF_Parametros_Imposto_Entrada>();
    editor->show();
  }
  ~Session() {
    editor.reset();
    library::LibExit();
    library::Shutdown();
    bench::CloseDatabase(db);
  }
  widgets::BandedGrid& Grid() { return *editor->View(Tax::ICMS); }
};

Session& TheSession() {
  static Session session;
  return session;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// "&Imprime" until the preview shows its first page: the list built, the
// preview window made (a long list lays out only the page shown), page 1
// painted into it.
void BM_Print_PreviewFirstPage(benchmark::State& state) {
  Session& s = TheSession();
  int pages = 0;
  for (auto _ : state) {
    auto preview = TF_Parametros_Imposto_Entrada_Impressao::Cria(nullptr, s.Grid(), "ICMS", "Empresa", "x");
    benchmark::DoNotOptimize(preview->grab());
    pages = preview->pageCount();
  }
  state.counters["rows"] = s.Grid().ViewRowCount();
  state.counters["pages"] = pages;
  state.counters["target_s"] = 2;
}
BENCHMARK(BM_Print_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The PDF of every page: layout and writing, each timed (`layout_s`, `write_s`).
void BM_Print_Pdf(benchmark::State& state) {
  Session& s = TheSession();
  QTemporaryDir dir;
  double layout = 0, write = 0;
  int pages = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    taxrules::ListaImpressa lista(s.Grid(), "ICMS", "Empresa");
    const report::Document doc = lista.Relatorio().generate();
    layout += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    // ERP_BENCH_PDF names a file to keep the PDF in, to look at its pages.
    const QString kept = qEnvironmentVariable("ERP_BENCH_PDF");
    pages = report::writePdf(doc, kept.isEmpty() ? dir.filePath("regras.pdf") : kept, [](int, int) { return true; });
    write += Seconds(t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["layout_s"] = layout / n;
  state.counters["write_s"] = write / n;
  state.counters["target_s"] = 30;
}
BENCHMARK(BM_Print_Pdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Print_Csv(benchmark::State& state) {
  Session& s = TheSession();
  qsizetype bytes = 0;
  for (auto _ : state) bytes = taxrules::ListaCsv(s.Grid()).size();
  state.counters["rows"] = s.Grid().ViewRowCount();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["target_s"] = 2;
}
BENCHMARK(BM_Print_Csv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
