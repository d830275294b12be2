#pragma once
// The key of a rule and the searches for stored rules that meet a rule
// about to be stored: the save's conflict and overlap checks, the copy's
// existing-rule lookup and the impact count. One writer of the key's
// conditions serves them all, so they agree on keys and periods.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/variant.h"
#include "taxrules/tax_table.h"

namespace db {
class Dataset;
class Query;
}  // namespace db

namespace taxrules {

// A rule's identity: the required keys, and the optional ones, which an
// absent value leaves open (a stored rule with any value matches). Which
// keys a tax has is the rule schema's (KeyColumns).
struct RuleKey {
  Tax tax = Tax::ICMS;
  std::int64_t categoria = 0;
  std::string uf_origem, uf_destino;  // ICMS
  std::optional<std::int64_t> natureza, enquadramento, ncm, fornecedor;

  // The optional key stored in `column` (NATUREZA_ESTABELECIMENTO,
  // ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE);
  // nullptr for any other column.
  std::optional<std::int64_t>* Optional(std::string_view column);
  const std::optional<std::int64_t>* Optional(std::string_view column) const;
};

// The key of the rule at the current record of `rule` (a rule query or a
// dataset with its fields). An empty optional key, or 0, is absent: it does
// not restrict, as the posting's rule choice reads it.
RuleKey ReadRuleKey(Tax tax, const db::Dataset& rule);

// Named parameter values of a statement, bound by BindValues.
using BoundValues = std::vector<std::pair<std::string, db::Variant>>;
void BindValues(db::Query& query, const BoundValues& values);

// The conditions of `key` on the rule table aliased `rule`, joined by
// "\nand ", with their values added to `values`: the required keys by
// equality, each present optional key by equality (0 also matching a stored
// null), in table order. `with_ncm` false leaves the NCM out for searches
// that compare it with the items instead (ItemNcmCondition).
std::string KeyConditions(BoundValues& values, const RuleKey& key, std::string_view rule,
                          bool with_ncm = true);

// The condition that an item's material (aliased `material`, see
// ItemMaterialJoin) has the key's NCM; empty when the key has none. An
// item's NCM is always its material's (kovra_mat.material).
std::string ItemNcmCondition(BoundValues& values, const RuleKey& key, std::string_view material);

// The same key as a template whose values are set later
// (SetKeyTemplateParams), for a statement over posted items and their rule
// (aliased `rule`): one condition per key column, each followed by "\n",
// with a parameter named after the column; the required keys by equality,
// the optional ones in the form where 0 matches every row, the NCM compared
// with the item's material (aliased `material`). A key whose 0 is a value
// of its own cannot take that form and is left out.
std::string KeyConditionsTemplate(Tax tax, std::string_view rule, std::string_view material);
// Sets the parameters of KeyConditionsTemplate from the rule at the current
// record of `rule` (a null optional key as 0).
void SetKeyTemplateParams(db::Query& query, Tax tax, const db::Dataset& rule);

// The new rule as the checks read it: its key, what the comparison record
// shows of it, and its period.
struct RegraNova {
  RuleKey chave;
  std::string codigo_ncm, razao_social, cgc;
  db::Variant data_ini, data_fim;
};

// The rule at the current record of a rule query (or a dataset with its
// fields). Its key is ReadRuleKey's but for a key whose 0 is a value (the
// PIS/COFINS general regime), which stays: the searches compare it whenever
// the rule gives one, 0 included, and leave it open only when it is empty.
RegraNova LeRegraNova(Tax tax, const db::Dataset& regra);

// An optional key as the fill routines take it: "0" when absent.
std::string ChaveTexto(const std::optional<std::int64_t>& v);

enum class Busca {
  Conflito,      // a stored rule with the same key and a meeting period
  Sobreposicao,  // stored rules governing posted items the new rule would cover
  Copia,         // as Conflito, for a copy (PIS/COFINS shows the copy's NCM code)
};

// Replaces the statement of `query` by the search and opens it; every
// search returns at most one rule.
void AbreRegraExistente(db::Query& query, Tax tax, Busca busca, const RegraNova& regra);

}  // namespace taxrules
