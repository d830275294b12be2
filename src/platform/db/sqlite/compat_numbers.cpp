// Oracle's arithmetic and numeric functions. The translator writes
// a + b, a - b, a * b, a / b as ora_add/ora_sub/ora_mul/ora_div, which
// give Oracle's answers:
//   - whole numbers stay exact integers; other results are kept to 15
//     significant digits (1234.57 - 1234.56 is .01, not 0.0099999...);
//   - a date plus or minus a number of days is a date, a date minus a date
//     is a number of days (dates are "YYYY-MM-DD HH:MM:SS" text here);
//   - text converts to a number, ORA-01722 when it is none;
//   - division by zero is ORA-01476.
#include <algorithm>
#include <cmath>

#include "platform/db/sqlite/compat_internal.h"

namespace db::sqlite {
namespace {

enum class Kind { Null, Number, Date, Invalid };

struct Operand {
  Kind kind = Kind::Null;
  Number num;
  DateTime date;
};

Operand Read(sqlite3_value* v) {
  Operand o;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return o;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      NumberOfValue(v, o.num);
      o.kind = Kind::Number;
      return o;
    default: {
      const std::string_view t = TextOf(v);
      if (t.empty()) return o;
      if (auto d = DateOfText(t)) {
        o.kind = Kind::Date;
        o.date = *d;
      } else {
        o.kind = ParseNumber(t, o.num) ? Kind::Number : Kind::Invalid;
      }
      return o;
    }
  }
}

void Inconsistent(sqlite3_context* ctx, const char* expected, const char* got) {
  const std::string msg = std::string("ORA-00932: inconsistent datatypes: expected ") + expected +
                          " got " + got;
  sqlite3_result_error(ctx, msg.c_str(), -1);
}

// Both operands read; false (with the result set) when NULL or an error
// decides.
bool ReadTwo(sqlite3_context* ctx, sqlite3_value** argv, Operand& a, Operand& b) {
  a = Read(argv[0]);
  b = Read(argv[1]);
  if (a.kind == Kind::Invalid || b.kind == Kind::Invalid) {
    InvalidNumber(ctx);
    return false;
  }
  if (a.kind == Kind::Null || b.kind == Kind::Null) {
    sqlite3_result_null(ctx);
    return false;
  }
  return true;
}

// A sum is exact to the decimal place of its larger operand's 15th
// digit; rounding there removes the cancellation noise of binary
// subtraction (1234.57 - 1234.56 = .01).
void ResultSum(sqlite3_context* ctx, double a, double b) {
  const double larger = std::max(std::fabs(a), std::fabs(b));
  double sum = a + b;
  if (larger > 0 && std::isfinite(sum)) {
    const int places = 14 - static_cast<int>(std::floor(std::log10(larger)));
    if (places >= 0 && places <= 22) {
      const double scale = std::pow(10.0, places);
      sum = std::nearbyint(sum * scale) / scale;
    }
  }
  ResultReal(ctx, sum);
}

// Two integers without overflow: the exact result, set; false otherwise.
template <typename Op>
bool WholeNumbers(sqlite3_context* ctx, sqlite3_value** argv, Op op) {
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER || sqlite3_value_type(argv[1]) != SQLITE_INTEGER)
    return false;
  std::int64_t r;
  if (op(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r)) return false;  // overflow
  sqlite3_result_int64(ctx, r);
  return true;
}

void Add(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (WholeNumbers(ctx, argv, [](auto x, auto y, auto* r) { return __builtin_add_overflow(x, y, r); })) return;
  Operand a, b;
  if (!ReadTwo(ctx, argv, a, b)) return;
  if (a.kind == Kind::Date && b.kind == Kind::Date)
    return ResultError(ctx, "ORA-00975: date + date not allowed");
  if (a.kind == Kind::Date) return ResultDate(ctx, DateTime(a.date.days + b.num.Real()));
  if (b.kind == Kind::Date) return ResultDate(ctx, DateTime(b.date.days + a.num.Real()));
  ResultSum(ctx, a.num.Real(), b.num.Real());
}

void Sub(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (WholeNumbers(ctx, argv, [](auto x, auto y, auto* r) { return __builtin_sub_overflow(x, y, r); })) return;
  Operand a, b;
  if (!ReadTwo(ctx, argv, a, b)) return;
  if (a.kind == Kind::Date && b.kind == Kind::Date) return ResultSum(ctx, a.date.days, -b.date.days);
  if (a.kind == Kind::Date) return ResultDate(ctx, DateTime(a.date.days - b.num.Real()));
  if (b.kind == Kind::Date) return Inconsistent(ctx, "NUMBER", "DATE");
  ResultSum(ctx, a.num.Real(), -b.num.Real());
}

bool NumbersOnly(sqlite3_context* ctx, const Operand& a, const Operand& b) {
  if (a.kind == Kind::Date || b.kind == Kind::Date) {
    Inconsistent(ctx, "NUMBER", "DATE");
    return false;
  }
  return true;
}

void Mul(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (WholeNumbers(ctx, argv, [](auto x, auto y, auto* r) { return __builtin_mul_overflow(x, y, r); })) return;
  Operand a, b;
  if (!ReadTwo(ctx, argv, a, b) || !NumbersOnly(ctx, a, b)) return;
  ResultReal(ctx, a.num.Real() * b.num.Real());
}

