/*
 * Turns SQLite failures into DatabaseError values with Oracle codes and wording. OracleError keeps
 * a message that already starts with an Oracle-style code. Otherwise it maps the constraint, lock
 * and read-only extended codes to fixed Oracle texts. It then matches SQLite's English message
 * prefixes, and anything left becomes ORA-00604. ErrorFromDb supplies the connection's last
 * extended code and message.
 */
#include "platform/db/sqlite/sqlite_errors.h"

#include <sqlite3.h>

#include "platform/db/sqlite/translator.h"
#include "platform/db/text.h"

namespace db::sqlite {
namespace {

// "ORA-00001: ..." / "PLS-00201: ..." -> the leading code, else empty.
std::string LeadingCode(const std::string& m) {
  // The shape is three capital letters, '-', five digits and ':' at index 9, e.g. "ORA-00001: x"
  // gives "ORA-00001"; text under 10 characters cannot hold it.
  if (m.size() < 10 || m[3] != '-' || m[9] != ':') return {};
  for (int i = 0; i < 3; ++i)
    if (m[static_cast<std::size_t>(i)] < 'A' || m[static_cast<std::size_t>(i)] > 'Z') return {};
  for (int i = 4; i < 9; ++i)
    if (m[static_cast<std::size_t>(i)] < '0' || m[static_cast<std::size_t>(i)] > '9') return {};
  return m.substr(0, 9);
}

DatabaseError Make(const std::string& code, const std::string& text) {
  return DatabaseError(code + ": " + text, code);
}

// Returns empty both when `m` lacks the prefix and when nothing follows it, so callers treat empty
// as no match.
std::string After(const std::string& m, const std::string& prefix) {
  return m.rfind(prefix, 0) == 0 ? m.substr(prefix.size()) : std::string();
}

// "KOVRA_FIS.T.COL, KOVRA_FIS.T.COL2" -> "KOVRA_FIS.T"
std::string TableOfColumns(const std::string& list) {
  // Only the first entry counts, and the part after its last dot is dropped, e.g. "S.T.COL,
  // S.T.COL2" -> "S.T.COL" -> "S.T"; a name with no dot is returned whole.
  std::string first = list.substr(0, list.find(','));
  const auto dot = first.rfind('.');
  return dot == std::string::npos ? first : first.substr(0, dot);
}

}  // namespace

DatabaseError OracleError(int ext, const std::string& m, const Step* step) {
  // A message that already carries an Oracle-style code passes through unchanged, with that code.
  if (const std::string code = LeadingCode(m); !code.empty()) return DatabaseError(m, code);
  // Foreign-key messages name no table, so the statement's target table is used, or "?" when there
  // is none.
  const std::string table = step && !step->table.empty() ? step->table : std::string("?");
  switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
      std::string what = After(m, "UNIQUE constraint failed: ");
      // An index name arrives as "index 'NAME'": the 7-character prefix and the closing quote are
      // cut off; otherwise the column list yields the table.
      if (what.rfind("index '", 0) == 0) {
        what = what.substr(7, what.size() - 8);
      } else {
        what = TableOfColumns(what);
      }
      return Make("ORA-00001", "unique constraint (" + what + ") violated");
    }
    case SQLITE_CONSTRAINT_NOTNULL:
      return Make("ORA-01400", "cannot insert NULL into (" + After(m, "NOT NULL constraint failed: ") + ")");
    case SQLITE_CONSTRAINT_CHECK:
      return Make("ORA-02290", "check constraint (" + After(m, "CHECK constraint failed: ") + ") violated");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      // A delete breaks a foreign key by leaving child rows behind; any other statement breaks it
      // by pointing at a missing parent.
      if (step && step->sql_kind == SqlKind::Delete)
        return Make("ORA-02292", "integrity constraint (" + table + ") violated - child record found");
      return Make("ORA-02291", "integrity constraint (" + table + ") violated - parent key not found");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Make("ORA-00054", "resource busy and acquire with NOWAIT specified or timeout expired");
    case SQLITE_READONLY: return Make("ORA-16000", "database open for read-only access");
    default: break;
  }
  if (!After(m, "no such table: ").empty()) return Make("ORA-00942", "table or view does not exist");
  if (std::string col = After(m, "no such column: "); !col.empty())
    return Make("ORA-00904", "\"" + AsciiUpper(col) + "\": invalid identifier");
  if (std::string fn = After(m, "no such function: "); !fn.empty()) {
    // A missing ora_ function means the compatibility functions are absent on this connection, and
    // the message says so.
    if (fn.rfind("ora_", 0) == 0)
      return Make("ORA-00904", "\"" + AsciiUpper(fn) +
                                   "\": invalid identifier (compatibility functions not installed on "
                                   "this connection)");
    // A dotted name is a host routine call, so it is reported with the PL/SQL code.
    if (fn.find('.') != std::string::npos)
      return Make("PLS-00201", "identifier '" + AsciiUpper(fn) + "' must be declared");
    return Make("ORA-00904", "\"" + AsciiUpper(fn) + "\": invalid identifier");
  }
  if (std::string fn = After(m, "wrong number of arguments to function "); !fn.empty()) {
    // Drops the "()" that follows the name in SQLite's message.
    fn = fn.substr(0, fn.find('('));
    if (fn.find('.') != std::string::npos)
      return Make("PLS-00306", "wrong number or types of arguments in call to '" + AsciiUpper(fn) + "'");
    return Make("ORA-00909", "invalid number of arguments: " + AsciiUpper(fn));
  }
  if (std::string col = After(m, "ambiguous column name: "); !col.empty())
    return Make("ORA-00918", "column ambiguously defined: " + AsciiUpper(col));
  if (m.find("syntax error") != std::string::npos || m.find("incomplete input") != std::string::npos)
    return Make("ORA-00900", "invalid SQL statement: " + m);
  // Any other constraint failure, matched by the primary code in the low byte, is reported as a
  // check violation that carries SQLite's own text.
  if (ext == SQLITE_CONSTRAINT || (ext & 0xFF) == SQLITE_CONSTRAINT)
    return Make("ORA-02290", "check constraint (" + m + ") violated");
  return Make("ORA-00604", "error occurred at recursive SQL level 1: " + m);
}

DatabaseError ErrorFromDb(sqlite3* db, const Step* step) {
  return OracleError(sqlite3_extended_errcode(db), sqlite3_errmsg(db), step);
}

bool MayBeUnknownRoutine(const DatabaseError& e) {
  return e.code() == "ORA-00904" || e.code() == "PLS-00201" || e.code() == "ORA-00942";
}

}  // namespace db::sqlite
