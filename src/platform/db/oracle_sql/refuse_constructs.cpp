// Refusals on the raw tokens: constructs with no faithful form on the engines
// ((+) joins, CONNECT BY, MERGE, RETURNING, ROWID, `:=`) end the
// translation with ORA-03001 before any rewrite runs.
#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {

void RefuseConstructs(const Tokens& raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const Token& tok = raw[i];
    const Token* next = i + 1 < raw.size() ? &raw[i + 1] : nullptr;
    if (IsOp(tok, "(") && next && IsOp(*next, "+") && i + 2 < raw.size() && IsOp(raw[i + 2], ")"))
      Refuse("(+) outer join");
    if (IsOp(tok, ":=")) Refuse("PL/SQL assignment (:=)");
    if (tok.kind != Tk::Word) continue;
    if (Eq(tok.text, "connect") && next && IsWord(*next, "by")) Refuse("CONNECT BY");
    if (Eq(tok.text, "start") && next && IsWord(*next, "with")) Refuse("CONNECT BY");
    if (Eq(tok.text, "prior")) Refuse("CONNECT BY");
    if (Eq(tok.text, "returning")) Refuse("RETURNING INTO");
    if (Eq(tok.text, "merge")) Refuse("MERGE");
    if (Eq(tok.text, "rowid")) Refuse("ROWID");
  }
}

}  // namespace db::oracle_sql
