#pragma once
// Per-connection state of the host routines (what an Oracle session keeps in
// package variables: current company, user, NLS flag, the last failed
// on-line accounting) and the registry that finds it from the handle.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/variant.h"

namespace hostdb {

// One inconsistency found by the on-line accounting.
struct Inconsistency {
  std::int64_t empresa = 0;
  std::string data;  // canonical date text
  std::int64_t chave = 0;
  std::string especie;
  std::string documento;
  std::string descricao;
};

struct ConnState {
  explicit ConnState(sqlite3* handle) : db(handle) {}
  ~ConnState();

  sqlite3* const db;
  mutable std::mutex mutex;
  std::string user = "KOVRA";
  double clock_offset_seconds = 0;
  std::optional<db::DateTime> pinned_clock;  // a stopped clock, for tests
  std::optional<std::int64_t> empresa;
  bool nls_set = false;
  std::string role;  // enabled role, empty when none
  std::vector<Inconsistency> failed_accounting;

  // Server clock: the machine's local time shifted by the offset.
  db::DateTime Now() const;
  std::string User() const;
};

// Creates the state of a connection and registers it (replacing any older).
std::shared_ptr<ConnState> NewState(sqlite3* db);
// The state of a connection set up by this library, or null.
std::shared_ptr<ConnState> FindState(sqlite3* db);

// Registers the host routines; each keeps a reference to the state, which
// ends with the connection.
void InstallRoutines(sqlite3* db, const std::shared_ptr<ConnState>& state);

// Salted SHA-256 of a role password, as stored in KOVRA.PAPEL_BANCO.
std::string PasswordHash(const std::string& salt, const std::string& password);
std::string NewSalt();

}  // namespace hostdb
