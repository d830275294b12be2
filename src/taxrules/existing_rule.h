#pragma once
// The search for stored rules that meet a rule about to be stored: the
// save's conflict and overlap checks and the copy's existing-rule lookup.
// One statement builder for all, so they agree on keys and periods.
#include <string>

#include "platform/db/variant.h"
#include "taxrules/tax_table.h"

namespace db {
class Dataset;
class Query;
}  // namespace db

namespace taxrules {

// The key and period of the rule about to be stored. Optional keys travel
// as text, "0" meaning none.
struct RegraNova {
  std::string categoria, uf_origem, uf_destino;
  std::string id_ncm = "0", codigo_ncm;
  std::string natureza = "0", enquadramento = "0";  // ICMS; PIS/COFINS: see below
  bool com_enquadramento = false;  // PIS/COFINS: the regime restricts (0 included)
  std::string fornecedor = "0", razao_social, cgc;
  db::Variant data_ini, data_fim;
};

// The key of the rule at the current record of a rule query (or a dataset
// with its fields).
RegraNova LeRegraNova(Tax tax, const db::Dataset& regra);

enum class Busca {
  Conflito,      // a stored rule with the same key and a meeting period
  Sobreposicao,  // stored rules governing posted items the new rule would cover
  Copia,         // as Conflito, for a copy (PIS/COFINS shows the copy's NCM code)
};

// Replaces the statement of `query` by the search and opens it; the
// conflict and copy searches return at most one rule.
void AbreRegraExistente(db::Query& query, Tax tax, Busca busca, const RegraNova& regra);

}  // namespace taxrules
