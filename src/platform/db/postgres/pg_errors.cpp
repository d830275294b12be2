// SQLSTATE -> the Oracle code and text the callers and the database's
// message translation expect. A text that already starts with an Oracle
// code (a host routine's RAISE, a compatibility function) passes through
// verbatim.
#include "platform/db/postgres/pg_errors.h"

#include <libpq-fe.h>

#include "platform/db/text.h"

namespace db::postgres {
namespace {

// Accepts only a prefix of three capital letters, a dash, five digits and a colon at index 9, and
// returns the first nine characters; "ORA-20001: x" gives "ORA-20001", while a message shorter
// than ten characters gives empty.
std::string LeadingCode(const std::string& m) {
  if (m.size() < 10 || m[3] != '-' || m[9] != ':') return {};
  for (int i = 0; i < 3; ++i)
    if (m[static_cast<std::size_t>(i)] < 'A' || m[static_cast<std::size_t>(i)] > 'Z') return {};
  for (int i = 4; i < 9; ++i)
    if (m[static_cast<std::size_t>(i)] < '0' || m[static_cast<std::size_t>(i)] > '9') return {};
  return m.substr(0, 9);
}

// The message text carries the code in front, and the code is also kept on its own.
DatabaseError Make(const std::string& code, const std::string& text) {
  return DatabaseError(code + ": " + text, code);
}

// A null result or an absent field gives an empty string, so no SQLSTATE branch matches it.
std::string Field(const pg_result* res, int field) {
  const char* v = res ? PQresultErrorField(res, field) : nullptr;
  return v ? v : "";
}

// "schema.name" upper case, without the schema when there is none.
std::string Qualified(const std::string& schema, const std::string& name) {
  return AsciiUpper(schema.empty() ? name : schema + "." + name);
}

// The first double-quoted word of a server message ("column "x" does not exist").
std::string Quoted(const std::string& m) {
  const auto a = m.find('"');
  if (a == std::string::npos) return {};
  const auto b = m.find('"', a + 1);
  return b == std::string::npos ? std::string() : m.substr(a + 1, b - a - 1);
}

}  // namespace

// The primary message is used, or the connection's message when there is none, with trailing
// newlines and spaces removed. A message that already starts with an Oracle-style code is returned
// unchanged with that code; all others are mapped by SQLSTATE.
DatabaseError ErrorFromResult(const pg_result* res, const std::string& connection_message, const Step* step) {
  std::string m = Field(res, PG_DIAG_MESSAGE_PRIMARY);
  if (m.empty()) m = connection_message;
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  if (const std::string code = LeadingCode(m); !code.empty()) return DatabaseError(m, code);
  const std::string state = Field(res, PG_DIAG_SQLSTATE);
  const std::string schema = Field(res, PG_DIAG_SCHEMA_NAME);
  const std::string table = Field(res, PG_DIAG_TABLE_NAME);
  const std::string constraint = Field(res, PG_DIAG_CONSTRAINT_NAME);
  if (state == "23505") return Make("ORA-00001", "unique constraint (" + Qualified(schema, constraint) + ") violated");
  if (state == "23502")
    return Make("ORA-01400", "cannot insert NULL into (" +
                                 Qualified(schema, table + "." + Field(res, PG_DIAG_COLUMN_NAME)) + ")");
  if (state == "23514") return Make("ORA-02290", "check constraint (" + Qualified(schema, constraint) + ") violated");
  // A foreign key failure counts as a child record when the message says "still referenced" or the
  // statement is a DELETE; otherwise the parent key is missing.
  if (state == "23503") {
    const bool child = m.find("still referenced") != std::string::npos ||
                       (step && step->sql_kind == SqlKind::Delete);
    return Make(child ? "ORA-02292" : "ORA-02291",
                "integrity constraint (" + Qualified(schema, constraint) + ") violated - " +
                    (child ? "child record found" : "parent key not found"));
  }
  if (state == "55P03")
    return Make("ORA-00054", "resource busy and acquire with NOWAIT specified or timeout expired");
  if (state == "40P01") return Make("ORA-00060", "deadlock detected while waiting for resource");
  if (state == "40001") return Make("ORA-08177", "can't serialize access for this transaction");
  if (state == "22012") return Make("ORA-01476", "divisor is equal to zero");
  // A bad input text counts as a number error when the message names a numeric, integer or double
  // type; any other type is reported as a format mismatch.
  if (state == "22P02" || state == "22018") {
    if (m.find("numeric") != std::string::npos || m.find("integer") != std::string::npos ||
        m.find("double") != std::string::npos)
      return Make("ORA-01722", "invalid number");
    return Make("ORA-01861", "literal does not match format string");
  }
  if (state == "22007" || state == "22008") return Make("ORA-01861", "literal does not match format string");
  if (state == "22001") return Make("ORA-12899", "value too large for column");
  if (state == "22003") return Make("ORA-01438", "value larger than specified precision allowed for this column");
  if (state == "55000" && m.find("currval") != std::string::npos) {
    // The sequence name comes from the statement's first recorded sequence, else from the
    // message's first quoted word in upper case.
    std::string seq = step && !step->sequences.empty() ? step->sequences.front() : AsciiUpper(Quoted(m));
    return Make("ORA-08002", "sequence " + seq + ".CURRVAL is not yet defined in this session");
  }
  if (state == "42P01") {
    // A missing relation whose upper-cased message contains one of the statement's sequences is
    // reported as a missing sequence.
    if (step)
      for (const std::string& seq : step->sequences)
        if (AsciiUpper(m).find(seq) != std::string::npos) return Make("ORA-02289", "sequence does not exist");
    return Make("ORA-00942", "table or view does not exist");
  }
  if (state == "42703") return Make("ORA-00904", "\"" + AsciiUpper(Quoted(m)) + "\": invalid identifier");
  if (state == "42883") {
    // "function app.f(integer) does not exist" gives "APP.F": the prefix is cut, then everything
    // from '('; a dotted name becomes PLS-00201 and a plain one ORA-00904.
    std::string fn = m.rfind("function ", 0) == 0 ? m.substr(9) : m;
    fn = AsciiUpper(fn.substr(0, fn.find('(')));
    if (fn.find('.') != std::string::npos) return Make("PLS-00201", "identifier '" + fn + "' must be declared");
    return Make("ORA-00904", "\"" + fn + "\": invalid identifier");
  }
  if (state == "42803") {
    // The statement's grouping flag picks between the two Oracle grouping errors.
    if (step && step->grouped) return Make("ORA-00979", "not a GROUP BY expression");
    return Make("ORA-00937", "not a single-group group function");
  }
  if (state == "42702") return Make("ORA-00918", "column ambiguously defined: " + AsciiUpper(Quoted(m)));
  if (state == "42501") return Make("ORA-01031", "insufficient privileges");
  if (state == "42601") return Make("ORA-00900", "invalid SQL statement: " + m);
  if (state == "25006") return Make("ORA-16000", "database open for read-only access");
  // Any class 08 state, or no result and no state at all, is reported as a lost connection.
  if (state.rfind("08", 0) == 0 || (!res && state.empty()))
    return Make("ORA-03113", "end-of-file on communication channel: " + m);
  // Every state not matched above keeps the server's message behind ORA-00604.
  return Make("ORA-00604", "error occurred at recursive SQL level 1: " + m);
}

}  // namespace db::postgres
