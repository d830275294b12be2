#pragma once
// PostgreSQL errors -> Oracle-shaped codes and texts.
#include <string>

#include "platform/db/errors.h"
#include "platform/db/postgres/translator.h"

struct pg_result;

namespace db::postgres {

// The error of a failed command; `step` (may be null) names the statement's
// target table, sequences and grouping for the message.
DatabaseError ErrorFromResult(const pg_result* res, const std::string& connection_message, const Step* step);

}  // namespace db::postgres
