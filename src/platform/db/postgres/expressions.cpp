// Arithmetic and binds:
//   1 / 24              -> 1::numeric / 24::numeric (Oracle divides exactly;
//                          PostgreSQL divides integers as integers)
//   :name ... :name     -> $1 ... $1 (one number per distinct name,
//                          names matched without regard to case)
//   FROM ( select ... ) WHERE -> FROM ( select ... ) ora_q1 WHERE (a derived
//                          table needs a name on PostgreSQL 15)
#include "platform/db/postgres/passes.h"

namespace db::postgres {
namespace {

bool WholeLiteral(const Token& t) {
  return t.kind == Tk::Number && t.text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void DivisionIsReal(Tokens& t) {
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (!IsOp(t[i], "/")) continue;
    if (WholeLiteral(t[i - 1]) && t[i - 1].post.empty()) t[i - 1].post = "::numeric";
    if (WholeLiteral(t[i + 1]) && t[i + 1].post.empty()) t[i + 1].post = "::numeric";
  }
}

void AliasSubqueries(Tokens& t) {
  static constexpr std::string_view kAfter[] = {
      "where", "group", "order", "union", "except", "intersect", "minus", "join", "inner", "left", "right",
      "full", "cross", "on", "fetch", "offset", "for", "having", "connect", "start"};
  int n = 0;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (!IsOp(t[i], "(") || !(IsWord(t[i + 1], "select") || IsWord(t[i + 1], "with"))) continue;
    if (!IsWord(t[i - 1], "from") && !IsWord(t[i - 1], "join")) continue;
    const auto close = static_cast<std::size_t>(t[i].match);
    bool named = close + 1 < t.size() && (t[close + 1].kind == Tk::Word || t[close + 1].kind == Tk::Quoted);
    if (named && t[close + 1].kind == Tk::Word)
      for (auto w : kAfter) named = named && !IsWord(t[close + 1], w);
    if (!named) t[close].post += " ora_q" + std::to_string(++n);
  }
}

std::vector<std::string> NumberBinds(Tokens& t) {
  std::vector<std::string> names;
  for (Token& tok : t) {
    if (tok.kind != Tk::Bind || tok.gone) continue;
    const std::string name = tok.text.substr(1);
    std::size_t n = 0;
    while (n < names.size() && !SameName(names[n], name)) ++n;
    if (n == names.size()) names.push_back(name);
    tok.text = "$" + std::to_string(n + 1);
  }
  return names;
}

}  // namespace db::postgres
