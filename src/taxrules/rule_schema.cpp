#include "taxrules/rule_schema.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace taxrules {
namespace {

using db::FieldType;
constexpr FieldType N = FieldType::Float;
constexpr FieldType T = FieldType::String;
constexpr FieldType D = FieldType::DateTime;

RuleColumn Id(const char* name) {
  return {.name = name, .type = N, .role = Role::Id, .review = 1, .caption = "Código Regra"};
}
RuleColumn Categoria() {
  return {.name = "SEQUENCIAL_CATEGORIA_ENTRADA", .type = N, .role = Role::Key,
          .key = KeyRole::Required, .review = 2, .caption = "Código Categoria",
          .conflict_mark = true};
}
RuleColumn Opcional(const char* name, int review = 0, const char* caption = nullptr) {
  return {.name = name, .type = N, .role = Role::Key, .key = KeyRole::Optional, .review = review,
          .caption = caption, .conflict_mark = true};
}
RuleColumn Inicio(int review) {
  return {.name = "DATA_INICIAL", .type = D, .role = Role::Start, .review = review,
          .caption = "Data Inicial"};
}
RuleColumn Fim(int review) {
  return {.name = "DATA_FINAL", .type = D, .role = Role::End, .review = review,
          .caption = "Data Final"};
}
RuleColumn Cst(int review) {
  return {.name = "CODIGO_SITUACAO_TRIBUTARIA", .type = T, .size = 3, .as_text = true,
          .review = review, .caption = "CST"};
}
// A number a copy or version writes as 0 when empty.
RuleColumn Numero(const char* name, int review, const char* caption, bool rate = true) {
  return {.name = name, .type = N, .zero_when_empty = true, .rate = rate, .review = review,
          .caption = caption};
}
RuleColumn Ajuste(const char* name) { return {.name = name, .type = N, .role = Role::Setting}; }
void Auditoria(std::vector<RuleColumn>& c) {
  c.push_back({.name = "USUARIO_CRIACAO", .type = T, .size = 30, .role = Role::Creation});
  c.push_back({.name = "DATA_CRIACAO", .type = D, .role = Role::Creation});
  c.push_back({.name = "USUARIO_ALTERACAO", .type = T, .size = 30, .role = Role::Alteration});
  c.push_back({.name = "DATA_ALTERACAO", .type = D, .role = Role::Alteration});
}
RuleColumn Juntada(const char* name, int size, int review = 0, const char* caption = nullptr,
                   bool mark = false, const char* computed = nullptr) {
  return {.name = name, .type = T, .size = size, .review = review, .caption = caption,
          .conflict_mark = mark, .computed = computed};
}

std::vector<RuleColumn> Icms() {
  std::vector<RuleColumn> c = {
      Id("ID_PARAMETRO_IMP_ENT_ICMS"),
      Categoria(),
      {.name = "UF_ORIGEM", .type = T, .size = 2, .role = Role::Key, .key = KeyRole::Required,
       .as_text = true, .review = 4, .caption = "UF Origem", .conflict_mark = true},
      {.name = "UF_DESTINO", .type = T, .size = 2, .role = Role::Key, .key = KeyRole::Required,
       .as_text = true, .review = 5, .caption = "UF Destino", .conflict_mark = true},
      Opcional("NATUREZA_ESTABELECIMENTO"),
      Opcional("ENQUADRAMENTO_ESTABELECIMENTO"),
      Opcional("ID_CLASSIFICACAO_FISCAL"),
      Inicio(9),
      Fim(10),
      {.name = "CODIGO_NATUREZA_OPERACAO", .type = N, .as_text = true, .review = 11,
       .caption = "CFOP"},
      Cst(12),
      Numero("ALIQUOTA", 13, "Alíquota"),
      Numero("ALIQUOTA_REDUCAO", 14, "Redução"),
      Ajuste("FORMATO_ICMS_ST_RETIDO"),
      Numero("PERC_ST_INTERNO", 15, "ST Interna"),
      Numero("PERC_ST_MVA", 16, "ST MVA"),
      Numero("PERC_ST_REDUCAO", 17, "ST Redução"),
      Numero("ALIQUOTA_DIFERIMENTO", 18, "Alíquota Diferimento"),
      {.name = "ALIQUOTA_ORIGEM", .type = N, .zero_when_empty = true, .rate = true,
       .read_default = "0", .write_default = "0", .review = 19, .caption = "Alíquota Origem",
       .difal = true},
      {.name = "ALIQUOTA_ICMS_INTERNO", .type = N, .zero_when_empty = true, .rate = true,
       .read_default = "0", .write_default = "0", .review = 20, .caption = "Alíq. ICMS Interno",
       .difal = true},
      Numero("ALIQUOTA_DIFERENCIAL", 21, "Diferencial Alíquota"),
      {.name = "DIFAL_FORMA_CALCULO", .type = T, .size = 2, .as_text = true,
       .write_default = "'U'"},
      Ajuste("CREDITA_ICMS"),
      Ajuste("CREDITA_ICMS_ST"),
      Ajuste("CREDITA_DIFERENCIAL_ALIQUOTA"),
  };
  Auditoria(c);
  return c;
}

std::vector<RuleColumn> Ipi() {
  std::vector<RuleColumn> c = {
      Id("ID_PARAMETRO_IMP_ENT_IPI"),
      Categoria(),
      Opcional("ID_CLASSIFICACAO_FISCAL"),
      Opcional("ID_ENTIDADE", 5, "Fornecedor"),
      Inicio(8),
      Fim(9),
      Cst(10),
      Numero("ALIQUOTA", 11, "Alíquota"),
      Ajuste("CREDITA_IPI"),
      Ajuste("DEBITA_IPI"),
  };
  Auditoria(c);
  return c;
}

std::vector<RuleColumn> PisCofins() {
  std::vector<RuleColumn> c = {
      Id("ID_PARAMETRO_IMP_ENT_PISCOFINS"),
      Categoria(),
      Opcional("ID_CLASSIFICACAO_FISCAL"),
      Opcional("ID_ENTIDADE", 5, "Fornecedor"),
      Opcional("ENQUADRAMENTO_ESTABELECIMENTO"),
      Inicio(9),
      Fim(10),
      Numero("CODIGO_BASE_CREDITO", 11, "Base de Crédito", false),
      Numero("CODIGO_TIPO_CREDITO", 12, "Tipo de Crédito", false),
      Cst(13),
      Numero("ALIQUOTA_PIS", 14, "Alíquota PIS"),
      Numero("ALIQUOTA_COFINS", 15, "Alíquota COFINS"),
      Numero("CREDITO_PRESUMIDO", 16, "Crédito Presumido"),
      Ajuste("CREDITA_PIS"),
      Ajuste("CREDITA_COFINS"),
  };
  Auditoria(c);
  return c;
}

// The descriptions of the coded columns.
constexpr const char* kNatureza =
    "decode(@.natureza_estabelecimento,1,'Distribuidor',2,'Fabricante',"
    "3,'Operador Logístico',4,'Importador','')";
constexpr const char* kEnquadramentoIcms =
    "decode(@.enquadramento_estabelecimento,1,'Consumidor',2,'Simples Nacional','')";
constexpr const char* kEnquadramentoPisCofins =
    "decode(@.enquadramento_estabelecimento,1,'Pessoa Jurídica',2,'Pessoa Física',"
    "3,'Consumidor Final',null)";
constexpr const char* kFormaCalculoDifal =
    "decode(@.difal_forma_calculo,'D','Base Dupla (Por Dentro)','Base Única (Por Fora)')";

std::vector<RuleColumn> IcmsJuntadas() {
  return {Juntada("DESCRICAO_CATEGORIA_ENTRADA", 40, 3, "Categoria", true),
          Juntada("DESCRICAO_NATUREZA", 18, 7, "Natureza", true, kNatureza),
          Juntada("DESCRICAO_ENQUADRAMENTO", 16, 8, "Enquadramento", true, kEnquadramentoIcms),
          Juntada("CODIGO_NCM", 20, 6, "NCM", true),
          {.name = "DESCRICAO_DIFAL_FORMA_CALCULO", .type = T, .size = 50, .review = 22,
           .caption = "Forma Cálculo", .review_new = "DESCRICAO_DIFAL_FORMA_CALC_NEW",
           .difal = true, .computed = kFormaCalculoDifal}};
}
std::vector<RuleColumn> IpiJuntadas() {
  return {Juntada("DESCRICAO_CATEGORIA_ENTRADA", 40, 3, "Categoria", true),
          Juntada("RAZAO_SOCIAL", 100, 7, "Razão Social", true),
          Juntada("CGC", 19, 6, "CNPJ", true), Juntada("CODIGO_NCM", 20, 4, "NCM", true)};
}
std::vector<RuleColumn> PisCofinsJuntadas() {
  // The review marks the regime's code here, not its description.
  return {Juntada("DESCRICAO_ENQUADRAMENTO", 16, 8, "Enquadramento", false,
                  kEnquadramentoPisCofins),
          Juntada("DESCRICAO_CATEGORIA_ENTRADA", 40, 3, "Categoria", true),
          Juntada("RAZAO_SOCIAL", 100, 7, "Razão Social", true),
          Juntada("CGC", 19, 6, "CNPJ", true), Juntada("CODIGO_NCM", 20, 4, "NCM", true)};
}

template <class T>
const T& Of(Tax tax, const T (&three)[3]) {
  return three[static_cast<int>(tax)];
}

}  // namespace

