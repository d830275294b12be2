#pragma once
// A throwaway PostgreSQL server for the tests of one process: initdb and
// pg_ctl in a temporary folder, reached through a Unix socket there (no
// TCP port), stopped and removed at the end. As root (CI) the server runs
// as the `postgres` user, since initdb refuses root.
//
// KOVRA_TEST_PG=<libpq URI of a superuser connection> uses that server
// instead (no start, no stop).
#include <string>

namespace testpg {

class Server {
 public:
  // Starts the server or throws std::runtime_error saying why (missing
  // binaries included): a missing server fails the tests, it never skips them.
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // URI of `database` on the server, as its superuser.
  std::string Uri(const std::string& database) const;

 private:
  std::string dir_;       // empty when KOVRA_TEST_PG is used
  std::string external_;  // KOVRA_TEST_PG
};

// Creates `name` (dropped first when it exists) with the text order the
// driver expects: ICU pt-BR, UTF-8. Needs a superuser connection URI.
void CreateDatabase(const Server& server, const std::string& name);

}  // namespace testpg
