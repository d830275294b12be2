#pragma once
// Start-up and finalisation of the widget toolkit inside a plug-in. Units
// register work that must wait until the library has finished loading; the
// library runs it once, in registration order, and finalises it in reverse.
#include <functional>

namespace widgets::suite {

// Registers a unit; its `init` runs at the next Initialize (at once when the
// suite is already initialised).
void RegisterUnit(std::function<void()> init, std::function<void()> fini);
// Runs the pending initialisations once, in registration order.
void Initialize();
// Runs the finalisations of initialised units in reverse order; the suite
// counts as uninitialised again.
void Finalize();
bool Initialized();

}  // namespace widgets::suite
