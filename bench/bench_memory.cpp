// Memory held by an open query of the 100,000 ICMS rules, against the size of
// the values themselves (8 bytes per number or date, the length of each
// text). Promise: at most twice the values' size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>

#include "bench/bench_data.h"
#include "bench/query_setup.h"
#include "bench/raw_fetch.h"

namespace {

// Bytes handed out by malloc: small blocks plus the large ones that glibc
// serves with mmap (a 100,000-row column lands there).
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_Memory_OpenRuleQuery(benchmark::State& state) {
  sqlite3* db = bench::OpenDatabase();
  const bench::RawTotals raw = bench::RawFetch(db, bench::IcmsRuleStatementSqlite());
  std::size_t held = 0;
  std::size_t store = 0;
  {
    bench::RuleQuery query(db, bench::IcmsRuleStatement());
    // One read first, so that SQLite's page cache and the driver's statement
    // cache are already full and do not count as the query's memory.
    query.Open();
    query.Close();
    for (auto _ : state) {
      malloc_trim(0);
      const std::size_t before = HeapInUse();
      query.Open();
      const std::size_t after = HeapInUse();
      held = std::max(held, after > before ? after - before : 0);
      store = query.query().StoreBytes();
      benchmark::DoNotOptimize(query.RecordCount());
      query.Close();
    }
  }
  state.counters["rows"] = static_cast<double>(raw.rows);
  state.counters["raw_bytes"] = static_cast<double>(raw.value_bytes);
  state.counters["held_bytes"] = static_cast<double>(held);
  // The query's own count of its record store, as a cross-check.
  state.counters["store_bytes"] = static_cast<double>(store);
  state.counters["ratio_to_raw"] =
      static_cast<double>(held) / static_cast<double>(std::max<std::int64_t>(raw.value_bytes, 1));
  state.counters["target"] = 2;
  bench::CloseDatabase(db);
}

BENCHMARK(BM_Memory_OpenRuleQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
