// rownum -> LIMIT on its own query level:
//   ... where cond and rownum <= n   -> ... where cond LIMIT n
// (also `< n`, `= 1` and a bind). Oracle numbers rows before sorting,
// grouping and set operations, so any other position is refused rather
// than given a different meaning.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

void RownumToLimit(Tokens& t, const QueryLevel& lv) {
  const std::size_t e = lv.end, rn = lv.rownum, where = lv.where;
  if (rn == e) return;
  if (lv.set_op) Refuse("ROWNUM with UNION on the same query level");
  if (!lv.select) Refuse("ROWNUM outside a simple SELECT");
  if (lv.order != e) Refuse("ROWNUM with ORDER BY on the same query level");
  if (lv.group) Refuse("ROWNUM with GROUP BY on the same query level");
  if (lv.distinct) Refuse("ROWNUM with DISTINCT on the same query level");
  if (lv.aggregate) Refuse("ROWNUM with aggregate functions on the same query level");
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
  if (and_before) {
    t[rn - 1].gone = true;
  } else if (and_after) {
    t[after].gone = true;
  } else {
    t[where].gone = true;
  }
  // The last visible token of the level carries the LIMIT.
  std::size_t last = e;
  while (last > 0 && t[last - 1].gone) --last;
  t[last - 1].post += " LIMIT " + limit;
}

}  // namespace db::sqlite