const std::vector<RuleColumn>& RuleColumns(Tax tax) {
  static const std::vector<RuleColumn> columns[3] = {Icms(), Ipi(), PisCofins()};
  return Of(tax, columns);
}

const std::vector<RuleColumn>& JoinedColumns(Tax tax) {
  static const std::vector<RuleColumn> columns[3] = {IcmsJuntadas(), IpiJuntadas(),
                                                     PisCofinsJuntadas()};
  return Of(tax, columns);
}

std::string ComputedColumn(Tax tax, const std::string& column, const std::string& alias) {
  const RuleColumn* c = FindRuleColumn(tax, column);
  if (c == nullptr || c->computed == nullptr)
    throw std::logic_error(column + " is not a computed rule column");
  std::string out;
  for (const char* p = c->computed; *p != '\0'; ++p) {
    if (*p == '@') out += alias;
    else out += *p;
  }
  std::string nome(c->name);
  for (char& ch : nome) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out + " " + nome;
}

const RuleColumn* FindRuleColumn(Tax tax, const std::string& name) {
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax)})
    for (const RuleColumn& c : *list)
      if (name == c.name) return &c;
  return nullptr;
}

std::vector<const RuleColumn*> ColumnsWithRole(Tax tax, Role role) {
  std::vector<const RuleColumn*> out;
  for (const RuleColumn& c : RuleColumns(tax))
    if (c.role == role) out.push_back(&c);
  return out;
}

std::vector<const RuleColumn*> KeyColumns(Tax tax) { return ColumnsWithRole(tax, Role::Key); }

std::vector<const RuleColumn*> ReviewColumns(Tax tax) {
  std::vector<const RuleColumn*> out;
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax)})
    for (const RuleColumn& c : *list)
      if (c.review > 0) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(),
                   [](const RuleColumn* a, const RuleColumn* b) { return a->review < b->review; });
  return out;
}

std::string ConflictMarkedFields(Tax tax) {
  std::string out;
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax)})
    for (const RuleColumn& c : *list)
      if (c.conflict_mark) out += (out.empty() ? "" : ",") + std::string(c.name) + "_NEW";
  return out;
}

std::string ItemMaterialJoin(const std::string& item_alias, const std::string& alias) {
  return "inner join kovra_mat.material " + alias + " on " + alias + ".codigo_material = " +
         item_alias + ".codigo_material";
}

}  // namespace taxrules
