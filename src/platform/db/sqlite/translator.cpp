// The translation pipeline: statement kind, then the passes declared in
// passes.h in order. Each pass lives in its own file, named for its rewrite.
#include "platform/db/sqlite/translator.h"

#include <array>

#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

// Target table of DML, named in constraint errors.
std::string TargetTable(const Tokens& t, SqlKind kind) {
  // Looks only at the first three tokens. INSERT must have INTO among them; UPDATE and DELETE take
  // the token after the keyword.
  for (std::size_t i = 0; i + 1 < t.size() && i < 3; ++i) {
    const bool before_table = (kind == SqlKind::Insert && IsWord(t[i], "into")) ||
                              (kind == SqlKind::Update && i == 0) ||
                              (kind == SqlKind::Delete && i == 0);
    if (!before_table) continue;
    std::size_t k = i + 1;
    // The DELETE rewrite only adds "FROM " as a prefix, so when t[1] is not the word FROM it is
    // the table itself.
    if (kind == SqlKind::Delete && IsWord(t[k], "from") && k + 1 < t.size()) ++k;
    const Token& tab = t[k];
    // Quoted names keep their case without the quotes; bare names are upper-cased.
    return tab.kind == Tk::Quoted || (tab.kind == Tk::Expr && tab.text[0] == '"') ? Unquote(tab.text)
                                                                                   : AsciiUpper(tab.text);
  }
  return {};
}

// Quoted names that end a select item, on any level: a derived table's
// quoted aliases reach the outer "select *" unchanged.
std::vector<std::string> KeepCaseNames(const Tokens& t) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    const Token& tok = t[i];
    // A quoted token is collected only when a comma or FROM directly follows it.
    if (tok.kind == Tk::Quoted && (IsOp(t[i + 1], ",") || IsWord(t[i + 1], "from")))
      out.push_back(Unquote(tok.text));
  }
  return out;
}

}  // namespace

// Rejects DDL, MERGE and unknown heads by throwing, and turns COMMIT and ROLLBACK into control
// steps. SELECT, INSERT, UPDATE and DELETE run through the passes in a fixed order and are then
// joined into step.sql.
Step TranslateStatement(Tokens raw, const RoutineSet& routines, const ColumnSet* text_columns) {
  Step step;
  if (raw.empty()) Fail("ORA-00900", "invalid SQL statement: empty text");
  const Token& first = raw[0];
  const std::string head = first.kind == Tk::Word ? AsciiLower(first.text) : std::string();
  static constexpr std::array<std::string_view, 9> kDdl = {
      "create", "alter", "drop", "truncate", "grant", "revoke", "rename", "comment", "analyze"};
  for (auto d : kDdl)
    if (head == d) Refuse("DDL (" + AsciiUpper(head) + ")");
  if (head == "merge") Refuse("MERGE");
  // Accepts only a bare COMMIT or ROLLBACK, or one followed by WORK; the step it returns carries
  // no SQL.
  if (head == "commit" || head == "rollback") {
    if (raw.size() > 2 || (raw.size() == 2 && !IsWord(raw[1], "work")))
      Refuse(AsciiUpper(head) + " with options");
    step.kind = head == "commit" ? StepKind::Commit : StepKind::Rollback;
    return step;
  }
  if (head == "select" || head == "with") {
    step.sql_kind = SqlKind::Select;
  } else if (head == "insert") {
    step.sql_kind = SqlKind::Insert;
  } else if (head == "update") {
    step.sql_kind = SqlKind::Update;
  } else if (head == "delete") {
    step.sql_kind = SqlKind::Delete;
  } else {
    Fail("ORA-00900", "invalid SQL statement: " +
                          (first.kind == Tk::Word ? AsciiUpper(first.text) : first.text));
  }
  RefuseConstructs(raw);
  // Column names are read from the raw tokens, before any rewrite changes the select items.
  if (step.sql_kind == SqlKind::Select) step.column_names = OracleColumnNames(raw);
  EmptyTextToNull(raw);
  bool calls_routine = false;
  // Later passes work on the resolved copy t; calls_routine is set here and again in MapFunctions.
  Tokens t = ResolveNames(raw, routines, calls_routine);
  DateLiterals(t);
  MatchParens(t);
  RewriteSpecialForms(t);
  MapFunctions(t, routines, calls_routine);
  if (step.sql_kind == SqlKind::Delete) {
    if (t.size() < 2) Fail("ORA-00903", "invalid table name");
    // Oracle accepts DELETE without FROM and SQLite does not, so the keyword is added as a prefix
    // of the table token.
    if (!IsWord(t[1], "from")) t[1].pre = "FROM ";
  }
  step.table = TargetTable(t, step.sql_kind);
  std::vector<NumericBind> numeric;
  // The positions of binds compared with text columns are gathered here but applied only after
  // step.sql is built.
  if (text_columns) numeric = CompareTextAsNumber(t, *text_columns);
  NvlComparisons(t);
  RewriteConcat(t, "ora_concat(", ")");
  RewriteArithmetic(t);
  // FOR UPDATE is taken out of the text, and whether it was there decides hold_write_lock.
  if (step.sql_kind == SqlKind::Select) step.hold_write_lock = DropForUpdate(t);
  // Grouping, ROWNUM, ORDER BY and FETCH FIRST are handled separately for each query level.
  for (const QueryLevel& level : ScanLevels(t)) {
    CheckGrouping(t, level);
    // OFFSET 0 keeps SQLite from moving the outer ORDER BY into the derived
    // table, which would pick the first rows by that order.
    RownumToLimit(t, level, {"rowid", " OFFSET 0 )"});
    OrderBy(t, level);
    FetchFirst(t, level);
  }
  step.keep_case = KeepCaseNames(t);
  step.calls_routine = calls_routine;
  for (const Token& tok : t)
    if (tok.kind == Tk::Expr && tok.text.rfind("ora_nextval(", 0) == 0) step.write_lock = true;
  step.sql = JoinTokens(t);
  if (!numeric.empty()) {
    for (const NumericBind& n : numeric) {
      // Wraps whatever earlier passes put around the column, so the numeric variant differs from
      // step.sql only by ora_to_number.
      t[n.column].pre = "ora_to_number(" + t[n.column].pre;
      t[n.column].post += ")";
      step.numeric_binds.push_back(n.bind);
    }
    step.sql_numeric = JoinTokens(t);
  }
  return step;
}

