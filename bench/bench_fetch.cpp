// Reading 100,000 rule rows through the data layer against a plain
// sqlite3_step loop over the same SQLite text that reads every column, as a
// user's process does it: the database is a file made beforehand.
//
// First open: each read runs in a fresh process (this program started again
// with --child), with a new connection, a cold SQLite page cache and an
// allocator that has handed out nothing yet; the raw loop runs in its own
// fresh process the same way. Promise: at most 1.5 times the raw loop.
// Re-open: the same query closed and read again in one process, the raw loop
// on the same connection in between. Promise: at most 1.3 times the raw loop.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/bench_data.h"
#include "bench/query_setup.h"
#include "bench/raw_fetch.h"
#include "platform/db/engine.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace {

constexpr double kFirstOpenTarget = 1.5;
constexpr double kReopenTarget = 1.3;

// The statements measured, by the name a child process is given.
const char* StatementText(const std::string& name) {
  if (name == "rules32") return bench::RuleStatement32();
  if (name == "icms_editor") return bench::IcmsRuleStatement();
  throw std::runtime_error("unknown statement '" + name + "'");
}

// Process CPU time in seconds (user and system, so page faults count).
// Ratios use CPU time: everything here runs on one thread, and wall time
// swings with whatever else the machine runs.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---- First open: one read per fresh process ------------------------------------

// In the child: open the connection (not measured), read once, print the
// CPU seconds of the read and the rows.
int RunChild(const std::string& mode, const std::string& statement, const std::string& path) {
  sqlite3* db = bench::OpenDatabase(path);
  double cpu = 0;
  long long rows = 0;
  if (mode == "query") {
    bench::RuleQuery query(db, StatementText(statement));
    const double start = CpuSeconds();
    query.Open();
    cpu = CpuSeconds() - start;
    rows = query.RecordCount();
  } else {
    const std::string sql = bench::ToSqlite(StatementText(statement));
    const double start = CpuSeconds();
    const bench::RawTotals t = bench::RawFetch(db, sql);
    cpu = CpuSeconds() - start;
    rows = t.rows;
  }
  bench::CloseDatabase(db);
  std::printf("%.9f %lld\n", cpu, rows);
  return 0;
}

struct ChildRead {
  double cpu = 0;
  long long rows = 0;
};

ChildRead SpawnRead(const char* mode, const std::string& statement) {
  const std::string& path = bench::GeneratedDatabase();
  int fd[2];
  if (pipe(fd) != 0) throw std::runtime_error("cannot create a pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start a child process");
  if (pid == 0) {
    dup2(fd[1], STDOUT_FILENO);
    close(fd[0]);
    close(fd[1]);
    execl("/proc/self/exe", "bench_fetch", "--child", mode, statement.c_str(), path.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fd[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRead r;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(out.c_str(), "%lf %lld", &r.cpu, &r.rows) != 2)
    throw std::runtime_error(std::string("the ") + mode + " child failed");
  return r;
}

void BM_FirstOpen(benchmark::State& state, const std::string& statement) {
  bench::GeneratedDatabase();  // made (or found) before any timing
  double query = 0, raw = 0;
  long long rows = 0;
  bool query_first = true;
  for (auto _ : state) {
    // Alternate which side goes first, so neither always finds the other's
    // file pages freshly touched.
    ChildRead q, r;
    if (query_first) {
      q = SpawnRead("query", statement);
      r = SpawnRead("raw", statement);
    } else {
      r = SpawnRead("raw", statement);
      q = SpawnRead("query", statement);
    }
    query_first = !query_first;
    if (q.rows != r.rows) state.SkipWithError("the query and the raw loop read different rows");
    state.SetIterationTime(q.cpu);
    query += q.cpu;
    raw += r.cpu;
    rows = q.rows;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["raw_cpu_ms"] = raw / n * 1e3;
  state.counters["ratio_to_raw"] = raw > 0 ? query / raw : 0;
  state.counters["target"] = kFirstOpenTarget;
}

// ---- Re-open: reads repeated in one process --------------------------------------

// Ratio of a subject's CPU time to the raw loop's, both measured in the same
// iterations: after each timed run of the subject the raw loop runs once
// with the benchmark timer paused. Interleaving keeps a change of machine
// load from landing on one side only.
class Interleaved {
 public:
  Interleaved(benchmark::State& state, sqlite3* db, std::string sql)
      : state_(state), db_(db), sql_(std::move(sql)) {
    bench::RawFetch(db_, sql_);  // the raw side's own first read, not counted
  }
  void Begin() { mark_ = CpuSeconds(); }
  void End() {
    subject_ += CpuSeconds() - mark_;
    state_.PauseTiming();
    const double start = CpuSeconds();
    benchmark::DoNotOptimize(bench::RawFetch(db_, sql_));
    raw_ += CpuSeconds() - start;
    state_.ResumeTiming();
  }
  void Report(double target) const {
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
    state_.counters["raw_cpu_ms"] = raw_ / n * 1e3;
    state_.counters["ratio_to_raw"] = raw_ > 0 ? subject_ / raw_ : 0;
    if (target > 0) state_.counters["target"] = target;
  }

 private:
  benchmark::State& state_;
  sqlite3* db_;
  std::string sql_;
  double mark_ = 0, subject_ = 0, raw_ = 0;
};

// What the editor does when it reads its rules again (after saving): the
// driver's work plus storing every value in the query's record store.
void BM_Reopen_Query(benchmark::State& state, const std::string& statement) {
  sqlite3* db = bench::OpenDatabase();
  int rows = 0;
  {
    const char* text = StatementText(statement);
    bench::RuleQuery query(db, text);
    query.Open();  // the first open is BM_FirstOpen's
    query.Close();
    Interleaved ratio(state, db, bench::ToSqlite(text));
    for (auto _ : state) {
      ratio.Begin();
      query.Open();
      rows = query.RecordCount();
      query.Close();
      ratio.End();
    }
    ratio.Report(kReopenTarget);
  }
  state.counters["rows"] = rows;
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

// A diagnostic without a target: how much of the query's cost is the driver's.
void BM_Reopen_Engine(benchmark::State& state, const std::string& statement) {
  sqlite3* db = bench::OpenDatabase();
  std::int64_t rows = 0;
  {
    const char* text = StatementText(statement);
    db::sqlite::SqliteEngine engine(db, false);
    const db::Params none;
    Interleaved ratio(state, db, bench::ToSqlite(text));
    for (auto _ : state) {
      ratio.Begin();
      CountingSink sink;
      engine.Execute(text, none, &sink);
      rows = sink.rows;
      benchmark::DoNotOptimize(sink.sum);
      ratio.End();
    }
    ratio.Report(0);
  }
  state.counters["rows"] = static_cast<double>(rows);
  bench::CloseDatabase(db);
}

BENCHMARK_CAPTURE(BM_FirstOpen, rules32, std::string("rules32"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK_CAPTURE(BM_Reopen_Query, rules32, std::string("rules32"))
    ->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_FirstOpen, icms_editor, std::string("icms_editor"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK_CAPTURE(BM_Reopen_Query, icms_editor, std::string("icms_editor"))
    ->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Reopen_Engine, icms_editor, std::string("icms_editor"))
    ->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--child") {
    try {
      return RunChild(argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_fetch child: %s\n", e.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
