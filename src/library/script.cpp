/*
 * Runs a script through ui::script::Runner once the library is loaded, giving the runner hooks
 * that forward to the host's C callbacks. A null host or a null callback leaves that hook unset.
 * Every hook turns a null C string into an empty std::string, so an empty result means the host
 * reported no error.
 */
#include "library/script.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

#include "library/library.h"
#include "platform/ui/script/script_runner.h"

namespace library {

bool RunScript(const char* script, const LibScriptHost* host) {
  if (!Loaded()) throw std::logic_error("The library is not loaded");
  if (script == nullptr) throw std::invalid_argument("LibRunScript: no script");
  ui::script::Host hooks;
  if (host != nullptr && host->open_editor != nullptr) {
    hooks.open = [host](bool modal) {
      const char* error = host->open_editor(host->context, modal ? 1 : 0);
      return std::string(error != nullptr ? error : "");
    };
  }
  if (host != nullptr && host->command != nullptr) {
    hooks.command = [host](const std::vector<std::string>& words, std::string& output) {
      // These pointers point into words, so they are valid only during this call. The printed text
      // is copied at once because the host keeps it only until its next call.
      std::vector<const char*> argv;
      for (const std::string& w : words) argv.push_back(w.c_str());
      const char* printed = nullptr;
      const char* error =
          host->command(host->context, static_cast<int>(argv.size()), argv.data(), &printed);
      output = printed != nullptr ? printed : "";
      return std::string(error != nullptr ? error : "");
    };
  }
  ui::script::Runner runner(std::move(hooks));
  return runner.Run(QString::fromUtf8(script));
}

}  // namespace library
