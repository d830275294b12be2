/*
 * Implements Interaction for tests. ExpectMessage and ExpectModal append expectations to a deque,
 * and Message and ShowModal each pop the front expectation and compare it with what the code under
 * test shows. A ModalExpectation stores steps as described closures, and ShowModal runs them
 * against the window in order, stopping at the first one that returns a failure text. Mismatches
 * and step failures are recorded in the failures list instead of being thrown, and the mismatched
 * call gets a cautious answer. Clipboard text and the temporary folder are plain fields.
 */
#include "platform/ui/testing/scripted_interaction.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <stdexcept>

#include "platform/ui/application.h"

namespace ui {
namespace {

std::string Std(const QString& text) { return text.toStdString(); }

// Texts are quoted with « » so that blanks and quotes inside stay visible.
std::string Quoted(const QString& text) { return "«" + Std(text) + "»"; }

// Describes a shown window in failure texts, e.g. "editDialog (class ui::EditDialog)".
std::string WindowName(const QWidget* window) {
  std::string name = Std(window->objectName());
  return (name.empty() ? std::string("(no objectName)") : name) + " (class " +
         window->metaObject()->className() + ")";
}

// Matches by objectName, by exact class name, or by the class name after a namespace. For example,
// "EditDialog" matches class ui::EditDialog, but "Dialog" does not, because the suffix must follow
// "::".
bool Matches(const QWidget* window, const QString& expected) {
  if (window->objectName() == expected) return true;
  const QString class_name = QString::fromLatin1(window->metaObject()->className());
  return class_name == expected || class_name.endsWith(QStringLiteral("::") + expected);
}

// A safe answer for a message nobody expected: the most cautious button.
Result Refusal(Buttons buttons) {
  // Ok-only boxes can only be answered Ok. The final return covers a value outside the three
  // listed cases.
  switch (buttons) {
    case Buttons::Ok: return Result::Ok;
    case Buttons::YesNo: return Result::No;
    case Buttons::YesNoCancel: return Result::Cancel;
  }
  return Result::Cancel;
}

// findChild searches all descendants by objectName, not just direct children.
QObject* FindControl(QWidget* window, const QString& name) {
  return window->findChild<QObject*>(name);
}

}  // namespace

// ---- ModalExpectation ------------------------------------------------------

ScriptedInteraction::ModalExpectation& ScriptedInteraction::ModalExpectation::Click(
    const QString& object_name) {
  // The description is what a failure names. The lambda captures the name by value because the
  // step runs later, when the window is shown.
  steps_.push_back({"click " + Std(object_name), [object_name](QWidget* window) -> std::string {
                      QObject* control = FindControl(window, object_name);
                      if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                        if (!button->isEnabled()) return "button " + Std(object_name) + " is disabled";
                        button->click();
                        return {};
                      }
                      if (auto* action = qobject_cast<QAction*>(control)) {
                        if (!action->isEnabled()) return "action " + Std(object_name) + " is disabled";
                        action->trigger();
                        return {};
                      }
                      // Reached only when the control is neither a button nor an action. Null
                      // means no descendant has that name; otherwise the control is of the wrong
                      // type.
                      if (control == nullptr) return "no control named " + Std(object_name);
                      return Std(object_name) + " is a " + control->metaObject()->className() +
                             ", not a button or action";
                    }});
  return *this;
}

