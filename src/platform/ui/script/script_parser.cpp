/*
 * Turns script text into numbered lines of words and rejects anything malformed before a script
 * runs. ParseScript strips a leading byte-order mark, splits the text on newlines, drops blank
 * lines and hands each remaining line to SplitWords. The first word is then looked up in the
 * command table for its argument count, and CheckForms checks the fixed forms some arguments take.
 * Every error is a ScriptError carrying the 1-based line number, and the first one ends parsing.
 * SplitKeys turns a keys string into key strokes and serves both this check and the keys command;
 * Quote writes a value back in double-quoted form.
 */
#include "platform/ui/script/script_parser.h"

#include <QRegularExpression>

#include <map>
#include <qnamespace.h>
#include <stdexcept>

namespace ui::script {
namespace {

// Only space and tab separate words; any other character, whitespace or not, belongs to a word.
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Marked noreturn so callers can use it like a throw statement.
[[noreturn]] void Bad(int line, const QString& why) { throw ScriptError(line, why.toStdString()); }

struct Arity {
  int min;
  // -1 leaves the count open above min, as for sql.
  int max;  // -1: any number
};

// Argument counts of every command (the command word not counted).
const std::map<QString, Arity>& Commands() {
  // Built once on first use. Counts exclude the command word: wait takes 2 or 3 arguments, sql at
  // least 1, close none.
  static const std::map<QString, Arity> commands = {
      {"open", {0, 1}},    {"click", {1, 1}},  {"tab", {1, 1}},        {"row", {2, 2}},
      {"cell", {2, 2}},    {"type", {3, 3}},   {"choose", {3, 3}},     {"tick", {2, 2}},
      {"picker", {2, 2}},  {"pick", {1, 1}},   {"text", {2, 2}},       {"check", {1, 1}},
      {"uncheck", {1, 1}}, {"combo", {2, 2}},  {"date", {2, 2}},       {"answer", {1, 1}},
      {"wait", {2, 3}},    {"close", {0, 0}},  {"sql", {1, -1}},       {"grid", {1, 2}},
      {"dataset", {1, 2}}, {"value", {2, 2}},  {"state", {1, 1}},      {"enabled", {1, 1}},
      {"visible", {1, 1}}, {"text?", {1, 1}},  {"screenshot", {1, 1}}, {"clock", {1, 2}},
      {"signal", {1, 1}},  {"await", {1, 2}},
      {"keys", {2, 2}},    {"clickcell", {2, 2}}, {"popup", {2, 2}},
      {"filter", {3, 3}},  {"sortby", {2, 3}},  {"texts", {0, 0}},
      {"file", {1, 1}},
  };
  return commands;
}

// Gives "1 argument" or, for example, "3 arguments".
QString Usage(int n) {
  return n == 1 ? QStringLiteral("1 argument") : QStringLiteral("%1 arguments").arg(n);
}

// The pattern is anchored, so the whole text must match: "12/03/2024x" fails the date form. A new
// regular expression is built on every call.
bool Matches(const QString& text, const char* pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)))
      .match(text)
      .hasMatch();
}

