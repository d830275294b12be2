// Tokenizer: statement text -> words, quoted names, strings, numbers, binds
// and operators. Comments and white space are dropped; nothing inside a
// string, a quoted name or a bind name is ever looked at again.
#include <array>
#include <cstring>

#include "platform/db/oracle_sql/token.h"

namespace db::oracle_sql {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Index of the quote that closes the one at s[open] (a doubled quote
// stands for itself); the Oracle error when there is none.
std::size_t ClosingQuote(std::string_view s, std::size_t open, const char* code, const char* text) {
  // A doubled quote is consumed as a pair and scanning goes on, so for 'it''s' the returned index
  // is that of the last quote; running past the end raises the given Oracle error.
  const char q = s[open];
  for (std::size_t j = open + 1;; ++j) {
    if (j >= s.size()) Fail(code, text);
    if (s[j] != q) continue;
    if (j + 1 < s.size() && s[j + 1] == q) {
      ++j;
      continue;
    }
    return j;
  }
}

}  // namespace

Tokens Tokenize(std::string_view s) {
  Tokens out;
  out.reserve(s.size() / 4 + 4);
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto push = [&](Tk k, std::size_t b, std::size_t e) {
    out.push_back(MakeToken(k, std::string(s.substr(b, e - b))));
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const std::size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) Fail("ORA-01742", "comment not terminated properly");
      i = e + 2;
    } else if (c == '\'') {
      const std::size_t j = ClosingQuote(s, i, "ORA-01756", "quoted string not properly terminated");
      push(Tk::String, i, j + 1);
      i = j + 1;
    } else if (c == '"') {
      const std::size_t j = ClosingQuote(s, i, "ORA-01740", "missing double quote in identifier");
      push(Tk::Quoted, i, j + 1);
      i = j + 1;
    } else if (IdentStart(c)) {
      std::size_t j = i + 1;
      while (j < n && IdentChar(static_cast<unsigned char>(s[j]))) ++j;
      push(Tk::Word, i, j);
      i = j;
    } else if (Digit(static_cast<char>(c)) || (c == '.' && i + 1 < n && Digit(s[i + 1]))) {
      // Digits, an optional fraction, then an exponent only when a digit follows the 'e' and its
      // optional sign: "1.5e-3" is one Number, while in "1e" the Number stops at "1" and "e"
      // becomes a Word.
      std::size_t j = i;
      while (j < n && Digit(s[j])) ++j;
      if (j < n && s[j] == '.') {
        ++j;
        while (j < n && Digit(s[j])) ++j;
      }
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && Digit(s[k])) {
          j = k;
          while (j < n && Digit(s[j])) ++j;
        }
      }
      push(Tk::Number, i, j);
      i = j;
    } else if (c == ':' && i + 1 < n && IdentChar(static_cast<unsigned char>(s[i + 1]))) {
      // A colon not followed by an identifier character, as in ":=", falls through to the operator
      // branch instead.
      std::size_t j = i + 1;
      while (j < n && IdentChar(static_cast<unsigned char>(s[j]))) ++j;
      push(Tk::Bind, i, j);
      i = j;
    } else {
      // A two-character operator wins over its first character. A lone character outside the
      // listed set, such as '^' or ':', raises ORA-00911, and "^=" is stored as "<>" so later
      // passes see one spelling.
      static constexpr std::array<std::string_view, 9> kTwo = {"||", "<=", ">=", "<>", "!=",
                                                               ":=", "^=", "=>", ".."};
      std::size_t len = 1;
      for (auto op : kTwo)
        if (s.substr(i, 2) == op) len = 2;
      if (len == 1 && std::strchr("(),;.+-*/%=<>|", static_cast<char>(c)) == nullptr)
        Fail("ORA-00911", std::string("invalid character '") + static_cast<char>(c) + "'");
      push(Tk::Op, i, i + len);
      if (out.back().text == "^=") out.back().text = "<>";
      i += len;
    }
  }
  return out;
}

}  // namespace db::oracle_sql
