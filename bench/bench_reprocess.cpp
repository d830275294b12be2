// Reprocessing posted items under a new version of an ICMS rule, end to
// end as the user runs it: in the impact dialog the items from a chosen day
// are selected, the confirmation answered Yes; the stored rule is closed,
// the new version inserted, and the reprocessing window rewrites every
// selected item and recomputes each invoice. Promise: 10,000 items over 500
// invoices within 10 s, the progress bar moving at least every 100 ms.
//
// The work changes the database, so it runs on a copy of the file named by
// ERP_BENCH_ITEMS_DB (made with `erp-db init FILE --rules 100000 --items
// 1000000`; generated into a temporary file without it), removed at exit;
// for a postgresql:// address, on a copy of that server database (CREATE
// DATABASE ... TEMPLATE, which needs no other session on it), dropped at exit.
// Before the measured run the copy is shaped, untimed: 500 invoices of 20
// items of the busiest ICMS rule each, entered after every other invoice,
// and every accounting period open.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "host/db/erp_hostdb.h"
#include "host_session.h"
#include "library/library.h"
#include "rule_edit.h"
#include "platform/db/errors.h"
#include "platform/ui/testing/scripted_interaction.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/tool_strip.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Reprocesso.h"

namespace {

using taxrules::Tax;
using Dialog = TF_Parametros_Imposto_Entrada_AlteracaoOpcoes;
using Window = TF_Parametros_Imposto_Entrada_Reprocesso;

constexpr int kNotas = 500;
constexpr int kItensPorNota = 20;
constexpr double kTargetSeconds = 10;
constexpr double kTargetGapMs = 100;

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(why + "\nin: " + sql);
  }
}

std::string Text(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  std::string value;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return value;
}

// A copy of the items database, removed when the process ends.
std::string CopyOfDatabase() {
  static std::string copy;
  if (!copy.empty()) return copy;
  const std::string dir = std::filesystem::temp_directory_path();
  copy = dir + "/bench_reprocess_" + std::to_string(::getpid()) + ".db";
  std::atexit([] {
    std::remove(copy.c_str());
    std::remove((copy + "-journal").c_str());
    std::remove((copy + "-wal").c_str());
    std::remove((copy + "-shm").c_str());
  });
  if (const char* source = std::getenv("ERP_BENCH_ITEMS_DB")) {
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
  } else {
    sqlite3* db = bench::OpenDatabase(copy);
    const int rc = erp_hostdb_generate(db, bench::kRules, 1000000, 7);
    bench::CloseDatabase(db);
    if (rc != 0) throw std::runtime_error(erp_hostdb_last_error());
  }
  return copy;
}

struct Workload {
  std::string regra;         // the ICMS rule's id
  std::string primeiro_dia;  // canonical day of the first new invoice
};

// Every column of `table` but `skip`, with the replacements given
// (column -> expression over the source row `o` and the counters).
std::string Columns(sqlite3* db, const std::string& table, const std::string& skip,
                    const std::vector<std::pair<std::string, std::string>>& replaced,
                    bool expressions) {
  std::string list;
  sqlite3_stmt* st = nullptr;
  const std::string sql = "select name from pragma_table_info('" + table + "')";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (c == skip) continue;
    std::string value = "o." + c;
    for (const auto& r : replaced)
      if (r.first == c) value = r.second;
    list += ", " + (expressions ? value : c);
  }
  sqlite3_finalize(st);
  return list;
}

