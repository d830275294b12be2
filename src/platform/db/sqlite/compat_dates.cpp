// Oracle's date functions and conversions with the common masks:
//   TO_CHAR(date | number [, mask]), TO_DATE(text [, mask]), ROUND(date),
//   ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN, EXTRACT(YEAR|MONTH|DAY FROM d).
// Names of months and days are those of a Brazilian-Portuguese session; the
// default date mask is that territory's (DD/MM/RR).
#include <array>
#include <cmath>
#include <string>

#include "platform/db/sqlite/compat_internal.h"
#include "platform/db/sqlite/text_fold.h"
#include "platform/db/text.h"

namespace db::sqlite {
namespace {

// Used by TO_CHAR for dates and by TO_DATE whenever no mask is given.
constexpr std::string_view kDefaultMask = "DD/MM/RR";

// ASCII only: masks and digits never depend on the process locale.
constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
// Checks the ASCII range only, so other digit characters never count as digits.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Indexed by month - 1. The names are UTF-8, so MARÇO takes more bytes than characters.
constexpr std::array<std::string_view, 12> kMonths = {
    "JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
    "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
constexpr std::array<std::string_view, 12> kMon = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                                   "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Used only when parsing, so TO_DATE also accepts English month abbreviations.
constexpr std::array<std::string_view, 12> kMonEnglish = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Sunday first.
constexpr std::array<std::string_view, 7> kDays = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA",
                                                   "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA",
                                                   "SÁBADO"};
// Indexed by the same weekday number as kDays.
constexpr std::array<std::string_view, 7> kDy = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

struct Parts {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};

Parts PartsOf(DateTime t) {
  Parts p;
  // Rounds to the second first, so a fraction of a second can carry into the next minute before
  // the parts are split.
  t.RoundedToSecond().ToParts(p.y, p.mo, p.d, p.h, p.mi, p.s);
  return p;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Expects m between 1 and 12; callers validate the month first.
int DaysIn(int y, int m) {
  static constexpr int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : k[m - 1];
}

bool StartsWith(std::string_view s, std::size_t at, std::string_view upper_word) {
  // Compares ASCII-upper-cased text against a word that is already upper case. Non-ASCII bytes
  // must match exactly.
  if (s.size() - at < upper_word.size()) return false;
  for (std::size_t k = 0; k < upper_word.size(); ++k)
    if (AsciiUpper(s[at + k]) != upper_word[k]) return false;
  return true;
}

// Name in the case the mask element is written in: MON -> JAN, Mon -> Jan,
// mon -> jan (ASCII letters; accented capitals stay as they are).
std::string Cased(std::string_view name, std::string_view element) {
  // The first two characters of the element decide the casing. "Month" makes JANEIRO into Janeiro,
  // "month" makes it janeiro, and "MONTH" leaves it upper case.
  const bool all_upper = IsAsciiUpper(element[0]) &&
                         (element.size() < 2 || IsAsciiUpper(element[1]));
  const bool first_upper = IsAsciiUpper(element[0]);
  std::string out(name);
  if (all_upper) return out;
  for (std::size_t k = first_upper ? 1 : 0; k < out.size(); ++k)
    out[k] = static_cast<char>(AsciiLower(out[k]));
  // "MARÇO" lower-cased keeps its capital Ç: fold the two-byte letters too.
  for (std::size_t k = 0; k + 1 < out.size(); ++k) {
    // In UTF-8, Latin-1 capitals are 0xC3 followed by 0x80 to 0x9E. Adding 0x20 gives the
    // lower-case letter (Ç becomes ç), and 0x97 is skipped because it is ×, not a letter. The
    // first character is left alone when it should stay upper case.
    if (static_cast<unsigned char>(out[k]) == 0xC3 && (k > 0 || !first_upper)) {
      const auto b = static_cast<unsigned char>(out[k + 1]);
      if (b >= 0x80 && b <= 0x9E && b != 0x97) out[k + 1] = static_cast<char>(b + 0x20);
    }
  }
  return out;
}

std::string Padded(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Formats a date with an Oracle date mask; false for an element it does
// not know (ORA-01821).
bool FormatDate(DateTime t, std::string_view mask, std::string& out) {
  const Parts p = PartsOf(t);
  // Adding 7 keeps the remainder non-negative for negative day counts. The result indexes kDays
  // from 0.
  const int weekday = static_cast<int>(((static_cast<long long>(std::floor(t.days)) % 7) + 7 + 6) % 7);
  // Each FM toggles the setting, so a second FM turns padding back on.
  bool fm = false;
  auto num = [&](int v, int width) { out += fm ? std::to_string(v) : Padded(v, width); };
  // Names are padded to the longest one unless FM is on.
  auto name = [&](std::string_view n, std::string_view element, std::size_t width) {
    out += Cased(n, element);
    if (!fm)
      for (std::size_t k = Utf8Length(n); k < width; ++k) out += ' ';
  };
  std::size_t i = 0;
  while (i < mask.size()) {
    const char c = mask[i];
    auto at = [&](std::string_view w) { return StartsWith(mask, i, w); };
    // The rest of the mask from here. It is used only to decide the casing of names.
    std::string_view element = mask.substr(i);
    if (c == '"') {
      const std::size_t end = mask.find('"', i + 1);
      // An unterminated quoted literal makes the whole mask invalid.
      if (end == std::string_view::npos) return false;
      out += mask.substr(i + 1, end - i - 1);
      i = end + 1;
    } else if (std::string_view("-/,.;: ").find(c) != std::string_view::npos) {
      out += c;
      ++i;
    } else if (at("FM")) {
      fm = !fm;
      i += 2;
    } else if (at("YYYY") || at("RRRR")) {
      num(p.y, 4);
      i += 4;
    } else if (at("YYY")) {
      // YYY and YY are always zero-padded, whether FM is on or not.
      out += Padded(p.y % 1000, 3);
      i += 3;
    } else if (at("YY") || at("RR")) {
      out += Padded(p.y % 100, 2);
      i += 2;
    } else if (at("MONTH")) {
      name(kMonths[static_cast<std::size_t>(p.mo - 1)], element, 9);
      i += 5;
    } else if (at("MON")) {
      // The three-letter forms get no padding, since all of them have the same length.
      out += Cased(kMon[static_cast<std::size_t>(p.mo - 1)], element);
      i += 3;
    } else if (at("MM")) {
      num(p.mo, 2);
      i += 2;
    } else if (at("MI")) {
      num(p.mi, 2);
      i += 2;
    } else if (at("DDD")) {
      int doy = p.d;
      // Adds the lengths of the months before this one: March 1 of a leap year gives 31 + 29 + 1 =
      // 61.
      for (int m = 1; m < p.mo; ++m) doy += DaysIn(p.y, m);
      num(doy, 3);
      i += 3;
    } else if (at("DAY")) {
      name(kDays[static_cast<std::size_t>(weekday)], element, 13);
      i += 3;
    } else if (at("DY")) {
      out += Cased(kDy[static_cast<std::size_t>(weekday)], element);
      i += 2;
    } else if (at("DD")) {
      num(p.d, 2);
      i += 2;
    } else if (at("D")) {
      // D counts Sunday as 1.
      out += std::to_string(weekday + 1);
      i += 1;
    } else if (at("HH24")) {
      num(p.h, 2);
      i += 4;
    } else if (at("HH12") || at("HH")) {
      // Hour 0 shows as 12 and hour 13 as 1.
      num(p.h % 12 == 0 ? 12 : p.h % 12, 2);
      i += at("HH12") ? 4 : 2;
    } else if (at("SSSSS")) {
      // Seconds since midnight, without padding.
      out += std::to_string(p.h * 3600 + p.mi * 60 + p.s);
      i += 5;
    } else if (at("SS")) {
      num(p.s, 2);
      i += 2;
    } else if (at("AM") || at("PM")) {
      // Always upper case, whatever the case of the element.
      out += p.h < 12 ? "AM" : "PM";
      i += 2;
    } else if (at("Q")) {
      // Month 5 gives (5 - 1) / 3 + 1 = 2.
      out += std::to_string((p.mo - 1) / 3 + 1);
      i += 1;
    } else {
      // Any unknown character ends formatting, and the caller reports ORA-01821.
      return false;
    }
  }
  return true;
}

// Parses text with an Oracle date mask, as TO_DATE does. On failure `error`
// holds the Oracle message.
bool ParseDate(std::string_view text, std::string_view mask, DateTime& result, const char*& error) {
  Parts p;
  // Fields missing from the mask take the year and month of DateTime::Now(), day 1 and midnight.
  const Parts now = PartsOf(DateTime::Now());
  p.y = now.y;
  p.mo = now.mo;
  p.d = 1;
  bool pm = false, twelve = false;
  std::size_t i = 0, k = 0;
  auto skip_text_separators = [&] {
    while (k < text.size() && std::string_view("-/,.;: ").find(text[k]) != std::string_view::npos) ++k;
  };
  auto read = [&](int max_digits, int& v) {
    if (k >= text.size()) {
      error = "ORA-01840: input value not long enough for date format";
      return false;
    }
    int n = 0, got = 0;
    // Reads up to max_digits digits but accepts fewer, so DD reads "5" from "5/3".
    while (k < text.size() && got < max_digits && IsDigit(text[k])) {
      n = n * 10 + (text[k] - '0');
      ++k;
      ++got;
    }
    if (got == 0) {
      error = "ORA-01858: a non-numeric character was found where a numeric was expected";
      return false;
    }
    v = n;
    return true;
  };
  while (i < mask.size()) {
    auto at = [&](std::string_view w) { return StartsWith(mask, i, w); };
    const char c = mask[i];
    if (std::string_view("-/,.;: ").find(c) != std::string_view::npos) {
      ++i;
      // A separator in the mask does not require one in the text, so digits may run together when
      // each field is fully filled.
      skip_text_separators();
      continue;
    }
    if (c == '"') {
      const std::size_t end = mask.find('"', i + 1);
      // An unterminated quote ends mask processing; any text still left then fails the check
      // below.
      if (end == std::string_view::npos) break;
      const std::string_view lit = mask.substr(i + 1, end - i - 1);
      // Literals must match exactly, case included.
      if (text.substr(k, lit.size()) != lit) {
        error = "ORA-01861: literal does not match format string";
        return false;
      }
      k += lit.size();
      i = end + 1;
      continue;
    }
    // FM and FX are accepted but have no effect when parsing.
    if (at("FM") || at("FX")) {
      i += 2;
      continue;
    }
    if (at("YYYY") || at("RRRR")) {
      const std::size_t start = k;
      if (!read(4, p.y)) return false;
      // With only one or two digits, RRRR uses the same window as RR: 49 gives 2049 and 50 gives
      // 1950.
      if (at("RRRR") && k - start <= 2) p.y += p.y < 50 ? 2000 : 1900;
      i += 4;
    } else if (at("YY") || at("RR")) {
      const bool rr = at("RR");
      if (!read(2, p.y)) return false;
      // YY takes the century of the current year. RR maps 00 to 49 into the 2000s and 50 to 99
      // into the 1900s.
      p.y += rr ? (p.y < 50 ? 2000 : 1900) : (now.y / 100) * 100;
      i += 2;
    } else if (at("MONTH") || at("MON")) {
      bool found = false;
      for (int m = 0; m < 12 && !found; ++m) {
        // Within each month the full name is tried before the abbreviations, so MAIO is not
        // consumed as MAI with a leftover O. The months are tried in calendar order, and the first
        // match wins.
        for (std::string_view n : {kMonths[static_cast<std::size_t>(m)], kMon[static_cast<std::size_t>(m)],
                                   kMonEnglish[static_cast<std::size_t>(m)]}) {
          if (StartsWith(text, k, n)) {
            p.mo = m + 1;
            k += n.size();
            found = true;
            break;
          }
        }
      }
      if (!found) {
        error = "ORA-01843: not a valid month";
        return false;
      }
      i += at("MONTH") ? 5 : 3;
    } else if (at("MM")) {
      if (!read(2, p.mo)) return false;
      i += 2;
    } else if (at("MI")) {
      if (!read(2, p.mi)) return false;
      i += 2;
    } else if (at("DD")) {
      if (!read(2, p.d)) return false;
      i += 2;
    } else if (at("HH24")) {
      if (!read(2, p.h)) return false;
      i += 4;
    } else if (at("HH12") || at("HH")) {
      if (!read(2, p.h)) return false;
      twelve = true;
      i += at("HH12") ? 4 : 2;
    } else if (at("SS")) {
      if (!read(2, p.s)) return false;
      i += 2;
    } else if (at("AM") || at("PM")) {
      // StartsWith upper-cases the text, so "pm" is accepted. Exactly two characters are consumed.
      if (StartsWith(text, k, "PM")) pm = true;
      if (!StartsWith(text, k, "PM") && !StartsWith(text, k, "AM")) {
        error = "ORA-01855: AM/A.M. or PM/P.M. required";
        return false;
      }
      k += 2;
      i += 2;
    } else {
      error = "ORA-01821: date format not recognized";
      return false;
    }
  }
  // Trailing separators are allowed. Any other leftover text is an error.
  skip_text_separators();
  if (k < text.size()) {
    error = "ORA-01830: date format picture ends before converting entire input string";
    return false;
  }
  if (twelve) {
    if (p.h < 1 || p.h > 12) {
      error = "ORA-01849: hour must be between 1 and 12";
      return false;
    }
    // 12 AM becomes 0, 12 PM becomes 12, and 3 PM becomes 15.
    p.h = p.h % 12 + (pm ? 12 : 0);
  }
  // The month is checked before the day, because DaysIn needs a valid month.
  if (p.mo < 1 || p.mo > 12) {
    error = "ORA-01843: not a valid month";
    return false;
  }
  // Only years 1 to 9999 are accepted, although the message keeps Oracle's wording.
  if (p.y < 1 || p.y > 9999) {
    error = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
    return false;
  }
  // The day is checked against the parsed year and month, so 29 February passes only in leap
  // years.
  if (p.d < 1 || p.d > DaysIn(p.y, p.mo)) {
    error = "ORA-01847: day of month must be between 1 and last day of month";
    return false;
  }
  if (p.h > 23) {
    error = "ORA-01850: hour must be between 0 and 23";
    return false;
  }
  if (p.mi > 59) {
    error = "ORA-01851: minutes must be between 0 and 59";
    return false;
  }
  if (p.s > 59) {
    error = "ORA-01852: seconds must be between 0 and 59";
    return false;
  }
  result = DateTime::FromParts(p.y, p.mo, p.d, p.h, p.mi, p.s);
  return true;
}

// Oracle's number mask: 9 and 0 digits, ',' / G group separators, '.' / D
// decimal point (G and D are '.' and ',' in a Brazilian session), FM.
bool FormatNumber(double v, std::string_view mask, std::string& out) {
  bool fm = false;
  // FM is recognized only as a prefix of the mask.
  if (mask.size() >= 2 && (mask[0] == 'F' || mask[0] == 'f') && (mask[1] == 'M' || mask[1] == 'm')) {
    fm = true;
    mask.remove_prefix(2);
  }
  // The first '.', 'D' or 'd' splits the mask. Everything after it may only be 9 or 0.
  std::size_t point = mask.find_first_of(".Dd");
  const std::string_view int_mask = mask.substr(0, point);
  const std::string_view frac_mask = point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);
  int frac_digits = 0;
  for (char c : frac_mask) {
    if (c == '9' || c == '0') {
      ++frac_digits;
    } else {
      return false;
    }
  }
  int int_positions = 0;
  // From the first '0' of the integer mask onward, every digit position prints a digit even when
  // the value has none there.
  std::size_t first_zero = int_mask.size();
  for (std::size_t k = 0; k < int_mask.size(); ++k) {
    const char c = int_mask[k];
    if (c == '9' || c == '0') {
      ++int_positions;
      if (c == '0' && first_zero == int_mask.size()) first_zero = k;
    } else if (c != ',' && c != 'G' && c != 'g') {
      return false;
    }
  }
  const bool negative = v < 0;
  // Scales to an integer of all the shown digits. -3.14159 with two decimals becomes 314, so all
  // is "314", int_digits is "3" and frac is "14".
  const double scaled = std::round(Decimal15(std::fabs(v) * std::pow(10.0, frac_digits)));
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", scaled);
  std::string all(digits);
  while (static_cast<int>(all.size()) <= frac_digits) all.insert(all.begin(), '0');
  std::string int_digits = all.substr(0, all.size() - static_cast<std::size_t>(frac_digits));
  const std::string frac = all.substr(all.size() - static_cast<std::size_t>(frac_digits));
  // A zero integer part is dropped here, and the mask rules below decide whether a 0 appears.
  if (int_digits == "0") int_digits.clear();
  if (static_cast<int>(int_digits.size()) > int_positions) {
    // Too many integer digits fill the result with '#', one per mask character plus one for the
    // sign: 1234 with "999" gives "####".
    out.assign(mask.size() + 1, '#');
    return true;
  }
  // Integer part, right to left over the mask.
  std::string int_out;
  int next = static_cast<int>(int_digits.size()) - 1;
  bool any = false;
  for (std::size_t k = int_mask.size(); k-- > 0;) {
    const char c = int_mask[k];
    if (c == '9' || c == '0') {
      if (next >= 0) {
        int_out.insert(int_out.begin(), int_digits[static_cast<std::size_t>(next--)]);
        any = true;
      } else if (k >= first_zero || (frac_digits == 0 && !any && k == int_mask.find_last_of("90"))) {
        int_out.insert(int_out.begin(), '0');
        any = true;
      } else {
        int_out.insert(int_out.begin(), ' ');
      }
    } else {
      const bool digit_left = next >= 0 || k > first_zero;
      // A group mark prints only when a digit stands to its left. ',' stays ',' and G prints '.',
      // so 1234.5 with "9G999D99" gives " 1.234,50".
      int_out.insert(int_out.begin(), digit_left ? (c == ',' ? ',' : '.') : ' ');
    }
  }
  std::string frac_out = frac;
  if (fm) {
    // FM drops trailing zeros that stand on 9 positions.
    std::size_t keep = frac_out.size();
    while (keep > 0 && frac_mask[keep - 1] == '9' && frac_out[keep - 1] == '0') --keep;
    frac_out.resize(keep);
  }
  // The leading blanks are split off so the sign sits right before the first digit: -5 with "999"
  // gives "  -5".
  const std::size_t lead = int_out.find_first_not_of(' ');
  std::string body = lead == std::string::npos ? std::string() : int_out.substr(lead);
  const std::string pad = lead == std::string::npos ? int_out : int_out.substr(0, lead);
  // Positive values keep a blank sign slot unless FM is on.
  std::string sign = negative ? "-" : (fm ? "" : " ");
  out = (fm ? "" : pad) + sign + body;
  // A mask written with '.' prints '.', and one written with D prints ','.
  if (point != std::string_view::npos) out += (mask[point] == '.' ? "." : ",") + frac_out;
  return true;
}

void ToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  const bool has_mask = argc > 1 && !IsNullish(argv[1]);
  // An explicit null mask gives NULL, just as a null value does.
  if (argc > 1 && !has_mask) return sqlite3_result_null(ctx);
  std::string out;
  // Anything DateOf recognizes is formatted as a date, even when the mask looks numeric.
  if (auto d = DateOf(argv[0])) {
    if (!FormatDate(*d, has_mask ? TextOf(argv[1]) : kDefaultMask, out))
      return ResultError(ctx, "ORA-01821: date format not recognized");
    return ResultText(ctx, out);
  }
  const int type = sqlite3_value_type(argv[0]);
  // Text without a mask is returned unchanged, and numbers without a mask go through NumberText.
  if (!has_mask && type == SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  Number n;
  if (!NumberOfValue(argv[0], n)) return InvalidNumber(ctx);
  if (!has_mask) return ResultText(ctx, NumberText(n));
  if (!FormatNumber(n.Real(), TextOf(argv[1]), out))
    return ResultError(ctx, "ORA-01481: invalid number format model");
  ResultText(ctx, out);
}

void ToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullish(argv[0]) || (argc > 1 && IsNullish(argv[1]))) return sqlite3_result_null(ctx);
  // With a single argument, a value that is already a date is returned as is. Everything else is
  // parsed with the DD/MM/RR default.
  if (auto d = DateOf(argv[0]); d && argc == 1) return ResultDate(ctx, *d);
  const std::string_view mask = argc > 1 ? TextOf(argv[1]) : kDefaultMask;
  DateTime result;
  const char* error = nullptr;
  if (!ParseDate(TextOf(argv[0]), mask, result, error)) return ResultError(ctx, error);
  ResultDate(ctx, result);
}

// On null it sets a NULL result, and on a non-date it sets an error. Either way it returns false,
// so callers simply return.
bool DateArg(sqlite3_context* ctx, sqlite3_value* v, DateTime& out) {
  if (IsNullish(v)) {
    sqlite3_result_null(ctx);
    return false;
  }
  auto d = DateOf(v);
  if (!d) {
    ResultError(ctx, "ORA-01858: a non-numeric character was found where a numeric was expected");
    return false;
  }
  out = *d;
  return true;
}

DateTime WithParts(const Parts& p) { return DateTime::FromParts(p.y, p.mo, p.d, p.h, p.mi, p.s); }

void AddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
  DateTime d;
  if (!DateArg(ctx, argv[0], d)) return;
  Number n;
  if (IsNullish(argv[1])) return sqlite3_result_null(ctx);
  if (!NumberOfValue(argv[1], n)) return InvalidNumber(ctx);
  Parts p = PartsOf(d);
  const bool last = p.d == DaysIn(p.y, p.mo);
  // The month offset is truncated toward zero, so 1.9 adds one month. The time of day carries
  // through unchanged.
  const long long total = static_cast<long long>(p.y) * 12 + (p.mo - 1) + static_cast<long long>(std::trunc(n.Real()));
  p.y = static_cast<int>(total / 12);
  p.mo = static_cast<int>(total % 12) + 1;
  if (p.y < 1 || p.y > 9999) return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
  // A month end stays a month end: January 31 plus one month gives the end of February, and
  // February 28 of a common year plus one gives March 31. Other days are clamped to the new
  // month's length.
  p.d = last ? DaysIn(p.y, p.mo) : std::min(p.d, DaysIn(p.y, p.mo));
  ResultDate(ctx, WithParts(p));
}

void LastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
  DateTime d;
  if (!DateArg(ctx, argv[0], d)) return;
  Parts p = PartsOf(d);
  // Keeps the time of day.
  p.d = DaysIn(p.y, p.mo);
  ResultDate(ctx, WithParts(p));
}

// Whole months when the days of the month agree or both are month ends;
// otherwise the rest counts in 31-day months, time of day included.
void MonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
  DateTime a, b;
  if (!DateArg(ctx, argv[0], a) || !DateArg(ctx, argv[1], b)) return;
  const Parts pa = PartsOf(a), pb = PartsOf(b);
  const int months = (pa.y - pb.y) * 12 + (pa.mo - pb.mo);
  // Both dates falling on month ends, such as March 31 and February 28 of a common year, gives
  // exactly 1.
  if (pa.d == pb.d || (pa.d == DaysIn(pa.y, pa.mo) && pb.d == DaysIn(pb.y, pb.mo)))
    return sqlite3_result_int64(ctx, months);
  const double secs_a = pa.d * 86400.0 + pa.h * 3600.0 + pa.mi * 60.0 + pa.s;
  const double secs_b = pb.d * 86400.0 + pb.h * 3600.0 + pb.mi * 60.0 + pb.s;
  // Day 15 against day 1 of the same month gives 0 + 14 / 31, about 0.4516.
  ResultReal(ctx, months + (secs_a - secs_b) / (31 * 86400.0));
}

