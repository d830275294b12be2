/*
 * Escapes field text for TAB-separated output; TsvField wraps AppendTsvField.
 */
#include "platform/db/tsv.h"

namespace db {

void AppendTsvField(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // Doubled so a literal backslash followed by t stays distinct from an escaped TAB.
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

std::string TsvField(std::string_view text) {
  std::string out;
  AppendTsvField(out, text);
  return out;
}

}  // namespace db
