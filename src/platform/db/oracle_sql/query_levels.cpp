// Query levels: finds each SELECT level (the statement and every
// parenthesised subquery) and what stands on it outside nested queries:
// WHERE, ORDER BY, rownum, grouping, DISTINCT, aggregates, set operators.
// Only rewrite made here: UNIQUE after SELECT is spelled DISTINCT.
#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {
namespace {

bool QueryGroup(const Tokens& t, std::size_t open) {
  return open + 1 < t.size() && (IsWord(t[open + 1], "select") || IsWord(t[open + 1], "with"));
}

void Scan(Tokens& t, std::size_t b, std::size_t e, std::vector<QueryLevel>& out) {
  QueryLevel lv;
  lv.begin = b;
  lv.end = lv.where = lv.order = lv.rownum = e;
  lv.select = b < e && IsWord(t[b], "select");
  int depth = 0;
  for (std::size_t i = b; i < e; ++i) {
    Token& tok = t[i];
    if (IsOp(tok, "(")) {
      if (QueryGroup(t, i)) {
        Scan(t, i + 1, static_cast<std::size_t>(tok.match), out);
        i = static_cast<std::size_t>(tok.match);
      } else {
        ++depth;
      }
      continue;
    }
    if (IsOp(tok, ")")) { --depth; continue; }
    if (tok.aggregate) lv.aggregate = true;
    if (tok.kind != Tk::Word) continue;
    if (Eq(tok.text, "rownum")) {
      // Inside parentheses or twice on a level: not a plain row limit.
      if (depth != 0 || lv.rownum != e) Refuse("ROWNUM in this position");
      lv.rownum = i;
    }
    if (depth != 0) continue;
    if (i == b + 1 && lv.select && (Eq(tok.text, "distinct") || Eq(tok.text, "unique"))) {
      lv.distinct = true;
      if (Eq(tok.text, "unique")) tok.text = "DISTINCT";
    }
    if (Eq(tok.text, "where") && lv.where == e) lv.where = i;
    if (Eq(tok.text, "or") && lv.where != e && lv.order == e) lv.or_top = true;
    if (Eq(tok.text, "group") || Eq(tok.text, "having")) lv.group = true;
    if (Eq(tok.text, "union") || Eq(tok.text, "intersect") || Eq(tok.text, "except")) {
      lv.set_op = true;
      lv.select = false;
    }
    if (Eq(tok.text, "order") && i + 1 < e && IsWord(t[i + 1], "by")) lv.order = i + 1;
  }
  out.push_back(lv);
}

}  // namespace

std::vector<QueryLevel> ScanLevels(Tokens& t) {
  std::vector<QueryLevel> out;
  Scan(t, 0, t.size(), out);
  return out;
}

}  // namespace db::oracle_sql
