// The shared text and identifier helpers: ASCII-only folding whatever the
// locale, and the identifier check and quoting every spliced name goes through.
#include <gtest/gtest.h>

#include "platform/db/text.h"
#include "platform/db/tsv.h"

namespace db {
namespace {

TEST(Text, NamesMatchWithoutCaseButOnlyForAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Codigo_Empresa", "CODIGO_EMPRESA", true},
      {"old_id", "OLD_ID", true},
      {"ação", "AÇÃO", false},  // bytes beyond ASCII are compared as they are
      {"ação", "aÇÃo", false},
      {"ação", "Ação", true},
      {"@[`{", "`{@[", false},  // neighbours of the letters are not letters
      {"A", "AB", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameName(c.a, c.b), c.same);
  }
  EXPECT_EQ(AsciiUpper("série a1_z"), "SéRIE A1_Z");
  EXPECT_EQ(AsciiLower("SÉRIE A1_Z"), "sÉrie a1_z");
}

TEST(Text, TrimDropsBlanksTabsAndCarriageReturnsAtTheEndsOnly) {
  EXPECT_EQ(Trim(" \t valor = 1 \r"), "valor = 1");
  EXPECT_EQ(Trim("\r\n"), "\n") << "a line break is content, the caller splits lines";
  EXPECT_EQ(Trim("   "), "");
}

TEST(Text, OnlyPlainIdentifiersAndQuotingKeepsANameOneIdentifier) {
  for (const char* ok : {"KOVRA_FIS.EMPRESA", "A$B#1", "_x"}) EXPECT_TRUE(IsPlainIdentifier(ok)) << ok;
  for (const char* bad : {"", "a b", "x;drop", "\"Q\"", "Código", "a-b"})
    EXPECT_FALSE(IsPlainIdentifier(bad)) << bad;
  EXPECT_EQ(QuoteIdentifier("Preço"), "\"Preço\"");
  EXPECT_EQ(QuoteIdentifier("a\" desc, \"b"), "\"a\"\" desc, \"\"b\"");
}

TEST(Text, TsvFieldsStayOnOneLineAndNeverSplit) {
  EXPECT_EQ(TsvField("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
  EXPECT_EQ(TsvField("Operador Logístico"), "Operador Logístico");
}

}  // namespace
}  // namespace db
