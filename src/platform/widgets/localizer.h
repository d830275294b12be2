#pragma once
// Translated texts of the grid toolkit itself (navigator, filter box, empty
// grid...). They come from an INI-like file whose sections are languages in
// file order; the library selects one section by its index.
//
//   ; traducaodevexpress.ini, UTF-8
//   [Português]
//   NavigatorRecordInfo=Registro %1 de %2
//   [Español]
//   NavigatorRecordInfo=Registro %1 de %2
//
// Lines starting with ';' or '#' are comments; blanks around names and
// values are dropped; an unknown name is kept (the toolkit may not use it).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

class Localizer {
 public:
  // Reads the file; throws std::runtime_error naming the file when it cannot
  // be opened or read, or a line is neither a section, a comment nor
  // name=value (with its line number).
  void LoadFromFile(const std::string& path);
  // Sections found, in file order.
  const std::vector<std::string>& Languages() const { return languages_; }
  // Index counts from 0; past the last language it is clamped to the last.
  void SetLanguageIndex(int index);
  int LanguageIndex() const { return index_; }
  void SetActive(bool active) { active_ = active; }
  bool Active() const { return active_; }
  const std::string& FileName() const { return file_; }

  // The translated text, or `fallback` when inactive or untranslated.
  std::string Text(std::string_view id, std::string_view fallback) const;

  // The localizer the toolkit asks; null when the library has none.
  static const Localizer* Current();
  static void SetCurrent(const Localizer* localizer);

 private:
  std::string file_;
  std::vector<std::string> languages_;
  std::vector<std::map<std::string, std::string, std::less<>>> texts_;
  int index_ = 0;
  bool active_ = false;
};

// Shorthand used by the widgets: the current localizer's text or `fallback`.
std::string ToolkitText(std::string_view id, std::string_view fallback);

}  // namespace widgets
