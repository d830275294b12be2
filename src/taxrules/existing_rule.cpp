// The key of a rule and the searches for stored rules that meet a rule
// about to be stored: by its key and its period, the key values bound.
#include "taxrules/existing_rule.h"

#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/rule_period.h"
#include "taxrules/rule_schema.h"

namespace taxrules {

// Maps a column name to the optional key member it fills, so one loop can handle all four optional
// keys. Returning nullptr for any other name is how ReadRuleKey and KeyConditions tell the
// required keys apart.
std::optional<std::int64_t>* RuleKey::Optional(std::string_view column) {
  if (column == "NATUREZA_ESTABELECIMENTO") return &natureza;
  if (column == "ENQUADRAMENTO_ESTABELECIMENTO") return &enquadramento;
  if (column == "ID_CLASSIFICACAO_FISCAL") return &ncm;
  if (column == "ID_ENTIDADE") return &fornecedor;
  return nullptr;
}

// The const overload reuses the non-const name table through a cast and hands the result back as a
// pointer to const.
const std::optional<std::int64_t>* RuleKey::Optional(std::string_view column) const {
  return const_cast<RuleKey*>(this)->Optional(column);
}

// Walks the tax's key columns in schema order. Each column lands in one of four branches: an
// optional key, the origin UF, the destination UF, or else the category.
RuleKey ReadRuleKey(Tax tax, const db::Dataset& q) {
  RuleKey k;
  k.tax = tax;
  for (const RuleColumn* c : KeyColumns(tax)) {
    const db::Field& f = q.FieldByName(c->name);
    if (std::optional<std::int64_t>* opcional = k.Optional(c->name)) {
      // A null or 0 field leaves the optional empty, so KeyConditions adds no condition for it.
      // For example, NATUREZA_ESTABELECIMENTO 0 reads as absent and matches stored rules of any
      // natureza.
      if (!f.IsNull() && f.AsInteger() != 0) *opcional = f.AsInteger();
    } else if (std::string_view(c->name) == "UF_ORIGEM") {
      k.uf_origem = f.AsString();
    } else if (std::string_view(c->name) == "UF_DESTINO") {
      k.uf_destino = f.AsString();
    } else {
      // Every key column that is neither an optional key nor one of the two UFs ends up here and
      // is stored as the category.
      k.categoria = f.AsInteger();
    }
  }
  return k;
}

void BindValues(db::Query& q, const BoundValues& values) {
  // Text variants bind as strings and everything else as floats, so the integer keys that
  // KeyConditions stores as doubles reach the statement as floats.
  for (const auto& [nome, valor] : values) {
    db::Param& p = q.ParamByName(nome);
    if (const std::string* texto = valor.text()) p.SetString(*texto);
    else p.SetFloat(valor.AsFloat());
  }
}

std::string KeyConditions(BoundValues& values, const RuleKey& key, std::string_view rule,
                          bool with_ncm) {
  std::string sql;
  // Puts "\nand " before every condition but the first, so the result can follow "where "
  // directly. The result is empty when no condition is added.
  const auto condicao = [&sql](const std::string& texto) {
    sql += (sql.empty() ? "" : "\nand ") + texto;
  };
  for (const RuleColumn* c : KeyColumns(key.tax)) {
    // The parameter is the lowercased column name, so UF_ORIGEM becomes :uf_origem. The string
    // branch below tests that same name to choose between the two UFs.
    const std::string param = db::AsciiLower(c->name);
    const std::string coluna = std::string(rule) + "." + param;
    if (const std::optional<std::int64_t>* opcional = key.Optional(c->name)) {
      // An absent optional key adds nothing and leaves the stored value open. With with_ncm false,
      // the NCM is skipped even when present. The test compares addresses, so it picks out the ncm
      // member itself.
      if (!opcional->has_value() || (!with_ncm && opcional == &key.ncm)) continue;
      // Plain equality lets the key index serve a given value; only 0 needs
      // the stored null read as 0.
      condicao((**opcional == 0 ? "nvl(" + coluna + ",0)" : coluna) + " = :" + param);
      // For example, natureza 2 on alias p gives "p.natureza_estabelecimento =
      // :natureza_estabelecimento", bound to 2.0.
      values.emplace_back(param, static_cast<double>(**opcional));
    } else if (c->type == db::FieldType::String) {
      condicao(coluna + " = :" + param);
      // A string key named uf_origem takes the origin UF; every other string key takes the
      // destination UF.
      values.emplace_back(param, param == "uf_origem" ? key.uf_origem : key.uf_destino);
    } else {
      condicao(coluna + " = :" + param);
      // The remaining required key is bound from categoria as a double.
      values.emplace_back(param, static_cast<double>(key.categoria));
    }
  }
  return sql;
}

// Writes conditions for every key column rather than for one rule's present keys. The parameter
// names are the column names as written in the schema, with a colon in front, which is how
// SetKeyTemplateParams finds them.
std::string KeyConditionsTemplate(Tax tax, std::string_view rule, std::string_view material) {
  std::string sql;
  for (const RuleColumn* c : KeyColumns(tax)) {
    // Such a column is skipped because the DECODE form below would read its 0 as "any value".
    if (c->zero_is_value) continue;
    const std::string param = ":" + std::string(c->name);
    const bool ncm = std::string_view(c->name) == "ID_CLASSIFICACAO_FISCAL";
    // The NCM column takes the material alias and every other key takes the rule alias.
    const std::string coluna = std::string(ncm ? material : rule) + "." + c->name;
    if (c->key == KeyRole::Optional) {
      const std::string valor = "NVL(" + coluna + ",0)";
      // With the parameter at 0, DECODE yields the column's own NVL value and the row always
      // passes; otherwise NVL(column,0) must equal the parameter. For example,
      // :NATUREZA_ESTABELECIMENTO 3 keeps rows with 3, and 0 keeps every row.
      sql += "AND " + valor + "= DECODE(" + param + ",0," + valor + "," + param + ")\n";
    } else {
      sql += "AND " + coluna + " = " + param + "\n";
    }
  }
  return sql;
}

void SetKeyTemplateParams(db::Query& query, Tax tax, const db::Dataset& rule) {
  for (const RuleColumn* c : KeyColumns(tax)) {
    if (c->zero_is_value) continue;
    const db::Field& f = rule.FieldByName(c->name);
    db::Param& p = query.ParamByName(c->name);
    // Optional keys bind as integers, the form the DECODE comparison takes, where 0 means open.
    if (c->key == KeyRole::Optional) p.SetInteger(f.AsInteger());
    else if (c->type == db::FieldType::String) p.SetString(f.AsString());
    else p.SetFloat(f.AsFloat());
  }
}

std::string ItemNcmCondition(BoundValues& values, const RuleKey& key, std::string_view material) {
  // Returns an empty string with no value added, which callers test before adding an "and".
  if (!key.ncm) return {};
  // Uses its own parameter name, ncm_item, so it can sit in one statement beside the KeyConditions
  // parameters.
  values.emplace_back("ncm_item", static_cast<double>(*key.ncm));
  return std::string(material) + ".id_classificacao_fiscal = :ncm_item";
}

RegraNova LeRegraNova(Tax tax, const db::Dataset& q) {
  RegraNova r;
  r.chave = ReadRuleKey(tax, q);
  for (const RuleColumn* c : KeyColumns(tax)) {
    // ReadRuleKey dropped a 0 in these columns. This pass puts the 0 back, so a stored 0 is
    // compared and only a null stays open.
    if (!c->zero_is_value) continue;
    const db::Field& f = q.FieldByName(c->name);
    // The pointer is dereferenced directly, so a zero_is_value column must be one of the four
    // names that Optional knows.
    if (!f.IsNull()) *r.chave.Optional(c->name) = f.AsInteger();
  }
  // The code is looked up by the record's classification id field and is read only when the key
  // has an NCM.
  if (r.chave.ncm)
    r.codigo_ncm = BuscaValorCampo("kovra_fis.classificacao_fiscal", "codigo_ncm",
                                   "id_classificacao_fiscal", "",
                                   q.FieldByName("ID_CLASSIFICACAO_FISCAL").Value())
                       .AsString();
  // The record must carry RAZAO_SOCIAL and CGC whenever the rule names a supplier.
  if (r.chave.fornecedor) {
    r.razao_social = q.FieldByName("RAZAO_SOCIAL").AsString();
    r.cgc = q.FieldByName("CGC").AsString();
  }
  // The dates stay variants, so a null date is passed unchanged to DefinePeriodo.
  r.data_ini = q.FieldByName("DATA_INICIAL").Value();
  r.data_fim = q.FieldByName("DATA_FINAL").Value();
  return r;
}

std::string ChaveTexto(const std::optional<std::int64_t>& v) {
  // An absent key gives "0"; a present 0 also gives "0".
  return v ? std::to_string(*v) : std::string("0");
}

namespace {

std::string MontaConsulta(Tax tax, Busca busca, const RegraNova& r, BoundValues& valores) {
  const TaxProfile& profile = Profile(tax);
  // Only ICMS has no supplier, so only its query skips the supplier columns and join.
  const bool fornecedor = tax != Tax::ICMS;
  std::string s = "select p.*\n, c.descricao descricao_categoria_entrada";
  // The computed descriptions of the rule query.
  for (const RuleColumn& c : JoinedColumns(tax))
    if (c.computed != nullptr) s += "\n, " + ComputedColumn(tax, c.name, "p");
  if (fornecedor) s += "\n, fo.razao_social, fo.cgc";
  // The overlap, and a PIS/COFINS copy, show the new rule's NCM instead of
  // the stored rule's own.
  const bool ncm_novo =
      busca == Busca::Sobreposicao || (busca == Busca::Copia && tax == Tax::PISCOFINS);
  // In those searches the shown code is the new rule's, bound as a parameter. The classification
  // join is then left out.
  s += ncm_novo ? "\n, :codigo_ncm_novo codigo_ncm" : "\n, cf.codigo_ncm";
  if (ncm_novo) valores.emplace_back("codigo_ncm_novo", r.codigo_ncm);
  s += std::string("\nfrom ") + profile.table + " p" +
       "\ninner join kovra_mat.categoria_nota_entrada c"
       " on c.sequencial_categoria_entrada = p.sequencial_categoria_entrada";
  if (!ncm_novo)
    s +=
        "\nleft outer join kovra_fis.classificacao_fiscal cf"
        " on cf.id_classificacao_fiscal = p.id_classificacao_fiscal";
  if (fornecedor) s += "\nleft outer join kovra_mat.fornecedor fo on fo.id_entidade = p.id_entidade";
  // The configuration row is cross-joined so the period condition can read its columns through
  // alias f.
  s += "\ncross join kovra.config_kovra f";
  // The overlap compares the NCM with the posted items, not with the rule.
  s += "\nwhere " + KeyConditions(valores, r.chave, "p", busca != Busca::Sobreposicao);
  if (busca == Busca::Sobreposicao) {
    // An item is tied to the stored rule through the profile's id column, on both sides.
    const std::string coluna = db::AsciiLower(profile.id_field);
    std::string existe = "exists (select 1 from kovra_mat.item_entrada i\n  " +
                         ItemMaterialJoin("i", "pr") + "\n  where i." + coluna + " = p." + coluna;
    const std::string ncm = ItemNcmCondition(valores, r.chave, "pr");
    if (!ncm.empty()) existe += "\n  and " + ncm;
    s += "\nand " + existe + ")";
  }
  // The period's own parameters are bound later by DefinePeriodo in AbreRegraExistente.
  s += "\nand " + PeriodoSobreposto("p", "f");
  // Every search uses the first rule found only (the overlap's is not
  // ordered either): the search stops there. The copy reads one more, so a
  // copy stored by an earlier run counts as done only when no other rule
  // also blocks it, whichever the engine finds first.
  s += busca == Busca::Copia ? "\nand rownum <= 2" : "\nand rownum <= 1";
  return s;
}

}  // namespace

// Builds the SQL first, because that fills valores. It closes any earlier search before replacing
// the text, and binds only after SetText, since the parameters are found by name in the new
// statement.
void AbreRegraExistente(db::Query& q, Tax tax, Busca busca, const RegraNova& r) {
  BoundValues valores;
  const std::string sql = MontaConsulta(tax, busca, r, valores);
  q.Close();
  q.SQL().SetText(sql);
  BindValues(q, valores);
  DefinePeriodo(q, r.data_ini, r.data_fim);
  q.Open();
}

}  // namespace taxrules
