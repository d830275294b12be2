/*
 * Runs a parsed script against the application's top-level windows and writes a transcript through
 * the writer it was given. Run parses the whole text, records the windows already open, starts a
 * watchdog for foreign modal loops, and hands control to RunLines. RunLines dispatches each line
 * through Execute to a member command, then calls Settle, which reports windows that closed or
 * opened. ShowModal calls RunLines again, so lines keep running inside the modal call until that
 * window hides; both levels share the next_ cursor. Message boxes and the error window take
 * answers from the answers_ queue in order, and the first Fail stops everything and silences
 * further output.
 */
#include "platform/ui/script/script_runner.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/db/dataset.h"
#include "platform/ui/application.h"
#include "platform/ui/named_datasets.h"
#include "platform/ui/script/script_find.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/record_grid.h"

namespace ui::script {

using detail::Std;

namespace detail {

// Widgets come before other objects such as actions, each group in findChildren order, so
// FindObject's first() picks a widget over an action of the same name; the window itself leads if
// its own name matches.
QList<QObject*> Named(QWidget* window, const QString& name) {
  QList<QObject*> widgets;
  QList<QObject*> others;
  if (window->objectName() == name) widgets << window;
  for (QObject* o : window->findChildren<QObject*>(name)) (o->isWidgetType() ? widgets : others) << o;
  return widgets + others;
}

// The meta-object class name; WindowName falls back on it for unnamed windows, and errors quote
// it.
QString ClassOf(const QObject* object) { return QString::fromLatin1(object->metaObject()->className()); }

}  // namespace detail

namespace {

// The answer given when the script cannot supply one: Cancel if offered, else No, else Ok. For
// example, a Yes|No box gets No.
Result Refusal(Buttons buttons) {
  if (Offers(buttons, Result::Cancel)) return Result::Cancel;
  if (Offers(buttons, Result::No)) return Result::No;
  return Result::Ok;
}

// Any word other than Yes, No or Cancel gives Ok.
Result ParseAnswer(const QString& word) {
  if (word == "Yes") return Result::Yes;
  if (word == "No") return Result::No;
  if (word == "Cancel") return Result::Cancel;
  return Result::Ok;
}

// A window a user would see as one: not a popup, tool tip or splash.
bool IsUserWindow(const QWidget* w) {
  // Hidden windows are excluded, and the type test drops popups, tool tips, splash screens and
  // other window types.
  if (!w->isWindow() || !w->isVisible()) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog;
}

const char* StateName(db::DatasetState state) {
  switch (state) {
    case db::DatasetState::Inactive: return "inactive";
    case db::DatasetState::Browse: return "browse";
    case db::DatasetState::Edit: return "edit";
    case db::DatasetState::Insert: return "insert";
  }
  // Reached only for a value outside the four listed states.
  return "?";
}

// Whether a control or action is visible (or else enabled).
bool IsOn(const QObject* o, bool visible) {
  // Objects that are neither widget nor action always count as on.
  if (const auto* w = qobject_cast<const QWidget*>(o)) return visible ? w->isVisible() : w->isEnabled();
  if (const auto* action = qobject_cast<const QAction*>(o)) return visible ? action->isVisible() : action->isEnabled();
  return true;
}

void Collect(std::vector<db::Dataset*>& out, db::Dataset* d) {
  // Null datasets are skipped and duplicates are ignored, keeping the order in which each dataset
  // was first seen.
  if (d != nullptr && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
}

// Datasets a window shows or exposes, in a stable order.
std::vector<db::Dataset*> DatasetsOf(const QWidget* window) {
  // The order matters for FindDataset: banded grids (their dataset, then each column's list),
  // plain grids, record grids, lookup combo lists, then exposed datasets. The earliest dataset
  // with a matching name wins.
  std::vector<db::Dataset*> out;
  for (auto* g : window->findChildren<widgets::BandedGrid*>()) {
    Collect(out, g->Dataset());
    for (int c = 0; c < g->ColumnCount(); ++c) Collect(out, g->Column(c).list);
  }
  for (auto* g : window->findChildren<widgets::DBGrid*>()) Collect(out, g->Dataset());
  for (auto* g : window->findChildren<widgets::RecordGrid*>()) Collect(out, g->Dataset());
  for (auto* c : window->findChildren<widgets::LookupCombo*>()) Collect(out, c->ListDataset());
  for (db::Dataset* d : ExposedDatasets(window)) Collect(out, d);
  return out;
}

}  // namespace

Runner::Runner(Host host, Writer out) : host_(std::move(host)), out_(std::move(out)) {
  // An empty writer is replaced by one that flushes standard output after each chunk, so the
  // transcript is complete up to any point where the process stops.
  if (!out_) {
    out_ = [](const std::string& text) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    };
  }
}

Runner::~Runner() = default;

QString Runner::TempFolder() { return ProductionInteraction().TempFolder(); }

bool Runner::Run(const QString& script) {
  // Every piece of run state is reset, so one runner can run several scripts.
  lines_.clear();
  next_ = 0;
  windows_.clear();
  answers_.clear();
  executing_.clear();
  last_line_ = 0;
  failed_ = false;
  error_.clear();
  try {
    // The whole script is checked before any line runs.
    lines_ = ParseScript(script);
  } catch (const ScriptError& e) {
    QString text = script.split(QLatin1Char('\n')).value(e.line() - 1);
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    Emit(QStringLiteral("> ") + text);
    Fail(e.line(), e.what());
    return false;
  }
  // The runner is the installed interaction until this scope ends.
  InteractionScope scope(*this);
  // Windows open before the script (a test's own window) are there already.
  std::vector<OpenWindow> present;
  // Windows that were open beforehand are tracked as non-modal, so Settle does not report them as
  // opened. Sorting by name makes the visible one with the greatest name current at the start.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsUserWindow(w)) present.push_back({w, WindowName(w), false});
  std::sort(present.begin(), present.end(),
            [](const OpenWindow& a, const OpenWindow& b) { return a.name < b.name; });
  windows_ = std::move(present);

  // A window run modally past ui::ShowModal (a QDialog::exec of its own)
  // would wait for a user who is not there: it fails the script and is
  // closed, so the code that showed it goes on.
  QTimer watchdog;
  // Every 100 ms while events are processed, an active modal widget that ShowModal did not
  // register fails the script and is rejected or closed, so its own exec returns.
  QObject::connect(&watchdog, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || Known(modal)) return;
    Fail(CurrentLine(), "window " + Std(WindowName(modal)) +
                            " was run modally outside the library's modal show (closed)");
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  });
  watchdog.start(100);

  // A null modal means the top level: the loop runs until the lines end or a step fails.
  RunLines(nullptr);
  // An answer left over means the script expected a message box that never came; the error points
  // at the line that queued it.
  if (!failed_ && !answers_.empty()) {
    Fail(answers_.front().line, std::string("the answer ") + Name(answers_.front().result) +
                                    " was never used (no message box asked for it)");
  }
  answers_.clear();
  return !failed_;
}

