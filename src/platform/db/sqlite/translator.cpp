#include "platform/db/sqlite/translator.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/db/errors.h"

namespace db::sqlite {
namespace {

[[noreturn]] void Fail(const std::string& code, const std::string& text) {
  throw DatabaseError(code + ": " + text, code);
}

[[noreturn]] void Refuse(const std::string& construct) {
  Fail("ORA-03001", "unimplemented feature: " + construct);
}

// Word: unquoted identifier or keyword; Quoted: "name"; Expr: text already
// in SQLite form (a rewritten name or call) that later passes treat as one
// primary.
enum class Tk { Word, Quoted, String, Number, Bind, Op, Expr };

struct Token {
  Tk kind;
  std::string text;
  std::string pre, post;  // text added around the token by rewrites
  bool gone = false;
  bool aggregate = false;  // an aggregate function name
  int match = -1;          // matching parenthesis
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string ToUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}
std::string ToLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Lower(c);
  return r;
}

bool Eq(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != lower[i]) return false;
  return true;
}

bool IsWord(const Token& t, std::string_view lower) { return t.kind == Tk::Word && Eq(t.text, lower); }
bool IsOp(const Token& t, std::string_view op) { return t.kind == Tk::Op && t.text == op; }

bool IdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IdentChar(unsigned char c) {
  return IdentStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}
bool Digit(char c) { return c >= '0' && c <= '9'; }

bool SafeName(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!(IdentChar(c) && c < 0x80) && c != '.') return false;
  return true;
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  out.reserve(s.size() / 4 + 4);
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto push = [&](Tk k, std::size_t b, std::size_t e) {
    out.push_back(Token{k, std::string(s.substr(b, e - b)), {}, {}, false, false, -1});
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const std::size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) Fail("ORA-01742", "comment not terminated properly");
      i = e + 2;
    } else if (c == '\'') {
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) Fail("ORA-01756", "quoted string not properly terminated");
        if (s[j] == '\'') {
          if (j + 1 < n && s[j + 1] == '\'') { j += 2; continue; }
          break;
        }
        ++j;
      }
      push(Tk::String, i, j + 1);
      i = j + 1;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) Fail("ORA-01740", "missing double quote in identifier");
        if (s[j] == '"') {
          if (j + 1 < n && s[j + 1] == '"') { j += 2; continue; }
          break;
        }
        ++j;
      }
      push(Tk::Quoted, i, j + 1);
      i = j + 1;
    } else if (IdentStart(c)) {
      std::size_t j = i + 1;
      while (j < n && IdentChar(static_cast<unsigned char>(s[j]))) ++j;
      push(Tk::Word, i, j);
      i = j;
    } else if (Digit(static_cast<char>(c)) || (c == '.' && i + 1 < n && Digit(s[i + 1]))) {
      std::size_t j = i;
      while (j < n && Digit(s[j])) ++j;
      if (j < n && s[j] == '.') {
        ++j;
        while (j < n && Digit(s[j])) ++j;
      }
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && Digit(s[k])) {
          j = k;
          while (j < n && Digit(s[j])) ++j;
        }
      }
      push(Tk::Number, i, j);
      i = j;
    } else if (c == ':' && i + 1 < n && IdentChar(static_cast<unsigned char>(s[i + 1]))) {
      std::size_t j = i + 1;
      while (j < n && IdentChar(static_cast<unsigned char>(s[j]))) ++j;
      push(Tk::Bind, i, j);
      i = j;
    } else {
      static constexpr std::array<std::string_view, 9> kTwo = {"||", "<=", ">=", "<>", "!=",
                                                               ":=", "^=", "=>", ".."};
      std::size_t len = 1;
      for (auto op : kTwo)
        if (s.substr(i, 2) == op) len = 2;
      if (len == 1 && std::strchr("(),;.+-*/%=<>|", static_cast<char>(c)) == nullptr)
        Fail("ORA-00911", std::string("invalid character '") + static_cast<char>(c) + "'");
      push(Tk::Op, i, i + len);
      if (out.back().text == "^=") out.back().text = "<>";
      i += len;
    }
  }
  return out;
}

constexpr std::array<std::string_view, 4> kSchemas = {"kovra", "kovra_fis", "kovra_mat",
                                                      "kovra_ven"};

