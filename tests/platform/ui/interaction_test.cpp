/*
 * Tests the interaction layer in two modes: a scripted one that answers queued message boxes and
 * drives queued modal windows, and a production one that shows real Qt message boxes on an
 * offscreen platform. Scripted tests queue expectations on the fixture's `script`, or on a local
 * ScriptedInteraction installed by InteractionScope, then call the free functions (MessageWarning,
 * ShowModal, ...), which reach the installed interaction. Failures, Pending and AllConsumed report
 * what went unmatched. TF_Teste is the window under test and counts its shows and edits.
 * Production tests answer each box from a zero-delay timer that fires inside the box's own event
 * loop.
 */
#include "platform/ui/interaction.h"
#include "platform/ui/language.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/ui/testing/scripted_interaction.h"

namespace ui {

// A small dialog in the style of the library's windows: named components,
// handlers through the guard, a modal result set by its buttons.
class TF_Teste : public QDialog {
  Q_OBJECT

 public:
  TF_Teste() {
    setObjectName(QStringLiteral("F_Teste"));
    auto* layout = new QVBoxLayout(this);
    ed_Nome = new QLineEdit(this);
    ed_Nome->setObjectName(QStringLiteral("ed_Nome"));
    memo_Obs = new QPlainTextEdit(this);
    memo_Obs->setObjectName(QStringLiteral("memo_Obs"));
    b_OK = new QPushButton(QStringLiteral("OK"), this);
    b_OK->setObjectName(QStringLiteral("b_OK"));
    b_Excluir = new QPushButton(QStringLiteral("Excluir"), this);
    b_Excluir->setObjectName(QStringLiteral("b_Excluir"));
    for (QWidget* w : {static_cast<QWidget*>(ed_Nome), static_cast<QWidget*>(memo_Obs),
                       static_cast<QWidget*>(b_OK), static_cast<QWidget*>(b_Excluir)}) {
      layout->addWidget(w);
    }
    // Qt emits textEdited for user edits but not for setText. The count therefore tells a typed
    // value from a set one, and the modal test expects exactly one edit for the whole word
    // "Maria".
    Connect(ed_Nome, &QLineEdit::textEdited, this, [this] { ++edits; });
    Connect(b_OK, &QPushButton::clicked, this, [this] { SetModalResult(this, Result::Ok); });
    Connect(b_Excluir, &QPushButton::clicked, this, [this] {
      // Only a Yes answer gives the window a result. After No the window stays open, which is why
      // the second scripted run ends it with Close(Result::Cancel).
      if (MessageConfirmation(QStringLiteral("Deseja excluir registro?"), Buttons::YesNo) == Result::Yes) {
        SetModalResult(this, Result::Yes);
      }
    });
  }

  QLineEdit* ed_Nome;
  QPlainTextEdit* memo_Obs;
  QPushButton* b_OK;
  QPushButton* b_Excluir;
  // Incremented in showEvent. Tests use it to check that the window was shown once per ShowModal,
  // or never when the script rejects it before showing.
  int shows = 0;
  int edits = 0;