void Runner::RunLines(QWidget* modal) {
  const QPointer<QWidget> guard(modal);
  // next_ is shared with nested calls, so after a modal window's lines return, this loop resumes
  // at the first line the nested call did not take.
  while (!failed_ && next_ < lines_.size()) {
    // The check runs before a line is taken, so a closed, hidden or deleted modal window gives
    // control back to ShowModal without consuming a line.
    if (modal != nullptr && (guard.isNull() || !guard->isVisible())) return;
    const Line& line = lines_[next_++];
    // Every line, comments included, is echoed. last_line_ serves errors raised outside a command,
    // such as the watchdog's.
    Emit(QStringLiteral("> ") + line.text);
    last_line_ = line.number;
    if (line.words.isEmpty()) continue;
    executing_.push_back(line.number);
    try {
      // Any exception becomes a failure of this line; only the first failure is kept.
      Execute(line);
    } catch (const std::exception& e) {
      Fail(line.number, e.what());
    } catch (...) {
      Fail(line.number, "unknown error");
    }
    executing_.pop_back();
    // Lets the step's consequences happen and reports window changes before the next line.
    if (!failed_) Settle();
  }
}

void Runner::Execute(const Line& line) {
  using Command = void (Runner::*)(const QStringList&);
  // Built once; the command word selects a member, which receives the remaining words as its
  // arguments.
  static const std::map<QString, Command> commands = {
      {"open", &Runner::Open},       {"click", &Runner::Click},     {"tab", &Runner::Tab},
      {"row", &Runner::Row},         {"cell", &Runner::Cell},       {"type", &Runner::Type},
      {"choose", &Runner::Choose},   {"tick", &Runner::Tick},       {"picker", &Runner::Picker},
      {"pick", &Runner::Pick},       {"text", &Runner::Text},       {"check", &Runner::CheckOn},
      {"uncheck", &Runner::CheckOff}, {"combo", &Runner::Combo},    {"date", &Runner::Date},
      {"wait", &Runner::Wait},       {"close", &Runner::Close},     {"grid", &Runner::PrintGrid},
      {"dataset", &Runner::PrintDataset}, {"value", &Runner::Value}, {"state", &Runner::State},
      {"enabled", &Runner::Enabled}, {"visible", &Runner::Visible}, {"text?", &Runner::TextOf},
      {"screenshot", &Runner::Screenshot}, {"answer", &Runner::QueueAnswer},
      {"keys", &Runner::Keys},       {"clickcell", &Runner::ClickCell}, {"popup", &Runner::Popup},
      {"filter", &Runner::Filter},   {"sortby", &Runner::SortBy},   {"texts", &Runner::Texts},
      {"file", &Runner::PrintFile},
  };
  const QString& name = line.words[0];
  // Host commands get every word, their name included, and go to Host::command.
  if (name == "sql" || name == "clock" || name == "signal" || name == "await")
    return HostCommand(line.words);
  const auto it = commands.find(name);
  if (it == commands.end()) throw StepError("unknown command '" + Std(name) + "'");
  (this->*(it->second))(line.words.mid(1));
}

