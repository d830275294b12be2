#pragma once
// SQLite errors -> Oracle-shaped DatabaseError texts.
#include "platform/db/errors.h"

struct sqlite3;

namespace db::sqlite {

struct Step;

// The connection's last error as Oracle would word it. `step` (may be null)
// names the statement's kind and target table for constraint messages.
DatabaseError ErrorFromDb(sqlite3* db, const Step* step);

// Builds the error for an already known SQLite message and extended code.
DatabaseError OracleError(int extended_code, const std::string& message, const Step* step);

// Errors that a routine registered after translation could explain.
bool MayBeUnknownRoutine(const DatabaseError& e);

}  // namespace db::sqlite
