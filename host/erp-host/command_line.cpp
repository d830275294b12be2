/*
 * Reads erp-host's options into Options using QCommandLineParser and reports the first problem as
 * text in `error`. It checks number ranges and the options that cannot go together. Language,
 * company and vnc_port are written to `options` while they are checked; the other fields are set
 * only once every check has passed. UsageText describes the same options and has to be kept in
 * step with them.
 */
#include "host/erp-host/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace erphost {

bool ParseCommandLine(const QStringList& args, const QString& default_plugin, Options& options,
                      QString& error) {
  QCommandLineParser parser;
  // A single dash before a word is read as a long option, so -plugin PATH means --plugin PATH
  // rather than a cluster of one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "");
  const QCommandLineOption db("db", "", "FILE");
  // The fourth argument is the default, so parser.value returns "1" when --language is absent and
  // the range check below passes.
  const QCommandLineOption language("language", "", "N", "1");
  const QCommandLineOption company("company", "", "N", "1");
  const QCommandLineOption user("user", "", "NAME", "KOVRA");
  const QCommandLineOption modal("modal", "");
  const QCommandLineOption non_modal("non-modal", "");
  const QCommandLineOption screenshot("screenshot", "", "FILE");
  // The caller's default_plugin is used as the value when --plugin is not given.
  const QCommandLineOption plugin("plugin", "", "PATH", default_plugin);
  const QCommandLineOption script("script", "", "FILE");
  const QCommandLineOption vnc("vnc", "");
  const QCommandLineOption vnc_port("vnc-port", "", "PORT");
  parser.addOptions({help, db, language, company, user, modal, non_modal, screenshot, plugin, script,
                     vnc, vnc_port});
  if (!parser.parse(args)) {
    error = parser.errorText();
    return false;
  }
  // parse() treats args[0] as the program name, so any positional argument left over is a stray
  // word, and only the first one is reported.
  if (!parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
    return false;
  }
  bool ok_language = false;
  bool ok_company = false;
  options.language = parser.value(language).toInt(&ok_language);
  options.company = parser.value(company).toInt(&ok_company);
  // Language must be 1, 2 or 3, while company accepts any integer that converts, including zero
  // and negative numbers.
  if (!ok_language || options.language < 1 || options.language > 3) {
    error = QStringLiteral("--language takes 1, 2 or 3");
    return false;
  }
  if (!ok_company) {
    error = QStringLiteral("--company takes a number");
    return false;
  }
  // Counts the mutually exclusive modes that were given; for example, --modal together with
  // --script gives 2 and is rejected.
  const int modes = int(parser.isSet(modal)) + int(parser.isSet(non_modal)) +
                    int(parser.isSet(screenshot)) + int(parser.isSet(script));
  if (modes > 1) {
    error = QStringLiteral("--modal, --non-modal, --screenshot and --script exclude each other");
    return false;
  }
  // Either VNC option needs a window, so both are refused with the two modes that run without one.
  if ((parser.isSet(vnc) || parser.isSet(vnc_port)) &&
      (parser.isSet(screenshot) || parser.isSet(script))) {
    error = QStringLiteral("--vnc serves a window: it does not go with --screenshot or --script");
    return false;
  }
  // vnc_port ends as 0 when neither option is given, -1 with only --vnc, and N with --vnc-port N;
  // when both are given, --vnc-port wins.
  if (parser.isSet(vnc_port)) {
    bool ok_port = false;
    options.vnc_port = parser.value(vnc_port).toInt(&ok_port);
    if (!ok_port || options.vnc_port < 1 || options.vnc_port > 65535) {
      error = QStringLiteral("--vnc-port takes a port number (1-65535)");
      return false;
    }
  } else if (parser.isSet(vnc)) {
    options.vnc_port = -1;
  }
  // Reached only when every check has passed, so a false return leaves these fields as they were.
  options.help = parser.isSet(help);
  options.db = parser.value(db);
  options.user = parser.value(user);
  options.modal = parser.isSet(modal);
  options.non_modal = parser.isSet(non_modal);
  options.screenshot = parser.value(screenshot);
  options.plugin = parser.value(plugin);
  options.script = parser.value(script);
  return true;
}

// Printed for --help and after every usage error, in which case ParseCommandLine's text comes
// first.
const char* UsageText() {
  return "usage: erp-host [--db FILE] [--company N] [--user NAME] [--language 1|2|3]\n"
         "                [--plugin PATH] [--modal | --non-modal | --screenshot FILE | --script FILE]\n"
         "                [--vnc | --vnc-port PORT]\n"
         "  --db FILE          host database (created with demo data when missing); or a\n"
         "                     server database's address, postgresql://user@host:port/db\n"
         "  --company N        company of the session (default 1)\n"
         "  --user NAME        database user of the session (default KOVRA)\n"
         "  --language N       1 Portuguese, 2 Spanish, 3 English (default 1)\n"
         "  --plugin PATH      the plug-in library (--plugin=PATH works too)\n"
         "  --modal            open the editor modally at once\n"
         "  --non-modal        open the editor non-modally at once\n"
         "  --screenshot FILE  open the editor, save it as PNG and exit\n"
         "  --script FILE      run a scripted session (offscreen) and print its transcript;\n"
         "                     exit status 0 when every line ran, 3 when one failed\n"
         "  --vnc              serve the window over VNC on a free local port (printed);\n"
         "                     for machines without a display\n"
         "  --vnc-port PORT    the same on PORT\n"
         "Exit status 2 for a bad command line, 1 when it cannot start (no display among\n"
         "others).\n";
}

}  // namespace erphost
