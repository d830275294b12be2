/*
 * Wraps raw sqlite3 calls so that failures become HostError with the engine's message. Stmt owns
 * one prepared statement: callers bind parameters, then Step through rows or Run it, and can reuse
 * it because Run resets and clears bindings. Savepoint rolls back on destruction unless Release
 * ran first.
 */
#include "host/db/sql_util.h"

namespace hostdb {

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // When err is null, the connection's last message is used instead.
    std::string msg = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    throw HostError(msg);
  }
}

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    // The destructor does not run after a throwing constructor, so any partial handle is finalized
    // here. The error quotes at most 200 characters of the SQL.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw HostError(msg + " in: " + std::string(sql.substr(0, 200)));
  }
}

Stmt& Stmt::Bind(int i, std::int64_t v) {
  sqlite3_bind_int64(stmt_, i, v);
  return *this;
}
Stmt& Stmt::Bind(int i, double v) {
  sqlite3_bind_double(stmt_, i, v);
  return *this;
}
Stmt& Stmt::Bind(int i, std::string_view v) {
  sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::BindNull(int i) {
  sqlite3_bind_null(stmt_, i);
  return *this;
}

bool Stmt::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string msg = sqlite3_errmsg(db_);
  // The reset comes after the message is copied, so the statement can be used again after the
  // throw.
  sqlite3_reset(stmt_);
  throw HostError(msg);
}

void Stmt::Run() {
  while (Step()) {
  }
  Reset();
}

void Stmt::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Stmt::Text(int col) const {
  const auto* p = sqlite3_column_text(stmt_, col);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
           : std::string();
}

std::int64_t QueryInt(sqlite3* db, std::string_view sql, std::int64_t fallback) {
  Stmt s(db, sql);
  if (!s.Step() || s.IsNull(0)) return fallback;
  return s.Int(0);
}

Savepoint::Savepoint(sqlite3* db, const char* name) : db_(db), name_(name) {
  active_ = sqlite3_exec(db_, ("SAVEPOINT " + name_).c_str(), nullptr, nullptr, nullptr) ==
            SQLITE_OK;
}

Savepoint::~Savepoint() {
  if (!active_) return;
  // ROLLBACK TO leaves the savepoint open, so RELEASE must follow to remove it.
  sqlite3_exec(db_, ("ROLLBACK TO " + name_ + "; RELEASE " + name_).c_str(), nullptr, nullptr,
               nullptr);
}

void Savepoint::Release() {
  if (!active_) return;
  // Cleared first so that a failing RELEASE does not make the destructor roll back as well.
  active_ = false;
  Exec(db_, "RELEASE " + name_);
}

}  // namespace hostdb
