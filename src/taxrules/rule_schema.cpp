/*
 * Describes, for each tax, the columns of its rule table and the joined or computed columns shown
 * beside them. Each column carries a role, its places in the comparison and change records, and
 * its review order. The per-tax lists are built once as statics. Lookups, the review order and
 * both record layouts read them. The SQL builders also read them, putting a caller's alias
 * wherever a fragment holds "@". The record positions come from each column's `record` and
 * `change` numbers. A table column with no position follows the placed ones in table order.
 */
#include "taxrules/rule_schema.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace taxrules {
namespace {

using db::FieldType;
// One-letter aliases for the three field types the columns use: numbers are floats, text is
// strings, dates are date-times.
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
// An optional numeric key. Review 0 keeps it out of ReviewColumns, which takes only columns with
// review > 0.
RuleColumn Opcional(const char* name, int review = 0, const char* caption = nullptr) {
  return {.name = name, .type = N, .role = Role::Key, .key = KeyRole::Optional, .review = review,
          .caption = caption, .conflict_mark = true};
}
// Takes the column by value and returns the copy with `zero_is_value` set, leaving the original
// list entry untouched.
RuleColumn Zero(RuleColumn c) {
  c.zero_is_value = true;
  return c;
}
RuleColumn Inicio(int review) {
  return {.name = "DATA_INICIAL", .type = D, .role = Role::Start, .review = review,
          .caption = "Data Inicial"};
}
RuleColumn Fim(int review) {
  return {.name = "DATA_FINAL", .type = D, .role = Role::End, .review = review,
          .caption = "Data Final"};
}
RuleColumn Cst(int review, const char* item) {
  return {.name = "CODIGO_SITUACAO_TRIBUTARIA", .type = T, .size = 3, .as_text = true,
          .item_field = item, .review = review, .caption = "CST"};
}
// A number a copy or version writes as 0 when empty.
RuleColumn Numero(const char* name, int review, const char* caption, const char* item = nullptr,
                  bool rate = true) {
  return {.name = name, .type = N, .zero_when_empty = true, .rate = rate, .item_field = item,
          .review = review, .caption = caption};
}
// A setting has no place in either record. NoRegistro skips unplaced settings, so settings appear
// in neither record and never in the review.
RuleColumn Ajuste(const char* name) { return {.name = name, .type = N, .role = Role::Setting}; }
// The audit columns, placed from `lugar` on in both records in table order;
// `usuarios_juntos`: the comparison record holds the two users first.
void Auditoria(std::vector<RuleColumn>& c, int lugar, bool usuarios_juntos = false) {
  // Worked places for lugar 17 with users together (ICMS): comparison gets creation user 17,
  // alteration user 18, creation date 19, alteration date 20. Without (IPI, lugar 8): 8, 9, 10, 11
  // in table order. The change record always takes lugar to lugar+3 in table order.
  const int u = usuarios_juntos ? 1 : 2;
  const int d = usuarios_juntos ? 2 : 1;
  c.push_back({.name = "USUARIO_CRIACAO", .type = T, .size = 30, .role = Role::Creation,
               .record = lugar, .change = lugar});
  c.push_back({.name = "DATA_CRIACAO", .type = D, .role = Role::Creation, .record = lugar + d,
               .change = lugar + 1});
  c.push_back({.name = "USUARIO_ALTERACAO", .type = T, .size = 30, .role = Role::Alteration,
               .record = lugar + u, .change = lugar + 2});
  c.push_back({.name = "DATA_ALTERACAO", .type = D, .role = Role::Alteration,
               .record = lugar + 3, .change = lugar + 3});
}
// A joined column: read from `from` ("alias.column" of a joined table) or
// computed by `computed`.
RuleColumn Juntada(const char* name, int size, int review, const char* caption, bool mark,
                   const char* from, const char* computed = nullptr) {
  // `from` becomes `joined_from`. RuleJoinsSQL reads its alias prefix to decide which joins a
  // tax's query needs.
  return {.name = name, .type = T, .size = size, .review = review, .caption = caption,
          .conflict_mark = mark, .computed = computed, .joined_from = from};
}
RuleColumn DescricaoCategoria() {
  return Juntada("DESCRICAO_CATEGORIA_ENTRADA", 40, 3, "Categoria", true, "c.descricao");
}
// `c` at `record` in the comparison record and `change` in the change
// record; `sides`: its comparison fields together there.
RuleColumn Em(int record, int change, RuleColumn c, const char* sides = nullptr) {
  c.record = record;
  c.change = change;
  c.sides = sides;
  return c;
}

// With the audit places and IcmsJuntadas, the comparison record's places 1 to 30 are each taken
// once. The change places 1 to 29 are filled by these, the audit columns, IcmsJuntadas and
// SoAlteracao together.
std::vector<RuleColumn> Icms() {
  std::vector<RuleColumn> c = {
      Em(1, 1, Id("ID_PARAMETRO_IMP_ENT_ICMS"), "|_LOC|_NEW"),
      Em(2, 2, Categoria()),
      Em(3, 3, {.name = "UF_ORIGEM", .type = T, .size = 2, .role = Role::Key,
                .key = KeyRole::Required, .as_text = true, .review = 4, .caption = "UF Origem",
                .conflict_mark = true}),
      Em(4, 4, {.name = "UF_DESTINO", .type = T, .size = 2, .role = Role::Key,
                .key = KeyRole::Required, .as_text = true, .review = 5, .caption = "UF Destino",
                .conflict_mark = true}),
      Em(5, 5, Opcional("NATUREZA_ESTABELECIMENTO")),
      Em(6, 6, Opcional("ENQUADRAMENTO_ESTABELECIMENTO")),
      Em(21, 21, Opcional("ID_CLASSIFICACAO_FISCAL")),
      Em(7, 7, Inicio(9)),
      Em(8, 8, Fim(10)),
      Em(9, 9, {.name = "CODIGO_NATUREZA_OPERACAO", .type = N, .as_text = true,
                .item_field = "CODIGO_NATUREZA_OPERACAO", .review = 11, .caption = "CFOP"}),
      Em(10, 10, Cst(12, "CODIGO_SITUACAO_TRIBUTARIA")),
      Em(11, 11, Numero("ALIQUOTA", 13, "Alíquota", "ICMS")),
      Em(12, 12, Numero("ALIQUOTA_REDUCAO", 14, "Redução", "REDUCAO_ICMS")),
      Ajuste("FORMATO_ICMS_ST_RETIDO"),
      Em(13, 13, Numero("PERC_ST_INTERNO", 15, "ST Interna", "ALIQUOTA_ICMS_ST")),
      Em(14, 14, Numero("PERC_ST_MVA", 16, "ST MVA")),
      Em(15, 15, Numero("PERC_ST_REDUCAO", 17, "ST Redução", "ALIQUOTA_REDUCAO_ICMS_ST")),
      Em(16, 16, Numero("ALIQUOTA_DIFERIMENTO", 18, "Alíquota Diferimento", "ICMS_DIFERIDO")),
      Em(29, 28,
         {.name = "ALIQUOTA_ORIGEM", .type = N, .zero_when_empty = true, .rate = true,
          .read_default = "0", .write_default = "0", .item_field = "ALIQUOTA_ESTADO_ORIGEM",
          .review = 19, .caption = "Alíquota Origem", .difal = true},
         "|_NEW|_LOC"),
      Em(30, 29,
         {.name = "ALIQUOTA_ICMS_INTERNO", .type = N, .zero_when_empty = true, .rate = true,
          .read_default = "0", .write_default = "0", .item_field = "ALIQUOTA_ICMS_INTERNO",
          .review = 20, .caption = "Alíq. ICMS Interno", .difal = true},
         "|_NEW|_LOC"),
      Em(22, 22, Numero("ALIQUOTA_DIFERENCIAL", 21, "Diferencial Alíquota", "DIFERENCIAL_ALIQUOTA")),
      Em(27, 27,
         {.name = "DIFAL_FORMA_CALCULO", .type = T, .size = 2, .as_text = true,
          .write_default = "'U'", .item_field = "FORMA_CALCULO_DIFAL"},
         "|_NEW"),
      Ajuste("CREDITA_ICMS"),
      Ajuste("CREDITA_ICMS_ST"),
      Ajuste("CREDITA_DIFERENCIAL_ALIQUOTA"),
  };
  // Users together: the comparison record holds USUARIO_CRIACAO at 17 and USUARIO_ALTERACAO at 18,
  // then the two dates at 19 and 20.
  Auditoria(c, 17, true);
  return c;
}

// Places 1 to 7 and 12 here, audit 8 to 11, joined 13 to 16: both records run 1 to 16 without
// gaps.
std::vector<RuleColumn> Ipi() {
  std::vector<RuleColumn> c = {
      Em(1, 1, Id("ID_PARAMETRO_IMP_ENT_IPI")),
      Em(2, 2, Categoria()),
      Em(12, 12, Opcional("ID_CLASSIFICACAO_FISCAL")),
      Em(3, 3, Opcional("ID_ENTIDADE", 5, "Fornecedor")),
      Em(4, 4, Inicio(8)),
      Em(5, 5, Fim(9)),
      Em(6, 6, Cst(10, "SITUACAO_TRIBUTARIA_IPI")),
      Em(7, 7, Numero("ALIQUOTA", 11, "Alíquota", "IPI")),
      Ajuste("CREDITA_IPI"),
      Ajuste("DEBITA_IPI"),
  };
  Auditoria(c, 8);
  return c;
}

// Listed in table order, which the places need not follow: the supplier is at 4 and the regime at
// 3. The audit columns take 13 to 16 and the joined columns 18 to 22.
std::vector<RuleColumn> PisCofins() {
  std::vector<RuleColumn> c = {
      Em(1, 1, Id("ID_PARAMETRO_IMP_ENT_PISCOFINS"), "|_NEW|_LOC"),
      Em(2, 2, Categoria()),
      Em(17, 17, Opcional("ID_CLASSIFICACAO_FISCAL")),
      Em(4, 4, Opcional("ID_ENTIDADE", 5, "Fornecedor")),
      // Regime 0 is the general regime.
      Em(3, 3, Zero(Opcional("ENQUADRAMENTO_ESTABELECIMENTO"))),
      Em(5, 5, Inicio(9)),
      Em(6, 6, Fim(10)),
      Em(7, 7, Numero("CODIGO_BASE_CREDITO", 11, "Base de Crédito", "CODIGO_BASE_CREDITO", false)),
      Em(8, 8, Numero("CODIGO_TIPO_CREDITO", 12, "Tipo de Crédito", "CODIGO_TIPO_CREDITO", false)),
      Em(9, 9, Cst(13, "SITUACAO_TRIBUTARIA_PIS")),
      Em(10, 10, Numero("ALIQUOTA_PIS", 14, "Alíquota PIS", "ALIQUOTA_PERCENTUAL_PIS")),
      Em(11, 11, Numero("ALIQUOTA_COFINS", 15, "Alíquota COFINS", "ALIQUOTA_PERCENTUAL_COFINS")),
      Em(12, 12, Numero("CREDITO_PRESUMIDO", 16, "Crédito Presumido", "CREDITO_PRESUMIDO_PIS_COFINS")),
      Ajuste("CREDITA_PIS"),
      Ajuste("CREDITA_COFINS"),
  };
  Auditoria(c, 13);
  return c;
}

// The descriptions of the coded columns.
constexpr const char* kNatureza =
    "decode(@.natureza_estabelecimento,1,'Distribuidor',2,'Fabricante',"
    "3,'Operador Logístico',4,'Importador','')";
// The regimes' labels are the tax's list (Enquadramentos), as the picker
// and the copy dialog show them.
const char* DescricaoEnquadramento(Tax tax) {
  // Function-local statics built once, so the returned pointer stays valid inside the static
  // column lists. Every tax but ICMS gets the PIS/COFINS text.
  static const std::string icms =
      DescricaoEnquadramentoSQL(Tax::ICMS, "@.enquadramento_estabelecimento", "''");
  static const std::string piscofins =
      DescricaoEnquadramentoSQL(Tax::PISCOFINS, "@.enquadramento_estabelecimento", "null");
  return tax == Tax::ICMS ? icms.c_str() : piscofins.c_str();
}
// Any value other than 'D', null included, reads as the single base.
constexpr const char* kFormaCalculoDifal =
    "decode(@.difal_forma_calculo,'D','Base Dupla (Por Dentro)','Base Única (Por Fora)')";

std::vector<RuleColumn> IcmsJuntadas() {
  // Change place 0 keeps the natureza, regime and DIFAL-form descriptions out of the change record
  // altogether: NoRegistro only adds unplaced columns that come from the rule table itself.
  return {Em(23, 23, DescricaoCategoria()),
          Em(24, 0, Juntada("DESCRICAO_NATUREZA", 18, 7, "Natureza", true, nullptr, kNatureza)),
          Em(25, 0, Juntada("DESCRICAO_ENQUADRAMENTO", 16, 8, "Enquadramento", true, nullptr,
                            DescricaoEnquadramento(Tax::ICMS))),
          Em(26, 25, Juntada("CODIGO_NCM", 20, 6, "NCM", true, "cf.codigo_ncm")),
          Em(28, 0,
             {.name = "DESCRICAO_DIFAL_FORMA_CALCULO", .type = T, .size = 50, .review = 22,
              .caption = "Forma Cálculo", .review_new = "DESCRICAO_DIFAL_FORMA_CALC_NEW",
              .difal = true, .computed = kFormaCalculoDifal},
             "|_NEW|_LOC")};
}
std::vector<RuleColumn> IpiJuntadas() {
  // CNPJ and NCM swap places between the records: 15 and 16 in the comparison record, 16 and 15 in
  // the change record.
  return {Em(13, 13, DescricaoCategoria()),
          Em(14, 14, Juntada("RAZAO_SOCIAL", 100, 7, "Razão Social", true, "f.razao_social")),
          Em(15, 16, Juntada("CGC", 19, 6, "CNPJ", true, "f.cgc")),
          Em(16, 15, Juntada("CODIGO_NCM", 20, 4, "NCM", true, "cf.codigo_ncm"))};
}
std::vector<RuleColumn> PisCofinsJuntadas() {
  // The review marks the regime's code here, not its description.
  return {Em(18, 18, Juntada("DESCRICAO_ENQUADRAMENTO", 16, 8, "Enquadramento", false, nullptr,
                             DescricaoEnquadramento(Tax::PISCOFINS))),
          Em(19, 19, DescricaoCategoria()),
          Em(20, 20, Juntada("RAZAO_SOCIAL", 100, 7, "Razão Social", true, "f.razao_social")),
          Em(21, 22, Juntada("CGC", 19, 6, "CNPJ", true, "f.cgc")),
          Em(22, 21, Juntada("CODIGO_NCM", 20, 4, "NCM", true, "cf.codigo_ncm"))};
}

// The change record's fields that are not the rule's: the operation's
// description and the message of its outcome.
std::vector<RuleColumn> SoAlteracao(Tax tax) {
  // Only ICMS has change-only fields. Places 24 and 26 fill the gaps left between IcmsJuntadas'
  // change places 23 and 25.
  if (tax != Tax::ICMS) return {};
  return {{.name = "DESCRICAO_CFOP", .type = T, .size = 40, .change = 24},
          {.name = "MSG", .type = T, .size = 500, .change = 26}};
}

// `text` with each "@" replaced by `alias`.
std::string ComAlias(const char* text, const std::string& alias) {
  // Every "@" is replaced, not only the first; a text without one comes back unchanged.
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '@') out += alias;
    else out += *p;
  }
  return out;
}

