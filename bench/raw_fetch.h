#pragma once
// The baseline every fetch figure is compared with: a plain sqlite3_step
// loop over the driver's SQLite text that reads every column of every row,
// and the raw size of the values it read.
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

struct RawTotals {
  std::int64_t rows = 0;
  std::int64_t value_bytes = 0;  // 8 per number or date, length per text
  double checksum = 0;           // keeps the reads from being optimised away
};

inline RawTotals RawFetch(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
  RawTotals t;
  const int columns = sqlite3_column_count(stmt);
  // A DATE column holds canonical text but is a date (8 bytes) in memory.
  std::vector<bool> is_date(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    const char* decl = sqlite3_column_decltype(stmt, c);
    is_date[static_cast<std::size_t>(c)] = decl && std::string(decl) == "DATE";
  }
  int rc;
  // sqlite3_column_value and the value accessors: one call per value and
  // no connection mutex, the cheapest way SQLite offers to read a row.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++t.rows;
    for (int c = 0; c < columns; ++c) {
      sqlite3_value* v = sqlite3_column_value(stmt, c);
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
          t.checksum += static_cast<double>(sqlite3_value_int64(v));
          t.value_bytes += 8;
          break;
        case SQLITE_FLOAT:
          t.checksum += sqlite3_value_double(v);
          t.value_bytes += 8;
          break;
        case SQLITE_TEXT: {
          const unsigned char* text = sqlite3_value_text(v);
          const int n = sqlite3_value_bytes(v);
          t.checksum += n > 0 ? text[0] : 0;
          t.value_bytes += is_date[static_cast<std::size_t>(c)] ? 8 : n;
          break;
        }
        default:
          break;
      }
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db));
  return t;
}

}  // namespace bench
