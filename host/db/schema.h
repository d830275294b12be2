#pragma once
// Tables, views, sequences, indexes and triggers of the host database.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace hostdb {

// Name and declared type of a column ("NUMBER", "VARCHAR2(n)", "DATE").
struct Column {
  const char* name;
  const char* type;
};

// Every column of KOVRA_MAT.ITEM_ENTRADA, in table order.
const std::vector<Column>& ItemEntradaColumns();

// Sequences of the rule ids, by tax.
inline constexpr const char* kSeqIcms = "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS";
inline constexpr const char* kSeqIpi = "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_IPI";
inline constexpr const char* kSeqPisCofins = "KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS";

// Marks a database as built by this library (PRAGMA application_id).
inline constexpr int kApplicationId = 0x4B4F5652;  // "KOVR"
inline constexpr int kSchemaVersion = 1;

// Creates everything; the caller holds the transaction.
void CreateSchema(sqlite3* db);

}  // namespace hostdb
