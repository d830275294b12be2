// Text compared with a number converts the text, as Oracle does:
//   cgc = 1234567000189   -> ora_to_number(cgc) = 1234567000189
//   cst = :cst            -> as written, and a second text
//                            ora_to_number(cst) = :cst that the engine runs
//                            when :cst is bound as a number
// for columns the database declares as text (by name). Text that does not
// convert raises ORA-01722. A text bind keeps the plain comparison and its
// index.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

bool Comparison(const Token& t) {
  return t.kind == Tk::Op && (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" ||
                              t.text == ">" || t.text == "<=" || t.text == ">=");
}

bool Plain(const Token& t) { return t.pre.empty() && t.post.empty() && !t.gone; }

// Neither neighbour makes the token part of a larger expression.
bool Alone(const Tokens& t, std::size_t i) {
  auto joins = [](const Token& n) { return IsArith(n) || IsOp(n, "||"); };
  return (i == 0 || !joins(t[i - 1])) && (i + 1 >= t.size() || !joins(t[i + 1]));
}

// The lone token names a column of the text set.
bool TextColumn(const Tokens& t, std::size_t i, const ColumnSet& text_columns) {
  const Token& tok = t[i];
  if (!Plain(tok) || !Alone(t, i)) return false;
  if (i + 1 < t.size() && (IsOp(t[i + 1], "(") || IsOp(t[i + 1], "."))) return false;
  std::string name;
  if (tok.kind == Tk::Word) {
    name = AsciiUpper(tok.text);
  } else if (tok.kind == Tk::Expr && tok.text.find('(') == std::string::npos) {
    const auto dot = tok.text.rfind('.');
    name = AsciiUpper(dot == std::string::npos ? tok.text : tok.text.substr(dot + 1));
    if (!name.empty() && name.front() == '"') return false;  // quoted: exact case, rare
  } else {
    return false;
  }
  return text_columns.count(name) > 0;
}

bool Operand(const Tokens& t, std::size_t i, Tk kind) {
  return t[i].kind == kind && Plain(t[i]) && Alone(t, i);
}

}  // namespace

std::vector<NumericBind> CompareTextAsNumber(Tokens& t, const ColumnSet& text_columns) {
  std::vector<NumericBind> binds;
  if (text_columns.empty()) return binds;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (!Comparison(t[i])) continue;
    for (const auto& [column, value] : {std::pair{i - 1, i + 1}, std::pair{i + 1, i - 1}}) {
      if (!TextColumn(t, column, text_columns)) continue;
      if (Operand(t, value, Tk::Number)) {
        t[column].pre = "ora_to_number(";
        t[column].post = ")";
      } else if (Operand(t, value, Tk::Bind)) {
        binds.push_back({column, t[value].text.substr(1)});
      }
    }
  }
  return binds;
}

}  // namespace db::sqlite
