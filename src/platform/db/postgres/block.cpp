// PL/SQL blocks and SET ROLE as steps of this driver (the splitting and
// the refusals are shared, platform/db/oracle_sql/block.cpp):
//   schema.pkg.routine(args) -> SELECT schema."pkg.routine"(args)
#include "platform/db/postgres/passes.h"

namespace db::postgres {

Translation TranslateBlock(Tokens toks, const RoutineSet& routines) {
  Translation tr;
  tr.block = true;
  const auto routine_token = [](const std::string& name) { return ExprToken(RoutineName(name)); };
  for (BlockPart& part : SplitBlock(std::move(toks), routines, routine_token)) {
    Step step;
    if (part.kind == BlockPart::Kind::Nothing) {
      step.kind = StepKind::Nothing;
    } else {
      step = TranslateStatement(std::move(part.tokens), routines);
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

}  // namespace db::postgres
