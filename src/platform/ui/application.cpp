/*
 * Creates or reuses the process's QApplication, owns the library's load-time objects until
 * teardown, and routes exceptions that window code lets escape. g_current is the shared state that
 * lets free functions reach the one live Application. Guard, GuardedEvent and SingleShot catch and
 * pass exceptions to HandleException. HandleException drops db::Abort and sends anything else
 * through Application::Report to the hook, or to stderr when there is no hook.
 */
#include "platform/ui/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

#include "platform/db/errors.h"

namespace ui {
namespace {

// Plain pointer, no Qt object: nothing here outlives a teardown.
Application* g_current = nullptr;

void WriteToStderr(const char* what, const char* text) noexcept {
  std::fprintf(stderr, "impostos_entrada: %s: %s\n", what, text);
  std::fflush(stderr);
}

}  // namespace

Application::Application() {
  // The duplicate check comes before anything is created, so a second constructor call throws
  // without side effects.
  if (g_current != nullptr) {
    throw std::logic_error("ui::Application: an application object already exists");
  }
  if (QCoreApplication::instance() == nullptr) {
    owned_app_ = std::make_unique<QApplication>(argc_, argv_.data());
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::logic_error(
        "ui::Application: the host runs a QCoreApplication without widgets; "
        "the library's windows need a QApplication");
  }
  root_ = std::make_unique<QObject>();
  root_->setObjectName(QStringLiteral("ui_application_root"));
  // Registered last, so a constructor that throws above leaves Current() at nullptr.
  g_current = this;
}

Application::~Application() {
  hook_ = nullptr;  // the error window is about to go
  // With the hook cleared, any error raised by a destructor during DeleteOwned is written to
  // stderr.
  DeleteOwned();
  if (g_current == this) g_current = nullptr;
  // The QApplication goes last, after every QObject the library owned has been deleted.
  owned_app_.reset();
}

Application* Application::Current() { return g_current; }

void Application::ReleaseLater(QObject* object) {
  if (object == nullptr) return;
  released_.emplace_back(object);
  // If the event loop runs the deferred delete first, the QPointer turns null and DeleteOwned
  // skips it.
  object->deleteLater();
}

void Application::DeleteOwned() {
  // Adopted windows first, in adoption order, then the singletons under the
  // root, then whatever still waits for its deferred delete.
  for (QPointer<QObject>& object : adopted_) {
    // A window deleted earlier leaves a null QPointer here, and deleting null does nothing.
    delete object.data();
  }
  adopted_.clear();
  root_.reset();
  for (QPointer<QObject>& object : released_) {
    delete object.data();
  }
  released_.clear();
}

void Application::Report(const std::exception& error) {
  Application* app = Current();
  if (app == nullptr || !app->hook_) {
    WriteToStderr("unhandled error", error.what());
    return;
  }
  // A copy: the hook may replace itself while it runs.
  const ExceptionHook hook = app->hook_;
  hook(error);
}

void HandleException(std::exception_ptr error) noexcept {
  if (!error) return;
  try {
    // The inner try sorts the original exception; the outer one catches whatever the hook itself
    // throws, so nothing leaves this noexcept function.
    try {
      std::rethrow_exception(error);
    } catch (const db::Abort&) {
      return;
    } catch (const std::exception& e) {
      Application::Report(e);
    } catch (...) {
      Application::Report(std::runtime_error("unknown error (not a std::exception)"));
    }
  } catch (const db::Abort&) {
    // The hook itself cancelled: nothing to report.
  } catch (const std::exception& e) {
    WriteToStderr("error in the exception hook", e.what());
  } catch (...) {
    WriteToStderr("error in the exception hook", "unknown error");
  }
}

bool Guard(const std::function<void()>& fn) noexcept {
  try {
    fn();
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

bool GuardedEvent(QEvent* e, const std::function<bool()>& deliver) noexcept {
  bool handled = false;
  if (Guard([&] { handled = deliver(); })) return handled;
  // A failed delivery counts as handled; an ignored close event leaves the window open.
  if (e->type() == QEvent::Close) e->ignore();
  return true;
}

void ProcessMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SingleShot(int ms, const QObject* receiver, std::function<void()> fn) {
  if (receiver == nullptr) {
    throw std::invalid_argument("ui::SingleShot: a receiver is required (the timer ends with it)");
  }
  // The timer is bound to `receiver`, and `fn` is moved into the lambda, which runs it inside
  // Guard.
  QTimer::singleShot(ms, receiver, [fn = std::move(fn)] { Guard(fn); });
}

HourGlass::HourGlass() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

HourGlass::~HourGlass() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace ui
