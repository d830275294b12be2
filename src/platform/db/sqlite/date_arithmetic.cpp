// Refusal: dates are text here, so arithmetic next to a date-valued call
// over sysdate (trunc(sysdate) - 1) would silently give numbers.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {

void RefuseDateArithmetic(const Tokens& t) {
  for (std::size_t o = 1; o < t.size(); ++o) {
    if (!IsOp(t[o], "(") || t[o].match < 0) continue;
    const Token& fn = t[o - 1];
    if (!(IsWord(fn, "ora_trunc") || IsWord(fn, "ora_nvl") || IsWord(fn, "coalesce") ||
          IsWord(fn, "ora_decode") || IsWord(fn, "max") || IsWord(fn, "min")))
      continue;
    const auto close = static_cast<std::size_t>(t[o].match);
    bool sysdate = false;
    for (std::size_t k = o + 1; k < close && !sysdate; ++k)
      sysdate = t[k].kind == Tk::Expr && t[k].text == "ora_sysdate()";
    if (!sysdate) continue;
    const bool before = o >= 2 && (IsOp(t[o - 2], "+") || IsOp(t[o - 2], "-"));
    const bool after = close + 1 < t.size() && (IsOp(t[close + 1], "+") || IsOp(t[close + 1], "-"));
    if (before || after) Refuse("date arithmetic on SYSDATE");
  }
}

}  // namespace db::sqlite
