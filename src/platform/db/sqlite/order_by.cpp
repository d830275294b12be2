// ORDER BY items get Oracle's null placement and the session's linguistic
// sort for text:
//   ORDER BY a, b DESC -> ORDER BY a COLLATE ora_sort NULLS LAST,
//                                  b COLLATE ora_sort DESC NULLS FIRST
// (NULLS or COLLATE written in the item are left as they are). The
// collation only orders text: numbers and dates (canonical text) keep
// their order, and equality, GROUP BY and LIKE stay exact.
#include "platform/db/sqlite/collation.h"
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

// Words that end the ORDER BY list of a level.
bool EndsOrderBy(const Token& t) {
  return IsWord(t, "fetch") || IsWord(t, "offset") || IsWord(t, "for");
}

void Item(Tokens& t, std::size_t b, std::size_t e) {
  // Visible tokens only: a rewrite may have removed some at the end.
  while (e > b && t[e - 1].gone) --e;
  if (e == b) Fail("ORA-00936", "missing expression in ORDER BY");
  bool has_nulls = false, has_collate = false;
  for (std::size_t k = b; k < e; ++k) {
    if (IsWord(t[k], "nulls")) has_nulls = true;
    if (IsWord(t[k], "collate")) has_collate = true;
  }
  std::size_t expr_end = e;  // past the expression, before ASC/DESC/NULLS
  if (has_nulls) expr_end -= 2;
  bool desc = false;
  if (expr_end > b && (IsWord(t[expr_end - 1], "asc") || IsWord(t[expr_end - 1], "desc"))) {
    desc = IsWord(t[expr_end - 1], "desc");
    --expr_end;
  }
  if (expr_end <= b) Fail("ORA-00936", "missing expression in ORDER BY");
  if (!has_collate) t[expr_end - 1].post += std::string(" COLLATE ") + kLinguisticSort;
  if (!has_nulls) t[e - 1].post += desc ? " NULLS FIRST" : " NULLS LAST";
}

}  // namespace

void OrderBy(Tokens& t, const QueryLevel& lv) {
  const std::size_t e = lv.end;
  if (lv.order == e) return;
  std::size_t item_begin = lv.order + 1;
  int d = 0;
  for (std::size_t i = lv.order + 1; i <= e; ++i) {
    const bool at_end = i == e || (d == 0 && EndsOrderBy(t[i]));
    if (!at_end) {
      if (IsOp(t[i], "(")) ++d;
      if (IsOp(t[i], ")")) --d;
      if (!(d == 0 && IsOp(t[i], ","))) continue;
    }
    Item(t, item_begin, i);
    item_begin = i + 1;
    if (at_end) break;
  }
}

}  // namespace db::sqlite