template <class T>
const T& Of(Tax tax, const T (&three)[3]) {
  return three[static_cast<int>(tax)];
}

}  // namespace

const std::vector<RuleColumn>& RuleColumns(Tax tax) {
  // Built on the first call. The references returned here, and the column pointers handed out by
  // the other functions, point into these statics and stay valid for the program's life.
  static const std::vector<RuleColumn> columns[3] = {Icms(), Ipi(), PisCofins()};
  return Of(tax, columns);
}

const std::vector<RuleColumn>& JoinedColumns(Tax tax) {
  static const std::vector<RuleColumn> columns[3] = {IcmsJuntadas(), IpiJuntadas(),
                                                     PisCofinsJuntadas()};
  return Of(tax, columns);
}

// For ICMS, "DESCRICAO_NATUREZA" with alias "p" yields the decode over p.natureza_estabelecimento
// followed by " descricao_natureza". Names that are unknown or not computed throw logic_error.
std::string ComputedColumn(Tax tax, const std::string& column, const std::string& alias) {
  const RuleColumn* c = FindRuleColumn(tax, column);
  if (c == nullptr || c->computed == nullptr)
    throw std::logic_error(column + " is not a computed rule column");
  std::string nome(c->name);
  for (char& ch : nome) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ComAlias(c->computed, alias) + " " + nome;
}

