// ORDER BY items get Oracle's null placement:
//   ORDER BY a, b DESC -> ORDER BY a NULLS LAST, b DESC NULLS FIRST
// (an item that writes NULLS itself is left as it is).
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

void OrderByNulls(Tokens& t, const QueryLevel& lv) {
  const std::size_t e = lv.end;
  if (lv.order == e) return;
  std::size_t item_begin = lv.order + 1;
  int d = 0;
  for (std::size_t i = lv.order + 1; i <= e; ++i) {
    const bool at_end = i == e;
    if (!at_end) {
      if (IsOp(t[i], "(")) ++d;
      if (IsOp(t[i], ")")) --d;
    }
    if (!at_end && !(d == 0 && IsOp(t[i], ","))) continue;
    if (i == item_begin) Fail("ORA-00936", "missing expression in ORDER BY");
    bool has_nulls = false;
    for (std::size_t k = item_begin; k < i; ++k)
      if (IsWord(t[k], "nulls")) has_nulls = true;
    if (!has_nulls) t[i - 1].post += IsWord(t[i - 1], "desc") ? " NULLS FIRST" : " NULLS LAST";
    item_begin = i + 1;
  }
}

}  // namespace db::sqlite