// 500 new invoices of 20 items each, all governed by the busiest ICMS rule,
// entered after every other invoice (from the next day, five minutes apart), each
// a copy of an invoice of that rule with its item of the rule repeated;
// every accounting period open. Returns the rule and the first new day.
Workload Shape(sqlite3* db) {
  Workload w;
  w.regra = Text(db,
                 "select id_parametro_imp_ent_icms from \"KOVRA_MAT.ITEM_ENTRADA\" "
                 "where id_parametro_imp_ent_icms is not null group by 1 order by count(*) desc "
                 "limit 1");
  const std::string notas = "\"KOVRA_MAT.NOTA_ENTRADA\"", itens = "\"KOVRA_MAT.ITEM_ENTRADA\"";
  Exec(db, "create temp table fonte as select row_number() over (order by nota) - 1 k, nota, "
           "modelo, (select max(sequencial_nota_entrada) from " + notas + ") + row_number() "
           "over (order by nota) nova from (select i.sequencial_nota_entrada nota, "
           "min(i.sequencial_item_entrada) modelo from " + itens + " i where "
           "i.id_parametro_imp_ent_icms = " + w.regra + " group by 1 order by 1 desc limit " +
           std::to_string(kNotas) + ")");
  w.primeiro_dia = Text(db, "select date(max(data_entrada), '+1 day') from " + notas);
  const std::string dia = "datetime('" + w.primeiro_dia + "', '+' || (f.k * 5) || ' minutes')";
  Exec(db, "begin");
  Exec(db, "insert into " + notas + " (SEQUENCIAL_NOTA_ENTRADA" +
               Columns(db, "KOVRA_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", {}, false) +
               ") select f.nova" +
               Columns(db, "KOVRA_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA",
                       {{"NOTA_ENTRADA", "900000 + f.k"},
                        {"DATA_ENTRADA", dia},
                        {"DATA_EMISSAO", dia},
                        {"DATA_CRIACAO", dia}},
                       true) +
               " from temp.fonte f join " + notas + " o on o.sequencial_nota_entrada = f.nota");
  Exec(db, "insert into " + itens + " (SEQUENCIAL_ITEM_ENTRADA" +
               Columns(db, "KOVRA_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA", {}, false) +
               ") with recursive n(n) as (select 0 union all select n + 1 from n where n < " +
               std::to_string(kItensPorNota - 1) + ") select (select max(sequencial_item_entrada) "
               "from " + itens + ") + 1 + f.k * " + std::to_string(kItensPorNota) + " + n.n" +
               Columns(db, "KOVRA_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA",
                       {{"SEQUENCIAL_NOTA_ENTRADA", "f.nova"}}, true) +
               " from temp.fonte f cross join n join " + itens +
               " o on o.sequencial_item_entrada = f.modelo order by f.k, n.n");
  Exec(db, "update \"KOVRA_FIS.PERIODO_CONTABIL\" set situacao = 'A'");
  Exec(db, "commit");
  Exec(db, "drop table temp.fonte");
  Exec(db, "analyze");
  return w;
}

// ---- the same on a server database (ERP_BENCH_ITEMS_DB a postgresql:// address)

PGresult* Checked(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(why + "in: " + sql);
  }
  return r;
}
void Exec(PGconn* c, const std::string& sql) { PQclear(Checked(c, sql)); }
std::string Text(PGconn* c, const std::string& sql) {
  PGresult* r = Checked(c, sql);
  const std::string value = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return value;
}
PGconn* Connect(const std::string& uri) {
  PGconn* c = PQconnectdb(uri.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string why = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot connect to the server: " + why);
  }
  return c;
}

// `uri` naming database `name` instead (postgresql://auth/db?params).
std::string WithDatabase(const std::string& uri, const std::string& name) {
  const std::size_t auth = uri.find("://") + 3;
  const std::size_t slash = uri.find('/', auth);
  const std::size_t query = uri.find('?', auth);
  const std::string head = uri.substr(0, std::min(slash, query));
  return head + "/" + name + (query == std::string::npos ? "" : uri.substr(query));
}

std::string& ServerCopy() {
  static std::string copy;
  return copy;
}
std::string& ServerSource() {
  static std::string source;
  return source;
}
void DropServerCopy() {
  try {
    PGconn* c = Connect(WithDatabase(ServerSource(), "postgres"));
    Exec(c, "DROP DATABASE IF EXISTS " + ServerCopy());
    PQfinish(c);
  } catch (...) {
  }
}

// A copy of the server's items database (CREATE DATABASE ... TEMPLATE),
// dropped when the process ends; its address.
std::string CopyOfServerDatabase(const std::string& uri) {
  PGconn* source = Connect(uri);
  const std::string name = Text(source, "SELECT current_database()");
  PQfinish(source);
  ServerSource() = uri;
  ServerCopy() = "bench_reprocess_" + std::to_string(::getpid());
  PGconn* c = Connect(WithDatabase(uri, "postgres"));
  Exec(c, "CREATE DATABASE " + ServerCopy() + " TEMPLATE \"" + name + "\"");
  PQfinish(c);
  std::atexit(DropServerCopy);
  return WithDatabase(uri, ServerCopy());
}

std::string ServerColumns(PGconn* c, const std::string& table, const std::string& skip,
                          const std::vector<std::pair<std::string, std::string>>& replaced,
                          bool expressions) {
  const std::size_t dot = table.find('.');
  PGresult* r = Checked(c, "SELECT column_name FROM information_schema.columns WHERE table_schema = '" +
                               table.substr(0, dot) + "' AND table_name = '" + table.substr(dot + 1) +
                               "' ORDER BY ordinal_position");
  std::string list;
  for (int i = 0; i < PQntuples(r); ++i) {
    const std::string col = PQgetvalue(r, i, 0);
    if (col == skip) continue;
    std::string value = "o." + col;
    for (const auto& rep : replaced)
      if (rep.first == col) value = rep.second;
    list += ", " + (expressions ? value : col);
  }
  PQclear(r);
  return list;
}

