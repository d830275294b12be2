/*
 * Turns what a user types into one filter-row cell into a comparison and applies it to cell
 * values. The CellFilter constructor parses the text once: it first tries an operator or an "a..b"
 * range for number and date columns, and otherwise keeps the folded text for an equal, prefix or
 * contains test. Matches then compares each row's stored value numerically, or its shown text and
 * code after FoldText, so both sides are folded the same way. Dates compare as day counts, with
 * the upper end of a date bound pushed to the last instant of that day.
 */
#include "platform/widgets/grid_filter.h"

#include "platform/ui/catalogue.h"

#include <cmath>

namespace widgets {

namespace {

// Base letters of U+00C0..U+00FF (UTF-8 C3 80..C3 BF), lower case; 0 keeps
// the character as it is.
constexpr char kLatin1Base[64] = {
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // C0-CF
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   0,   'u', 'u', 'u', 'u', 'y', 0,   0,    // D0-DF
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // E0-EF
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   0,   'u', 'u', 'u', 'u', 'y', 0,   'y',  // F0-FF
};

// The last instant of a day, as a fraction of days.
constexpr double kDayEnd = 1.0 - 1e-7;

std::string Trimmed(const QString& s) { return s.trimmed().toStdString(); }

// "1.234,56" or "10,5" or "10.5" (English: "1,234.56").
std::optional<double> ParseNumber(QString t) {
  // A blank or unparsable entry, or an infinite result, yields no number, so the caller treats the
  // text as something other than a condition.
  t = ui::NumberForParsing(t);
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<double> ParseBound(const QString& t, FilterKind kind) {
  if (kind == FilterKind::Date) {
    // A date bound becomes its day count, the same scale NumberOf uses for stored dates, so the
    // two compare directly.
    const auto d = db::DateTime::ParseBrazilian(t.trimmed().toStdString());
    if (!d) return std::nullopt;
    return d->days;
  }
  return ParseNumber(t);
}

std::optional<double> NumberOf(const db::Variant& v) {
  if (v.IsNull()) return std::nullopt;
  if (const auto* d = v.date()) return d->days;
  if (const auto* i = v.integer()) return static_cast<double>(*i);
  if (const auto* r = v.real()) return *r;
  return std::nullopt;
}

}  // namespace

std::string FoldText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only a two-byte sequence led by 0xC3 is looked up in the table; all other bytes above 0x7F
    // pass through unchanged, and ASCII upper case is lowered.
    if (c == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0xBF && kLatin1Base[next - 0x80] != 0) {
        out.push_back(kLatin1Base[next - 0x80]);
        ++i;
        continue;
      }
    }
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
  }
  return out;
}

CellFilter::CellFilter(const QString& typed, FilterKind kind) {
  const QString t = typed.trimmed();
  // Blank or all-space input leaves the filter empty, and it then matches every row.
  if (t.isEmpty()) return;
  empty_ = false;
  if (kind == FilterKind::Number || kind == FilterKind::Date) {
    // Longest operators first.
    static const char* const ops[] = {">=", "<=", "<>", ">", "<", "="};
    // ">=" and "<>" are tried before ">" and "<", so ">=5" is not read as ">" followed by "=5".
    for (const char* op : ops) {
      const QString o = QString::fromLatin1(op);
      if (!t.startsWith(o)) continue;
      const auto v = ParseBound(t.mid(o.size()), kind);
      // When the text after the operator does not parse (">abc"), the loop stops and the text goes
      // on to the ".." test and then to the text tests.
      if (!v) break;
      // A date bound is the whole day.
      const double end = kind == FilterKind::Date ? *v + kDayEnd : *v;
      op_ = Op::Range;
      if (o == ">=" || o == "=") low_ = v;
      if (o == ">") low_ = end;
      if (o == "<=" || o == "=") high_ = end;
      if (o == "<") high_ = v;
      // For ">5", low_ is 5 and low_open_ is set, so Matches rejects a stored 5.
      low_open_ = o == ">";
      high_open_ = o == "<";
      if (o == "<>") {
        op_ = Op::NotEqual;
        low_ = v;
        high_ = end;
      }
      return;
    }
    const auto dots = t.indexOf(QStringLiteral(".."));
    if (dots >= 0) {
      const QString a = t.left(dots).trimmed();
      const QString b = t.mid(dots + 2).trimmed();
      const auto lo = ParseBound(a, kind);
      const auto hi = ParseBound(b, kind);
      // Either end may be blank but not both: "..10" gives only high_ = 10, while ".." or "x..10"
      // falls through to the text tests.
      if ((a.isEmpty() || lo) && (b.isEmpty() || hi) && (lo || hi)) {
        op_ = Op::Range;
        low_ = lo;
        if (hi) high_ = kind == FilterKind::Date ? *hi + kDayEnd : *hi;
        return;
      }
    }
  }
  text_ = FoldText(Trimmed(t));
  if (kind == FilterKind::Exact) {
    op_ = Op::Equal;
    // A lone "*" stays an exact match on "*"; "8471*" becomes a prefix test on "8471".
    if (text_.size() > 1 && text_.back() == '*') {
      op_ = Op::Prefix;
      text_.pop_back();
    }
  } else if (kind == FilterKind::Date) {
    // A whole date is that day; anything else is looked for in the text.
    if (const auto d = db::DateTime::ParseBrazilian(Trimmed(t))) {
      op_ = Op::Range;
      low_ = d->days;
      high_ = d->days + kDayEnd;
    }
  } else if (kind == FilterKind::Number) {
    // A plain number such as "10" becomes the range 10..10, replacing the text test set up above.
    if (const auto v = ParseNumber(t)) {
      op_ = Op::Range;
      low_ = high_ = v;
    }
  }
}

bool CellFilter::Matches(const db::Variant& value, std::string_view shown, std::string_view code) const {
  if (empty_) return true;
  switch (op_) {
    case Op::Range:
    case Op::NotEqual: {
      const auto n = NumberOf(value);
      // A null or non-numeric stored value never satisfies a numeric condition.
      if (!n) return false;
      // Rates read back from the database are not always exact binaries.
      constexpr double eps = 1e-9;
      // NotEqual always has both bounds set by the constructor, so the value must lie outside that
      // span, widened by eps.
      if (op_ == Op::NotEqual) return *n < *low_ - eps || *n > *high_ + eps;
      if (low_ && (low_open_ ? *n <= *low_ + eps : *n < *low_ - eps)) return false;
      if (high_ && (high_open_ ? *n >= *high_ - eps : *n > *high_ + eps)) return false;
      return true;
    }
    case Op::Equal:
      return FoldText(shown) == text_ || (!code.empty() && FoldText(code) == text_);
    case Op::Prefix:
      return FoldText(shown).starts_with(text_) || (!code.empty() && FoldText(code).starts_with(text_));
    case Op::Contains:
      // Contains looks only at the shown text, never at the code.
      return FoldText(shown).find(text_) != std::string::npos;
  }
  return false;
}

}  // namespace widgets
