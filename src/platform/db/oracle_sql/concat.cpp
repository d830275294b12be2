// a || b || c -> <open>a, b, c<close>, a function call the engine gives
// Oracle's meaning (NULL reads as empty text); each operand may be wrapped
// too (<each_open>a<each_close>), to read it as Oracle turns it into text. `||` next to + - * / %
// without parentheses is refused (the precedence differs between Oracle
// and the engines).
#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {
namespace {

std::size_t OperandStart(const Tokens& t, std::size_t k) {
  const Token& tok = t[k];
  if (IsOp(tok, ")")) {
    const std::size_t open = static_cast<std::size_t>(tok.match);
    if (open > 0 && (t[open - 1].kind == Tk::Expr || t[open - 1].kind == Tk::Quoted ||
                     (t[open - 1].kind == Tk::Word && !KeywordBeforeParen(t[open - 1].text))))
      return open - 1;
    return open;
  }
  if (IsWord(tok, "end")) {
    int depth = 0;
    for (std::size_t i = k + 1; i-- > 0;) {
      if (IsWord(t[i], "end")) ++depth;
      if (IsWord(t[i], "case") && --depth == 0) return i;
    }
  }
  if (tok.kind == Tk::Op) Fail("ORA-00936", "missing expression before '||'");
  return k;
}

std::size_t OperandEnd(const Tokens& t, std::size_t k) {
  if (k >= t.size()) Fail("ORA-00936", "missing expression after '||'");
  const Token& tok = t[k];
  if (IsOp(tok, "(")) return static_cast<std::size_t>(tok.match);
  if (k + 1 < t.size() && IsOp(t[k + 1], "(") && tok.kind != Tk::Op)
    return static_cast<std::size_t>(t[k + 1].match);
  if (IsWord(tok, "case")) {
    int depth = 0;
    for (std::size_t i = k; i < t.size(); ++i) {
      if (IsWord(t[i], "case")) ++depth;
      if (IsWord(t[i], "end") && --depth == 0) return i;
    }
  }
  if (tok.kind == Tk::Op) Fail("ORA-00936", "missing expression after '||'");
  return k;
}

}  // namespace

void RewriteConcat(Tokens& t, const std::string& open, const std::string& close, const std::string& each_open,
                   const std::string& each_close) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!IsOp(t[i], "||")) continue;
    if (i == 0) Fail("ORA-00936", "missing expression before '||'");
    const std::size_t start = OperandStart(t, i - 1);
    std::vector<std::pair<std::size_t, std::size_t>> operands = {{start, i - 1}};
    std::size_t op = i, end;
    for (;;) {
      t[op].text = ",";
      end = OperandEnd(t, op + 1);
      operands.emplace_back(op + 1, end);
      if (end + 1 < t.size() && IsOp(t[end + 1], "||")) {
        op = end + 1;
      } else {
        break;
      }
    }
    if ((start > 0 && IsArith(t[start - 1])) || (end + 1 < t.size() && IsArith(t[end + 1])))
      Refuse("|| next to arithmetic operators without parentheses");
    if (!each_open.empty()) {
      for (const auto& [b, e] : operands) {
        t[b].pre = each_open + t[b].pre;
        t[e].post += each_close;
      }
    }
    t[start].pre = open + t[start].pre;
    t[end].post += close;
    i = end;
  }
}

}  // namespace db::oracle_sql
