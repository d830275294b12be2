#pragma once
// The boundary between datasets and a database engine. A driver receives the
// library's Oracle-shaped statement text and decides how to run it (the
// embedded SQLite driver rewrites it; an Oracle driver would pass it on).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/params.h"
#include "platform/db/variant.h"

namespace db {

enum class FieldType : std::uint8_t { Unknown, Integer, Float, String, DateTime, Memo, Blob };

struct ColumnDesc {
  std::string name;  // as the statement names it (alias or column), engine case
  FieldType type = FieldType::Unknown;
  int size = 0;      // characters for String (0 when unknown)
};

// Receives a result set row by row, without an intermediate copy.
// BeginColumns is called exactly once before any row, also for an empty
// result. Each row is BeginRow, one value call per column in order, EndRow.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void BeginColumns(const std::vector<ColumnDesc>& columns) = 0;
  virtual void BeginRow() = 0;
  virtual void Null(int column) = 0;
  virtual void Integer(int column, std::int64_t value) = 0;
  virtual void Float(int column, double value) = 0;
  virtual void Text(int column, std::string_view value) = 0;
  virtual void Date(int column, DateTime value) = 0;
  virtual void EndRow() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // Runs one statement or one BEGIN ... END; block. Rows of a query go to
  // `sink` (which may be null to discard them). Returns the rows changed
  // by a DML statement, 0 otherwise. Every parameter of the statement must be
  // present in `params` and bound (a null counts); errors are DatabaseError.
  // A failing statement or block leaves the database as it was before it.
  virtual std::int64_t Execute(std::string_view sql, const Params& params,
                               RowSink* sink) = 0;

  // Read from the engine each time (a COMMIT inside a block is seen).
  virtual bool InTransaction() = 0;
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Savepoints inside the open transaction; `name` is a plain identifier.
  // Rolling back to a savepoint undoes the work done since it was set and
  // keeps it set; releasing it keeps that work in the transaction.
  virtual void Savepoint(std::string_view name) = 0;
  virtual void RollbackToSavepoint(std::string_view name) = 0;
  virtual void ReleaseSavepoint(std::string_view name) = 0;

  // The native handle (sqlite3* for the embedded driver).
  virtual void* NativeHandle() const = 0;
};

}  // namespace db
