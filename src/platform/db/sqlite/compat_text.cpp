// Oracle's text functions, counted in characters (UTF-8):
//   LPAD, RPAD, INSTR (with start and occurrence), INITCAP, TRANSLATE,
//   REGEXP_LIKE, REGEXP_REPLACE (\1 back references), REPLACE, NVL2.
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/db/sqlite/compat_internal.h"
#include "platform/db/sqlite/text_fold.h"

namespace db::sqlite {
namespace {

bool AnyNull(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (IsNullish(argv[i])) {
      sqlite3_result_null(ctx);
      return true;
    }
  }
  return false;
}

bool IntArg(sqlite3_context* ctx, sqlite3_value* v, long long& out) {
  Number n;
  if (!NumberOfValue(v, n)) {
    InvalidNumber(ctx);
    return false;
  }
  out = static_cast<long long>(std::trunc(n.Real()));
  return true;
}

// Up to `count` characters of `s` (UTF-8).
std::string_view Prefix(std::string_view s, std::size_t count) { return s.substr(0, Utf8Offset(s, count)); }

void Pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
  if (AnyNull(ctx, argc, argv)) return;
  long long width = 0;
  if (!IntArg(ctx, argv[1], width)) return;
  if (width < 1) return sqlite3_result_null(ctx);
  if (width > 32767) width = 32767;
  const std::string_view s = TextOf(argv[0]);
  const std::string_view fill = argc > 2 ? TextOf(argv[2]) : std::string_view(" ");
  const auto want = static_cast<std::size_t>(width);
  const std::size_t have = Utf8Length(s);
  if (have >= want) return ResultText(ctx, Prefix(s, want));
  std::string padding;
  const std::size_t fill_chars = Utf8Length(fill);
  for (std::size_t need = want - have; need > 0;) {
    const std::size_t take = std::min(need, fill_chars);
    padding += Prefix(fill, take);
    need -= take;
  }
  ResultText(ctx, left ? padding + std::string(s) : std::string(s) + padding);
}

void Lpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, true); }
void Rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, false); }

// Character positions of each character start, plus the end.
std::vector<std::size_t> Starts(std::string_view s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size();) {
    out.push_back(i);
    Utf8Decode(s, i);
  }
  out.push_back(s.size());
  return out;
}

// INSTR(s, sub [, start [, occurrence]]): a negative start searches
// backwards from that position from the end.
void Instr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(ctx, argc, argv)) return;
  long long start = 1, occurrence = 1;
  if (argc > 2 && !IntArg(ctx, argv[2], start)) return;
  if (argc > 3 && !IntArg(ctx, argv[3], occurrence)) return;
  if (occurrence < 1) {
    const std::string msg = "ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range";
    return sqlite3_result_error(ctx, msg.c_str(), -1);
  }
  if (start == 0) return sqlite3_result_int64(ctx, 0);
  const std::string_view s = TextOf(argv[0]), sub = TextOf(argv[1]);
  const std::vector<std::size_t> at = Starts(s);
  const auto chars = static_cast<long long>(at.size() - 1);
  auto matches = [&](long long pos) {  // 1-based character position
    return s.compare(at[static_cast<std::size_t>(pos - 1)], sub.size(), sub) == 0;
  };
  long long found = 0;
  if (start > 0) {
    for (long long pos = start; pos <= chars; ++pos)
      if (matches(pos) && ++found == occurrence) return sqlite3_result_int64(ctx, pos);
  } else {
    for (long long pos = chars + start + 1; pos >= 1; --pos)
      if (pos <= chars && matches(pos) && ++found == occurrence) return sqlite3_result_int64(ctx, pos);
  }
  sqlite3_result_int64(ctx, 0);
}

// First letter of each word upper case, the rest lower case; words are runs
// of letters and digits.
void Initcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  const std::string_view s = TextOf(argv[0]);
  std::string out;
  out.reserve(s.size());
  bool in_word = false;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = Utf8Decode(s, i);
    const bool alnum = (c >= '0' && c <= '9') || UpperCp(c) != LowerCp(c);
    Utf8Encode(out, alnum ? (in_word ? LowerCp(c) : UpperCp(c)) : c);
    in_word = alnum;
  }
  ResultText(ctx, out);
}

// TRANSLATE(s, from, to): each character of `from` becomes the one at the
// same place in `to`, or disappears when `to` is shorter.
void Translate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(ctx, argc, argv)) return;
  const std::string_view s = TextOf(argv[0]), from = TextOf(argv[1]), to = TextOf(argv[2]);
  std::vector<char32_t> f, t;
  for (std::size_t i = 0; i < from.size();) f.push_back(Utf8Decode(from, i));
  for (std::size_t i = 0; i < to.size();) t.push_back(Utf8Decode(to, i));
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = Utf8Decode(s, i);
    std::size_t k = 0;
    while (k < f.size() && f[k] != c) ++k;
    if (k == f.size()) {
      Utf8Encode(out, c);
    } else if (k < t.size()) {
      Utf8Encode(out, t[k]);
    }
  }
  ResultText(ctx, out);
}