// Answers are consumed first in, first out; the line is kept for the never-used error.
void Runner::QueueAnswer(const QStringList& a) { answers_.push_back({ParseAnswer(a[0]), CurrentLine()}); }

// Lets pending work run, then reports windows that closed or opened.
void Runner::Settle() {
  ProcessMessages();
  // While ShowModal is on the stack, its caller may still hold objects that are marked for
  // deletion.
  const bool modal_open = std::any_of(windows_.begin(), windows_.end(),
                                      [](const OpenWindow& w) { return w.modal; });
  // Deferred deletes only at the outermost level: a handler further up the
  // stack may still use the object.
  if (!modal_open) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Only non-modal entries are checked here; modal ones are removed by their own ShowModal. A
  // deleted window reports Cancel, and a hidden one reports its final modal result.
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (!it->modal && (it->window.isNull() || !it->window->isVisible())) {
      const Result result = it->window.isNull() ? Result::Cancel : ui::detail::FinalModalResult(it->window);
      Emit(QStringLiteral("window %1 closed %2").arg(it->name, QString::fromLatin1(Name(result))));
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<QWidget*> opened;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsUserWindow(w) && !Known(w) && w->objectName() != error_window_) opened.push_back(w);
  // Sorting by name keeps the transcript stable when one step opens several windows.
  std::sort(opened.begin(), opened.end(),
            [this](QWidget* a, QWidget* b) { return WindowName(a) < WindowName(b); });
  for (QWidget* w : opened) {
    windows_.push_back({w, WindowName(w), false});
    Emit(QStringLiteral("window %1 opened").arg(WindowName(w)));
  }
}

bool Runner::Known(const QWidget* window) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [window](const OpenWindow& w) { return w.window == window; });
}

void Runner::Emit(const QString& text) {
  // After a failure nothing more is written, so the error line ends the transcript.
  if (failed_) return;
  out_(Std(text) + "\n");
}

