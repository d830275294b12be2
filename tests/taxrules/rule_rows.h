#pragma once
// Rules written straight into the host database by the editor's tests, as
// plain SQL (outside the driver under test).
#include <string>
#include <utility>
#include <vector>

#include "platform/db/text.h"
#include "platform/db/variant.h"
#include "taxrules/tax_table.h"

namespace taxtest {

using Values = std::vector<std::pair<const char*, db::Variant>>;

// A date from dd/mm/yyyy; null for nullptr.
inline db::Variant Data(const char* ddmmyyyy) {
  if (ddmmyyyy == nullptr) return {};
  return *db::DateTime::ParseBrazilian(ddmmyyyy);
}

// `v` as a SQL literal: null, a quoted canonical date or text, a number.
inline std::string Literal(const db::Variant& v) {
  if (v.IsNull()) return "null";
  if (const db::DateTime* d = v.date()) return "'" + d->ToCanonical() + "'";
  if (const std::string* t = v.text()) {
    std::string out = "'";
    for (char c : *t) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }
  return v.AsString();
}

// The insert of one rule of `tax` with these columns and values.
inline std::string InsertRule(taxrules::Tax tax, const Values& values) {
  std::string cols, vals;
  for (const auto& [col, v] : values) {
    cols += std::string(cols.empty() ? "" : ", ") + col;
    vals += (vals.empty() ? "" : ", ") + Literal(v);
  }
  return "insert into \"" + db::AsciiUpper(taxrules::Profile(tax).table) + "\" (" + cols +
         ") values (" + vals + ")";
}

}  // namespace taxtest
