/*
 * Converts between Variant alternatives, and between DateTime's day count and calendar parts.
 * FromParts turns a civil date into whole days since 1899-12-30 plus a fraction of 86400 seconds.
 * ToParts reverses that after rounding to whole seconds, and every formatter, DateOnly and
 * RoundedToSecond go through ToParts. The parsers read fixed-width digit fields and leave range
 * checks to Build. The As* conversions dispatch on the held type, and AsInteger, AsBoolean and
 * mixed numeric equality fall back on AsFloat.
 */
#include "platform/db/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/db/errors.h"

namespace db {
namespace {

constexpr std::int64_t kEpochOffset = 25569;  // 1899-12-30 .. 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so February and its leap day end the year; era is the 400-year cycle,
  // found by floor division for years before 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Years 1 to 9999 with Gregorian leap years: 2024-02-29 passes, while 1900-02-29 and 2023-02-29
// fail.
bool ValidDate(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int dim = kDays[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) dim = 29;
  return d <= dim;
}

// Reads exactly len digits at pos, with no sign or space allowed, so the result is never negative;
// a field past the end of s fails instead of reading out of range.
bool ReadInt(std::string_view s, size_t pos, size_t len, int& out) {
  if (pos + len > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// ReadInt never yields negatives, so only the upper bounds of the time are checked; impossible
// dates and 24:00 give nullopt.
std::optional<DateTime> Build(int y, int mo, int d, int h, int mi, int s) {
  if (!ValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

}  // namespace

// The date gives the whole days and the time gives the fraction: FromParts(1970, 1, 1, 12) is 0 +
// 25569 + 43200/86400 = 25569.5.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute,
                             int second) {
  const double date = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kEpochOffset);
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return DateTime(date + time);
}

DateTime DateTime::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min, tm.tm_sec);
}

std::optional<DateTime> DateTime::ParseCanonical(std::string_view t) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  // Only the 10- and 19-character shapes pass; anything else, such as a month without its leading
  // zero, fails before any field is read.
  if (t.size() != 10 && t.size() != 19) return std::nullopt;
  if (!ReadInt(t, 0, 4, y) || t[4] != '-' || !ReadInt(t, 5, 2, mo) || t[7] != '-' ||
      !ReadInt(t, 8, 2, d))
    return std::nullopt;
  if (t.size() == 19) {
    if (t[10] != ' ' || !ReadInt(t, 11, 2, h) || t[13] != ':' ||
        !ReadInt(t, 14, 2, mi) || t[16] != ':' || !ReadInt(t, 17, 2, s))
      return std::nullopt;
  }
  return Build(y, mo, d, h, mi, s);
}

std::optional<DateTime> DateTime::ParseBrazilian(std::string_view t) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  if (t.size() != 10 && t.size() != 16 && t.size() != 19) return std::nullopt;
  if (!ReadInt(t, 0, 2, d) || t[2] != '/' || !ReadInt(t, 3, 2, mo) || t[5] != '/' ||
      !ReadInt(t, 6, 4, y))
    return std::nullopt;
  if (t.size() >= 16) {
    if (t[10] != ' ' || !ReadInt(t, 11, 2, h) || t[13] != ':' || !ReadInt(t, 14, 2, mi))
      return std::nullopt;
    if (t.size() == 19 && (t[16] != ':' || !ReadInt(t, 17, 2, s))) return std::nullopt;
  }
  return Build(y, mo, d, h, mi, s);
}

void DateTime::ToParts(int& year, int& month, int& day, int& hour, int& minute,
                       int& second) const {
  // Rounds to whole seconds first, so 23:59:59.6 becomes the next midnight. Example: 25569.5 gives
  // total 2209204800, day 25569 and 43200 s, which is 1970-01-01 12:00:00.
  const auto total = static_cast<std::int64_t>(std::llround(days * 86400.0));
  std::int64_t day_count = total / 86400;
  std::int64_t secs = total % 86400;
  // Division truncates toward zero, so a negative remainder is moved into the previous day: -0.25
  // gives day_count 0 and secs -21600, corrected to day -1 at 18:00, which is 1899-12-29.
  if (secs < 0) {
    secs += 86400;
    --day_count;
  }
  CivilFromDays(day_count - kEpochOffset, year, month, day);
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

DateTime DateTime::DateOnly() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  // FromParts with its default zero time, after ToParts has rounded, so a time within half a
  // second of midnight moves to the next day.
  return FromParts(y, mo, d);
}

