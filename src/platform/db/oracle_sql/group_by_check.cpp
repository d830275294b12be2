// Grouping check, as Oracle makes it: on a level that groups (GROUP BY) or
// aggregates, every column a select item names outside an aggregate must
// be a GROUP BY expression. Otherwise ORA-00979 (with GROUP BY) or
// ORA-00937 (aggregates without GROUP BY), where an engine might quietly take
// the value from an arbitrary row. Nothing is rewritten.
#include <array>

#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {
namespace {

bool Keyword(const Token& t) {
  static constexpr std::array<std::string_view, 20> k = {
      "case", "when", "then", "else", "end",  "and",      "or",     "not",  "null", "is",
      "in",   "like", "between", "as", "distinct", "exists", "escape", "all", "any", "some"};
  if (t.kind != Tk::Word) return false;
  for (auto w : k)
    if (Eq(t.text, w)) return true;
  return false;
}

// The column a token names, lower case without qualifier; empty when the
// token names none (literal, bind, keyword, function name, call).
std::string ColumnOf(const Tokens& t, std::size_t i) {
  const Token& tok = t[i];
  if (i + 1 < t.size() && IsOp(t[i + 1], "(")) return {};
  std::string name;
  if (tok.kind == Tk::Word && !Keyword(tok)) {
    name = tok.text;
  } else if (tok.kind == Tk::Quoted) {
    name = Unquote(tok.text);
  } else if (tok.kind == Tk::Expr && tok.text.find('(') == std::string::npos &&
             tok.text != "NULL" && tok.text.find('*') == std::string::npos) {
    name = tok.text;
  } else {
    return {};
  }
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(dot + 1);
  if (!name.empty() && name.front() == '"') name = Unquote(name);
  return AsciiLower(name);
}

std::string TextOf(const Tokens& t, std::size_t b, std::size_t e) {
  std::string s;
  for (std::size_t i = b; i < e; ++i)
    if (!t[i].gone) s += AsciiLower(t[i].pre + t[i].text + t[i].post) + ' ';
  return s;
}

// Ends of the comma-separated items of [b, e) at parenthesis depth 0.
std::vector<std::pair<std::size_t, std::size_t>> Items(const Tokens& t, std::size_t b, std::size_t e) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  int depth = 0;
  std::size_t start = b;
  for (std::size_t i = b; i <= e; ++i) {
    if (i < e) {
      if (IsOp(t[i], "(")) ++depth;
      if (IsOp(t[i], ")")) --depth;
      if (depth != 0 || !IsOp(t[i], ",")) continue;
    }
    if (i > start) out.emplace_back(start, i);
    start = i + 1;
  }
  return out;
}

std::size_t FindWord(const Tokens& t, std::size_t b, std::size_t e, std::string_view w) {
  int depth = 0;
  for (std::size_t i = b; i < e; ++i) {
    if (IsOp(t[i], "(")) ++depth;
    if (IsOp(t[i], ")")) --depth;
    if (depth == 0 && IsWord(t[i], w)) return i;
  }
  return e;
}

}  // namespace

void CheckGrouping(const Tokens& t, const QueryLevel& lv) {
  if (!lv.select || lv.set_op || !(lv.group || lv.aggregate)) return;
  const std::size_t from = FindWord(t, lv.begin, lv.end, "from");
  std::vector<std::string> groups, group_columns;
  const std::size_t group = FindWord(t, from, lv.end, "group");
  if (group != lv.end && group + 1 < lv.end && IsWord(t[group + 1], "by")) {
    std::size_t g_end = lv.end;
    for (std::string_view w : {"having", "order", "union", "intersect", "except", "fetch", "offset"})
      g_end = std::min(g_end, FindWord(t, group + 2, lv.end, w));
    for (auto [b, e] : Items(t, group + 2, g_end)) {
      groups.push_back(TextOf(t, b, e));
      if (e == b + 1) group_columns.push_back(ColumnOf(t, b));
    }
  }
  std::size_t b = lv.begin + 1;
  if (b < from && (IsWord(t[b], "distinct") || IsWord(t[b], "all"))) ++b;
  for (auto [ib, ie] : Items(t, b, from)) {
    // Drop an alias: `expr AS x` or `expr x`.
    if (ie - ib >= 2 && (t[ie - 1].kind == Tk::Word || t[ie - 1].kind == Tk::Quoted) &&
        !Keyword(t[ie - 1]) && (t[ie - 2].kind != Tk::Op || IsOp(t[ie - 2], ")")))
      ie -= IsWord(t[ie - 2], "as") ? 2 : 1;
    const std::string whole = TextOf(t, ib, ie);
    bool grouped = false;
    for (const auto& g : groups) grouped = grouped || g == whole;
    if (grouped) continue;
    for (std::size_t i = ib; i < ie; ++i) {
      if (t[i].gone) continue;  // CAST's type, a dropped clause
      if (t[i].aggregate && i + 1 < ie && IsOp(t[i + 1], "(")) {
        i = static_cast<std::size_t>(t[i + 1].match);
        continue;
      }
      if (IsOp(t[i], "(") && i + 1 < ie && (IsWord(t[i + 1], "select") || IsWord(t[i + 1], "with"))) {
        i = static_cast<std::size_t>(t[i].match);
        continue;
      }
      const std::string column = ColumnOf(t, i);
      if (column.empty()) continue;
      bool ok = false;
      for (const auto& g : group_columns) ok = ok || g == column;
      if (ok) continue;
      if (lv.group) Fail("ORA-00979", "not a GROUP BY expression");
      Fail("ORA-00937", "not a single-group group function");
    }
  }
}

}  // namespace db::oracle_sql
