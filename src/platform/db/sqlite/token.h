#pragma once
// The shared tokenizer and token helpers (platform/db/oracle_sql), seen
// from inside this driver. Internal to the driver.
#include "platform/db/oracle_sql/token.h"
#include "platform/db/sqlite/translator.h"

namespace db::sqlite {
using namespace db::oracle_sql;  // NOLINT: the passes use the shared names unqualified
}  // namespace db::sqlite
