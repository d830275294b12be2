/*
 * Shared helpers for the rewrite passes. Errors are thrown as DatabaseError carrying an ORA code,
 * and Refuse always uses ORA-03001. MatchParens stores each parenthesis partner's index in
 * Token::match; the passes that jump over or bound groups read it, so it has to run first.
 * JoinTokens rebuilds text, skipping tokens marked gone and wrapping the rest in their pre and
 * post.
 */
#include "platform/db/oracle_sql/token.h"

#include <array>
#include <cstring>

#include "platform/db/errors.h"

namespace db::oracle_sql {

void Fail(const std::string& code, const std::string& text) {
  throw DatabaseError(code + ": " + text, code);
}

void Refuse(const std::string& construct) { Fail("ORA-03001", "unimplemented feature: " + construct); }

bool IsArith(const Token& t) {
  return t.kind == Tk::Op && (t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/" ||
                              t.text == "%");
}

// Every byte from 0x80 counts as a letter, so non-ASCII bytes in a name are accepted.
bool IdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IdentChar(unsigned char c) {
  return IdentStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool IsSchema(std::string_view w) {
  static constexpr std::array<std::string_view, 4> kSchemas = {"kovra", "kovra_fis", "kovra_mat",
                                                               "kovra_ven"};
  for (auto s : kSchemas)
    if (Eq(w, s)) return true;
  return false;
}

bool KeywordBeforeParen(std::string_view w) {
  static constexpr std::array<std::string_view, 34> k = {
      "in",   "exists", "values", "as",     "on",     "and",   "or",    "not",
      "where", "select", "set",   "any",    "all",    "some",  "when",  "then",
      "else", "from",   "join",   "using",  "by",     "union", "minus", "except",
      "intersect", "with", "is", "like", "between", "into", "distinct", "unique",
      "having", "case"};
  for (auto kw : k)
    if (Eq(w, kw)) return true;
  return false;
}

// Drops the first and last character and turns each doubled quote inside into one: "a""b" gives
// a"b.
std::string Unquote(std::string_view q) {
  std::string r;
  for (std::size_t i = 1; i + 1 < q.size(); ++i) {
    r += q[i];
    if (q[i] == '"') ++i;
  }
  return r;
}

// A ')' with no open partner fails with ORA-00933, and a '(' left open fails with ORA-00907.
void MatchParens(Tokens& t) {
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (IsOp(t[i], "(")) {
      stack.push_back(i);
    } else if (IsOp(t[i], ")")) {
      if (stack.empty()) Fail("ORA-00933", "SQL command not properly ended: unexpected ')'");
      t[i].match = static_cast<int>(stack.back());
      t[stack.back()].match = static_cast<int>(i);
      stack.pop_back();
    }
  }
  if (!stack.empty()) Fail("ORA-00907", "missing right parenthesis");
}

std::string JoinTokens(const Tokens& t) {
  std::string out;
  out.reserve(t.size() * 8);
  for (const Token& tok : t) {
    if (tok.gone) continue;
    if (!out.empty()) out += ' ';
    out += tok.pre;
    out += tok.text;
    out += tok.post;
  }
  return out;
}

}  // namespace db::oracle_sql