void Runner::Fail(int line, const std::string& why) {
  // The first failure wins; later ones, often caused by the refusals that follow it, are dropped.
  if (failed_) return;
  error_ = "error: line " + std::to_string(line) + ": " + why;
  out_(error_ + "\n");
  failed_ = true;
}

// The innermost executing line, or the last echoed line when no command is running.
int Runner::CurrentLine() const { return executing_.empty() ? last_line_ : executing_.back(); }

bool Runner::PopAnswer(const QString& what, Answer& answer) {
  if (answers_.empty()) {
    Fail(CurrentLine(), "unexpected " + Std(what) + " (no answer queued)");
    return false;
  }
  answer = answers_.front();
  answers_.pop_front();
  return true;
}

// ---- interaction ---------------------------------------------------------------

Result Runner::Message(MessageKind kind, const QString& text, Buttons buttons) {
  // After a failure every box is refused, so the calling code unwinds instead of acting on an
  // answer.
  if (failed_) return Refusal(buttons);
  const QString seen = QString::fromLatin1(Name(kind)) + QLatin1Char(' ') + Quote(text);
  Answer answer{};
  if (!PopAnswer(QStringLiteral("message box ") + seen, answer)) return Refusal(buttons);
  // For example, a queued Yes on a box offering only Ok fails, and the box still gets Ok from
  // Refusal.
  if (!Offers(buttons, answer.result)) {
    Fail(CurrentLine(), "the message box " + Std(seen) + " offers " + Name(buttons) + ", not " +
                            Name(answer.result));
    return Refusal(buttons);
  }
  Emit(QStringLiteral("message %1 -> %2").arg(seen, QString::fromLatin1(Name(answer.result))));
  return answer.result;
}

void Runner::ShowErrorWindow(QWidget* window) {
  // The text comes from the control named error_message_, tried as a plain text edit, a rich text
  // edit, then a label; it stays empty if none is found. The window itself is never shown.
  QString text;
  if (auto* memo = window->findChild<QPlainTextEdit*>(error_message_)) {
    text = memo->toPlainText();
  } else if (auto* edit = window->findChild<QTextEdit*>(error_message_)) {
    text = edit->toPlainText();
  } else if (auto* label = window->findChild<QLabel*>(error_message_)) {
    text = label->text();
  }
  const QString seen = QStringLiteral("error-window ") + Quote(text);
  Answer answer{};
  if (!PopAnswer(seen, answer)) return;
  // This window accepts only an OK answer; any other queued answer fails the script.
  if (answer.result != Result::Ok) {
    Fail(CurrentLine(), Std(seen) + " takes OK, not " + Name(answer.result));
    return;
  }
  Emit(seen);
}

Result Runner::ShowModal(QWidget* window) {
  if (window == nullptr) throw std::invalid_argument("ui::ShowModal: window is null");
  // After a failure the script has stopped: windows asked for now are
  // refused, so the code that asked unwinds.
  if (failed_) return Result::Cancel;
  // The error window is reported as a line and consumes one answer, but is never tracked or shown.
  if (window->objectName() == error_window_) {
    ShowErrorWindow(window);
    return Result::Ok;
  }
  const QPointer<QWidget> guard(window);
  const QString name = WindowName(window);
  // Clears the result of an earlier showing, so a reused window does not report a stale result.
  ui::detail::ClearModalResult(window);
  // A child widget is made top-level so it shows as a window of its own.
  if (!window->isWindow()) window->setWindowFlag(Qt::Window, true);
  // Being last in windows_ makes it the current window for the lines that follow.
  windows_.push_back({window, name, true});
  Emit(QStringLiteral("window %1 opened").arg(name));
  window->show();
  // Showing it can run code that deletes it, hence the guard.
  if (!guard.isNull()) {
    window->activateWindow();
    ProcessMessages();
  }
  // The script drives the window from here until it closes.
  RunLines(window);
  // The lines ran out, or the script failed, with the window still up. It is hidden so the caller
  // gets a result and goes on; Fail does nothing if the script already failed.
  if (!guard.isNull() && guard->isVisible()) {
    Fail(last_line_, "the script ended with the modal window " + Std(name) + " still open");
    window->hide();
  }
  const Result result = guard.isNull() ? Result::Cancel : ui::detail::FinalModalResult(window);
  // Searching from the back removes the newest matching entry, which matters for nested windows of
  // the same name. std::next(it).base() is the forward iterator to that same element.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->modal && it->name == name && (it->window == guard || it->window.isNull())) {
      windows_.erase(std::next(it).base());
      break;
    }
  }
  Emit(QStringLiteral("window %1 closed %2").arg(name, QString::fromLatin1(Name(result))));
  return result;
}

