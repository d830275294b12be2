// The banded grid's order of rows over 100,000 rule-like records: a reload
// sorted by eight sort ranks, a user filter, and what the order costs in
// memory per row beyond the dataset.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <random>
#include <string>
#include <time.h>

#include "platform/db/memtable.h"
#include "platform/widgets/banded_model.h"

namespace {

constexpr int kRows = 100'000;

const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Fields of the ICMS grid's sort keys, with the kinds of values they hold.
struct Data {
  db::MemTable table;
  std::vector<widgets::GridColumn> columns;

  Data() {
    table.AddFieldDef("SEQUENCIAL_CATEGORIA_ENTRADA", db::FieldType::Integer);
    table.AddFieldDef("UF_ORIGEM", db::FieldType::String, 2);
    table.AddFieldDef("UF_DESTINO", db::FieldType::String, 2);
    table.AddFieldDef("ID_CLASSIFICACAO_FISCAL", db::FieldType::String, 10);
    table.AddFieldDef("NATUREZA_ESTABELECIMENTO", db::FieldType::Integer);
    table.AddFieldDef("ENQUADRAMENTO_ESTABELECIMENTO", db::FieldType::Integer);
    table.AddFieldDef("DATA_INICIAL", db::FieldType::DateTime);
    table.AddFieldDef("DIFAL_FORMA_CALCULO", db::FieldType::Integer);
    table.AddFieldDef("DESCRICAO_CATEGORIA_ENTRADA", db::FieldType::String, 60);
    table.CreateDataSet();
    std::mt19937 rng(1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < kRows; ++i) {
      table.Append();
      table.Fields(0).SetAsInteger(1 + pick(40));
      table.Fields(1).SetAsString(kUfs[pick(27)]);
      table.Fields(2).SetAsString(kUfs[pick(27)]);
      if (pick(4) != 0) table.Fields(3).SetAsString(std::to_string(84000000 + pick(5000)));
      if (pick(3) != 0) table.Fields(4).SetAsInteger(pick(5));
      if (pick(3) != 0) table.Fields(5).SetAsInteger(pick(4));
      table.Fields(6).SetAsDateTime(db::DateTime::FromParts(2020 + pick(6), 1 + pick(12), 1 + pick(28)));
      table.Fields(7).SetAsInteger(pick(3));
      table.Fields(8).SetAsString("Categoria " + std::to_string(pick(40)));
      table.Post();
    }
    table.First();
    for (int f = 0; f < table.FieldCount(); ++f) {
      widgets::GridColumn c;
      c.field = table.Fields(f).FieldName();
      c.caption = QString::fromStdString(c.field);
      columns.push_back(c);
    }
  }
};

Data& Shared() {
  static Data data;
  return data;
}

std::unique_ptr<widgets::BandedModel> MakeModel(bool ranks) {
  auto model = std::make_unique<widgets::BandedModel>();
  auto cols = Shared().columns;
  if (ranks) {
    for (int k = 0; k < 8; ++k) cols[static_cast<std::size_t>(k)].sort_rank = k + 1;
  }
  model->SetColumns(std::move(cols));
  model->SetDataset(&Shared().table);
  return model;
}

void BM_Grid_Sort8Ranks(benchmark::State& state) {
  auto model = MakeModel(true);
  for (auto _ : state) {
    model->Resort();
    benchmark::DoNotOptimize(model->DatasetRow(0));
  }
  state.counters["rows"] = model->DisplayCount();
  state.counters["target_ms"] = 300;
}

// A typed filter over the description column (about 1 row in 4 passes).
void BM_Grid_Filter(benchmark::State& state) {
  auto model = MakeModel(false);
  const int column = model->ColumnOfField("DESCRICAO_CATEGORIA_ENTRADA");
  bool flip = false;
  for (auto _ : state) {
    model->SetColumnFilter(column, flip ? QStringLiteral("ria 1") : QStringLiteral("ria 2"));
    flip = !flip;
    benchmark::DoNotOptimize(model->DisplayCount());
  }
  state.counters["rows_shown"] = model->DisplayCount();
  state.counters["target_ms"] = 100;
}

// Filter and eight ranks together: what a keystroke in the filter row costs
// on the editor's grid.
void BM_Grid_FilterSorted(benchmark::State& state) {
  auto model = MakeModel(true);
  const int column = model->ColumnOfField("UF_ORIGEM");
  bool flip = false;
  for (auto _ : state) {
    model->SetColumnFilter(column, flip ? QStringLiteral("S") : QStringLiteral("M"));
    flip = !flip;
    benchmark::DoNotOptimize(model->DisplayCount());
  }
  state.counters["rows_shown"] = model->DisplayCount();
}

// The daily search typed into the filter row: category, origin and
// destination state, under the eight ranks; each iteration changes the
// last cell, as a keystroke does.
void BM_Grid_FilterRowKey(benchmark::State& state) {
  auto model = MakeModel(true);
  model->SetColumnFilter(model->ColumnOfField("SEQUENCIAL_CATEGORIA_ENTRADA"), QStringLiteral("12"));
  model->SetColumnFilter(model->ColumnOfField("UF_ORIGEM"), QStringLiteral("SP"));
  const int column = model->ColumnOfField("UF_DESTINO");
  bool flip = false;
  for (auto _ : state) {
    model->SetColumnFilter(column, flip ? QStringLiteral("PR") : QStringLiteral("P"));
    flip = !flip;
    benchmark::DoNotOptimize(model->DisplayCount());
  }
  state.counters["rows_shown"] = model->DisplayCount();
  state.counters["target_ms"] = 100;
}

// A header click on the start date over all rows (ascending and descending
// in turn), the ranks ordering its ties.
void BM_Grid_HeaderSort(benchmark::State& state) {
  auto model = MakeModel(true);
  const int column = model->ColumnOfField("DATA_INICIAL");
  for (auto _ : state) {
    model->ClickSort(column, false);
    benchmark::DoNotOptimize(model->DatasetRow(0));
  }
  state.counters["rows"] = model->DisplayCount();
  state.counters["target_ms"] = 300;
}

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// One record inserted in the middle of the dataset, posted, then deleted,
// under the eight-rank sort (and, with argument 1, a filter on the origin
// state): what the editor's insert, save and deletion loop cost per record.
// Each step is timed on its own; the promise is 5 ms per step.
void BM_Grid_InsertPostDelete(benchmark::State& state) {
  auto model = MakeModel(true);
  if (state.range(0) != 0) model->SetColumnFilter(model->ColumnOfField("UF_ORIGEM"), QStringLiteral("S"));
  db::MemTable& table = Shared().table;
  // A default that passes the filter, so the new row is shown and placed.
  table.OnNewRecord = [](db::Dataset& d) { d.Fields(1).SetAsString("SP"); };
  double insert = 0, post = 0, remove = 0;
  int n = 0;
  for (auto _ : state) {
    table.SetRecNo(kRows / 2 + n % 1000);
    const double t0 = CpuMs();
    table.Insert();
    const double t1 = CpuMs();
    table.Fields(0).SetAsInteger(7);
    table.Fields(2).SetAsString("MG");
    table.Fields(8).SetAsString("Categoria 7");
    const double t2 = CpuMs();
    table.Post();
    const double t3 = CpuMs();
    table.Delete();
    const double t4 = CpuMs();
    insert += t1 - t0;
    post += t3 - t2;
    remove += t4 - t3;
    ++n;
  }
  table.OnNewRecord = nullptr;
  state.counters["insert_ms"] = insert / n;
  state.counters["post_ms"] = post / n;
  state.counters["delete_ms"] = remove / n;
  state.counters["target_ms"] = 5;
  state.counters["rows_shown"] = model->DisplayCount();
}

void BM_Grid_MemoryPerRow(benchmark::State& state) {
  auto model = MakeModel(true);
  for (auto _ : state) benchmark::DoNotOptimize(model->MemoryBytes());
  state.counters["bytes_per_row"] = static_cast<double>(model->MemoryBytes()) / kRows;
  state.counters["target_bytes"] = 50;
}

}  // namespace

BENCHMARK(BM_Grid_Sort8Ranks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_FilterSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_FilterRowKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_HeaderSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_InsertPostDelete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_MemoryPerRow)->Iterations(1);

BENCHMARK_MAIN();