std::string RuleJoinsSQL(Tax tax, const std::string& alias) {
  // Each join under the alias its joined columns name; "@": the rule table.
  struct Juncao {
    const char* alias;
    const char* sql;
  };
  static const Juncao juncoes[] = {
      {"c",
       "inner join kovra_mat.categoria_nota_entrada c"
       " on c.sequencial_categoria_entrada = @.sequencial_categoria_entrada"},
      {"f", "left outer join kovra_mat.fornecedor f on f.id_entidade = @.id_entidade"},
      {"cf",
       "left outer join kovra_fis.classificacao_fiscal cf"
       " on cf.id_classificacao_fiscal = @.id_classificacao_fiscal"},
  };
  // True when some joined column of the tax reads "alias.column" from that join.
  const auto lida = [tax](const std::string& a) {
    for (const RuleColumn& c : JoinedColumns(tax))
      if (c.joined_from != nullptr && std::string(c.joined_from).starts_with(a + ".")) return true;
    return false;
  };
  std::string out;
  for (const Juncao& j : juncoes)
    if (j.alias == std::string("c") || lida(j.alias)) out += "\n" + ComAlias(j.sql, alias);
  return out;
}

const RuleColumn* FindRuleColumn(Tax tax, const std::string& name) {
  // Searches the table columns before the joined ones and returns the first name match, or null
  // when neither list has it.
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax)})
    for (const RuleColumn& c : *list)
      if (name == c.name) return &c;
  return nullptr;
}

