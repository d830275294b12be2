/*
 * Keeps a statement as a vector of lines and reports every edit through one optional callback, and
 * separately pulls bind-parameter names out of statement text. Each mutator changes lines_ first
 * and then calls Changed. SetText builds a whole new vector and hands it to Assign, so replacing
 * the text raises a single notification, not one per line. ParamNames stands alone: it walks the
 * text once, skips quoted runs and comments, and collects the names written after a colon.
 */
#include "platform/db/sql_lines.h"

#include <stdexcept>

#include "platform/db/params.h"

namespace db {

void SqlLines::Changed() {
  // Calling an empty std::function throws bad_function_call, so the callback runs only once one
  // has been set.
  if (on_change_) on_change_();
}

void SqlLines::Add(std::string line) {
  lines_.push_back(std::move(line));
  Changed();
}

void SqlLines::Insert(std::size_t index, std::string line) {
  // index == size() is allowed and appends. The check throws before anything changes, so a bad
  // index fires no notification.
  if (index > lines_.size()) throw std::out_of_range("SqlLines::Insert");
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
  Changed();
}

void SqlLines::Delete(std::size_t index) {
  // Unlike Insert, index == size() is out of range here.
  if (index >= lines_.size()) throw std::out_of_range("SqlLines::Delete");
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  Changed();
}

void SqlLines::Set(std::size_t index, std::string line) {
  // at() throws std::out_of_range for a bad index before Changed runs.
  lines_.at(index) = std::move(line);
  Changed();
}

void SqlLines::Clear() {
  lines_.clear();
  Changed();
}

void SqlLines::Assign(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Changed();
}

void SqlLines::SetText(std::string_view text) {
  std::vector<std::string> lines;
  // "a\r\nb\n" gives {"a","b"}: a final line break adds no empty line, because the loop ends once
  // the text is used up. "a\n\nb" gives {"a","","b"}, and empty text gives no lines.
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  Assign(std::move(lines));
}

// {"a","b"} gives "a\nb\n", and an empty list gives "". SetText(Text()) gives back the same lines
// unless a line itself contains a line break.
std::string SqlLines::Text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += '\n';
  }
  return out;
}

int SqlLines::LastIndexContaining(std::string_view part) const {
  // Counting down with i-- > 0 avoids unsigned wrap-around, and an empty list returns -1. An empty
  // part is found in any line, so it yields the last index.
  for (std::size_t i = lines_.size(); i-- > 0;)
    if (lines_[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> ParamNames(std::string_view s) {
  std::vector<std::string> names;
  // Deduplicates with SameName, so the first spelling seen is the one kept.
  auto add = [&](std::string name) {
    for (const auto& n : names)
      if (SameName(n, name)) return;
    names.push_back(std::move(name));
  };
  // Bytes from 0x80 up count as name characters, so a UTF-8 name is taken whole.
  auto ident = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
  };
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      // Literal or quoted identifier; a doubled quote stays inside.
      ++i;
      while (i < n) {
        if (s[i] == c) {
          if (i + 1 < n && s[i + 1] == c) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      // Steps past the closing quote. An unterminated quote leaves i at n + 1, which ends the
      // outer loop.
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const auto end = s.find("*/", i + 2);
      // An unterminated block comment consumes the rest of the text.
      i = end == std::string_view::npos ? n : end + 2;
    } else if (c == ':') {
      if (i + 1 < n && (s[i + 1] == ':' || s[i + 1] == '=')) {
        // Both characters are skipped together, so in "x::y" the y is not read as a parameter.
        i += 2;
      } else if (i + 1 < n && s[i + 1] == '"') {
        const auto end = s.find('"', i + 2);
        // An unterminated quoted name stops the scan and keeps the names found so far.
        if (end == std::string_view::npos) break;
        add(std::string(s.substr(i + 2, end - i - 2)));
        i = end + 1;
      } else {
        std::size_t j = i + 1;
        while (j < n && ident(s[j])) ++j;
        // ":1" yields "1". A colon followed by no name character yields nothing, and i moves past
        // it.
        if (j > i + 1) add(std::string(s.substr(i + 1, j - i - 1)));
        i = j;
      }
    } else {
      ++i;
    }
  }
  return names;
}

}  // namespace db