// The fixed forms some arguments take.
void CheckForms(const Line& line) {
  // Runs after the arity check, so every argument indexed below is known to exist; for example,
  // args[1] of row is present because row takes exactly 2 arguments.
  const QString& cmd = line.words[0];
  const QStringList args = line.words.mid(1);
  const int n = line.number;
  if (cmd == "open" && !args.isEmpty() && args[0] != "modal")
    Bad(n, QStringLiteral("open takes nothing or 'modal', not '%1'").arg(args[0]));
  if (cmd == "answer" && !QStringList{"OK", "Yes", "No", "Cancel"}.contains(args[0]))
    Bad(n, QStringLiteral("answer takes OK, Yes, No or Cancel, not '%1'").arg(args[0]));
  // The first digit must be 1 to 9, so "0" and "01" fail. At most 9 digits keeps the number below
  // 1,000,000,000, which fits in an int for toInt later.
  if (cmd == "row" && !args[1].contains('=') && !Matches(args[1], "[1-9][0-9]{0,8}"))
    Bad(n, QStringLiteral("row takes a row number from 1 or FIELD=VALUE, not '%1'").arg(args[1]));
  // An empty field name such as "=X" is refused, while an empty value such as "X=" passes.
  if (cmd == "pick" && (!args[0].contains('=') || args[0].startsWith('=')))
    Bad(n, QStringLiteral("pick takes FIELD=VALUE, not '%1'").arg(args[0]));
  // Only the shape is checked here: "99/99/9999" passes.
  if (cmd == "date" && args[1] != "empty" && !Matches(args[1], "\\d{2}/\\d{2}/\\d{4}"))
    Bad(n, QStringLiteral("date takes dd/mm/yyyy or empty, not '%1'").arg(args[1]));
  if (cmd == "wait") {
    bool ok = true;
    if (args[1] != "enabled") Bad(n, QStringLiteral("wait takes NAME enabled [SECONDS]"));
    // A non-number such as "abc" gives 0 with ok false, and both conditions fail it. A value of 0
    // or below is refused, as is anything above 3600.
    if (args.size() == 3 && (args[2].toDouble(&ok) <= 0 || !ok || args[2].toDouble() > 3600))
      Bad(n, QStringLiteral("wait: '%1' is not a number of seconds from 0 to 3600").arg(args[2]));
  }
  if (cmd == "sortby" && args.size() == 3 && args[2] != "ctrl")
    Bad(n, QStringLiteral("sortby takes GRID FIELD [ctrl], not '%1'").arg(args[2]));
  if (cmd == "keys") {
    try {
      // An empty key string gives no strokes and fails.
      if (SplitKeys(args[1]).empty()) Bad(n, QStringLiteral("keys needs at least one key"));
    } catch (const std::invalid_argument& e) {
      // SplitKeys reports unknown key names as std::invalid_argument; this turns them into a
      // ScriptError with the line number.
      Bad(n, QString::fromStdString(e.what()));
    }
  }
  if (cmd == "clock") {
    if (!Matches(args[0], "\\d{2}/\\d{2}/\\d{4}"))
      Bad(n, QStringLiteral("clock takes dd/mm/yyyy [hh:mm:ss], not '%1'").arg(args[0]));
    if (args.size() == 2 && !Matches(args[1], "\\d{2}:\\d{2}:\\d{2}"))
      Bad(n, QStringLiteral("clock takes dd/mm/yyyy [hh:mm:ss], not '%1'").arg(args[1]));
  }
}

}  // namespace

// Each plain character becomes a stroke with key 0 and that character as text, while a braced name
// becomes its key code with no text. For example, "ab{Enter}" gives 'a', 'b' and Qt::Key_Return.
// Every '{' starts a name, so a literal '{' cannot be typed, while a lone '}' is an ordinary
// character.
std::vector<KeyStroke> SplitKeys(const QString& text) {
  static const std::map<QString, int> named = {
      {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},   {"Esc", Qt::Key_Escape},
      {"F2", Qt::Key_F2},        {"F4", Qt::Key_F4},     {"Down", Qt::Key_Down},
      {"Up", Qt::Key_Up},        {"Del", Qt::Key_Delete},
  };
  std::vector<KeyStroke> keys;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('{')) {
      keys.push_back({0, QString(text[i])});
      continue;
    }
    const int end = static_cast<int>(text.indexOf(QLatin1Char('}'), i));
    // With no closing brace, the rest of the text from '{' is taken as the name and reported.
    const QString name = end < 0 ? text.mid(i) : text.mid(i + 1, end - i - 1);
    const auto it = named.find(name);
    if (end < 0 || it == named.end())
      throw std::invalid_argument(
          "keys knows {Enter} {Tab} {Esc} {F2} {F4} {Down} {Up} {Del}, not '" +
          (end < 0 ? name : "{" + name + "}").toStdString() + "'");
    keys.push_back({it->second, QString()});
    // Moves to the closing brace; the loop's increment then steps past it.
    i = end;
  }
  return keys;
}

