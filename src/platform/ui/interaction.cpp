/*
 * Routes message boxes, modal shows, clipboard access and the temporary-folder lookup through
 * whichever Interaction is current: the innermost InteractionScope's, otherwise a
 * ProductionInteraction created on first use. The production side builds QMessageBoxes and runs a
 * modal event loop. A window's modal result is kept as a dynamic property on the window itself.
 * ShowModal clears it before showing, SetModalResult stores it and closes the window, and
 * FinalModalResult reads it back once the loop has ended. The free message functions pass their
 * text through Tr before any Interaction sees it.
 */
#include "platform/ui/interaction.h"

#include "platform/ui/catalogue.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace ui {
namespace {

// Dynamic property holding a Result cast to int; an invalid QVariant means no result was given.
constexpr const char kModalResultProperty[] = "ui_modalResult";

// Innermost installed interaction. Each InteractionScope saves the old value and restores it, so
// scopes must end in the reverse order of their creation.
Interaction* g_installed = nullptr;

ProductionInteraction& Production() {
  // Holds no Qt object, so it may outlive any QApplication.
  static ProductionInteraction production;
  return production;
}

// Throws std::invalid_argument with `who` in the text, before anything touches the window.
void RequireWindow(const QWidget* window, const char* who) {
  if (window == nullptr) throw std::invalid_argument(std::string(who) + ": window is null");
}

using detail::ClearModalResult;
Result FinalResult(const QWidget* window) { return detail::FinalModalResult(window); }

// Ends a local event loop when the watched window hides or dies.
class HideWatcher : public QObject {
 public:
  explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}

 protected:
  // Returns false so the widget still receives its Hide event. Destruction is handled by the
  // destroyed connection, not here.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

// Makes a child widget top-level if needed, shows it application-modal, and blocks in a nested
// loop until it hides or is destroyed.
Result ShowPlainWidgetModal(QWidget* window) {
  // The window may be deleted while the loop runs; the guard lets the code below avoid touching it
  // afterwards.
  QPointer<QWidget> guard(window);
  const Qt::WindowModality previous = window->windowModality();
  const bool was_window = window->isWindow();
  if (!was_window) window->setWindowFlag(Qt::Window, true);
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  HideWatcher watcher(loop);
  window->installEventFilter(&watcher);
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  // Runs the loop only if show() left the window visible; otherwise no Hide would come to end it.
  if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
  // A deleted window has no property left to read and takes its filter and modality with it, so
  // nothing is restored.
  if (guard.isNull()) return Result::Cancel;
  window->removeEventFilter(&watcher);
  window->setWindowModality(previous);
  return FinalResult(window);
}

}  // namespace

// Each Name overload returns "?" for a value outside its enumerators, such as one cast from an
// int.
const char* Name(Result result) {
  switch (result) {
    case Result::None: return "none";
    case Result::Ok: return "OK";
    case Result::Yes: return "Yes";
    case Result::No: return "No";
    case Result::Cancel: return "Cancel";
  }
  return "?";
}

const char* Name(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return "OK";
    case Buttons::YesNo: return "Yes/No";
    case Buttons::YesNoCancel: return "Yes/No/Cancel";
  }
  return "?";
}

const char* Name(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "warning";
    case MessageKind::Confirmation: return "confirmation";
    case MessageKind::Information: return "information";
  }
  return "?";
}

// For example, Offers(Buttons::YesNo, Result::Cancel) is false and Offers(Buttons::YesNoCancel,
// Result::Cancel) is true.
bool Offers(Buttons buttons, Result result) {
  switch (buttons) {
    case Buttons::Ok: return result == Result::Ok;
    case Buttons::YesNo: return result == Result::Yes || result == Result::No;
    case Buttons::YesNoCancel:
      return result == Result::Yes || result == Result::No || result == Result::Cancel;
  }
  return false;
}