Translation Translate(std::string_view sql, const RoutineSet& routines, const ColumnSet* text_columns) {
  Tokens toks = Tokenize(sql);
  if (toks.empty()) Fail("ORA-00900", "invalid SQL statement: empty text");
  // BEGIN blocks go to TranslateBlock as a whole; DECLARE blocks are refused.
  if (IsWord(toks[0], "begin")) return TranslateBlock(std::move(toks), routines, text_columns);
  if (IsWord(toks[0], "declare")) Refuse("PL/SQL DECLARE");
  // SET ROLE may end in one ';', which is dropped before translation.
  if (IsWord(toks[0], "set") && toks.size() > 1 && IsWord(toks[1], "role")) {
    if (IsOp(toks.back(), ";")) toks.pop_back();
    return TranslateSetRole(toks);
  }
  // Any other ';' is refused, whether it ends the text or separates statements.
  for (std::size_t i = 0; i < toks.size(); ++i) {
    if (!IsOp(toks[i], ";")) continue;
    if (i + 1 == toks.size()) Refuse("trailing ';' after a statement");
    Refuse("several statements in one text");
  }
  Translation tr;
  tr.steps.push_back(TranslateStatement(std::move(toks), routines, text_columns));
  return tr;
}

std::string TranslateToText(std::string_view sql, const RoutineSet& routines) {
  const Translation tr = Translate(sql, routines);
  std::string out;
  for (const Step& s : tr.steps) {
    if (!out.empty()) out += '\n';
    switch (s.kind) {
      case StepKind::Sql: out += s.sql; break;
      case StepKind::Commit: out += "COMMIT"; break;
      case StepKind::Rollback: out += "ROLLBACK"; break;
      case StepKind::Nothing: out += "NULL"; break;
      // For SetRole, s.sql holds the role name, so the full command is rebuilt for display.
      case StepKind::SetRole: out += "SET ROLE " + s.sql; break;
    }
  }
  return out;
}

}  // namespace db::sqlite
