// Result column names: an unaliased select item that is not a plain column
// is named as Oracle names it, the expression's text upper-cased without
// white space (`nvl(uf, 'X')` -> NVL(UF,'X'), `count(*)` -> COUNT(*),
// `seq.nextval` -> NEXTVAL), not by the rewritten engine text. Works on the
// raw tokens; quoted names keep their case.
#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {
namespace {

bool NameToken(const Token& t) { return t.kind == Tk::Word || t.kind == Tk::Quoted; }

// A plain column reference: name(.name)*.
bool ColumnRef(const Tokens& raw, std::size_t b, std::size_t e) {
  for (std::size_t i = b; i < e; ++i) {
    const bool want_name = (i - b) % 2 == 0;
    if (want_name ? !NameToken(raw[i]) : !IsOp(raw[i], ".")) return false;
  }
  return (e - b) % 2 == 1;
}

// The item ends with an alias: `expr AS x` or `expr x` (x a name after a
// complete operand).
bool HasAlias(const Tokens& raw, std::size_t b, std::size_t e) {
  if (e - b < 2 || !NameToken(raw[e - 1])) return false;
  const Token& before = raw[e - 2];
  if (IsWord(before, "as")) return true;
  if (IsWord(raw[e - 1], "end")) return false;  // CASE ... END
  return before.kind != Tk::Op || IsOp(before, ")");
}

std::string OracleText(const Tokens& raw, std::size_t b, std::size_t e) {
  const bool nextval = e - b >= 3 && IsWord(raw[e - 1], "nextval") && IsOp(raw[e - 2], ".");
  if (nextval) return "NEXTVAL";
  std::string out;
  for (std::size_t i = b; i < e; ++i) {
    const Token& t = raw[i];
    out += t.kind == Tk::Quoted ? t.text : AsciiUpper(t.text);
  }
  return out;
}

}  // namespace

std::vector<std::string> OracleColumnNames(const Tokens& raw) {
  std::vector<std::string> names;
  if (raw.empty() || !IsWord(raw[0], "select")) return names;
  std::size_t i = 1;
  if (i < raw.size() && (IsWord(raw[i], "distinct") || IsWord(raw[i], "unique") || IsWord(raw[i], "all")))
    ++i;
  int depth = 0;
  std::size_t item = i;
  bool any_expression = false;
  for (; i <= raw.size(); ++i) {
    const bool at_end = i == raw.size() || (depth == 0 && IsWord(raw[i], "from"));
    if (!at_end) {
      if (IsOp(raw[i], "(")) ++depth;
      if (IsOp(raw[i], ")")) --depth;
      if (depth != 0 || !IsOp(raw[i], ",")) continue;
    }
    if (item == i) return {};
    if (IsOp(raw[i - 1], "*")) return {};  // `*`, `t.*`: positions unknown
    std::string name;
    const bool pseudo = i - item == 1 && (IsWord(raw[item], "sysdate") || IsWord(raw[item], "user"));
    if (!ColumnRef(raw, item, i) || pseudo || (i - item >= 3 && IsWord(raw[i - 1], "nextval"))) {
      if (!HasAlias(raw, item, i)) name = OracleText(raw, item, i);
    }
    any_expression = any_expression || !name.empty();
    names.push_back(std::move(name));
    item = i + 1;
    if (at_end) break;
  }
  if (!any_expression) names.clear();
  return names;
}

}  // namespace db::oracle_sql