bool IsSchema(std::string_view w) {
  for (auto s : kSchemas)
    if (Eq(w, s)) return true;
  return false;
}

// Words that may stand before "(" without being a function call.
bool KeywordBeforeParen(std::string_view w) {
  static constexpr std::array<std::string_view, 34> k = {
      "in",   "exists", "values", "as",     "on",     "and",   "or",    "not",
      "where", "select", "set",   "any",    "all",    "some",  "when",  "then",
      "else", "from",   "join",   "using",  "by",     "union", "minus", "except",
      "intersect", "with", "is", "like", "between", "into", "distinct", "unique",
      "having", "case"};
  for (auto kw : k)
    if (Eq(w, kw)) return true;
  return false;
}

struct FunctionRule {
  std::string_view oracle, sqlite;
  bool aggregate;
};

constexpr std::array<FunctionRule, 22> kFunctions = {{
    {"count", "count", true},       {"sum", "sum", true},
    {"min", "min", true},           {"max", "max", true},
    {"avg", "avg", true},           {"nvl", "ora_nvl", false},
    {"decode", "ora_decode", false}, {"trunc", "ora_trunc", false},
    {"substr", "ora_substr", false}, {"upper", "ora_upper", false},
    {"lower", "ora_lower", false},  {"abs", "abs", false},
    {"round", "round", false},      {"coalesce", "coalesce", false},
    {"length", "length", false},    {"ltrim", "ltrim", false},
    {"rtrim", "rtrim", false},      {"trim", "trim", false},
    {"replace", "replace", false},  {"instr", "instr", false},
    {"greatest", "max", false},     {"least", "min", false},
}};

bool IsArith(const Token& t) {
  return t.kind == Tk::Op && (t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/" ||
                              t.text == "%");
}

struct Part {
  std::string text;  // without quotes
  bool quoted;
};

std::string JoinUpper(const std::vector<Part>& parts, std::size_t count) {
  std::string r;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) r += '.';
    r += parts[i].quoted ? parts[i].text : ToUpper(parts[i].text);
  }
  return r;
}

std::string Unquote(std::string_view q) {
  std::string r;
  for (std::size_t i = 1; i + 1 < q.size(); ++i) {
    r += q[i];
    if (q[i] == '"') ++i;
  }
  return r;
}

std::string QuoteIdent(std::string_view name) {
  std::string r = "\"";
  for (char c : name) {
    r += c;
    if (c == '"') r += '"';
  }
  return r + "\"";
}

// Joins dotted names and rewrites names, pseudo-columns and functions.
class Statement {
 public:
  Statement(std::vector<Token> raw, const RoutineSet& routines)
      : raw_(std::move(raw)), routines_(routines) {}

  Step Run();

 private:
  void MergeNames();
  void MergeChain(std::size_t& i);
  void MergeWord(std::size_t i);
  void MatchParens();
  void CheckRefusals();
  void CheckDateArithmetic() const;
  void Concat();
  std::size_t OperandStart(std::size_t k) const;
  std::size_t OperandEnd(std::size_t k) const;
  void Level(std::size_t b, std::size_t e);
  void Rownum(std::size_t b, std::size_t e, std::size_t rn, std::size_t where);
  bool QueryGroup(std::size_t open) const;
  void KeepCase(Step& step) const;
  std::string Text() const;

  const Token* Next(std::size_t i) const { return i + 1 < raw_.size() ? &raw_[i + 1] : nullptr; }

  std::vector<Token> raw_;
  std::vector<Token> t_;
  const RoutineSet& routines_;
  bool calls_routine_ = false;
};

void Statement::MergeNames() {
  t_.reserve(raw_.size());
  for (std::size_t i = 0; i < raw_.size(); ++i) {
    const Token& tok = raw_[i];
    if (tok.kind == Tk::String && tok.text == "''") {
      t_.push_back(Token{Tk::Expr, "NULL", {}, {}, false, false, -1});
    } else if ((tok.kind == Tk::Word || tok.kind == Tk::Quoted) && Next(i) &&
               IsOp(*Next(i), ".")) {
      MergeChain(i);
    } else if (tok.kind == Tk::Word) {
      MergeWord(i);
    } else {
      t_.push_back(tok);
    }
  }
}

