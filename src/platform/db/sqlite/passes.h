#pragma once
// The rewrite passes of one statement, in the order TranslateStatement runs
// them. Each file opens with the rewrite it does. Internal to the driver.
#include <string>
#include <vector>

#include "platform/db/oracle_sql/passes.h"
#include "platform/db/sqlite/token.h"

namespace db::sqlite {

// resolve_names.cpp; sets `calls_routine` when a host routine is named.
Tokens ResolveNames(const Tokens& raw, const RoutineSet& routines, bool& calls_routine);
// special_forms.cpp
void DateLiterals(Tokens& t);
void RewriteSpecialForms(Tokens& t);
// map_functions.cpp
void MapFunctions(Tokens& t, const RoutineSet& routines, bool& calls_routine);
// arithmetic.cpp
void RewriteArithmetic(Tokens& t);

// text_number_comparison.cpp: rewrites comparisons with number literals;
// returns the text columns compared with a bind (token, bind name).
struct NumericBind {
  std::size_t column;
  std::string bind;
};
std::vector<NumericBind> CompareTextAsNumber(Tokens& t, const ColumnSet& text_columns);
// nvl_comparison.cpp: runs after CompareTextAsNumber (adds text only).
void NvlComparisons(Tokens& t);

// fetch_first.cpp
void FetchFirst(Tokens& t, const QueryLevel& level);
// for_update.cpp: true when the statement had the clause (now dropped).
bool DropForUpdate(Tokens& t);
// order_by.cpp
void OrderBy(Tokens& t, const QueryLevel& level);

// translator.cpp: a whole plain statement (also a block step).
Step TranslateStatement(Tokens raw, const RoutineSet& routines, const ColumnSet* text_columns);
// block.cpp
Translation TranslateBlock(Tokens toks, const RoutineSet& routines, const ColumnSet* text_columns);
Translation TranslateSetRole(const Tokens& toks);

}  // namespace db::sqlite