 protected:
  void showEvent(QShowEvent* e) override {
    ++shows;
    QDialog::showEvent(e);
  }
};

namespace {

// Reused verbatim inside the expected failure texts and Pending output, so a change here must
// match those strings.
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

class UiScriptedInteraction : public testing::ScriptedTest {};

TEST_F(UiScriptedInteraction, ExpectedMessagesAreAnsweredInOrder) {
  struct Case {
    MessageKind kind;
    QString text;
    Buttons buttons;
    Result answer;
  };
  const std::vector<Case> cases = {
      {MessageKind::Warning, kClockWarning, Buttons::Ok, Result::Ok},
      {MessageKind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
       Buttons::YesNoCancel, Result::Cancel},
      {MessageKind::Warning, QStringLiteral("Campo \"CFOP\" inválido <b>"), Buttons::YesNo, Result::No},
      {MessageKind::Information, QStringLiteral("Reprocessamento concluído."), Buttons::Ok, Result::Ok},
  };
  // All four expectations are queued before any box is shown. The queue is consumed first in,
  // first out, so the show loop must keep the same order.
  for (const Case& c : cases) script.ExpectMessage(c.kind, c.text, c.buttons, c.answer);
  for (const Case& c : cases) {
    Result got = Result::None;
    switch (c.kind) {
      case MessageKind::Warning: got = MessageWarning(c.text, c.buttons); break;
      case MessageKind::Confirmation: got = MessageConfirmation(c.text, c.buttons); break;
      // MessageInformation takes no buttons; the case's Buttons::Ok is what the script records for
      // an information box, shown as [OK] in failure texts.
      case MessageKind::Information: got = MessageInformation(c.text); break;
    }
    EXPECT_EQ(got, c.answer) << c.text.toStdString();
  }
}

// Each case installs its own ScriptedInteraction, so the deliberate failure lands there and not in
// the fixture's script. The returned values show the mismatch rule: the queued answer if the shown
// buttons offer it (Yes on Yes/No/Cancel), otherwise OK for an OK box, No for Yes/No, and Cancel
// for Yes/No/Cancel.
TEST_F(UiScriptedInteraction, UnexpectedOrMismatchedMessagesFailWithWhatWasSeen) {
  struct Case {
    const char* name;
    std::function<void(ScriptedInteraction&)> queue;
    std::function<Result()> show;
    Result returned;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"nothing queued", [](ScriptedInteraction&) {}, [] { return MessageWarning(kClockWarning); }, Result::Ok,
       "unexpected warning «Data/hora do servidor é muito diferente do computador local.» [OK]"},
      {"other buttons",
       [](ScriptedInteraction& s) { s.ExpectConfirmation("Deseja excluir registro?", Buttons::YesNo, Result::Yes); },
       [] { return MessageConfirmation("Deseja excluir registro?", Buttons::YesNoCancel); }, Result::Yes,
       "expected confirmation «Deseja excluir registro?» [Yes/No] answered Yes, but got confirmation "
       "«Deseja excluir registro?» [Yes/No/Cancel]"},
      {"other text", [](ScriptedInteraction& s) { s.ExpectWarning("Texto A", Buttons::Ok, Result::Ok); },
       [] { return MessageWarning("Texto B"); }, Result::Ok,
       "expected warning «Texto A» [OK] answered OK, but got warning «Texto B» [OK]"},
      {"other kind, answer not offered", [](ScriptedInteraction& s) { s.ExpectInformation("Pronto"); },
       [] { return MessageConfirmation("Pronto", Buttons::YesNo); }, Result::No,
       "expected information «Pronto» [OK] answered OK, but got confirmation «Pronto» [Yes/No]"},
      {"window expected", [](ScriptedInteraction& s) { s.ExpectModal("F_Erro"); },
       [] { return MessageWarning("Atenção", Buttons::YesNoCancel); }, Result::Cancel,
       "expected modal window F_Erro, but got warning «Atenção» [Yes/No/Cancel]"},
  };
  for (const Case& c : cases) {
    ScriptedInteraction inner;
    InteractionScope scope(inner);
    c.queue(inner);
    EXPECT_EQ(c.show(), c.returned) << c.name;
    // Exactly one failure per case, quoting the text in «» and listing the buttons in brackets,
    // with expected and seen side by side.
    EXPECT_EQ(inner.Failures(), std::vector<std::string>{c.failure}) << c.name;
    // Even a mismatched expectation counts as consumed, so one bad call does not shift every later
    // expectation out of step.
    EXPECT_TRUE(inner.AllConsumed()) << c.name;
  }
}

// Checked when queued: the answer must be one of the buttons. The invalid_argument is thrown
// before anything enters the queue, so AllConsumed stays true and the fixture's final check
// passes.
TEST_F(UiScriptedInteraction, AnAnswerTheButtonsDoNotOfferIsRefusedWhenQueued) {
  try {
    script.ExpectWarning(kClockWarning, Buttons::Ok, Result::Yes);
    FAIL() << "Yes is not an answer to an OK box";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("answer Yes is not one of the buttons OK"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(script.AllConsumed());
}

// Steps run in order after the window is shown: Run, then Type twice, then Click. The Run step
// records whether the window was already visible and active at that moment.
TEST_F(UiScriptedInteraction, ModalWindowIsShownActedOnAndGivesItsResult) {
  TF_Teste dialog;
  bool active_when_acting = false;
  script.ExpectModal("F_Teste")
      .Run([&](QWidget* w) { active_when_acting = w->isVisible() && w->isActiveWindow(); })
      .Type("ed_Nome", "Maria")
      .Type("memo_Obs", "linha 1\nlinha 2")
      .Click("b_OK");
  // Ok comes from b_OK's handler calling SetModalResult, not from the script itself.
  EXPECT_EQ(ShowModal(&dialog), Result::Ok);
  EXPECT_EQ(dialog.shows, 1);
  EXPECT_TRUE(active_when_acting);
  EXPECT_EQ(dialog.ed_Nome->text(), QStringLiteral("Maria"));
  EXPECT_EQ(dialog.edits, 1);  // typed, not set
  EXPECT_EQ(dialog.memo_Obs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
  // The window is hidden once it has its result.
  EXPECT_FALSE(dialog.isVisible());

  // Shown again: the old result is forgotten; a message box raised from
  // inside the window is answered from the same script, in order.
  script.ExpectModal("F_Teste").Click("b_Excluir").Close(Result::Cancel);
  // Queued after the modal window but consumed while its steps run, so the order follows what is
  // shown, not how the calls are nested.
  script.ExpectConfirmation("Deseja excluir registro?", Buttons::YesNo, Result::No);
  EXPECT_EQ(ShowModal(&dialog), Result::Cancel);
  EXPECT_EQ(dialog.shows, 2);

  script.ExpectModal("F_Teste").Click("b_Excluir");
  script.ExpectConfirmation("Deseja excluir registro?", Buttons::YesNo, Result::Yes);
  // A Yes answer makes the handler set Result::Yes, so no Close step is needed. The Cancel from
  // the previous show is not carried over.
  EXPECT_EQ(ShowModal(&dialog), Result::Yes);
}

// The result mapping: accept gives Ok, reject gives Cancel, a user close gives Cancel, and
// SetModalResult gives the value passed.
TEST_F(UiScriptedInteraction, ResultsOfDialogsAndPlainWindows) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> action;
    Result expected;
  };
  const std::vector<Case> cases = {
      {"accept", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }, Result::Ok},
      {"reject", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, Result::Cancel},
      {"closed by the user", [](QWidget* w) { w->close(); }, Result::Cancel},
      {"modal result No", [](QWidget* w) { SetModalResult(w, Result::No); }, Result::No},
  };
  for (const Case& c : cases) {
    // A fresh dialog per case, so no earlier result or visibility carries over.
    QDialog dialog;
    dialog.setObjectName("F_Dialogo");
    script.ExpectModal("F_Dialogo").Run(c.action);
    EXPECT_EQ(ShowModal(&dialog), c.expected) << c.name;
  }
  // A plain widget window, matched by its class name.
  QWidget plain;
  // A bare QWidget has no object name and is matched by its class name; Close(Result::Yes) gives
  // Yes and hides it.
  script.ExpectModal("QWidget").Close(Result::Yes);
  EXPECT_EQ(ShowModal(&plain), Result::Yes);
  EXPECT_FALSE(plain.isVisible());
}

// Every case ends in Cancel. When the window is not the expected one, it is never shown (shows 0).
// When a step fails, the remaining steps are skipped, the window is found still open and closed
// (shows 1), which adds the second failure.
TEST_F(UiScriptedInteraction, ModalScriptFailuresNameTheWindowAndTheStep) {
  struct Case {
    const char* name;
    std::function<void(ScriptedInteraction&)> queue;
    std::vector<std::string> failures;
    int shows;
  };
  // A window is described by its object name plus its class name with namespace, as it appears in
  // every failure text below.
  const std::string seen = "modal window F_Teste (class ui::TF_Teste)";
  const std::vector<Case> cases = {
      {"nothing queued", [](ScriptedInteraction&) {}, {"unexpected " + seen}, 0},
      {"other window", [](ScriptedInteraction& s) { s.ExpectModal("F_Outro"); },
       {"expected modal window F_Outro, but got " + seen}, 0},
      {"message expected",
       [](ScriptedInteraction& s) { s.ExpectWarning("Aviso", Buttons::Ok, Result::Ok); },
       {"expected warning «Aviso» [OK] answered OK, but got " + seen}, 0},
      {"missing button", [](ScriptedInteraction& s) { s.ExpectModal("F_Teste").Click("b_Nada").Click("b_OK"); },
       {seen + ": step click b_Nada failed: no control named b_Nada", seen + " still open after its script"}, 1},
      {"disabled button",
       [](ScriptedInteraction& s) {
         // Matched by class name here rather than object name; the step disables b_OK so the
         // following click is refused.
         s.ExpectModal("TF_Teste").Run([](QWidget* w) { w->findChild<QWidget*>("b_OK")->setEnabled(false); })
             .Click("b_OK");
       },
       {seen + ": step click b_OK failed: button b_OK is disabled", seen + " still open after its script"}, 1},
      {"not a text box", [](ScriptedInteraction& s) { s.ExpectModal("F_Teste").Type("b_OK", "x").Click("b_OK"); },
       {seen + ": step type «x» into b_OK failed: b_OK is a QPushButton, not a text box",
        seen + " still open after its script"},
       1},
      {"text refused",
       [](ScriptedInteraction& s) {
         // setMaxLength(3) makes the line edit keep only "Mar". Type compares the resulting text
         // with what it typed and reports both.
         s.ExpectModal("F_Teste")
             .Run([](QWidget* w) { w->findChild<QLineEdit*>("ed_Nome")->setMaxLength(3); })
             .Type("ed_Nome", "Maria")
             .Click("b_OK");
       },
       {seen + ": step type «Maria» into ed_Nome failed: ed_Nome refused «Maria» (validator or length), shows «Mar»",
        seen + " still open after its script"},
       1},
      {"left open", [](ScriptedInteraction& s) { s.ExpectModal("F_Teste").Type("ed_Nome", "x"); },
       {seen + " still open after its script"}, 1},
      {"step throws",
       [](ScriptedInteraction& s) {
         // The exception is caught and reported with the step labelled "run a step". The Click
         // after it never runs, otherwise the result would be Ok.
         s.ExpectModal("F_Teste").Run([](QWidget*) { throw std::runtime_error("no such row"); }).Click("b_OK");
       },
       {seen + ": step run a step failed: exception: no such row", seen + " still open after its script"}, 1},
  };
  for (const Case& c : cases) {
    ScriptedInteraction inner;
    InteractionScope scope(inner);
    c.queue(inner);
    TF_Teste dialog;
    EXPECT_EQ(ShowModal(&dialog), Result::Cancel) << c.name;
    EXPECT_EQ(inner.Failures(), c.failures) << c.name;
    EXPECT_EQ(dialog.shows, c.shows) << c.name;
    EXPECT_FALSE(dialog.isVisible()) << c.name;
  }
}

// Pending lists the remaining expectations one per line, a modal window by name only.
// ExpectScriptDone reports them as a non-fatal gtest failure, which EXPECT_NONFATAL_FAILURE
// captures and matches by substring.
TEST_F(UiScriptedInteraction, UnconsumedExpectationsAreReportedByTheFixtureCheck) {
  ScriptedInteraction inner;
  inner.ExpectWarning(kClockWarning, Buttons::Ok, Result::Ok);
  inner.ExpectModal("F_Erro").Click("SpeedButton1");
  EXPECT_FALSE(inner.AllConsumed());
  EXPECT_EQ(inner.Pending(),
            "warning «Data/hora do servidor é muito diferente do computador local.» [OK] answered OK\n"
            "modal window F_Erro\n");
  EXPECT_NONFATAL_FAILURE(testing::ExpectScriptDone(inner), "expected but never shown");

  ScriptedInteraction failed;
  {
    // The scope ends at the brace and uninstalls `failed` before it is checked.
    InteractionScope scope(failed);
    // Not queued: it is recorded as a failure in `failed` rather than thrown, and the check below
    // reports it.
    MessageInformation("inesperada");
  }
  EXPECT_NONFATAL_FAILURE(testing::ExpectScriptDone(failed), "unexpected information «inesperada» [OK]");
}

// Work started by a timer after the window shows, as the reprocessing
// window does; the script waits for it, then leaves through the exit button.
TEST_F(UiScriptedInteraction, ScriptWaitsForTimerDrivenWork) {
  // Simulates work that finishes after showing: the exit button starts disabled and a 20 ms timer
  // enables it. Without WaitUntil, the click would hit a disabled button and fail as in the
  // disabled-button case.
  QDialog window;
  window.setObjectName("F_Reprocesso");
  auto* label = new QLabel(QStringLiteral("Aguarde..."), &window);
  label->setObjectName("lblTexto");
  auto* exit = new QPushButton(QStringLiteral("&Sair"), &window);
  exit->setObjectName("B_Sair");
  exit->setEnabled(false);
  Connect(exit, &QPushButton::clicked, &window, [&] { SetModalResult(&window, Result::Ok); });
  SingleShot(20, &window, [&] {
    label->setText(QStringLiteral("Concluído."));
    exit->setEnabled(true);
  });

  script.ExpectModal("F_Reprocesso")
      .WaitUntil("the exit button is enabled", [](QWidget* w) { return w->findChild<QWidget*>("B_Sair")->isEnabled(); })
      .Click("B_Sair");
  EXPECT_EQ(ShowModal(&window), Result::Ok);
  // The changed label shows that the timer ran inside the modal loop before the script clicked.
  EXPECT_EQ(label->text(), QStringLiteral("Concluído."));
}

// The clipboard text is held by the script. TempFolder defaults to the production folder until
// SetTempFolder overrides it, and a trailing separator is added: "/tmp/caso" becomes "/tmp/caso/".
TEST_F(UiScriptedInteraction, ClipboardAndTempFolderBelongToTheScript) {
  Clipboard::SetText(QStringLiteral("****** Mensagem Exibida ******\n"));
  EXPECT_EQ(Clipboard::Text(), QStringLiteral("****** Mensagem Exibida ******\n"));
  EXPECT_EQ(TempFolder(), ProductionInteraction().TempFolder());
  script.SetTempFolder("/tmp/caso");
  EXPECT_EQ(TempFolder(), QStringLiteral("/tmp/caso/"));
}

// ---- production ---------------------------------------------------------------

class UiProductionInteraction : public ::testing::Test {
 protected:
  // The offscreen platform must be chosen before the Application exists, hence the optional,
  // emplaced only after UseOffscreenPlatform.
  UiProductionInteraction() {
    testing::UseOffscreenPlatform();
    app.emplace();
  }
  std::optional<Application> app;
  ProductionInteraction production;
};

// Clicks the button with `text` of the message box once it is shown.
void ClickWhenShown(const QString& text, QStringList* seen) {
  // A zero-delay timer first fires once an event loop runs, which here is the message box's own
  // loop. It records each button text, then the box text last, and clicks the button whose text
  // matches, ampersand included ("&Não").
  QTimer::singleShot(0, [text, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed ASSERT only leaves this lambda, so the message call may still be waiting on its
    // box.
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) seen->append(button->text());
    seen->append(box->text());
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == text) return button->click();
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    // If no button matches, the failure is recorded and the box is rejected so the modal loop ends
    // instead of hanging the test.
    box->reject();
  });
}