void Div(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Operand a, b;
  if (!ReadTwo(ctx, argv, a, b) || !NumbersOnly(ctx, a, b)) return;
  if (b.num.Real() == 0) return ResultError(ctx, "ORA-01476: divisor is equal to zero");
  if (a.num.is_int && b.num.is_int && b.num.i != 0 && a.num.i % b.num.i == 0 &&
      !(a.num.i == INT64_MIN && b.num.i == -1))
    return sqlite3_result_int64(ctx, a.num.i / b.num.i);
  ResultReal(ctx, a.num.Real() / b.num.Real());
}

// One numeric argument (NULL gives NULL, text must convert).
bool Arg(sqlite3_context* ctx, sqlite3_value* v, Number& n) {
  if (IsNullish(v)) {
    sqlite3_result_null(ctx);
    return false;
  }
  if (!NumberOfValue(v, n)) {
    InvalidNumber(ctx);
    return false;
  }
  return true;
}

// MOD(m, n) = m - n * TRUNC(m / n); MOD(m, 0) = m.
void Mod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Number m, n;
  if (!Arg(ctx, argv[0], m) || !Arg(ctx, argv[1], n)) return;
  if (m.is_int && n.is_int) {
    if (n.i == 0) return sqlite3_result_int64(ctx, m.i);
    if (n.i == -1) return sqlite3_result_int64(ctx, 0);
    return sqlite3_result_int64(ctx, m.i % n.i);
  }
  if (n.Real() == 0) return ResultNumber(ctx, m);
  const double q = std::trunc(Decimal15(m.Real() / n.Real()));
  ResultReal(ctx, m.Real() - n.Real() * q);
}

void Floor(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Number x;
  if (!Arg(ctx, argv[0], x)) return;
  if (x.is_int) return sqlite3_result_int64(ctx, x.i);
  ResultReal(ctx, std::floor(Decimal15(x.d)));
}

void Ceil(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Number x;
  if (!Arg(ctx, argv[0], x)) return;
  if (x.is_int) return sqlite3_result_int64(ctx, x.i);
  ResultReal(ctx, std::ceil(Decimal15(x.d)));
}

void Sign(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Number x;
  if (!Arg(ctx, argv[0], x)) return;
  const double v = x.Real();
  sqlite3_result_int64(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
}

void Power(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Number b, e;
  if (!Arg(ctx, argv[0], b) || !Arg(ctx, argv[1], e)) return;
  if (b.Real() < 0 && std::trunc(e.Real()) != e.Real())
    return ResultError(ctx, "ORA-01428: argument is out of range");
  ResultReal(ctx, std::pow(b.Real(), e.Real()));
}

// A number kept to 15 significant digits (wraps SUM and AVG).
void DecimalOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
  ResultReal(ctx, sqlite3_value_double(argv[0]));
}

}  // namespace

// ROUND(n [, d]): half away from zero on the decimal value (2.675 -> 2.68).
void RoundNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Number x, d{true, 0, 0};
  if (!Arg(ctx, argv[0], x) || (argc > 1 && !Arg(ctx, argv[1], d))) return;
  const int digits = static_cast<int>(std::trunc(d.Real()));
  if (x.is_int && digits >= 0) return sqlite3_result_int64(ctx, x.i);
  if (digits > 22 || digits < -22) return ResultNumber(ctx, x);
  const double f = std::pow(10.0, digits);
  ResultReal(ctx, std::round(Decimal15(x.Real() * f)) / f);
}

// TO_NUMBER(text): ORA-01722 when the text is no number.
void ToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  Number n;
  if (argc == 1 || IsNullish(argv[1])) {
    if (!NumberOfValue(argv[0], n)) return InvalidNumber(ctx);
    return ResultNumber(ctx, n);
  }
  // With a mask: group separators dropped, D/',' as the decimal point when
  // the mask says so.
  const std::string_view mask = TextOf(argv[1]);
  const bool comma_decimal = mask.find('D') != std::string_view::npos ||
                             mask.find('d') != std::string_view::npos;
  std::string text;
  for (char c : TextOf(argv[0])) {
    if (comma_decimal ? c == '.' : c == ',') continue;
    text += (comma_decimal && c == ',') ? '.' : c;
  }
  if (!ParseNumber(text, n)) return InvalidNumber(ctx);
  ResultNumber(ctx, n);
}

void InstallNumberFunctions(sqlite3* db) {
  RegisterPure(db, "ora_add", 2, Add);
  RegisterPure(db, "ora_sub", 2, Sub);
  RegisterPure(db, "ora_decimal", 1, DecimalOf);
  RegisterPure(db, "ora_mul", 2, Mul);
  RegisterPure(db, "ora_div", 2, Div);
  RegisterPure(db, "ora_mod", 2, Mod);
  RegisterPure(db, "ora_floor", 1, Floor);
  RegisterPure(db, "ora_ceil", 1, Ceil);
  RegisterPure(db, "ora_sign", 1, Sign);
  RegisterPure(db, "ora_power", 2, Power);
  RegisterPure(db, "ora_to_number", 1, ToNumber);
  RegisterPure(db, "ora_to_number", 2, ToNumber);
}

}  // namespace db::sqlite
