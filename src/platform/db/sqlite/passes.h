#pragma once
// The rewrite passes of one statement, in the order TranslateStatement runs
// them. Each file opens with the rewrite it does. Internal to the driver.
#include <string>
#include <vector>

#include "platform/db/sqlite/token.h"

namespace db::sqlite {

// refuse_constructs.cpp
void RefuseConstructs(const Tokens& raw);
// empty_text_to_null.cpp
void EmptyTextToNull(Tokens& t);
// resolve_names.cpp; sets `calls_routine` when a host routine is named.
Tokens ResolveNames(const Tokens& raw, const RoutineSet& routines, bool& calls_routine);
// special_forms.cpp
void DateLiterals(Tokens& t);
void RewriteSpecialForms(Tokens& t);
// map_functions.cpp
void MapFunctions(Tokens& t, const RoutineSet& routines, bool& calls_routine);
// concat.cpp
void RewriteConcat(Tokens& t);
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

// query_levels.cpp: one SELECT level, the tokens of [begin, end) outside
// nested queries, with the positions later passes need (end when absent).
struct QueryLevel {
  std::size_t begin = 0, end = 0;
  std::size_t where = 0, order = 0, rownum = 0;  // order: the BY token
  bool select = false, group = false, distinct = false, aggregate = false;
  bool set_op = false, or_top = false;
};
// Levels, innermost first. Also spells UNIQUE after SELECT as DISTINCT.
std::vector<QueryLevel> ScanLevels(Tokens& t);
// rownum_limit.cpp
void RownumToLimit(Tokens& t, const QueryLevel& level);
// group_by_check.cpp
void CheckGrouping(const Tokens& t, const QueryLevel& level);
// fetch_first.cpp
void FetchFirst(Tokens& t, const QueryLevel& level);
// for_update.cpp: true when the statement had the clause (now dropped).
bool DropForUpdate(Tokens& t);
// order_by.cpp
void OrderBy(Tokens& t, const QueryLevel& level);

// column_names.cpp
std::vector<std::string> OracleColumnNames(const Tokens& raw);

// translator.cpp: a whole plain statement (also a block step).
Step TranslateStatement(Tokens raw, const RoutineSet& routines, const ColumnSet* text_columns);
// block.cpp
Translation TranslateBlock(Tokens toks, const RoutineSet& routines, const ColumnSet* text_columns);
Translation TranslateSetRole(const Tokens& toks);

}  // namespace db::sqlite