// Only the rule table's own columns; joined columns never match a role here.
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
  // Stable, so on equal review numbers table columns stay ahead of joined ones. Columns with
  // review 0 were already left out.
  std::stable_sort(out.begin(), out.end(),
                   [](const RuleColumn* a, const RuleColumn* b) { return a->review < b->review; });
  return out;
}

namespace {

// The columns of a record, placed by `lugar` (0: none), the unplaced table
// columns that are not settings after them.
std::vector<const RuleColumn*> NoRegistro(Tax tax, int RuleColumn::*lugar,
                                          const std::vector<RuleColumn>& outras) {
  // Placed columns come from all three lists. Unplaced ones are kept only from the rule table and
  // only if not settings. An unplaced joined or change-only column is dropped.
  std::vector<const RuleColumn*> placed, rest;
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax), &outras})
    for (const RuleColumn& c : *list) {
      if (c.*lugar > 0) placed.push_back(&c);
      else if (list == &RuleColumns(tax) && c.role != Role::Setting) rest.push_back(&c);
    }
  // Ties on a place keep list order: table, then joined, then `outras`.
  std::stable_sort(placed.begin(), placed.end(),
                   [lugar](const RuleColumn* a, const RuleColumn* b) { return a->*lugar < b->*lugar; });
  placed.insert(placed.end(), rest.begin(), rest.end());
  return placed;
}

