#pragma once
// Fixture for window tests: a fresh in-memory host database, the library
// started and attached to it as the host would (DBSync), and a scripted
// interaction that fails the test on any unexpected message box or window.
#include <gtest/gtest.h>

#include "data/U_Datamodule_Library.h"
#include "library/library.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "support/host_fixture.h"

namespace testhost {

class LibraryFixture : public ::testing::Test {
 protected:
  explicit LibraryFixture(const std::string& database = ":memory:") : host(database) {}
  void SetUp() override {
    library::Startup();
    if (AttachInSetUp()) library::DBSync(host.handle());
  }
  // Tests of DBSync itself attach on their own.
  virtual bool AttachInSetUp() const { return true; }
  void TearDown() override {
    library::SetLocalClock(nullptr);
    library::LibExit();
    library::Shutdown();
    ui::testing::ExpectScriptDone(script);
  }

  db::Connection& Database() { return DataModule_Library->Database1; }
  int Language() const { return DataModule_Library->siLangDispatcher_Main.ActiveLanguage(); }
  void SetLanguage(int language) {
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(language);
  }

  HostDb host;
  ui::ScriptedInteraction script;
  ui::InteractionScope scope{script};
};

}  // namespace testhost
