#pragma once
// The plug-in's life: start-up at load, the work behind the three exports,
// and tear-down. The exports themselves only translate errors for the host.
#include <functional>

#include "platform/db/variant.h"

class TF_Parametros_Imposto_Entrada;

namespace library {

// Load-time start-up: completes the widget suite's start-up, creates the
// lookup dialogs, the error window and the data module.
void Startup();
// Unload: destroys whatever the application object still owns (and the
// QApplication when the library had to create one).
void Shutdown();
bool Loaded();

// What the host's handle is: an embedded database's sqlite3* (DBSync) or a
// server connection's PGconn* (DBSyncServer).
enum class HandleKind { Embedded, Server };

// Attaches the library to the host's connection and session.
void DBSync(void* host_handle, HandleKind kind = HandleKind::Embedded);
// Creates a new editor and opens it through ExibeTela.
void OpenEditor(bool modal);
// Modal: behind the server-clock guard, destroyed afterwards. Non-modal:
// shown at once, lives until unload.
void ExibeTela(TF_Parametros_Imposto_Entrada* window, bool modal);
// Destroys the library-wide objects and finalises the widget suite.
void LibExit();

// The computer's clock as ExibeTela reads it (tests pin it).
void SetLocalClock(std::function<db::DateTime()> clock);

inline constexpr const char kClockWarning[] =
    "Data/hora do servidor é muito diferente do computador local.";

}  // namespace library
