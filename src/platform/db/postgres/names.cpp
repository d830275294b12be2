// Names: dotted chains and pseudo-columns in PostgreSQL form.
//   kovra_fis.tab                -> as written (a real schema and table)
//   seq.NEXTVAL, seq.CURRVAL     -> nextval('seq'), currval('seq')
//   schema.pkg.fn [(args)]       -> schema."pkg.fn"() / schema."pkg.fn"(args)
//   schema.fn [(args)]           -> schema.fn() (names the database holds)
//   sysdate, user (bare)         -> ora_compat.sysdate(), ora_compat.ora_user()
//   MINUS                        -> EXCEPT
//   DATE 'yyyy-mm-dd'            -> TIMESTAMP 'yyyy-mm-dd 00:00:00'
// An unknown dotted call is PLS-00201, as Oracle reports it.
#include "platform/db/postgres/passes.h"

namespace db::postgres {
namespace {

// One segment of a dotted chain; `quoted` records whether it was written in double quotes, which
// decides its case handling later.
struct Part {
  std::string text;  // without quotes
  bool quoted;
};

// Joins the first `count` parts with dots, upper-casing unquoted parts and keeping quoted text
// exactly; with count = size - 1 the last part is dropped, so seq.NEXTVAL gives "SEQ".
std::string JoinUpper(const std::vector<Part>& parts, std::size_t count) {
  std::string r;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) r += '.';
    r += parts[i].quoted ? parts[i].text : AsciiUpper(parts[i].text);
  }
  return r;
}

// Rebuilds the chain as the statement wrote it: quoted parts are quoted again and unquoted parts
// keep their written case.
std::string AsWritten(const std::vector<Part>& parts) {
  std::string text;
  for (const Part& p : parts) {
    if (!text.empty()) text += '.';
    text += p.quoted ? QuoteIdentifier(p.text) : p.text;
  }
  return text;
}

}  // namespace

// A name with no dot or one dot comes back lower-cased as it is; with two or more dots the first
// segment stays the schema and all the rest becomes one quoted identifier.
std::string RoutineName(const std::string& upper_name) {
  const std::string lower = AsciiLower(upper_name);
  const auto dot = lower.find('.');
  if (dot == std::string::npos) return lower;
  const std::string rest = lower.substr(dot + 1);
  if (rest.find('.') == std::string::npos) return lower;
  return lower.substr(0, dot) + "." + QuoteIdentifier(rest);
}

Tokens ResolveNames(const Tokens& raw, const RoutineSet& routines, std::vector<std::string>& sequences) {
  Tokens t;
  t.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const Token& tok = raw[i];
    // A chain starts only at a word or quoted token directly followed by '.'; anything else falls
    // to the single-token rewrites below.
    const bool next_dot = i + 1 < raw.size() && IsOp(raw[i + 1], ".");
    if ((tok.kind == Tk::Word || tok.kind == Tk::Quoted) && next_dot) {
      std::vector<Part> parts;
      std::size_t j = i;
      for (;;) {
        const Token& p = raw[j];
        parts.push_back(p.kind == Tk::Quoted ? Part{Unquote(p.text), true} : Part{p.text, false});
        // The chain grows while a '.' is followed by another word or quoted token, so `j` stops on
        // the last part.
        if (j + 2 < raw.size() && IsOp(raw[j + 1], ".") &&
            (raw[j + 2].kind == Tk::Word || raw[j + 2].kind == Tk::Quoted)) {
          j += 2;
        } else {
          break;
        }
      }
      // A trailing `.*` (e.g. t.*) is kept as written; any other dot after the chain has nothing
      // valid after it.
      const bool star = j + 2 < raw.size() && IsOp(raw[j + 1], ".") && IsOp(raw[j + 2], "*");
      if (!star && j + 1 < raw.size() && IsOp(raw[j + 1], "."))
        Fail("ORA-00936", "missing expression after '" + JoinUpper(parts, parts.size()) + ".'");
      if (star) {
        t.push_back(ExprToken(AsWritten(parts) + ".*"));
        // Skips the dot and the star; the loop's increment then moves past them.
        i = j + 2;
        continue;
      }
      // The loop's increment resumes right after the chain's last part.
      i = j;
      const bool call = j + 1 < raw.size() && IsOp(raw[j + 1], "(");
      const Part& last = parts.back();
      // The sequence is every part before NEXTVAL/CURRVAL and is added to the caller's list; e.g.
      // app.seq.NEXTVAL gives "APP.SEQ", then nextval('app.seq').
      if (!last.quoted && (Eq(last.text, "nextval") || Eq(last.text, "currval"))) {
        const std::string seq = JoinUpper(parts, parts.size() - 1);
        if (!IsPlainIdentifier(seq)) Fail("ORA-02289", "sequence does not exist");
        sequences.push_back(seq);
        const char* fn = Eq(last.text, "currval") ? "currval('" : "nextval('";
        t.push_back(ExprToken(fn + AsciiLower(seq) + "')"));
        continue;
      }
      const std::string full = JoinUpper(parts, parts.size());
      // The set holds upper-case names; a bare routine reference gets "()" so it is called without
      // arguments.
      if (routines.count(full)) {
        t.push_back(ExprToken(RoutineName(full) + (call ? "" : "()")));
        continue;
      }
      // After INTO, a dotted name followed by '(' is a table with its column list, not a call.
      const bool table_columns = !t.empty() && IsWord(t.back(), "into");
      if (call && !table_columns) Fail("PLS-00201", "identifier '" + full + "' must be declared");
      t.push_back(ExprToken(AsWritten(parts)));
      continue;
    }
    // `sysdate` and `user` are rewritten only when no '(' follows them.
    const bool call = i + 1 < raw.size() && IsOp(raw[i + 1], "(");
    if (IsWord(tok, "sysdate") && !call) {
      t.push_back(ExprToken("ora_compat.sysdate()"));
    } else if (IsWord(tok, "user") && !call) {
      t.push_back(ExprToken("ora_compat.ora_user()"));
    } else if (IsWord(tok, "minus")) {
      t.push_back(WordToken("EXCEPT"));
    } else {
      t.push_back(tok);
    }
  }
  return t;
}

// Each DATE keyword followed by a string literal becomes one TIMESTAMP expression token; e.g. DATE
// '2024-01-31' becomes TIMESTAMP '2024-01-31 00:00:00'.
void DateLiterals(Tokens& t) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (!IsWord(t[i], "date") || t[i + 1].kind != Tk::String) continue;
    // Strips the literal's first and last characters, its quotes.
    const std::string body = t[i + 1].text.substr(1, t[i + 1].text.size() - 2);
    // Only the shape is checked here: ten characters, dashes at index 4 and 7, digits elsewhere;
    // month and day values are left to the server.
    const bool shape = body.size() == 10 && body[4] == '-' && body[7] == '-' &&
                       body.find_first_not_of("0123456789-") == std::string::npos;
    if (!shape) Fail("ORA-01861", "literal does not match format string");
    t[i] = ExprToken("TIMESTAMP '" + body + " 00:00:00'");
    // The string token is removed, so the next pass of the loop starts at the token that followed
    // it.
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

}  // namespace db::postgres
