// Copying 1,000 selected ICMS rules to a category without rules, on the
// generated database (100,000 rules per tax): the whole copy command from
// the dialog's OK to the reloaded list, with one lookup and one insert per
// rule. The copies are removed between iterations.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTabWidget>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_data.h"
#include "host_session.h"
#include "library/library.h"
#include "platform/ui/testing/scripted_interaction.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace {

using taxrules::Tax;

constexpr int kCopias = 1000;
constexpr int kDestino = 990;  // a category of the benchmark's own

void BM_Copy_1000Rules(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  library::Startup();
  auto host = std::make_unique<bench::HostSession>(bench::GeneratedDatabase());
  const std::string destino = std::to_string(kDestino);
  bench::Run("insert into kovra_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) "
             "select " + destino + ", 'Destino da cópia' from dual where not exists (select 1 from "
             "kovra_mat.categoria_nota_entrada where sequencial_categoria_entrada = " + destino + ")");
  ui::ScriptedInteraction script;
  ui::InteractionScope scope(script);
  {
    auto w = std::make_unique<TF_Parametros_Imposto_Entrada>();
    w->show();
    db::Query& q = w->Dados().Q_ICMS;
    widgets::BandedGrid* view = w->view_ICMS;
    // Rules of one category, the one with the most: their keys differ, so
    // their copies do not meet.
    const std::string categoria = bench::Scalar(
        "select sequencial_categoria_entrada from kovra_fis.parametro_imp_ent_icms group by "
        "sequencial_categoria_entrada order by count(*) desc, 1 fetch first 1 rows only");
    view->SetColumnFilter(view->ColumnOfField("SEQUENCIAL_CATEGORIA_ENTRADA"),
                          QString::fromStdString(categoria));
    int copiadas = 0, recusadas = 0;
    for (auto _ : state) {
      state.PauseTiming();
      for (int row = 0; row < kCopias && row < view->ViewRowCount(); ++row) {
        q.SetRecNo(view->RecNoOfRow(row));
        q.Edit();
        q.FieldByName("SELECIONADO").SetAsInteger(1);
        w->SelecaoAlterada(Tax::ICMS);
      }
      script.ExpectModal("F_Parametros_Imposto_Entrada_CopiaICMS")
          .Click("cbCategoria")
          .Run([](QWidget* d) {
            d->findChild<widgets::LookupCombo*>("comboCategoria")->SetKeyValue(double(kDestino));
          })
          .Click("b_Copiar");
      script.ExpectInformation(QString::fromUtf8("Cópia realizada com sucesso."));
      state.ResumeTiming();
      w->b_CopiarClick();
      state.PauseTiming();
      copiadas = std::stoi(bench::Scalar("select count(*) from kovra_fis.parametro_imp_ent_icms where "
                                         "sequencial_categoria_entrada = " + destino));
      recusadas = w->Dados().MemOriginal_ICMS.Active() ? w->Dados().MemOriginal_ICMS.RecordCount() : 0;
      bench::Run("delete from kovra_fis.parametro_imp_ent_icms where sequencial_categoria_entrada = " +
                 destino);
      state.ResumeTiming();
    }
    state.counters["copied"] = copiadas;
    state.counters["refused"] = recusadas;
    state.counters["target_ms"] = 2000;
    if (!script.Failures().empty()) state.SkipWithError(script.Failures().front().c_str());
  }
  library::LibExit();
  library::Shutdown();
  host.reset();
}
BENCHMARK(BM_Copy_1000Rules)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
