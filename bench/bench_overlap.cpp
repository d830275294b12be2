// A statement shaped like the editor's overlap check on 100,000 rules and
// 1,000,000 items: the stored rules with the new rule's key (the nullable
// key columns under nvl()) that already govern items. Run as the driver
// translates it (nvl comparisons rewritten so indexes serve) and, alternately
// in the same iterations, written so that the rewrite does not apply.
// Representative, not the editor's own text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_data.h"
#include "platform/db/params.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace {

constexpr const char* kItemsVariable = "ERP_BENCH_ITEMS_DB";

// nvl(col, 0), parenthesised when the rewrite must not apply.
std::string Nvl(const std::string& column, bool kept) {
  const std::string nvl = "nvl(" + column + ", 0)";
  return kept ? "(" + nvl + ")" : nvl;
}

std::string OverlapStatement(bool kept) {
  return "select count(*) n from kovra_fis.parametro_imp_ent_icms r\n"
         " where r.sequencial_categoria_entrada = :cat and r.uf_origem = :uo and r.uf_destino = :ud\n"
         "   and " + Nvl("r.natureza_estabelecimento", kept) + " = nvl(:nat, 0)\n"
         "   and " + Nvl("r.enquadramento_estabelecimento", kept) + " = nvl(:enq, 0)\n"
         "   and " + Nvl("r.id_classificacao_fiscal", kept) + " = nvl(:ncm, 0)\n"
         "   and exists (select 1 from kovra_mat.item_entrada i\n"
         "                where " + Nvl("i.id_parametro_imp_ent_icms", kept) +
         " = r.id_parametro_imp_ent_icms)";
}

// The key of one stored rule, chosen by `where` over rule r.
db::Params KeyOf(sqlite3* db, const std::string& where) {
  const std::string sql =
      "SELECT SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, NATUREZA_ESTABELECIMENTO, "
      "ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" r "
      "WHERE " + where + " LIMIT 1";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
    sqlite3_finalize(st);
    throw std::runtime_error("no rule for the key: " + where);
  }
  db::Params p;
  const char* names[] = {"cat", "uo", "ud", "nat", "enq", "ncm"};
  for (int c = 0; c < 6; ++c) {
    db::Param& param = p.Add(names[c]);
    if (sqlite3_column_type(st, c) == SQLITE_NULL) {
      param.SetNull(c == 1 || c == 2 ? db::ParamType::String : db::ParamType::Float);
    } else if (c == 1 || c == 2) {
      param.SetString(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    } else {
      param.SetFloat(sqlite3_column_double(st, c));
    }
  }
  sqlite3_finalize(st);
  return p;
}

class CountSink : public db::RowSink {
 public:
  void BeginColumns(const std::vector<db::ColumnDesc>&) override {}
  void BeginRow() override {}
  void Null(int) override {}
  void Integer(int, std::int64_t v) override { count = static_cast<double>(v); }
  void Float(int, double v) override { count = v; }
  void Text(int, std::string_view) override {}
  void Date(int, db::DateTime) override {}
  void EndRow() override {}
  double count = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// `where` picks the rule whose key the new rule repeats.
void BM_Overlap(benchmark::State& state, const std::string& where) {
  const char* file = std::getenv(kItemsVariable);
  if (file == nullptr || *file == '\0') {
    state.SkipWithError("ERP_BENCH_ITEMS_DB names no database (erp-db init FILE --rules 100000 "
                        "--items 1000000)");
    for (auto _ : state) {
    }
    return;
  }
  sqlite3* db = bench::OpenDatabase(file);
  {
    const db::Params key = KeyOf(db, where);
    db::sqlite::SqliteEngine engine(db, false);
    const std::string rewritten = OverlapStatement(false), kept = OverlapStatement(true);
    double total = 0, kept_total = 0, found = 0, found_kept = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      CountSink sink;
      engine.Execute(rewritten, key, &sink);
      const double seconds = Seconds(start);
      state.SetIterationTime(seconds);
      total += seconds;
      found = sink.count;
      state.PauseTiming();
      start = std::chrono::steady_clock::now();
      CountSink kept_sink;
      engine.Execute(kept, key, &kept_sink);
      kept_total += Seconds(start);
      found_kept = kept_sink.count;
      state.ResumeTiming();
    }
    if (found != found_kept) state.SkipWithError("the two forms found different rules");
    const double kept_ms = kept_total * 1000 / static_cast<double>(state.iterations());
    state.counters["rules_found"] = found;
    state.counters["kept_ms"] = kept_ms;
    state.counters["ratio_to_kept"] = kept_total > 0 ? total / kept_total : 0;
  }
  bench::CloseDatabase(db);
}

// A key whose rule governs the most items, and one whose rules govern none
// (the usual new rule: the EXISTS must look at every candidate).
BENCHMARK_CAPTURE(BM_Overlap, busiest_rule,
                  std::string("r.ID_PARAMETRO_IMP_ENT_ICMS = (SELECT ID_PARAMETRO_IMP_ENT_ICMS FROM "
                              "\"KOVRA_MAT.ITEM_ENTRADA\" WHERE ID_PARAMETRO_IMP_ENT_ICMS IS NOT NULL "
                              "GROUP BY 1 ORDER BY count(*) DESC LIMIT 1)"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Overlap, rule_without_items,
                  std::string("NOT EXISTS (SELECT 1 FROM \"KOVRA_MAT.ITEM_ENTRADA\" i WHERE "
                              "i.ID_PARAMETRO_IMP_ENT_ICMS = r.ID_PARAMETRO_IMP_ENT_ICMS) AND "
                              "r.SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM "
                              "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" GROUP BY 1 ORDER BY count(*) DESC LIMIT 1)"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