bool Auditoria(const RuleColumn& c) { return c.role == Role::Creation || c.role == Role::Alteration; }

}  // namespace

// An empty side gives the plain name. A short name loses its last four characters and takes the
// side: "DESCRICAO_DIFAL_FORMA_CALC_NEW" with "_LOC" gives "DESCRICAO_DIFAL_FORMA_CALC_LOC". Any
// other column is name plus side.
std::string SideField(const RuleColumn& c, const std::string& side) {
  if (side.empty()) return c.name;
  if (c.review_new != nullptr) {
    // The short name's stem, with the side's suffix.
    std::string stem(c.review_new);
    return stem.substr(0, stem.size() - 4) + side;
  }
  return c.name + side;
}

std::vector<RecordField> ComparisonRecord(Tax tax) {
  const std::vector<const RuleColumn*> columns = NoRegistro(tax, &RuleColumn::record, {});
  std::vector<RecordField> out;
  bool blocos = false;
  for (const RuleColumn* c : columns) {
    // A column with its own sides, or an unplaced one, emits one field per side where it falls.
    // "|_NEW|_LOC" splits into "", "_NEW" and "_LOC".
    if (c->sides != nullptr || c->record == 0) {
      // Its sides together: those listed, or all three for an unplaced column.
      std::string sides = c->sides != nullptr ? c->sides : "|_NEW|_LOC";
      std::size_t from = 0;
      while (true) {
        const std::size_t bar = sides.find('|', from);
        const std::string side = sides.substr(from, bar - from);
        out.push_back({SideField(*c, side), c, side});
        if (bar == std::string::npos) break;
        from = bar + 1;
      }
      continue;
    }
    // The first placed column without sides emits every such column in three blocks: plain, then
    // _NEW, then _LOC. Later ones are already in those blocks. For ICMS the id's three fields come
    // first, then the blocks, then the sided DIFAL columns at 27 to 30.
    if (blocos) continue;
    // The placed columns without sides of their own, in three blocks.
    blocos = true;
    // Audit columns appear only in the plain block, never with a side.
    for (const char* side : {"", "_NEW", "_LOC"})
      for (const RuleColumn* b : columns)
        if (b->record > 0 && b->sides == nullptr && (*side == '\0' || !Auditoria(*b)))
          out.push_back({SideField(*b, side), b, side});
  }
  return out;
}

std::vector<const RuleColumn*> ChangeRecord(Tax tax) {
  static const std::vector<RuleColumn> outras[] = {SoAlteracao(Tax::ICMS), SoAlteracao(Tax::IPI),
                                                   SoAlteracao(Tax::PISCOFINS)};
  return NoRegistro(tax, &RuleColumn::change, Of(tax, outras));
}

// Comma-separated "_NEW" names of the conflict-marked columns, table ones before joined ones. The
// result is empty if none is marked.
std::string ConflictMarkedFields(Tax tax) {
  std::string out;
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax)})
    for (const RuleColumn& c : *list)
      if (c.conflict_mark) out += (out.empty() ? "" : ",") + std::string(c.name) + "_NEW";
  return out;
}

// ItemMaterialJoin("i", "m") gives "inner join kovra_mat.material m on m.codigo_material =
// i.codigo_material".
std::string ItemMaterialJoin(const std::string& item_alias, const std::string& alias) {
  return "inner join kovra_mat.material " + alias + " on " + alias + ".codigo_material = " +
         item_alias + ".codigo_material";
}

}  // namespace taxrules
