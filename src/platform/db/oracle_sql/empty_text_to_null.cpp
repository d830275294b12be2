// '' -> NULL: Oracle has no empty text, an empty literal is NULL.
#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {

void EmptyTextToNull(Tokens& t) {
  for (Token& tok : t)
    if (tok.kind == Tk::String && tok.text == "''") tok = ExprToken("NULL");
}

}  // namespace db::oracle_sql