void Statement::MergeChain(std::size_t& i) {
  std::vector<Part> parts;
  std::size_t j = i;
  for (;;) {
    const Token& p = raw_[j];
    parts.push_back(p.kind == Tk::Quoted ? Part{Unquote(p.text), true} : Part{p.text, false});
    if (j + 2 < raw_.size() && IsOp(raw_[j + 1], ".") &&
        (raw_[j + 2].kind == Tk::Word || raw_[j + 2].kind == Tk::Quoted)) {
      j += 2;
    } else {
      break;
    }
  }
  // `alias.*` and `schema.table.*`: every column of that table.
  const bool star = j + 2 < raw_.size() && IsOp(raw_[j + 1], ".") && IsOp(raw_[j + 2], "*");
  if (!star && j + 1 < raw_.size() && IsOp(raw_[j + 1], "."))
    Fail("ORA-00936", "missing expression after '" + JoinUpper(parts, parts.size()) + ".'");
  if (star) {
    std::string text;
    std::size_t from = 0;
    if (parts.size() >= 2 && !parts[0].quoted && IsSchema(parts[0].text)) {
      text = QuoteIdent(JoinUpper(parts, 2));
      from = 2;
    }
    for (std::size_t k = from; k < parts.size(); ++k) {
      if (!text.empty()) text += '.';
      text += parts[k].quoted ? QuoteIdent(parts[k].text) : parts[k].text;
    }
    t_.push_back(Token{Tk::Expr, text + ".*", {}, {}, false, false, -1});
    i = j + 2;
    return;
  }
  i = j;
  const bool call = Next(j) && IsOp(*Next(j), "(");
  const Part& last = parts.back();
  if (!last.quoted && (Eq(last.text, "nextval") || Eq(last.text, "currval"))) {
    if (Eq(last.text, "currval")) Refuse("CURRVAL");
    const std::string seq = JoinUpper(parts, parts.size() - 1);
    if (!SafeName(seq)) Fail("ORA-02289", "sequence does not exist");
    t_.push_back(Token{Tk::Expr, "ora_nextval('" + seq + "')", {}, {}, false, false, -1});
    return;
  }
  const std::string full = JoinUpper(parts, parts.size());
  if (routines_.count(full)) {
    calls_routine_ = true;
    t_.push_back(Token{Tk::Expr, QuoteIdent(full) + (call ? "" : "()"), {}, {}, false, false, -1});
    return;
  }
  const bool table_columns = !t_.empty() && IsWord(t_.back(), "into");
  if (call && !table_columns) Fail("PLS-00201", "identifier '" + full + "' must be declared");
  std::string text;
  std::size_t from = 0;
  if (!parts[0].quoted && IsSchema(parts[0].text)) {
    text = QuoteIdent(JoinUpper(parts, 2));
    from = 2;
  }
  for (std::size_t k = from; k < parts.size(); ++k) {
    if (!text.empty()) text += '.';
    text += parts[k].quoted ? QuoteIdent(parts[k].text) : parts[k].text;
  }
  t_.push_back(Token{Tk::Expr, text, {}, {}, false, false, -1});
}

void Statement::MergeWord(std::size_t i) {
  const Token& tok = raw_[i];
  const Token* next = Next(i);
  const bool call = next && IsOp(*next, "(");
  const Token* prev = t_.empty() ? nullptr : &t_.back();
  if (Eq(tok.text, "sysdate") && !call) {
    if ((prev && (IsOp(*prev, "+") || IsOp(*prev, "-"))) ||
        (next && (IsOp(*next, "+") || IsOp(*next, "-"))))
      Refuse("date arithmetic on SYSDATE");
    t_.push_back(Token{Tk::Expr, "ora_sysdate()", {}, {}, false, false, -1});
    return;
  }
  if (Eq(tok.text, "user") && !call) {
    t_.push_back(Token{Tk::Expr, "ora_user()", {}, {}, false, false, -1});
    return;
  }
  if (Eq(tok.text, "minus")) {
    t_.push_back(Token{Tk::Word, "EXCEPT", {}, {}, false, false, -1});
    return;
  }
  if (call && Eq(tok.text, "over")) Refuse("analytic functions (OVER)");
  if (call && !KeywordBeforeParen(tok.text) && !(prev && IsWord(*prev, "into"))) {
    for (const auto& f : kFunctions) {
      if (Eq(tok.text, f.oracle)) {
        t_.push_back(Token{Tk::Word, std::string(f.sqlite), {}, {}, false, f.aggregate, -1});
        return;
      }
    }
    const std::string up = ToUpper(tok.text);
    if (routines_.count(up)) {
      calls_routine_ = true;
      t_.push_back(Token{Tk::Expr, QuoteIdent(up), {}, {}, false, false, -1});
      return;
    }
    Refuse("function " + up);
  }
  t_.push_back(tok);
}

