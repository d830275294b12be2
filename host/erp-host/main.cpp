// erp-host: a small stand-in for the ERP. It opens the host database, leaves
// the session parameters for the plug-in, loads it and opens the editor.
#include <dlfcn.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/db/erp_hostdb.h"
#include "host/db/erp_hostdb_pg.h"
#include "platform/db/errors.h"
#include "host/erp-host/command_line.h"
#include "host/erp-host/display.h"
#include "host/erp-host/host_database.h"
#include "host/erp-host/script_host.h"
#include "library/script_export.h"

#ifndef ERP_DEFAULT_PLUGIN
// Unless a path is defined at build time the default is empty, and the plug-in path has to come
// from --plugin.
#define ERP_DEFAULT_PLUGIN ""
#endif

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using ExFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();
using LastErrorFn = const char* (*)();

// Entry points resolved from the loaded plug-in. Load fills them in, and Unload calls lib_exit
// before dlclose; Unload does nothing when no library is loaded.
struct Plugin {
  void* handle = nullptr;
  DBSyncFn db_sync = nullptr;
  DBSyncFn db_sync_server = nullptr;  // for a server database; older plug-ins lack it
  ExFn open_editor = nullptr;
  LibExitFn lib_exit = nullptr;
  LastErrorFn last_error = nullptr;

  bool Load(const std::string& path, std::string& error) {
    // RTLD_NOW reports unresolved symbols here rather than at the first call, and RTLD_LOCAL keeps
    // the plug-in's symbols out of later lookups.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      error = dlerror();
      return false;
    }
    db_sync = reinterpret_cast<DBSyncFn>(dlsym(handle, "DBSync"));
    // DBSyncServer and LibLastError are optional; when missing they stay null, and the code that
    // uses them checks for that.
    db_sync_server = reinterpret_cast<DBSyncFn>(dlsym(handle, "DBSyncServer"));
    open_editor = reinterpret_cast<ExFn>(dlsym(handle, "Ex_F_Parametros_Imposto_Entrada"));
    lib_exit = reinterpret_cast<LibExitFn>(dlsym(handle, "LibExit"));
    last_error = reinterpret_cast<LastErrorFn>(dlsym(handle, "LibLastError"));
    // Only the three symbols every session calls are required; if one is missing the library is
    // closed without calling LibExit.
    if (!db_sync || !open_editor || !lib_exit) {
      error = "the library lacks one of DBSync, Ex_F_Parametros_Imposto_Entrada, LibExit";
      dlclose(handle);
      handle = nullptr;
      return false;
    }
    return true;
  }

  // The plug-in reports errors that end an export through LibLastError.
  QString TakeError() const {
    const char* text = last_error ? last_error() : nullptr;
    return text && *text ? QString::fromUtf8(text) : QString();
  }

  void Unload() {
    if (!handle) return;
    lib_exit();
    dlclose(handle);
    handle = nullptr;
  }
};

// Runs a single statement with text bindings. Success means SQLITE_DONE or SQLITE_ROW, so a select
// succeeds on its first row and the remaining rows are never stepped. SQLITE_TRANSIENT makes
// SQLite copy each string, so the temporaries in `binds` may be destroyed right away.
bool Exec(sqlite3* db, const char* sql, const std::vector<std::pair<int, std::string>>& binds,
          QString& error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
  }
  // Every value is bound as text, numbers included.
  for (const auto& [index, value] : binds)
    sqlite3_bind_text(stmt, index, value.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// The host leaves its connection parameters, the language and the company
// for the plug-in, as rows it reads (and deletes) in DBSync.
bool WriteSessionRows(sqlite3* db, const QString& file, const QString& user, int language,
                      int company, QString& error) {
  // The server name is the absolute path, so it does not depend on the current directory.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"SERVER NAME", QFileInfo(file).absoluteFilePath().toStdString()},
      {"USER NAME", user.toStdString()},
      {"NET PROTOCOL", "TNS"},
      {"OPEN MODE", "READ/WRITE"},
      {"LANGDRIVER", "BLLT1PT0"},
      {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
      {"LANGUAGE", std::to_string(language)},
      {"DEFAULT COMPANY", std::to_string(company)},
  };
  // n_value numbers the eight rows 1 to 8 in the order listed.
  int order = 1;
  for (const auto& [name, value] : rows) {
    // The first failing insert ends the loop; no transaction is opened here, so rows inserted
    // before the failure remain.
    if (!Exec(db,
              "insert into \"KOVRA.KOVRA_SESSION\" (name, c_value, n_value) values (?1, ?2, ?3)",
              {{1, "*BDE*" + name}, {2, value}, {3, std::to_string(order++)}}, error))
      return false;
  }
  // The company is set through the database function, and only after all the rows have been
  // written.
  return Exec(db, "select \"KOVRA.PKG_KOVRA.SET_EMPRESA\"(?1)", {{1, std::to_string(company)}},
              error);
}

// The same rows on a server, through the server driver.
bool WriteSessionRows(const erphost::HostDatabase& db, const QString& address, const QString& user,
                      int language, int company, QString& error) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"SERVER NAME", address.toStdString()},
      {"USER NAME", user.toStdString()},
      {"NET PROTOCOL", "TNS"},
      {"OPEN MODE", "READ/WRITE"},
      {"LANGDRIVER", "BLLT1PT0"},
      {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
      {"LANGUAGE", std::to_string(language)},
      {"DEFAULT COMPANY", std::to_string(company)},
  };
  // The server driver reports failures as exceptions, which are turned into `error` text and the
  // same bool result the file version gives.
  try {
    auto engine = db.Engine();
    int order = 1;
    for (const auto& [name, value] : rows) {
      db::Params params;
      // Uses named parameters instead of the file version's ?N, and the table name is lower-case
      // on the server.
      params.Add("name").SetString("*BDE*" + name);
      params.Add("c_value").SetString(value);
      params.Add("n_value").SetInteger(order++);
      engine->Execute("insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
                      params, nullptr);
    }
    db::Params empresa;
    empresa.Add("empresa").SetInteger(company);
    // On the server the company is set with an anonymous block rather than a select.
    engine->Execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", empresa, nullptr);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

// The folder under the user's generic data location is created here so the database file can be
// made inside it.
QString DefaultDatabase() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      "/erp-demo";
  QDir().mkpath(dir);
  return dir + "/demo.db";
}

}  // namespace

