// KOVRA.PKG_ERRO.MENSAGEM_ERRO: the user message for a raw error text.
#include <cstring>
#include <string>

#include "host/db/routines_internal.h"

namespace hostdb {
namespace {

// What the message quotes from the raw text.
enum class Detail { None, Parens, Quoted, Rest };

// One row of the lookup. `code` must be the full nine-character code, because MensagemErro
// compares it with exactly nine characters taken from the text. `detail` chooses which part of the
// code's own line fills the message's single "%s".
struct Translation {
  const char* code;
  const char* message;  // "%s" is replaced by the detail, " (%s)" dropped without one
  Detail detail;
};

// MensagemErro searches these rows from front to back, and the first row whose code equals the
// found code wins. A code with no row leaves the raw text as the result.
const Translation kTranslations[] = {
    {"ORA-00001", "Registro duplicado: já existe um registro com a mesma chave (%s).",
     Detail::Parens},
    {"ORA-01400", "Campo obrigatório não informado (%s).", Detail::Parens},
    {"ORA-02290", "Valor não permitido: a regra de validação do campo não foi atendida (%s).",
     Detail::Parens},
    {"ORA-02291",
     "Registro relacionado não encontrado: o valor informado não existe no cadastro de "
     "origem (%s).",
     Detail::Parens},
    {"ORA-02292",
     "O registro não pode ser excluído ou alterado porque existem registros dependentes (%s).",
     Detail::Parens},
    {"ORA-00942", "Tabela ou visão inexistente, ou o usuário não tem acesso a ela.",
     Detail::None},
    {"ORA-00904", "Coluna inválida (%s).", Detail::Quoted},
    {"ORA-02289", "Sequência inexistente no banco de dados.", Detail::None},
    {"ORA-01031", "O usuário não tem privilégio para executar esta operação.", Detail::None},
    {"ORA-01979", "Senha do papel de banco de dados inválida.", Detail::None},
    {"ORA-01919", "Papel de banco de dados inexistente (%s).", Detail::Quoted},
    {"ORA-00054", "Registro bloqueado por outro usuário. Tente novamente em instantes.",
     Detail::None},
    {"ORA-01722", "Número inválido.", Detail::None},
    {"ORA-06502", "Valor inválido para o campo.", Detail::None},
    {"ORA-12899", "Valor maior que o tamanho permitido para o campo.", Detail::None},
    {"ORA-01438", "Valor maior que a precisão permitida para o campo.", Detail::None},
    {"PLS-00201", "Rotina inexistente no banco de dados (%s).", Detail::Quoted},
};

// Returns the text strictly between the first `open` at or after `from` and the next `close` after
// it, or empty when either is missing. When open and close are the same character it yields the
// first quoted run: "x 'ABC' y" gives "ABC".
std::string Between(const std::string& s, size_t from, char open, char close) {
  const size_t a = s.find(open, from);
  if (a == std::string::npos) return {};
  const size_t b = s.find(close, a + 1);
  if (b == std::string::npos) return {};
  return s.substr(a + 1, b - a - 1);
}

bool IsDigits(const std::string& s, size_t pos, size_t n) {
  if (pos + n > s.size()) return false;
  for (size_t i = pos; i < pos + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// First "ORA-nnnnn" or "PLS-nnnnn" in the text, or npos.
size_t FindCode(const std::string& s) {
  // Stopping while nine characters remain keeps both compare and IsDigits inside the string.
  // Trying every start position finds a code that follows other text.
  for (size_t i = 0; i + 9 <= s.size(); ++i) {
    if ((s.compare(i, 4, "ORA-") == 0 || s.compare(i, 4, "PLS-") == 0) && IsDigits(s, i + 4, 5))
      return i;
  }
  return std::string::npos;
}

std::string Fill(const char* message, const std::string& detail) {
  std::string m = message;
  const size_t p = m.find("%s");
  if (p == std::string::npos) return m;
  // Only the first "%s" is replaced. Without a detail, "Campo obrigatório não informado (%s)."
  // loses " (%s)" as a whole and becomes "Campo obrigatório não informado.", so no empty
  // parentheses are shown.
  if (!detail.empty()) return m.replace(p, 2, detail);
  // Drop " (%s)" with its parentheses.
  if (p >= 2 && m.compare(p - 2, 4, " (%s") == 0 && p + 2 < m.size() && m[p + 2] == ')')
    return m.erase(p - 2, 5);
  return m.erase(p, 2);
}

}  // namespace

std::string MensagemErro(const std::string& text) {
  const size_t at = FindCode(text);
  if (at == std::string::npos) return text;
  const std::string code = text.substr(at, 9);
  // Application errors of the host's routines already speak to the user:
  // their own sentence, without the code and the call-stack lines after it.
  if (code.compare(0, 6, "ORA-20") == 0) {
    // For "ORA-20001: Saldo insuficiente\nORA-06512: ..." the result is "Saldo insuficiente". The
    // ": " separator is skipped when present, and everything from the first newline on is cut.
    size_t start = at + 9;
    if (text.compare(start, 2, ": ") == 0) start += 2;
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  for (const auto& t : kTranslations) {
    if (code != t.code) continue;
    // The detail is read only from the line holding the code, and the search starts just past the
    // nine code characters. Parentheses or quotes in later stack lines are therefore never picked
    // up.
    const size_t line_end = text.find('\n', at);
    const std::string line = text.substr(at, line_end == std::string::npos ? std::string::npos
                                                                            : line_end - at);
    std::string detail;
    switch (t.detail) {
      case Detail::None:
        break;
      case Detail::Parens:
        detail = Between(line, 9, '(', ')');
        break;
      case Detail::Quoted:
        detail = Between(line, 9, '\'', '\'');
        if (detail.empty()) detail = Between(line, 9, '"', '"');
        break;
      case Detail::Rest:
        // Eleven skips the nine code characters and the two of the ": " after them, leaving the
        // rest of the line.
        detail = line.size() > 11 ? line.substr(11) : std::string();
        break;
    }
    return Fill(t.message, detail);
  }
  // A code found in the text but absent from the table also returns the text unchanged.
  return text;
}

}  // namespace hostdb
