#pragma once
// The library's one non-visual container: the connection every query uses
// (by its database name "Data_Base"), the language dispatcher and the grid
// toolkit's localizer.
#include <QObject>
#include <string>

#include "platform/db/connection.h"
#include "platform/ui/language.h"
#include "platform/widgets/localizer.h"

class TDataModule_Library : public QObject {
 public:
  explicit TDataModule_Library(QObject* owner = nullptr);
  ~TDataModule_Library() override;

  db::Connection Database1{"Data_Base"};
  ui::LanguageDispatcher siLangDispatcher_Main;
  widgets::Localizer cxLocalizer;

  // Configures the localizer from traducaodevexpress.ini beside the host
  // executable, when that file exists. Errors reading it propagate.
  void DataModuleCreate();
  // Prepares a session that the library opened itself.
  void Database1AfterConnect(db::Connection& connection);
  void SetEmpresa(double codigo_empresa);
  // The host's parameters for the library as name=value lines (the rows
  // that carried them are deleted).
  std::string LeParametrosSessao();

  // The parameter list stored with the module (replaced by DBSync).
  static std::vector<std::string> StoredParams();
  // Folder searched for traducaodevexpress.ini (the host executable's).
  static std::string HostFolder();
};

// The one instance, created at library load and destroyed by LibExit.
extern TDataModule_Library* DataModule_Library;

namespace data {
// Engine factories for Database1: adopt a host sqlite3* handle, or open the
// database file named by SERVER NAME with the host routines installed.
// `server_handles`: an adopted handle is a PGconn*, not a sqlite3*.
void InstallEngineFactories(db::Connection& connection, bool server_handles = false);
}  // namespace data
