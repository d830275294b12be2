/*
 * Sets up the PostgreSQL test environment for the server driver's tests. A process-wide Shared
 * object is built on the first call to Server or DatabaseUri. It creates the test database and
 * runs InstallCompat on it once. Each EngineTest::SetUp then opens a fresh connection and reruns
 * kObjects, which drops and recreates the three schemas so every test starts from the same rows.
 * It then fixes the session clock and user, and hands that connection to a PgEngine. A second
 * connection reads results back outside the engine's session, and Render turns collected rows into
 * strings that tests compare.
 */
#include "pg_test_db.h"

#include <stdexcept>

#include "platform/db/errors.h"

namespace db::postgres::testing {
namespace {

// Used both by Shared when creating the database and by DatabaseUri, so connections always reach
// the database that was set up.
constexpr const char* kDatabase = "kovra_driver_test";

// PQexec takes several semicolon-separated commands in one string, so the whole kObjects script
// goes through a single call. Both command and row-returning results count as success. Any other
// status, including the fatal status libpq reports for a null result, throws runtime_error with
// the failing text appended.
void Plain(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  const std::string err = PQerrorMessage(c);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(err + " in: " + sql);
}

// Every call makes a new connection, and the DatabaseUri call starts the shared server first if no
// test has yet.
PGconn* Open() {
  PGconn* c = Connect(DatabaseUri());
  return c;
}

// The objects of the embedded driver's test database, in PostgreSQL form:
// DATE columns are timestamp(0), NUMBER numeric, VARCHAR2 varchar; the
// package routines are functions named "package.routine" in their schema.
constexpr const char* kObjects = R"SQL(
DROP SCHEMA IF EXISTS kovra, kovra_fis, kovra_mat CASCADE;
CREATE SCHEMA kovra; CREATE SCHEMA kovra_fis; CREATE SCHEMA kovra_mat;
CREATE VIEW kovra.dual AS SELECT 'X'::varchar(1) AS dummy;
CREATE SEQUENCE kovra_fis.sq_parametro_ent_piscofins START 42;
CREATE TABLE kovra.kovra_session(name varchar(60) NOT NULL, c_value varchar(255), n_value numeric);
INSERT INTO kovra.kovra_session VALUES ('*BDE*LANGUAGE', '1', 2), ('*BDE*USER NAME', 'ana', 1),
  ('XY*BDE*', 'no', 0), ('*bde*lower', 'no', 3);
CREATE TABLE kovra_fis.inconsistencia_contabilizacao(id serial PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE kovra_fis.configuracao(inicio_imposto_entrada_auto timestamp(0));
INSERT INTO kovra_fis.configuracao VALUES ('2024-01-01 00:00:00');
CREATE TABLE kovra_fis.parametro_imp_ent_icms(sequencial numeric(10) PRIMARY KEY, uf_origem varchar(2) NOT NULL,
  id_classificacao_fiscal numeric, aliquota numeric(5,2), data_inicial timestamp(0), data_final timestamp(0));
INSERT INTO kovra_fis.parametro_imp_ent_icms VALUES
  (1, 'SP', 10, 18, '2024-02-01 00:00:00', '2024-02-29 00:00:00'),
  (2, 'SP', NULL, 12, '2024-03-01 00:00:00', NULL),
  (3, 'RJ', 20, 7, NULL, NULL);
CREATE TABLE kovra_mat.nota_entrada(sequencial_nota numeric PRIMARY KEY, cnpj varchar(14));
INSERT INTO kovra_mat.nota_entrada VALUES (7, '01234567000189');
CREATE TABLE kovra_mat.item_entrada(sequencial_nota numeric NOT NULL REFERENCES kovra_mat.nota_entrada,
  item numeric NOT NULL, valor numeric, valor_icms numeric, PRIMARY KEY (sequencial_nota, item));
INSERT INTO kovra_mat.item_entrada VALUES (7, 1, 100, NULL), (7, 2, 50, NULL);
CREATE TABLE kovra_fis.cst(codigo_situacao_tributaria varchar(3), descricao varchar(40));
INSERT INTO kovra_fis.cst VALUES ('000', 'Tributada integralmente'), ('060', 'ICMS cobrado anteriormente');
CREATE TABLE kovra_mat.produto(nome varchar(40), uf varchar(2));
INSERT INTO kovra_mat.produto VALUES ('Zinco', 'PA'), ('Bebida', NULL), ('Ácido', 'PR'), ('abacate', 'PB'),
  ('Paraná', 'PR'), ('Pará', 'PA'), ('Paraíba', 'PB');

CREATE FUNCTION kovra."pkg_kovra.get_empresa"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('kovra_test.empresa', true), ''), '0')::numeric $$;
CREATE FUNCTION kovra."pkg_kovra.set_empresa"(p numeric) RETURNS void LANGUAGE sql AS $$
  SELECT set_config('kovra_test.empresa', p::text, false) $$;
CREATE FUNCTION kovra.set_nls_parameters() RETURNS void LANGUAGE sql AS $$
  SELECT set_config('kovra_test.nls_calls',
    (coalesce(nullif(current_setting('kovra_test.nls_calls', true), ''), '0')::int + 1)::text, false) $$;
CREATE FUNCTION kovra."pkg_kovra.get_no_insert"() RETURNS numeric LANGUAGE sql AS $$ SELECT NULL::numeric $$;
CREATE FUNCTION kovra."pkg_kovra.get_no_update"() RETURNS numeric LANGUAGE sql AS $$ SELECT 1::numeric $$;
CREATE FUNCTION kovra."pkg_kovra.get_no_delete"() RETURNS numeric LANGUAGE sql AS $$ SELECT 0::numeric $$;
CREATE FUNCTION kovra."pkg_erro.mensagem_erro"(m text) RETURNS text LANGUAGE sql AS $$ SELECT 'Mensagem: ' || m $$;
CREATE FUNCTION kovra_fis."pkg_inconsistencia_contabil.grava_inconsistencia"() RETURNS void LANGUAGE sql AS $$
  INSERT INTO kovra_fis.inconsistencia_contabilizacao(descricao) VALUES ('conta sem contrapartida') $$;
CREATE FUNCTION kovra_fis."pkg_inconsistencia_contabil.zera_inconsistencia"() RETURNS void LANGUAGE sql AS $$ $$;
CREATE FUNCTION kovra_mat."pkg_tributacao_entrada.gera_tributacao_item"(n numeric) RETURNS void LANGUAGE sql AS $$
  UPDATE kovra_mat.item_entrada SET valor_icms = valor * 0.18 WHERE sequencial_nota = n $$;
-- Writes, then fails: its own error text must pass through unchanged.
CREATE FUNCTION kovra."pkg_teste.falha"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kovra_fis.inconsistencia_contabilizacao(descricao) VALUES ('parcial');
  RAISE EXCEPTION 'ORA-20001: Falha proposital';
END $$;
CREATE OR REPLACE FUNCTION public.ora_set_role(role text, password text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF role <> 'R_FISCAL' THEN RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', role; END IF;
  IF password IS DISTINCT FROM 'segredo' THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role';
  END IF;
END $$;
)SQL";

// The server starts with the first test that needs it and stops when the
// process ends.
struct Shared {
  // Destroyed with the function-static Shared at process exit, which is what stops the server
  // after the last test.
  testpg::Server server;
  // The try/catch closes the connection before rethrowing so a failed install does not leak it. If
  // this constructor throws, the static in Instance stays uninitialized and the next call tries
  // again.
  Shared() {
    testpg::CreateDatabase(server, kDatabase);
    PGconn* c = Connect(server.Uri(kDatabase));
    try {
      InstallCompat(c);
    } catch (...) {
      PQfinish(c);
      throw;
    }
    PQfinish(c);
  }
};

// A function-local static is built on the first call only, with thread-safe initialization, so
// tests that never touch the server never start it.
Shared& Instance() {
  static Shared shared;
  return shared;
}

}  // namespace

