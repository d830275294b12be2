#pragma once
// erp-host's command line, read before Qt sees it: Qt takes some options
// (--plugin among them) as its own and would swallow them.
#include <QString>
#include <QStringList>

namespace erphost {

struct Options {
  QString db;         // empty: the default database
  int language = 1;
  int company = 1;
  QString user = QStringLiteral("KOVRA");
  bool modal = false;
  bool non_modal = false;
  QString screenshot;
  QString plugin;
  QString script;
  int vnc_port = 0;  // --vnc: -1 any free port; --vnc-port N: N
  bool help = false;
};

// Parses `args` (program name first). Returns false with `error` set for an
// unknown option, a missing or bad value, or a stray argument.
bool ParseCommandLine(const QStringList& args, const QString& default_plugin, Options& options,
                      QString& error);

const char* UsageText();

}  // namespace erphost
