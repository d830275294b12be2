// SELECT ... FOR UPDATE [OF cols] [NOWAIT | WAIT n | SKIP LOCKED]: the
// clause is dropped and the statement takes the file's write lock, which
// it keeps until COMMIT or ROLLBACK as Oracle keeps its row locks. The
// embedded file has one user, so a lock on the file stands in for row locks.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

bool DropForUpdate(Tokens& t) {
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
    if (k < t.size() && IsWord(t[k], "of"))
      for (++k; k < t.size() && column(t[k]);) ++k;
    if (k < t.size() && IsWord(t[k], "nowait")) {
      ++k;
    } else if (k + 1 < t.size() && IsWord(t[k], "wait") && t[k + 1].kind == Tk::Number) {
      k += 2;
    } else if (k + 1 < t.size() && IsWord(t[k], "skip") && IsWord(t[k + 1], "locked")) {
      Refuse("FOR UPDATE SKIP LOCKED");
    }
    if (k != t.size()) Fail("ORA-00933", "SQL command not properly ended");
    for (std::size_t g = i; g < t.size(); ++g) t[g].gone = true;
    return true;
  }
  return false;
}

}  // namespace db::sqlite
