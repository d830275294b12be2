#pragma once
// Reprocessing posted invoice items under a new rule version, without
// windows: each item gets the new rule's id and tax fields and is written
// back, and the database recomputes each invoice. One transaction per
// invoice, committed after its recomputation: a failure or a killed process
// leaves each invoice wholly recomputed or untouched.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/db/query.h"
#include "taxrules/tax_table.h"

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
  // The rules of each record when they differ from item to item (ICMS,
  // IPI, PIS/COFINS; 0 leaves that tax as it is); a record not listed
  // takes the rules of the run.
  std::map<int, std::array<double, 3>> regras;
  // Records whose rule of a tax (true) is the one the host's rule choice
  // gives the item when it is written, inside its invoice's transaction and
  // under the rule-change lock: a rule added, versioned or closed by another
  // session up to then is seen. No rule, or several, leave that tax as it
  // is (listed in the progress). A record listed here takes no other rule.
  std::map<int, std::array<bool, 3>> pela_escolha{};
};

// The rules of `tax` the host's rule choice gives the posted item now (the
// routine the posting uses, host/README.md): one id; none when no rule
// applies; several, ascending, when they tie (an ambiguity). One prepared
// statement on Data_Base, for callers that ask for many items.
class EscolhaDoHost {
 public:
  EscolhaDoHost();
  ~EscolhaDoHost();
  EscolhaDoHost(const EscolhaDoHost&) = delete;
  EscolhaDoHost& operator=(const EscolhaDoHost&) = delete;
  std::vector<std::int64_t> Regras(Tax tax, double item);

 private:
  std::unique_ptr<db::Query> q_;
};

// An item's tax left as it was because no single rule applied to it when
// it was to be written.
struct SemRegraUnica {
  double item = 0;
  Tax tax = Tax::ICMS;
  std::string documento;              // the invoice, "NOTA/SERIE"
  std::vector<std::int64_t> regras;   // empty: none applied; several: they tie
};

// Opens `itens` (cached updates, `atualizacao` its update object, which
// gets the item update) on the posted items `ids` with every field the
// item update writes and the invoice's number and entry date, in entry-date
// order; returns the record number of each item found.
std::map<std::int64_t, int> AbreItensReprocesso(db::Query& itens, db::UpdateSQL& atualizacao,
                                                const std::vector<std::int64_t>& ids);

// The invoices of `notas` whose accounting period is closed, with that
// period as "MM/AAAA". Their items cannot be rewritten.
std::map<double, std::string> NotasEmPeriodoFechado(const std::set<double>& notas);

// How far a run came: items written, invoices recomputed (and committed),
// and how many leading entries of the run's `registros` belong to
// committed invoices (the rest is still to do after a failure).
struct ProgressoReprocesso {
  int itens_gravados = 0;
  int notas_recalculadas = 0;
  std::size_t registros_concluidos = 0;
  // Items gone through with nothing to write (chosen records already on
  // their rules, items deleted meanwhile), invoices committed with nothing
  // written (not recomputed), and the taxes left for want of a single rule;
  // of committed invoices only.
  int itens_sem_alteracao = 0;
  int notas_sem_alteracao = 0;
  std::vector<SemRegraUnica> sem_regra_unica{};
};

// Puts `r.registros` in entry-date order, an invoice's items together
// (then by invoice, then as they were): a run that stops part-way has done
// the earliest invoices.
void OrdenaPorEntrada(ItensReprocesso& r);

// Drops from `r.registros` the items of the invoices `p` committed, leaving
// what a retry has to do.
void DescartaConcluidos(ItensReprocesso& r, const ProgressoReprocesso& p);

// The posted items governed by a rule of `tax` whose validity excludes
// their entry date (an empty start read as the activation date), found by
// one statement: item id, its rule, its invoice's entry date.
struct ItemForaDaVigencia {
  double item = 0;
  double regra = 0;
  db::DateTime entrada;
};
std::vector<ItemForaDaVigencia> ItensForaDaVigencia(Tax tax);

// Stranded items and the rule that now covers each: the one the posting's
// rule choice picks for the item's key and entry day (rule_explainer.h).
struct ItemPendente {
  double item = 0;
  double gravada = 0;  // the rule the item holds, whose validity excludes it
  double cobre = 0;    // the rule that covers it now
};
struct Pendencias {
  std::vector<ItemPendente> itens;  // in entry-date order
  int sem_regra = 0;  // stranded items no single rule covers now (none, or an ambiguity)
};
Pendencias PendenciasDeReprocesso(Tax tax);

// The items of `pendentes` whose stored or covering rule is `regra`.
std::vector<ItemPendente> PendentesDaRegra(const Pendencias& pendentes, double regra);

// Opens `itens` (with `atualizacao` as its update object) on the stranded
// items of `tax`, with every field the item update writes, and returns, per
// covering rule, the record numbers of `pendentes` to work under it.
struct GrupoPendente {
  double cobre = 0;
  std::vector<int> registros;
};
std::vector<GrupoPendente> AbreItensPendentes(Tax tax, const std::vector<ItemPendente>& pendentes,
                                              db::Query& itens, db::UpdateSQL& atualizacao);

// Rewrites the items of `r`, each from its row as it stands inside its
// invoice's transaction (locked until then), under the rules `ids` (ICMS, IPI, PIS/COFINS;
// 0: that tax is left as it is), a record's own (`r.regras`) or the ones
// the host's choice gives it at the write (`r.pela_escolha`), calling
// `avanca` after each item. Throws
// on the first error, the failing invoice rolled back; `progresso` then
// tells what was done.
void ReprocessaItens(const std::array<double, 3>& ids, ItensReprocesso& r,
                     ProgressoReprocesso& progresso, const std::function<void()>& avanca);

}  // namespace taxrules
