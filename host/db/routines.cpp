// Host routines registered on every connection of the host database, under
// their full dotted upper-case names.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "host/db/host_config.h"
#include "host/db/rule_choice.h"
#include "host/db/routines_internal.h"
#include "host/db/sha256.h"
#include "host/db/sql_util.h"
#include "platform/db/text.h"

namespace hostdb {
namespace {

// This mutex guards the registry map. NewState, FindState and ~ConnState take it before every
// access.
std::mutex g_registry_mutex;
// The map is allocated once and never freed, so it stays valid however late a ConnState is
// destroyed. It holds weak_ptrs, so the registry alone never keeps a state alive.
std::map<sqlite3*, std::weak_ptr<ConnState>>& Registry() {
  static auto* registry = new std::map<sqlite3*, std::weak_ptr<ConnState>>;
  return *registry;
}

using Holder = std::shared_ptr<ConnState>;

// SQLite calls this when a registered function is dropped. Deleting the heap shared_ptr releases
// one reference; the last release destroys the ConnState.
void DestroyHolder(void* p) { delete static_cast<Holder*>(p); }

// The byte count is read after the text, so the string keeps its full length even with embedded
// NUL bytes. A SQL NULL yields an empty string.
std::string ArgText(sqlite3_value* v) {
  const auto* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_value_bytes(v)))
           : std::string();
}

// sqlite3_value_numeric_type applies numeric affinity, so the text '12' counts as a number.
// Non-numeric text, blobs and NULL return false and leave out untouched.
bool ArgNumber(sqlite3_value* v, double& out) {
  switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      out = sqlite3_value_double(v);
      return true;
    default:
      return false;
  }
}

// The explicit length is passed, so SQLite copies exactly the string's bytes.
void Error(sqlite3_context* ctx, const std::string& text) {
  sqlite3_result_error(ctx, text.c_str(), static_cast<int>(text.size()));
}

// SQLITE_TRANSIENT makes SQLite copy the text, because the std::string may be gone once this
// returns.
void Text(sqlite3_context* ctx, const std::string& text) {
  sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// ---- KOVRA ----

void SetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
  // This only records that the call was made; its arguments are ignored.
  ConnState& st = StateOf(ctx);
  std::lock_guard lock(st.mutex);
  st.nls_set = true;
  sqlite3_result_null(ctx);
}

// NULL clears the company. A number is rounded to the nearest integer (12.6 becomes 13).
// Non-numeric text raises ORA-06502 and leaves the session unchanged.
void SetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ConnState& st = StateOf(ctx);
  double code = 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    std::lock_guard lock(st.mutex);
    st.empresa.reset();
  } else if (ArgNumber(argv[0], code)) {
    std::lock_guard lock(st.mutex);
    st.empresa = static_cast<std::int64_t>(std::llround(code));
  } else {
    return Error(ctx, "ORA-06502: PL/SQL: numeric or value error: character to number "
                      "conversion error");
  }
  sqlite3_result_null(ctx);
}

// This returns NULL until SetEmpresa stores a value, or after it stores NULL.
void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
  ConnState& st = StateOf(ctx);
  std::lock_guard lock(st.mutex);
  if (st.empresa)
    sqlite3_result_int64(ctx, *st.empresa);
  else
    sqlite3_result_null(ctx);
}

// 1 when the session's user lacks the right; null for a user without a row.
void GetNoRight(sqlite3_context* ctx, const char* column) {
  // The column name is spliced into the SQL. Only the three fixed literals below are ever passed.
  // A missing row or a NULL column gives NULL; any value other than 1 gives 0, so 2 yields 0.
  ConnState& st = StateOf(ctx);
  try {
    Stmt s(st.db, std::string("SELECT ") + column +
                      " FROM \"KOVRA.USUARIO_DIREITO\" WHERE USUARIO = ?");
    s.Bind(1, st.User());
    if (s.Step() && !s.IsNull(0))
      sqlite3_result_int64(ctx, s.Int(0) == 1 ? 1 : 0);
    else
      sqlite3_result_null(ctx);
  } catch (const HostError& e) {
    Error(ctx, e.what());
  }
}
// The three wrappers differ only in which column of KOVRA.USUARIO_DIREITO they read.
void GetNoInsert(sqlite3_context* ctx, int, sqlite3_value**) { GetNoRight(ctx, "NO_INSERT"); }
void GetNoUpdate(sqlite3_context* ctx, int, sqlite3_value**) { GetNoRight(ctx, "NO_UPDATE"); }
void GetNoDelete(sqlite3_context* ctx, int, sqlite3_value**) { GetNoRight(ctx, "NO_DELETE"); }