// A '#' at the start of a word ends the line as a comment, while a '#' inside a word is kept, so
// "a#b" is one word. A quoted "" is the only way to pass an empty argument.
QStringList SplitWords(const QString& text, int number) {
  QStringList words;
  int i = 0;
  const int size = static_cast<int>(text.size());
  while (true) {
    while (i < size && IsBlank(text[i])) ++i;
    if (i >= size || text[i] == QLatin1Char('#')) break;
    QString word;
    if (text[i] == QLatin1Char('"')) {
      ++i;
      bool closed = false;
      while (i < size) {
        const QChar c = text[i++];
        if (c == QLatin1Char('"')) {
          closed = true;
          break;
        }
        if (c == QLatin1Char('\\')) {
          // A backslash as the last character leaves closed false, so the line fails as an
          // unterminated quote.
          if (i >= size) break;
          const QChar e = text[i++];
          if (e != QLatin1Char('"') && e != QLatin1Char('\\'))
            Bad(number, QStringLiteral("unknown escape '\\%1' (only \\\" and \\\\)").arg(e));
          word += e;
        } else {
          word += c;
        }
      }
      if (!closed) Bad(number, QStringLiteral("unterminated quote"));
      // "abc"def is refused rather than joined into one word.
      if (i < size && !IsBlank(text[i]))
        Bad(number, QStringLiteral("a blank must follow the closing quote"));
    } else {
      while (i < size && !IsBlank(text[i])) {
        if (text[i] == QLatin1Char('"'))
          Bad(number, QStringLiteral("a quote inside a word (quote the whole value)"));
        word += text[i++];
      }
    }
    words << word;
  }
  return words;
}

std::vector<Line> ParseScript(const QString& text) {
  std::vector<Line> lines;
  // A byte-order mark some editors write is not part of the first command.
  const QStringList raw =
      (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(QLatin1Char('\n'));
  for (int i = 0; i < raw.size(); ++i) {
    QString t = raw[i];
    while (!t.isEmpty() && (t.back().isSpace())) t.chop(1);
    if (t.trimmed().isEmpty()) continue;
    // The number is the raw line index plus one, so it still matches the editor's line count after
    // blank lines are skipped.
    Line line{i + 1, t, SplitWords(t, i + 1)};
    // A comment-only line yields no words and is kept unchecked.
    if (!line.words.isEmpty()) {
      const auto it = Commands().find(line.words[0]);
      if (it == Commands().end())
        Bad(line.number, QStringLiteral("unknown command '%1'").arg(line.words[0]));
      const int given = static_cast<int>(line.words.size()) - 1;
      const Arity a = it->second;
      if (given < a.min || (a.max >= 0 && given > a.max)) {
        // sql gives "at least 1 argument", row gives "2 arguments", and wait gives "2 to 3
        // arguments". The full message reads, for example, "wait takes 2 to 3 arguments, not 1".
        const QString wanted = a.max < 0      ? QStringLiteral("at least ") + Usage(a.min)
                               : a.min == a.max ? Usage(a.min)
                                                : QStringLiteral("%1 to %2 arguments").arg(a.min).arg(a.max);
        Bad(line.number, QStringLiteral("%1 takes %2, not %3").arg(line.words[0], wanted).arg(given));
      }
      CheckForms(line);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Wraps the text in double quotes, escaping '"' and '\' with a backslash and writing a newline as
// \n; carriage returns are dropped. For example, a"b becomes "a\"b".
QString Quote(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('"')) {
      out += QStringLiteral("\\\"");
    } else if (c == QLatin1Char('\\')) {
      out += QStringLiteral("\\\\");
    } else if (c != QLatin1Char('\r')) {
      out += c;
    }
  }
  return out + QLatin1Char('"');
}

}  // namespace ui::script
