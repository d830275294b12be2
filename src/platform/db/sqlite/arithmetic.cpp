// Arithmetic with Oracle's meaning: every binary + - * / becomes a call,
// respecting precedence and parentheses:
//   a + b * c  -> ora_add(a, ora_mul(b, c))
//   :d - 1     -> ora_sub(:d, 1)   (a date minus days is a date)
//   a / b      -> ora_div(a, b)    (real division, ORA-01476 for zero)
// The functions keep NUMBER decimal (see compat_numbers.cpp). Statements
// without arithmetic are left exactly as they were.
#include <array>

#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

// Words that never start an operand.
bool Keyword(const Token& t) {
  static constexpr std::array<std::string_view, 48> k = {
      "select", "from",  "where",  "and",    "or",      "not",    "in",     "is",
      "like",   "between", "exists", "when", "then",    "else",   "end",    "as",
      "on",     "join",  "left",   "right",  "full",    "outer",  "inner",  "cross",
      "group",  "by",    "order",  "having", "union",   "all",    "distinct", "unique",
      "except", "intersect", "asc", "desc",  "nulls",   "first",  "last",   "set",
      "values", "into",  "update", "delete", "insert",  "escape", "with",   "using"};
  if (t.kind != Tk::Word) return false;
  for (auto w : k)
    if (Eq(t.text, w)) return true;
  return false;
}

struct Span {
  std::size_t first, last;
};

class Rewriter {
 public:
  explicit Rewriter(Tokens& t) : t_(t) {}

  // Every expression in [b, e).
  void Scan(std::size_t b, std::size_t e) {
    std::size_t i = b;
    while (i < e) {
      if (StartsOperand(i)) {
        i = Sum(i, e).last + 1;
      } else {
        ++i;
      }
    }
  }

 private:
  bool StartsOperand(std::size_t i) const {
    const Token& tok = t_[i];
    switch (tok.kind) {
      case Tk::Word: return !Keyword(tok) || Eq(tok.text, "case");
      case Tk::Op: return tok.text == "(" || tok.text == "-" || tok.text == "+";
      default: return true;
    }
  }

  bool Binary(std::size_t i, std::size_t e, std::string_view a, std::string_view b) const {
    return i < e && (IsOp(t_[i], a) || IsOp(t_[i], b));
  }

  // One precedence level: operands of the next level joined by its two
  // operators, left to right.
  struct Level {
    std::string_view op[2];
    const char* fn[2];
  };
  static constexpr Level kSum = {{"+", "-"}, {"ora_add(", "ora_sub("}};
  static constexpr Level kProduct = {{"*", "/"}, {"ora_mul(", "ora_div("}};

  Span Sum(std::size_t i, std::size_t e) { return Chain(i, e, kSum); }

  Span Chain(std::size_t i, std::size_t e, const Level& level) {
    auto operand = [&](std::size_t k) { return &level == &kSum ? Chain(k, e, kProduct) : Unary(k, e); };
    Span left = operand(i);
    while (Binary(left.last + 1, e, level.op[0], level.op[1])) {
      const std::size_t op = left.last + 1;
      if (op + 1 >= e) Fail("ORA-00936", "missing expression");
      const Span right = operand(op + 1);
      Wrap(left, op, right, level.fn[t_[op].text == level.op[0] ? 0 : 1]);
      left.last = right.last;
    }
    return left;
  }

  Span Unary(std::size_t i, std::size_t e) {
    if (IsOp(t_[i], "-") || IsOp(t_[i], "+")) {
      if (i + 1 >= e) Fail("ORA-00936", "missing expression");
      return {i, Unary(i + 1, e).last};
    }
    return Primary(i, e);
  }

  Span Primary(std::size_t i, std::size_t e) {
    const Token& tok = t_[i];
    if (IsOp(tok, "(")) {
      const auto close = static_cast<std::size_t>(tok.match);
      Scan(i + 1, close);
      return {i, close};
    }
    if (tok.kind != Tk::Op && i + 1 < e && IsOp(t_[i + 1], "(")) {
      const auto close = static_cast<std::size_t>(t_[i + 1].match);
      Scan(i + 2, close);
      return {i, close};
    }
    if (IsWord(tok, "case")) {
      int depth = 0;
      for (std::size_t k = i; k < e; ++k) {
        if (IsWord(t_[k], "case")) ++depth;
        if (IsWord(t_[k], "end") && --depth == 0) {
          Scan(i + 1, k);
          return {i, k};
        }
      }
      Fail("ORA-00905", "missing keyword END");
    }
    if (tok.kind == Tk::Op || Keyword(tok)) Fail("ORA-00936", "missing expression");
    return {i, i};
  }

  void Wrap(const Span& left, std::size_t op, const Span& right, const char* fn) {
    t_[left.first].pre = fn + t_[left.first].pre;
    t_[op].text = ",";
    t_[right.last].post += ")";
  }

  Tokens& t_;
};

}  // namespace

void RewriteArithmetic(Tokens& t) {
  bool any = false;
  for (const Token& tok : t) any = any || IsArith(tok);
  if (any) Rewriter(t).Scan(0, t.size());
}

}  // namespace db::sqlite
