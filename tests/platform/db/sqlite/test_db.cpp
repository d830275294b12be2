/*
 * Builds the in-memory database behind EngineTest. It installs the compat functions with a fixed
 * clock and user, creates host-style tables named as quoted schema-qualified strings, and adds one
 * sequence row. Fake host routines are registered as SQL functions whose user data is the TestDb,
 * so routines such as SET_EMPRESA keep session state in its public fields. Render and Make turn
 * driver results and test inputs into the forms the tests compare, while Run and ErrorOf catch
 * DatabaseError and return its text. EngineTest declares db before engine, so the database is
 * opened before the engine is made on its handle and is destroyed after it.
 */
#include "test_db.h"

#include <stdexcept>

#include "platform/db/errors.h"
#include "tests/support/sql_text.h"

namespace db::sqlite::testing {
namespace {

// Recovers the TestDb that was passed as user data when each routine was registered in the
// constructor (the `this` given to sqlite3_create_function_v2).
TestDb& Self(sqlite3_context* ctx) { return *static_cast<TestDb*>(sqlite3_user_data(ctx)); }

// Runs SQL on the same connection the function was called on. On failure it makes the SQL error
// the function's result, using SQLite's message or "failed", and frees that message. It then
// returns false so the caller sets no other result over it.
bool RunInside(sqlite3_context* ctx, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(sqlite3_context_db_handle(ctx), sql, nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_result_error(ctx, err ? err : "failed", -1);
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Reads back whatever SetEmpresa last stored on this TestDb, or 0 before any call, always as a
// double.
void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, Self(ctx).empresa);
}
void SetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Self(ctx).empresa = sqlite3_value_double(argv[0]);
  sqlite3_result_null(ctx);
}
// Only counts how often it was called, so a test can check through nls_calls that a block reached
// it.
void SetNls(sqlite3_context* ctx, int, sqlite3_value**) {
  ++Self(ctx).nls_calls;
  sqlite3_result_null(ctx);
}
// The three GET_NO_* routines give fixed answers: NULL, 1 and 0. A NULL answer lets NVL around the
// call be seen at work.
void NoInsert(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }
void NoUpdate(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); }
void NoDelete(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 0); }
// A NULL argument is read as empty text, giving "Mensagem: ". SQLITE_TRANSIENT makes SQLite copy
// the text, because s is destroyed when the function returns.
void MensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string s = "Mensagem: ";
  s += reinterpret_cast<const char*>(sqlite3_value_text(argv[0]) ? sqlite3_value_text(argv[0])
                                                                 : reinterpret_cast<const unsigned char*>(""));
  sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
}
// Writes one row into INCONSISTENCIA_CONTABILIZACAO, then answers NULL. If the insert fails, the
// result stays the error that RunInside set.
void GravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
  if (RunInside(ctx,
                "INSERT INTO \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\"(DESCRICAO) "
                "VALUES ('conta sem contrapartida')"))
    sqlite3_result_null(ctx);
}
void ZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }
// Sets VALOR_ICMS to 18% of VALOR on every item of the note passed in. With the seed rows, note 7
// gets 18 for item 1 (VALOR 100) and 9 for item 2 (VALOR 50). The argument is bound with its own
// SQLite type, and any step result other than SQLITE_DONE is returned as the connection's error
// message.
void GeraTributacaoItem(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3* db = sqlite3_context_db_handle(ctx);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET VALOR_ICMS = VALOR * 0.18 "
                     "WHERE SEQUENCIAL_NOTA = ?1",
                     -1, &st, nullptr);
  sqlite3_bind_value(st, 1, argv[0]);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
  } else {
    sqlite3_result_null(ctx);
  }
}
// Writes, then fails: its own error text must pass through unchanged.
void Falha(sqlite3_context* ctx, int, sqlite3_value**) {
  // A failing insert returns early, leaving RunInside's error as the result. Otherwise the
  // ORA-20001 text becomes the error after the 'parcial' row has already been written.
  if (!RunInside(ctx, "INSERT INTO \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\"(DESCRICAO) VALUES ('parcial')"))
    return;
  sqlite3_result_error(ctx, "ORA-20001: Falha proposital", -1);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

}  // namespace

