#pragma once
// Reprocessing posted invoice items under a new rule version, without
// windows: each item gets the new rule's id and tax fields and is written
// back, and the database recomputes each invoice. One transaction per
// invoice, committed after its recomputation: a failure or a killed process
// leaves each invoice wholly recomputed or untouched.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/query.h"

namespace taxrules {

// The item update of the impact dialog's items query: the whole item
// rewritten from the row in memory, by its key as read.
std::string ItemEntradaUpdateSQL();

// The items to reprocess: an open items query read with every field the
// item update writes, its update statements, and the record numbers of the
// items to work, in the order to work them (the items of one invoice
// together).
struct ItensReprocesso {
  db::Query* itens = nullptr;
  db::UpdateSQL* atualizacao = nullptr;
  std::vector<int> registros;
};

// How far a run came: items written, invoices recomputed (and committed).
struct ProgressoReprocesso {
  int itens_gravados = 0;
  int notas_recalculadas = 0;
};

// Rewrites the items of `r` under the rules `ids` (ICMS, IPI, PIS/COFINS;
// 0: that tax is left as it is), calling `avanca` after each item. Throws
// on the first error, the failing invoice rolled back; `progresso` then
// tells what was done.
void ReprocessaItens(const std::array<double, 3>& ids, ItensReprocesso& r,
                     ProgressoReprocesso& progresso, const std::function<void()>& avanca);

}  // namespace taxrules
