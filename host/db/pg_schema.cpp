// The host's objects on the server, made from the embedded database's own
// description: tables, keys, checks and indexes are read back from a freshly
// created embedded database (so a table added to schema.cpp appears on both
// engines), views are its views with the two functions PostgreSQL names
// otherwise; triggers and routines differ in kind and are written here and in
// pg_routines.cpp.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/db/pg_internal.h"
#include "host/db/schema.h"
#include "host/db/sql_util.h"

namespace hostdb::pg {
namespace {

void Run(PGconn* conn, const std::string& sql) {
  PGresult* res = PQexec(conn, sql.c_str());
  const auto status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN) {
    std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
    PQclear(res);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw HostError(why + " in: " + sql.substr(0, 200));
  }
  PQclear(res);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "KOVRA_FIS.EMPRESA" (one quoted name on the embedded engine) is the table
// empresa of the schema kovra_fis.
std::string PgName(const std::string& name) { return Lower(name); }

std::string PgType(const std::string& declared) {
  std::string t = declared;
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (t == "NUMBER") return "numeric";
  if (t == "DATE") return "timestamp(0)";  // whole seconds, as Oracle's DATE
  // The embedded engine's row-id keys are Oracle NUMBERs like the others (and
  // the foreign keys to them need the same type).
  if (t == "INTEGER") return "numeric";
  if (t.rfind("VARCHAR2(", 0) == 0) return "varchar" + t.substr(8);
  return Lower(t);
}

struct Col {
  std::string name, type, dflt;
  bool notnull = false;
  int pk = 0;
};

std::vector<Col> Columns(sqlite3* db, const std::string& table) {
  std::vector<Col> cols;
  Stmt s(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
  s.Bind(1, table);
  while (s.Step()) cols.push_back({s.Text(0), s.Text(1), s.IsNull(3) ? "" : s.Text(3),
                                   s.Int(2) != 0, static_cast<int>(s.Int(4))});
  return cols;
}

std::vector<std::string> IndexColumns(sqlite3* db, const std::string& index) {
  std::vector<std::string> cols;
  Stmt s(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
  s.Bind(1, index);
  while (s.Step()) cols.push_back(s.Text(0));
  return cols;
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& x : v) out += (out.empty() ? "" : ", ") + x;
  return out;
}

// CHECK constraints as written in the table's text, but the embedded
// engine's date-text check (a timestamp column needs none).
std::vector<std::string> Checks(const std::string& sql) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = sql.find("CHECK (", at)) != std::string::npos) {
    size_t i = at + 6, depth = 0;
    for (; i < sql.size(); ++i) {
      if (sql[i] == '(') ++depth;
      if (sql[i] == ')' && --depth == 0) break;
    }
    const std::string check = sql.substr(at, i + 1 - at);
    if (check.find("typeof(") == std::string::npos) out.push_back(check);
    at = i;
  }
  return out;
}

std::string TableDdl(sqlite3* db, const std::string& name, const std::string& sql) {
  const auto cols = Columns(db, name);
  std::vector<std::string> lines, pk(cols.size());
  int pks = 0;
  for (const auto& c : cols) {
    std::string line = Lower(c.name) + " " + PgType(c.type);
    if (!c.dflt.empty()) line += " DEFAULT " + c.dflt;
    if (c.notnull) line += " NOT NULL";
    lines.push_back(line);
    if (c.pk > 0) pk[static_cast<size_t>(c.pk - 1)] = Lower(c.name), ++pks;
  }
  pk.resize(static_cast<size_t>(pks));
  if (!pk.empty()) lines.push_back("PRIMARY KEY (" + Join(pk) + ")");
  {
    Stmt s(db, "SELECT name FROM pragma_index_list(?) WHERE origin = 'u' ORDER BY seq DESC");
    s.Bind(1, name);
    while (s.Step()) {
      auto ic = IndexColumns(db, s.Text(0));
      for (auto& c : ic) c = Lower(c);
      lines.push_back("UNIQUE (" + Join(ic) + ")");
    }
  }
  for (const auto& c : Checks(sql)) lines.push_back(c);
  {
    Stmt s(db, "SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) ORDER BY id, seq");
    s.Bind(1, name);
    while (s.Step())
      lines.push_back("FOREIGN KEY (" + Lower(s.Text(1)) + ") REFERENCES " + PgName(s.Text(0)) +
                      " (" + Lower(s.Text(2)) + ")");
  }
  std::string ddl = "CREATE TABLE " + PgName(name) + " (\n  ";
  for (size_t i = 0; i < lines.size(); ++i) ddl += (i ? ",\n  " : "") + lines[i];
  return ddl + "\n);\n";
}

