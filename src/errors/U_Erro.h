#pragma once
// The library's single exception reporter: shows the message the database
// translates from an error's text, or the accounting inconsistencies when the
// database's on-line accounting refused the operation. Keeps the raw text of
// the last error for the user to copy.
#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/application.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TF_Erro : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  explicit TF_Erro(QWidget* parent = nullptr);

  // The application's exception hook. Never throws: whatever goes wrong
  // while reporting is itself reported here (or, as a last resort, written
  // to stderr).
  void Translate(QObject* sender, const std::exception& error);

  // The raw text of the last error shown, kept until the next one.
  std::string sMensagemTecnica;

  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Copiarinformaestcnicas1 = nullptr;
  QAction* Fechar1 = nullptr;

  void SpeedButton1Click();
  void Copiarinformaestcnicas1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Ordinary error: translated message in Memo1, then the modal show.
  void ShowOrdinary(const std::string& message);
  // Error of the on-line accounting: the inconsistency window instead.
  void ShowAccounting();
  void RunBlock(const char* const* lines);

  bool showing_ = false;
};

// The text of an error raised when the database's on-line accounting refused
// the operation (its marker, in capitals).
bool IsOnlineAccountingRefusal(std::string_view message);

// Shows the inconsistencies behind an accounting refusal; errors it raises are
// reported as ordinary errors. The accounting window installs it at start-up;
// without one, a refusal is shown as an ordinary error.
using AccountingRefusalHandler = std::function<void()>;
void SetAccountingRefusalHandler(AccountingRefusalHandler handler);

// Created hidden at library load, before any dynamic initialiser of the
// library may have run.
extern constinit TF_Erro* F_Erro;