DateTime DateTime::RoundedToSecond() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  return FromParts(y, mo, d, h, mi, s);
}

std::string DateTime::ToCanonical() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  return buf;
}

std::string DateTime::ToDateString() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, mo, y);
  return buf;
}

std::string DateTime::ToDateTimeString() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", d, mo, y, h, mi);
  return buf;
}

std::string Variant::FormatNumber(double v) {
  if (std::isnan(v)) return "NaN";
  // Also covers -0.0, which compares equal to 0 and so prints as "0".
  if (v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Variant::AsString() const {
  switch (type()) {
    case VarType::Null: return {};
    case VarType::Integer: return std::to_string(*integer());
    case VarType::Float: return FormatNumber(*real());
    case VarType::Text: return *text();
    case VarType::DateTime: {
      const DateTime d = *date();
      // A value that rounds to midnight prints as a date alone; any other value adds hours and
      // minutes, and seconds are dropped.
      return d.DateOnly() == d.RoundedToSecond() ? d.ToDateString()
                                                 : d.ToDateTimeString();
    }
  }
  return {};
}

double Variant::AsFloat() const {
  switch (type()) {
    case VarType::Null: return 0.0;
    case VarType::Integer: return static_cast<double>(*integer());
    case VarType::Float: return *real();
    case VarType::DateTime: return date()->days;
    case VarType::Text: {
      const std::string& s = *text();
      std::string_view sv = s;
      while (!sv.empty() && (sv.front() == ' ' || sv.front() == '\t')) sv.remove_prefix(1);
      while (!sv.empty() && (sv.back() == ' ' || sv.back() == '\t')) sv.remove_suffix(1);
      if (sv.empty()) return 0.0;
      // from_chars rejects a leading '+', so one is stripped: " +1.5 " reads as 1.5.
      if (sv.front() == '+') sv.remove_prefix(1);
      double out = 0;
      auto res = std::from_chars(sv.data(), sv.data() + sv.size(), out);
      // Trailing characters also count as failure, so "12abc" throws instead of reading as 12.
      if (res.ec != std::errc() || res.ptr != sv.data() + sv.size())
        throw DatabaseError("'" + s + "' não é um número válido");
      return out;
    }
  }
  return 0.0;
}

std::int64_t Variant::AsInteger() const {
  if (const auto* i = integer()) return *i;
  // Integers pass through exactly; everything else is rounded half away from zero by llround, so
  // 2.5 gives 3 and -2.5 gives -3, and text that is not a number throws from AsFloat.
  return static_cast<std::int64_t>(std::llround(AsFloat()));
}

DateTime Variant::AsDateTime() const {
  switch (type()) {
    case VarType::Null: return DateTime();
    case VarType::DateTime: return *date();
    case VarType::Integer:
    case VarType::Float: return DateTime(AsFloat());
    case VarType::Text: {
      if (auto d = DateTime::ParseCanonical(*text())) return *d;
      if (auto d = DateTime::ParseBrazilian(*text())) return *d;
      throw DatabaseError("'" + *text() + "' não é uma data válida");
    }
  }
  return DateTime();
}

bool Variant::AsBoolean() const {
  switch (type()) {
    case VarType::Null: return false;
    case VarType::Text: {
      const std::string& s = *text();
      // Only these exact spellings are true; the texts "0", "yes" and "2" are all false, unlike
      // the number 2.
      return s == "1" || s == "T" || s == "t" || s == "TRUE" || s == "true" ||
             s == "True";
    }
    default: return AsFloat() != 0.0;
  }
}

bool operator==(const Variant& a, const Variant& b) {
  const VarType ta = a.type(), tb = b.type();
  const bool na = ta == VarType::Integer || ta == VarType::Float;
  const bool nb = tb == VarType::Integer || tb == VarType::Float;
  if (na && nb) {
    // Two integers compare exactly, because converting values beyond 2^53 to double can make
    // different values equal.
    if (ta == VarType::Integer && tb == VarType::Integer) return *a.integer() == *b.integer();
    return a.AsFloat() == b.AsFloat();
  }
  // Otherwise the alternative and the value must both match: null equals null, but the text "2"
  // differs from the integer 2, and a date-time differs from its day count held as a number.
  return a.v_ == b.v_;
}

}  // namespace db
