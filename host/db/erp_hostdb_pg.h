#ifndef ERP_HOSTDB_PG_H
#define ERP_HOSTDB_PG_H
/* The host's database on a PostgreSQL server: the same objects and demo
 * data as the embedded file (erp_hostdb.h), reached by a libpq connection
 * URI ("postgresql://user@host:port/db"). */

#include "host/db/erp_hostdb.h"

#ifdef __cplusplus
extern "C" {
#endif

struct pg_conn;

/* True when `address` is a libpq URI (postgresql:// or postgres://), not a file. */
ERP_HOSTDB_API int erp_hostdb_is_server_address(const char *address);

/* Connects to the database `uri`. An empty database (no objects but
 * extensions') gets the compatibility functions, the schema and the demo data
 * in one transaction; a host database is opened as it is; a database holding
 * other objects is refused unless `force` is non-zero (the host's objects are
 * then added beside them). The connection gets the session's clock offset
 * from ERP_HOST_CLOCK_OFFSET_SECONDS. Returns 0 and the connection in *conn,
 * or non-zero with *conn = NULL and the reason in erp_hostdb_last_error(). */
ERP_HOSTDB_API int erp_hostdb_open_server(const char *uri, int force, struct pg_conn **conn);

/* Creates the host database in the database `uri` (`erp-db init URI`): the
 * demo data, plus a generated set when `rules_per_tax` or `items` is not 0
 * (as erp_hostdb_generate; rows go in by COPY). A database that holds other
 * objects is refused unless `force` is non-zero; with `force` an existing host
 * database is replaced (its schemas kovra, kovra_fis, kovra_mat, kovra_ven are
 * dropped) and other objects are left beside the new ones. One transaction:
 * on failure nothing changes. Returns 0, or non-zero with the reason in
 * erp_hostdb_last_error(). */
ERP_HOSTDB_API int erp_hostdb_create_server(const char *uri, int force, int rules_per_tax, int items,
                                            unsigned seed);

/* Closes a connection opened by erp_hostdb_open_server (NULL is ignored). */
ERP_HOSTDB_API void erp_hostdb_close_server(struct pg_conn *conn);

/* As erp_hostdb_set_user / _set_clock_offset / _pin_clock, on a server connection. */
ERP_HOSTDB_API int erp_hostdb_server_set_user(struct pg_conn *conn, const char *name);
ERP_HOSTDB_API int erp_hostdb_server_set_clock_offset(struct pg_conn *conn, double seconds);
ERP_HOSTDB_API int erp_hostdb_server_pin_clock(struct pg_conn *conn, const char *canonical);

#ifdef __cplusplus
}
#endif

#endif /* ERP_HOSTDB_PG_H */
