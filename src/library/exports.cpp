// The plug-in's boundary: the three exports the host calls, plus LibLastError
// through which a host reads why the last export failed, and LibRunScript
// for hosts that drive the editor from a script. No exception ever
// leaves an export; it is kept as the last error and written to stderr.
#include <cstdio>
#include <exception>
#include <string>

#include "library/library.h"
#include "library/script.h"

#if defined(_WIN32)
#define IMPOSTOS_API extern "C" __declspec(dllexport)
#define IMPOSTOS_CALL __stdcall
#else
#define IMPOSTOS_API extern "C" __attribute__((visibility("default")))
#define IMPOSTOS_CALL
#endif

namespace {

// Load runs before this file's dynamic initialisers may have run, so the
// text lives in a function-local static.
std::string& LastError() {
  static std::string text;
  return text;
}

template <class Fn>
void Boundary(const char* export_name, Fn fn) noexcept {
  LastError().clear();
  try {
    fn();
  } catch (const std::exception& e) {
    LastError() = e.what();
  } catch (...) {
    LastError() = "unknown error";
  }
  if (!LastError().empty())
    std::fprintf(stderr, "impostos_entrada: %s: %s\n", export_name, LastError().c_str());
}

__attribute__((constructor)) void OnLoad() {
  Boundary("load", [] { library::Startup(); });
}

__attribute__((destructor)) void OnUnload() {
  Boundary("unload", [] { library::Shutdown(); });
}

}  // namespace

IMPOSTOS_API void IMPOSTOS_CALL DBSync(void* /*application*/, void* handle, void* /*unused*/) {
  Boundary("DBSync", [&] { library::DBSync(handle, library::HandleKind::Embedded); });
}

// DBSync for a host whose database is a PostgreSQL server: `handle` is its
// open PGconn*. Everything else is as DBSync.
IMPOSTOS_API void IMPOSTOS_CALL DBSyncServer(void* /*application*/, void* handle, void* /*unused*/) {
  Boundary("DBSyncServer", [&] { library::DBSync(handle, library::HandleKind::Server); });
}

IMPOSTOS_API void IMPOSTOS_CALL Ex_F_Parametros_Imposto_Entrada(void* /*application*/,
                                                                unsigned char modal) {
  Boundary("Ex_F_Parametros_Imposto_Entrada", [&] { library::OpenEditor(modal != 0); });
}

IMPOSTOS_API void IMPOSTOS_CALL LibExit() {
  Boundary("LibExit", [] { library::LibExit(); });
}

IMPOSTOS_API const char* IMPOSTOS_CALL LibLastError() { return LastError().c_str(); }

IMPOSTOS_API int IMPOSTOS_CALL LibRunScript(const char* script, const LibScriptHost* host) {
  // Not through Boundary: the exports the script calls on the way (the
  // editor's) keep their own last error, which must not be reported again
  // as this one's.
  try {
    const bool ran = library::RunScript(script, host);
    LastError().clear();
    return ran ? 0 : 3;
  } catch (const std::exception& e) {
    LastError() = e.what();
  } catch (...) {
    LastError() = "unknown error";
  }
  std::fprintf(stderr, "impostos_entrada: LibRunScript: %s\n", LastError().c_str());
  return 1;
}
