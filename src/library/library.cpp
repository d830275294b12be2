#include "library/library.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <utility>

#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes_Banco.h"
#include "errors/U_Erro.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "library/host_database.h"
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/suite.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace library {
namespace {

// Start-up runs from the load hook, possibly before the dynamic initialisers
// of this file: globals here are constant-initialised or function-local.
// A plain pointer, not a smart one: a static destructor would run at process
// exit besides the unload hook and destroy the application object twice.
constinit ui::Application* g_app = nullptr;
constinit bool g_exit_handler = false;
constinit bool g_post_routine = false;

// A host that returns from main without unloading the library: tear down
// before Qt's own exit-time objects go. The handler belongs to this library,
// so unloading the library removes the handler too.
void TearDownAtExit() { Shutdown(); }

std::function<db::DateTime()>& LocalClock() {
  static std::function<db::DateTime()> clock;
  return clock;
}

db::DateTime LocalNow() { return LocalClock() ? LocalClock()() : db::DateTime::Now(); }

template <class T>
void Destroy(T*& global) {
  T* object = global;
  global = nullptr;
  delete object;
}

int LanguageOf(const db::Connection& c) {
  const std::string text = c.ParamValue("LANGUAGE");
  try {
    std::size_t used = 0;
    const int n = std::stoi(text, &used);
    // A language the dispatcher does not have falls back to Portuguese.
    if (used == text.size() && n >= ui::kPortuguese && n <= ui::kEnglish) return n;
  } catch (const std::exception&) {
  }
  return ui::kPortuguese;
}

}  // namespace

void Startup() {
  if (g_app) return;
  g_app = new ui::Application();
  widgets::suite::Initialize();
  F_PesquisaGlobal = g_app->Adopt(new TF_PesquisaGlobal());
  F_PesquisaGlobal2 = g_app->Adopt(new TF_PesquisaGlobal2());
  F_PesquisaGlobal5 = g_app->Adopt(new TF_PesquisaGlobal5());
  F_PesquisaGlobal5Report = g_app->Adopt(new TF_PesquisaGlobal5Report());
  F_Erro = g_app->Adopt(new TF_Erro());
  InstallAccountingRefusalHandler();
  data::SetHostDatabase(ErpHostDatabase());
  DataModule_Library = new TDataModule_Library(g_app->Root());
  // Registered last: exit handlers run in reverse order, so everything that
  // start-up created (Qt's and ours) is still there when this one runs.
  if (!g_exit_handler) g_exit_handler = std::atexit(TearDownAtExit) == 0;
  // A host's own QApplication may go first (a Qt host returning from main):
  // its destructor runs this while widgets can still be destroyed.
  g_post_routine = !g_app->OwnsQApplication();
  if (g_post_routine) qAddPostRoutine(TearDownAtExit);
}

void Shutdown() {
  if (!g_app) return;
  if (std::exchange(g_post_routine, false)) qRemovePostRoutine(TearDownAtExit);
  if (widgets::suite::Initialized()) widgets::suite::Finalize();
  delete std::exchange(g_app, nullptr);
  F_PesquisaGlobal = nullptr;
  F_PesquisaGlobal2 = nullptr;
  F_PesquisaGlobal5 = nullptr;
  F_PesquisaGlobal5Report = nullptr;
  F_Erro = nullptr;
  SetAccountingRefusalHandler(nullptr);
  DataModule_Library = nullptr;
}

bool Loaded() { return g_app != nullptr; }

void DBSync(void* host_handle, HandleKind kind) {
  if (!g_app || !DataModule_Library) throw std::logic_error("The library is not loaded");
  g_app->SetExceptionHook([](const std::exception& e) {
    if (F_Erro) F_Erro->Translate(nullptr, e);
  });
  db::Connection& database = DataModule_Library->Database1;
  database.CloseDatasets();
  database.Close();
  data::InstallEngineFactories(database, kind == HandleKind::Server);
  database.AdoptHandle(host_handle);
  const std::string params = DataModule_Library->LeParametrosSessao();
  database.ReleaseHandle();
  database.SetParamsText(params);
  database.AdoptHandle(host_handle);
  DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(LanguageOf(database));
}

void OpenEditor(bool modal) {
  if (!g_app) throw std::logic_error("The library is not loaded");
  TF_Parametros_Imposto_Entrada* window = nullptr;
  try {
    window = new TF_Parametros_Imposto_Entrada();
  } catch (...) {
    F_Parametros_Imposto_Entrada = nullptr;
    throw;
  }
  g_app->Adopt(window);
  ExibeTela(window, modal);
}

void ExibeTela(TF_Parametros_Imposto_Entrada* window, bool modal) {
  if (!modal) {
    window->show();
    return;
  }
  // Destroyed on every path, also when reading the server clock fails.
  std::unique_ptr<TF_Parametros_Imposto_Entrada> owned(window);
  const db::DateTime server = DataServidor();
  const db::DateTime local = LocalNow();
  if (server.days - 0.125 > local.days || server.days + 0.125 < local.days) {
    ui::MessageWarning(QString::fromUtf8(kClockWarning), ui::Buttons::Ok);
    return;
  }
  ui::ShowModal(window);
}

void LibExit() {
  if (g_app) g_app->SetExceptionHook(nullptr);
  Destroy(F_PesquisaGlobal);
  Destroy(F_PesquisaGlobal2);
  Destroy(F_PesquisaGlobal5);
  Destroy(F_PesquisaGlobal5Report);
  Destroy(F_Erro);
  // Closing the connection only releases an adopted host handle.
  Destroy(DataModule_Library);
  if (widgets::suite::Initialized()) widgets::suite::Finalize();
}

void SetLocalClock(std::function<db::DateTime()> clock) { LocalClock() = std::move(clock); }

}  // namespace library
