#pragma once
// UTF-8 helpers for the Oracle-semantics text functions.
#include <cstddef>
#include <string>
#include <string_view>

namespace db::sqlite {

// Characters in a UTF-8 text (continuation bytes not counted).
std::size_t Utf8Length(std::string_view s);
// Byte offset of character `index` (the size when past the end).
std::size_t Utf8Offset(std::string_view s, std::size_t index);
// Upper- or lower-case folding of Latin (with accented letters), Greek and
// Cyrillic letters; everything else is copied as it is.
std::string FoldCase(std::string_view s, bool upper);
// The same folding for one character.
char32_t UpperCp(char32_t c);
char32_t LowerCp(char32_t c);
// Decodes the character at s[i] and moves i past it; a malformed byte
// stands for itself.
char32_t Utf8Decode(std::string_view s, std::size_t& i);
void Utf8Encode(std::string& out, char32_t c);

}  // namespace db::sqlite
