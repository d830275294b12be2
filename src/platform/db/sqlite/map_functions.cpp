// Function calls: Oracle's function names -> the SQLite function with
// Oracle's meaning (nvl -> ora_nvl, greatest -> max, ...); a bare name the
// connection holds as a host routine -> "NAME"(...). Any other call, and
// analytic functions (OVER), are refused with ORA-03001.
#include <array>

#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

struct FunctionRule {
  std::string_view oracle, sqlite;
  bool aggregate;
};

constexpr std::array<FunctionRule, 22> kFunctions = {{
    {"count", "count", true},       {"sum", "sum", true},
    {"min", "min", true},           {"max", "max", true},
    {"avg", "avg", true},           {"nvl", "ora_nvl", false},
    {"decode", "ora_decode", false}, {"trunc", "ora_trunc", false},
    {"substr", "ora_substr", false}, {"upper", "ora_upper", false},
    {"lower", "ora_lower", false},  {"abs", "abs", false},
    {"round", "round", false},      {"coalesce", "coalesce", false},
    {"length", "length", false},    {"ltrim", "ltrim", false},
    {"rtrim", "rtrim", false},      {"trim", "trim", false},
    {"replace", "replace", false},  {"instr", "instr", false},
    {"greatest", "max", false},     {"least", "min", false},
}};

}  // namespace

void MapFunctions(Tokens& t, const RoutineSet& routines, bool& calls_routine) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    Token& tok = t[i];
    if (tok.kind != Tk::Word || !IsOp(t[i + 1], "(")) continue;
    if (Eq(tok.text, "over")) Refuse("analytic functions (OVER)");
    if (KeywordBeforeParen(tok.text) || (i > 0 && IsWord(t[i - 1], "into"))) continue;
    bool mapped = false;
    for (const auto& f : kFunctions) {
      if (Eq(tok.text, f.oracle)) {
        tok.text = std::string(f.sqlite);
        tok.aggregate = f.aggregate;
        mapped = true;
        break;
      }
    }
    if (mapped) continue;
    const std::string up = ToUpper(tok.text);
    if (!routines.count(up)) Refuse("function " + up);
    calls_routine = true;
    tok = ExprToken(QuoteIdent(up));
  }
}

}  // namespace db::sqlite