// The text holds quotes and angle brackets, and box->text() must equal it exactly.
TEST_F(UiProductionInteraction, MessageBoxesShowPortugueseButtonsAndTheTextAsIs) {
  struct Case {
    Buttons buttons;
    QString click;
    Result expected;
    QStringList buttons_seen;
  };
  const QString text = QStringLiteral("Campo \"NCM\" <inválido>");
  const std::vector<Case> cases = {
      {Buttons::Ok, "OK", Result::Ok, {"OK"}},
      {Buttons::YesNo, "&Não", Result::No, {"&Sim", "&Não"}},
      {Buttons::YesNoCancel, "&Sim", Result::Yes, {"&Sim", "&Não", "Cancelar"}},
      {Buttons::YesNoCancel, "Cancelar", Result::Cancel, {"&Sim", "&Não", "Cancelar"}},
  };
  for (const Case& c : cases) {
    QStringList seen;
    ClickWhenShown(c.click, &seen);
    EXPECT_EQ(production.Message(MessageKind::Warning, text, c.buttons), c.expected) << c.click.toStdString();
    ASSERT_FALSE(seen.isEmpty());
    // The box text is appended last by ClickWhenShown, so takeLast separates it from the button
    // labels.
    EXPECT_EQ(seen.takeLast(), text);
    // Both lists are sorted so only the set of labels is compared, not the order buttons() returns
    // them in.
    seen.sort();
    QStringList expected_buttons = c.buttons_seen;
    expected_buttons.sort();
    EXPECT_EQ(seen, expected_buttons);
  }
}

