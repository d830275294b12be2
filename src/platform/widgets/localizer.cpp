/*
 * Parses an INI-like translation file into one name-to-text table per language section and answers
 * lookups from the selected section. LoadFromFile builds the language list and tables in locals
 * and commits them only after the whole file was read, so a throwing load leaves the previous
 * languages and texts in place. Text reads the table at index_ only while active_ is set. A
 * process-wide pointer set through SetCurrent lets ToolkitText ask that localizer first and fall
 * back to the library's catalogue.
 */
#include "platform/widgets/localizer.h"

#include "platform/ui/catalogue.h"

#include <fstream>
#include <stdexcept>

#include "platform/db/text.h"

namespace widgets {
namespace {

const Localizer* g_current = nullptr;

using db::Trim;

}  // namespace

void Localizer::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open the translation file " + path);
  std::vector<std::string> languages;
  std::vector<std::map<std::string, std::string, std::less<>>> texts;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view l = Trim(line);
    if (number == 1 && l.substr(0, 3) == "\xEF\xBB\xBF") l = Trim(l.substr(3));  // UTF-8 BOM
    if (l.empty() || l.front() == ';' || l.front() == '#') continue;
    if (l.front() == '[' && l.back() == ']') {
      languages.emplace_back(Trim(l.substr(1, l.size() - 2)));
      texts.emplace_back();
      continue;
    }
    const auto eq = l.find('=');
    if (eq == std::string_view::npos || texts.empty())
      throw std::runtime_error("Translation file " + path + ", line " + std::to_string(number) +
                               ": expected [language] or name=value");
    // A name repeated within a section overwrites its earlier value. A name=value line before any
    // section throws above, because texts is still empty.
    texts.back()[std::string(Trim(l.substr(0, eq)))] = std::string(Trim(l.substr(eq + 1)));
  }
  if (in.bad()) throw std::runtime_error("Cannot read the translation file " + path);
  file_ = path;
  languages_ = std::move(languages);
  texts_ = std::move(texts);
  // Re-clamps the kept index against the new file: index 3 with a two-section file becomes 1.
  SetLanguageIndex(index_);
}

void Localizer::SetLanguageIndex(int index) {
  if (index < 0) index = 0;
  if (!languages_.empty() && index >= static_cast<int>(languages_.size()))
    index = static_cast<int>(languages_.size()) - 1;
  index_ = index;
}

std::string Localizer::Text(std::string_view id, std::string_view fallback) const {
  // An empty file leaves texts_ empty, so every lookup returns the fallback here.
  if (!active_ || index_ >= static_cast<int>(texts_.size())) return std::string(fallback);
  const auto& table = texts_[static_cast<std::size_t>(index_)];
  const auto it = table.find(id);
  return it == table.end() ? std::string(fallback) : it->second;
}

const Localizer* Localizer::Current() { return g_current; }
void Localizer::SetCurrent(const Localizer* localizer) { g_current = localizer; }

std::string ToolkitText(std::string_view id, std::string_view fallback) {
  const Localizer* l = Localizer::Current();
  // Without the toolkit's own text the library's catalogue answers.
  if (l != nullptr && l->Active()) {
    // The "\x01" fallback is only compared against the result, to tell a missing id apart from a
    // found text.
    const std::string text = l->Text(id, "\x01");
    if (text != "\x01") return text;
  }
  return ui::Tr(QString::fromUtf8(fallback.data(), static_cast<qsizetype>(fallback.size()))).toStdString();
}

}  // namespace widgets
