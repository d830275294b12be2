// PL/SQL blocks and SET ROLE, split into what an engine runs:
//   BEGIN step; ...; END;  -> one part per routine call, DML, COMMIT,
//                             ROLLBACK or NULL (the engine runs them inside
//                             a savepoint)
//   routine(args)          -> SELECT <the engine's routine name>(args)
//   SET ROLE r IDENTIFIED BY p -> the role and the password apart; the
//                             password is never cached or echoed
// Any other PL/SQL is refused.
#include <array>

#include "platform/db/oracle_sql/passes.h"

namespace db::oracle_sql {
namespace {

bool PlsqlKeyword(const Token& t) {
  static constexpr std::array<std::string_view, 17> k = {
      "declare", "begin", "if",   "loop",  "for",   "while", "exception", "raise", "return",
      "exit",    "goto",  "case", "execute", "open", "fetch", "close",    "elsif"};
  for (auto w : k)
    if (IsWord(t, w)) return true;
  return false;
}

BlockPart Part(Tokens toks, const std::unordered_set<std::string>& routines, const RoutineToken& routine_token) {
  BlockPart part;
  const Token& first = toks[0];
  for (const Token& t : toks)
    if (IsOp(t, ":=")) Refuse("PL/SQL assignment (:=)");
  if (PlsqlKeyword(first)) Refuse("PL/SQL " + AsciiUpper(first.text));
  if (IsWord(first, "null") && toks.size() == 1) {
    part.kind = BlockPart::Kind::Nothing;
    return part;
  }
  if (IsWord(first, "select")) Refuse("SELECT INTO in a block");
  if (IsWord(first, "insert") || IsWord(first, "update") || IsWord(first, "delete") ||
      IsWord(first, "commit") || IsWord(first, "rollback") || IsWord(first, "merge")) {
    part.tokens = std::move(toks);
    return part;
  }
  // A routine call: a (dotted) name, optionally followed by its arguments.
  std::size_t i = 0;
  std::string name;
  for (;;) {
    if (i >= toks.size() || (toks[i].kind != Tk::Word && toks[i].kind != Tk::Quoted))
      Fail("ORA-06550", "PLS-00103: unexpected text in block step");
    name += toks[i].kind == Tk::Quoted ? Unquote(toks[i].text) : AsciiUpper(toks[i].text);
    if (i + 1 < toks.size() && IsOp(toks[i + 1], ".")) {
      name += '.';
      i += 2;
    } else {
      break;
    }
  }
  const std::size_t after = i + 1;
  if (after < toks.size() && !(IsOp(toks[after], "(") && IsOp(toks.back(), ")")))
    Fail("ORA-06550", "PLS-00103: unexpected text after " + name);
  if (!routines.count(name)) Fail("PLS-00201", "identifier '" + name + "' must be declared");
  part.kind = BlockPart::Kind::Call;
  part.tokens.push_back(WordToken("SELECT"));
  part.tokens.push_back(routine_token(name));
  if (after < toks.size()) {
    part.tokens.insert(part.tokens.end(), toks.begin() + static_cast<std::ptrdiff_t>(after), toks.end());
  } else {
    part.tokens.push_back(OpToken("("));
    part.tokens.push_back(OpToken(")"));
  }
  return part;
}

}  // namespace

std::vector<BlockPart> SplitBlock(Tokens toks, const std::unordered_set<std::string>& routines,
                                  const RoutineToken& routine_token) {
  std::vector<BlockPart> parts;
  std::size_t end = toks.size();
  if (end > 0 && IsOp(toks[end - 1], ";")) --end;
  if (end < 2 || !IsWord(toks[end - 1], "end")) {
    for (std::size_t i = 1; i < toks.size(); ++i)
      if (IsWord(toks[i], "end")) Fail("ORA-03001", "unimplemented feature: several statements in one text");
    Fail("ORA-06550", "PLS-00103: block without END;");
  }
  for (std::size_t i = 1; i + 1 < end; ++i) {
    const bool step_start = i == 1 || IsOp(toks[i - 1], ";");
    if ((step_start && PlsqlKeyword(toks[i])) || IsWord(toks[i], "end") ||
        IsWord(toks[i], "begin") || IsWord(toks[i], "exception"))
      Refuse("PL/SQL " + AsciiUpper(toks[i].text));
  }
  std::vector<Token> cur;
  int depth = 0;
  for (std::size_t i = 1; i + 1 <= end - 1; ++i) {
    Token& t = toks[i];
    if (IsOp(t, "(")) ++depth;
    if (IsOp(t, ")")) --depth;
    if (depth == 0 && IsOp(t, ";")) {
      if (!cur.empty()) parts.push_back(Part(std::move(cur), routines, routine_token));
      cur.clear();
    } else {
      cur.push_back(std::move(t));
    }
  }
  if (!cur.empty()) Fail("ORA-06550", "PLS-00103: missing ';' before END");
  return parts;
}

SetRoleParts ParseSetRole(const Tokens& toks) {
  // SET ROLE name IDENTIFIED BY password; nothing of the text is echoed.
  if (toks.size() != 6 || !IsWord(toks[1], "role") || toks[2].kind != Tk::Word ||
      !IsWord(toks[3], "identified") || !IsWord(toks[4], "by") ||
      (toks[5].kind != Tk::Word && toks[5].kind != Tk::Quoted && toks[5].kind != Tk::Number))
    Fail("ORA-00900", "invalid SQL statement: SET ROLE expects SET ROLE <role> IDENTIFIED BY <password>");
  if (!IsPlainIdentifier(toks[2].text)) Fail("ORA-01919", "role name is not valid");
  SetRoleParts parts;
  parts.role = AsciiUpper(toks[2].text);
  parts.secret = toks[5].kind == Tk::Quoted ? Unquote(toks[5].text) : toks[5].text;
  return parts;
}

}  // namespace db::oracle_sql
