#pragma once
// TAB-separated text, as the command-line tool prints result sets and the
// scripted sessions print grids and datasets: a TAB, newline, carriage
// return or backslash inside a field is escaped (\t \n \r \\), so every row
// stays on one line and no field splits.
#include <string>
#include <string_view>

namespace db {

// Appends `text` to `out`, escaped.
void AppendTsvField(std::string& out, std::string_view text);
// `text` escaped.
std::string TsvField(std::string_view text);

}  // namespace db
