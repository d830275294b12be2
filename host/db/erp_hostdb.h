#ifndef ERP_HOSTDB_H
#define ERP_HOSTDB_H
/* The host's database: one SQLite file that behaves, for the statements the
 * plug-in sends, like the ERP's Oracle database. Plain C so any host, in any
 * language, can open it. All functions are safe to call from any thread for
 * different connections; one connection is used by one thread at a time. */

#ifdef __cplusplus
extern "C" {
#endif

struct sqlite3;

#if defined(_WIN32)
#define ERP_HOSTDB_API __declspec(dllexport)
#else
#define ERP_HOSTDB_API __attribute__((visibility("default")))
#endif

/* Opens (or creates) the database file `path` (":memory:" for a private
 * in-memory database). A new database gets the schema and the demo data in
 * one transaction. The connection gets the compatibility functions and the
 * host routines. Returns 0 and stores the handle in *db; on failure returns
 * non-zero, stores NULL and erp_hostdb_last_error() tells why. */
ERP_HOSTDB_API int erp_hostdb_open(const char *path, struct sqlite3 **db);

/* Closes a connection opened by erp_hostdb_open (NULL is ignored). */
ERP_HOSTDB_API void erp_hostdb_close(struct sqlite3 *db);

/* Text of the last failure of this thread ("" when none). */
ERP_HOSTDB_API const char *erp_hostdb_last_error(void);

/* Database user of the connection: `user` in statements, and the user whose
 * rights the KOVRA.PKG_KOVRA.GET_NO_* functions read. Stored upper case. */
ERP_HOSTDB_API int erp_hostdb_set_user(struct sqlite3 *db, const char *name);

/* Shifts the server clock (`sysdate`) of the connection by `seconds`
 * (replaces any earlier shift, including ERP_HOST_CLOCK_OFFSET_SECONDS). */
ERP_HOSTDB_API int erp_hostdb_set_clock_offset(struct sqlite3 *db, double seconds);

/* Stops the server clock of the connection at `canonical`
 * ('YYYY-MM-DD HH:MM:SS'); NULL lets it run again (with its offset). */
ERP_HOSTDB_API int erp_hostdb_pin_clock(struct sqlite3 *db, const char *canonical);

/* Installs the compatibility functions and the host routines on a connection
 * opened by someone else (the schema must already be there). The routines
 * keep per-connection state that ends when the connection closes. */
ERP_HOSTDB_API int erp_hostdb_install(struct sqlite3 *db);

/* Adds a large deterministic data set for benchmarks: `rules_per_tax` rules
 * of each tax and `items` invoice items (about five per invoice) governed by
 * them. The same seed on the same database gives the same rows. One
 * transaction; on failure nothing is added. */
ERP_HOSTDB_API int erp_hostdb_generate(struct sqlite3 *db, int rules_per_tax, int items,
                                       unsigned seed);

#ifdef __cplusplus
}

/* C++ convenience: the handle, or nullptr (reason in erp_hostdb_last_error()). */
inline struct sqlite3 *erp_hostdb_open(const char *path) {
  struct sqlite3 *db = nullptr;
  return erp_hostdb_open(path, &db) == 0 ? db : nullptr;
}
#endif

#endif /* ERP_HOSTDB_H */
