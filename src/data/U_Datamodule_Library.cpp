/*
 * Sets up the library's database access: engine factories for the connection, and the data module
 * that holds the main one. An adopted handle is wrapped without ownership. Otherwise SERVER NAME
 * selects a new server connection when the host recognises it as a server address, or else an
 * existing SQLite file. The host library prepares that file and later closes it. SetHostDatabase
 * must run before any connection opens, since Host throws until then. After each connect,
 * Database1AfterConnect sets the role, the session language parameters and the default company.
 */
#include "data/U_Datamodule_Library.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

#include "data/library_settings.h"
#include "data/host_database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/postgres/postgres_engine.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/text.h"

constinit TDataModule_Library* DataModule_Library = nullptr;

namespace data {
namespace {

// A connection the library opened itself: closed through the host library,
// which also drops the per-connection state of its routines.
class OwnEngine : public db::sqlite::SqliteEngine {
 public:
  // The base gets owns=false so it never closes the handle; the destructor passes it to the host's
  // close instead.
  explicit OwnEngine(sqlite3* handle) : SqliteEngine(handle, false), handle_(handle) {}
  ~OwnEngine() override { Host().close(handle_); }

 private:
  sqlite3* handle_;
};

// Points at the caller's object, which must outlive every use through Host().
constinit const HostDatabase* g_host = nullptr;

// Returns the first matching parameter's value, or empty when none matches, so a missing parameter
// and an empty one look the same.
std::string ParamOf(const db::Connection::ParamList& params, std::string_view name) {
  for (const auto& [n, v] : params)
    if (db::SameName(n, name)) return v;
  return {};
}

}  // namespace

void SetHostDatabase(const HostDatabase& host) { g_host = &host; }

const HostDatabase& Host() {
  if (g_host == nullptr) throw std::logic_error("The host's database functions are not set");
  return *g_host;
}

void InstallEngineFactories(db::Connection& connection, bool server_handles) {
  // Adopted handles are always wrapped without ownership; server_handles only picks which engine
  // type the opaque pointer is cast to.
  connection.SetEngineFactory([server_handles](void* handle) -> std::unique_ptr<db::Engine> {
    if (!handle) throw db::DatabaseError("No database handle to adopt");
    if (server_handles) return std::make_unique<db::postgres::PgEngine>(static_cast<pg_conn*>(handle), false);
    return std::make_unique<db::sqlite::SqliteEngine>(static_cast<sqlite3*>(handle), false);
  });
  connection.SetOpener([](const db::Connection::ParamList& params) -> std::unique_ptr<db::Engine> {
    const std::string file = ParamOf(params, "SERVER NAME");
    if (file.empty()) throw db::DatabaseError("The connection has no SERVER NAME");
    // A server's address: a connection of our own there, closed with the engine.
    if (Host().is_server_address(file.c_str())) {
      pg_conn* conn = db::postgres::Connect(file);
      const std::string user = ParamOf(params, "USER NAME");
      try {
        // If setting the session user fails, the new server connection is closed before the
        // exception is rethrown.
        if (!user.empty()) db::postgres::SetSessionUser(conn, db::AsciiUpper(user));
      } catch (...) {
        Host().close_server(conn);
        throw;
      }
      return std::make_unique<db::postgres::PgEngine>(conn, true);
    }
    // Never create a database by accident: the host owns it.
    if (!QFileInfo::exists(QString::fromStdString(file)))
      throw db::DatabaseError("Database file not found: " + file);
    sqlite3* handle = nullptr;
    // READWRITE without CREATE makes a missing file fail here too, even if the file vanished after
    // the check above.
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // A failed open may still return a handle carrying the message, so the message is read from
      // it before it is closed. sqlite3_close accepts null.
      const std::string why = handle ? sqlite3_errmsg(handle) : "out of memory";
      sqlite3_close(handle);
      throw db::DatabaseError("Cannot open " + file + ": " + why);
    }
    if (Host().install(handle) != 0) {
      const std::string why = Host().last_error();
      // The handle is closed directly, not through Host().close as OwnEngine does.
      sqlite3_close(handle);
      throw db::DatabaseError("Cannot prepare " + file + ": " + why);
    }
    const std::string user = ParamOf(params, "USER NAME");
    if (!user.empty()) Host().set_user(handle, user.c_str());
    return std::make_unique<OwnEngine>(handle);
  });
}

}  // namespace data

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
  setObjectName("DataModule_Library");
  Database1.SetParams(StoredParams());
  data::InstallEngineFactories(Database1);
  Database1.AfterConnect = [this](db::Connection& c) { Database1AfterConnect(c); };
  DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
  // The global localizer is cleared only while it still points at this module's, which is
  // destroyed with the module.
  if (widgets::Localizer::Current() == &cxLocalizer) widgets::Localizer::SetCurrent(nullptr);
  // An adopted host handle is only released, never closed.
  Database1.Close();
}

