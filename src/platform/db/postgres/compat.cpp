// The database objects the driver's statements rely on (schema ora_compat)
// and the connection helpers. orafce gives Oracle's functions; what it does
// not give with Oracle's answer is written here.
#include <libpq-fe.h>

#include <string>

#include "platform/db/errors.h"
#include "platform/db/postgres/pg_errors.h"
#include "platform/db/postgres/postgres_engine.h"

namespace db::postgres {
namespace {

// Discards every notice libpq hands over, such as the ones the IF NOT EXISTS statements raise when
// the object already exists.
void QuietNotice(void*, const char*) {}

// PQexec may carry several statements in one string, as the installer scripts do. Both result
// statuses count as success, and a null result is treated as fatal. The result is cleared before
// the error built from it is thrown.
void Run(PGconn* conn, const std::string& sql) {
  PGresult* res = PQexec(conn, sql.c_str());
  const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    DatabaseError e = ErrorFromResult(res, PQerrorMessage(conn), nullptr);
    PQclear(res);
    throw e;
  }
  PQclear(res);
}

// Sends exactly two text parameters and leaves their types to the server. Only a row-returning
// result counts as success, so this suits the set_config SELECTs and not plain commands.
void RunParams(PGconn* conn, const char* sql, const char* a, const char* b) {
  const char* values[2] = {a, b};
  PGresult* res = PQexecParams(conn, sql, 2, nullptr, values, nullptr, nullptr, 0);
  const bool ok = res && PQresultStatus(res) == PGRES_TUPLES_OK;
  if (!ok) {
    DatabaseError e = ErrorFromResult(res, PQerrorMessage(conn), nullptr);
    PQclear(res);
    throw e;
  }
  PQclear(res);
}

// ora_compat comes first so its functions and operators win over orafce's oracle schema;
// pg_catalog is listed after both, so its built-ins are found only when neither schema defines the
// name.
constexpr const char* kSearchPath = "ora_compat, oracle, pg_catalog, public";

// Functions first; operators are created once (CREATE OPERATOR has no OR
// REPLACE, and views may already depend on them).
constexpr const char* kFunctions = R"SQL(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS ora_compat;

-- sysdate: the statement's time in whole seconds (shifted by the session's
-- clock offset in seconds, when one is set), or the session's fixed clock.
CREATE OR REPLACE FUNCTION ora_compat.sysdate() RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('ora_compat.clock', true), '')::timestamp,
                  date_trunc('second', statement_timestamp()::timestamp +
                    coalesce(nullif(current_setting('ora_compat.clock_offset', true), '')::float8, 0)
                    * interval '1 second')) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_user() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('ora_compat.user', true), ''), upper(session_user::text)) $$;

