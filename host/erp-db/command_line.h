#pragma once
// Command line of erp-db: sub-commands, options and typed statement
// parameters. Parsing is separate from running so that every mistake is
// reported before the database is touched.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/params.h"

namespace erpdb {

// A command line that cannot be run; the text names what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct InitCommand {
  std::string file;
  std::optional<std::int64_t> rules;  // generated rules per tax
  std::optional<std::int64_t> items;  // generated invoice items
  std::int64_t seed = 1;
  bool force = false;
  bool Generates() const { return rules || items; }
};

struct SqlCommand {
  std::string file;
  std::string statement;
  db::Params params;
};

struct Command {
  enum class Kind { Help, Init, Sql } kind = Kind::Help;
  InitCommand init;
  SqlCommand sql;
};

// argv without the program name. Throws UsageError.
Command ParseCommandLine(const std::vector<std::string>& args);

// One `-p` value: NAME:TYPE=VALUE or NAME:null, TYPE one of float, int,
// text, date (dd/mm/yyyy or dd/mm/yyyy hh:mm:ss). Throws UsageError.
void ParseParam(const std::string& arg, db::Params& params);

const char* UsageText();

}  // namespace erpdb
