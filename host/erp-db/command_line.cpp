/*
 * Turns the erp-db argument vector into a Command, or throws UsageError with a message meant for
 * the user. "init" accepts count options, --force and exactly one FILE. "sql" takes exactly FILE
 * and STATEMENT, plus any number of -p options that ParseParam turns into typed, uniquely named
 * entries of cmd.sql.params. Help words return the default-constructed Command.
 */
#include "host/erp-db/command_line.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/db/variant.h"

namespace erpdb {
namespace {

bool IsNameChar(char c) {
  // Only ASCII letters, digits and underscore are accepted.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::int64_t ParseCount(const std::string& option, const std::string& text, std::int64_t max) {
  char* end = nullptr;
  // strtoll sets errno only on overflow, so it is cleared first. Empty text is rejected because
  // strtoll returns 0 for it. Trailing characters such as "12x" fail the *end check.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < 0 || v > max)
    throw UsageError(option + " needs a whole number from 0 to " + std::to_string(max) +
                     ", not '" + text + "'");
  return v;
}

// Rejects a date shape that ParseBrazilian would also take (dd/mm/yyyy hh:mm)
// so that the accepted forms are exactly the two documented ones.
db::DateTime ParseDate(const std::string& name, const std::string& text) {
  std::optional<db::DateTime> d;
  // Only lengths 10 (dd/mm/yyyy) and 19 (dd/mm/yyyy hh:mm:ss) reach the parser, so the
  // 16-character hh:mm form is rejected.
  if (text.size() == 10 || text.size() == 19) d = db::DateTime::ParseBrazilian(text);
  if (!d)
    throw UsageError("parameter '" + name + "': '" + text +
                     "' is not a date in the form dd/mm/yyyy or dd/mm/yyyy hh:mm:ss");
  return *d;
}

}  // namespace

const char* UsageText() {
  return "usage:\n"
         "  erp-db init FILE [--rules N] [--items M] [--seed S] [--force]\n"
         "      creates FILE with the schema and the demo data; with --rules/--items\n"
         "      also a generated set of N rules per tax and M invoice items.\n"
         "      --force replaces an existing FILE.\n"
         "      FILE may be a server database's address, postgresql://user@host:port/db:\n"
         "      its objects are created there; a database that holds other objects is\n"
         "      refused (--force adds the host's objects beside them, or replaces an\n"
         "      existing host database).\n"
         "  erp-db sql FILE STATEMENT [-p NAME:TYPE=VALUE]... [-p NAME:null]\n"
         "      runs one statement on the existing database FILE.\n"
         "      TYPE is float, int, text or date (dd/mm/yyyy or dd/mm/yyyy hh:mm:ss).\n"
         "      A query prints a header line and one line per row, fields separated\n"
         "      by a TAB (null as an empty field; TAB, newline, carriage return and\n"
         "      backslash inside a text as \\t, \\n, \\r and \\\\); any other\n"
         "      statement prints the number of rows it changed.\n"
         "  erp-db help\n";
}

void ParseParam(const std::string& arg, db::Params& params) {
  // The search starts after a leading ':', so ":id:int=5" splits at the second colon and gives the
  // name "id".
  const auto colon = arg.find(':', arg.size() > 0 && arg[0] == ':' ? 1 : 0);
  if (colon == std::string::npos)
    throw UsageError("-p '" + arg + "': expected NAME:TYPE=VALUE or NAME:null");
  std::string name = arg.substr(0, colon);
  if (!name.empty() && name[0] == ':') name.erase(0, 1);  // ":name" as in the statement
  if (name.empty())
    throw UsageError("-p '" + arg + "': the parameter name is missing");
  for (char c : name)
    if (!IsNameChar(c))
      throw UsageError("-p '" + arg + "': '" + name +
                       "' is not a parameter name (letters, digits and _ only)");
  // Duplicates are checked after the leading ':' is dropped, so ":a" and "a" clash.
  if (params.Find(name)) throw UsageError("parameter '" + name + "' is given twice");

  const std::string rest = arg.substr(colon + 1);
  // "null" is tested before looking for '=', so a null needs no type; its type is left Unknown.
  if (rest == "null") {
    params.Add(name).SetNull(db::ParamType::Unknown);
    return;
  }
  // The split is at the first '=', so the value may itself contain '='. Example: "q:text=a=b"
  // binds "a=b".
  const auto eq = rest.find('=');
  if (eq == std::string::npos)
    throw UsageError("-p '" + arg + "': expected NAME:TYPE=VALUE or NAME:null");
  const std::string type = rest.substr(0, eq);
  const std::string value = rest.substr(eq + 1);

  if (type == "text") {
    params.Add(name, db::ParamType::String).SetString(value);
  } else if (type == "int") {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno == ERANGE)
      throw UsageError("parameter '" + name + "': '" + value + "' is not a whole number");
    params.Add(name, db::ParamType::Integer).SetInteger(v);
  } else if (type == "float") {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
      throw UsageError("parameter '" + name + "': '" + value + "' is not a number");
    params.Add(name, db::ParamType::Float).SetFloat(v);
  } else if (type == "date") {
    const db::DateTime d = ParseDate(name, value);
    auto& p = params.Add(name, db::ParamType::DateTime);
    // The value was already checked to be 10 or 19 characters long. A 10-character value is bound
    // as a date only; a 19-character value keeps its time.
    if (value.size() == 10) p.SetDate(d); else p.SetDateTime(d);
  } else {
    throw UsageError("parameter '" + name + "': unknown type '" + type +
                     "' (use float, int, text, date or null)");
  }
}