// After the length check, every byte pair is visited wherever the first difference lies. Only a
// length mismatch returns early.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// SET ROLE <role> IDENTIFIED BY <password>. The password never appears in
// an error text.
void OraSetRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The role is upper-cased before lookup, so 'admin' finds the row for ADMIN. The session role is
  // stored only after the hash matches, so any error leaves the previous role in place.
  ConnState& st = StateOf(ctx);
  std::string role = ArgText(argv[0]);
  role = db::AsciiUpper(role);
  const std::string password = ArgText(argv[1]);
  try {
    Stmt s(st.db, "SELECT SALT, SENHA_SHA256 FROM \"KOVRA.PAPEL_BANCO\" WHERE PAPEL = ?");
    s.Bind(1, role);
    if (!s.Step()) return Error(ctx, "ORA-01919: role '" + role + "' does not exist");
    // An empty password is refused before hashing, and it gets the same ORA-01979 text as a wrong
    // one. The stored hash is the hex SHA-256 of salt plus password.
    if (password.empty() || !SameText(PasswordHash(s.Text(0), password), s.Text(1)))
      return Error(ctx, "ORA-01979: missing or invalid password for role '" + role + "'");
  } catch (const HostError& e) {
    return Error(ctx, e.what());
  }
  std::lock_guard lock(st.mutex);
  st.role = role;
  sqlite3_result_null(ctx);
}

void MensagemErroFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL code returns NULL rather than calling MensagemErro with an empty string.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  Text(ctx, MensagemErro(ArgText(argv[0])));
}

// ---- KOVRA_FIS: on-line accounting ----

// Refuses a change to an invoice (or its items) of a closed accounting
// period, recording the inconsistency first: the record is session state, so
// it survives the rollback of the refused statement.
void VerificaNotaEntrada(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ConnState& st = StateOf(ctx);
  // The result is set to NULL first, so every early return yields NULL. A later Error overrides
  // it.
  sqlite3_result_null(ctx);
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  try {
    Stmt s(st.db,
           "SELECT N.CODIGO_EMPRESA, N.DATA_ENTRADA, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, "
           "CAST(strftime('%Y', N.DATA_ENTRADA) AS INTEGER), "
           "CAST(strftime('%m', N.DATA_ENTRADA) AS INTEGER) "
           "FROM \"KOVRA_MAT.NOTA_ENTRADA\" N JOIN \"KOVRA_FIS.PERIODO_CONTABIL\" P "
           "ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
           "AND P.ANO = CAST(strftime('%Y', N.DATA_ENTRADA) AS INTEGER) "
           "AND P.MES = CAST(strftime('%m', N.DATA_ENTRADA) AS INTEGER) "
           "WHERE N.SEQUENCIAL_NOTA_ENTRADA = ? AND P.SITUACAO = 'F'");
    // The invoice key is read as an int64, so a floating-point argument is truncated by SQLite.
    s.Bind(1, static_cast<std::int64_t>(sqlite3_value_int64(argv[0])));
    // No row means the invoice is unknown or its month's period is not marked 'F'. In either case
    // nothing is recorded and the call returns NULL.
    if (!s.Step()) return;
    Inconsistency inc;
    inc.empresa = s.Int(0);
    inc.data = s.Text(1);
    inc.chave = sqlite3_value_int64(argv[0]);
    // A missing species defaults to "NFE". The document reads like "123/1" with a series, or "123"
    // without one.
    inc.especie = s.IsNull(4) ? "NFE" : s.Text(4);
    inc.documento = s.Text(2) + (s.IsNull(3) ? "" : "/" + s.Text(3));
    char period[16];
    // The period is printed as MM/YYYY from column 6 (month) and column 5 (year), zero-padded, so
    // month 3 appears as "03".
    std::snprintf(period, sizeof period, "%02d/%04d", static_cast<int>(s.Int(6)),
                  static_cast<int>(s.Int(5)));
    inc.descricao = "Período contábil " + std::string(period) + " da empresa " +
                    std::to_string(inc.empresa) +
                    " está fechado. O documento " + inc.documento +
                    " não pode ser contabilizado.";
    {
      std::lock_guard lock(st.mutex);
      // The record is appended before the error is raised, so it survives even though the calling
      // statement fails.
      st.failed_accounting.push_back(inc);
    }
    Error(ctx, "ORA-20100: CTB_ONLINE - Período contábil fechado (" + std::string(period) +
                   ", empresa " + std::to_string(inc.empresa) + "): documento " +
                   inc.documento + " não pode ser contabilizado.");
  } catch (const HostError& e) {
    Error(ctx, e.what());
  }
}

