/*
 * Tests the ui layer's error guard and event helpers, plus the Application object's lifetime.
 * Guard runs a callable, reports what it throws through the application's exception hook and
 * returns whether the callable completed; db::Abort ends the callable silently, and stderr stands
 * in when the hook is missing or itself throws. Connect, SingleShot and Guarded windows route
 * slots, timers and event handlers through the same path. The lifetime tests construct Application
 * with no host, with a widget-capable host or with a console host, and check what it owns and
 * deletes at teardown.
 */
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/errors.h"
#include "platform/ui/testing/scripted_gtest.h"

namespace ui {
namespace {

// Collects what reaches the exception hook.
class UiGuard : public testing::ScriptedTest {
 protected:
  UiGuard() {
    // The hook records each reported message in `reported`, in order.
    app->SetExceptionHook([this](const std::exception& e) { reported.push_back(e.what()); });
  }

  // Processes events until `done` or a generous deadline.
  static void ProcessUntil(const std::function<bool()>& done) {
    // The 5 s deadline stops a missed condition from hanging the test; waiting with a 10 ms limit
    // keeps the loop from spinning.
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
  }

  std::vector<std::string> reported;
};

// Guard returns true only when the body completes; every throw returns false, whether or not it is
// reported.
TEST_F(UiGuard, AbortIsSilentAndEveryOtherErrorReachesTheHook) {
  struct Case {
    const char* name;
    std::function<void()> body;
    bool completes;
    std::vector<std::string> reported;
  };
  const std::vector<Case> cases = {
      {"no error", [] {}, true, {}},
      {"silent abort", [] { throw db::Abort(); }, false, {}},
      {"runtime error", [] { throw std::runtime_error("boom"); }, false, {"boom"}},
      {"database error",
       [] { throw db::DatabaseError("ORA-00001: unique constraint (KOVRA_FIS.PK_X) violated", "ORA-00001"); },
       false,
       {"ORA-00001: unique constraint (KOVRA_FIS.PK_X) violated"}},
      {"not a std::exception", [] { throw 42; }, false, {"unknown error (not a std::exception)"}},
  };
  for (const Case& c : cases) {
    // Cleared per case, so each case sees only its own reports.
    reported.clear();
    EXPECT_EQ(Guard(c.body), c.completes) << c.name;
    EXPECT_EQ(reported, c.reported) << c.name;
  }
}

TEST_F(UiGuard, HookThatThrowsDoesNotEscapeAndIsWrittenToStderr) {
  // A hook that throws must not let the exception out of Guard or HandleException; the hook's
  // failure is written to stderr instead.
  app->SetExceptionHook([](const std::exception& e) {
    throw std::runtime_error(std::string("hook failed on ") + e.what());
  });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Guard([] { throw std::runtime_error("first"); }));
  EXPECT_NO_THROW(HandleException(std::make_exception_ptr(std::runtime_error("second"))));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("hook failed on first"), std::string::npos) << err;
  EXPECT_NE(err.find("hook failed on second"), std::string::npos) << err;
}

TEST_F(UiGuard, WithoutHookErrorsGoToStderrAndAbortStaysSilent) {
  // With no hook installed, errors go to stderr, while an Abort still prints nothing.
  app->SetExceptionHook(nullptr);
  ::testing::internal::CaptureStderr();
  Guard([] { throw db::Abort(); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  Guard([] { throw std::runtime_error("nobody listens"); });
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("nobody listens"), std::string::npos);
}

TEST_F(UiGuard, ConnectRunsSlotsInsideTheGuardWithTheArgumentsTheyTake) {
  QPushButton button;
  QLineEdit edit;
  QString received;
  int plain_calls = 0;
  // The throw inside click() reaches the hook instead of unwinding out of button.click().
  Connect(&button, &QPushButton::clicked, &button, [] { throw std::runtime_error("from a click"); });
  Connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) { received = text; });
  // The same signal feeds a slot that takes the text and one that takes nothing; Connect passes
  // only the arguments each slot accepts.
  Connect(&edit, &QLineEdit::textChanged, &edit, [&] { ++plain_calls; });

  button.click();
  edit.setText(QStringLiteral("ICMS"));

  EXPECT_EQ(reported, std::vector<std::string>{"from a click"});
  EXPECT_EQ(received, QStringLiteral("ICMS"));
  EXPECT_EQ(plain_calls, 1);

  // The connection ends with its receiver.
  auto receiver = std::make_unique<QObject>();
  int late_calls = 0;
  // The third argument is the connection's context, and deleting it disconnects the slot.
  Connect(&button, &QPushButton::clicked, receiver.get(), [&] { ++late_calls; });
  receiver.reset();
  button.click();
  EXPECT_EQ(late_calls, 0);
}

