/*
 * Turns raw database error text into a Portuguese sentence for the user. FindCode locates the
 * first ORA- or PLS- code followed by five digits. MensagemDoBanco cuts out that code's line. For
 * ORA-20xxx it returns the line's own sentence. Otherwise it looks the code up in kTextos and
 * fills the template with a detail taken from the line, or else returns a generic sentence naming
 * the code. TemCodigoDoBanco only says whether such a code is present.
 */
#include "errors/driver_messages.h"

#include <cstddef>

namespace {

// What the message quotes from the line of the code.
enum class Detail { None, Parens, Quoted };

// One table row: the nine-character code compared whole, the template, and which delimiters the
// detail is cut from.
struct Texto {
  const char* code;
  const char* message;  // "%s" is the detail; " (%s)" is dropped without one
  Detail detail;
};

// Every code the drivers (embedded and server), the host's routines and the
// data module can raise.
constexpr Texto kTextos[] = {
    {"ORA-00001", "Registro duplicado: já existe um registro com a mesma chave (%s).", Detail::Parens},
    {"ORA-00054", "Registro bloqueado por outro usuário. Tente novamente em instantes.", Detail::None},
    {"ORA-00060",
     "A operação esperou por um registro que outro usuário bloqueou ao mesmo tempo e foi desfeita. "
     "Tente novamente.",
     Detail::None},
    {"ORA-00604", "Erro interno do banco de dados ao executar a operação.", Detail::None},
    {"ORA-00900", "Comando inválido enviado ao banco de dados.", Detail::None},
    {"ORA-00903", "Nome de tabela inválido no comando enviado ao banco de dados.", Detail::None},
    {"ORA-00904", "Coluna inválida (%s).", Detail::Quoted},
    {"ORA-00905", "Palavra-chave ausente no comando enviado ao banco de dados.", Detail::None},
    {"ORA-00907", "Parêntese de fechamento ausente no comando enviado ao banco de dados.", Detail::None},
    {"ORA-00909", "Número de argumentos inválido em uma função do comando.", Detail::None},
    {"ORA-00911", "Caractere inválido no comando enviado ao banco de dados.", Detail::None},
    {"ORA-00918", "Coluna ambígua no comando enviado ao banco de dados.", Detail::None},
    {"ORA-00932", "Tipos de dados incompatíveis.", Detail::None},
    {"ORA-00933", "Comando enviado ao banco de dados terminado de forma incorreta.", Detail::None},
    {"ORA-00936", "Expressão ausente no comando enviado ao banco de dados.", Detail::None},
    {"ORA-00937", "Função de agrupamento sem o agrupamento correspondente.", Detail::None},
    {"ORA-00938", "Argumentos insuficientes para uma função do comando.", Detail::None},
    {"ORA-00942", "Tabela ou visão inexistente, ou o usuário não tem acesso a ela.", Detail::None},
    {"ORA-00975", "Não é permitido somar uma data a outra data.", Detail::None},
    {"ORA-00979", "Expressão fora do agrupamento do comando.", Detail::None},
    {"ORA-01008", "Nem todos os parâmetros do comando foram informados.", Detail::None},
    {"ORA-01031", "O usuário não tem privilégio para executar esta operação.", Detail::None},
    {"ORA-01400", "Campo obrigatório não informado (%s).", Detail::Parens},
    {"ORA-01428", "Argumento fora do intervalo permitido.", Detail::None},
    {"ORA-01438", "Valor maior que a precisão permitida para o campo.", Detail::None},
    {"ORA-01476", "Divisão por zero.", Detail::None},
    {"ORA-01481", "Formato de número inválido.", Detail::None},
    {"ORA-01722", "Número inválido.", Detail::None},
    {"ORA-01740", "Aspas duplas sem fechamento em um nome do comando.", Detail::None},
    {"ORA-01742", "Comentário sem fechamento no comando enviado ao banco de dados.", Detail::None},
    {"ORA-01756", "Texto entre aspas sem fechamento no comando enviado ao banco de dados.", Detail::None},
    {"ORA-01821", "Formato de data não reconhecido.", Detail::None},
    {"ORA-01830", "A data informada tem mais caracteres que o formato de data.", Detail::None},
    {"ORA-01840", "A data informada é curta demais para o formato de data.", Detail::None},
    {"ORA-01841", "Ano inválido: deve estar entre -4713 e 9999 e ser diferente de 0.", Detail::None},
    {"ORA-01843", "Mês inválido na data informada.", Detail::None},
    {"ORA-01847", "Dia inválido: deve estar entre 1 e o último dia do mês.", Detail::None},
    {"ORA-01849", "Hora inválida: deve estar entre 1 e 12.", Detail::None},
    {"ORA-01850", "Hora inválida: deve estar entre 0 e 23.", Detail::None},
    {"ORA-01851", "Minutos inválidos: devem estar entre 0 e 59.", Detail::None},
    {"ORA-01852", "Segundos inválidos: devem estar entre 0 e 59.", Detail::None},
    {"ORA-01855", "Informe AM/A.M. ou PM/P.M. na hora.", Detail::None},
    {"ORA-01858", "Foi encontrado um caractere não numérico onde se esperava um número.", Detail::None},
    {"ORA-01861", "O valor informado não corresponde ao formato esperado.", Detail::None},
    {"ORA-01898", "Formato com especificadores de precisão demais.", Detail::None},
    {"ORA-01919", "Papel de banco de dados inexistente (%s).", Detail::Quoted},
    {"ORA-01979", "Senha do papel de banco de dados inválida.", Detail::None},
    {"ORA-02289", "Sequência inexistente no banco de dados.", Detail::None},
    {"ORA-02290", "Valor não permitido: a regra de validação do campo não foi atendida (%s).",
     Detail::Parens},
    {"ORA-02291",
     "Registro relacionado não encontrado: o valor informado não existe no cadastro de origem (%s).",
     Detail::Parens},
    {"ORA-02292",
     "O registro não pode ser excluído ou alterado porque existem registros dependentes (%s).",
     Detail::Parens},
    {"ORA-03001", "Recurso não disponível no banco de dados.", Detail::None},
    {"ORA-03113", "A conexão com o banco de dados foi interrompida.", Detail::None},
    {"ORA-06502", "Valor inválido para o campo.", Detail::None},
    {"ORA-06550", "Erro de sintaxe em um bloco enviado ao banco de dados.", Detail::None},
    {"ORA-08002", "Sequência ainda não utilizada nesta sessão.", Detail::None},
    {"ORA-08177",
     "Outro usuário alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.",
     Detail::None},
    {"ORA-12154", "Banco de dados da conexão não encontrado.", Detail::None},
    {"ORA-12705", "Configuração de idioma do banco de dados inválida.", Detail::None},
    {"ORA-12726", "Colchete sem fechamento em uma expressão regular.", Detail::None},
    {"ORA-12899", "Valor maior que o tamanho permitido para o campo.", Detail::None},
    {"ORA-16000", "O banco de dados está aberto somente para leitura.", Detail::None},
    {"ORA-30001", "O conjunto de caracteres a remover deve ter um só caractere.", Detail::None},
    {"ORA-30005", "Tempo de espera por bloqueio ausente ou inválido.", Detail::None},
    {"ORA-30076", "Parte de data inválida para extração.", Detail::None},
    {"PLS-00103", "Erro de sintaxe em um bloco enviado ao banco de dados.", Detail::None},
    {"PLS-00201", "Rotina inexistente no banco de dados (%s).", Detail::Quoted},
    {"PLS-00306", "Número ou tipos de argumentos inválidos na chamada da rotina (%s).", Detail::Quoted},
};

// False when the range runs past the end of the text, so a code truncated at the end, such as a
// final "ORA-0001", is not matched.
bool IsDigits(const std::string& s, std::size_t pos, std::size_t n) {
  if (pos + n > s.size()) return false;
  for (std::size_t i = pos; i < pos + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The loop stops when fewer than nine characters remain, the length of a code, so the comparisons
// never read past the end. The first code in the text wins even when later ones follow. Only five
// digits are checked, so a longer digit run still matches on its first five.
std::size_t FindCode(const std::string& s) {
  for (std::size_t i = 0; i + 9 <= s.size(); ++i)
    if ((s.compare(i, 4, "ORA-") == 0 || s.compare(i, 4, "PLS-") == 0) && IsDigits(s, i + 4, 5)) return i;
  return std::string::npos;
}

// Returns the text between the first `open` at or after `from` and the next `close`. It is empty
// when either delimiter is missing. For quotes, open and close are the same character, so it spans
// the first pair. Example: "ORA-00001: unique constraint (X.PK) violated" from 9 gives "X.PK".
std::string Between(const std::string& s, std::size_t from, char open, char close) {
  const std::size_t a = s.find(open, from);
  if (a == std::string::npos) return {};
  const std::size_t b = s.find(close, a + 1);
  if (b == std::string::npos) return {};
  return s.substr(a + 1, b - a - 1);
}

// Only the first "%s" is handled, and a template without one is returned unchanged. With detail
// "X", "Coluna inválida (%s)." becomes "Coluna inválida (X).". With an empty detail the whole "
// (%s)" is removed, giving "Coluna inválida.".
std::string Fill(std::string m, const std::string& detail) {
  const std::size_t p = m.find("%s");
  if (p == std::string::npos) return m;
  if (!detail.empty()) return m.replace(p, 2, detail);
  // The p >= 2 test keeps p - 2 from wrapping around when "%s" opens the template. In that case
  // only the two characters are erased.
  return p >= 2 && m.compare(p - 2, 5, " (%s)") == 0 ? m.erase(p - 2, 5) : m.erase(p, 2);
}

}  // namespace

// True for any well-formed code, including codes that kTextos does not list.
bool TemCodigoDoBanco(const std::string& text) { return FindCode(text) != std::string::npos; }

std::string MensagemDoBanco(const std::string& raw) {
  const std::size_t at = FindCode(raw);
  // Text with no code is returned exactly as given.
  if (at == std::string::npos) return raw;
  const std::string code = raw.substr(at, 9);
  const std::size_t end = raw.find('\n', at);
  // The line runs from the code to the next line break or the end of the text. Text before the
  // code and any later lines are never searched for a detail.
  const std::string line = raw.substr(at, end == std::string::npos ? std::string::npos : end - at);
  // The host's routines' own errors (ORA-20000..20999) already speak to the
  // user: their sentence without the code.
  if (code.compare(0, 6, "ORA-20") == 0) {
    // FindCode guarantees nine characters at `at`, so substr(9) cannot throw. "ORA-20001: texto"
    // gives "texto", and text without ": " after the code keeps its leading characters.
    std::string rest = line.substr(9);
    if (rest.compare(0, 2, ": ") == 0) rest.erase(0, 2);
    return rest;
  }
  // Linear search on exact code equality. A code absent from the table falls through to the
  // generic sentence.
  for (const Texto& t : kTextos) {
    if (code != t.code) continue;
    std::string detail;
    // The search starts after the code, so the detail comes from the message part of the line.
    if (t.detail == Detail::Parens) detail = Between(line, 9, '(', ')');
    if (t.detail == Detail::Quoted) {
      detail = Between(line, 9, '\'', '\'');
      // Double quotes are tried only when the single-quoted text is empty, which includes a line
      // with no single quotes at all.
      if (detail.empty()) detail = Between(line, 9, '"', '"');
    }
    return Fill(t.message, detail);
  }
  // The sentence names the code and points the user to the copy action, where the raw text is
  // kept.
  return "O banco de dados recusou a operação (" + code +
         "). Use \"Copiar informações técnicas\" para ver os detalhes.";
}