// Names of the embedded engine's text ("KOVRA_MAT.ITEM_ENTRADA") become the
// server's (kovra_mat.item_entrada); IFNULL and the two-argument max are
// coalesce and greatest there. Only our own view texts pass here.
std::string ViewDdl(std::string sql) {
  std::string out;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '\'') {  // literal: copied as is
      const size_t end = sql.find('\'', i + 1);
      out += sql.substr(i, end + 1 - i);
      i = end;
    } else if (sql[i] == '"') {
      const size_t end = sql.find('"', i + 1);
      out += PgName(sql.substr(i + 1, end - i - 1));
      i = end;
    } else if (sql.compare(i, 7, "IFNULL(") == 0) {
      out += "coalesce(";
      i += 6;
    } else if (sql.compare(i, 4, "max(") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1])))) {
      out += "greatest(";
      i += 3;
    } else {
      out += sql[i];
    }
  }
  return out + ";\n";
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += with.size())
    s.replace(at, what.size(), with);
  return s;
}

std::vector<std::string> HostTables(sqlite3* db) {
  std::vector<std::string> names;
  Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%.%' ORDER BY rowid");
  while (s.Step()) names.push_back(s.Text(0));
  return names;
}

}  // namespace

long long CountUserObjects(PGconn* conn) {
  PGresult* res = PQexec(conn,
                         "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'ora_compat') "
                         "AND n.nspname NOT LIKE 'pg\\_%' AND c.relkind IN ('r', 'v', 'm', 'S', 'f', 'p') "
                         "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass "
                         "AND d.objid = c.oid AND d.deptype = 'e')");
  long long n = -1;
  if (res && PQresultStatus(res) == PGRES_TUPLES_OK) n = std::stoll(PQgetvalue(res, 0, 0));
  PQclear(res);
  if (n < 0) throw HostError(std::string("cannot read the database's objects: ") + PQerrorMessage(conn));
  return n;
}

bool IsHostDatabase(PGconn* conn) {
  PGresult* res = PQexec(conn,
                         "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'kovra'");
  const bool ours = res && PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1 &&
                    std::string(PQgetvalue(res, 0, 0)).rfind("KOVR host database", 0) == 0;
  PQclear(res);
  return ours;
}

void InstallRoutines(PGconn* conn) {
  Run(conn, Replace(kRoutines, "__LOCK__", std::to_string(kFailedAccountingLock)));
}