class TF_Base : public QObject {
 public:
  int exits = 0;
  // Handler methods on plain QObject classes; ed_NomeChange records the text, then aborts, to show
  // that an Abort from a member handler stays silent.
  void B_SairClick() { ++exits; }
};

class TF_Derived : public TF_Base {
 public:
  QString typed;
  void ed_NomeChange(const QString& text) {
    typed = text;
    throw db::Abort();
  }
};

TEST_F(UiGuard, ConnectAcceptsHandlerMethodsOfTheReceiverOrItsBase) {
  QPushButton button;
  QLineEdit edit;
  TF_Derived window;
  // A method of the base class is accepted for a derived receiver.
  Connect(&button, &QPushButton::clicked, &window, &TF_Base::B_SairClick);
  Connect(&edit, &QLineEdit::textChanged, &window, &TF_Derived::ed_NomeChange);
  button.click();
  edit.setText(QStringLiteral("Maria"));
  EXPECT_EQ(window.exits, 1);
  EXPECT_EQ(window.typed, QStringLiteral("Maria"));
  EXPECT_TRUE(reported.empty());  // the abort stayed silent
}

// A window of the kind later code writes: Q_OBJECT on a Guarded base.
class TF_Guarded : public Guarded<QDialog> {
  Q_OBJECT

 public:
  // While set, closeEvent throws, so the window cannot close.
  bool fail_close = true;

 protected:
  // The exception is caught by the Guarded base and reported, and the close is refused, so close()
  // returns false.
  void closeEvent(QCloseEvent* e) override {
    if (fail_close) throw std::runtime_error("close handler failed");
    QDialog::closeEvent(e);
  }
  // Abort from an event handler is swallowed without a report.
  void keyPressEvent(QKeyEvent*) override { throw db::Abort(); }
};

TEST_F(UiGuard, GuardedWindowStaysOpenWhenItsCloseHandlerFails) {
  TF_Guarded window;
  window.show();
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(reported, std::vector<std::string>{"close handler failed"});

  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // sendEvent returns true, so an aborted handler still counts the event as handled.
  EXPECT_TRUE(QCoreApplication::sendEvent(&window, &key));  // silent abort: handled, not reported
  EXPECT_EQ(reported.size(), 1u);

  window.fail_close = false;
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(UiGuard, SingleShotRunsOnceThroughTheGuardUnlessItsReceiverDied) {
  QObject receiver;
  int runs = 0;
  // A zero-delay timer is still queued and runs only once events are processed.
  SingleShot(0, &receiver, [&] {
    ++runs;
    throw std::runtime_error("tick");
  });
  auto doomed = std::make_unique<QObject>();
  bool doomed_ran = false;
  SingleShot(0, doomed.get(), [&] { doomed_ran = true; });
  // Deleting the receiver before the timer fires cancels its callback.
  doomed.reset();

  EXPECT_EQ(runs, 0);  // nothing runs before events are processed
  ProcessUntil([&] { return runs > 0; });
  // A further pass would reveal a second run or the doomed callback if either were still queued.
  ProcessMessages();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(doomed_ran);
  EXPECT_EQ(reported, std::vector<std::string>{"tick"});
  // A null receiver is rejected when the timer is set up, not when it fires.
  EXPECT_THROW(SingleShot(0, nullptr, [] {}), std::invalid_argument);
}

class EventRecorder : public QObject {
 public:
  int custom_events = 0;

 protected:
  // Counts User events and accepts them; every other event type goes to QObject.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++custom_events;
      return true;
    }
    return QObject::event(e);
  }
};