// ---- finding ---------------------------------------------------------------------

QWidget* Runner::Current() const {
  // The most recently tracked visible window is current; a hidden modal window beneath is skipped.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (!it->window.isNull() && it->window->isVisible()) return it->window;
  throw StepError("no window is open");
}

QString Runner::WindowName(const QWidget* window) const {
  return window->objectName().isEmpty() ? detail::ClassOf(window) : window->objectName();
}

QObject* Runner::FindObject(const QString& name) const {
  QWidget* window = Current();
  const QList<QObject*> found = detail::Named(window, name);
  if (found.isEmpty()) throw StepError("no control '" + Std(name) + "' in window " + Std(WindowName(window)));
  return found.first();
}

// The current window is searched first, then the other tracked windows from newest to oldest.
// Names match regardless of case, so "orders" finds Orders.
db::Dataset* Runner::FindDataset(const QString& name) const {
  QWidget* current = Current();
  std::vector<QWidget*> order{current};
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (!it->window.isNull() && it->window != current) order.push_back(it->window);
  const std::string wanted = Std(name);
  for (QWidget* w : order)
    for (db::Dataset* d : DatasetsOf(w))
      if (QString::fromStdString(d->Name()).compare(name, Qt::CaseInsensitive) == 0) return d;
  throw StepError("no dataset '" + wanted + "' in window " + Std(WindowName(current)));
}

// ---- commands that need no control -------------------------------------------

void Runner::Open(const QStringList& a) {
  if (!host_.open) throw StepError("this host cannot open the editor");
  // Any argument asks for a modal open. A non-empty error is shown as a warning box, which must be
  // answered by a queued answer.
  const std::string error = host_.open(!a.isEmpty());
  // The host shows why the export failed in a message box of its own.
  if (!error.empty()) Message(MessageKind::Warning, QString::fromStdString(error), Buttons::Ok);
}

void Runner::HostCommand(const QStringList& words) {
  if (!host_.command) throw StepError("this host has no '" + Std(words[0]) + "' command");
  std::vector<std::string> args;
  for (const QString& w : words) args.push_back(Std(w));
  std::string output;
  const std::string error = host_.command(args, output);
  if (!error.empty()) throw StepError(error);
  if (failed_ || output.empty()) return;
  // Host output is written as is, with a line end added when missing.
  if (output.back() != '\n') output += '\n';
  out_(output);
}