// Integers keep every digit, floats go through Variant::FormatNumber, dates through ToCanonical,
// and NULL renders as testsql::kNull. The final "?" is reached only for a type outside the listed
// cases.
std::string Render(const Variant& v) {
  switch (v.type()) {
    case VarType::Null: return testsql::kNull;
    case VarType::Integer: return std::to_string(*v.integer());
    case VarType::Float: return Variant::FormatNumber(*v.real());
    case VarType::Text: return *v.text();
    case VarType::DateTime: return v.date()->ToCanonical();
  }
  return "?";
}

// Column names are joined by commas and followed by a colon, then each row is prefixed by a space
// (first) or "; " (later). Columns A,B with rows (1,x) and (2,y) give "A,B: 1,x; 2,y". Columns
// with no rows give just "A,B:".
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

// A DateTime goes through SetDateTime so the parameter is bound as a date; every other type goes
// through SetValue. Parameters are added in the order given.
Params Make(std::initializer_list<Bind> binds) {
  Params p;
  for (const auto& b : binds) {
    Param& x = p.Add(b.name);
    if (b.value.type() == VarType::DateTime) {
      x.SetDateTime(*b.value.date());
    } else {
      x.SetValue(b.value);
    }
  }
  return p;
}

// Only DatabaseError is turned into "ERR " plus its text; any other exception still propagates to
// the test.
std::string EngineTest::Run(const std::string& sql, const Params& params) {
  CollectSink sink;
  try {
    engine.Execute(sql, params, &sink);
  } catch (const DatabaseError& e) {
    return std::string("ERR ") + e.what();
  }
  return Render(sink);
}

// Returns the bare error text, without Run's "ERR " prefix, or "no error" when the statement runs.
std::string EngineTest::ErrorOf(const std::string& sql, const Params& params) {
  try {
    engine.Execute(sql, params, nullptr);
  } catch (const DatabaseError& e) {
    return e.what();
  }
  return "no error";
}

// Every date the tests expect from the server clock is derived from this one value.
DateTime TestNow() { return DateTime::FromParts(2024, 3, 15, 10, 20, 30); }

