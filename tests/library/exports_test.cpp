// The plug-in as a host sees it: loaded with dlopen, reached only through
// its exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "library/script_export.h"
#include "support/host_fixture.h"

namespace {

// Loads the plug-in library with dlopen and resolves the five exports. If loading fails, the test
// is marked failed and every pointer stays null. The destructor unloads the library, and Unload
// may be called earlier because it clears the handle.
class Plugin {
 public:
  Plugin() {
    // RTLD_LOCAL keeps the plug-in's symbols out of later lookups in other libraries, as in a
    // host.
    handle_ = dlopen(IMPOSTOS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      ADD_FAILURE() << dlerror();
      return;
    }
    db_sync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(handle_, "DBSync"));
    open_editor = reinterpret_cast<void (*)(void*, unsigned char)>(
        dlsym(handle_, "Ex_F_Parametros_Imposto_Entrada"));
    lib_exit = reinterpret_cast<void (*)()>(dlsym(handle_, "LibExit"));
    last_error = reinterpret_cast<const char* (*)()>(dlsym(handle_, "LibLastError"));
    run_script = reinterpret_cast<LibRunScriptFn>(dlsym(handle_, "LibRunScript"));
  }
  ~Plugin() { Unload(); }
  void Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  // True only while the library is loaded and dlsym finds the name.
  bool Exports(const char* name) const { return handle_ && dlsym(handle_, name); }

  void (*db_sync)(void*, void*, void*) = nullptr;
  void (*open_editor)(void*, unsigned char) = nullptr;
  void (*lib_exit)() = nullptr;
  const char* (*last_error)() = nullptr;
  LibRunScriptFn run_script = nullptr;

 private:
  void* handle_ = nullptr;
};

// Counts visible top-level widgets whose class, by Qt's meta-object check, is the editor form;
// hidden or destroyed editors are not counted.
int VisibleEditors() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->inherits("TF_Parametros_Imposto_Entrada")) ++n;
  return n;
}

TEST(Exports, OnlyTheBoundaryIsVisible) {
  Plugin plugin;
  for (const char* name : {"DBSync", "Ex_F_Parametros_Imposto_Entrada", "LibExit", "LibLastError", "LibRunScript"})
    EXPECT_TRUE(plugin.Exports(name)) << name;
  // Internal names must not be reachable through dlsym.
  for (const char* name : {"_ZN7library7StartupEv", "DataModule_Library", "F_Erro"})
    EXPECT_FALSE(plugin.Exports(name)) << name;
  plugin.lib_exit();
}

// A scripted session through the export, the host opening the editor
// through its own export as erp-host does.
TEST(Exports, RunScriptOpensTheEditorThroughTheHost) {
  testhost::HostDb host;
  Plugin plugin;
  ASSERT_NE(plugin.run_script, nullptr);
  // A session name of the kind DBSync removes, as the session test below checks.
  host.AddSession("*BDE*LANGUAGE", "1", 1);
  plugin.db_sync(nullptr, host.handle(), nullptr);
  struct Context {
    Plugin* plugin;
    int opened = 0;
  } context{&plugin};
  LibScriptHost table{};
  table.context = &context;
  // A lambda without captures converts to the plain function pointer the table holds; it opens the
  // editor through the plug-in's own export and returns the plug-in's last error as its result.
  table.open_editor = [](void* c, int modal) -> const char* {
    auto* ctx = static_cast<Context*>(c);
    ++ctx->opened;
    ctx->plugin->open_editor(nullptr, static_cast<unsigned char>(modal));
    return ctx->plugin->last_error();
  };
  // The script opens the editor and closes it, so none stays visible; 0 means every line
  // succeeded.
  EXPECT_EQ(plugin.run_script("open\nclose\n", &table), 0);
  EXPECT_EQ(context.opened, 1);
  EXPECT_EQ(VisibleEditors(), 0);
  // 3 is returned when a line fails while the script runs, here the click on B_Nada.
  EXPECT_EQ(plugin.run_script("open\nclick B_Nada\n", &table), 3);
  EXPECT_STREQ(plugin.last_error(), "");  // the script ran; one of its lines failed
  // A null script returns 1 and sets the last error.
  EXPECT_EQ(plugin.run_script(nullptr, &table), 1);
  EXPECT_STREQ(plugin.last_error(), "LibRunScript: no script");
  EXPECT_EQ(plugin.run_script("sql \"select 1 from dual\"", nullptr), 3);  // no host commands
  EXPECT_STREQ(plugin.last_error(), "");
  plugin.lib_exit();
}

TEST(Exports, AHostSessionFromLoadToUnloadTwice) {
  testhost::HostDb host;
  for (int round = 0; round < 2; ++round) {
    Plugin plugin;
    ASSERT_NE(plugin.db_sync, nullptr);
    host.AddSession("*BDE*LANGUAGE", "1", 1);
    // Only this session survives DBSync, as the query below shows.
    host.AddSession("XY*BDE*KEEP", "1", 2);
    plugin.db_sync(nullptr, host.handle(), nullptr);
    EXPECT_STREQ(plugin.last_error(), "") << "round " << round;
    EXPECT_EQ(host.Column("select name from \"KOVRA.KOVRA_SESSION\""),
              std::vector<std::string>{"XY*BDE*KEEP"});
    // Emptied so the next round starts without sessions.
    host.Exec("delete from \"KOVRA.KOVRA_SESSION\"");

    plugin.open_editor(nullptr, 0);
    EXPECT_STREQ(plugin.last_error(), "");
    EXPECT_EQ(VisibleEditors(), 1) << "round " << round;

    plugin.lib_exit();
    // Unloading destroys the non-modal editor opened above.
    plugin.Unload();
    EXPECT_EQ(VisibleEditors(), 0) << "unloading destroys the non-modal editor";
    EXPECT_EQ(host.Column("select count(*) from \"KOVRA_MAT.ESTADO\""),
              std::vector<std::string>{"27"})
        << "the host's connection is still usable";
  }
}

TEST(Exports, ErrorsStayInsideAndAreReportedToTheHost) {
  Plugin plugin;
  // A null database handle makes DBSync fail; the error is kept for LibLastError instead of
  // escaping the call.
  plugin.db_sync(nullptr, nullptr, nullptr);
  EXPECT_STRNE(plugin.last_error(), "");
  plugin.lib_exit();
}

}  // namespace
