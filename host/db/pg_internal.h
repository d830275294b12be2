#pragma once
// The host database on a PostgreSQL server: the same objects as the embedded
// file, made from the same description (schema.cpp) and the same demo data.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

namespace hostdb::pg {

// The host routines and trigger functions in PL/pgSQL (pg_routines.cpp);
// "__LOCK__" stands for kFailedAccountingLock.
extern const char* const kRoutines;

// First key of the session-level advisory locks that record the invoices a
// closed accounting period refused (the second key is the invoice).
inline constexpr int kFailedAccountingLock = 7164100;

// Relations of the database outside the system's and the extensions' own.
long long CountUserObjects(PGconn* conn);
// True when the database holds the host's objects (the schema's mark).
bool IsHostDatabase(PGconn* conn);

// Creates the host's schemas, tables, views, sequences, triggers and
// routines on `conn`, with the rows of `source` (an embedded host database
// made the usual way), in one transaction. The compatibility functions must
// be installed. Throws HostError.
void CreateFrom(PGconn* conn, sqlite3* source);

// Makes each user of kovra.usuario_direito a role whose grants on the rule
// tables match its rights.
void GrantRights(PGconn* conn);

// (Re)creates the routines only.
void InstallRoutines(PGconn* conn);

// Copies the rows of every host table of `source` into the server (COPY),
// inside the caller's transaction.
void CopyRows(PGconn* conn, sqlite3* source);

}  // namespace hostdb::pg
