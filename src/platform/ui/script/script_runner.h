#pragma once
// The runner of scripted sessions: executes a script's lines against the
// library's open windows, answers every message box from the script and
// writes a transcript (see the README for the language).
//
// It is the installed Interaction while it runs. A modal window shown
// through ui::ShowModal becomes the current window and the runner keeps
// executing lines inside that call until the window closes; then the
// lines go back to the window below. Non-modal windows are noticed after
// each line (visible top-level windows). Nothing waits on a real nested
// event loop, so a bad script ends with an error line, never a hang; a
// window that code runs modally past ui::ShowModal fails the script and is
// closed.
//
// Finding things, always in the current window (the window itself counts):
//  - controls by objectName (buttons, actions, edits, tabs, combos...);
//  - grids by objectName: a banded grid, a plain data grid or a record grid;
//  - datasets by component name (without regard to case): those bound to
//    the window's grids (and their drop-down lists) and lookup combos, then
//    those the window exposed with ui::ExposeDataset.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/interaction.h"
#include "platform/ui/script/script_parser.h"

class QObject;
class QWidget;

namespace db {
class Dataset;
}

namespace ui::script {

// What the host does for the script.
struct Host {
  // Opens the editor as the host does (its export, modal or not); returns
  // the error text the host would show, empty when none.
  std::function<std::string(bool modal)> open;
  // Runs a host command (`sql ...`, `clock ...`) given all its words;
  // stores its printout in `output`; returns why it failed, empty when it ran.
  std::function<std::string(const std::vector<std::string>& words, std::string& output)> command;
};

// A line that cannot be carried out; the text says why.
class StepError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every text `window` shows a user, one line each: `path kind "text"`
// (script_texts.cpp).
QStringList ShownTexts(QWidget* window);

class Runner : public Interaction {
 public:
  using Writer = std::function<void(const std::string& text)>;

  // `out` receives the transcript (default: standard output, flushed).
  explicit Runner(Host host, Writer out = {});
  ~Runner() override;

  // Runs `script`; true when every line ran. The runner is the installed
  // interaction while it runs.
  bool Run(const QString& script);
  // "error: line N: why" after a failed run, empty otherwise.
  const std::string& Error() const { return error_; }

  // The error window: objectName of the window and of its message control.
  // ShowModal of this window is written as `error-window "<text>"` and
  // takes a queued `answer OK`.
  void SetErrorWindow(const QString& window, const QString& message) {
    error_window_ = window;
    error_message_ = message;
  }

  Result Message(MessageKind kind, const QString& text, Buttons buttons) override;
  Result ShowModal(QWidget* window) override;
  void SetClipboardText(const QString& text) override { clipboard_ = text; }
  QString ClipboardText() override { return clipboard_; }
  QString TempFolder() override;

 private:
  struct OpenWindow {
    QPointer<QWidget> window;
    QString name;
    bool modal = false;
  };
  struct Answer {
    Result result;
    int line;
  };

  // ---- flow (script_runner.cpp) ----
  void RunLines(QWidget* modal);
  void Execute(const Line& line);
  void Settle();
  bool Known(const QWidget* window) const;
  void Emit(const QString& text);
  void Fail(int line, const std::string& why);
  int CurrentLine() const;
  bool PopAnswer(const QString& what, Answer& answer);
  void ShowErrorWindow(QWidget* window);

  // ---- finding (script_runner.cpp) ----
  QWidget* Current() const;
  QObject* FindObject(const QString& name) const;
  template <class T>
  T* Find(const QString& name, const char* what) const;
  db::Dataset* FindDataset(const QString& name) const;
  QString WindowName(const QWidget* window) const;

  // ---- commands (script_controls.cpp) ----
  void Click(const QStringList& a);
  void Tab(const QStringList& a);
  void Row(const QStringList& a);
  void Cell(const QStringList& a);
  void Type(const QStringList& a);
  void Choose(const QStringList& a);
  // ---- keyboard and mouse (script_keys.cpp) ----
  void Keys(const QStringList& a);
  void ClickCell(const QStringList& a);
  void Filter(const QStringList& a);
  void SortBy(const QStringList& a);
  void Popup(const QStringList& a);
  void Tick(const QStringList& a);
  void Texts(const QStringList& a);
  void Picker(const QStringList& a);
  void Pick(const QStringList& a);
  void Text(const QStringList& a);
  void Check(const QStringList& a, bool on);
  void CheckOn(const QStringList& a) { Check(a, true); }
  void CheckOff(const QStringList& a) { Check(a, false); }
  void Combo(const QStringList& a);
  void Date(const QStringList& a);
  void Wait(const QStringList& a);
  void Close(const QStringList& a);
  void PrintGrid(const QStringList& a);
  void PrintDataset(const QStringList& a);
  void Value(const QStringList& a);
  void State(const QStringList& a);
  void Enabled(const QStringList& a);
  void Visible(const QStringList& a);
  void TextOf(const QStringList& a);
  void Screenshot(const QStringList& a);
  void PrintFile(const QStringList& a);
  void Open(const QStringList& a);
  void HostCommand(const QStringList& words);
  void QueueAnswer(const QStringList& a);

  Host host_;
  Writer out_;
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  std::vector<OpenWindow> windows_;
  std::deque<Answer> answers_;
  std::vector<int> executing_;
  int last_line_ = 0;
  bool failed_ = false;
  std::string error_;
  QString clipboard_;
  QString error_window_ = QStringLiteral("F_Erro");
  QString error_message_ = QStringLiteral("Memo1");
};

}  // namespace ui::script