// Shape() on the server: the same invoices and items, in its SQL.
Workload ShapeServer(PGconn* c) {
  Workload w;
  w.regra = Text(c,
                 "SELECT id_parametro_imp_ent_icms FROM kovra_mat.item_entrada WHERE "
                 "id_parametro_imp_ent_icms IS NOT NULL GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1");
  Exec(c, "CREATE TEMP TABLE fonte AS SELECT row_number() OVER (ORDER BY nota) - 1 k, nota, modelo, "
          "(SELECT max(sequencial_nota_entrada) FROM kovra_mat.nota_entrada) + row_number() OVER "
          "(ORDER BY nota) nova FROM (SELECT i.sequencial_nota_entrada nota, min(i.sequencial_item_entrada) "
          "modelo FROM kovra_mat.item_entrada i WHERE i.id_parametro_imp_ent_icms = " + w.regra +
          " GROUP BY 1 ORDER BY 1 DESC LIMIT " + std::to_string(kNotas) + ") s");
  w.primeiro_dia = Text(c, "SELECT to_char(date_trunc('day', max(data_entrada)) + interval '1 day', "
                           "'YYYY-MM-DD') FROM kovra_mat.nota_entrada");
  const std::string dia = "('" + w.primeiro_dia + "'::timestamp + f.k * interval '5 minutes')";
  Exec(c, "BEGIN");
  Exec(c, "INSERT INTO kovra_mat.nota_entrada (sequencial_nota_entrada" +
              ServerColumns(c, "kovra_mat.nota_entrada", "sequencial_nota_entrada", {}, false) +
              ") SELECT f.nova" +
              ServerColumns(c, "kovra_mat.nota_entrada", "sequencial_nota_entrada",
                            {{"nota_entrada", "900000 + f.k"},
                             {"data_entrada", dia},
                             {"data_emissao", dia},
                             {"data_criacao", dia}},
                            true) +
              " FROM fonte f JOIN kovra_mat.nota_entrada o ON o.sequencial_nota_entrada = f.nota");
  Exec(c, "INSERT INTO kovra_mat.item_entrada (sequencial_item_entrada" +
              ServerColumns(c, "kovra_mat.item_entrada", "sequencial_item_entrada", {}, false) +
              ") SELECT (SELECT max(sequencial_item_entrada) FROM kovra_mat.item_entrada) + 1 + f.k * " +
              std::to_string(kItensPorNota) + " + n.n" +
              ServerColumns(c, "kovra_mat.item_entrada", "sequencial_item_entrada",
                            {{"sequencial_nota_entrada", "f.nova"}}, true) +
              " FROM fonte f CROSS JOIN generate_series(0, " + std::to_string(kItensPorNota - 1) +
              ") n(n) JOIN kovra_mat.item_entrada o ON o.sequencial_item_entrada = f.modelo ORDER BY f.k, n.n");
  Exec(c, "UPDATE kovra_fis.periodo_contabil SET situacao = 'A'");
  Exec(c, "COMMIT");
  Exec(c, "DROP TABLE fonte");
  Exec(c, "ANALYZE");
  return w;
}

// The longest time between two paints of the progress bar once its value
// first moved (the start timer's second before the work is not a gap).
class PaintGaps : public QObject {
 public:
  double longest_ms = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* bar = static_cast<QProgressBar*>(watched);
      if (bar->value() > bar->minimum()) {
        if (last_.isValid()) longest_ms = std::max(longest_ms, last_.nsecsElapsed() / 1e6);
        last_.start();
      }
    }
    return false;
  }

 private:
  QElapsedTimer last_;
};

