#pragma once
// Values that travel between the database, datasets and windows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace db {

// A point in time as a count of days since 1899-12-30; the fraction is the
// time of day. Arithmetic such as "server time minus 0.125" is exact as
// written, which the clock guard relies on.
struct DateTime {
  double days = 0.0;

  constexpr DateTime() = default;
  constexpr explicit DateTime(double d) : days(d) {}

  static DateTime FromParts(int year, int month, int day, int hour = 0,
                            int minute = 0, int second = 0);
  // Local wall-clock time, whole seconds.
  static DateTime Now();
  // "YYYY-MM-DD HH:MM:SS" (also accepts "YYYY-MM-DD"); nullopt when the text
  // is not exactly that shape or names an impossible date.
  static std::optional<DateTime> ParseCanonical(std::string_view text);
  // "dd/mm/yyyy" or "dd/mm/yyyy hh:mm" or "dd/mm/yyyy hh:mm:ss".
  static std::optional<DateTime> ParseBrazilian(std::string_view text);

  void ToParts(int& year, int& month, int& day, int& hour, int& minute,
               int& second) const;
  DateTime DateOnly() const;  // truncated to the day
  // Rounded to whole seconds, as a DATE column stores it.
  DateTime RoundedToSecond() const;

  std::string ToCanonical() const;     // "YYYY-MM-DD HH:MM:SS"
  std::string ToDateString() const;    // "dd/mm/yyyy"
  std::string ToDateTimeString() const;  // "dd/mm/yyyy hh:mm"

  friend bool operator==(DateTime a, DateTime b) { return a.days == b.days; }
  friend auto operator<=>(DateTime a, DateTime b) { return a.days <=> b.days; }
};

enum class VarType : std::uint8_t { Null, Integer, Float, Text, DateTime };

// A nullable value: null, 64-bit integer, double, UTF-8 text or date-time.
class Variant {
 public:
  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(int v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(std::int64_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(DateTime d) : v_(d) {}

  VarType type() const { return static_cast<VarType>(v_.index()); }
  bool IsNull() const { return type() == VarType::Null; }

  // Conversions follow the library's formats: dates as "dd/mm/yyyy" (with
  // " hh:mm" when there is a time), numbers in their shortest exact form,
  // null as the empty text / 0. Text that is not a number raises
  // DatabaseError naming the value.
  std::string AsString() const;
  double AsFloat() const;
  std::int64_t AsInteger() const;  // rounds floats to nearest
  DateTime AsDateTime() const;     // text is parsed canonical or dd/mm/yyyy
  bool AsBoolean() const;          // non-zero numbers, "1", "T", "TRUE"

  // Shortest text that reads back as the same double ("12", "0.1", "1e+20").
  static std::string FormatNumber(double v);

  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&v_); }
  const double* real() const { return std::get_if<double>(&v_); }
  const std::string* text() const { return std::get_if<std::string>(&v_); }
  const DateTime* date() const { return std::get_if<DateTime>(&v_); }

  // Same type and value (integer 2 and float 2.0 are equal; null equals null).
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, DateTime> v_;
};

}  // namespace db