std::vector<std::string> TDataModule_Library::StoredParams() {
  const data::LibrarySettings s = data::LibrarySettings::Load();
  return {"SERVER NAME=" + s.server_name,
          "NET PROTOCOL=TNS",
          "OPEN MODE=READ/WRITE",
          "SCHEMA CACHE SIZE=8",
          "LANGDRIVER=BLLT1PT0",
          "SQLQRYMODE=SERVER",
          "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
          "SCHEMA CACHE TIME=-1",
          "MAX ROWS=-1",
          "BATCH COUNT=200",
          "ENABLE SCHEMA CACHE=FALSE",
          "SCHEMA CACHE DIR=",
          "ENABLE BCD=FALSE",
          "ENABLE INTEGERS=FALSE",
          "LIST SYNONYMS=NONE",
          "ROWSET SIZE=20",
          "BLOBS TO CACHE=6144",
          "BLOB SIZE=8192",
          "USER NAME=" + s.user_name,
          "PASSWORD=",
          "DEFAULT COMPANY=1"};
}

std::string TDataModule_Library::HostFolder() {
  // Without an application instance the folder is empty, so the translation file is looked up
  // relative to the working directory.
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath().toStdString() + "/";
  return {};
}

void TDataModule_Library::DataModuleCreate() {
  const std::string path = HostFolder() + "traducaodevexpress.ini";
  // With no translation file, the localizer is left untouched and never made current.
  if (!QFileInfo::exists(QString::fromStdString(path))) return;
  cxLocalizer.SetActive(false);
  cxLocalizer.LoadFromFile(path);
  cxLocalizer.SetLanguageIndex(1);
  cxLocalizer.SetActive(true);
  widgets::Localizer::SetCurrent(&cxLocalizer);
}

namespace {

// A number in the library's format, or nullopt. Accepts "1" and "1,5".
std::optional<double> ParseNumber(std::string text) {
  // Commas become dots, so '1,5' parses as 1.5; blank text, infinities and NaN give nullopt.
  for (char& c : text)
    if (c == ',') c = '.';
  try {
    const double v = db::Variant(text).AsFloat();
    if (text.find_first_not_of(" \t") == std::string::npos || !std::isfinite(v))
      return std::nullopt;
    return v;
  } catch (const db::DatabaseError&) {
    return std::nullopt;
  }
}

bool SafeRolePassword(const std::string& p) {
  // Only ASCII letters, digits and underscore pass; an empty value fails too.
  if (p.empty()) return false;
  for (char c : p)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

}  // namespace

void TDataModule_Library::Database1AfterConnect(db::Connection& connection) {
  db::Query q;
  q.SetDatabaseName(connection.DatabaseName());
  const std::string password = data::LibrarySettings::Load().role_password;
  // The password has to be written into the statement; it is checked so it
  // cannot change the statement, and never appears in an error.
  if (!SafeRolePassword(password))
    throw db::DatabaseError(
        "The role password setting is missing or has characters other than letters and digits");
  q.SQL().Add("SET ROLE KOVRA_USER IDENTIFIED BY " + password);
  q.ExecSQL();

  q.SQL().Clear();
  q.SQL().Add("BEGIN KOVRA.SET_NLS_PARAMETERS; END;");
  q.ExecSQL();

  q.SQL().Clear();
  q.SQL().Add("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;");
  const auto company = ParseNumber(connection.ParamValue("DEFAULT COMPANY"));
  // A missing or unparsable DEFAULT COMPANY falls back to company 1.
  q.ParamByName("empresa").SetFloat(company.value_or(1.0));
  q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;");
  q.ParamByName("empresa").SetFloat(codigo_empresa);
  q.ExecSQL();
}

std::string TDataModule_Library::LeParametrosSessao() {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("select * from kovra.kovra_session where name like '*BDE*%' order by n_value");
  q.Open();
  std::string result;
  static constexpr std::string_view kMarker = "*BDE*";
  for (q.First(); !q.Eof(); q.Next()) {
    std::string name = q.FieldByName("name").AsString();
    // Removes every occurrence of the marker; the search resumes at the removal point, so adjacent
    // copies are removed too.
    for (auto at = name.find(kMarker); at != std::string::npos; at = name.find(kMarker, at))
      name.erase(at, kMarker.size());
    // Builds name=value lines joined by newlines with no trailing newline; no matching rows give
    // an empty string.
    if (!result.empty()) result += "\n";
    result += name + "=" + q.FieldByName("c_value").AsString();
  }
  q.Close();
  q.SQL().Clear();
  // The matched rows are deleted after reading, so rows read by one call are not returned by the
  // next.
  q.SQL().Add("delete kovra.kovra_session where name like '*BDE*%'");
  q.ExecSQL();
  return result;
}
