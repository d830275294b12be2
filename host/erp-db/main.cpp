// erp-db: creates the host's database file and runs single statements on it
// through the same embedded driver as the library.
#include <sqlite3.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/db/erp_hostdb.h"
#include "host/erp-db/command_line.h"
#include "host/erp-db/row_printer.h"
#include "platform/db/errors.h"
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
  explicit HostDb(const std::string& file) {
    if (erp_hostdb_open(file.c_str(), &db_) != 0 || !db_)
      throw RunError(HostError(("cannot open '" + file + "'").c_str()));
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

int RunInit(const InitCommand& cmd) {
  std::error_code ec;
  const bool exists = fs::exists(cmd.file, ec);
  if (exists && !cmd.force)
    throw RunError("'" + cmd.file + "' already exists; use --force to replace it");
  // Without its database a -wal or -shm file is an orphan; left in place, a
  // stale log could be replayed into the new file.
  RemoveDatabaseFiles(cmd.file);

  try {
    HostDb db(cmd.file);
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
  } catch (...) {
    // Nothing was there before (or --force asked to replace it): a half-built
    // file would only be mistaken for a good one later.
    std::error_code ignored;
    fs::remove(cmd.file, ignored);
    for (const char* suffix : kCompanions) fs::remove(cmd.file + suffix, ignored);
    throw;
  }
  std::printf("created %s%s\n", cmd.file.c_str(),
              cmd.Generates() ? " with the demo data and a generated set" : " with the demo data");
  return 0;
}

int RunSql(const SqlCommand& cmd) {
  std::error_code ec;
  if (!fs::is_regular_file(cmd.file, ec))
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
