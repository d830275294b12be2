#pragma once
// Where erp-host's windows go: a display, the offscreen platform, or a VNC
// server of its own. Decided before QApplication exists, because Qt aborts
// the process with a reinstall hint when its platform cannot start.
#include <QString>

namespace erphost {

struct DisplayChoice {
  bool ok = true;
  QString platform;  // set into QT_QPA_PLATFORM when not empty
  QString notice;    // printed on stdout before the window starts
  QString error;     // the paragraph printed when !ok
};

enum class Screen {
  None,      // a script: always offscreen unless a platform is set
  Optional,  // a screenshot: the display when one answers, else offscreen
  Needed,    // the window itself
};
// `vnc_port` is 0 unless --vnc was given (-1: any free port).
DisplayChoice ChooseDisplay(Screen screen, int vnc_port);

// True when an X server answers at `display` (the DISPLAY syntax); local
// displays are probed through their socket, remote ones are trusted.
bool XDisplayAnswers(const QString& display);

// A TCP port on the loopback interface that is free right now.
int FreeLoopbackPort();

// While set, listening sockets bound to every interface are bound to the
// loopback interface instead: the VNC server has no password, so it serves
// this machine only (reach it from elsewhere through an SSH tunnel).
void ConfineListeningToLoopback(bool on);

}  // namespace erphost
