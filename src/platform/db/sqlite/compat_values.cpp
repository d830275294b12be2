// Reading and returning values in the ora_* functions: Oracle's NULL for
// empty text, dates as canonical text, NUMBER as exact integers or doubles
// kept to 15 significant digits.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/db/errors.h"
#include "platform/db/sqlite/compat_internal.h"

namespace db::sqlite {

// Failure throws DatabaseError naming the function and quoting SQLite's message; the deterministic
// and innocuous flags allow its use in index expressions.
void RegisterPure(sqlite3* db, const char* name, int args, SqlFn fn) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(db, name, args, flags, nullptr, fn, nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    throw DatabaseError(std::string("cannot install compatibility function ") + name + ": " +
                        sqlite3_errmsg(db));
}

// Zero-length text counts as NULL just as SQL NULL does.
bool IsNullish(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

std::string_view TextOf(sqlite3_value* v) {
  // Text is read before its byte count so the count fits the UTF-8 form; a NULL value gives a null
  // pointer and so an empty view.
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void ResultText(sqlite3_context* ctx, std::string_view s) {
  // Empty text goes back as NULL; SQLITE_TRANSIENT makes SQLite copy the bytes, so s may be a
  // temporary.
  if (s.empty()) {
    sqlite3_result_null(ctx);
  } else {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
}

void ResultError(sqlite3_context* ctx, const char* oracle_message) {
  // The -1 length lets SQLite read the message up to its terminating NUL.
  sqlite3_result_error(ctx, oracle_message, -1);
}

std::optional<DateTime> DateOfText(std::string_view t) {
  // The length test runs first, so t[4] and t[7] are in range; only 10- or 19-character text
  // reaches the parser.
  if ((t.size() != 19 && t.size() != 10) || t[4] != '-' || t[7] != '-') return std::nullopt;
  return DateTime::ParseCanonical(t);
}

std::optional<DateTime> DateOf(sqlite3_value* v) {
  // Numbers are never read as dates.
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  return DateOfText(TextOf(v));
}

void ResultDate(sqlite3_context* ctx, DateTime d) {
  const std::string s = d.RoundedToSecond().ToCanonical();
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool ParseNumber(std::string_view s, Number& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  std::int64_t i = 0;
  // An int64 that fills the whole text stays exact; overflow, a point or an exponent falls through
  // to double, e.g. '1e3' gives 1000.0.
  auto ri = std::from_chars(s.data(), end, i);
  if (ri.ec == std::errc() && ri.ptr == end) {
    out = Number{true, i, 0};
    return true;
  }
  // Oracle accepts ".5" and "5."; from_chars wants a digit first.
  std::string text(s);
  if (text[0] == '.' || (text.size() > 1 && text[0] == '-' && text[1] == '.'))
    text.insert(text[0] == '-' ? 1 : 0, "0");
  double d = 0;
  auto rd = std::from_chars(text.data(), text.data() + text.size(), d);
  // Trailing characters, a failed conversion, or an infinite or NaN result reject the text.
  if (rd.ec != std::errc() || rd.ptr != text.data() + text.size() || !std::isfinite(d)) return false;
  out = Number{false, 0, d};
  return true;
}

bool NumberOfValue(sqlite3_value* v, Number& out) {
  // NULL and blobs are not numbers.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out = Number{true, sqlite3_value_int64(v), 0}; return true;
    case SQLITE_FLOAT: out = Number{false, 0, sqlite3_value_double(v)}; return true;
    case SQLITE_TEXT: return ParseNumber(TextOf(v), out);
    default: return false;
  }
}

double Decimal15(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Keeps 15 significant digits: 0.30000000000000004 has magnitude -1, so shift is 15, and x*1e15
  // rounds to 3e14, giving 0.3. Magnitudes below -8 or above 36 pass unchanged.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  const int shift = 14 - magnitude;  // digits kept after the point
  if (shift > 22 || shift < -22) return x;
  if (shift >= 0) return std::nearbyint(x * kPow10[shift]) / kPow10[shift];
  return std::nearbyint(x / kPow10[-shift]) * kPow10[-shift];
}

void ResultReal(sqlite3_context* ctx, double x) {
  x = Decimal15(x);
  // Integral values under 2^53, where a double holds every integer exactly, return as integers:
  // 2.0 becomes 2.
  if (std::trunc(x) == x && std::fabs(x) < 9007199254740992.0) {
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(x));
  } else {
    sqlite3_result_double(ctx, x);
  }
}

void ResultNumber(sqlite3_context* ctx, const Number& n) {
  if (n.is_int) {
    sqlite3_result_int64(ctx, n.i);
  } else {
    ResultReal(ctx, n.d);
  }
}

std::string NumberText(const Number& n) {
  if (n.is_int) return std::to_string(n.i);
  std::string s = Variant::FormatNumber(Decimal15(n.d));
  // '0.5' becomes '.5' and '-0.5' becomes '-.5'.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

}  // namespace db::sqlite
