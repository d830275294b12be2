#pragma once
// What a connection the library opens itself (SERVER NAME a database file or
// a server's address) needs from the host's database library: the host's
// routines installed on a file's handle, its session user, the release of a
// handle with the routines' state, and telling a server's address from a
// file name. The library's start-up hands the host's functions over
// (library/host_database.cpp); an adopted host handle needs none of them.
struct sqlite3;
struct pg_conn;

namespace data {

struct HostDatabase {
  bool (*is_server_address)(const char* name);
  // 0 on success; otherwise last_error() tells why.
  int (*install)(sqlite3* handle);
  const char* (*last_error)();
  void (*set_user)(sqlite3* handle, const char* user);
  void (*close)(sqlite3* handle);
  void (*close_server)(pg_conn* conn);
};

// Replaces the functions used from now on.
void SetHostDatabase(const HostDatabase& host);
// The functions set; std::logic_error when none were.
const HostDatabase& Host();

}  // namespace data
