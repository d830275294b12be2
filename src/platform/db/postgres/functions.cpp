// Function calls whose PostgreSQL spelling or meaning differs:
//   nvl(a, b)                  -> coalesce(a, b)
//   nvl2(a, b, c)              -> CASE WHEN (a) IS NOT NULL THEN b ELSE c END
//   decode(e, s1, r1, ..., d)  -> CASE WHEN (e) IS NOT DISTINCT FROM s1 THEN r1 ...
//                                 ELSE d END (NULL matches NULL, as in Oracle)
//   CAST(x AS NUMBER[(p,s)])   -> CAST(x AS numeric[(p,s)]); INTEGER -> bigint;
//                                 VARCHAR2 -> varchar; DATE -> timestamp(0)
// count, sum, min, max and avg are marked as aggregates for the grouping
// check. Analytic functions (OVER) are refused, as on the embedded engine.
// Every other function is orafce's or PostgreSQL's own (see README).
#include "platform/db/postgres/passes.h"

namespace db::postgres {
namespace {

// Top-level commas of the call whose "(" is at `open`.
std::vector<std::size_t> Commas(const Tokens& t, std::size_t open) {
  std::vector<std::size_t> out;
  const auto close = static_cast<std::size_t>(t[open].match);
  int depth = 0;
  for (std::size_t k = open + 1; k < close; ++k) {
    if (IsOp(t[k], "(")) ++depth;
    if (IsOp(t[k], ")")) --depth;
    if (depth == 0 && IsOp(t[k], ",")) out.push_back(k);
  }
  return out;
}

std::string Slice(const Tokens& t, std::size_t b, std::size_t e) {
  return JoinTokens(Tokens(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e)));
}

// The call's name becomes CASE, its parentheses disappear for later passes.
void OpenCase(Tokens& t, std::size_t i) {
  const auto close = static_cast<std::size_t>(t[i + 1].match);
  t[i] = WordToken("CASE");
  t[i + 1] = ExprToken("");
  t[i + 1].gone = true;
  t[close] = WordToken("END");
}

void Nvl2(Tokens& t, std::size_t i) {
  const std::vector<std::size_t> c = Commas(t, i + 1);
  if (c.size() != 2) Fail("ORA-00909", "invalid number of arguments: NVL2");
  t[i + 2].pre = "( " + t[i + 2].pre;
  t[c[0] - 1].post += " )";
  t[c[0]] = ExprToken("IS NOT NULL THEN");
  t[c[1]] = WordToken("ELSE");
  OpenCase(t, i);
  t[i].text = "CASE WHEN";
}

void Decode(Tokens& t, std::size_t i) {
  const std::vector<std::size_t> c = Commas(t, i + 1);
  if (c.size() < 2) Fail("ORA-00938", "not enough arguments for function: DECODE");
  const std::string expr = "( " + Slice(t, i + 2, c[0]) + " )";
  for (std::size_t k = i + 2; k < c[0]; ++k) t[k].gone = true;
  for (std::size_t n = 0; n < c.size(); ++n) {
    const bool search = n % 2 == 0;
    const bool last_default = search && n + 1 == c.size();
    if (last_default) {
      t[c[n]] = WordToken("ELSE");
    } else if (search) {
      t[c[n]] = ExprToken("WHEN " + expr + " IS NOT DISTINCT FROM");
    } else {
      t[c[n]] = WordToken("THEN");
    }
  }
  OpenCase(t, i);
}

void Cast(Tokens& t, std::size_t i) {
  const auto close = static_cast<std::size_t>(t[i + 1].match);
  int depth = 0;
  std::size_t as = close;
  for (std::size_t k = i + 2; k < close; ++k) {
    if (IsOp(t[k], "(")) ++depth;
    if (IsOp(t[k], ")")) --depth;
    if (depth == 0 && IsWord(t[k], "as")) as = k;
  }
  if (as == close || as + 1 >= close) Fail("ORA-00905", "missing keyword AS in CAST");
  Token& type = t[as + 1];
  if (IsWord(type, "number")) {
    type.text = "numeric";
  } else if (IsWord(type, "integer") || IsWord(type, "int") || IsWord(type, "smallint")) {
    type.text = "bigint";
  } else if (IsWord(type, "varchar2") || IsWord(type, "nvarchar2")) {
    type.text = "varchar";
  } else if (IsWord(type, "date")) {
    type.text = "timestamp(0)";
  } else if (!(IsWord(type, "varchar") || IsWord(type, "char") || IsWord(type, "decimal") ||
               IsWord(type, "numeric") || IsWord(type, "float"))) {
    Refuse("CAST AS " + AsciiUpper(type.text));
  }
}

}  // namespace

void RewriteFunctions(Tokens& t) {
  // Right to left: an inner call is rewritten before the call around it
  // copies its text.
  for (std::size_t i = t.size(); i-- > 0;) {
    Token& tok = t[i];
    if (tok.gone || tok.kind != Tk::Word || i + 1 >= t.size() || !IsOp(t[i + 1], "(")) continue;
    if (Eq(tok.text, "over")) Refuse("analytic functions (OVER)");
    if (KeywordBeforeParen(tok.text) || (i > 0 && IsWord(t[i - 1], "into"))) continue;
    if (Eq(tok.text, "count") || Eq(tok.text, "sum") || Eq(tok.text, "min") || Eq(tok.text, "max") ||
        Eq(tok.text, "avg")) {
      tok.aggregate = true;
    } else if (Eq(tok.text, "nvl")) {
      tok.text = "coalesce";
    } else if (Eq(tok.text, "nvl2")) {
      Nvl2(t, i);
    } else if (Eq(tok.text, "decode")) {
      Decode(t, i);
    } else if (Eq(tok.text, "cast")) {
      Cast(t, i);
    }
  }
}

}  // namespace db::postgres
