/*
 * Connects a scripting library's callback table to the host. The constructor fills the table with
 * a context pointer and two static functions. These cast the context back to the ScriptHost and
 * dispatch on the first word to the sql, clock, signal and await handlers. Each handler returns an
 * error text, empty on success. The static functions keep that text and any output in members, so
 * the C strings they return stay valid until the next command. sql and clock use the connection
 * given at construction without owning it, while signal and await only touch the file system.
 */
#include "host/erp-host/script_host.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/db/erp_hostdb.h"
#include "host/erp-db/command_line.h"
#include "host/erp-db/row_printer.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/variant.h"

namespace erphost {

ScriptHost::ScriptHost(sqlite3* db, std::function<std::string(bool modal)> open)
    : db_(db), open_(std::move(open)) {
  // The table carries this pointer as its context, so the host must outlive every use of the table
  // by the library.
  table_.context = this;
  table_.open_editor = &ScriptHost::OpenEditor;
  table_.command = &ScriptHost::Command;
}

const char* ScriptHost::OpenEditor(void* context, int modal) {
  auto* self = static_cast<ScriptHost*>(context);
  // Keeping the error in a member lets the returned pointer outlive this call; an empty string
  // means no error was reported.
  self->error_ = self->open_(modal != 0);
  return self->error_.c_str();
}

const char* ScriptHost::Command(void* context, int argc, const char* const* argv,
                                const char** output) {
  auto* self = static_cast<ScriptHost*>(context);
  // With argc of zero, words is empty and the call falls to the unknown-command branch with an
  // empty name.
  const std::vector<std::string> words(argv, argv + argc);
  // Both buffers are reset on every call, so a previous command's output or error never carries
  // over into this one.
  self->error_.clear();
  self->output_.clear();
  try {
    if (!words.empty() && words[0] == "sql") {
      self->error_ = self->Sql(words, self->output_);
    } else if (!words.empty() && words[0] == "clock") {
      self->error_ = self->Clock(words);
    } else if (!words.empty() && words[0] == "signal") {
      self->error_ = Signal(words);
    } else if (!words.empty() && words[0] == "await") {
      self->error_ = Await(words);
    } else {
      self->error_ = "the host has no command '" + (words.empty() ? std::string() : words[0]) + "'";
    }
  } catch (const std::exception& e) {
    // A standard exception from any handler becomes the returned error instead of crossing the C
    // boundary.
    self->error_ = e.what();
  }
  if (output != nullptr) *output = self->output_.c_str();
  return self->error_.c_str();
}

std::string ScriptHost::Sql(const std::vector<std::string>& words, std::string& output) {
  if (words.size() < 2) return "sql needs a statement";
  const std::string& statement = words[1];
  if (statement.find_first_not_of(" \t\r\n") == std::string::npos) return "sql: the statement is empty";
  db::Params params;
  try {
    for (std::size_t i = 2; i < words.size(); ++i) {
      const std::string& w = words[i];
      // Accepts both a separate '-p' followed by its value and the joined '-pNAME:TYPE=VALUE'. A
      // trailing '-p' with nothing after it fails the second test and gets the unexpected-argument
      // error.
      if (w == "-p" && i + 1 < words.size()) erpdb::ParseParam(words[++i], params);
      else if (w.rfind("-p", 0) == 0 && w.size() > 2) erpdb::ParseParam(w.substr(2), params);
      else return "sql: unexpected argument '" + w + "' (parameters are -p NAME:TYPE=VALUE)";
    }
  } catch (const erpdb::UsageError& e) {
    return std::string("sql: ") + e.what();
  }
  char* buffer = nullptr;
  std::size_t size = 0;
  // Rows go into a POSIX memory stream, so the printer's TSV format is reused and then copied into
  // output.
  std::FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return "sql: out of memory";
  bool query = false;
  std::int64_t changed = 0;
  std::string failure;
  try {
    erpdb::RowPrinter printer(memory);
    db::sqlite::SqliteEngine engine(db_, /*owns=*/false);
    changed = engine.Execute(statement, params, &printer);
    printer.Flush();
    query = printer.IsQuery();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The stream is closed before buffer and size are read, because their final contents are only
  // committed on close. buffer is freed on both the success and failure paths.
  std::fclose(memory);
  output.assign(buffer, size);
  std::free(buffer);
  if (!failure.empty()) {
    output.clear();
    return failure;
  }
  // When the printer saw no query, the engine's change count is reported instead, e.g. 3 changed
  // rows give '3 rows'.
  if (!query) output = std::to_string(changed) + " rows\n";
  return {};
}

std::string ScriptHost::Clock(const std::vector<std::string>& words) {
  if (words.size() < 2 || words.size() > 3) return "clock takes dd/mm/yyyy [hh:mm:ss]";
  const std::string text = words.size() == 3 ? words[1] + " " + words[2] : words[1];
  const auto when = db::DateTime::ParseBrazilian(text);
  // The length check keeps only two exact forms: 10 characters for a date alone, or 19 for a date
  // with hh:mm:ss.
  if (!when || (text.size() != 10 && text.size() != 19))
    return "clock: '" + text + "' is not a date and time (dd/mm/yyyy [hh:mm:ss])";
  // The offset is the difference in days between the target and now, in whole seconds; e.g. a
  // target 1.5 days ahead gives 129600.
  const double seconds = std::round((when->days - db::DateTime::Now().days) * 86400.0);
  if (erp_hostdb_set_clock_offset(db_, seconds) != 0) return std::string("clock: ") + erp_hostdb_last_error();
  return {};
}

std::string ScriptHost::Signal(const std::vector<std::string>& words) {
  if (words.size() != 2) return "signal takes FILE";
  // Opening for writing creates the file, or empties it if it exists; it is closed when file goes
  // out of scope.
  std::ofstream file(words[1]);
  if (!file) return "signal: cannot create '" + words[1] + "'";
  return {};
}

std::string ScriptHost::Await(const std::vector<std::string>& words) {
  if (words.size() < 2 || words.size() > 3) return "await takes FILE [SECONDS]";
  double seconds = 30;
  if (words.size() == 3) {
    char* end = nullptr;
    seconds = std::strtod(words[2].c_str(), &end);
    // The whole argument must parse, and the value must lie in (0, 3600]; the negated comparison
    // also rejects NaN.
    if (end == words[2].c_str() || *end != '\0' || !(seconds > 0) || seconds > 3600)
      return "await: '" + words[2] + "' is not a number of seconds from 0 to 3600";
  }
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
  std::error_code error;
  // exists reports false when it fails, so such an error counts as not present and polling
  // continues every 10 ms until the steady-clock deadline.
  while (!std::filesystem::exists(words[1], error)) {
    if (std::chrono::steady_clock::now() > until)
      return "await: '" + words[1] + "' did not appear within " + words.back() + " s";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

}  // namespace erphost
