#pragma once
// Server driver: runs the library's Oracle-shaped statements on a
// PostgreSQL 15 server through libpq.
#include <memory>
#include <optional>
#include <string>

#include "platform/db/engine.h"

struct pg_conn;

namespace db::postgres {

// Opens a connection from a libpq URI or key=value string
// ("postgresql://user@host:port/db"). Server notices are not printed.
// Throws DatabaseError (ORA-12154 and the server's text, never the
// password) when it cannot connect.
pg_conn* Connect(const std::string& address);

// Creates what the driver's statements need in the connection's database,
// once, by whoever creates the database (like the embedded driver's
// InstallCompat, but the objects persist): the orafce extension, the
// schema ora_compat (sysdate, user, Oracle's date arithmetic, text
// compared with numbers, to_date as a date with time), and the database's
// settings (search_path ora_compat, oracle, pg_catalog, public; DateStyle
// ISO, DMY), also applied to this session. Idempotent.
// Text order is the database's collation: a database not created with
// LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR' is refused (ORA-12705, see README).
void InstallCompat(pg_conn* conn);

// Session settings read by sysdate and user: a fixed server clock (tests,
// the clock guard; nullopt for the server's clock) and the user name.
void SetSessionClock(pg_conn* conn, std::optional<DateTime> now);
void SetSessionUser(pg_conn* conn, const std::string& user);

class PgEngine : public Engine {
 public:
  // Works on `conn`; closes it on destruction only when `owns` is true.
  // Statements stay prepared on the connection between calls (the last
  // 64, deallocated when the engine goes away). Host routines (functions
  // of the kovra schemas) are read here and again whenever a statement
  // names one that is not known yet.
  PgEngine(pg_conn* conn, bool owns);
  ~PgEngine() override;
  PgEngine(const PgEngine&) = delete;
  PgEngine& operator=(const PgEngine&) = delete;

  std::int64_t Execute(std::string_view sql, const Params& params, RowSink* sink) override;
  bool InTransaction() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(std::string_view name) override;
  void RollbackToSavepoint(std::string_view name) override;
  void ReleaseSavepoint(std::string_view name) override;
  void* NativeHandle() const override;  // the PGconn*

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace db::postgres
