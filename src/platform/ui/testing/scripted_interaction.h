#pragma once
// Scripted interaction for tests: a test queues, in order, the message boxes
// and modal windows it expects, with the answer to give or the actions to
// run in the window. Nothing blocks and no nested event loop runs.
//
// Anything unexpected (a message box or window not queued, a different
// text, kind or button set) is recorded as a failure with what was seen;
// the test checks Failures() and AllConsumed() at the end (see
// scripted_gtest.h). The script never throws into the code under test.
//
// What ShowModal runs for an expected window, in this order:
//  1. the window's modal result is cleared;
//  2. window->show(): polish and the show handler (showEvent) run, as do
//     handlers of any signal the show emits;
//  3. the window is made active and pending events are processed once
//     (ProcessMessages): activation handlers, posted events, timers that
//     are already due;
//  4. the queued actions run in order; a failing action (missing or
//     disabled control, an exception from a lambda) is recorded and the
//     remaining actions are skipped;
//  5. a window still visible is a failure ("still open") and is hidden;
//  6. the result is the one ShowModal would return in production.
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/interaction.h"

namespace ui {

class ScriptedInteraction : public Interaction {
 public:
  using Action = std::function<void(QWidget* window)>;

  class ModalExpectation {
   public:
    // QAbstractButton::click or QAction::trigger on the named control.
    // A disabled control is a failure (the user could not click it).
    ModalExpectation& Click(const QString& object_name);
    // Replaces the text of a QLineEdit as typing would (textEdited fires),
    // of a QPlainTextEdit / QTextEdit, or of a QComboBox (editable: its
    // text; otherwise the item with that text is selected).
    ModalExpectation& Type(const QString& object_name, const QString& text);
    // Processes events until `condition` holds, e.g. for work started by a
    // timer; failing after `timeout_ms` with `what`.
    ModalExpectation& WaitUntil(const QString& what, std::function<bool(QWidget*)> condition,
                                int timeout_ms = 5000);
    // Any other step; failures inside are recorded, exceptions included.
    ModalExpectation& Run(Action action);
    // ui::SetModalResult(window, result).
    ModalExpectation& Close(Result result);

   private:
    friend class ScriptedInteraction;
    struct Step {
      std::string description;
      // Returns an empty text when the step succeeded, else the failure.
      std::function<std::string(QWidget*)> run;
    };
    std::vector<Step> steps_;
  };

  ScriptedInteraction();

  // Expects a message box with exactly `text`, of `kind` with `buttons`, and
  // answers `answer`. Throws std::invalid_argument when `buttons` does not
  // offer `answer`.
  void ExpectMessage(MessageKind kind, const QString& text, Buttons buttons, Result answer);
  void ExpectWarning(const QString& text, Buttons buttons, Result answer);
  void ExpectConfirmation(const QString& text, Buttons buttons, Result answer);
  void ExpectInformation(const QString& text);

  // Expects a modal window whose objectName, or class name (with or without
  // its namespace), is `window`. The returned reference stays valid until
  // the window is shown.
  ModalExpectation& ExpectModal(const QString& window);

  const std::vector<std::string>& Failures() const { return failures_; }
  bool AllConsumed() const { return expected_.empty(); }
  // The expectations not yet met, one per line.
  std::string Pending() const;

  // Clipboard and temporary folder of the scripted desktop.
  void SetTempFolder(const QString& folder);

  Result Message(MessageKind kind, const QString& text, Buttons buttons) override;
  Result ShowModal(QWidget* window) override;
  void SetClipboardText(const QString& text) override { clipboard_ = text; }
  QString ClipboardText() override { return clipboard_; }
  QString TempFolder() override { return temp_folder_; }

 private:
  struct Expectation {
    bool is_modal = false;
    MessageKind kind = MessageKind::Information;
    QString text;  // message text, or the window's name
    Buttons buttons = Buttons::Ok;
    Result answer = Result::Ok;
    ModalExpectation modal;
  };

  static std::string Describe(const Expectation& e);
  void Fail(std::string failure) { failures_.push_back(std::move(failure)); }

  std::deque<Expectation> expected_;
  std::vector<std::string> failures_;
  QString clipboard_;
  QString temp_folder_;
};

}  // namespace ui