void Statement::MatchParens() {
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < t_.size(); ++i) {
    if (IsOp(t_[i], "(")) {
      stack.push_back(i);
    } else if (IsOp(t_[i], ")")) {
      if (stack.empty()) Fail("ORA-00933", "SQL command not properly ended: unexpected ')'");
      t_[i].match = static_cast<int>(stack.back());
      t_[stack.back()].match = static_cast<int>(i);
      stack.pop_back();
    }
  }
  if (!stack.empty()) Fail("ORA-00907", "missing right parenthesis");
}

void Statement::CheckRefusals() {
  for (std::size_t i = 0; i < raw_.size(); ++i) {
    const Token& tok = raw_[i];
    const Token* next = Next(i);
    if (IsOp(tok, "(") && next && IsOp(*next, "+") && i + 2 < raw_.size() && IsOp(raw_[i + 2], ")"))
      Refuse("(+) outer join");
    if (IsOp(tok, ":=")) Refuse("PL/SQL assignment (:=)");
    if (tok.kind != Tk::Word) continue;
    if (Eq(tok.text, "connect") && next && IsWord(*next, "by")) Refuse("CONNECT BY");
    if (Eq(tok.text, "start") && next && IsWord(*next, "with")) Refuse("CONNECT BY");
    if (Eq(tok.text, "prior")) Refuse("CONNECT BY");
    if (Eq(tok.text, "for") && next && IsWord(*next, "update")) Refuse("FOR UPDATE");
    if (Eq(tok.text, "returning")) Refuse("RETURNING INTO");
    if (Eq(tok.text, "merge")) Refuse("MERGE");
    if (Eq(tok.text, "rowid")) Refuse("ROWID");
  }
}

// Dates are text here, so arithmetic on them would silently give numbers:
// refused next to a date-valued call over sysdate (trunc(sysdate) - 1).
void Statement::CheckDateArithmetic() const {
  for (std::size_t o = 1; o < t_.size(); ++o) {
    if (!IsOp(t_[o], "(") || t_[o].match < 0) continue;
    const Token& fn = t_[o - 1];
    if (!(IsWord(fn, "ora_trunc") || IsWord(fn, "ora_nvl") || IsWord(fn, "coalesce") ||
          IsWord(fn, "ora_decode") || IsWord(fn, "max") || IsWord(fn, "min")))
      continue;
    const auto close = static_cast<std::size_t>(t_[o].match);
    bool sysdate = false;
    for (std::size_t k = o + 1; k < close && !sysdate; ++k)
      sysdate = t_[k].kind == Tk::Expr && t_[k].text == "ora_sysdate()";
    if (!sysdate) continue;
    const bool before = o >= 2 && (IsOp(t_[o - 2], "+") || IsOp(t_[o - 2], "-"));
    const bool after = close + 1 < t_.size() && (IsOp(t_[close + 1], "+") || IsOp(t_[close + 1], "-"));
    if (before || after) Refuse("date arithmetic on SYSDATE");
  }
}

std::size_t Statement::OperandStart(std::size_t k) const {
  const Token& t = t_[k];
  if (IsOp(t, ")")) {
    const std::size_t open = static_cast<std::size_t>(t.match);
    if (open > 0 && (t_[open - 1].kind == Tk::Expr || t_[open - 1].kind == Tk::Quoted ||
                     (t_[open - 1].kind == Tk::Word && !KeywordBeforeParen(t_[open - 1].text))))
      return open - 1;
    return open;
  }
  if (IsWord(t, "end")) {
    int depth = 0;
    for (std::size_t i = k + 1; i-- > 0;) {
      if (IsWord(t_[i], "end")) ++depth;
      if (IsWord(t_[i], "case") && --depth == 0) return i;
    }
  }
  if (t.kind == Tk::Op) Fail("ORA-00936", "missing expression before '||'");
  return k;
}

