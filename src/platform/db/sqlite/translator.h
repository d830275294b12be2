#pragma once
// Oracle-shaped statement text -> SQLite statement text. Pure text work: no
// SQLite call happens here, so the rules can be tested as a table.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace db::sqlite {

// Dotted routine names the database holds, upper case
// ("KOVRA.PKG_KOVRA.GET_EMPRESA").
using RoutineSet = std::unordered_set<std::string>;
// Column names (upper case) that some table or view declares as text.
using ColumnSet = std::unordered_set<std::string>;

enum class StepKind { Sql, Commit, Rollback, Nothing, SetRole };
enum class SqlKind { Select, Insert, Update, Delete, Call };

struct Step {
  StepKind kind = StepKind::Sql;
  SqlKind sql_kind = SqlKind::Select;
  std::string sql;     // SQLite text (SetRole: the role name, upper case)
  std::string table;   // target table of DML, for constraint messages
  // Quoted names ending top-level select items: their case is kept, every
  // other result column name is upper-cased as Oracle reports it.
  std::vector<std::string> keep_case;
  // Oracle's name of each top-level select item, by position; empty where
  // SQLite already names it the same way (a column or an alias). Empty
  // vector when positions are unknown (`*`).
  std::vector<std::string> column_names;
  // Writes although it reads (NEXTVAL): outside a transaction
  // the engine takes the write lock first, waiting for it like any write.
  bool write_lock = false;
  // SELECT ... FOR UPDATE: the write lock is taken and kept until COMMIT or
  // ROLLBACK, as Oracle keeps the row locks.
  bool hold_write_lock = false;
  bool calls_routine = false;  // calls a host routine (may write, then fail)
  // Binds compared with a text column, and the text to run instead when one
  // of them is bound as a number (the column converted to a number).
  std::vector<std::string> numeric_binds;
  std::string sql_numeric;
};

struct Translation {
  bool block = false;       // BEGIN ... END;
  bool cacheable = true;    // false when the text holds a secret (SET ROLE)
  std::vector<Step> steps;  // one for a plain statement
  std::string secret;       // SET ROLE password, bound, never shown
};

// Throws DatabaseError: "ORA-03001: unimplemented feature: <construct>" for
// refused constructs, "PLS-00201: identifier 'X' must be declared" for a
// dotted call the routine set does not hold, "ORA-00900: ..." for text that
// is not a statement.
// `text_columns`, when given, makes comparisons of those columns with
// numbers convert the text as Oracle does.
Translation Translate(std::string_view sql, const RoutineSet& routines,
                      const ColumnSet* text_columns = nullptr);

// For tests and diagnostics: the single SQLite text of a plain statement,
// or the steps of a block joined by "\n".
std::string TranslateToText(std::string_view sql, const RoutineSet& routines);

}  // namespace db::sqlite
