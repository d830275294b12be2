// rownum -> LIMIT on its own query level:
//   ... where cond and rownum <= n   -> ... where cond LIMIT n
// (also `< n`, `= 1` and a bind). Oracle numbers rows before sorting,
// grouping and DISTINCT, so there the limit applies to the rows first:
//   ... where c and rownum <= n order by x
//       -> SELECT * FROM ( ... where c LIMIT n <tail> order by x
//   select count(*) from t a where c and rownum <= n   (also GROUP BY, DISTINCT)
//       -> ... where a.<row id> IN ( SELECT a.<row id> FROM t a WHERE c LIMIT n )
// (the row id and the tail are the engine's, RownumForm). Other positions
// are refused rather than given a different meaning.
#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {
namespace {

std::string Slice(const Tokens& t, std::size_t b, std::size_t e) {
  return JoinTokens(Tokens(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e)));
}

// Grouping, DISTINCT or aggregates on the level: the first n rows of the
// single table are chosen by their row id, the rest of the query stays as it is.
void LimitRowsByRowid(Tokens& t, const QueryLevel& lv, const std::string& limit, const std::string& row_id) {
  std::size_t from = lv.end;
  int depth = 0;
  for (std::size_t i = lv.begin; i < lv.where; ++i) {
    if (IsOp(t[i], "(")) ++depth;
    if (IsOp(t[i], ")")) --depth;
    if (depth == 0 && IsWord(t[i], "from")) from = i;
  }
  const std::size_t n = lv.where - from - 1;
  const bool one_table = from < lv.where && (n == 1 || n == 2) && t[from + 1].kind != Tk::Op &&
                         (n == 1 || t[from + 2].kind == Tk::Word);
  if (!one_table) Refuse("ROWNUM with grouping or aggregates over a join");
  const std::string ref = n == 2 ? t[from + 2].text : t[from + 1].text;
  std::size_t cond_end = lv.end;
  depth = 0;
  for (std::size_t i = lv.where + 1; i < lv.end && cond_end == lv.end; ++i) {
    if (IsOp(t[i], "(")) ++depth;
    if (IsOp(t[i], ")")) --depth;
    if (depth == 0 && (IsWord(t[i], "group") || IsWord(t[i], "having") || IsWord(t[i], "order") ||
                       IsWord(t[i], "fetch") || IsWord(t[i], "for")))
      cond_end = i;
  }
  const std::string cond = Slice(t, lv.where + 1, cond_end);
  for (std::size_t k = lv.where + 1; k < cond_end; ++k) t[k].gone = true;
  Token& where = t[lv.where];
  where.gone = false;
  where.post += " " + ref + "." + row_id + " IN ( SELECT " + ref + "." + row_id + " FROM " +
                Slice(t, from + 1, lv.where) +
                (cond.empty() ? "" : " WHERE " + cond) + " LIMIT " + limit + " )";
}

}  // namespace

void RownumToLimit(Tokens& t, const QueryLevel& lv, const RownumForm& form) {
  const std::size_t e = lv.end, rn = lv.rownum, where = lv.where;
  if (rn == e) return;
  if (lv.set_op) Refuse("ROWNUM with UNION on the same query level");
  if (!lv.select) Refuse("ROWNUM outside a simple SELECT");
  if (lv.or_top) Refuse("ROWNUM with OR at the top of the WHERE clause");
  if (where == e || rn < where) Refuse("ROWNUM in this position");
  if (rn + 2 >= e) Refuse("ROWNUM in this position");
  const Token& op = t[rn + 1];
  const Token& val = t[rn + 2];
  if (op.kind != Tk::Op || (val.kind != Tk::Number && val.kind != Tk::Bind))
    Refuse("ROWNUM in this position");
  if (val.kind == Tk::Number &&
      (val.text.size() > 15 || val.text.find_first_not_of("0123456789") != std::string::npos))
    Refuse("ROWNUM " + op.text + " " + val.text);
  std::string limit;
  if (op.text == "<=") {
    limit = val.text;
  } else if (op.text == "<") {
    limit = val.kind == Tk::Number ? std::to_string(std::stoll(val.text) - 1)
                                   : "(" + val.text + " - 1)";
  } else if (op.text == "=" && val.kind == Tk::Number && val.text == "1") {
    limit = "1";
  } else {
    Refuse("ROWNUM " + op.text + " " + val.text);
  }
  const std::size_t after = rn + 3;
  const bool and_after = after < e && IsWord(t[after], "and");
  const bool and_before = IsWord(t[rn - 1], "and");
  const bool where_before = rn - 1 == where;
  if (!and_before && !where_before) Refuse("ROWNUM in this position");
  if (!and_after && after < e && !IsWord(t[after], "group") && !IsWord(t[after], "order") &&
      !IsWord(t[after], "for"))
    Refuse("ROWNUM in this position");
  for (std::size_t k = rn; k < after; ++k) t[k].gone = true;
  if (lv.group || lv.distinct || lv.aggregate) {
    if (and_before) t[rn - 1].gone = true;
    if (!and_before && and_after) t[after].gone = true;
    return LimitRowsByRowid(t, lv, limit, form.row_id);
  }
  if (and_before) {
    t[rn - 1].gone = true;
  } else if (and_after) {
    t[after].gone = true;
  } else {
    t[where].gone = true;
  }
  if (lv.order != e) {
    // Rows are limited first, then sorted: the limited query becomes a
    // derived table, and ORDER BY names its columns without qualifier.
    const std::size_t order_word = lv.order - 1;
    std::size_t last = order_word;
    while (last > lv.begin && t[last - 1].gone) --last;
    t[lv.begin].pre = "SELECT * FROM ( " + t[lv.begin].pre;
    t[last - 1].post += " LIMIT " + limit + form.derived_tail;
    for (std::size_t k = lv.order + 1; k < e; ++k) {
      Token& item = t[k];
      const auto dot = item.text.rfind('.');
      if (item.kind == Tk::Expr && dot != std::string::npos && item.text.find('(') == std::string::npos)
        item.text = item.text.substr(dot + 1);
    }
    return;
  }
  // The last visible token of the level carries the LIMIT.
  std::size_t last = e;
  while (last > 0 && t[last - 1].gone) --last;
  t[last - 1].post += " LIMIT " + limit;
}

}  // namespace db::oracle_sql