std::size_t Statement::OperandEnd(std::size_t k) const {
  if (k >= t_.size()) Fail("ORA-00936", "missing expression after '||'");
  const Token& t = t_[k];
  if (IsOp(t, "(")) return static_cast<std::size_t>(t.match);
  if (k + 1 < t_.size() && IsOp(t_[k + 1], "(") && t.kind != Tk::Op)
    return static_cast<std::size_t>(t_[k + 1].match);
  if (IsWord(t, "case")) {
    int depth = 0;
    for (std::size_t i = k; i < t_.size(); ++i) {
      if (IsWord(t_[i], "case")) ++depth;
      if (IsWord(t_[i], "end") && --depth == 0) return i;
    }
  }
  if (t.kind == Tk::Op) Fail("ORA-00936", "missing expression after '||'");
  return k;
}

// a || b || c -> ora_concat(a, b, c): Oracle reads NULL as empty text there.
void Statement::Concat() {
  for (std::size_t i = 0; i < t_.size(); ++i) {
    if (!IsOp(t_[i], "||")) continue;
    if (i == 0) Fail("ORA-00936", "missing expression before '||'");
    const std::size_t start = OperandStart(i - 1);
    std::size_t op = i, end;
    for (;;) {
      t_[op].text = ",";
      end = OperandEnd(op + 1);
      if (end + 1 < t_.size() && IsOp(t_[end + 1], "||")) {
        op = end + 1;
      } else {
        break;
      }
    }
    if ((start > 0 && IsArith(t_[start - 1])) || (end + 1 < t_.size() && IsArith(t_[end + 1])))
      Refuse("|| next to arithmetic operators without parentheses");
    t_[start].pre = "ora_concat(" + t_[start].pre;
    t_[end].post += ")";
    i = end;
  }
}

bool Statement::QueryGroup(std::size_t open) const {
  return open + 1 < t_.size() &&
         (IsWord(t_[open + 1], "select") || IsWord(t_[open + 1], "with"));
}

// One query level: the tokens of [b, e) outside nested queries. Oracle
// numbers rows before sorting, grouping and set operations, so rownum
// becomes LIMIT only where that gives the same rows.
void Statement::Level(std::size_t b, std::size_t e) {
  int depth = 0;
  std::size_t where = e, order = e, rownum = e;
  bool group = false, distinct = false, aggregate = false, set_op = false, or_top = false;
  bool select = b < e && IsWord(t_[b], "select");
  for (std::size_t i = b; i < e; ++i) {
    Token& tok = t_[i];
    if (IsOp(tok, "(")) {
      if (QueryGroup(i)) {
        Level(i + 1, static_cast<std::size_t>(tok.match));
        i = static_cast<std::size_t>(tok.match);
      } else {
        ++depth;
      }
      continue;
    }
    if (IsOp(tok, ")")) { --depth; continue; }
    if (tok.aggregate) aggregate = true;
    if (tok.kind != Tk::Word) continue;
    if (Eq(tok.text, "rownum")) {
      if (depth != 0 || rownum != e) Refuse("ROWNUM in this position");
      rownum = i;
    }
    if (depth != 0) continue;
    if (i == b + 1 && select && (Eq(tok.text, "distinct") || Eq(tok.text, "unique"))) {
      distinct = true;
      if (Eq(tok.text, "unique")) tok.text = "DISTINCT";
    }
    if (Eq(tok.text, "where") && where == e) where = i;
    if (Eq(tok.text, "or") && where != e && order == e) or_top = true;
    if (Eq(tok.text, "group") || Eq(tok.text, "having")) group = true;
    if (Eq(tok.text, "union") || Eq(tok.text, "intersect") || Eq(tok.text, "except")) {
      set_op = true;
      select = false;
    }
    if (Eq(tok.text, "order") && i + 1 < e && IsWord(t_[i + 1], "by")) order = i + 1;
  }
  if (rownum != e) {
    if (set_op) Refuse("ROWNUM with UNION on the same query level");
    if (!select) Refuse("ROWNUM outside a simple SELECT");
    if (order != e) Refuse("ROWNUM with ORDER BY on the same query level");
    if (group) Refuse("ROWNUM with GROUP BY on the same query level");
    if (distinct) Refuse("ROWNUM with DISTINCT on the same query level");
    if (aggregate) Refuse("ROWNUM with aggregate functions on the same query level");
    if (or_top) Refuse("ROWNUM with OR at the top of the WHERE clause");
    if (where == e || rownum < where) Refuse("ROWNUM in this position");
    Rownum(b, e, rownum, where);
  }
  if (order != e) {
    // Items up to the end of the level; each gets Oracle's null placement.
    std::size_t item_begin = order + 1;
    int d = 0;
    for (std::size_t i = order + 1; i <= e; ++i) {
      const bool at_end = i == e;
      if (!at_end) {
        if (IsOp(t_[i], "(")) ++d;
        if (IsOp(t_[i], ")")) --d;
      }
      if (at_end || (d == 0 && IsOp(t_[i], ","))) {
        if (i == item_begin) Fail("ORA-00936", "missing expression in ORDER BY");
        bool has_nulls = false;
        for (std::size_t k = item_begin; k < i; ++k)
          if (IsWord(t_[k], "nulls")) has_nulls = true;
        if (!has_nulls) t_[i - 1].post += IsWord(t_[i - 1], "desc") ? " NULLS FIRST" : " NULLS LAST";
        item_begin = i + 1;
      }
    }
  }
}

