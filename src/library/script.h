#pragma once
// Scripted sessions inside the plug-in: the runner of platform/ui wired to
// the host's callbacks.
#include "library/script_export.h"

namespace library {

// Runs `script` with the host's callbacks; true when every line ran.
// Throws when the library is not loaded.
bool RunScript(const char* script, const LibScriptHost* host);

}  // namespace library
