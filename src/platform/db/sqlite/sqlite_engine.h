#pragma once
// Embedded driver: runs the library's Oracle-shaped statements on SQLite.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/engine.h"

struct sqlite3;

namespace db::sqlite {

// Per-connection behaviour chosen by whoever opens the connection.
struct CompatOptions {
  // Server clock for `sysdate` (local time, whole seconds). Default: the
  // machine's clock. The host shifts it for tests of the clock guard.
  std::function<DateTime()> clock;
  // Database user returned by `user`.
  std::string user = "KOVRA";
};

// Installs the compatibility functions (sysdate, user, nextval, nvl, decode,
// trunc, substr, upper, lower, ...) and the connection settings (case-
// sensitive LIKE, ...) on a connection. Whoever opens a connection calls
// this; a driver that adopts a foreign handle never does.
void InstallCompat(sqlite3* db, CompatOptions options = {});

// Changes the options of a connection on which InstallCompat ran.
void SetCompatUser(sqlite3* db, const std::string& user);
void SetCompatClock(sqlite3* db, std::function<DateTime()> clock);

class SqliteEngine : public Engine {
 public:
  // Works on `db`; closes it on destruction only when `owns` is true.
  // Statements stay prepared between calls (a few dozen, reset, finalized
  // when the engine goes away): a borrowed handle is closed after the
  // engine, or with sqlite3_close_v2, which waits for them. Host routines (dotted
  // function names) are read from the connection here and again whenever a
  // statement names one that is not known yet.
  SqliteEngine(sqlite3* db, bool owns);
  ~SqliteEngine() override;
  SqliteEngine(const SqliteEngine&) = delete;
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  std::int64_t Execute(std::string_view sql, const Params& params,
                       RowSink* sink) override;
  bool InTransaction() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(std::string_view name) override;
  void RollbackToSavepoint(std::string_view name) override;
  void ReleaseSavepoint(std::string_view name) override;
  void* NativeHandle() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace db::sqlite