// The pending inconsistencies are copied under the lock and written without it, so no SQL runs
// while the mutex is held. The list is not cleared here; ZeraInconsistencia does that.
void GravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
  ConnState& st = StateOf(ctx);
  std::vector<Inconsistency> rows;
  {
    std::lock_guard lock(st.mutex);
    rows = st.failed_accounting;
  }
  try {
    // All inserts run inside a savepoint that is released only after every row has been written.
    Savepoint sp(st.db, "grava_inconsistencia");
    Stmt ins(st.db,
             "INSERT INTO \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, DATA, "
             "CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& r : rows) {
      ins.Bind(1, r.empresa).Bind(2, r.data).Bind(3, r.chave).Bind(4, r.especie);
      ins.Bind(5, r.documento).Bind(6, r.descricao);
      ins.Run();
    }
    sp.Release();
    sqlite3_result_null(ctx);
  } catch (const HostError& e) {
    Error(ctx, e.what());
  }
}

void ZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
  ConnState& st = StateOf(ctx);
  // This empties the pending list that VerificaNotaEntrada fills and GravaInconsistencia writes.
  std::lock_guard lock(st.mutex);
  st.failed_accounting.clear();
  sqlite3_result_null(ctx);
}

// ---- KOVRA_MAT ----

void GeraTributacaoItemFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ConnState& st = StateOf(ctx);
  double nota = 0;
  // The invoice argument must be numeric, or ORA-20002 is raised. It is rounded to the nearest
  // integer before use.
  if (!ArgNumber(argv[0], nota))
    return Error(ctx, "ORA-20002: Nota fiscal de entrada não informada.");
  try {
    // GeraTributacaoItem runs inside a savepoint that is released only if it returns without
    // throwing.
    Savepoint sp(st.db, "gera_tributacao_item");
    GeraTributacaoItem(st.db, static_cast<std::int64_t>(std::llround(nota)));
    sp.Release();
    sqlite3_result_null(ctx);
  } catch (const HostError& e) {
    Error(ctx, e.what());
  }
}

void CustoMedioFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ConnState& st = StateOf(ctx);
  double material = 0, empresa = 0;
  // Any non-numeric material or company, or a NULL date, returns NULL without querying.
  if (!ArgNumber(argv[0], material) || !ArgNumber(argv[2], empresa) ||
      sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  std::string date = ArgText(argv[1]);
  // A date-only value such as "YYYY-MM-DD" (10 characters) is extended to 23:59:59 of that day.
  // Longer values pass unchanged.
  if (date.size() == 10) date += " 23:59:59";
  double cost = 0;
  try {
    // CustoMedio returning false means no cost was found, and the result is NULL rather than 0.
    if (CustoMedio(st.db, std::llround(material), date, std::llround(empresa), cost))
      sqlite3_result_double(ctx, cost);
    else
      sqlite3_result_null(ctx);
  } catch (const HostError& e) {
    Error(ctx, e.what());
  }
}

// Each entry describes one SQL function: its registered name, its exact argument count, and its C
// callback.
struct Routine {
  const char* name;
  int args;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  // Routines that write or change the session run only from statements,
  // never from a trigger or view somebody could plant in the file.
  bool direct_only = false;
};