Result ProductionInteraction::Message(MessageKind kind, const QString& text, Buttons buttons) {
  QMessageBox box(QApplication::activeWindow());
  switch (kind) {
    case MessageKind::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setWindowTitle(Tr(QStringLiteral("Aviso")));
      break;
    case MessageKind::Confirmation:
      box.setIcon(QMessageBox::Question);
      box.setWindowTitle(Tr(QStringLiteral("Confirmação")));
      break;
    case MessageKind::Information:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(Tr(QStringLiteral("Informação")));
      break;
  }
  // Plain text, so markup in `text` is shown literally rather than rendered.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);

  QPushButton* ok = nullptr;
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  QPushButton* cancel = nullptr;
  // With OK only, Enter and Escape both mean OK. With Yes/No, Escape means No, or Cancel when that
  // button exists.
  if (buttons == Buttons::Ok) {
    ok = box.addButton(Tr(QStringLiteral("OK")), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  } else {
    yes = box.addButton(Tr(QStringLiteral("&Sim")), QMessageBox::YesRole);
    no = box.addButton(Tr(QStringLiteral("&Não")), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    if (buttons == Buttons::YesNoCancel) {
      cancel = box.addButton(Tr(QStringLiteral("Cancelar")), QMessageBox::RejectRole);
      box.setEscapeButton(cancel);
    } else {
      box.setEscapeButton(no);
    }
  }
  box.exec();

  // clickedButton() can be null, for instance after the box is closed without a click. The
  // fallbacks below still return an offered answer: Cancel if there is a Cancel button, otherwise
  // No for Yes/No and OK for OK.
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked != nullptr && clicked == yes) return Result::Yes;
  if (clicked != nullptr && clicked == no) return Result::No;
  if (clicked != nullptr && clicked == ok) return Result::Ok;
  if (cancel != nullptr) return Result::Cancel;
  return no != nullptr ? Result::No : Result::Ok;
}

Result ProductionInteraction::ShowModal(QWidget* window) {
  RequireWindow(window, "ui::ShowModal");
  // Forgets any result left over from an earlier show, so it cannot be returned again.
  ClearModalResult(window);
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    QPointer<QDialog> guard(dialog);
    dialog->exec();
    // A dialog deleted during exec() is reported as Cancel.
    return guard.isNull() ? Result::Cancel : FinalResult(dialog);
  }
  return ShowPlainWidgetModal(window);
}

void ProductionInteraction::SetClipboardText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

QString ProductionInteraction::ClipboardText() { return QGuiApplication::clipboard()->text(); }

// Appends the native separator, for example "/tmp" becomes "/tmp/" on Unix.
QString ProductionInteraction::TempFolder() {
  return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator();
}

Interaction& CurrentInteraction() { return g_installed != nullptr ? *g_installed : Production(); }

InteractionScope::InteractionScope(Interaction& interaction) : previous_(g_installed) {
  g_installed = &interaction;
}

InteractionScope::~InteractionScope() { g_installed = previous_; }

// Tr is applied here, so every Interaction, scripted ones included, receives text that is already
// translated.
Result MessageWarning(const QString& text, Buttons buttons) {
  return CurrentInteraction().Message(MessageKind::Warning, Tr(text), buttons);
}

Result MessageConfirmation(const QString& text, Buttons buttons) {
  return CurrentInteraction().Message(MessageKind::Confirmation, Tr(text), buttons);
}

Result MessageInformation(const QString& text) {
  return CurrentInteraction().Message(MessageKind::Information, Tr(text), Buttons::Ok);
}

Result ShowModal(QWidget* window) {
  RequireWindow(window, "ui::ShowModal");
  return CurrentInteraction().ShowModal(window);
}

// Stores the result before close() so the close handler and the waiting ShowModal can both read
// it. None is only stored and does not close.
void SetModalResult(QWidget* window, Result result) {
  RequireWindow(window, "ui::SetModalResult");
  QPointer<QWidget> guard(window);
  window->setProperty(kModalResultProperty, static_cast<int>(result));
  if (result == Result::None) return;
  // close() runs the window's close handler, which may keep it open.
  if (!window->close() && !guard.isNull()) ClearModalResult(window);
}

// Null window or no stored property gives None.
Result ModalResult(const QWidget* window) {
  if (window == nullptr) return Result::None;
  const QVariant value = window->property(kModalResultProperty);
  if (!value.isValid()) return Result::None;
  return static_cast<Result>(value.toInt());
}

namespace detail {

// Setting an invalid QVariant removes the dynamic property.
void ClearModalResult(QWidget* window) { window->setProperty(kModalResultProperty, QVariant()); }

// Precedence: an explicit result, then a QDialog's accepted (Ok) or rejected (Cancel) state, then
// Cancel.
Result FinalModalResult(const QWidget* window) {
  Result given = ModalResult(window);
  if (given != Result::None) return given;
  if (auto* dialog = qobject_cast<const QDialog*>(window)) {
    return dialog->result() == QDialog::Accepted ? Result::Ok : Result::Cancel;
  }
  return Result::Cancel;
}

}  // namespace detail

// Clipboard and temp folder calls go through CurrentInteraction, so an installed scope can replace
// them.
void Clipboard::SetText(const QString& text) { CurrentInteraction().SetClipboardText(text); }

QString Clipboard::Text() { return CurrentInteraction().ClipboardText(); }

QString TempFolder() { return CurrentInteraction().TempFolder(); }

}  // namespace ui
