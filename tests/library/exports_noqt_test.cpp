// A host without Qt: the plug-in must create its own application object at
// load and remove it again when unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

#include "host/db/erp_hostdb.h"

namespace {

TEST(HostWithoutQt, LoadsOpensAndUnloadsTwice) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(erp_hostdb_open(":memory:", &db), 0) << erp_hostdb_last_error();
  for (int round = 0; round < 2; ++round) {
    void* handle = dlopen(IMPOSTOS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto db_sync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(handle, "DBSync"));
    auto open = reinterpret_cast<void (*)(void*, unsigned char)>(
        dlsym(handle, "Ex_F_Parametros_Imposto_Entrada"));
    auto lib_exit = reinterpret_cast<void (*)()>(dlsym(handle, "LibExit"));
    auto last_error = reinterpret_cast<const char* (*)()>(dlsym(handle, "LibLastError"));
    db_sync(nullptr, db, nullptr);
    EXPECT_STREQ(last_error(), "") << "round " << round;
    open(nullptr, 0);
    EXPECT_STREQ(last_error(), "") << "round " << round;
    lib_exit();
    EXPECT_STREQ(last_error(), "");
    dlclose(handle);
  }
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*) from \"KOVRA_MAT.ESTADO\"", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 27);
  sqlite3_finalize(st);
  erp_hostdb_close(db);
}

}  // namespace
