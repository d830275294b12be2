#pragma once
// The host's choice of the rule that taxes an incoming item, per tax: what
// the posting does, written down once (host/README.md, "Rule choice").
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostdb {

enum class ChoiceTax { Icms, Ipi, PisCofins };

// The item's side of the choice: its invoice's category, the supplier's and
// the company's states, the company's nature and regime, the material's NCM,
// the supplier's entity and the entry day ("YYYY-MM-DD"). 0 = not known.
struct ChoiceKey {
  std::int64_t categoria = 0;
  std::string uf_origem, uf_destino;
  std::int64_t natureza = 0, enquadramento = 0, ncm = 0, entidade = 0;
  std::string data;
};

// The rules that win: none, one, or several (an ambiguity), ids ascending.
std::vector<std::int64_t> ChooseRules(sqlite3* db, ChoiceTax tax, const ChoiceKey& key);

// The key of a posted item; false when the item does not exist.
bool ItemChoiceKey(sqlite3* db, std::int64_t item, ChoiceKey& key);

// "ICMS", "IPI", "PISCOFINS" (any case); false for anything else.
bool ParseChoiceTax(const std::string& text, ChoiceTax& tax);

// Gives every item whose rule of a tax is not the one the choice picks
// (exactly one winner) that rule, with its codes and rates, and recomputes
// the invoices touched: the demo's posting after its rules are complete.
// Returns the number of item rules changed.
int PostByRuleChoice(sqlite3* db);

// KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRA_ITEM(tax, item): the winning
// rule's id, null when no rule applies, ORA-20003 when several do.
void RegraItemFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM(tax, item): the winners'
// ids joined by commas, null when none.
void RegrasItemFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace hostdb