// Names are registered verbatim, dots included. SQL must call them with exactly the listed number
// of arguments.
const Routine kRoutines[] = {
    {"KOVRA.SET_NLS_PARAMETERS", 0, SetNlsParameters, true},
    {"KOVRA.PKG_KOVRA.SET_EMPRESA", 1, SetEmpresa, true},
    {"KOVRA.PKG_KOVRA.GET_EMPRESA", 0, GetEmpresa},
    {"KOVRA.PKG_KOVRA.GET_NO_INSERT", 0, GetNoInsert},
    {"KOVRA.PKG_KOVRA.GET_NO_UPDATE", 0, GetNoUpdate},
    {"KOVRA.PKG_KOVRA.GET_NO_DELETE", 0, GetNoDelete},
    {"ora_set_role", 2, OraSetRole, true},
    {"KOVRA.PKG_ERRO.MENSAGEM_ERRO", 1, MensagemErroFn},
    {"KOVRA_FIS.PKG_CTB_ONLINE.VERIFICA_NOTA_ENTRADA", 1, VerificaNotaEntrada},
    {"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, GravaInconsistencia, true},
    {"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, ZeraInconsistencia, true},
    {"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM", 1, GeraTributacaoItemFn, true},
    {"KOVRA_MAT.CUSTO_MEDIO", 3, CustoMedioFn},
    {"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRA_ITEM", 2, RegraItemFn},
    {"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM", 2, RegrasItemFn},
};

}  // namespace

// The entry is erased only if its weak_ptr has expired. NewState may have replaced it with a newer
// state for the same handle, which must stay.
ConnState::~ConnState() {
  std::lock_guard lock(g_registry_mutex);
  auto it = Registry().find(db);
  if (it != Registry().end() && it->second.expired()) Registry().erase(it);
}

// A pinned clock is returned as is. Otherwise the offset in seconds is added as a fraction of a
// day (3600 s adds 0.041666 days), and the result is rounded to the second.
db::DateTime ConnState::Now() const {
  double offset;
  {
    std::lock_guard lock(mutex);
    if (pinned_clock) return *pinned_clock;
    offset = clock_offset_seconds;
  }
  return db::DateTime(db::DateTime::Now().days + offset / 86400.0).RoundedToSecond();
}

// The user name is returned as a copy taken under the lock.
std::string ConnState::User() const {
  std::lock_guard lock(mutex);
  return user;
}

// This overwrites any previous entry for the same handle. The returned shared_ptr is what keeps
// the state alive.
std::shared_ptr<ConnState> NewState(sqlite3* db) {
  auto state = std::make_shared<ConnState>(db);
  std::lock_guard lock(g_registry_mutex);
  Registry()[db] = state;
  return state;
}

// This returns null when the handle was never registered or its state has already been destroyed.
std::shared_ptr<ConnState> FindState(sqlite3* db) {
  std::lock_guard lock(g_registry_mutex);
  auto it = Registry().find(db);
  return it == Registry().end() ? nullptr : it->second.lock();
}

// The user data is the Holder that InstallRoutines attached, so this is valid only inside the
// routines registered there.
ConnState& StateOf(sqlite3_context* ctx) {
  return **static_cast<Holder*>(sqlite3_user_data(ctx));
}

// Each of the 15 routines gets its own heap Holder, released separately by DestroyHolder. A
// failure throws at once, leaving the earlier routines registered.
void InstallRoutines(sqlite3* db, const std::shared_ptr<ConnState>& state) {
  for (const auto& r : kRoutines) {
    auto* holder = new Holder(state);
    // On failure SQLite calls the destructor itself.
    if (sqlite3_create_function_v2(db, r.name, r.args,
                                   SQLITE_UTF8 | (r.direct_only ? SQLITE_DIRECTONLY : 0), holder, r.fn, nullptr,
                                   nullptr, DestroyHolder) != SQLITE_OK)
      throw HostError(std::string("cannot register ") + r.name + ": " + sqlite3_errmsg(db));
  }
}

// The salt is prepended to the password, and the hex digest is what OraSetRole compares with
// SENHA_SHA256.
std::string PasswordHash(const std::string& salt, const std::string& password) {
  return Sha256Hex(salt + password);
}

// The salt is 32 hex characters, each taken from the low four bits of one random_device draw,
// giving 128 bits.
std::string NewSalt() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string salt;
  for (int i = 0; i < 32; ++i) salt += hex[rd() & 0xf];
  return salt;
}

// For example, 1.005 scales to 100.4999…; adding 1e-7 gives 100.5000001, which rounds to 101, so
// the result is 1.01. Negative values are nudged down symmetrically, so -1.005 gives -1.01.
double Round2(double v) {
  const double scaled = v * 100.0;
  // Money values carry binary noise (1.005 is 1.00499...); nudge before rounding.
  return std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

}  // namespace hostdb
