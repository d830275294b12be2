#pragma once
// Tokens of an Oracle-shaped statement and the small helpers every rewrite
// pass shares. Used by the drivers, never above them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/text.h"

namespace db::oracle_sql {

[[noreturn]] void Fail(const std::string& code, const std::string& text);
// "ORA-03001: unimplemented feature: <construct>".
[[noreturn]] void Refuse(const std::string& construct);

// Word: unquoted identifier or keyword; Quoted: "name"; Expr: text already
// in the engine's form (a rewritten name or call) that later passes treat as one
// primary.
enum class Tk { Word, Quoted, String, Number, Bind, Op, Expr };

struct Token {
  Tk kind = Tk::Op;
  std::string text;
  std::string pre, post;  // text added around the token by rewrites
  bool gone = false;
  bool aggregate = false;  // an aggregate function name
  int match = -1;          // matching parenthesis
};

// The token factory: every rewrite builds its tokens here.
inline Token MakeToken(Tk kind, std::string text) {
  Token t;
  t.kind = kind;
  t.text = std::move(text);
  return t;
}
inline Token ExprToken(std::string text) { return MakeToken(Tk::Expr, std::move(text)); }
inline Token WordToken(std::string text) { return MakeToken(Tk::Word, std::move(text)); }
inline Token OpToken(std::string text) { return MakeToken(Tk::Op, std::move(text)); }

using Tokens = std::vector<Token>;

// `a` names the keyword `lower` (ASCII case ignored).
inline bool Eq(std::string_view a, std::string_view lower) { return SameName(a, lower); }

inline bool IsWord(const Token& t, std::string_view lower) { return t.kind == Tk::Word && Eq(t.text, lower); }
inline bool IsOp(const Token& t, std::string_view op) { return t.kind == Tk::Op && t.text == op; }
bool IsArith(const Token& t);

bool IdentStart(unsigned char c);
bool IdentChar(unsigned char c);
bool IsSchema(std::string_view w);
// Words that may stand before "(" without being a function call.
bool KeywordBeforeParen(std::string_view w);

std::string Unquote(std::string_view quoted);

// Statement text -> tokens; strings, quoted names, comments and binds kept
// whole. Throws the Oracle error for unterminated text or a stray character.
Tokens Tokenize(std::string_view s);

// Pairs every parenthesis (Token::match); ORA-00907 / ORA-00933 otherwise.
void MatchParens(Tokens& t);

// The tokens joined with single spaces, rewrites' pre/post text included.
std::string JoinTokens(const Tokens& t);

}  // namespace db::oracle_sql
