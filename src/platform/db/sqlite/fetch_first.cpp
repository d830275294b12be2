// Row limiting clause on its query level:
//   [OFFSET m ROWS] FETCH FIRST|NEXT n ROWS ONLY -> LIMIT n [OFFSET m]
//   OFFSET m ROWS                               -> LIMIT -1 OFFSET m
// (n, m: a number or a bind). PERCENT and WITH TIES are refused.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

bool Count(const Token& t) { return t.kind == Tk::Number || t.kind == Tk::Bind; }
bool Rows(const Token& t) { return IsWord(t, "rows") || IsWord(t, "row"); }

}  // namespace

void FetchFirst(Tokens& t, const QueryLevel& lv) {
  std::string limit, offset;
  std::size_t start = lv.end;
  int depth = 0;
  for (std::size_t i = lv.begin; i < lv.end; ++i) {
    if (IsOp(t[i], "(")) ++depth;
    if (IsOp(t[i], ")")) --depth;
    if (depth != 0 || t[i].gone) continue;
    if (IsWord(t[i], "offset") && i + 2 < lv.end && Count(t[i + 1]) && Rows(t[i + 2])) {
      offset = t[i + 1].text;
      start = std::min(start, i);
      for (std::size_t k = i; k < i + 3; ++k) t[k].gone = true;
      i += 2;
    } else if (IsWord(t[i], "fetch") && i + 1 < lv.end &&
               (IsWord(t[i + 1], "first") || IsWord(t[i + 1], "next"))) {
      if (i + 4 >= lv.end || !Count(t[i + 2]) || !Rows(t[i + 3]) || !IsWord(t[i + 4], "only"))
        Refuse("FETCH FIRST other than n ROWS ONLY");
      if (lv.rownum != lv.end) Refuse("ROWNUM with FETCH FIRST on the same query level");
      limit = t[i + 2].text;
      start = std::min(start, i);
      for (std::size_t k = i; k < i + 5; ++k) t[k].gone = true;
      i += 4;
    }
  }
  if (start == lv.end) return;
  std::size_t last = start;
  while (last > lv.begin && t[last - 1].gone) --last;
  if (last == lv.begin) Fail("ORA-00933", "SQL command not properly ended");
  t[last - 1].post += " LIMIT " + (limit.empty() ? std::string("-1") : limit);
  if (!offset.empty()) t[last - 1].post += " OFFSET " + offset;
}

}  // namespace db::sqlite
