// Oracle forms with keywords inside the call, and typed literals:
//   DATE 'yyyy-mm-dd'          -> 'yyyy-mm-dd 00:00:00' (how dates are kept)
//   EXTRACT(YEAR FROM d)       -> ora_extract('YEAR', d)
//   CAST(x AS NUMBER|INTEGER)  -> ora_to_number(x)
//   CAST(x AS VARCHAR2(n)|CHAR) -> ora_to_char(x)
//   CAST(x AS DATE)            -> ora_to_date(x)
//   TRIM(LEADING 'c' FROM s)   -> ltrim(s, 'c') (TRAILING: rtrim, BOTH: trim)
// DateLiterals runs before parentheses are matched (it removes a token),
// the rest after, before function names are mapped.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

void Extract(Tokens& t, std::size_t i) {
  const auto close = static_cast<std::size_t>(t[i + 1].match);
  const std::size_t field = i + 2;
  if (field + 2 >= close || t[field].kind != Tk::Word || !IsWord(t[field + 1], "from"))
    Fail("ORA-00907", "missing right parenthesis in EXTRACT");
  t[i] = ExprToken("ora_extract");
  t[field] = MakeToken(Tk::String, "'" + AsciiUpper(t[field].text) + "'");
  t[field + 1] = OpToken(",");
}

void Cast(Tokens& t, std::size_t i) {
  const auto close = static_cast<std::size_t>(t[i + 1].match);
  int depth = 0;
  std::size_t as = close;
  for (std::size_t k = i + 2; k < close; ++k) {
    if (IsOp(t[k], "(")) ++depth;
    if (IsOp(t[k], ")")) --depth;
    if (depth == 0 && IsWord(t[k], "as")) as = k;
  }
  if (as == close || as + 1 >= close) Fail("ORA-00905", "missing keyword AS in CAST");
  const Token& type = t[as + 1];
  const char* fn = nullptr;
  for (std::string_view n : {"number", "integer", "int", "decimal", "numeric", "float", "smallint"})
    if (IsWord(type, n)) fn = "ora_to_number";
  for (std::string_view n : {"varchar2", "varchar", "char", "nvarchar2", "nchar"})
    if (IsWord(type, n)) fn = "ora_to_char";
  if (IsWord(type, "date")) fn = "ora_to_date";
  if (!fn) Refuse("CAST AS " + AsciiUpper(type.text));
  t[i] = ExprToken(fn);
  for (std::size_t k = as; k < close; ++k) t[k].gone = true;
  // INTEGER keeps whole numbers only.
  if (IsWord(type, "integer") || IsWord(type, "int") || IsWord(type, "smallint")) {
    t[i].text = "ora_round";
  }
}

// TRIM([LEADING | TRAILING | BOTH] [c] FROM s) -> ltrim / rtrim / trim(s, c)
void Trim(Tokens& t, std::size_t i) {
  const auto close = static_cast<std::size_t>(t[i + 1].match);
  std::size_t from = close;
  for (std::size_t k = i + 2; k < close; ++k)
    if (IsWord(t[k], "from")) from = k;
  if (from == close) return;  // TRIM(s): SQLite's own
  std::size_t k = i + 2;
  const char* fn = "trim";
  if (IsWord(t[k], "leading")) fn = "ltrim";
  if (IsWord(t[k], "trailing")) fn = "rtrim";
  if (IsWord(t[k], "leading") || IsWord(t[k], "trailing") || IsWord(t[k], "both")) t[k++].gone = true;
  if (k + 1 < from || (k < from && t[k].kind != Tk::String))
    Fail("ORA-30001", "trim set should have only one character");
  const std::string set = k < from ? t[k].text : "' '";
  if (k < from) t[k].gone = true;
  t[from].gone = true;
  t[i] = ExprToken(fn);
  t[close - 1].post += " , " + set;
}

}  // namespace

void RewriteSpecialForms(Tokens& t) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].kind != Tk::Word) continue;
    if (IsOp(t[i + 1], "(") && Eq(t[i].text, "extract")) {
      Extract(t, i);
    } else if (IsOp(t[i + 1], "(") && Eq(t[i].text, "cast")) {
      Cast(t, i);
    } else if (IsOp(t[i + 1], "(") && Eq(t[i].text, "trim")) {
      Trim(t, i);
    }
  }
}

void DateLiterals(Tokens& t) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (!IsWord(t[i], "date") || t[i + 1].kind != Tk::String) continue;
    const std::string body = t[i + 1].text.substr(1, t[i + 1].text.size() - 2);
    const bool shape = body.size() == 10 && body[4] == '-' && body[7] == '-' &&
                       body.find_first_not_of("0123456789-") == std::string::npos;
    if (!shape) Fail("ORA-01861", "literal does not match format string");
    t[i] = MakeToken(Tk::String, "'" + body + " 00:00:00'");
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

}  // namespace db::sqlite
