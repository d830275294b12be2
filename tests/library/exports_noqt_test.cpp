// A host without Qt: the plug-in must create its own application object at
// load and remove it again when unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/db/erp_hostdb.h"
#include "support/run_program.h"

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

// A host rarely unloads its plug-ins: returning from main must be as clean as
// unloading, with or without LibExit, whether the host runs Qt or not.
TEST(HostExit, CleanWithOrWithoutLibExitAndUnload) {
  char tmpl[] = "/tmp/host_exit_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path scratch = tmpl;
  // Under the sanitizers this checks for crashes and double frees; what Qt
  // leaves allocated in a process that never unloads it is not at issue.
  testsupport::ProgramOptions options;
  options.env = {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
  for (const char* host : {EXIT_HOST, EXIT_HOST_QT}) {
    for (const char* mode : {"-", "e", "u", "eu"}) {
      const testsupport::ProgramOutcome r =
          testsupport::RunProgram(host, {IMPOSTOS_PLUGIN, mode}, scratch, options);
      EXPECT_EQ(r.status, 0) << host << " mode " << mode << "\n" << r.err;
      EXPECT_EQ(r.err.find("impostos_entrada:"), std::string::npos) << host << " " << mode << "\n"
                                                                    << r.err;
    }
  }
  std::filesystem::remove_all(scratch);
}

}  // namespace
