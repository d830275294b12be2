/*
 * Holds at most one connection, a file or a server, chosen in Open from the form of the address.
 * Handle, Engine, SetUser and SetClockOffset all forward to the server connection when one is
 * open, and to the file connection otherwise.
 */
#include "host/erp-host/host_database.h"

#include "host/db/erp_hostdb.h"
#include "host/db/erp_hostdb_pg.h"
#include "platform/db/postgres/postgres_engine.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace erphost {

bool HostDatabase::Open(const std::string& address, std::string& error) {
  // Open closes any earlier connection first, so only the connection just opened is set
  // afterwards.
  Close();
  const int rc = erp_hostdb_is_server_address(address.c_str())
                     ? erp_hostdb_open_server(address.c_str(), 0, &server_)
                     : erp_hostdb_open(address.c_str(), &file_);
  if (rc != 0) error = erp_hostdb_last_error();
  return rc == 0;
}

void HostDatabase::Close() {
  // Both pointers are cleared after closing, so a later Open or the destructor does not close them
  // again.
  erp_hostdb_close(file_);
  erp_hostdb_close_server(server_);
  file_ = nullptr;
  server_ = nullptr;
}

void* HostDatabase::Handle() const {
  return server_ ? static_cast<void*>(server_) : static_cast<void*>(file_);
}

std::unique_ptr<db::Engine> HostDatabase::Engine() const {
  // Passing false makes the engine borrow the connection; Close remains responsible for closing
  // it.
  if (server_) return std::make_unique<db::postgres::PgEngine>(server_, false);
  return std::make_unique<db::sqlite::SqliteEngine>(file_, false);
}

bool HostDatabase::SetUser(const std::string& name) const {
  return (server_ ? erp_hostdb_server_set_user(server_, name.c_str()) : erp_hostdb_set_user(file_, name.c_str())) == 0;
}

bool HostDatabase::SetClockOffset(double seconds) const {
  return (server_ ? erp_hostdb_server_set_clock_offset(server_, seconds)
                  : erp_hostdb_set_clock_offset(file_, seconds)) == 0;
}

}  // namespace erphost
