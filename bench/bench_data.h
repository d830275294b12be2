#pragma once
// Shared set-up of the benchmarks: one generated host database per process
// and the editor's ICMS rule statement.
#include <string>

struct sqlite3;

namespace bench {

constexpr int kRules = 100000;

// Path of a temporary database with kRules generated rules per tax, created
// on first use and removed when the process ends.
const std::string& GeneratedDatabase();

// Path of a temporary database with the demo data only (small, quick).
const std::string& DemoDatabase();

// Opens the generated database through the host library (compat functions
// and host routines installed). Close with CloseDatabase.
sqlite3* OpenDatabase(const std::string& path = GeneratedDatabase());
void CloseDatabase(sqlite3* db);

// The editor's ICMS rule statement: every rule column (an empty origin or
// internal rate read as 0) with the category, nature, regime, NCM and DIFAL
// method descriptions.
const char* IcmsRuleStatement();

// The same statement in the SQLite dialect, as the driver translates it.
std::string IcmsRuleStatementSqlite();

}  // namespace bench
