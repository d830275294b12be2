#pragma once
// Oracle-shaped statement text -> PostgreSQL statement text with $n
// parameters. Pure text work, no server call, so the rules can be tested as
// a table.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace db::postgres {

// Dotted routine names the database holds, upper case
// ("KOVRA.PKG_KOVRA.GET_EMPRESA", "KOVRA.SET_NLS_PARAMETERS").
using RoutineSet = std::unordered_set<std::string>;

enum class StepKind { Sql, Commit, Rollback, Nothing, SetRole };
enum class SqlKind { Select, Insert, Update, Delete, Call };

struct Step {
  StepKind kind = StepKind::Sql;
  SqlKind sql_kind = SqlKind::Select;
  std::string sql;                 // PostgreSQL text (SetRole: the role name, upper case)
  std::vector<std::string> binds;  // name of $1, $2, ... (without the colon)
  // Oracle's name of each top-level select item, by position; empty where
  // the server's name upper-cased is Oracle's. Empty when positions are
  // unknown (`*`).
  std::vector<std::string> column_names;
  // Quoted names ending select items: their case is kept.
  std::vector<std::string> keep_case;
  std::string table;  // target table of DML, upper case
  // SELECT ... FOR UPDATE: the rows stay locked until COMMIT or ROLLBACK,
  // so the engine opens a transaction when none is open.
  bool for_update = false;
  int lock_wait = -1;  // WAIT n: seconds to wait for the row locks; -1 none
  bool grouped = false;  // a GROUP BY on some level (grouping errors)
  std::vector<std::string> sequences;  // sequences named, upper case
};

struct Translation {
  bool block = false;       // BEGIN ... END;
  bool cacheable = true;    // false when the text holds a secret (SET ROLE)
  std::vector<Step> steps;  // one for a plain statement
  std::string secret;       // SET ROLE password, bound, never shown
};

// Throws DatabaseError with Oracle's codes, as the embedded driver's
// translator does: "ORA-03001: unimplemented feature: <construct>" for
// refused constructs, "PLS-00201" for a dotted call the routine set does
// not hold, "ORA-00900" for text that is not a statement.
Translation Translate(std::string_view sql, const RoutineSet& routines);

// For tests and diagnostics: the single text of a plain statement, or the
// steps of a block joined by "\n".
std::string TranslateToText(std::string_view sql, const RoutineSet& routines);

}  // namespace db::postgres
