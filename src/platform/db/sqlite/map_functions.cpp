// Function calls: Oracle's function names -> the SQLite function with
// Oracle's meaning (nvl -> ora_nvl, greatest -> max, ...); a bare name the
// connection holds as a host routine -> "NAME"(...); SUM(x), AVG(x) ->
// ora_decimal(sum(x)), ora_decimal(avg(x)). Any other call, and
// analytic functions (OVER), are refused with ORA-03001.
#include <array>

#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

struct FunctionRule {
  std::string_view oracle, sqlite;
  bool aggregate;
};

constexpr std::array<FunctionRule, 43> kFunctions = {{
    {"count", "count", true},           {"sum", "sum", true},
    {"min", "min", true},               {"max", "max", true},
    {"avg", "avg", true},               {"nvl", "ora_nvl", false},
    {"nvl2", "ora_nvl2", false},        {"nullif", "nullif", false},
    {"coalesce", "coalesce", false},    {"decode", "ora_decode", false},
    {"trunc", "ora_trunc", false},      {"round", "ora_round", false},
    {"substr", "ora_substr", false},    {"upper", "ora_upper", false},
    {"lower", "ora_lower", false},      {"initcap", "ora_initcap", false},
    {"length", "length", false},        {"ltrim", "ltrim", false},
    {"rtrim", "rtrim", false},          {"trim", "trim", false},
    {"replace", "ora_replace", false},      {"instr", "ora_instr", false},
    {"lpad", "ora_lpad", false},        {"rpad", "ora_rpad", false},
    {"concat", "ora_concat", false},    {"translate", "ora_translate", false},
    {"regexp_like", "ora_regexp_like", false}, {"regexp_replace", "ora_regexp_replace", false},
    {"abs", "abs", false},              {"mod", "ora_mod", false},
    {"floor", "ora_floor", false},      {"ceil", "ora_ceil", false},
    {"sign", "ora_sign", false},        {"power", "ora_power", false},
    {"greatest", "max", false},         {"least", "min", false},
    {"to_char", "ora_to_char", false},  {"to_date", "ora_to_date", false},
    {"to_number", "ora_to_number", false}, {"add_months", "ora_add_months", false},
    {"last_day", "ora_last_day", false}, {"months_between", "ora_months_between", false},
    {"nls_upper", "ora_upper", false},
}};

}  // namespace

void MapFunctions(Tokens& t, const RoutineSet& routines, bool& calls_routine) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    Token& tok = t[i];
    if (tok.gone || tok.kind != Tk::Word || !IsOp(t[i + 1], "(")) continue;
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
    if (mapped) {
      // SUM and AVG add doubles: their results are kept decimal like every
      // other arithmetic result (0.1 + 0.2 + 0.3 is .6).
      if (Eq(tok.text, "sum") || Eq(tok.text, "avg")) {
        tok.pre = "ora_decimal(" + tok.pre;
        t[static_cast<std::size_t>(t[i + 1].match)].post += ")";
      }
      continue;
    }
    const std::string up = AsciiUpper(tok.text);
    if (!routines.count(up)) Refuse("function " + up);
    calls_routine = true;
    tok = ExprToken(QuoteIdentifier(up));
  }
}

}  // namespace db::sqlite