void Statement::Rownum(std::size_t b, std::size_t e, std::size_t rn, std::size_t where) {
  (void)b;
  if (rn + 2 >= e) Refuse("ROWNUM in this position");
  const Token& op = t_[rn + 1];
  const Token& val = t_[rn + 2];
  if (op.kind != Tk::Op || (val.kind != Tk::Number && val.kind != Tk::Bind))
    Refuse("ROWNUM in this position");
  if (val.kind == Tk::Number &&
      (val.text.size() > 15 || val.text.find_first_not_of("0123456789") != std::string::npos))
    Refuse("ROWNUM " + op.text + " " + val.text);
  std::string limit;
  if (op.text == "<=") {
    limit = val.text;
  } else if (op.text == "<") {
    limit = val.kind == Tk::Number ? std::to_string(std::stoll(val.text) - 1)
                                   : "(" + val.text + " - 1)";
  } else if (op.text == "=" && val.kind == Tk::Number && val.text == "1") {
    limit = "1";
  } else {
    Refuse("ROWNUM " + op.text + " " + val.text);
  }
  const std::size_t after = rn + 3;
  const bool and_after = after < e && IsWord(t_[after], "and");
  const bool and_before = IsWord(t_[rn - 1], "and");
  const bool where_before = rn - 1 == where;
  if (!and_before && !where_before) Refuse("ROWNUM in this position");
  if (!and_after && after < e && !IsWord(t_[after], "group") && !IsWord(t_[after], "order"))
    Refuse("ROWNUM in this position");
  for (std::size_t k = rn; k < after; ++k) t_[k].gone = true;
  if (and_before) {
    t_[rn - 1].gone = true;
  } else if (and_after) {
    t_[after].gone = true;
  } else {
    t_[where].gone = true;
  }
  // The last visible token of the level carries the LIMIT.
  std::size_t last = e;
  while (last > 0 && t_[last - 1].gone) --last;
  t_[last - 1].post += " LIMIT " + limit;
}

// Quoted names that end a select item, on any level: a derived table's
// quoted aliases reach the outer "select *" unchanged.
void Statement::KeepCase(Step& step) const {
  for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
    const Token& tok = t_[i];
    if (tok.kind == Tk::Quoted && (IsOp(t_[i + 1], ",") || IsWord(t_[i + 1], "from")))
      step.keep_case.push_back(Unquote(tok.text));
  }
}

std::string Statement::Text() const {
  std::string out;
  out.reserve(raw_.size() * 8);
  for (const Token& tok : t_) {
    if (tok.gone) continue;
    if (!out.empty()) out += ' ';
    out += tok.pre;
    out += tok.text;
    out += tok.post;
  }
  return out;
}