ScriptedInteraction::ModalExpectation& ScriptedInteraction::ModalExpectation::Type(
    const QString& object_name, const QString& text) {
  steps_.push_back({"type " + Quoted(text) + " into " + Std(object_name),
                    [object_name, text](QWidget* window) -> std::string {
                      QObject* control = FindControl(window, object_name);
                      // A disabled widget is refused before any dispatch by type, as a user could
                      // not type into it.
                      if (auto* widget = qobject_cast<QWidget*>(control); widget && !widget->isEnabled()) {
                        return Std(object_name) + " is disabled";
                      }
                      if (auto* combo = qobject_cast<QComboBox*>(control)) {
                        // An editable combo is handled as its line edit, so the read-only and
                        // refusal checks below apply to it too.
                        if (combo->isEditable()) {
                          control = combo->lineEdit();
                        } else {
                          // findText with its default flags needs an exact, case-sensitive item
                          // text.
                          const int index = combo->findText(text);
                          if (index < 0) return "combo box " + Std(object_name) + " has no item " + Quoted(text);
                          combo->setCurrentIndex(index);
                          return {};
                        }
                      }
                      if (auto* line = qobject_cast<QLineEdit*>(control)) {
                        if (line->isReadOnly()) return Std(object_name) + " is read-only";
                        // Selecting all and then inserting replaces the whole text the way typing
                        // over a selection does, so the edit's validator and maximum length apply.
                        line->selectAll();
                        line->insert(text);  // emits textEdited, as typing does
                        // With an input mask, the text read back includes the mask's formatting
                        // and cannot be compared with the typed text. Without a mask, any
                        // difference means the input was rejected or cut short.
                        if (line->inputMask().isEmpty() && line->text() != text) {
                          return Std(object_name) + " refused " + Quoted(text) + " (validator or length), shows " +
                                 Quoted(line->text());
                        }
                        return {};
                      }
                      if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
                        if (plain->isReadOnly()) return Std(object_name) + " is read-only";
                        plain->setPlainText(text);
                        return {};
                      }
                      if (auto* rich = qobject_cast<QTextEdit*>(control)) {
                        if (rich->isReadOnly()) return Std(object_name) + " is read-only";
                        rich->setPlainText(text);
                        return {};
                      }
                      if (control == nullptr) return "no control named " + Std(object_name);
                      return Std(object_name) + " is a " + control->metaObject()->className() +
                             ", not a text box";
                    }});
  return *this;
}

ScriptedInteraction::ModalExpectation& ScriptedInteraction::ModalExpectation::WaitUntil(
    const QString& what, std::function<bool(QWidget*)> condition, int timeout_ms) {
  steps_.push_back({"wait until " + Std(what),
                    [what, condition = std::move(condition), timeout_ms](QWidget* window) -> std::string {
                      // The condition or the processed events may delete the window; the QPointer
                      // then becomes null and the loop stops.
                      QPointer<QWidget> guard(window);
                      QDeadlineTimer deadline(timeout_ms);
                      while (!condition(window)) {
                        if (deadline.hasExpired()) {
                          return "timed out after " + std::to_string(timeout_ms) + " ms waiting until " +
                                 Std(what);
                        }
                        // Each round waits at most 10 ms for new events, so the deadline is
                        // checked often even when nothing arrives.
                        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                                        10);
                        if (guard.isNull()) return "window destroyed while waiting until " + Std(what);
                      }
                      return {};
                    }});
  return *this;
}

ScriptedInteraction::ModalExpectation& ScriptedInteraction::ModalExpectation::Run(Action action) {
  steps_.push_back({"run a step", [action = std::move(action)](QWidget* window) -> std::string {
                      action(window);
                      return {};
                    }});
  return *this;
}

ScriptedInteraction::ModalExpectation& ScriptedInteraction::ModalExpectation::Close(Result result) {
  steps_.push_back({std::string("close with ") + Name(result), [result](QWidget* window) -> std::string {
                      // The result is only recorded here; ShowModal reads it afterwards through
                      // FinalModalResult.
                      SetModalResult(window, result);
                      return {};
                    }});
  return *this;
}

// ---- ScriptedInteraction ---------------------------------------------------

ScriptedInteraction::ScriptedInteraction() : temp_folder_(ProductionInteraction().TempFolder()) {}

void ScriptedInteraction::ExpectMessage(MessageKind kind, const QString& text, Buttons buttons,
                                        Result answer) {
  // Refuses to queue an answer whose button would not exist, e.g. Yes on an Ok-only box.
  if (!Offers(buttons, answer)) {
    throw std::invalid_argument(std::string("ScriptedInteraction: answer ") + Name(answer) +
                                " is not one of the buttons " + Name(buttons) + " of " + Quoted(text));
  }
  Expectation e;
  e.kind = kind;
  e.text = text;
  e.buttons = buttons;
  e.answer = answer;
  // Appended at the back; Message and ShowModal consume expectations from the front, in the order
  // they were queued.
  expected_.push_back(std::move(e));
}

void ScriptedInteraction::ExpectWarning(const QString& text, Buttons buttons, Result answer) {
  ExpectMessage(MessageKind::Warning, text, buttons, answer);
}

void ScriptedInteraction::ExpectConfirmation(const QString& text, Buttons buttons, Result answer) {
  ExpectMessage(MessageKind::Confirmation, text, buttons, answer);
}

void ScriptedInteraction::ExpectInformation(const QString& text) {
  ExpectMessage(MessageKind::Information, text, Buttons::Ok, Result::Ok);
}

