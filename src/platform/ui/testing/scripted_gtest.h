#pragma once
// GoogleTest side of the scripted interaction: a fixture that gives each
// test the application object (offscreen unless QT_QPA_PLATFORM says
// otherwise) and an installed ScriptedInteraction, and checks in TearDown
// that the script saw nothing unexpected and was used up.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <optional>

#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "platform/ui/testing/scripted_interaction.h"

namespace ui::testing {

// Adds a test failure for every failure of `script` and for expectations
// left unmet.
inline void ExpectScriptDone(const ScriptedInteraction& script) {
  for (const std::string& failure : script.Failures()) ADD_FAILURE() << "interaction: " << failure;
  if (!script.AllConsumed()) ADD_FAILURE() << "interaction: expected but never shown:\n" << script.Pending();
}

inline void UseOffscreenPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

class ScriptedTest : public ::testing::Test {
 protected:
  ScriptedTest() {
    UseOffscreenPlatform();
    app.emplace();
  }

  void TearDown() override { ExpectScriptDone(script); }

  std::optional<Application> app;
  ScriptedInteraction script;
  InteractionScope scope{script};
};

}  // namespace ui::testing