Step Statement::Run() {
  Step step;
  if (raw_.empty()) Fail("ORA-00900", "invalid SQL statement: empty text");
  const Token& first = raw_[0];
  const std::string head = first.kind == Tk::Word ? ToLower(first.text) : std::string();
  static constexpr std::array<std::string_view, 9> kDdl = {
      "create", "alter", "drop", "truncate", "grant", "revoke", "rename", "comment", "analyze"};
  for (auto d : kDdl)
    if (head == d) Refuse("DDL (" + ToUpper(head) + ")");
  if (head == "merge") Refuse("MERGE");
  if (head == "commit" || head == "rollback") {
    if (raw_.size() > 2 || (raw_.size() == 2 && !IsWord(raw_[1], "work")))
      Refuse(ToUpper(head) + " with options");
    step.kind = head == "commit" ? StepKind::Commit : StepKind::Rollback;
    return step;
  }
  if (head == "select" || head == "with") {
    step.sql_kind = SqlKind::Select;
  } else if (head == "insert") {
    step.sql_kind = SqlKind::Insert;
  } else if (head == "update") {
    step.sql_kind = SqlKind::Update;
  } else if (head == "delete") {
    step.sql_kind = SqlKind::Delete;
  } else {
    Fail("ORA-00900", "invalid SQL statement: " +
                          (first.kind == Tk::Word ? ToUpper(first.text) : first.text));
  }
  CheckRefusals();
  MergeNames();
  MatchParens();
  CheckDateArithmetic();
  if (step.sql_kind == SqlKind::Delete) {
    if (t_.size() < 2) Fail("ORA-00903", "invalid table name");
    if (!IsWord(t_[1], "from")) t_[1].pre = "FROM ";
  }
  // Target table, named in constraint errors.
  for (std::size_t i = 0; i + 1 < t_.size() && i < 3; ++i) {
    const bool before_table = (step.sql_kind == SqlKind::Insert && IsWord(t_[i], "into")) ||
                              (step.sql_kind == SqlKind::Update && i == 0) ||
                              (step.sql_kind == SqlKind::Delete && i == 0);
    if (!before_table) continue;
    std::size_t k = i + 1;
    if (step.sql_kind == SqlKind::Delete && IsWord(t_[k], "from") && k + 1 < t_.size()) ++k;
    const Token& tab = t_[k];
    step.table = tab.kind == Tk::Quoted || (tab.kind == Tk::Expr && tab.text[0] == '"')
                     ? Unquote(tab.text)
                     : ToUpper(tab.text);
    break;
  }
  Concat();
  for (Token& tok : t_)
    if (IsOp(tok, "/")) tok.text = "* 1.0 /";
  Level(0, t_.size());
  KeepCase(step);
  step.calls_routine = calls_routine_;
  step.sql = Text();
  return step;
}

bool PlsqlKeyword(const Token& t) {
  static constexpr std::array<std::string_view, 17> k = {
      "declare", "begin", "if",   "loop",  "for",   "while", "exception", "raise", "return",
      "exit",    "goto",  "case", "execute", "open", "fetch", "close",    "elsif"};
  for (auto w : k)
    if (IsWord(t, w)) return true;
  return false;
}

