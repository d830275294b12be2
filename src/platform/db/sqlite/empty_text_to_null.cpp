// '' -> NULL: Oracle has no empty text, an empty literal is NULL.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

void EmptyTextToNull(Tokens& t) {
  for (Token& tok : t)
    if (tok.kind == Tk::String && tok.text == "''") tok = ExprToken("NULL");
}

}  // namespace db::sqlite
