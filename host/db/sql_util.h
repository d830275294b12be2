#pragma once
// Small RAII helpers over the raw sqlite3 API, used by the host database's
// schema, data and routines (they run below the Oracle-shaped driver).
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hostdb {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs one or more statements; throws HostError with the engine's message.
void Exec(sqlite3* db, const std::string& sql);

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql);
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int i, std::int64_t v);
  Stmt& Bind(int i, int v) { return Bind(i, static_cast<std::int64_t>(v)); }
  Stmt& Bind(int i, double v);
  Stmt& Bind(int i, std::string_view v);
  Stmt& Bind(int i, const char* v) { return Bind(i, std::string_view(v)); }
  Stmt& BindNull(int i);
  // Value of a column, or null when `null` is true.
  template <typename T>
  Stmt& BindOpt(int i, bool null, T v) {
    return null ? BindNull(i) : Bind(i, v);
  }

  // True while a row is available; throws on error.
  bool Step();
  // Step to completion and reset for the next use (bindings are cleared).
  void Run();
  void Reset();

  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Single value of a query (null -> fallback).
std::int64_t QueryInt(sqlite3* db, std::string_view sql, std::int64_t fallback = 0);

// A savepoint that rolls back unless Release() is called. Inside a statement
// that writes, SQLite refuses savepoints; then the enclosing statement's own
// rollback covers us, and the guard does nothing.
class Savepoint {
 public:
  Savepoint(sqlite3* db, const char* name);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Release();

 private:
  sqlite3* db_;
  std::string name_;
  bool active_ = false;
};

}  // namespace hostdb
