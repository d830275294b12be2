// Rows per second of the editor's ICMS rule statement (100,000 rules with
// their joins) read through the data layer, against a plain sqlite3_step loop
// over the same SQLite text that reads every column. Promise: the query
// takes at most 1.3 times the raw loop.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <time.h>

#include "bench/bench_data.h"
#include "bench/query_setup.h"
#include "bench/raw_fetch.h"
#include "platform/db/engine.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace {

// Process CPU time in seconds. Ratios use CPU time: everything here runs on
// one thread, and wall time swings with whatever else the machine runs.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Ratio of a subject's CPU time to the raw loop's, both measured in the same
// iterations: after each timed run of the subject the raw loop runs once
// with the benchmark timer paused. Interleaving keeps a change of machine
// load from landing on one side only.
class Interleaved {
 public:
  Interleaved(benchmark::State& state, sqlite3* db)
      : state_(state), db_(db), sql_(bench::IcmsRuleStatementSqlite()) {}
  // Call at the start of an iteration and after the subject's run.
  void Begin() { mark_ = CpuSeconds(); }
  void End() {
    subject_ += CpuSeconds() - mark_;
    state_.PauseTiming();
    const double start = CpuSeconds();
    benchmark::DoNotOptimize(bench::RawFetch(db_, sql_));
    raw_ += CpuSeconds() - start;
    state_.ResumeTiming();
  }
  void Report() const {
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
    state_.counters["raw_cpu_ms"] = raw_ / n * 1e3;
    state_.counters["ratio_to_raw"] = raw_ > 0 ? subject_ / raw_ : 0;
  }

 private:
  benchmark::State& state_;
  sqlite3* db_;
  std::string sql_;
  double mark_ = 0, subject_ = 0, raw_ = 0;
};

void BM_Fetch_RawSqlite(benchmark::State& state) {
  sqlite3* db = bench::OpenDatabase();
  const std::string sql = bench::IcmsRuleStatementSqlite();
  std::int64_t rows = 0;
  for (auto _ : state) {
    const bench::RawTotals t = bench::RawFetch(db, sql);
    rows = t.rows;
    benchmark::DoNotOptimize(t.checksum);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * rows);
  bench::CloseDatabase(db);
}

// Discards values as it receives them: the driver's own cost (translation,
// binding, typing every column) without any storage.
class CountingSink : public db::RowSink {
 public:
  void BeginColumns(const std::vector<db::ColumnDesc>&) override {}
  void BeginRow() override {}
  void Null(int) override {}
  void Integer(int, std::int64_t v) override { sum += static_cast<double>(v); }
  void Float(int, double v) override { sum += v; }
  void Text(int, std::string_view v) override { sum += static_cast<double>(v.size()); }
  void Date(int, db::DateTime v) override { sum += v.days; }
  void EndRow() override { ++rows; }
  std::int64_t rows = 0;
  double sum = 0;
};

void BM_Fetch_Engine(benchmark::State& state) {
  sqlite3* db = bench::OpenDatabase();
  std::int64_t rows = 0;
  {
    db::sqlite::SqliteEngine engine(db, false);
    const db::Params none;
    Interleaved ratio(state, db);
    for (auto _ : state) {
      ratio.Begin();
      CountingSink sink;
      engine.Execute(bench::IcmsRuleStatement(), none, &sink);
      rows = sink.rows;
      benchmark::DoNotOptimize(sink.sum);
      ratio.End();
    }
    ratio.Report();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * rows);
  bench::CloseDatabase(db);
}

// What the editor does when it reads its ICMS rules: the driver's work plus
// storing every value in the query's record store.
void BM_Fetch_Query(benchmark::State& state) {
  sqlite3* db = bench::OpenDatabase();
  int rows = 0;
  {
    bench::RuleQuery query(db, bench::IcmsRuleStatement());
    Interleaved ratio(state, db);
    for (auto _ : state) {
      ratio.Begin();
      query.Open();
      rows = query.RecordCount();
      query.Close();
      ratio.End();
    }
    ratio.Report();
  }
  state.counters["rows"] = rows;
  state.SetItemsProcessed(state.iterations() * rows);
  bench::CloseDatabase(db);
}

BENCHMARK(BM_Fetch_RawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Fetch_Engine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Fetch_Query)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
