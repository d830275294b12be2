// erp-db: creates the host's database file and runs single statements on it
// through the same embedded driver as the library.
#include <sqlite3.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/db/erp_hostdb.h"
#include "host/db/erp_hostdb_pg.h"
#include "host/erp-db/command_line.h"
#include "host/erp-db/row_printer.h"
#include "platform/db/errors.h"
#include "platform/db/postgres/postgres_engine.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace fs = std::filesystem;

namespace erpdb {
namespace {

// A failure of the run (not of the command line): message, exit status 1.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string HostError(const char* what) {
  const char* detail = erp_hostdb_last_error();
  return std::string(what) + ": " + (detail && *detail ? detail : "unknown error");
}

// The host database connection, closed on every path.
class HostDb {
 public:
  // The host library's reason names the file already.
  explicit HostDb(const std::string& file) {
    if (erp_hostdb_open(file.c_str(), &db_) != 0 || !db_) {
      const char* why = erp_hostdb_last_error();
      throw RunError(why && *why ? why : "cannot open '" + file + "'");
    }
  }
  ~HostDb() { erp_hostdb_close(db_); }
  HostDb(const HostDb&) = delete;
  HostDb& operator=(const HostDb&) = delete;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

void RemoveDatabaseFiles(const std::string& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) throw RunError("cannot remove '" + file + "': " + ec.message());
  for (const char* suffix : kCompanions) {
    fs::remove(file + suffix, ec);
    if (ec) throw RunError("cannot remove '" + file + suffix + "': " + ec.message());
  }
}

// The database being built, beside its target. An interrupted build leaves
// the target alone; Ctrl-C and termination also remove the partial files
// (their names are ready beforehand: a signal handler may only unlink).
constexpr std::size_t kMaxPath = 4096;
char g_partial_files[4][kMaxPath];

extern "C" void RemovePartialAndDie(int signal_number) {
  for (const char* file : g_partial_files)
    if (file[0] != '\0') unlink(file);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

class PartialFile {
 public:
  explicit PartialFile(const std::string& target) : path_(target + ".partial") {
    // A build interrupted without the chance to clean up left this behind.
    RemoveDatabaseFiles(path_);
    if (path_.size() + 8 < kMaxPath) {
      const std::string files[] = {path_, path_ + kCompanions[0], path_ + kCompanions[1],
                                   path_ + kCompanions[2]};
      for (int i = 0; i < 4; ++i) std::memcpy(g_partial_files[i], files[i].c_str(), files[i].size() + 1);
      for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, RemovePartialAndDie);
    }
  }
  ~PartialFile() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    for (char* file : g_partial_files) file[0] = '\0';
    if (!done_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
      for (const char* suffix : kCompanions) fs::remove(path_ + suffix, ignored);
    }
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  const std::string& path() const { return path_; }

  // Puts the complete database in place of `target` (and of its log, which
  // belongs to the file being replaced).
  void MoveTo(const std::string& target) {
    RemoveDatabaseFiles(target);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) throw RunError("cannot rename '" + path_ + "' to '" + target + "': " + ec.message());
    done_ = true;
  }

 private:
  std::string path_;
  bool done_ = false;
};

// A server database: the objects are made in one transaction there.
int RunInitServer(const InitCommand& cmd) {
  const int rules = static_cast<int>(cmd.rules.value_or(0));
  const int items = static_cast<int>(cmd.items.value_or(0));
  if (erp_hostdb_create_server(cmd.file.c_str(), cmd.force ? 1 : 0, rules, items,
                               static_cast<unsigned>(cmd.seed)) != 0)
    throw RunError(HostError("cannot create the host database"));
  // The address is not printed: it may hold a password.
  std::printf("created the host database on the server%s\n",
              cmd.Generates() ? " with the demo data and a generated set" : " with the demo data");
  return 0;
}

