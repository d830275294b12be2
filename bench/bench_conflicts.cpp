// The checks run before a new rule is stored, on 100,000 rules per tax and
// 1,000,000 posted items: the conflict check (a stored rule of the same key
// and period; here always found, the question answered No) and the overlap
// check (a stored rule governing posted items of the new rule's key), each
// for a new rule with the key of a stored rule picked at random. Counter
// `slowest_ms`: the slowest single check (wall).
//
// The database: ERP_BENCH_ITEMS_DB names one made beforehand with
// `erp-db init FILE --rules 100000 --items 1000000` (FILE or a postgresql://
// address); without it one is
// generated in a temporary folder first (a few minutes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/db/erp_hostdb.h"
#include "host_session.h"
#include "library/library.h"
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace {

using taxrules::Tax;

constexpr int kRules = 100000;
constexpr int kItems = 1000000;

// Answers No to every question and closes every window.
class AnswerNo : public ui::Interaction {
 public:
  ui::Result Message(ui::MessageKind, const QString&, ui::Buttons) override { return ui::Result::No; }
  ui::Result ShowModal(QWidget*) override { return ui::Result::Cancel; }
  void SetClipboardText(const QString&) override {}
  QString ClipboardText() override { return {}; }
  QString TempFolder() override { return "/tmp/"; }
};

std::string DatabasePath() {
  const QByteArray given = qgetenv("ERP_BENCH_ITEMS_DB");
  if (!given.isEmpty()) return given.toStdString();
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "erp_bench_conflicts.db").string();
    std::filesystem::remove(p);
    std::fprintf(stderr, "generating %d rules per tax and %d items in %s ...\n", kRules, kItems, p.c_str());
    sqlite3* db = nullptr;
    if (erp_hostdb_open(p.c_str(), &db) != 0 || erp_hostdb_generate(db, kRules, kItems, 1) != 0)
      throw std::runtime_error(std::string("cannot generate: ") + erp_hostdb_last_error());
    erp_hostdb_close(db);
    return p;
  }();
  return path;
}

struct Session {
  AnswerNo answers;
  std::unique_ptr<bench::HostSession> host;
  std::unique_ptr<ui::InteractionScope> scope;
  std::unique_ptr<TF_Parametros_Imposto_Entrada> editor;

  Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    library::Startup();
    host = std::make_unique<bench::HostSession>(DatabasePath());
    scope = std::make_unique<ui::InteractionScope>(answers);
    editor = std::make_unique<TF_Parametros_Imposto_Entrada>();
    editor->show();
  }
  ~Session() {
    editor.reset();
    scope.reset();
    library::LibExit();
    library::Shutdown();
    host.reset();
  }
};

Session& TheSession() {
  static Session session;
  return session;
}

// Key columns of up to 1,000 stored rules of the tax, picked at random.
std::vector<std::vector<db::Variant>> Keys(Tax tax, const std::vector<const char*>& columns) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  std::string sql = "select ";
  for (const char* c : columns) sql += std::string(c) + (c == columns.back() ? "" : ", ");
  sql += std::string(" from ") + taxrules::Profile(tax).table;
  q.SQL().SetText(sql);
  q.Open();
  std::vector<std::vector<db::Variant>> all;
  for (q.First(); !q.Eof(); q.Next()) {
    std::vector<db::Variant> row;
    for (const char* c : columns) row.push_back(q.FieldByName(c).Value());
    all.push_back(std::move(row));
  }
  std::shuffle(all.begin(), all.end(), std::mt19937(7));
  if (all.size() > 1000) all.resize(1000);
  return all;
}

const std::vector<const char*>& KeyColumns(Tax tax) {
  static const std::vector<const char*> icms = {"SEQUENCIAL_CATEGORIA_ENTRADA", "UF_ORIGEM", "UF_DESTINO",
                                                "NATUREZA_ESTABELECIMENTO",
                                                "ENQUADRAMENTO_ESTABELECIMENTO", "ID_CLASSIFICACAO_FISCAL"};
  static const std::vector<const char*> ipi = {"SEQUENCIAL_CATEGORIA_ENTRADA", "ID_ENTIDADE",
                                               "ID_CLASSIFICACAO_FISCAL"};
  static const std::vector<const char*> pis = {"SEQUENCIAL_CATEGORIA_ENTRADA", "ID_ENTIDADE",
                                               "ENQUADRAMENTO_ESTABELECIMENTO", "ID_CLASSIFICACAO_FISCAL"};
  return tax == Tax::ICMS ? icms : tax == Tax::IPI ? ipi : pis;
}

void Check(benchmark::State& state, Tax tax, bool conflict) {
  Session& s = TheSession();
  s.editor->pgImpostos->setCurrentIndex(static_cast<int>(tax));
  const std::vector<const char*>& columns = KeyColumns(tax);
  const auto keys = Keys(tax, columns);
  db::Query& q = s.editor->Dados().Regras(tax);
  std::size_t next = 0;
  int found = 0;
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (q.Editing()) q.Cancel();
    q.Insert();
    const auto& key = keys[next++ % keys.size()];
    for (std::size_t i = 0; i < columns.size(); ++i) q.FieldByName(columns[i]).SetValue(key[i]);
    q.FieldByName("DATA_INICIAL").SetValue(db::DateTime::FromParts(2026, 3, 1));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    try {
      if (conflict) s.editor->VerificaConflitoRegra(tax);
      else s.editor->VerificaSobreposicaoRegra(tax);
    } catch (const db::Abort&) {
      ++found;
    }
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start).count());
    if (!conflict && !s.editor->Dados().MemOriginal(tax).FieldByName(taxrules::Profile(tax).id_field).IsNull())
      ++found;
  }
  q.Cancel();
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.counters["slowest_ms"] = slowest;
  state.counters["target_ms"] = 20;
}

void BM_Conflito_ICMS(benchmark::State& s) { Check(s, Tax::ICMS, true); }
void BM_Conflito_IPI(benchmark::State& s) { Check(s, Tax::IPI, true); }
void BM_Conflito_PISCOFINS(benchmark::State& s) { Check(s, Tax::PISCOFINS, true); }
void BM_Sobreposicao_ICMS(benchmark::State& s) { Check(s, Tax::ICMS, false); }
void BM_Sobreposicao_IPI(benchmark::State& s) { Check(s, Tax::IPI, false); }
void BM_Sobreposicao_PISCOFINS(benchmark::State& s) { Check(s, Tax::PISCOFINS, false); }

BENCHMARK(BM_Conflito_ICMS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Conflito_IPI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Conflito_PISCOFINS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sobreposicao_ICMS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sobreposicao_IPI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sobreposicao_PISCOFINS)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