// Both accessors go through Instance, so either one may be what starts the server.
const testpg::Server& Server() { return Instance().server; }
std::string DatabaseUri() { return Instance().server.Uri(kDatabase); }

// Integers go through to_string, so every digit is kept, and Float goes through
// Variant::FormatNumber. Text is returned unquoted, so a text value "NULL" renders the same as a
// null. The final "?" is reached only for a type value outside the enumerators.
std::string Render(const Variant& v) {
  switch (v.type()) {
    case VarType::Null: return "NULL";
    case VarType::Integer: return std::to_string(*v.integer());
    case VarType::Float: return Variant::FormatNumber(*v.real());
    case VarType::Text: return *v.text();
    case VarType::DateTime: return v.date()->ToCanonical();
  }
  return "?";
}

// Column names are joined with commas, then ":", then each row is prefixed by a space (first row)
// or "; " (later rows). For example, columns A,B with rows (1,x) and (2,null) give "A,B: 1,x;
// 2,NULL". A result with no rows ends at "A,B:" with no trailing space.
std::string Render(const CollectSink& s) {
  std::string out;
  for (std::size_t i = 0; i < s.columns.size(); ++i) out += (i ? "," : "") + s.columns[i].name;
  out += ":";
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    out += r ? "; " : " ";
    for (std::size_t c = 0; c < s.rows[r].size(); ++c) out += (c ? "," : "") + Render(s.rows[r][c]);
  }
  return out;
}

