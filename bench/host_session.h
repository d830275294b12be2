#pragma once
// The host database a benchmark attaches the library to, as the host does:
// a file (DBSync with its sqlite3*) or, for a postgresql:// address, a
// server database (DBSyncServer with its PGconn*). Statements the programs
// run themselves go through the library's own connection ("Data_Base"), in
// the Oracle shape both drivers take, so one text serves both engines.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "host/db/erp_hostdb.h"
#include "host/db/erp_hostdb_pg.h"
#include "library/library.h"
#include "platform/db/postgres/translator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/sqlite/translator.h"
#include "raw_fetch.h"

namespace bench {

inline bool IsServerAddress(const std::string& address) {
  return erp_hostdb_is_server_address(address.c_str()) != 0;
}

class HostSession {
 public:
  // Opens `address` and attaches the library to it (library::Startup first).
  explicit HostSession(const std::string& address) {
    if (IsServerAddress(address)) {
      if (erp_hostdb_open_server(address.c_str(), 0, &server_) != 0)
        throw std::runtime_error(std::string("cannot open the server database: ") + erp_hostdb_last_error());
      library::DBSync(server_, library::HandleKind::Server);
    } else {
      if (erp_hostdb_open(address.c_str(), &file_) != 0)
        throw std::runtime_error("cannot open " + address + ": " + erp_hostdb_last_error());
      library::DBSync(file_);
    }
  }
  // After library::LibExit: the host closes its connection last.
  ~HostSession() {
    if (server_ != nullptr) erp_hostdb_close_server(server_);
    if (file_ != nullptr) erp_hostdb_close(file_);
  }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  bool server() const { return server_ != nullptr; }
  sqlite3* file() const { return file_; }
  PGconn* connection() const { return server_; }

  // Wall seconds of the raw read of `statement` (Oracle shape) as the engine's
  // own client reads it: the driver's translation, every value read.
  double RawSeconds(const std::string& statement) const {
    const auto t0 = std::chrono::steady_clock::now();
    if (server_ != nullptr) {
      const std::string sql = db::postgres::TranslateToText(statement, {});
      PGresult* r = PQexec(server_, sql.c_str());
      if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(why);
      }
      // Every value looked at, as a client that keeps them would.
      std::size_t bytes = 0;
      const int rows = PQntuples(r), cols = PQnfields(r);
      for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
          if (!PQgetisnull(r, i, c)) bytes += static_cast<std::size_t>(PQgetlength(r, i, c)) + (*PQgetvalue(r, i, c) != 0);
      PQclear(r);
      if (bytes == 0 && rows > 0) throw std::runtime_error("raw read found no values");
    } else {
      RawFetch(file_, db::sqlite::TranslateToText(statement, {}));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

 private:
  sqlite3* file_ = nullptr;
  PGconn* server_ = nullptr;
};

// First value of the first row of `sql` on the library's connection, as
// text ("" for none or null).
inline std::string Scalar(const std::string& sql) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(sql);
  q.Open();
  const std::string value = q.IsEmpty() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
  q.Close();
  return value;
}

// Runs a statement on the library's connection and commits it.
inline void Run(const std::string& sql) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(sql);
  db::Transaction transaction(q.GetConnection());
  q.ExecSQL();
  transaction.Commit();
}

}  // namespace bench
