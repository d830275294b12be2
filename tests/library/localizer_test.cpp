// The data module reads the grid toolkit's texts from traducaodevexpress.ini
// beside the host executable: for this test process, beside the test
// binary, in a folder of its own (the tests run one at a time).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "data/U_Datamodule_Library.h"
#include "library/library.h"
#include "platform/widgets/localizer.h"

namespace {

// TearDown deletes the file and stops the library, so each test's Startup reads the translation
// file afresh and the next test starts without it.
class LocalizerFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::filesystem::remove(path_);
    library::LibExit();
    library::Shutdown();
  }
  // Writes the bytes exactly as given, with no newline translation.
  void Write(const std::string& text) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string path_ = TDataModule_Library::HostFolder() + "traducaodevexpress.ini";
};

// With no file the localizer stays inactive, and the toolkit returns its built-in default text.
TEST_F(LocalizerFileTest, WithoutTheFileTheToolkitKeepsItsTexts) {
  std::filesystem::remove(path_);
  library::Startup();
  ASSERT_NE(DataModule_Library, nullptr);
  EXPECT_FALSE(DataModule_Library->cxLocalizer.Active());
  EXPECT_EQ(widgets::ToolkitText("NavigatorRecordInfo", "Record %1 of %2"), "Record %1 of %2");
}

// With two sections the second, [Português], is chosen. Spaces around '=' are trimmed, and a key
// absent from the section keeps the default text.
TEST_F(LocalizerFileTest, SelectsTheSecondLanguageOfTheFile) {
  Write("; toolkit texts\n[English]\nNavigatorRecordInfo=Record %1 of %2\n"
        "[Português]\nNavigatorRecordInfo = Registro %1 de %2\n");
  library::Startup();
  EXPECT_TRUE(DataModule_Library->cxLocalizer.Active());
  EXPECT_EQ(widgets::ToolkitText("NavigatorRecordInfo", "?"), "Registro %1 de %2");
  EXPECT_EQ(widgets::ToolkitText("FilterBoxClear", "Clear"), "Clear") << "untranslated";
}

// A file with only one section selects index 0 rather than the second language.
TEST_F(LocalizerFileTest, OneLanguageIsClampedToIt) {
  Write("[Português]\nNavigatorRecordInfo=Registro %1 de %2\n");
  library::Startup();
  EXPECT_EQ(DataModule_Library->cxLocalizer.LanguageIndex(), 0);
  EXPECT_EQ(widgets::ToolkitText("NavigatorRecordInfo", "?"), "Registro %1 de %2");
}

// A line without '=' makes LoadFromFile throw, and the message names its line number, here 3. A
// file that does not exist also throws std::runtime_error.
TEST(Localizer, MalformedFileNamesTheLine) {
  const std::string path = std::filesystem::temp_directory_path() / "bad_traducao.ini";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("[Português]\nok=1\nthis line is wrong\n", f);
  std::fclose(f);
  widgets::Localizer l;
  try {
    l.LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  std::filesystem::remove(path);
  EXPECT_THROW(l.LoadFromFile(path), std::runtime_error) << "missing file";
}

}  // namespace