Step BlockStep(std::vector<Token> toks, const RoutineSet& routines) {
  Step step;
  const Token& first = toks[0];
  for (const Token& t : toks)
    if (IsOp(t, ":=")) Refuse("PL/SQL assignment (:=)");
  if (PlsqlKeyword(first)) Refuse("PL/SQL " + ToUpper(first.text));
  if (IsWord(first, "null") && toks.size() == 1) {
    step.kind = StepKind::Nothing;
    return step;
  }
  if (IsWord(first, "select")) Refuse("SELECT INTO in a block");
  if (IsWord(first, "insert") || IsWord(first, "update") || IsWord(first, "delete") ||
      IsWord(first, "commit") || IsWord(first, "rollback") || IsWord(first, "merge"))
    return Statement(std::move(toks), routines).Run();
  // A routine call: a (dotted) name, optionally followed by its arguments.
  std::size_t i = 0;
  std::string name;
  for (;;) {
    if (i >= toks.size() || (toks[i].kind != Tk::Word && toks[i].kind != Tk::Quoted))
      Fail("ORA-06550", "PLS-00103: unexpected text in block step");
    name += toks[i].kind == Tk::Quoted ? Unquote(toks[i].text) : ToUpper(toks[i].text);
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
  std::vector<Token> call;
  call.push_back(Token{Tk::Word, "SELECT", {}, {}, false, false, -1});
  call.push_back(Token{Tk::Quoted, QuoteIdent(name), {}, {}, false, false, -1});
  if (after < toks.size()) {
    call.insert(call.end(), toks.begin() + static_cast<std::ptrdiff_t>(after), toks.end());
  } else {
    call.push_back(Token{Tk::Op, "(", {}, {}, false, false, -1});
    call.push_back(Token{Tk::Op, ")", {}, {}, false, false, -1});
  }
  step = Statement(std::move(call), routines).Run();
  step.sql_kind = SqlKind::Call;
  step.keep_case.clear();
  return step;
}

Translation Block(std::vector<Token> toks, const RoutineSet& routines) {
  Translation tr;
  tr.block = true;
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
      Refuse("PL/SQL " + ToUpper(toks[i].text));
  }
  std::vector<Token> cur;
  int depth = 0;
  for (std::size_t i = 1; i + 1 <= end - 1; ++i) {
    Token& t = toks[i];
    if (IsOp(t, "(")) ++depth;
    if (IsOp(t, ")")) --depth;
    if (depth == 0 && IsOp(t, ";")) {
      if (!cur.empty()) tr.steps.push_back(BlockStep(std::move(cur), routines));
      cur.clear();
    } else {
      cur.push_back(std::move(t));
    }
  }
  if (!cur.empty()) Fail("ORA-06550", "PLS-00103: missing ';' before END");
  return tr;
}

Translation SetRole(const std::vector<Token>& toks) {
  // SET ROLE name IDENTIFIED BY password; nothing of the text is echoed.
  if (toks.size() != 6 || !IsWord(toks[1], "role") || toks[2].kind != Tk::Word ||
      !IsWord(toks[3], "identified") || !IsWord(toks[4], "by") ||
      (toks[5].kind != Tk::Word && toks[5].kind != Tk::Quoted && toks[5].kind != Tk::Number))
    Fail("ORA-00900", "invalid SQL statement: SET ROLE expects SET ROLE <role> IDENTIFIED BY <password>");
  if (!SafeName(toks[2].text)) Fail("ORA-01919", "role name is not valid");
  Translation tr;
  tr.cacheable = false;
  Step step;
  step.kind = StepKind::SetRole;
  step.sql = ToUpper(toks[2].text);
  tr.secret = toks[5].kind == Tk::Quoted ? Unquote(toks[5].text) : toks[5].text;
  tr.steps.push_back(std::move(step));
  return tr;
}

}  // namespace

Translation Translate(std::string_view sql, const RoutineSet& routines) {
  std::vector<Token> toks = Tokenize(sql);
  if (toks.empty()) Fail("ORA-00900", "invalid SQL statement: empty text");
  if (IsWord(toks[0], "begin")) return Block(std::move(toks), routines);
  if (IsWord(toks[0], "declare")) Refuse("PL/SQL DECLARE");
  if (IsWord(toks[0], "set") && toks.size() > 1 && IsWord(toks[1], "role")) {
    if (IsOp(toks.back(), ";")) toks.pop_back();
    return SetRole(toks);
  }
  for (std::size_t i = 0; i < toks.size(); ++i) {
    if (!IsOp(toks[i], ";")) continue;
    if (i + 1 == toks.size()) Refuse("trailing ';' after a statement");
    Refuse("several statements in one text");
  }
  Translation tr;
  tr.steps.push_back(Statement(std::move(toks), routines).Run());
  return tr;
}

std::string TranslateToText(std::string_view sql, const RoutineSet& routines) {
  const Translation tr = Translate(sql, routines);
  std::string out;
  for (const Step& s : tr.steps) {
    if (!out.empty()) out += '\n';
    switch (s.kind) {
      case StepKind::Sql: out += s.sql; break;
      case StepKind::Commit: out += "COMMIT"; break;
      case StepKind::Rollback: out += "ROLLBACK"; break;
      case StepKind::Nothing: out += "NULL"; break;
      case StepKind::SetRole: out += "SET ROLE " + s.sql; break;
    }
  }
  return out;
}

}  // namespace db::sqlite
