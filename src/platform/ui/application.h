#pragma once
// The library's application object and the one exception guard.
//
// The plug-in may be loaded by a host with or without Qt. `Application`
// makes sure a QApplication exists while the library is loaded, owns the
// load-time singletons, and routes every exception that escapes window
// logic: `db::Abort` ends the operation silently, anything else goes to the
// exception hook (the error window) or, with no hook, to stderr.
//
// Rule for every window: no exception may cross the Qt event loop.
//  - Signal handlers: connect through `ui::Connect`, or wrap the body in
//    `ui::Guard`.
//  - Event handlers: derive the window from `ui::Guarded<QDialog>` (or any
//    other widget class) and override the specific handlers (closeEvent,
//    keyPressEvent, showEvent, ...): they all run inside `Guarded::event`.
//    A class that overrides `event()` itself must call the base for the
//    events it does not handle. `eventFilter` bodies run before `event()`,
//    so they wrap their own body in `ui::Guard`.
//  - Timers: `ui::SingleShot`.
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class QApplication;
class QEvent;

namespace ui {

// The library-wide short date format as the system writes it (day/month/
// year); `kQtShortDateFormat` is the same format in QDate::toString terms.
inline constexpr const char kShortDateFormat[] = "dd/mm/yyyy";
inline constexpr const char kQtShortDateFormat[] = "dd/MM/yyyy";

using ExceptionHook = std::function<void(const std::exception&)>;

class Application {
 public:
  // Creates a QApplication when the process has none (and destroys it
  // again in the destructor); a host's own QApplication is used and kept.
  // Throws std::logic_error when another Application is alive or when the
  // process runs a QCoreApplication without widgets.
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The live application object, or nullptr before load / after teardown.
  static Application* Current();

  bool OwnsQApplication() const { return owned_app_ != nullptr; }

  // Parent for non-widget load-time singletons; deleted at teardown.
  QObject* Root() const { return root_.get(); }

  // Takes ownership of `object` (typically a top-level window, which cannot
  // have a QObject parent). Objects still alive at teardown are deleted in
  // the order they were adopted; deleting one earlier is fine.
  template <class T>
  T* Adopt(T* object) {
    adopted_.emplace_back(object);
    return object;
  }

  // deleteLater() that is guaranteed to have happened by teardown, so no
  // destructor of the library runs after it was unloaded.
  void ReleaseLater(QObject* object);

  void SetExceptionHook(ExceptionHook hook) { hook_ = std::move(hook); }
  bool HasExceptionHook() const { return static_cast<bool>(hook_); }

 private:
  friend void HandleException(std::exception_ptr error) noexcept;
  static void Report(const std::exception& error);
  void DeleteOwned();

  // QApplication keeps references to argc/argv for its whole life.
  int argc_ = 1;
  std::array<char, 20> arg0_{"impostos_entrada"};
  std::array<char*, 2> argv_{arg0_.data(), nullptr};
  std::unique_ptr<QApplication> owned_app_;
  std::unique_ptr<QObject> root_;
  std::vector<QPointer<QObject>> adopted_;
  std::vector<QPointer<QObject>> released_;
  ExceptionHook hook_;
};

// Routes one caught exception: db::Abort is dropped, anything else goes to
// the hook of the current application (stderr without one). Never throws;
// an exception thrown by the hook is written to stderr.
void HandleException(std::exception_ptr error) noexcept;

// Runs `fn`, routing any exception through HandleException. Returns true
// when `fn` completed normally.
bool Guard(const std::function<void()>& fn) noexcept;

namespace detail {
// Calls `fn` with the longest prefix of `args` it accepts (a slot may
// ignore trailing signal arguments, as with QObject::connect).
template <class Fn, class Tuple, std::size_t... I>
void InvokePrefix(Fn& fn, Tuple& args, std::index_sequence<I...>) {
  if constexpr (std::is_invocable_v<Fn&, std::tuple_element_t<I, Tuple>...>) {
    fn(std::get<I>(args)...);
  } else if constexpr (sizeof...(I) == 0) {
    static_assert(sizeof...(I) != 0, "slot does not accept the signal's arguments");
  } else {
    InvokePrefix(fn, args, std::make_index_sequence<sizeof...(I) - 1>{});
  }
}
}  // namespace detail

// QObject::connect through the guard: `fn` runs inside ui::Guard, with the
// signal arguments it accepts. The connection ends with `receiver`.
template <class Sender, class Signal, class Fn>
QMetaObject::Connection Connect(Sender* sender, Signal signal, const QObject* receiver, Fn fn) {
  return QObject::connect(sender, signal, receiver, [fn = std::move(fn)](auto&&... args) mutable -> void {
    Guard([&] {
      auto tuple = std::forward_as_tuple(args...);
      detail::InvokePrefix(fn, tuple, std::make_index_sequence<sizeof...(args)>{});
    });
  });
}

// The same for a handler method of the receiver, Delphi style:
//   ui::Connect(B_Sair, &QAbstractButton::clicked, this, &TF_X::B_SairClick);
template <class Sender, class Signal, class Receiver, class Object, class R, class... Args>
  requires std::is_base_of_v<Object, Receiver>
QMetaObject::Connection Connect(Sender* sender, Signal signal, Receiver* receiver,
                                R (Object::*handler)(Args...)) {
  return Connect(sender, signal, static_cast<const QObject*>(receiver),
                 [receiver, handler](Args... args) { (receiver->*handler)(args...); });
}

// Delivers every event of `Base` inside the guard. On an exception the
// event counts as handled; a close event is refused, so a close handler
// that fails keeps the window open.
template <class Base>
class Guarded : public Base {
 public:
  using Base::Base;

 protected:
  bool event(QEvent* e) override;
};

// Out of line so that this header does not need QEvent's definition for
// every user of Application.
bool GuardedEvent(QEvent* e, const std::function<bool()>& deliver) noexcept;

template <class Base>
bool Guarded<Base>::event(QEvent* e) {
  return GuardedEvent(e, [&] { return Base::event(e); });
}

// Lets the application handle every pending event (posted events, timers
// that are due, window-system events) and returns.
void ProcessMessages();

// One-shot timer: after `ms` milliseconds `fn` runs inside the guard, unless
// `receiver` was destroyed first. The timer needs a running event loop (or
// ProcessMessages) to fire.
void SingleShot(int ms, const QObject* receiver, std::function<void()> fn);

// Shows the wait cursor for its lifetime (restored on every path).
class HourGlass {
 public:
  HourGlass();
  ~HourGlass();
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};

}  // namespace ui