void BM_Reprocess_10000Items(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  const char* given = std::getenv("ERP_BENCH_ITEMS_DB");
  const bool server = given != nullptr && bench::IsServerAddress(given);
  const std::string path = server ? CopyOfServerDatabase(given) : CopyOfDatabase();
  Workload work;
  if (server) {
    PGconn* raw = Connect(path);
    work = ShapeServer(raw);
    PQfinish(raw);
  } else {
    sqlite3* raw = bench::OpenDatabase(path);
    work = Shape(raw);
    bench::CloseDatabase(raw);
  }
  library::Startup();
  auto host = std::make_unique<bench::HostSession>(path);
  const db::DateTime dia = *db::DateTime::ParseCanonical(work.primeiro_dia + " 00:00:00");

  int selecionados = 0, gravados = 0, notas = 0, relacionados = 0;
  double reprocess_s = 0, total_s = 0, max_gap_ms = 0, rule_ms = 0;
  {
    ui::ScriptedInteraction script;
    ui::InteractionScope scope(script);
    auto w = std::make_unique<TF_Parametros_Imposto_Entrada>();
    w->show();
    for (auto _ : state) {
      db::Query& q = w->Dados().Regras(Tax::ICMS);
      if (!q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(std::stod(work.regra))))
        throw std::runtime_error("rule " + work.regra + " not listed");
      bench::EditIcmsRate(*w);
      relacionados =
          taxrules::ContaItensRelacionados(Tax::ICMS, q, std::stod(work.regra)).itens;

      QElapsedTimer relogio;
      PaintGaps pinturas;
      script.ExpectWarning(
          QString::fromUtf8("A regra de ICMS possui ") + QString::number(relacionados) +
              QString::fromUtf8(" documentos relacionados.\n\nDeseja revisar o impacto dessas "
                                "alterações e definir as ações desejadas?"),
          ui::Buttons::YesNo, ui::Result::Yes);
      script.ExpectModal("F_Parametros_Imposto_Entrada_AlteracaoOpcoes")
          .Click("rbAplicarAlteracaoPartirDocumento")
          .Run([&](QWidget* d) {
            widgets::BandedGrid* g = static_cast<Dialog*>(d)->view_ItensEntrada;
            for (int i = 0; i < g->ViewRowCount(); ++i) {
              if (g->RowValue(i, "DATA_ENTRADA").AsDateTime().DateOnly() == dia) {
                g->SetFocusedRow(i);
                g->ToggleCheck(i, g->ColumnOfField("SELECIONADO"));
                break;
              }
            }
            selecionados = static_cast<Dialog*>(d)->CountSelecaoItens();
            script.ExpectConfirmation(
                QString::fromUtf8("Deseja criar cópia da regra com início de vigência em ") +
                    QString::fromStdString(dia.ToDateString()) + " e reprocessar os " +
                    QString::number(selecionados) +
                    " documentos selecionados aplicando a nova regra?",
                ui::Buttons::YesNo, ui::Result::Yes);
            script.ExpectModal("F_Parametros_Imposto_Entrada_Reprocesso")
                .Run([&](QWidget* r) {
                  // The rule table is versioned before the window opens.
                  rule_ms = relogio.nsecsElapsed() / 1e6;
                  static_cast<Window*>(r)->ProgressBar->installEventFilter(&pinturas);
                })
                .WaitUntil(
                    "reprocessing done",
                    [](QWidget* r) { return static_cast<Window*>(r)->B_Sair->isEnabled(); },
                    600000)
                .Run([&](QWidget* r) {
                  reprocess_s = relogio.nsecsElapsed() / 1e9;
                  max_gap_ms = pinturas.longest_ms;
                  gravados = static_cast<Window*>(r)->ItensGravados();
                  notas = static_cast<Window*>(r)->NotasRecalculadas();
                })
                .Click("B_Sair");
          })
          .Click("btn_Processar")
          .Run([&](QWidget*) { relogio.start(); });
      // The timer starts at the confirmation's Yes: the last step of the
      // dialog runs right before the dialog closes and the action begins.
      QElapsedTimer tudo;
      tudo.start();
      try {
        w->VerificaImpactoAlteracao(Tax::ICMS);
      } catch (const db::Abort&) {
      }
      total_s = tudo.nsecsElapsed() / 1e9;
      if (!script.Failures().empty()) {
        std::string why;
        for (const auto& f : script.Failures()) why += f + "\n";
        state.SkipWithError(why.c_str());
        break;
      }
      if (q.Editing()) q.Cancel();
    }
    w.reset();
  }
  library::LibExit();
  library::Shutdown();
  host.reset();

  state.counters["related"] = relacionados;
  state.counters["selected"] = selecionados;
  state.counters["written"] = gravados;
  state.counters["invoices"] = notas;
  state.counters["rule_version_ms"] = rule_ms;
  state.counters["reprocess_s"] = reprocess_s;
  state.counters["check_total_s"] = total_s;
  state.counters["target_s"] = kTargetSeconds;
  state.counters["max_gap_ms"] = max_gap_ms;
  state.counters["target_gap_ms"] = kTargetGapMs;
}
// One run: it changes the copy it works on.
BENCHMARK(BM_Reprocess_10000Items)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