// The buttons and the box's title follow the session's language; the text
// is the caller's, already in that language.
TEST_F(UiProductionInteraction, MessageBoxButtonsFollowTheLanguage) {
  struct Case {
    int language;
    QString click;
    QStringList buttons_seen;
    QString title;
  };
  const std::vector<Case> cases = {
      {ui::kPortuguese, "&Não", {"&Sim", "&Não", "Cancelar"}, "Confirmação"},
      {ui::kSpanish, "&No", {"&Sí", "&No", "Cancelar"}, "Confirmación"},
      {ui::kEnglish, "Cancel", {"&Yes", "&No", "Cancel"}, "Confirmation"},
  };
  ui::LanguageDispatcher dispatcher;
  for (const Case& c : cases) {
    dispatcher.SetActiveLanguage(c.language);
    QStringList seen;
    QString title;
    // Registered before ClickWhenShown's timer, so it runs first and reads the title while the box
    // is still open.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) title = box->windowTitle();
    });
    ClickWhenShown(c.click, &seen);
    // The result is not checked; this test is only about labels and title.
    production.Message(MessageKind::Confirmation, QStringLiteral("?"), Buttons::YesNoCancel);
    ASSERT_FALSE(seen.isEmpty());
    // Drops the box text, which is appended last.
    seen.removeLast();
    seen.sort();
    QStringList expected = c.buttons_seen;
    expected.sort();
    EXPECT_EQ(seen, expected) << "language " << c.language;
    EXPECT_EQ(title, c.title);
  }
}

