#pragma once
// Text and identifier helpers shared by every layer. Case folding here is
// ASCII only (a to z) on purpose: names of fields, parameters, tables and
// aliases are ASCII, and folding must not depend on the process locale.
#include <string>
#include <string_view>

namespace db {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}
inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Case-insensitive ASCII comparison used for field, parameter and alias names.
constexpr bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// Without leading and trailing blanks, tabs and carriage returns (a line read
// from a file written on Windows keeps its '\r').
constexpr std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r";
  while (!s.empty() && kBlank.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && kBlank.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

// Letters, digits and _ . $ # only, not empty: the names this system ever
// splices into a statement (schema-qualified with dots).
constexpr bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '$' || c == '#';
    if (!ok) return false;
  }
  return true;
}

// A double-quoted identifier with inner double quotes doubled, so that any
// name stays one identifier.
inline std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace db
