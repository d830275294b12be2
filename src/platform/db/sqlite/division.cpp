// a / b -> a * 1.0 / b: Oracle divides as real numbers, SQLite would
// truncate two integers.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

void RealDivision(Tokens& t) {
  for (Token& tok : t)
    if (IsOp(tok, "/")) tok.text = "* 1.0 /";
}

}  // namespace db::sqlite
