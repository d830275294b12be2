#pragma once
// Plain SQL for tests, outside the driver: run a statement and read its
// values back as text. One convention everywhere: SQL NULL reads as "NULL".
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace testsql {

inline constexpr const char* kNull = "NULL";

// Result of one statement: the first column of every row as text, or the
// error text.
struct Result {
  bool ok = true;
  std::vector<std::optional<std::string>> column;  // nullopt for NULL
  std::string error;
  // The first row's value: nullopt for NULL or no row.
  std::optional<std::string> value() const { return column.empty() ? std::nullopt : column.front(); }
};

inline Result Run(sqlite3* db, const std::string& sql) {
  Result r;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    r.ok = false;
    r.error = sqlite3_errmsg(db);
    return r;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) r.column.emplace_back();
    else r.column.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  if (rc != SQLITE_DONE) {
    r.ok = false;
    r.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return r;
}

inline std::string Text(const std::optional<std::string>& value) { return value.value_or(kNull); }

// The first column of every row ("NULL" for null).
inline std::vector<std::string> Column(const Result& r) {
  std::vector<std::string> out;
  for (const auto& v : r.column) out.push_back(Text(v));
  return out;
}

// The first row's first column: "NULL" for null, "" when there is no row.
inline std::string Scalar(const Result& r) { return r.column.empty() ? std::string() : Text(r.column.front()); }

}  // namespace testsql