Command ParseCommandLine(const std::vector<std::string>& args) {
  Command cmd;
  if (args.empty()) throw UsageError("missing sub-command (init, sql or help)");
  const std::string& sub = args[0];
  if (sub == "help" || sub == "--help" || sub == "-h") return cmd;

  std::vector<std::string> positional;
  // The lambda advances i past the consumed value, so the loop does not treat the value as an
  // argument. An option given last has no value and throws.
  auto value_of = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
  };

  if (sub == "init") {
    cmd.kind = Command::Kind::Init;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // --seed may go up to UINT_MAX; --rules and --items are limited to INT_MAX.
      if (a == "--rules") cmd.init.rules = ParseCount(a, value_of(i), INT_MAX);
      else if (a == "--items") cmd.init.items = ParseCount(a, value_of(i), INT_MAX);
      else if (a == "--seed") cmd.init.seed = ParseCount(a, value_of(i), UINT_MAX);
      else if (a == "--force") cmd.init.force = true;
      else if (a.size() > 1 && a[0] == '-') throw UsageError("init: unknown option '" + a + "'");
      else positional.push_back(a);
    }
    if (positional.empty()) throw UsageError("init: missing FILE");
    if (positional.size() > 1) throw UsageError("init: unexpected argument '" + positional[1] + "'");
    cmd.init.file = positional[0];
    return cmd;
  }

  if (sub == "sql") {
    cmd.kind = Command::Kind::Sql;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // The value may follow as a separate argument or be attached, as in "-pid:int=5". sql has no
      // unknown-option check, so any other dashed argument counts as positional.
      if (a == "-p") ParseParam(value_of(i), cmd.sql.params);
      else if (a.rfind("-p", 0) == 0 && a.size() > 2) ParseParam(a.substr(2), cmd.sql.params);
      else positional.push_back(a);
    }
    if (positional.empty()) throw UsageError("sql: missing FILE");
    if (positional.size() < 2) throw UsageError("sql: missing STATEMENT");
    if (positional.size() > 2) throw UsageError("sql: unexpected argument '" + positional[2] + "'");
    cmd.sql.file = positional[0];
    cmd.sql.statement = positional[1];
    // A statement made only of spaces, tabs or line breaks counts as missing.
    if (cmd.sql.statement.find_first_not_of(" \t\r\n") == std::string::npos)
      throw UsageError("sql: STATEMENT is empty");
    return cmd;
  }

  throw UsageError("unknown sub-command '" + sub + "' (use init, sql or help)");
}

}  // namespace erpdb
