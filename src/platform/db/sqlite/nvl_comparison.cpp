// nvl() on a column hides the column from the planner. A condition
//   nvl(col, C) = X        (C a number or text literal; X a bind, literal,
//                           column or nvl(bind, literal))
// gains index-friendly alternatives around the original comparison:
//   ((col = X AND ora_nvl(col, C) = X) OR (col IS NULL AND C = X))
// `col = X` lets an index on col serve (SQLite's OR optimisation searches
// both branches); the original comparison stays as a filter, so values that
// SQLite's column affinity would convert (a text column against a number)
// match exactly as before. The whole is equal to the original in
// three-valued logic (also for a NULL X, and under NOT), with one exception:
// a stored empty text, which this driver never writes (an empty text binds
// as NULL) but ora_nvl treats as NULL.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

bool Plain(const Token& t) { return t.pre.empty() && t.post.empty() && !t.gone; }

// A column reference: a name, a quoted name or a resolved dotted name.
bool Column(const Tokens& t, std::size_t i) {
  const Token& tok = t[i];
  if (!Plain(tok)) return false;
  if (i + 1 < t.size() && (IsOp(t[i + 1], "(") || IsOp(t[i + 1], "."))) return false;
  if (tok.kind == Tk::Word) return !IsWord(tok, "null") && !KeywordBeforeParen(tok.text);
  if (tok.kind == Tk::Quoted) return true;
  return tok.kind == Tk::Expr && tok.text.find('(') == std::string::npos;
}

bool Literal(const Token& t) { return Plain(t) && (t.kind == Tk::Number || t.kind == Tk::String); }

// The compared value starting at i: one plain token or ora_nvl(:bind, literal).
// Returns one past its end, or 0.
std::size_t Value(const Tokens& t, std::size_t i) {
  if (i >= t.size()) return 0;
  const Token& tok = t[i];
  if (IsWord(tok, "ora_nvl") && Plain(tok) && i + 5 < t.size() && IsOp(t[i + 1], "(") &&
      t[i + 1].match == static_cast<int>(i + 5) && t[i + 2].kind == Tk::Bind && Plain(t[i + 2]) &&
      IsOp(t[i + 3], ",") && Literal(t[i + 4]) && Plain(t[i + 5]))
    return i + 6;
  if (tok.kind == Tk::Bind || Literal(tok)) return Plain(tok) ? i + 1 : 0;
  return Column(t, i) ? i + 1 : 0;
}

// What may stand before the condition / after it without binding tighter
// than `=`.
bool OpensCondition(const Token& t) {
  return IsOp(t, "(") || IsWord(t, "where") || IsWord(t, "on") || IsWord(t, "and") || IsWord(t, "or") ||
         IsWord(t, "not") || IsWord(t, "when") || IsWord(t, "having");
}
bool ClosesCondition(const Token& t) {
  for (const char* w : {"and", "or", "then", "order", "group", "having", "union", "minus", "intersect",
                        "except", "for", "fetch", "offset"})
    if (IsWord(t, w)) return true;
  return IsOp(t, ")");
}

std::string Text(const Tokens& t, std::size_t begin, std::size_t end) {
  return JoinTokens(Tokens(t.begin() + static_cast<std::ptrdiff_t>(begin),
                           t.begin() + static_cast<std::ptrdiff_t>(end)));
}

}  // namespace

void NvlComparisons(Tokens& t) {
  for (std::size_t i = 1; i + 7 < t.size(); ++i) {
    // ora_nvl ( col , C ) = X
    Token& nvl = t[i];
    if (!IsWord(nvl, "ora_nvl") || !Plain(nvl) || !OpensCondition(t[i - 1])) continue;
    if (!IsOp(t[i + 1], "(") || t[i + 1].match != static_cast<int>(i + 5)) continue;
    if (!Column(t, i + 2) || !IsOp(t[i + 3], ",") || !Literal(t[i + 4]) || !Plain(t[i + 5])) continue;
    if (!IsOp(t[i + 6], "=") || !Plain(t[i + 6])) continue;
    const std::size_t end = Value(t, i + 7);
    if (end == 0 || (end < t.size() && !ClosesCondition(t[end]))) continue;
    if (!t[end - 1].post.empty()) continue;
    const std::string col = t[i + 2].text, c = t[i + 4].text, x = Text(t, i + 7, end);
    nvl.pre = "( ( " + col + " = " + x + " AND ";
    t[end - 1].post = " ) OR ( " + col + " IS NULL AND " + c + " = " + x + " ) )";
    i = end - 1;
  }
}

}  // namespace db::sqlite
