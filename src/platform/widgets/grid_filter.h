#pragma once
// One cell of a grid's filter row, as a Brazilian user types it.
//
//   Text columns: the shown text contains the typed text, case and accents
//   ignored ("sao" finds "São Paulo").
//   Code columns (upper-case, drop-down and whole-number columns): the shown
//   text (or the stored code) equals the typed text, case and accents
//   ignored; a trailing "*" matches a prefix ("8471*").
//   Dates and numbers: "= v", "<> v", "> v", ">= v", "< v", "<= v" or the
//   range "a..b" (both ends included, either end may be left out); dates
//   dd/mm/yyyy, numbers with a decimal comma ("10,5"). Text that is no
//   condition is looked for in the shown text ("/2025").
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/variant.h"

namespace widgets {

// Lower case without accents, for UTF-8 text (Latin-1 letters folded to
// their base letter, other bytes as they are).
std::string FoldText(std::string_view text);

enum class FilterKind { Contains, Exact, Number, Date };

class CellFilter {
 public:
  CellFilter() = default;
  CellFilter(const QString& typed, FilterKind kind);

  bool Empty() const { return empty_; }
  // False when only the stored value is compared (dates, numbers).
  bool NeedsText() const { return op_ != Op::Range && op_ != Op::NotEqual; }
  // `value` is the stored cell, `shown` its text as the grid shows it and
  // `code` the stored value as text (codes of drop-down lists).
  bool Matches(const db::Variant& value, std::string_view shown, std::string_view code) const;

 private:
  enum class Op { Contains, Equal, Prefix, Range, NotEqual };
  bool empty_ = true;
  Op op_ = Op::Contains;
  std::string text_;  // folded
  std::optional<double> low_, high_;
  bool low_open_ = false, high_open_ = false;  // strict bounds
};

}  // namespace widgets