ScriptedInteraction::ModalExpectation& ScriptedInteraction::ExpectModal(const QString& window) {
  Expectation e;
  e.is_modal = true;
  e.text = window;
  expected_.push_back(std::move(e));
  // The reference points into the deque. push_back on a deque keeps references to existing
  // elements valid, so later Expect calls do not invalidate it.
  return expected_.back().modal;
}

void ScriptedInteraction::SetTempFolder(const QString& folder) {
  temp_folder_ = folder;
  // Either separator counts as a trailing one; e.g. "C:\tmp" becomes "C:\tmp/", while "/tmp/" is
  // kept as is.
  if (!temp_folder_.endsWith(QLatin1Char('/')) && !temp_folder_.endsWith(QLatin1Char('\\'))) {
    temp_folder_ += QLatin1Char('/');
  }
}

std::string ScriptedInteraction::Describe(const Expectation& e) {
  if (e.is_modal) return "modal window " + Std(e.text);
  return std::string(Name(e.kind)) + " " + Quoted(e.text) + " [" + Name(e.buttons) + "] answered " +
         Name(e.answer);
}

std::string ScriptedInteraction::Pending() const {
  std::string pending;
  for (const Expectation& e : expected_) pending += Describe(e) + "\n";
  return pending;
}

// The front expectation is consumed even on a mismatch, so each later call is compared with the
// expectation queued after it.
Result ScriptedInteraction::Message(MessageKind kind, const QString& text, Buttons buttons) {
  const std::string seen = std::string(Name(kind)) + " " + Quoted(text) + " [" + Name(buttons) + "]";
  if (expected_.empty()) {
    Fail("unexpected " + seen);
    return Refusal(buttons);
  }
  Expectation e = std::move(expected_.front());
  expected_.pop_front();
  if (e.is_modal || e.kind != kind || e.text != text || e.buttons != buttons) {
    Fail("expected " + Describe(e) + ", but got " + seen);
    // On a mismatch, the scripted answer is still returned if the shown buttons offer it;
    // otherwise the cautious refusal is returned.
    return !e.is_modal && Offers(buttons, e.answer) ? e.answer : Refusal(buttons);
  }
  return e.answer;
}

Result ScriptedInteraction::ShowModal(QWidget* window) {
  if (window == nullptr) throw std::invalid_argument("ui::ShowModal: window is null");
  const std::string seen = "modal window " + WindowName(window);
  if (expected_.empty()) {
    Fail("unexpected " + seen);
    return Result::Cancel;
  }
  Expectation e = std::move(expected_.front());
  expected_.pop_front();
  // A queued message expectation at the front fails a modal window here, just as a modal
  // expectation fails a message in Message.
  if (!e.is_modal || !Matches(window, e.text)) {
    Fail("expected " + Describe(e) + ", but got " + seen);
    return Result::Cancel;
  }

  QPointer<QWidget> guard(window);
  // Clearing before show keeps a result from an earlier showing of the same window from being
  // returned.
  detail::ClearModalResult(window);
  // A widget that is not yet a window is made a top-level window, so show() displays it on its
  // own.
  if (!window->isWindow()) window->setWindowFlag(Qt::Window, true);
  window->show();
  // show() runs handlers that can delete the window, so activation and event processing happen
  // only if it still exists.
  if (!guard.isNull()) {
    window->activateWindow();
    ProcessMessages();
  }
  for (const ModalExpectation::Step& step : e.modal.steps_) {
    if (guard.isNull()) {
      Fail(seen + ": window destroyed before step " + step.description);
      return Result::Cancel;
    }
    std::string failure;
    // Exceptions from a step are turned into failure texts, so nothing unwinds into the code under
    // test.
    try {
      failure = step.run(window);
    } catch (const std::exception& error) {
      failure = std::string("exception: ") + error.what();
    } catch (...) {
      failure = "unknown exception";
    }
    if (!failure.empty()) {
      Fail(seen + ": step " + step.description + " failed: " + failure);
      // The remaining steps are skipped, but the window is still checked and closed below.
      break;
    }
  }
  if (guard.isNull()) return Result::Cancel;  // closed with delete-on-close
  if (window->isVisible()) {
    Fail(seen + " still open after its script");
    window->hide();
  }
  // Returns the result the window recorded, e.g. through a Close step, as production would.
  return detail::FinalModalResult(window);
}

}  // namespace ui