void CreateFrom(PGconn* conn, sqlite3* source) {
  std::string ddl =
      "CREATE SCHEMA kovra; CREATE SCHEMA kovra_fis; CREATE SCHEMA kovra_mat; CREATE SCHEMA kovra_ven;\n"
      "COMMENT ON SCHEMA kovra IS 'KOVR host database " +
      std::to_string(kSchemaVersion) + "';\n";
  {
    Stmt s(source, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name LIKE '%.%' ORDER BY rowid");
    while (s.Step()) ddl += TableDdl(source, s.Text(0), s.Text(1));
  }
  {
    // dual itself is orafce's; kovra.dual is ours, as on the embedded file.
    Stmt s(source, "SELECT sql FROM sqlite_master WHERE type = 'view' AND name <> 'DUAL' ORDER BY rowid");
    while (s.Step()) ddl += ViewDdl(s.Text(0));
  }
  {
    Stmt s(source, "SELECT name, last_value, increment_by FROM ORA_SEQUENCES ORDER BY name");
    while (s.Step()) {
      ddl += "CREATE SEQUENCE " + PgName(s.Text(0)) + " INCREMENT BY " + std::to_string(s.Int(2)) + ";\n";
      if (s.Int(1) > 0)
        ddl += "SELECT setval('" + PgName(s.Text(0)) + "', " + std::to_string(s.Int(1)) + ");\n";
    }
  }
  {
    Stmt s(source,
           "SELECT i.name, i.tbl_name FROM sqlite_master i WHERE i.type = 'index' AND i.sql IS NOT NULL "
           "AND i.name LIKE '%.%' ORDER BY rowid");
    while (s.Step()) {
      auto cols = IndexColumns(source, s.Text(0));
      for (auto& c : cols) c = Lower(c);
      const std::string idx = s.Text(0);
      // An index lives in its table's schema on the server.
      ddl += "CREATE INDEX " + Lower(idx.substr(idx.find('.') + 1)) + " ON " + PgName(s.Text(1)) + " (" +
             Join(cols) + ");\n";
    }
  }
  Run(conn, ddl);
  InstallRoutines(conn);
  // Triggers: the id of a rule inserted without one, and the on-line
  // accounting check (BEFORE: the server's row triggers see the old row there).
  std::string tg;
  const struct { const char* table; const char* col; const char* seq; } ids[] = {
      {"kovra_fis.parametro_imp_ent_icms", "id_parametro_imp_ent_icms", kSeqIcms},
      {"kovra_fis.parametro_imp_ent_ipi", "id_parametro_imp_ent_ipi", kSeqIpi},
      {"kovra_fis.parametro_imp_ent_piscofins", "id_parametro_imp_ent_piscofins", kSeqPisCofins},
  };
  for (const auto& t : ids)
    tg += std::string("CREATE TRIGGER tg_id BEFORE INSERT ON ") + t.table +
          " FOR EACH ROW EXECUTE FUNCTION kovra_fis.id_trigger('" + t.col + "', '" + PgName(t.seq) + "');\n";
  tg += "CREATE TRIGGER tg_ctb_upd BEFORE UPDATE ON kovra_mat.item_entrada FOR EACH ROW "
        "EXECUTE FUNCTION kovra_mat.ctb_online_trigger();\n"
        "CREATE TRIGGER tg_ctb_del BEFORE DELETE ON kovra_mat.item_entrada FOR EACH ROW "
        "EXECUTE FUNCTION kovra_mat.ctb_online_trigger();\n"
        "CREATE TRIGGER tg_ctb_upd BEFORE UPDATE ON kovra_mat.nota_entrada FOR EACH ROW "
        "EXECUTE FUNCTION kovra_mat.ctb_online_trigger();\n";
  Run(conn, tg);
  CopyRows(conn, source);
  GrantRights(conn);
}

void GrantRights(PGconn* conn) {
  // Each user of the rights table is a role (cluster-wide, so it may exist
  // already; NOLOGIN: hosts connect as themselves and take the user's role
  // with SET ROLE). The role may read and write the host's tables, but the
  // rule tables only as far as its rights go, so a client that skips the
  // library's checks is refused by the server as well.
  Run(conn, R"SQL(
GRANT USAGE ON SCHEMA kovra, kovra_fis, kovra_mat, kovra_ven, ora_compat TO PUBLIC;
DO $$
DECLARE
  r record;
  t text;
BEGIN
  FOR r IN SELECT lower(usuario) AS u, coalesce(no_insert, 0) = 1 AS no_ins,
                  coalesce(no_update, 0) = 1 AS no_upd, coalesce(no_delete, 0) = 1 AS no_del
             FROM kovra.usuario_direito LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.u) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN', r.u);
    END IF;
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA kovra, kovra_fis, kovra_mat, kovra_ven TO %I', r.u);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA kovra_fis, kovra_mat TO %I', r.u);
    FOREACH t IN ARRAY ARRAY['kovra_fis.parametro_imp_ent_icms', 'kovra_fis.parametro_imp_ent_ipi',
                             'kovra_fis.parametro_imp_ent_piscofins'] LOOP
      IF r.no_ins THEN EXECUTE format('REVOKE INSERT ON %s FROM %I', t, r.u); END IF;
      IF r.no_upd THEN EXECUTE format('REVOKE UPDATE ON %s FROM %I', t, r.u); END IF;
      IF r.no_del THEN EXECUTE format('REVOKE DELETE ON %s FROM %I', t, r.u); END IF;
    END LOOP;
    -- The creator (not always a superuser) may take the role.
    EXECUTE format('GRANT %I TO %I', r.u, current_user);
  END LOOP;
END $$;
)SQL");
}

void CopyRows(PGconn* conn, sqlite3* source) {
  for (const auto& table : HostTables(source)) {
    const auto cols = Columns(source, table);
    std::vector<std::string> names;
    for (const auto& c : cols) names.push_back(c.name);
    Run(conn, "COPY " + PgName(table) + " (" + Lower(Join(names)) + ") FROM STDIN");
    Stmt s(source, "SELECT " + Join(names) + " FROM \"" + table + "\"");
    std::string buf;
    auto flush = [&] {
      if (PQputCopyData(conn, buf.data(), static_cast<int>(buf.size())) != 1)
        throw HostError(std::string("COPY failed: ") + PQerrorMessage(conn));
      buf.clear();
    };
    while (s.Step()) {
      for (size_t i = 0; i < cols.size(); ++i) {
        if (i) buf += '\t';
        if (s.IsNull(static_cast<int>(i))) {
          buf += "\\N";
          continue;
        }
        for (char ch : s.Text(static_cast<int>(i))) {
          switch (ch) {
            case '\\': buf += "\\\\"; break;
            case '\t': buf += "\\t"; break;
            case '\n': buf += "\\n"; break;
            case '\r': buf += "\\r"; break;
            default: buf += ch;
          }
        }
      }
      buf += '\n';
      if (buf.size() > (1 << 20)) flush();
    }
    if (!buf.empty()) flush();
    if (PQputCopyEnd(conn, nullptr) != 1) throw HostError(std::string("COPY failed: ") + PQerrorMessage(conn));
    PGresult* res = PQgetResult(conn);
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    std::string why = ok ? "" : (res ? PQresultErrorMessage(res) : PQerrorMessage(conn));
    PQclear(res);
    while ((res = PQgetResult(conn)) != nullptr) PQclear(res);
    if (!ok) throw HostError("COPY " + PgName(table) + ": " + why);
  }
}

}  // namespace hostdb::pg
