#pragma once
// The host's database for erp-host: a file (sqlite3*) or a server database
// reached by its address (PGconn*), opened through the host library.
#include <memory>
#include <string>

#include "platform/db/engine.h"

struct sqlite3;
struct pg_conn;

namespace erphost {

class HostDatabase {
 public:
  HostDatabase() = default;
  ~HostDatabase() { Close(); }
  HostDatabase(const HostDatabase&) = delete;
  HostDatabase& operator=(const HostDatabase&) = delete;

  // A file path or a postgresql:// address. False with the reason in `error`.
  bool Open(const std::string& address, std::string& error);
  void Close();

  bool IsServer() const { return server_ != nullptr; }
  // What the plug-in's DBSync (file) or DBSyncServer (server) takes.
  void* Handle() const;
  // An engine on the connection that leaves it open.
  std::unique_ptr<db::Engine> Engine() const;
  // As erp_hostdb_set_user / erp_hostdb_set_clock_offset; false with the
  // host library's reason in erp_hostdb_last_error().
  bool SetUser(const std::string& name) const;
  bool SetClockOffset(double seconds) const;

 private:
  sqlite3* file_ = nullptr;
  pg_conn* server_ = nullptr;
};

}  // namespace erphost
