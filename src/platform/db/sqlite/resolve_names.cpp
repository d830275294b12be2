// Names: dotted chains become one token in SQLite form.
//   kovra_fis.tab                -> "KOVRA_FIS.TAB" (schema + table: one name)
//   seq.NEXTVAL, seq.CURRVAL     -> ora_nextval('SEQ'), ora_currval('SEQ')
//   schema.pkg.fn [(args)]       -> "SCHEMA.PKG.FN"() / "SCHEMA.PKG.FN"(args)
//   sysdate, user (bare)         -> ora_sysdate(), ora_user()
//   MINUS                        -> EXCEPT
// An unknown dotted call is PLS-00201, as Oracle reports it.
#include "platform/db/sqlite/passes.h"

namespace db::sqlite {
namespace {

// One link of a dotted chain. Quoted parts keep their case; unquoted parts are uppercased when
// joined.
struct Part {
  std::string text;  // without quotes
  bool quoted;
};

// Joins the first `count` parts with dots and uppercases only the unquoted ones, so [kovra_fis,
// "Tab" quoted] with count 2 gives KOVRA_FIS.Tab.
std::string JoinUpper(const std::vector<Part>& parts, std::size_t count) {
  std::string r;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) r += '.';
    r += parts[i].quoted ? parts[i].text : AsciiUpper(parts[i].text);
  }
  return r;
}

// "schema.table" joined into one quoted name, the rest as written.
std::string SqliteName(const std::vector<Part>& parts) {
  std::string text;
  std::size_t from = 0;
  // Only an unquoted first part that IsSchema accepts is folded with the second part into one
  // quoted identifier. Otherwise each part is written separately.
  if (parts.size() >= 2 && !parts[0].quoted && IsSchema(parts[0].text)) {
    text = QuoteIdentifier(JoinUpper(parts, 2));
    from = 2;
  }
  for (std::size_t k = from; k < parts.size(); ++k) {
    if (!text.empty()) text += '.';
    // Unquoted parts after the schema pair keep the case they were written in.
    text += parts[k].quoted ? QuoteIdentifier(parts[k].text) : parts[k].text;
  }
  return text;
}

class NameResolver {
 public:
  NameResolver(const Tokens& raw, const RoutineSet& routines) : raw_(raw), routines_(routines) {}

  // Walks raw_ once. Chain moves i to the last token it used, so the loop's ++i continues just
  // past the chain. calls_routine reports whether any known routine name was emitted.
  Tokens Run(bool& calls_routine) {
    t_.reserve(raw_.size());
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      const Token& tok = raw_[i];
      // A word or quoted name followed by "." starts a chain.
      if ((tok.kind == Tk::Word || tok.kind == Tk::Quoted) && Next(i) && IsOp(*Next(i), ".")) {
        Chain(i);
      } else if (tok.kind == Tk::Word) {
        Word(i);
      } else {
        t_.push_back(tok);
      }
    }
    calls_routine = calls_routine_;
    return std::move(t_);
  }

 private:
  // Returns null at the end of raw_, so callers test the result before dereferencing it.
  const Token* Next(std::size_t i) const { return i + 1 < raw_.size() ? &raw_[i + 1] : nullptr; }
  void Chain(std::size_t& i);
  void Word(std::size_t i);

  const Tokens& raw_;
  const RoutineSet& routines_;
  Tokens t_;
  bool calls_routine_ = false;
};

void NameResolver::Chain(std::size_t& i) {
  std::vector<Part> parts;
  std::size_t j = i;
  for (;;) {
    const Token& p = raw_[j];
    parts.push_back(p.kind == Tk::Quoted ? Part{Unquote(p.text), true} : Part{p.text, false});
    // The chain grows only while "." is followed by a word or quoted token, and j stops on the
    // last part.
    if (j + 2 < raw_.size() && IsOp(raw_[j + 1], ".") &&
        (raw_[j + 2].kind == Tk::Word || raw_[j + 2].kind == Tk::Quoted)) {
      j += 2;
    } else {
      break;
    }
  }
  // `alias.*` and `schema.table.*`: every column of that table.
  const bool star = j + 2 < raw_.size() && IsOp(raw_[j + 1], ".") && IsOp(raw_[j + 2], "*");
  // A trailing dot that is not followed by "*" or a name is rejected.
  if (!star && j + 1 < raw_.size() && IsOp(raw_[j + 1], "."))
    Fail("ORA-00936", "missing expression after '" + JoinUpper(parts, parts.size()) + ".'");
  if (star) {
    t_.push_back(ExprToken(SqliteName(parts) + ".*"));
    // Leaves i on the "*", so Run's increment steps past it.
    i = j + 2;
    return;
  }
  // i stops on the last part, so a following "(" and its arguments pass through Run's other
  // branches unchanged.
  i = j;
  const bool call = Next(j) && IsOp(*Next(j), "(");
  const Part& last = parts.back();
  // Only an unquoted last part NEXTVAL or CURRVAL makes a sequence reference, and the parts before
  // it form the sequence name.
  if (!last.quoted && (Eq(last.text, "nextval") || Eq(last.text, "currval"))) {
    const std::string seq = JoinUpper(parts, parts.size() - 1);
    if (!IsPlainIdentifier(seq)) Fail("ORA-02289", "sequence does not exist");
    const char* fn = Eq(last.text, "currval") ? "ora_currval('" : "ora_nextval('";
    t_.push_back(ExprToken(fn + seq + "')"));
    return;
  }
  const std::string full = JoinUpper(parts, parts.size());
  if (routines_.count(full)) {
    calls_routine_ = true;
    // A bare routine name gets "()" so it is still called. With "(" next, the call's own arguments
    // follow.
    t_.push_back(ExprToken(QuoteIdentifier(full) + (call ? "" : "()")));
    return;
  }
  // After INTO, a dotted name followed by "(" is a table with a column list, so it is not rejected
  // as an undeclared call.
  const bool table_columns = !t_.empty() && IsWord(t_.back(), "into");
  if (call && !table_columns) Fail("PLS-00201", "identifier '" + full + "' must be declared");
  t_.push_back(ExprToken(SqliteName(parts)));
}

void NameResolver::Word(std::size_t i) {
  const Token& tok = raw_[i];
  const Token* next = Next(i);
  const bool call = next && IsOp(*next, "(");
  // sysdate and user become function calls only when no "(" follows them.
  if (Eq(tok.text, "sysdate") && !call) {
    t_.push_back(ExprToken("ora_sysdate()"));
  } else if (Eq(tok.text, "user") && !call) {
    t_.push_back(ExprToken("ora_user()"));
  } else if (Eq(tok.text, "minus")) {
    t_.push_back(WordToken("EXCEPT"));
  } else {
    t_.push_back(tok);
  }
}

}  // namespace

Tokens ResolveNames(const Tokens& raw, const RoutineSet& routines, bool& calls_routine) {
  return NameResolver(raw, routines).Run(calls_routine);
}

}  // namespace db::sqlite