// Throws std::runtime_error if the in-memory database cannot be opened. The clock option makes the
// compat layer see TestNow() as the current time, and the user option makes it see "KOVRA" as the
// session user.
TestDb::TestDb() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open");
  CompatOptions options;
  options.clock = [] { return TestNow(); };
  options.user = "KOVRA";
  InstallCompat(db_, options);
  // A DATE column's check accepts NULL or 19-character text that datetime() returns unchanged. For
  // example, '2024-02-01 00:00:00' passes, while '2024-02-01' fails on length.
  const char* kDate =
      " DATE CHECK (%s IS NULL OR (typeof(%s)='text' AND length(%s)=19 AND datetime(%s) IS %s))";
  // Substitutes the column name into all five %s places. snprintf cuts off a result longer than
  // the 400-byte buffer instead of overflowing it.
  auto date_col = [&](const char* name) {
    char buf[400];
    std::snprintf(buf, sizeof buf, kDate, name, name, name, name, name);
    return std::string(name) + buf;
  };
  Raw("CREATE VIEW DUAL AS SELECT 'X' AS DUMMY");
  Raw("CREATE VIEW \"KOVRA.DUAL\" AS SELECT 'X' AS DUMMY");
  Raw("CREATE TABLE ORA_SEQUENCES(name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, "
      "increment_by INTEGER NOT NULL DEFAULT 1)");
  // last_value starts at 41 and increment_by defaults to 1, so the first NEXTVAL of this sequence
  // returns 42.
  Raw("INSERT INTO ORA_SEQUENCES(name, last_value) VALUES ('KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS', 41)");
  Raw("CREATE TABLE \"KOVRA.KOVRA_SESSION\"(NAME VARCHAR2(60) NOT NULL, C_VALUE VARCHAR2(255), "
      "N_VALUE NUMBER)");
  // Two rows start with '*BDE*' in upper case; the other two have the marker later in the name or
  // in lower case, giving filters on the session table rows that differ only there.
  Raw("INSERT INTO \"KOVRA.KOVRA_SESSION\" VALUES ('*BDE*LANGUAGE', '1', 2), "
      "('*BDE*USER NAME', 'ana', 1), ('XY*BDE*', 'no', 0), ('*bde*lower', 'no', 3)");
  Raw("CREATE TABLE \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\"(ID INTEGER PRIMARY KEY, "
      "DESCRICAO VARCHAR2(100) NOT NULL)");
  Raw("CREATE TABLE \"KOVRA_FIS.CONFIGURACAO\"(" + date_col("INICIO_IMPOSTO_ENTRADA_AUTO") + ")");
  Raw("INSERT INTO \"KOVRA_FIS.CONFIGURACAO\" VALUES ('2024-01-01 00:00:00')");
  Raw("CREATE TABLE \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"(SEQUENCIAL NUMBER(10) PRIMARY KEY, "
      "UF_ORIGEM VARCHAR2(2) NOT NULL, ID_CLASSIFICACAO_FISCAL NUMBER, ALIQUOTA NUMBER(5,2), " +
      date_col("DATA_INICIAL") + ", " + date_col("DATA_FINAL") + ")");
  // Row 2 is open-ended (DATA_FINAL NULL) and row 3 has no dates at all, so updates and NULL
  // handling of dates have rows to act on.
  Raw("INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" VALUES "
      "(1, 'SP', 10, 18, '2024-02-01 00:00:00', '2024-02-29 00:00:00'), "
      "(2, 'SP', NULL, 12, '2024-03-01 00:00:00', NULL), "
      "(3, 'RJ', 20, 7, NULL, NULL)");
  Raw("CREATE TABLE \"KOVRA_MAT.NOTA_ENTRADA\"(SEQUENCIAL_NOTA NUMBER PRIMARY KEY, "
      "CNPJ VARCHAR2(14))");
  Raw("INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" VALUES (7, '01234567000189')");
  Raw("CREATE TABLE \"KOVRA_MAT.ITEM_ENTRADA\"(SEQUENCIAL_NOTA NUMBER NOT NULL "
      "REFERENCES \"KOVRA_MAT.NOTA_ENTRADA\"(SEQUENCIAL_NOTA), ITEM NUMBER NOT NULL, "
      "VALOR NUMBER, VALOR_ICMS NUMBER, PRIMARY KEY (SEQUENCIAL_NOTA, ITEM))");
  Raw("INSERT INTO \"KOVRA_MAT.ITEM_ENTRADA\" VALUES (7, 1, 100, NULL), (7, 2, 50, NULL)");
  // Enabled only after the seed inserts, so from here on every ITEM_ENTRADA row written must name
  // an existing NOTA_ENTRADA.
  Raw("PRAGMA foreign_keys = ON");

  struct Routine {
    const char* name;
    int args;
    Fn fn;
  };
  // Each name matches the quoted routine name the translator emits, and the argument count is
  // fixed per routine.
  const Routine routines[] = {
      {"KOVRA.PKG_KOVRA.GET_EMPRESA", 0, GetEmpresa},
      {"KOVRA.PKG_KOVRA.SET_EMPRESA", 1, SetEmpresa},
      {"KOVRA.SET_NLS_PARAMETERS", 0, SetNls},
      {"KOVRA.PKG_KOVRA.GET_NO_INSERT", 0, NoInsert},
      {"KOVRA.PKG_KOVRA.GET_NO_UPDATE", 0, NoUpdate},
      {"KOVRA.PKG_KOVRA.GET_NO_DELETE", 0, NoDelete},
      {"KOVRA.PKG_ERRO.MENSAGEM_ERRO", 1, MensagemErro},
      {"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, GravaInconsistencia},
      {"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, ZeraInconsistencia},
      {"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM", 1, GeraTributacaoItem},
      {"KOVRA.PKG_TESTE.FALHA", 0, Falha},
  };
  // Each routine gets this TestDb as user data, which Self reads back when the function runs.
  for (const auto& r : routines)
    sqlite3_create_function_v2(db_, r.name, r.args, SQLITE_UTF8, this, r.fn, nullptr, nullptr, nullptr);
}

// Closes the connection.
TestDb::~TestDb() { sqlite3_close(db_); }

// Throws std::runtime_error carrying SQLite's message (or "?") and the failing SQL, after freeing
// the message.
void TestDb::Raw(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(msg + " in: " + sql);
  }
}

// A failed query throws with its error and SQL; otherwise the result is testsql::Scalar of the
// rows.
std::string TestDb::Scalar(const std::string& sql) {
  const testsql::Result r = testsql::Run(db_, sql);
  if (!r.ok) throw std::runtime_error(r.error + " in: " + sql);
  return testsql::Scalar(r);
}

}  // namespace db::sqlite::testing
