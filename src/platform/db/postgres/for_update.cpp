// SELECT ... FOR UPDATE [OF cols] [NOWAIT | WAIT n]:
//   FOR UPDATE, FOR UPDATE NOWAIT -> as written (row locks, as Oracle's)
//   OF t.col, ...                 -> dropped (Oracle names columns, PostgreSQL
//                                    tables; every table of the query is locked)
//   WAIT n                        -> dropped; the engine sets lock_timeout to
//                                    n seconds for the statement
// SKIP LOCKED and FOR UPDATE inside a subquery are refused, as on the
// embedded engine.
#include "platform/db/postgres/passes.h"

namespace db::postgres {

void ForUpdate(Tokens& t, Step& step) {
  int depth = 0;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (IsOp(t[i], "(")) ++depth;
    if (IsOp(t[i], ")")) --depth;
    if (!IsWord(t[i], "for") || !IsWord(t[i + 1], "update")) continue;
    if (depth != 0) Refuse("FOR UPDATE in a subquery");
    std::size_t k = i + 2;
    auto column = [&](const Token& c) {
      return (c.kind == Tk::Word || c.kind == Tk::Expr || c.kind == Tk::Quoted || IsOp(c, ",")) &&
             !IsWord(c, "nowait") && !IsWord(c, "wait") && !IsWord(c, "skip");
    };
    if (k < t.size() && IsWord(t[k], "of")) {
      t[k].gone = true;
      for (++k; k < t.size() && column(t[k]); ++k) t[k].gone = true;
    }
    if (k < t.size() && IsWord(t[k], "nowait")) {
      ++k;
    } else if (k + 1 < t.size() && IsWord(t[k], "wait") && t[k + 1].kind == Tk::Number) {
      const std::string& n = t[k + 1].text;
      if (n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
        Fail("ORA-30005", "missing or invalid WAIT interval");
      step.lock_wait = std::stoi(n);
      t[k].gone = t[k + 1].gone = true;
      k += 2;
    } else if (k + 1 < t.size() && IsWord(t[k], "skip") && IsWord(t[k + 1], "locked")) {
      Refuse("FOR UPDATE SKIP LOCKED");
    }
    if (k != t.size()) Fail("ORA-00933", "SQL command not properly ended");
    step.for_update = true;
    return;
  }
}

}  // namespace db::postgres