int RunSqlServer(const SqlCommand& cmd) {
  pg_conn* conn = nullptr;
  // Opens a host database as it is; an empty database gets one first.
  if (erp_hostdb_open_server(cmd.file.c_str(), 0, &conn) != 0)
    throw RunError(HostError("cannot open the host database"));
  RowPrinter printer(stdout);
  std::int64_t changed = 0;
  try {
    db::postgres::PgEngine engine(conn, /*owns=*/true);
    changed = engine.Execute(cmd.statement, cmd.params, &printer);
  } catch (...) {
    printer.Flush();
    throw;
  }
  printer.Flush();
  if (!printer.IsQuery()) std::printf("%lld rows\n", static_cast<long long>(changed));
  return 0;
}

int RunInit(const InitCommand& cmd) {
  if (erp_hostdb_is_server_address(cmd.file.c_str())) return RunInitServer(cmd);
  std::error_code ec;
  const fs::file_status status = fs::status(cmd.file, ec);
  if (fs::is_directory(status)) throw RunError("'" + cmd.file + "' is a folder");
  // --force replaces a database file, never a device or anything else.
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw RunError("'" + cmd.file + "' is not a regular file, so it cannot be a database file");
  if (fs::exists(status) && !cmd.force)
    throw RunError("'" + cmd.file + "' already exists; use --force to replace it");

  const fs::path folder = fs::absolute(cmd.file, ec).parent_path();
  if (!fs::is_directory(folder, ec))
    throw RunError("cannot create '" + cmd.file + "': the folder '" + folder.string() +
                   "' does not exist");
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    throw RunError("cannot create '" + cmd.file + "': the folder '" + folder.string() +
                   "' cannot be written (check its permissions)");

  PartialFile partial(cmd.file);
  {
    HostDb db(partial.path());
    if (cmd.Generates()) {
      const int rules = static_cast<int>(cmd.rules.value_or(0));
      const int items = static_cast<int>(cmd.items.value_or(0));
      if (erp_hostdb_generate(db.get(), rules, items, static_cast<unsigned>(cmd.seed)) != 0)
        throw RunError(HostError("cannot generate the data set"));
    }
    // Statistics for the planner, also for the demo data alone.
    char* error = nullptr;
    if (sqlite3_exec(db.get(), "ANALYZE", nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : "unknown error";
      sqlite3_free(error);
      throw RunError("cannot gather the planner's statistics: " + why);
    }
  }  // closing merges the log into the file
  partial.MoveTo(cmd.file);
  std::printf("created %s%s\n", cmd.file.c_str(),
              cmd.Generates() ? " with the demo data and a generated set" : " with the demo data");
  return 0;
}

int RunSql(const SqlCommand& cmd) {
  if (erp_hostdb_is_server_address(cmd.file.c_str())) return RunSqlServer(cmd);
  std::error_code ec;
  const fs::file_status status = fs::status(cmd.file, ec);
  if (fs::is_directory(status))
    throw RunError("'" + cmd.file + "' is a folder, not a database file");
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw RunError("'" + cmd.file + "' is not a regular file, so it cannot be a database file");
  if (!fs::exists(status))
    throw RunError("database file '" + cmd.file +
                   "' does not exist (create it with: erp-db init " + cmd.file + ")");
  // SQLite takes an empty file for a new database; the host would fill it.
  if (fs::file_size(cmd.file, ec) == 0 && !ec)
    throw RunError("database file '" + cmd.file + "' is empty, not a database");

  HostDb db(cmd.file);
  RowPrinter printer(stdout);
  std::int64_t changed = 0;
  {
    db::sqlite::SqliteEngine engine(db.get(), /*owns=*/false);
    changed = engine.Execute(cmd.statement, cmd.params, &printer);
  }
  printer.Flush();
  if (!printer.IsQuery()) std::printf("%lld rows\n", static_cast<long long>(changed));
  return 0;
}

int Main(const std::vector<std::string>& args) {
  Command cmd;
  try {
    cmd = ParseCommandLine(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "erp-db: %s\n\n%s", e.what(), UsageText());
    return 2;
  }
  try {
    switch (cmd.kind) {
      case Command::Kind::Help: std::fputs(UsageText(), stdout); return 0;
      case Command::Kind::Init: return RunInit(cmd.init);
      case Command::Kind::Sql: return RunSql(cmd.sql);
    }
  } catch (const db::DatabaseError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "erp-db: %s\n", e.what());
  }
  return 1;
}

}  // namespace
}  // namespace erpdb

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return erpdb::Main(args);
}
