#pragma once
// The host's side of a scripted session: the editor export, the `sql` and
// `clock` commands on the session's connection, and `signal` / `await`
// between sessions.
#include <functional>
#include <string>
#include <vector>

#include "library/script_export.h"

struct sqlite3;

namespace erphost {

class ScriptHost {
 public:
  // `open` calls the editor export and returns the error it reported.
  ScriptHost(sqlite3* db, std::function<std::string(bool modal)> open);

  const LibScriptHost* Table() const { return &table_; }

  // `sql "STATEMENT" [-p NAME:TYPE=VALUE ...]`: the rows as TSV (as erp-db
  // sql prints them) or "N rows". Returns the failure, empty when it ran.
  std::string Sql(const std::vector<std::string>& words, std::string& output);
  // `clock dd/mm/yyyy [hh:mm:ss]`: shifts the server clock to that time.
  std::string Clock(const std::vector<std::string>& words);
  // `signal FILE`: creates FILE (empty), for another session to see.
  // `await FILE [SECONDS]`: returns once FILE exists; fails after SECONDS
  // (default 30). Two scripted sessions take turns through them.
  static std::string Signal(const std::vector<std::string>& words);
  static std::string Await(const std::vector<std::string>& words);

 private:
  static const char* OpenEditor(void* context, int modal);
  static const char* Command(void* context, int argc, const char* const* argv, const char** output);

  sqlite3* db_;
  std::function<std::string(bool)> open_;
  LibScriptHost table_{};
  std::string error_;
  std::string output_;
};

}  // namespace erphost
