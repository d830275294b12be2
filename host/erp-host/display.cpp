/*
 * Decides, before Qt starts, where erp-host's windows go: a VNC server on a given or free loopback
 * port, the offscreen platform, or an X display after its local socket is probed. ChooseDisplay
 * returns the decision as a DisplayChoice, and main sets QT_QPA_PLATFORM from its platform. The
 * exported bind() at the end shares g_loopback_only with ConfineListeningToLoopback; while the
 * flag is set, any socket bound to the any-address is bound to loopback instead.
 */
#include "host/erp-host/display.h"

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// Atomic because bind() reads it on whatever thread makes the call.
std::atomic<bool> g_loopback_only{false};

QString NoDisplayText() {
  return QStringLiteral(
      "erp-host: there is no display to show the editor on (DISPLAY and WAYLAND_DISPLAY are not "
      "set, or no X server answers there). Ways that work: run it on a machine with a desktop; "
      "run it under a virtual X server, `xvfb-run scripts/run.sh`; save the editor as a picture, "
      "`erp-host --screenshot FILE` (`scripts/run.sh --screenshot FILE`); or serve the window over "
      "VNC, `erp-host --vnc` (`scripts/run.sh --vnc`), and open the address it prints with any VNC "
      "viewer.\n");
}

}  // namespace

namespace erphost {

bool XDisplayAnswers(const QString& display) {
  // ":N", ":N.S", "unix:N" are local; "host:N" goes over TCP and is trusted.
  const int colon = display.lastIndexOf(QLatin1Char(':'));
  // A value without a colon is not DISPLAY syntax, so it counts as no display.
  if (colon < 0) return false;
  const QString host = display.left(colon);
  // A host part other than "unix", such as "remote:0", means TCP and is not probed.
  if (!host.isEmpty() && host != QLatin1String("unix")) return true;
  QString number = display.mid(colon + 1);
  // For ":1.0" the screen number after the dot is dropped, leaving "1".
  if (const int dot = number.indexOf(QLatin1Char('.')); dot >= 0) number.truncate(dot);
  bool ok = false;
  const int n = number.toInt(&ok);
  if (!ok || n < 0) return false;
  // Local display N listens on the socket /tmp/.X11-unix/XN; a successful connect, closed at once,
  // shows that a server is accepting there.
  const QByteArray path = QStringLiteral("/tmp/.X11-unix/X%1").arg(n).toUtf8();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copying at most size-1 bytes keeps the zero-initialised last byte as the terminator.
  std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return answers;
}

// Binding to port 0 makes the kernel pick a free port, which getsockname reads back; -1 is
// returned when the socket, bind or lookup fails.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

void ConfineListeningToLoopback(bool on) { g_loopback_only = on; }

DisplayChoice ChooseDisplay(Screen screen, int vnc_port) {
  DisplayChoice choice;
  // A positive port is used as given, and -1 asks FreeLoopbackPort for one; for example,
  // --vnc-port 5901 gives "vnc:size=1366x768:port=5901".
  if (vnc_port != 0) {
    const int port = vnc_port > 0 ? vnc_port : FreeLoopbackPort();
    if (port <= 0) {
      choice.ok = false;
      choice.error = QStringLiteral("erp-host: no free local port for the VNC server\n");
      return choice;
    }
    choice.platform = QStringLiteral("vnc:size=1366x768:port=%1").arg(port);
    choice.notice = QStringLiteral(
                        "erp-host: serving the window over VNC at 127.0.0.1:%1 (this machine "
                        "only, no password; from another machine use an SSH tunnel, e.g. "
                        "ssh -L %1:localhost:%1). Stop with Ctrl+C.\n")
                        .arg(port);
    return choice;
  }
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  // A script runs offscreen unless QT_QPA_PLATFORM already names a platform, which is then kept
  // unchanged.
  if (screen == Screen::None) {
    if (platform.isEmpty()) choice.platform = QStringLiteral("offscreen");
    return choice;
  }
  // A platform chosen on purpose (offscreen, vnc, wayland, ...) is the
  // user's; only X, the default here, is checked.
  if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb"))) return choice;
  // With no explicit platform and WAYLAND_DISPLAY set, the choice is returned unchanged without
  // probing X.
  if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return choice;
  const QString display = qEnvironmentVariable("DISPLAY");
  // A screenshot falls back to offscreen only when no platform was set; an explicit xcb platform
  // or a window without an answering display is an error.
  if (display.isEmpty() || !XDisplayAnswers(display)) {
    if (screen == Screen::Optional && platform.isEmpty()) {
      choice.platform = QStringLiteral("offscreen");
      return choice;
    }
    choice.ok = false;
    choice.error = NoDisplayText();
  }
  return choice;
}

}  // namespace erphost

// erp-host exports this bind() (see CMakeLists.txt), so Qt's network code,
// loaded with the VNC platform plug-in, binds through it.
extern "C" int bind(int fd, const sockaddr* addr, socklen_t len) {
  using BindFn = int (*)(int, const sockaddr*, socklen_t);
  // The bind that follows this one in symbol lookup order, resolved once on the first call.
  static const BindFn real = reinterpret_cast<BindFn>(dlsym(RTLD_NEXT, "bind"));
  if (g_loopback_only && addr != nullptr) {
    if (addr->sa_family == AF_INET && len >= sizeof(sockaddr_in)) {
      sockaddr_in local = *reinterpret_cast<const sockaddr_in*>(addr);
      // Only the any-address is rewritten; a socket bound to a specific address keeps that
      // address.
      if (local.sin_addr.s_addr == htonl(INADDR_ANY)) {
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return real(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
      }
    } else if (addr->sa_family == AF_INET6 && len >= sizeof(sockaddr_in6)) {
      sockaddr_in6 local = *reinterpret_cast<const sockaddr_in6*>(addr);
      // The IPv6 any-address is compared byte for byte against in6addr_any.
      if (std::memcmp(&local.sin6_addr, &in6addr_any, sizeof in6addr_any) == 0) {
        // Qt listens dual-stack; ::ffff:127.0.0.1 keeps the IPv4 loopback
        // that every viewer reaches as 127.0.0.1.
        static const unsigned char kMappedLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0xff, 0xff, 127, 0, 0, 1};
        std::memcpy(&local.sin6_addr, kMappedLoopback, sizeof kMappedLoopback);
        return real(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
      }
    }
  }
  // Other families, specific addresses and every call made while confinement is off go to the real
  // bind unchanged.
  return real(fd, addr, len);
}