// The order of steps matters: options, the script text and the display choice come before
// QApplication; the database and the session rows come before the plug-in's DBSync; and the
// plug-in is unloaded before the database is closed.
int main(int argc, char** argv) {
  // Every option is read here, before Qt would take some (--plugin) as its own.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  erphost::Options options;
  QString bad;
  if (!erphost::ParseCommandLine(args, QStringLiteral(ERP_DEFAULT_PLUGIN), options, bad)) {
    std::fprintf(stderr, "erp-host: %s\n\n%s", qPrintable(bad), erphost::UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(erphost::UsageText(), stdout);
    return 0;
  }
  // The script is read before anything else starts, so an unreadable file gives exit status 2, the
  // same as a usage error.
  QByteArray script;
  if (!options.script.isEmpty()) {
    QFile file(options.script);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "erp-host: cannot read the script %s: %s\n", qPrintable(options.script),
                   qPrintable(file.errorString()));
      return 2;
    }
    script = file.readAll();
  }
  // Scripts and screenshots need no display; a window does, and without
  // one Qt would abort with its own text.
  const erphost::Screen screen = !options.script.isEmpty()       ? erphost::Screen::None
                                 : !options.screenshot.isEmpty() ? erphost::Screen::Optional
                                                                 : erphost::Screen::Needed;
  const erphost::DisplayChoice display = erphost::ChooseDisplay(screen, options.vnc_port);
  if (!display.ok) {
    std::fputs(qPrintable(display.error), stderr);
    return 1;
  }
  // QApplication reads QT_QPA_PLATFORM when it is constructed, so the variable must be set before
  // that point.
  if (!display.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", display.platform.toUtf8());
  // Confinement is turned on for both --vnc and --vnc-port, so the VNC server's listening socket
  // ends up on loopback.
  erphost::ConfineListeningToLoopback(options.vnc_port != 0);

  // Qt sees only the program name, since every option has already been read above.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  QApplication::setApplicationName("erp-host");

  const int language = options.language;
  const int company = options.company;
  const QString file = options.db.isEmpty() ? DefaultDatabase() : options.db;
  const QString user = options.user;

  // Decided from the form of the address, the same test HostDatabase::Open uses to pick its
  // connection.
  const bool server = erp_hostdb_is_server_address(file.toUtf8().constData()) != 0;
  erphost::HostDatabase database;
  if (std::string why; !database.Open(file.toStdString(), why)) {
    std::fprintf(stderr, "erp-host: %s\n", why.c_str());
    return 1;
  }
  database.SetUser(user.toStdString());

  QString error;
  // For a file database Handle returns the sqlite3*, so the cast selects the file overload.
  const bool written = server ? WriteSessionRows(database, file, user, language, company, error)
                              : WriteSessionRows(static_cast<sqlite3*>(database.Handle()), file, user,
                                                 language, company, error);
  if (!written) {
    std::fprintf(stderr, "erp-host: cannot write the session rows: %s\n", qPrintable(error));
    return 1;
  }

  Plugin plugin;
  std::string load_error;
  if (!plugin.Load(options.plugin.toStdString(), load_error)) {
    std::fprintf(stderr, "erp-host: cannot load the plug-in: %s\n", load_error.c_str());
    return 1;
  }
  // Checked after loading, so the library is unloaded, with LibExit run, before the process exits.
  if (server && !plugin.db_sync_server) {
    std::fprintf(stderr, "erp-host: the plug-in cannot work on a server database (no DBSyncServer)\n");
    plugin.Unload();
    return 1;
  }
  (server ? plugin.db_sync_server : plugin.db_sync)(nullptr, database.Handle(), nullptr);
  if (QString e = plugin.TakeError(); !e.isEmpty())
    std::fprintf(stderr, "erp-host: DBSync: %s\n", qPrintable(e));

  int status = 0;
  if (!options.script.isEmpty()) {
    // Looked up only when a script is given, so plug-ins without LibRunScript can still open the
    // editor.
    auto run = reinterpret_cast<LibRunScriptFn>(dlsym(plugin.handle, "LibRunScript"));
    if (run == nullptr) {
      std::fprintf(stderr, "erp-host: the plug-in cannot run scripts (no LibRunScript)\n");
      status = 1;
    } else {
      // Opens the editor for each script request and returns the plug-in's error text, which is
      // empty when there was none.
      erphost::ScriptHost host(database, [&](bool modal) {
        plugin.open_editor(nullptr, modal ? 1 : 0);
        return plugin.TakeError().toStdString();
      });
      // A status of 1 means the script runner stopped and the plug-in holds the reason; any other
      // status is returned unchanged as the exit status.
      status = run(script.constData(), host.Table());
      if (status == 1) std::fprintf(stderr, "erp-host: %s\n", qPrintable(plugin.TakeError()));
    }
  } else if (!options.screenshot.isEmpty()) {
    plugin.open_editor(nullptr, 0);
    QWidget* editor = nullptr;
    // The editor is found among top-level widgets by class name; when several match, the last
    // visible one is used.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->inherits("TF_Parametros_Imposto_Entrada")) editor = w;
    if (!editor) {
      std::fprintf(stderr, "erp-host: the editor did not open %s\n",
                   qPrintable(plugin.TakeError()));
      status = 1;
    } else {
      // Pending events are processed so layout and painting are done before the widget is grabbed.
      QApplication::processEvents();
      if (!editor->grab().save(options.screenshot)) {
        std::fprintf(stderr, "erp-host: cannot write %s\n", qPrintable(options.screenshot));
        status = 1;
      }
    }
  } else {
    QMainWindow window;
    window.setWindowTitle("ERP");
    window.resize(900, 600);
    auto* label = new QLabel(QObject::tr("Empresa %1 · usuário %2 · %3")
                                 .arg(company)
                                 .arg(user, server ? QUrl(file).path().mid(1) : QFileInfo(file).fileName()));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    QMenu* fiscal = window.menuBar()->addMenu("&Fiscal");
    // Shared by both menu actions and the startup timer; an error reported by the plug-in is shown
    // in a warning dialog over the window.
    auto open = [&](bool modal) {
      plugin.open_editor(nullptr, modal ? 1 : 0);
      if (QString e = plugin.TakeError(); !e.isEmpty())
        QMessageBox::warning(&window, "ERP", e);
    };
    QAction* modal = fiscal->addAction("Parâmetros dos Impostos de Entrada");
    QObject::connect(modal, &QAction::triggered, [&] { open(true); });
    QAction* nonmodal = fiscal->addAction("Parâmetros dos Impostos de Entrada (não modal)");
    QObject::connect(nonmodal, &QAction::triggered, [&] { open(false); });
    fiscal->addSeparator();
    QObject::connect(fiscal->addAction("Sai&r"), &QAction::triggered, &window, &QWidget::close);
    // A server's address may carry a password: never shown.
    window.statusBar()->showMessage(server ? QUrl(file).toString(QUrl::RemovePassword)
                                           : QFileInfo(file).absoluteFilePath());
    // The window is maximised under VNC so it fills the 1366x768 screen that ChooseDisplay asked
    // for.
    if (options.vnc_port != 0) window.setWindowState(Qt::WindowMaximized);
    window.show();
    // The VNC address is printed and flushed only after the window has been shown.
    if (!display.notice.isEmpty()) {
      std::fputs(qPrintable(display.notice), stdout);
      std::fflush(stdout);
    }
    if (options.modal || options.non_modal) {
      const bool modal_now = options.modal;
      // With a zero delay the editor opens from inside app.exec, after the main window is shown;
      // modal_now is captured by value, and the rest by reference, stay valid until exec returns.
      QTimer::singleShot(0, &window, [&, modal_now] { open(modal_now); });
    }
    status = app.exec();
  }

  // The plug-in is unloaded first, so LibExit runs while the connection handed to DBSync is still
  // open.
  plugin.Unload();
  database.Close();
  return status;
}
