#pragma once
// Settings of the demo host database. Deployments set the role password
// through ERP_ROLE_PASSWORD when the database is created.

namespace hostdb {

// Environment variable with the password of the database role KOVRA_USER,
// read once when a new database is created.
inline constexpr const char* kRolePasswordEnv = "ERP_ROLE_PASSWORD";
// YYYY-MM-DD: the day new demo data is dated from (default: today), so
// transcripts made from a fresh demo database stay the same on later days.
inline constexpr const char* kDemoDateEnv = "ERP_DEMO_DATE";
// Demo default when the variable is not set (documented in host/README.md).
inline constexpr const char* kDemoRolePassword = "KOVRADEMOROLE2026PASSWORD0001";
inline constexpr const char* kRoleName = "KOVRA_USER";

// Environment variable that shifts the server clock of every connection
// opened by the host library (seconds, may be negative or fractional).
inline constexpr const char* kClockOffsetEnv = "ERP_HOST_CLOCK_OFFSET_SECONDS";

}  // namespace hostdb