-- to_date gives a date with its time (orafce's answer, as a timestamp).
CREATE OR REPLACE FUNCTION ora_compat.to_date(s text) RETURNS timestamp LANGUAGE sql STABLE STRICT AS $$
  SELECT oracle.to_date(s)::timestamp $$;
CREATE OR REPLACE FUNCTION ora_compat.to_date(s text, fmt text) RETURNS timestamp LANGUAGE sql STABLE STRICT AS $$
  SELECT oracle.to_date(s, fmt)::timestamp $$;

-- to_char(n) without a mask: no trailing zeros, no zero before the point.
CREATE OR REPLACE FUNCTION ora_compat.to_char(n numeric) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT regexp_replace(trim_scale(n)::text, '^(-?)0[.]', '\1.') $$;

-- G and D in number masks are a pt-BR session's '.' and ','. The server's
-- are lc_numeric's (C: ',' and '.'), so they are swapped where the mask
-- uses G or D and no literal ',' or '.'.
CREATE OR REPLACE FUNCTION ora_compat.pt_br_mask(fmt text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT fmt ~* '[GD]' AND fmt !~ '[.,]' $$;
CREATE OR REPLACE FUNCTION ora_compat.to_number(s text, fmt text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT pg_catalog.to_number(CASE WHEN ora_compat.pt_br_mask(fmt) THEN translate(s, '.,', ',.') ELSE s END, fmt) $$;

-- An operand of || as Oracle turns it into text: numbers without a zero
-- before the point, dates in the session's format (DD/MM/RR).
CREATE OR REPLACE FUNCTION ora_compat.ora_text(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT s $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_text(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_compat.to_char(n) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_text(n double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_compat.to_char(n::numeric) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_text(d timestamp) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT pg_catalog.to_char(d, 'DD/MM/YY') $$;

-- replace(s, x) removes x; a NULL search text leaves s as it is.
CREATE OR REPLACE FUNCTION ora_compat.replace(s text, x text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL OR x = '' THEN s ELSE pg_catalog.replace(s, x, '') END $$;
CREATE OR REPLACE FUNCTION ora_compat.replace(s text, x text, r text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL OR x = '' THEN s ELSE pg_catalog.replace(s, x, coalesce(r, '')) END $$;
-- regexp_replace(s, p) removes every match.
CREATE OR REPLACE FUNCTION ora_compat.regexp_replace(s text, p text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.regexp_replace(s, p, '', 'g') $$;

-- Date arithmetic counts days; a result keeps whole seconds.
CREATE OR REPLACE FUNCTION ora_compat.date_diff(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT (extract(epoch FROM a) - extract(epoch FROM b)) / 86400 $$;
CREATE OR REPLACE FUNCTION ora_compat.date_plus_date(a timestamp, b timestamp) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN RAISE EXCEPTION 'ORA-00975: date + date not allowed'; END $$;
)SQL";

// Each date operator and each masked to_char function is created once per type in this list, so
// operands of any of these four types find an exact match.
constexpr const char* kNumberTypes[] = {"integer", "bigint", "numeric", "double precision"};

// Text compared with a number converts the text, as Oracle does (and
// raises ORA-01722 when it is no number).
constexpr std::pair<const char*, const char*> kComparisons[] = {
    {"=", "eq"}, {"<>", "ne"}, {"<", "lt"}, {">", "gt"}, {"<=", "le"}, {">=", "ge"}};

// Appends the per-type definitions to the fixed script. A number of days becomes whole seconds:
// date_plus with 1/24 adds round(3600) seconds, and with 0.5 it adds 43200 seconds (twelve hours).
std::string Functions() {
  std::string sql = kFunctions;
  for (const char* type : kNumberTypes) {
    const std::string t = type;
    sql += "CREATE OR REPLACE FUNCTION ora_compat.date_plus(d timestamp, n " + t +
           ") RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT d + round(n::numeric * 86400)::float8 * "
           "interval '1 second' $$;\n";
    sql += "CREATE OR REPLACE FUNCTION ora_compat.plus_date(n " + t +
           ", d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT d + "
           "round(n::numeric * 86400)::float8 * interval '1 second' $$;\n";
    sql += "CREATE OR REPLACE FUNCTION ora_compat.date_minus(d timestamp, n " + t +
           ") RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT d - round(n::numeric * 86400)::float8 * "
           "interval '1 second' $$;\n";
    // Number minus date has no meaning; the function exists only so the operator can raise
    // Oracle's error.
    sql += "CREATE OR REPLACE FUNCTION ora_compat.minus_date(n " + t +
           ", d timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN RAISE EXCEPTION "
           "'ORA-00932: inconsistent datatypes: expected NUMBER got DATE'; END $$;\n";
  }
  // With a pt-BR mask the server's grouping and decimal characters in the output are swapped, so
  // the C locale's ',' grouping and '.' decimal come out as '.' and ','.
  for (const char* type : kNumberTypes) {
    sql += std::string("CREATE OR REPLACE FUNCTION ora_compat.to_char(n ") + type +
           ", fmt text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN ora_compat.pt_br_mask(fmt) "
           "THEN translate(pg_catalog.to_char(n, fmt), ',.', '.,') ELSE pg_catalog.to_char(n, fmt) END $$;\n";
  }
  // Each comparison casts the text side to numeric, so a text that is not a number raises a
  // conversion error inside the function; STRICT makes a null operand yield null.
  for (const auto& [op, name] : kComparisons) {
    sql += std::string("CREATE OR REPLACE FUNCTION ora_compat.text_") + name +
           "_number(a text, b numeric) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a::numeric " + op +
           " b $$;\n";
    sql += std::string("CREATE OR REPLACE FUNCTION ora_compat.number_") + name +
           "_text(a numeric, b text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a " + op +
           " b::numeric $$;\n";
  }
  return sql;
}

// The DO block swallows the duplicate errors, so a rerun keeps the existing operator, which still
// calls the function of that name that CREATE OR REPLACE has just redefined.
std::string Operator(const std::string& op, const std::string& left, const std::string& right,
                     const std::string& function) {
  return "DO $$ BEGIN CREATE OPERATOR ora_compat." + op + " (LEFTARG = " + left + ", RIGHTARG = " + right +
         ", FUNCTION = ora_compat." + function +
         "); EXCEPTION WHEN duplicate_function OR duplicate_object THEN NULL; END $$;\n";
}

// Two date-date operators, four per number type and two per comparison give 30 operators in all.
std::string Operators() {
  std::string sql;
  sql += Operator("-", "timestamp", "timestamp", "date_diff");
  sql += Operator("+", "timestamp", "timestamp", "date_plus_date");
  for (const char* type : kNumberTypes) {
    sql += Operator("+", "timestamp", type, "date_plus");
    sql += Operator("+", type, "timestamp", "plus_date");
    sql += Operator("-", "timestamp", type, "date_minus");
    sql += Operator("-", type, "timestamp", "minus_date");
  }
  for (const auto& [op, name] : kComparisons) {
    sql += Operator(op, "text", "numeric", std::string("text_") + name + "_number");
    sql += Operator(op, "numeric", "text", std::string("number_") + name + "_text");
  }
  return sql;
}

}  // namespace

// Every failure maps to ORA-12154 with libpq's message, with its trailing newlines and spaces
// trimmed; a null connection is reported as out of memory.
PGconn* Connect(const std::string& address) {
  PGconn* conn = PQconnectdb(address.c_str());
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string why = conn ? PQerrorMessage(conn) : "out of memory";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    PQfinish(conn);
    throw DatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified: " + why,
                        "ORA-12154");
  }
  // Set before returning, so no notice of this connection reaches libpq's default processor, which
  // prints to stderr.
  PQsetNoticeProcessor(conn, QuietNotice, nullptr);
  return conn;
}

// Checks the collation before making any change, then installs functions, operators and database
// defaults in one transaction. Any failure there rolls all of it back and rethrows the original
// error. The closing SETs repeat the defaults for this session, since ALTER DATABASE SET takes
// effect only in later sessions.
void InstallCompat(PGconn* conn) {
  // ORDER BY sorts text by the database's collation: without pt-BR's the
  // editors would list rules in another order than on Oracle.
  {
    // The check passes only when the query returns exactly one row holding 't'; a failed query, a
    // non-ICU provider or a non pt-BR ICU locale all raise ORA-12705.
    PGresult* res = PQexec(conn,
                           "SELECT datlocprovider = 'i' AND daticulocale ILIKE 'pt%BR%' FROM pg_database "
                           "WHERE datname = current_database()");
    const bool ok = res && PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1 &&
                    std::string(PQgetvalue(res, 0, 0)) == "t";
    PQclear(res);
    if (!ok)
      throw DatabaseError("ORA-12705: Cannot access NLS data files or invalid environment specified: the "
                          "database must sort text as pt-BR (CREATE DATABASE ... LOCALE_PROVIDER icu "
                          "ICU_LOCALE 'pt-BR')",
                          "ORA-12705");
  }
  Run(conn, "BEGIN");
  try {
    // One installer at a time (two test processes may share a server).
    Run(conn, "SELECT pg_advisory_xact_lock(7164001)");
    Run(conn, Functions());
    // Operators come after the functions they name, which must already exist.
    Run(conn, Operators());
    Run(conn, std::string("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = ") + kSearchPath +
                  "', current_database()); EXECUTE format('ALTER DATABASE %I SET DateStyle = ''ISO, DMY''', "
                  "current_database()); EXECUTE format('ALTER DATABASE %I SET orafce.nls_date_format = "
                  "''DD/MM/YY''', current_database()); END $$");
    // A server that logs statements would log their parameters too, the
    // SET ROLE password among them; only a superuser may say otherwise.
    Run(conn, "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length = 0', "
              "current_database()); EXCEPTION WHEN insufficient_privilege THEN NULL; END $$");
    Run(conn, "COMMIT");
  } catch (...) {
    // The ROLLBACK result is discarded so that its own failure cannot replace the exception being
    // rethrown.
    PGresult* res = PQexec(conn, "ROLLBACK");
    PQclear(res);
    throw;
  }
  Run(conn, std::string("SET search_path = ") + kSearchPath);
  Run(conn, "SET DateStyle = 'ISO, DMY'");
  Run(conn, "SET orafce.nls_date_format = 'DD/MM/YY'");
}

// An empty value makes sysdate treat the clock as unset and fall back to statement time; a given
// time is rounded to the second first. Passing false for is_local keeps the setting for the rest
// of the session, not just the current transaction.
void SetSessionClock(PGconn* conn, std::optional<DateTime> now) {
  const std::string value = now ? now->RoundedToSecond().ToCanonical() : std::string();
  RunParams(conn, "SELECT set_config($1, $2, false)", "ora_compat.clock", value.c_str());
}

// An empty user makes ora_user fall back to the upper-cased session user.
void SetSessionUser(PGconn* conn, const std::string& user) {
  RunParams(conn, "SELECT set_config($1, $2, false)", "ora_compat.user", user.c_str());
}

}  // namespace db::postgres
