// The server driver's figures: reading 100,000 rows of numbers, dates and
// texts through the data layer against a plain libpq loop over the same
// statement in the same run, and the cost of translating a statement.
//
// Server: KOVRA_BENCH_PG=<libpq URI> (a database where the schema
// bench_pg may be created), or else a throwaway server started here, as
// the tests start theirs.
// Re-open: the same query closed and read again in one process, the raw
// loop on the same connection in between. Promise: at most 1.3 times the
// raw loop. (First open in a fresh process: at most 1.5 times; the
// connection and the server's caches dominate there, see README.)
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/postgres/postgres_engine.h"
#include "platform/db/postgres/translator.h"
#include "platform/db/query.h"
#include "tests/support/pg_server.h"

namespace {

constexpr double kReopenTarget = 1.3;
constexpr int kRows = 100000;

const char* kStatement =
    "select r.id, r.uf_origem, r.uf_destino, r.aliquota, r.reducao, r.margem, r.data_inicial,"
    " r.data_final, r.descricao, r.cst, nvl(r.data_final, sysdate) fim, decode(r.tipo, 1, 'Revenda', 2,"
    " 'Consumo', 'Outros') tipo_descricao from bench_pg.regra r where r.id > :minimo order by r.id";

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string err = PQerrorMessage(c);
  PQclear(r);
  if (!ok) throw std::runtime_error(err + " in: " + sql);
}

// The server and a connection to the bench database, with the rows made once.
struct Bench {
  std::optional<testpg::Server> server;
  std::string uri;
  PGconn* conn = nullptr;

  Bench() {
    if (const char* env = std::getenv("KOVRA_BENCH_PG"); env && *env) {
      uri = env;
    } else {
      server.emplace();
      testpg::CreateDatabase(*server, "kovra_bench");
      uri = server->Uri("kovra_bench");
    }
    conn = db::postgres::Connect(uri);
    db::postgres::InstallCompat(conn);
    Exec(conn, "DROP SCHEMA IF EXISTS bench_pg CASCADE; CREATE SCHEMA bench_pg;"
               "CREATE TABLE bench_pg.regra(id numeric(10) PRIMARY KEY, uf_origem varchar(2), uf_destino varchar(2),"
               " aliquota numeric(5,2), reducao numeric(7,4), margem numeric(7,4), data_inicial timestamp(0),"
               " data_final timestamp(0), descricao varchar(60), cst varchar(3), tipo numeric(1));"
               "INSERT INTO bench_pg.regra SELECT g, (ARRAY['SP','RJ','MG','PR'])[g % 4 + 1], 'SP', (g % 19) + 0.5,"
               " (g % 7) * 1.25, CASE WHEN g % 3 = 0 THEN NULL ELSE 33.33 END,"
               " timestamp '2020-01-01' + (g % 1000) * interval '1 day',"
               " CASE WHEN g % 2 = 0 THEN NULL ELSE timestamp '2030-01-01' END,"
               " 'Regra de entrada número ' || g, lpad((g % 90)::text, 3, '0'), g % 3 FROM generate_series(1, " +
                   std::to_string(kRows) + ") g; ANALYZE bench_pg.regra;");
  }
  ~Bench() { PQfinish(conn); }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

// The same statement as the driver sends it, read value by value the way a
// C program would: numbers parsed, dates and texts taken as they come.
double RawFetch(PGconn* conn, const std::string& sql) {
  const char* values[1] = {"0"};
  PGresult* r = PQexecParams(conn, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string err = PQerrorMessage(conn);
    PQclear(r);
    throw std::runtime_error(err);
  }
  double checksum = 0;
  const int rows = PQntuples(r), cols = PQnfields(r);
  for (int i = 0; i < rows; ++i) {
    for (int c = 0; c < cols; ++c) {
      if (PQgetisnull(r, i, c)) continue;
      const char* v = PQgetvalue(r, i, c);
      const Oid type = PQftype(r, c);
      checksum += type == 1700 ? std::strtod(v, nullptr) : static_cast<double>(v[0]);
    }
  }
  PQclear(r);
  return checksum;
}

void BM_Reopen(benchmark::State& state) {
  Bench& b = Shared();
  db::Connection conn("Bench_Pg");
  conn.SetEngineFactory([](void* handle) -> std::unique_ptr<db::Engine> {
    return std::make_unique<db::postgres::PgEngine>(static_cast<PGconn*>(handle), false);
  });
  conn.AdoptHandle(b.conn);
  db::Query query;
  query.SetDatabaseName("Bench_Pg");
  query.SQL().SetText(kStatement);
  query.ParamByName("minimo").SetFloat(0);
  const std::string raw_sql = db::postgres::TranslateToText(kStatement, {});
  query.Open();  // first read of each side not counted
  query.Close();
  RawFetch(b.conn, raw_sql);
  double subject = 0, raw = 0;
  for (auto _ : state) {
    double start = CpuSeconds();
    query.Open();
    subject += CpuSeconds() - start;
    if (query.RecordCount() != kRows) state.SkipWithError("the query read a different number of rows");
    query.Close();
    state.PauseTiming();
    start = CpuSeconds();
    benchmark::DoNotOptimize(RawFetch(b.conn, raw_sql));
    raw += CpuSeconds() - start;
    state.ResumeTiming();
  }
  conn.ReleaseHandle();
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["rows"] = kRows;
  state.counters["raw_cpu_ms"] = raw / n * 1e3;
  state.counters["ratio_to_raw"] = raw > 0 ? subject / raw : 0;
  state.counters["target"] = kReopenTarget;
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Translating the statement, uncached (the engine caches by text).
void BM_Translate(benchmark::State& state) {
  const db::postgres::RoutineSet routines = {"KOVRA.PKG_KOVRA.GET_EMPRESA"};
  for (auto _ : state) benchmark::DoNotOptimize(db::postgres::Translate(kStatement, routines));
}
BENCHMARK(BM_Translate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
