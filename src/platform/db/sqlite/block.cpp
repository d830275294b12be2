// PL/SQL blocks and SET ROLE as steps of this driver (the splitting and
// the refusals are shared, platform/db/oracle_sql/block.cpp):
//   routine(args) -> SELECT "ROUTINE"(args)
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

Translation TranslateBlock(Tokens toks, const RoutineSet& routines, const ColumnSet* text_columns) {
  Translation tr;
  tr.block = true;
  const auto routine_token = [](const std::string& name) { return MakeToken(Tk::Quoted, QuoteIdentifier(name)); };
  for (BlockPart& part : SplitBlock(std::move(toks), routines, routine_token)) {
    Step step;
    if (part.kind == BlockPart::Kind::Nothing) {
      step.kind = StepKind::Nothing;
    } else {
      step = TranslateStatement(std::move(part.tokens), routines, text_columns);
      if (part.kind == BlockPart::Kind::Call) {
        step.sql_kind = SqlKind::Call;
        step.keep_case.clear();
      }
    }
    tr.steps.push_back(std::move(step));
  }
  return tr;
}

Translation TranslateSetRole(const Tokens& toks) {
  const SetRoleParts parts = ParseSetRole(toks);
  Translation tr;
  tr.cacheable = false;
  Step step;
  step.kind = StepKind::SetRole;
  step.sql = parts.role;
  tr.secret = parts.secret;
  tr.steps.push_back(std::move(step));
  return tr;
}

}  // namespace db::sqlite
