#pragma once
// Everything a window asks of the user or the desktop goes through the
// current `Interaction`: message boxes, modal show, clipboard, temporary
// folder. Production shows real QMessageBoxes and runs QDialog::exec; tests
// install a ScriptedInteraction that answers from a script instead.
#include <QString>

class QWidget;

namespace ui {

// A modal result. `None` means the window has none (yet).
enum class Result { None, Ok, Yes, No, Cancel };

enum class Buttons { Ok, YesNo, YesNoCancel };

enum class MessageKind { Warning, Confirmation, Information };

// Names for failure texts and logs: "OK", "Yes/No/Cancel", "warning" ...
const char* Name(Result result);
const char* Name(Buttons buttons);
const char* Name(MessageKind kind);

// Whether `result` is one of the answers `buttons` offers.
bool Offers(Buttons buttons, Result result);

class Interaction {
 public:
  virtual ~Interaction() = default;
  // Shows a modal message box; returns the button chosen (always one that
  // `buttons` offers).
  virtual Result Message(MessageKind kind, const QString& text, Buttons buttons) = 0;
  // Shows `window` modally and returns its modal result.
  virtual Result ShowModal(QWidget* window) = 0;
  virtual void SetClipboardText(const QString& text) = 0;
  virtual QString ClipboardText() = 0;
  // The user's temporary folder, ending with a separator.
  virtual QString TempFolder() = 0;
};

// The real thing: QMessageBox with the Portuguese button texts, modal show
// through QDialog::exec (or a local event loop for a plain widget window),
// QClipboard, QDir::tempPath.
class ProductionInteraction : public Interaction {
 public:
  Result Message(MessageKind kind, const QString& text, Buttons buttons) override;
  Result ShowModal(QWidget* window) override;
  void SetClipboardText(const QString& text) override;
  QString ClipboardText() override;
  QString TempFolder() override;
};

// The interaction in use: the innermost InteractionScope's, else production.
Interaction& CurrentInteraction();

// Installs `interaction` for its lifetime; scopes nest.
class InteractionScope {
 public:
  explicit InteractionScope(Interaction& interaction);
  ~InteractionScope();
  InteractionScope(const InteractionScope&) = delete;
  InteractionScope& operator=(const InteractionScope&) = delete;

 private:
  Interaction* previous_;
};

// Message boxes. The text is shown as is (plain text, never rich text).
// Information boxes always offer OK.
Result MessageWarning(const QString& text, Buttons buttons = Buttons::Ok);
Result MessageConfirmation(const QString& text, Buttons buttons = Buttons::YesNo);
Result MessageInformation(const QString& text);

// Shows `window` modally and returns its modal result: the one given to
// SetModalResult, else for a QDialog Ok when accepted and Cancel when
// rejected, else Cancel (the user closed the window).
Result ShowModal(QWidget* window);

// Gives `window` its modal result and closes it, like setting a modal
// result property: the window's close handler runs and may refuse (then the
// result goes back to None). A QDialog ends its exec through reject(), but
// ShowModal still returns `result`.
void SetModalResult(QWidget* window, Result result);
// The result given to `window` since its last ShowModal began.
Result ModalResult(const QWidget* window);

namespace detail {
// For Interaction implementations: forget a window's modal result before
// showing it, and read the result after it closed (see ShowModal).
void ClearModalResult(QWidget* window);
Result FinalModalResult(const QWidget* window);
}  // namespace detail

// Clipboard, through the current interaction.
struct Clipboard {
  static void SetText(const QString& text);
  static QString Text();
};

// The user's temporary folder with a trailing separator.
QString TempFolder();

}  // namespace ui
