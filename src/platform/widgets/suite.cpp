/*
 * Keeps a process-wide list of init/fini pairs. Initialize runs each pending init once, in
 * registration order, and marks the suite initialised. Finalize runs fini only for units marked
 * done, newest first, then clears the mark.
 */
#include "platform/widgets/suite.h"

#include <utility>
#include <vector>

namespace widgets::suite {
namespace {

struct Unit {
  std::function<void()> init, fini;
  bool done = false;
};

std::vector<Unit>& Units() {
  static std::vector<Unit> units;
  return units;
}
bool g_initialized = false;

}  // namespace

void RegisterUnit(std::function<void()> init, std::function<void()> fini) {
  Units().push_back({std::move(init), std::move(fini), false});
  // A late unit runs at once; earlier units are skipped by their done flag.
  if (g_initialized) Initialize();
}

void Initialize() {
  g_initialized = true;
  for (Unit& u : Units()) {
    if (u.done) continue;
    u.done = true;
    if (u.init) u.init();
  }
}

void Finalize() {
  auto& units = Units();
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (!it->done) continue;
    it->done = false;
    if (it->fini) it->fini();
  }
  g_initialized = false;
}

bool Initialized() { return g_initialized; }

}  // namespace widgets::suite
