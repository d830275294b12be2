/*
 * Starts a throwaway PostgreSQL cluster for tests, or uses an outside server when the
 * KOVRA_TEST_PG environment variable holds a URI. The constructor first stops and removes clusters
 * left by dead test processes. It then makes a temporary folder, records its own pid there, runs
 * initdb and starts the cluster. That cluster listens only on a Unix socket inside the folder. Uri
 * builds the connection URI for a database on either kind of server. CreateDatabase uses that URI
 * to drop and recreate a database, and the destructor stops the cluster and deletes the folder.
 * When the process runs as root, each cluster command runs as the postgres user.
 */
#include "tests/support/pg_server.h"

#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testpg {
namespace {

#ifndef KOVRA_PG_BINDIR
#define KOVRA_PG_BINDIR "/usr/lib/postgresql/15/bin"
#endif

constexpr int kPort = 5432;  // names the socket file in the folder only

// Wraps a path in single quotes for the shell command line.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A nonzero exit status throws, naming the step and the full command.
void Shell(const std::string& command, const std::string& what) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("test server: " + what + " failed: " + command);
}

// The command as the user that owns the cluster.
std::string AsOwner(const std::string& command) {
  // initdb and pg_ctl refuse to run as root, so a root process runs them as the postgres user.
  return geteuid() == 0 ? "runuser -u postgres -- " + command : command;
}

// Notice processor that drops server notices, such as the one DROP DATABASE IF EXISTS gives for a
// missing database.
void Quiet(void*, const char*) {}

void Exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  // Both a command result and a row result count as success. The error text is copied before
  // PQclear.
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string err = PQerrorMessage(c);
  PQclear(r);
  if (!ok) throw std::runtime_error("test server: " + err + " in: " + sql);
}

// Servers left by test processes that were killed (a timeout) are stopped
// and their folders removed: each folder names the process that made it.
void RemoveOrphans(const std::string& bin) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("kovra-pg-", 0) != 0) continue;
    std::ifstream owner(entry.path() / "owner");
    long pid = 0;
    // Skips folders without a readable positive pid, and folders whose process still exists.
    // kill(pid, 0) fails with ESRCH only when no such process exists.
    if (!(owner >> pid) || pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string dir = entry.path().string();
    const std::string cmd =
        AsOwner(bin + "/pg_ctl -D " + Quote(dir + "/data") + " -m immediate stop > /dev/null 2>&1");
    if (std::system(cmd.c_str()) != 0) {
      // Not running any more: only the folder is left.
    }
    std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

// With an outside URI, dir_ stays empty, so no cluster is made and the destructor does nothing.
Server::Server() {
  if (const char* uri = std::getenv("KOVRA_TEST_PG"); uri && *uri) {
    external_ = uri;
    return;
  }
  const std::string bin = KOVRA_PG_BINDIR;
  if (!std::filesystem::exists(bin + "/initdb") || !std::filesystem::exists(bin + "/pg_ctl"))
    throw std::runtime_error("test server: PostgreSQL 15 is not installed (" + bin +
                             "/initdb); scripts/bootstrap.sh installs it");
  RemoveOrphans(bin);
  // mkdtemp replaces the X's in place with a unique suffix.
  char tmpl[] = "/tmp/kovra-pg-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("test server: cannot create a temporary folder");
  dir_ = tmpl;
  // RemoveOrphans in a later run reads this pid.
  std::ofstream(dir_ + "/owner") << getpid() << '\n';
  // The postgres user must be able to write into the folder that root created.
  if (geteuid() == 0) Shell("chown postgres " + Quote(dir_), "chown");
  // Trust authentication and no sync, with UTF8 encoding and the C.UTF-8 locale for the cluster.
  Shell(AsOwner(bin + "/initdb -D " + Quote(dir_ + "/data") +
                " -A trust -U postgres --no-sync -E UTF8 --locale=C.UTF-8 > " + Quote(dir_ + "/initdb.log") + " 2>&1"),
        "initdb (see " + dir_ + "/initdb.log)");
  // -w waits until the server accepts connections. listen_addresses='' leaves only the socket in
  // -k's folder. The durability settings are turned off, and deadlock_timeout shortens the wait
  // before a deadlock check.
  Shell(AsOwner(bin + "/pg_ctl -D " + Quote(dir_ + "/data") + " -w -l " + Quote(dir_ + "/server.log") +
                " -o \"-k " + dir_ + " -p " + std::to_string(kPort) +
                " -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                " -c deadlock_timeout=200ms\" start"
                " > /dev/null"),
        "pg_ctl start (see " + dir_ + "/server.log)");
}

Server::~Server() {
  if (dir_.empty()) return;
  const std::string cmd = AsOwner(std::string(KOVRA_PG_BINDIR) + "/pg_ctl -D " + Quote(dir_ + "/data") +
                                  " -m immediate stop > /dev/null 2>&1");
  // A failed stop is ignored, and the folder is removed either way.
  if (std::system(cmd.c_str()) != 0) {
    // Already gone; the folder is removed all the same.
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string Server::Uri(const std::string& database) const {
  if (!external_.empty()) {
    // Same server and credentials, another database: replace the path.
    const auto scheme = external_.find("://");
    const auto slash = external_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const auto query = external_.find('?');
    std::string head = external_.substr(0, slash == std::string::npos ? external_.size() : slash);
    // With no path but a query, the head stops before the '?'.
    if (slash == std::string::npos && query != std::string::npos) head = external_.substr(0, query);
    return head + "/" + database + (query == std::string::npos ? "" : external_.substr(query));
  }
  return "postgresql://postgres@/" + database + "?host=" + dir_ + "&port=" + std::to_string(kPort);
}

// Connects to the postgres maintenance database. WITH (FORCE) ends other sessions on the old
// database.
void CreateDatabase(const Server& server, const std::string& name) {
  PGconn* c = PQconnectdb(server.Uri("postgres").c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string err = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("test server: cannot connect: " + err);
  }
  PQsetNoticeProcessor(c, Quiet, nullptr);
  try {
    Exec(c, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    // template0 is used because PostgreSQL only allows a different encoding or locale when copying
    // from it.
    Exec(c, "CREATE DATABASE " + name +
                " TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR' LOCALE 'C.UTF-8'");
  } catch (...) {
    PQfinish(c);
    throw;
  }
  PQfinish(c);
}

}  // namespace testpg