// EXTRACT(field FROM date): a DATE has YEAR, MONTH and DAY only.
void Extract(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string_view field = TextOf(argv[0]);
  DateTime d;
  if (!DateArg(ctx, argv[1], d)) return;
  const Parts p = PartsOf(d);
  // The field name is compared exactly, in upper case.
  if (field == "YEAR") return sqlite3_result_int64(ctx, p.y);
  if (field == "MONTH") return sqlite3_result_int64(ctx, p.mo);
  if (field == "DAY") return sqlite3_result_int64(ctx, p.d);
  ResultError(ctx, "ORA-30076: invalid extract field for extract source");
}

// ROUND(date [, 'DD' | 'MM' | 'YYYY']): noon, the 16th and July round up.
void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto d = DateOf(argv[0]);
  // Anything that is not a date goes to the numeric ROUND.
  if (!d) return RoundNumber(ctx, argc, argv);
  if (argc > 1 && IsNullish(argv[1])) return sqlite3_result_null(ctx);
  std::string fmt = argc > 1 ? std::string(TextOf(argv[1])) : "DD";
  fmt = AsciiUpper(fmt);
  Parts p = PartsOf(*d);
  if (fmt == "DD" || fmt == "DDD" || fmt == "J") {
    // Noon or later moves to the next day. The fraction of days holds the time of day.
    return ResultDate(ctx, DateTime(std::floor(d->days) + (p.h >= 12 ? 1 : 0)));
  }
  if (fmt == "MM" || fmt == "MON" || fmt == "MONTH") {
    // Day 16 or later moves to the first of the next month, and December rolls over into January
    // of the next year.
    if (p.d >= 16 && ++p.mo > 12) {
      p.mo = 1;
      ++p.y;
    }
    return ResultDate(ctx, DateTime::FromParts(p.y, p.mo, 1));
  }
  if (fmt == "YYYY" || fmt == "YEAR" || fmt == "YY" || fmt == "Y") {
    // July or later rounds up to January 1 of the next year.
    return ResultDate(ctx, DateTime::FromParts(p.y + (p.mo >= 7 ? 1 : 0), 1, 1));
  }
  ResultError(ctx, "ORA-01898: too many precision specifiers");
}

}  // namespace

void InstallDateFunctions(sqlite3* db) {
  // The one- and two-argument forms are registered separately and share the same function.
  RegisterPure(db, "ora_to_char", 1, ToChar);
  RegisterPure(db, "ora_to_char", 2, ToChar);
  RegisterPure(db, "ora_to_date", 1, ToDate);
  RegisterPure(db, "ora_to_date", 2, ToDate);
  RegisterPure(db, "ora_add_months", 2, AddMonths);
  RegisterPure(db, "ora_last_day", 1, LastDay);
  RegisterPure(db, "ora_months_between", 2, MonthsBetween);
  RegisterPure(db, "ora_extract", 2, Extract);
  RegisterPure(db, "ora_round", 1, Round);
  RegisterPure(db, "ora_round", 2, Round);
}

}  // namespace db::sqlite