void Runner::Wait(const QStringList& a) {
  // Without a third argument the limit is 60 s; a[2] "2.5" gives 2500 ms.
  const double seconds = a.size() > 2 ? a[2].toDouble() : 60.0;
  QPointer<QObject> object = FindObject(a[0]);
  QElapsedTimer clock;
  clock.start();
  // A failure elsewhere during the wait, such as the watchdog's, ends the loop.
  while (!failed_) {
    if (object.isNull()) throw StepError("'" + Std(a[0]) + "' went away while waiting");
    if (IsOn(object, false)) return;
    if (clock.elapsed() > static_cast<qint64>(seconds * 1000))
      throw StepError("'" + Std(a[0]) + "' was not enabled within " + Std(a.value(2, "60")) + " s");
    // A 20 ms local event loop lets the application and the watchdog run between checks.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// Settle, or the nested RunLines of a modal window, notices the close.
void Runner::Close(const QStringList&) { Current()->close(); }

void Runner::State(const QStringList& a) {
  Emit(a[0] + QLatin1Char(' ') + QString::fromLatin1(StateName(FindDataset(a[0])->State())));
}

void Runner::Value(const QStringList& a) {
  db::Dataset* d = FindDataset(a[0]);
  const db::Field* f = d->FindField(Std(a[1]));
  // A missing field is reported before a closed dataset.
  if (f == nullptr) throw StepError("dataset " + d->Name() + " has no field " + Std(a[1]));
  if (!d->Active()) throw StepError("dataset " + d->Name() + " is closed");
  Emit(a[1] + QLatin1Char('=') + QString::fromStdString(f->DisplayText()));
}

void Runner::Enabled(const QStringList& a) {
  Emit(a[0] + (IsOn(FindObject(a[0]), false) ? QStringLiteral(" enabled") : QStringLiteral(" disabled")));
}

void Runner::Visible(const QStringList& a) {
  Emit(a[0] + (IsOn(FindObject(a[0]), true) ? QStringLiteral(" visible") : QStringLiteral(" hidden")));
}

void Runner::TextOf(const QStringList& a) {
  QObject* o = FindObject(a[0]);
  QString text;
  // The first matching type decides. DateEdit is tried first so its own text is used; a window
  // with no other text gives its title.
  if (auto* d = qobject_cast<widgets::DateEdit*>(o)) text = d->Text();
  else if (auto* e = qobject_cast<QLineEdit*>(o)) text = e->text();
  else if (auto* c = qobject_cast<QComboBox*>(o)) text = c->currentText();
  else if (auto* b = qobject_cast<QAbstractButton*>(o)) text = b->text();
  else if (auto* l = qobject_cast<QLabel*>(o)) text = l->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) text = p->toPlainText();
  else if (auto* t = qobject_cast<QTextEdit*>(o)) text = t->toPlainText();
  else if (auto* g = qobject_cast<QGroupBox*>(o)) text = g->title();
  else if (auto* action = qobject_cast<QAction*>(o)) text = action->text();
  else if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && w->isWindow()) text = w->windowTitle();
  else throw StepError("'" + Std(a[0]) + "' is a " + Std(detail::ClassOf(o)) + " and shows no text");
  Emit(a[0] + QLatin1Char(' ') + Quote(text));
}

void Runner::Texts(const QStringList& /*a*/) {
  for (const QString& line : ShownTexts(Current())) Emit(line);
}

void Runner::PrintFile(const QStringList& a) {
  QFile file(a[0]);
  if (!file.open(QIODevice::ReadOnly)) throw StepError("cannot read " + Std(a[0]));
  QByteArray bytes = file.readAll();
  // For a PDF, the pages are counted instead of printing the bytes.
  if (bytes.startsWith("%PDF-")) {
    // A PDF: its pages, counted from its page objects.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int pages = 0;
    // Latin-1 maps every byte to one character, so the regular expression can scan binary content.
    for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next()) ++pages;
    Emit(QStringLiteral("%1: PDF, %2 %3").arg(a[0]).arg(pages).arg(pages == 1 ? "page" : "pages"));
    return;
  }
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  if (bom) bytes.remove(0, 3);
  // A single CRLF anywhere makes the whole file count as CRLF.
  const bool crlf = bytes.contains("\r\n");
  const QString text = QString::fromUtf8(bytes);
  // Invalid UTF-8 decodes to replacement characters that do not re-encode to the same bytes, so a
  // round trip that fails marks the file as not UTF-8.
  if (text.toUtf8() != bytes) throw StepError(Std(a[0]) + " is not UTF-8 text");
  Emit(QStringLiteral("%1: UTF-8%2, %3 line ends").arg(a[0], bom ? QStringLiteral(" with BOM") : QString(),
                                                      crlf ? QStringLiteral("CRLF") : QStringLiteral("LF")));
  QStringList lines = text.split(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  // Drops the empty piece after a final line end: "a\nb\n" prints a and b.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (const QString& line : lines) Emit(line);
}

void Runner::Screenshot(const QStringList& a) {
  QWidget* window = Current();
  // Grabs the current window and writes it to the file named by the argument as a PNG.
  if (!window->grab().save(a[0], "PNG")) throw StepError("cannot write " + Std(a[0]));
}

}  // namespace ui::script