// A compiled pattern kept with the statement while the pattern argument
// stays the same (SQLite's auxiliary data); `owned` holds it when SQLite
// keeps nothing.
const std::regex* Pattern(sqlite3_context* ctx, sqlite3_value** argv, int arg, std::string_view flags,
                          std::unique_ptr<std::regex>& owned) {
  if (auto* cached = static_cast<std::regex*>(sqlite3_get_auxdata(ctx, arg))) return cached;
  auto options = std::regex::ECMAScript;
  for (char f : flags)
    if (f == 'i') options |= std::regex::icase;
  try {
    owned = std::make_unique<std::regex>(std::string(TextOf(argv[arg])), options);
  } catch (const std::regex_error&) {
    ResultError(ctx, "ORA-12726: unmatched bracket in regular expression");
    return nullptr;
  }
  sqlite3_set_auxdata(ctx, arg, new std::regex(*owned), [](void* p) { delete static_cast<std::regex*>(p); });
  return owned.get();
}

void RegexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullish(argv[0]) || IsNullish(argv[1])) return sqlite3_result_null(ctx);
  std::unique_ptr<std::regex> owned;
  const std::regex* re = Pattern(ctx, argv, 1, argc > 2 ? TextOf(argv[2]) : std::string_view(), owned);
  if (!re) return;
  const std::string_view s = TextOf(argv[0]);
  sqlite3_result_int(ctx, std::regex_search(s.begin(), s.end(), *re) ? 1 : 0);
}

// REGEXP_REPLACE(s, pattern [, replacement]): every match; \1..\9 refer to
// groups as in Oracle.
void RegexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  if (IsNullish(argv[1])) return sqlite3_result_value(ctx, argv[0]);
  std::unique_ptr<std::regex> owned;
  const std::regex* re = Pattern(ctx, argv, 1, {}, owned);
  if (!re) return;
  std::string replacement;
  if (argc > 2 && !IsNullish(argv[2])) {
    const std::string_view r = TextOf(argv[2]);
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (r[i] == '\\' && i + 1 < r.size() && r[i + 1] >= '0' && r[i + 1] <= '9') {
        replacement += '$';
        replacement += r[++i];
      } else if (r[i] == '$') {
        replacement += "$$";
      } else {
        replacement += r[i];
      }
    }
  }
  const std::string_view s = TextOf(argv[0]);
  ResultText(ctx, std::regex_replace(std::string(s), *re, replacement));
}

// REPLACE(s, search [, replacement]): without a replacement (or a NULL
// one) the search text is removed; a NULL search leaves s as it is.
void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullish(argv[0])) return sqlite3_result_null(ctx);
  if (IsNullish(argv[1])) return sqlite3_result_value(ctx, argv[0]);
  const std::string_view s = TextOf(argv[0]), search = TextOf(argv[1]);
  const std::string_view with = argc > 2 && !IsNullish(argv[2]) ? TextOf(argv[2]) : std::string_view();
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(search, from)) != std::string_view::npos; from = at + search.size()) {
    out += s.substr(from, at - from);
    out += with;
  }
  out += s.substr(from);
  ResultText(ctx, out);
}

// NVL2(a, b, c): b when a is not null, else c.
void Nvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, IsNullish(argv[0]) ? argv[2] : argv[1]);
}

}  // namespace

void InstallTextFunctions(sqlite3* db) {
  RegisterPure(db, "ora_lpad", 2, Lpad);
  RegisterPure(db, "ora_lpad", 3, Lpad);
  RegisterPure(db, "ora_rpad", 2, Rpad);
  RegisterPure(db, "ora_rpad", 3, Rpad);
  RegisterPure(db, "ora_instr", 2, Instr);
  RegisterPure(db, "ora_instr", 3, Instr);
  RegisterPure(db, "ora_instr", 4, Instr);
  RegisterPure(db, "ora_initcap", 1, Initcap);
  RegisterPure(db, "ora_translate", 3, Translate);
  RegisterPure(db, "ora_regexp_like", 2, RegexpLike);
  RegisterPure(db, "ora_regexp_like", 3, RegexpLike);
  RegisterPure(db, "ora_regexp_replace", 2, RegexpReplace);
  RegisterPure(db, "ora_regexp_replace", 3, RegexpReplace);
  RegisterPure(db, "ora_nvl2", 3, Nvl2);
  RegisterPure(db, "ora_replace", 2, Replace);
  RegisterPure(db, "ora_replace", 3, Replace);
}

}  // namespace db::sqlite
