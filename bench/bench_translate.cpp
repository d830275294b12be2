// Cost of turning one Oracle-shaped statement into SQLite text, uncached and
// through the driver's cache, next to the cost of sqlite3_prepare_v2 of the
// translated text. The architecture promises: uncached about one prepare,
// cached ~0.05 µs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/bench_data.h"
#include "platform/db/sqlite/translator.h"

namespace {

struct Statement {
  const char* label;
  std::string text;
};

const std::vector<Statement>& Statements() {
  static const std::vector<Statement> list = {
      {"icms_rules", bench::IcmsRuleStatement()},
      {"update_ipi",
       "update kovra_fis.parametro_imp_ent_ipi set aliquota = :aliquota, usuario_alteracao = user,"
       " data_alteracao = sysdate where id_parametro_imp_ent_ipi = :old_id_parametro_imp_ent_ipi"},
      {"nextval", "select kovra_fis.sq_parametro_imp_ent_icms.nextval from dual"},
      {"impact_count",
       "select count(*) from kovra_mat.item_entrada ie, kovra_mat.nota_entrada ne"
       " where ne.sequencial_nota_entrada = ie.sequencial_nota_entrada"
       "   and ie.id_parametro_imp_ent_icms = :id and ne.data_entrada >= :inicio"
       "   and nvl(ne.data_entrada, :inicio) <= nvl(:fim, ne.data_entrada)"},
  };
  return list;
}

const db::sqlite::RoutineSet& Routines() {
  static const db::sqlite::RoutineSet set = {"KOVRA.PKG_KOVRA.SET_EMPRESA",
                                             "KOVRA.PKG_KOVRA.GET_EMPRESA"};
  return set;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds of one sqlite3_prepare_v2 of the statement's translation.
double PrepareSeconds(const Statement& s, int runs) {
  const std::string sql = db::sqlite::TranslateToText(s.text, Routines());
  sqlite3* db = bench::OpenDatabase(bench::DemoDatabase());
  const double start = CpuSeconds();
  for (int i = 0; i < runs; ++i) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
  }
  const double per = (CpuSeconds() - start) / runs;
  bench::CloseDatabase(db);
  return per;
}

// Also reports the ratio to one prepare of the same statement, measured
// right after in the same process (target: about 1).
void BM_Translate_Uncached(benchmark::State& state) {
  const Statement& s = Statements()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(s.label);
  const double start = CpuSeconds();
  for (auto _ : state) {
    auto t = db::sqlite::Translate(s.text, Routines());
    benchmark::DoNotOptimize(t);
  }
  const double per = (CpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["ratio_to_prepare"] = per / PrepareSeconds(s, 2000);
  state.counters["target"] = 1;
}

// The driver keeps translations in a hash map keyed by the statement text
// (transparent lookup, no copy of the key). Its cache is private to the
// engine, so this measures the same kind of lookup on the same data.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

void BM_Translate_Cached(benchmark::State& state) {
  const Statement& s = Statements()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(s.label);
  std::unordered_map<std::string, std::unique_ptr<const db::sqlite::Translation>, TextHash,
                     std::equal_to<>>
      cache;
  for (const Statement& each : Statements())
    cache.emplace(each.text, std::make_unique<const db::sqlite::Translation>(
                                 db::sqlite::Translate(each.text, Routines())));
  // Callers hand over a view of their own text, as Query does.
  const std::string caller_copy = s.text;
  const std::string_view text = caller_copy;
  for (auto _ : state) {
    auto it = cache.find(text);
    benchmark::DoNotOptimize(it->second.get());
  }
}

void BM_Prepare(benchmark::State& state) {
  const Statement& s = Statements()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(s.label);
  const std::string sql = db::sqlite::TranslateToText(s.text, Routines());
  sqlite3* db = bench::OpenDatabase(bench::DemoDatabase());
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    sqlite3_finalize(stmt);
  }
  bench::CloseDatabase(db);
}

void StatementArgs(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < Statements().size(); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(BM_Translate_Uncached)->Apply(StatementArgs);
BENCHMARK(BM_Translate_Cached)->Apply(StatementArgs);
BENCHMARK(BM_Prepare)->Apply(StatementArgs);

}  // namespace

BENCHMARK_MAIN();
