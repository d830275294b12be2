// The script language: words, quotes and escapes, comments, and the checks
// that stop a bad script before its first line runs.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/script/script_parser.h"

namespace {

using ui::script::ParseScript;
using ui::script::Quote;
using ui::script::ScriptError;
using ui::script::KeyStroke;
using ui::script::SplitKeys;
using ui::script::SplitWords;

TEST(ScriptWords, QuotesEscapesAndComments) {
  const struct {
    const char* line;
    QStringList words;
  } cases[] = {
      {"click  B_Grava", {"click", "B_Grava"}},
      {"\ttype view_ICMS ALIQUOTA 18,5 ", {"type", "view_ICMS", "ALIQUOTA", "18,5"}},
      {R"(text E_Nome "São Paulo")", {"text", "E_Nome", "São Paulo"}},
      {R"(text E_Nome "a \"b\" c\\d")", {"text", "E_Nome", R"(a "b" c\d)"}},
      {R"(text E_Nome "")", {"text", "E_Nome", ""}},
      {"row view UF=SP # the first one", {"row", "view", "UF=SP"}},
      {R"(text E "# not a comment")", {"text", "E", "# not a comment"}},
      {"   # only a comment", {}},
  };
  // The second argument is the line number that a ScriptError reports.
  for (const auto& c : cases) EXPECT_EQ(SplitWords(QString::fromUtf8(c.line), 1), c.words) << c.line;
}

TEST(ScriptWords, MalformedQuotesNameTheLine) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {R"(sql "select 1 from dual)", "unterminated quote"},
      {R"(sql "ends in a backslash\)", "unterminated quote"},
      {R"(text E "a\nb")", "unknown escape '\\n' (only \\\" and \\\\)"},
      {R"(text E "a"b)", "a blank must follow the closing quote"},
      {R"(text E a"b")", "a quote inside a word (quote the whole value)"},
  };
  for (const auto& c : cases) {
    try {
      SplitWords(QString::fromUtf8(c.line), 7);
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const ScriptError& e) {
      // Each malformed case must throw with the line number it was given (7) and the exact reason.
      EXPECT_EQ(e.line(), 7) << c.line;
      EXPECT_STREQ(e.what(), c.why) << c.line;
    }
  }
}

TEST(ScriptCheck, EveryLineIsCheckedBeforeRunning) {
  const struct {
    const char* script;
    int line;
    const char* why;
  } cases[] = {
      {"# x\nclik B_Sair", 2, "unknown command 'clik'"},
      {"open\n\ntype view UF", 3, "type takes 3 arguments, not 2"},
      {"close now", 1, "close takes 0 arguments, not 1"},
      {"sql", 1, "sql takes at least 1 argument, not 0"},
      {"grid a b c", 1, "grid takes 1 to 2 arguments, not 3"},
      {"open modeless", 1, "open takes nothing or 'modal', not 'modeless'"},
      {"answer Sim", 1, "answer takes OK, Yes, No or Cancel, not 'Sim'"},
      {"row view 0", 1, "row takes a row number from 1 or FIELD=VALUE, not '0'"},
      {"pick SP", 1, "pick takes FIELD=VALUE, not 'SP'"},
      {"date D_Inicio 1/2/2024", 1, "date takes dd/mm/yyyy or empty, not '1/2/2024'"},
      {"wait B_OK visible", 1, "wait takes NAME enabled [SECONDS]"},
      {"wait B_OK enabled soon", 1, "wait: 'soon' is not a number of seconds from 0 to 3600"},
      {"clock 2024-01-31", 1, "clock takes dd/mm/yyyy [hh:mm:ss], not '2024-01-31'"},
      {"clock 31/01/2024 10:00", 1, "clock takes dd/mm/yyyy [hh:mm:ss], not '10:00'"},
      {"keys view 12{Return}", 1, "keys knows {Enter} {Tab} {Esc} {F2} {F4} {Down} {Up} {Del}, not '{Return}'"},
      {"keys view \"a{Tab\"", 1, "keys knows {Enter} {Tab} {Esc} {F2} {F4} {Down} {Up} {Del}, not '{Tab'"},
      {"keys view", 1, "keys takes 2 arguments, not 1"},
      {"clickcell view", 1, "clickcell takes 2 arguments, not 1"},
      {"popup view A B", 1, "popup takes 2 arguments, not 3"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(QString::fromUtf8(c.script));
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.script;
      EXPECT_STREQ(e.what(), c.why) << c.script;
    }
  }
}

TEST(ScriptCheck, KeepsCommentsAndLineNumbersLeavesBlankLinesOut) {
  const auto lines = ParseScript(QString(QChar(0xFEFF)) + "# start\r\n\nopen modal   \nrow view 2\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].number, 1);
  EXPECT_EQ(lines[0].text, "# start");
  EXPECT_TRUE(lines[0].words.isEmpty());
  EXPECT_EQ(lines[1].number, 3);
  EXPECT_EQ(lines[1].text, "open modal");
  EXPECT_EQ(lines[2].words, (QStringList{"row", "view", "2"}));
}

// Plain characters become strokes with key 0 that carry their text ("7,5" gives three). Each
// braced name becomes its Qt key with no text.
TEST(ScriptKeys, NamedKeysAndTypedCharacters) {
  const std::vector<KeyStroke> keys = SplitKeys(QStringLiteral("7,5{Enter}{F4}{Down}{Tab}{Esc}{F2}{Up}{Del}"));
  std::vector<int> codes;
  QString typed;
  for (const KeyStroke& k : keys) {
    codes.push_back(k.key);
    typed += k.text;
  }
  EXPECT_EQ(typed, "7,5");
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, Qt::Key_Return, Qt::Key_F4, Qt::Key_Down, Qt::Key_Tab,
                                     Qt::Key_Escape, Qt::Key_F2, Qt::Key_Up, Qt::Key_Delete}));
}

TEST(ScriptQuote, EscapesLineBreaksQuotesAndBackslashes) {
  // Wraps the value in quotes, escapes quotes and backslashes, and writes the CRLF break as the
  // two characters \n.
  EXPECT_EQ(Quote("Linha 1\r\nDiz \"não\" C:\\x"), R"("Linha 1\nDiz \"não\" C:\\x")");
}

}  // namespace
