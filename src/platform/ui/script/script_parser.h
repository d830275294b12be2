#pragma once
// The language of scripted sessions (`erp-host --script FILE`): one command
// a line, words separated by blanks, `#` starts a comment, a value with
// blanks or quotes is written in double quotes with \" and \\ escapes.
//
// The whole script is read and checked (command names, argument counts,
// fixed argument forms) before its first line runs, so a typing mistake on
// line 40 does not leave 39 lines of work behind.
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

namespace ui::script {

struct Line {
  int number = 0;     // 1-based line of the file
  QString text;       // as written, without the line end and trailing blanks
  QStringList words;  // command and arguments; empty for a comment line
};

// A script that cannot run; `line` is where.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& why) : std::runtime_error(why), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// The words of one line (a comment gives none). Throws ScriptError for an
// unterminated quote, an unknown escape or a quote glued to a word.
QStringList SplitWords(const QString& text, int number);

// Every non-blank line of `text` (comments included, for the transcript),
// each checked. Throws ScriptError for the first bad line.
std::vector<Line> ParseScript(const QString& text);

// One key of a `keys` argument: a named key (`{Enter}`) or a typed character.
struct KeyStroke {
  int key = 0;   // Qt::Key of a named key; 0 for a typed character
  QString text;  // the character typed
};

// The keys of a `keys` argument: characters as typed, `{Enter}`, `{Tab}`,
// `{Esc}`, `{F2}`, `{F4}`, `{Down}`, `{Up}`, `{Del}` as those keys. Throws
// std::invalid_argument naming a `{...}` that is none of them.
std::vector<KeyStroke> SplitKeys(const QString& text);

// `text` in double quotes with line breaks, quotes and backslashes escaped
// (\n, \", \\), as the transcript writes message texts.
QString Quote(const QString& text);

}  // namespace ui::script
