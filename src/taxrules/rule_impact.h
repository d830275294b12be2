#pragma once
// The impact count without windows: how many posted invoice items the rule
// being saved would govern, and under which stored rule they are now. The
// statement walks the stored rules of the key (covering indexes on the
// rule key with period and id, and on the items' rule id and material) and
// stops at the first rule that governs items.
#include <cstdint>

#include "taxrules/tax_table.h"

namespace db {
class Query;
}

namespace taxrules {

// The posted items the rule being saved (the current record of `regra`)
// would govern, grouped by the stored rule governing them now: one group's
// rule and count (0 and 0 when none). The group of `preferida` (the rule
// edited, or the stored rule a new one takes over) when it is one of them,
// else the group of the lowest rule id.
struct ItensRelacionados {
  double regra = 0;
  std::int64_t itens = 0;
};
ItensRelacionados ContaItensRelacionados(Tax tax, const db::Query& regra, double preferida = 0);
// The group of stored rule `id` only (0 and 0 when it governs none of the
// items the rule being saved would govern).
ItensRelacionados ContaItensDaRegra(Tax tax, const db::Query& regra, double id);

}  // namespace taxrules