TEST_F(UiGuard, ProcessMessagesDeliversPostedEvents) {
  EventRecorder recorder;
  // Posted events only queue; they are delivered when ProcessMessages runs.
  QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
  EXPECT_EQ(recorder.custom_events, 0);
  ProcessMessages();
  EXPECT_EQ(recorder.custom_events, 2);
}

// HourGlass pushes a wait cursor and pops it in its destructor, including when an Abort unwinds
// through Guard.
TEST_F(UiGuard, HourGlassRestoresTheCursorOnEveryPath) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    HourGlass wait;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Guard([] {
    HourGlass wait;
    throw db::Abort();
  });
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- load, teardown, load again ---------------------------------------------

TEST(UiApplicationLifetime, OwnsItsQApplicationAndDeletesEverythingItOwnsAtTeardown) {
  // The offscreen platform lets windows show without a display. No application may exist
  // beforehand, so Application must create its own.
  testing::UseOffscreenPlatform();
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  // Two rounds check that after a full teardown a second Application can be built and torn down
  // the same way.
  for (int load = 1; load <= 2; ++load) {
    QPointer<QWidget> window;
    QPointer<QWidget> closed_early;
    QPointer<QObject> singleton;
    QPointer<QObject> released;
    {
      Application app;
      ASSERT_TRUE(app.OwnsQApplication()) << "load " << load;
      EXPECT_EQ(Application::Current(), &app);
      window = app.Adopt(new QWidget);
      window->show();
      closed_early = app.Adopt(new QWidget);
      // An adopted widget deleted early must not trouble teardown; the QPointer shows it as gone.
      delete closed_early.data();
      // Children of Root are deleted along with the Application.
      singleton = new QObject(app.Root());
      released = new QObject;
      // Deletion is deferred; teardown carries out releases that no event loop has processed.
      app.ReleaseLater(released);
      EXPECT_FALSE(released.isNull());  // deferred, no event loop ran
    }
    EXPECT_TRUE(window.isNull()) << "load " << load;
    EXPECT_TRUE(singleton.isNull()) << "load " << load;
    EXPECT_TRUE(released.isNull()) << "load " << load;
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "load " << load;
    EXPECT_EQ(Application::Current(), nullptr) << "load " << load;
  }
}

TEST(UiApplicationLifetime, KeepsTheHostsOwnQApplication) {
  testing::UseOffscreenPlatform();
  int argc = 1;
  char name[] = "erp-host";
  char* argv[] = {name, nullptr};
  // A host QApplication already exists, so Application must use it without owning it, and teardown
  // must leave it working.
  QApplication host(argc, argv);
  {
    Application app;
    EXPECT_FALSE(app.OwnsQApplication());
    // Only one Application may exist at a time.
    EXPECT_THROW(Application second, std::logic_error);
  }
  EXPECT_EQ(QCoreApplication::instance(), &host);
  QWidget still_usable;
  still_usable.show();
  EXPECT_TRUE(still_usable.isVisible());
}

TEST(UiApplicationLifetime, RefusesAHostWithoutWidgets) {
  int argc = 1;
  char name[] = "console-host";
  char* argv[] = {name, nullptr};
  // A console-only host cannot show widgets, so construction throws and Current stays null.
  QCoreApplication host(argc, argv);
  try {
    Application app;
    FAIL() << "a QCoreApplication cannot show windows";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("QCoreApplication without widgets"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Application::Current(), nullptr);
}

}  // namespace
}  // namespace ui

#include "application_test.moc"