// ShowModal makes a plain widget ApplicationModal while shown and restores NonModal afterwards. A
// close without a result gives Cancel.
TEST_F(UiProductionInteraction, ShowModalRunsALocalLoopUntilTheWindowHasItsResult) {
  QDialog dialog;
  // The timer has the dialog as context, so it fires inside ShowModal's local loop and ends it.
  QTimer::singleShot(0, &dialog, [&] { SetModalResult(&dialog, Result::No); });
  EXPECT_EQ(production.ShowModal(&dialog), Result::No);
  EXPECT_FALSE(dialog.isVisible());

  QWidget plain;
  QTimer::singleShot(0, &plain, [&] {
    EXPECT_TRUE(plain.isVisible());
    EXPECT_EQ(plain.windowModality(), Qt::ApplicationModal);
    SetModalResult(&plain, Result::Yes);
  });
  EXPECT_EQ(production.ShowModal(&plain), Result::Yes);
  EXPECT_FALSE(plain.isVisible());
  EXPECT_EQ(plain.windowModality(), Qt::NonModal);

  // The same widget shown again: its earlier Yes is not remembered, and a plain close gives
  // Cancel.
  QTimer::singleShot(0, &plain, [&] { plain.close(); });
  EXPECT_EQ(production.ShowModal(&plain), Result::Cancel);
}

TEST_F(UiProductionInteraction, ClipboardAndTempFolder) {
  production.SetClipboardText(QStringLiteral("Mensagem Técnica"));
  EXPECT_EQ(production.ClipboardText(), QStringLiteral("Mensagem Técnica"));
  const QString folder = production.TempFolder();
  // The production temp folder is Qt's temp path in native separators plus a trailing separator.
  EXPECT_EQ(folder, QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator());
  EXPECT_TRUE(QDir(folder).exists());
}

}  // namespace
}  // namespace ui

#include "interaction_test.moc"
