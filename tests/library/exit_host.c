/* A minimal host, in C: opens a database, loads the plug-in, attaches it and
 * opens the editor non-modal, then leaves as the command line says:
 *   exit_host PLUGIN MODE     MODE holds 'e' to call LibExit first and 'u'
 *                             to unload the plug-in before returning.
 * Built with EXIT_HOST_WITH_QT, the host has a QApplication of its own that
 * goes before main returns, as a stack object in a Qt host's main does. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

struct sqlite3;
int erp_hostdb_open(const char *path, struct sqlite3 **db);
void erp_hostdb_close(struct sqlite3 *db);

#ifdef EXIT_HOST_WITH_QT
void qt_host_begin(int *argc, char **argv);
void qt_host_end(void);
#endif

typedef void (*DBSyncFn)(void *, void *, void *);
typedef void (*OpenFn)(void *, unsigned char);
typedef void (*LibExitFn)(void);
typedef const char *(*LastErrorFn)(void);

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: exit_host PLUGIN MODE\n");
    return 2;
  }
#ifdef EXIT_HOST_WITH_QT
  qt_host_begin(&argc, argv);
#endif
  struct sqlite3 *db = NULL;
  if (erp_hostdb_open(":memory:", &db) != 0) return 3;
  void *plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!plugin) {
    fprintf(stderr, "%s\n", dlerror());
    return 4;
  }
  DBSyncFn db_sync = (DBSyncFn)dlsym(plugin, "DBSync");
  OpenFn open_editor = (OpenFn)dlsym(plugin, "Ex_F_Parametros_Imposto_Entrada");
  LibExitFn lib_exit = (LibExitFn)dlsym(plugin, "LibExit");
  LastErrorFn last_error = (LastErrorFn)dlsym(plugin, "LibLastError");
  db_sync(NULL, db, NULL);
  if (*last_error()) return 5;
  open_editor(NULL, 0);
  if (*last_error()) return 6;
  if (strchr(argv[2], 'e')) lib_exit();
  if (strchr(argv[2], 'u')) dlclose(plugin);
#ifdef EXIT_HOST_WITH_QT
  qt_host_end();
#endif
  erp_hostdb_close(db);
  return 0;
}
