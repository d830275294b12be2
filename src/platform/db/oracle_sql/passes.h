#pragma once
// Rewrite and check passes that mean the same on every engine: they read
// or change Oracle-shaped tokens only. Each file opens with what it does.
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/db/oracle_sql/token.h"

namespace db::oracle_sql {

// refuse_constructs.cpp
void RefuseConstructs(const Tokens& raw);
// empty_text_to_null.cpp
void EmptyTextToNull(Tokens& t);

// concat.cpp: a || b || c -> open + "a, b, c" + close, each operand inside
// each_open and each_close when they are given.
void RewriteConcat(Tokens& t, const std::string& open, const std::string& close, const std::string& each_open = {},
                   const std::string& each_close = {});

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
// group_by_check.cpp (needs Token::aggregate set on aggregate names)
void CheckGrouping(const Tokens& t, const QueryLevel& level);

// block.cpp: the steps of BEGIN ... END; a call becomes
// "SELECT <routine_token(NAME)> (args)"; refusals and PLS-00201 as Oracle.
struct BlockPart {
  enum class Kind { Statement, Call, Nothing };
  Kind kind = Kind::Statement;
  Tokens tokens;  // Statement, Call: the statement to translate
};
using RoutineToken = std::function<Token(const std::string& upper_name)>;
std::vector<BlockPart> SplitBlock(Tokens toks, const std::unordered_set<std::string>& routines,
                                  const RoutineToken& routine_token);
struct SetRoleParts {
  std::string role;    // upper case, a plain identifier
  std::string secret;  // the password, never shown
};
SetRoleParts ParseSetRole(const Tokens& toks);

// rownum_limit.cpp: how the engine names a row and closes a derived table
// (after its LIMIT).
struct RownumForm {
  std::string row_id;        // "rowid", "ctid"
  std::string derived_tail;  // text after "LIMIT n"
};
void RownumToLimit(Tokens& t, const QueryLevel& level, const RownumForm& form);

// column_names.cpp
std::vector<std::string> OracleColumnNames(const Tokens& raw);

}  // namespace db::oracle_sql
