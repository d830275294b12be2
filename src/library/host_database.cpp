// The host's database library behind the data module's HostDatabase.
#include "library/host_database.h"

#include "host/db/erp_hostdb.h"
#include "host/db/erp_hostdb_pg.h"

namespace library {

// Builds the table of host-library calls once and returns the same object on every call; each
// lambda only forwards its arguments, and is_server_address turns the C int result into bool,
// where nonzero is true.
const data::HostDatabase& ErpHostDatabase() {
  // A function-local static is initialised on the first call, so the table is ready even when that
  // call comes during start-up.
  static const data::HostDatabase host{
      .is_server_address = [](const char* name) { return erp_hostdb_is_server_address(name) != 0; },
      .install = [](sqlite3* handle) { return erp_hostdb_install(handle); },
      .last_error = [] { return erp_hostdb_last_error(); },
      .set_user = [](sqlite3* handle, const char* user) { erp_hostdb_set_user(handle, user); },
      .close = [](sqlite3* handle) { erp_hostdb_close(handle); },
      .close_server = [](pg_conn* conn) { erp_hostdb_close_server(conn); },
  };
  return host;
}

}  // namespace library