// Passed to SetSessionClock in every SetUp, so date arithmetic in the statements gives the same
// answer on every run.
DateTime TestNow() { return DateTime::FromParts(2024, 3, 15, 10, 20, 30); }

// The objects are recreated on the new connection before anything else, so writes, the sequence
// (restarting at 42) and the serial ids never carry over between tests. The script's helper
// functions store their values with session-level set_config, so a fresh connection also starts
// them empty (get_empresa reads 0, and the nls_calls counter reads 0).
void EngineTest::SetUp() {
  conn = Open();
  Plain(conn, kObjects);
  SetSessionClock(conn, TestNow());
  SetSessionUser(conn, "KOVRA");
  other = Open();
  engine = std::make_unique<PgEngine>(conn, false);
}

// The engine is destroyed before the connection it was given is closed, so it never holds a
// finished PGconn.
void EngineTest::TearDown() {
  engine.reset();
  PQfinish(other);
  PQfinish(conn);
}

// A DatabaseError becomes "ERR " plus its message, so failures compare as strings in the same case
// tables as results. Other exceptions still propagate.
std::string EngineTest::Run(const std::string& sql, const Params& params) {
  CollectSink sink;
  try {
    engine->Execute(sql, params, &sink);
  } catch (const DatabaseError& e) {
    return std::string("ERR ") + e.what();
  }
  return Render(sink);
}

// Runs without a sink and returns the bare message, with no "ERR" prefix. When the statement
// succeeds it returns "no error", so the assertion fails with a readable value.
std::string EngineTest::ErrorOf(const std::string& sql, const Params& params) {
  try {
    engine->Execute(sql, params, nullptr);
  } catch (const DatabaseError& e) {
    return e.what();
  }
  return "no error";
}

// Uses the other connection, so it sees only what conn's session has committed. Only a
// row-returning status is accepted; a plain command throws. An empty result gives "" while a null
// first cell gives "NULL".
std::string EngineTest::Scalar(const std::string& sql) {
  PGresult* r = PQexec(other, sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string err = PQerrorMessage(other);
    PQclear(r);
    throw std::runtime_error(err + " in: " + sql);
  }
  const std::string v = PQntuples(r) == 0 ? "" : PQgetisnull(r, 0, 0) ? "NULL" : PQgetvalue(r, 0, 0);
  PQclear(r);
  return v;
}

// Runs on conn itself, so it shares the engine's session settings and any transaction the engine
// has open.
void EngineTest::Raw(const std::string& sql) { Plain(conn, sql); }

}  // namespace db::postgres::testing
