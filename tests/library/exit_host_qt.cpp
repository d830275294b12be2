// The Qt half of exit_host built as a Qt host.
#include <QApplication>

namespace {
QApplication* g_app = nullptr;
}

extern "C" void qt_host_begin(int* argc, char** argv) { g_app = new QApplication(*argc, argv); }

extern "C" void qt_host_end() {
  delete g_app;
  g_app = nullptr;
}
