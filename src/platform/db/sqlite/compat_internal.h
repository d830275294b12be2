#pragma once
// Helpers shared by the files that implement the ora_* functions. Internal
// to the driver.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/variant.h"

namespace db::sqlite {

using SqlFn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Registers a deterministic function without state; throws DatabaseError.
void RegisterPure(sqlite3* db, const char* name, int args, SqlFn fn);

// NULL or empty text (Oracle has no empty text).
bool IsNullish(sqlite3_value* v);
std::string_view TextOf(sqlite3_value* v);
// Empty text is returned as NULL.
void ResultText(sqlite3_context* ctx, std::string_view s);
void ResultError(sqlite3_context* ctx, const char* oracle_message);
inline void InvalidNumber(sqlite3_context* ctx) { ResultError(ctx, "ORA-01722: invalid number"); }

// A date as this driver stores it: "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD").
std::optional<DateTime> DateOfText(std::string_view t);
std::optional<DateTime> DateOf(sqlite3_value* v);
void ResultDate(sqlite3_context* ctx, DateTime d);

// Oracle NUMBER held in the engine: exact whole numbers as integers, the
// rest as doubles rounded to 15 significant digits after each operation.
struct Number {
  bool is_int = true;
  std::int64_t i = 0;
  double d = 0;
  double Real() const { return is_int ? static_cast<double>(i) : d; }
};
// Text converts as Oracle's TO_NUMBER does (spaces around, '.' decimal);
// false when it is no number.
bool ParseNumber(std::string_view text, Number& out);
bool NumberOfValue(sqlite3_value* v, Number& out);
// Nearest double to x written with 15 significant digits: every decimal
// typed with up to 15 digits survives arithmetic without binary noise.
double Decimal15(double x);
void ResultNumber(sqlite3_context* ctx, const Number& n);
void ResultReal(sqlite3_context* ctx, double x);
// Oracle's text for a number: shortest form, no leading zero (".5").
std::string NumberText(const Number& n);

// ROUND on a number (compat_numbers.cpp); ora_round dispatches to it.
void RoundNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// compat_numbers.cpp, compat_dates.cpp, compat_text.cpp
void InstallNumberFunctions(sqlite3* db);
void InstallDateFunctions(sqlite3* db);
void InstallTextFunctions(sqlite3* db);

}  // namespace db::sqlite
