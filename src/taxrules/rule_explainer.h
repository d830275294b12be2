#pragma once
// Which rule of each tax governs an item, and why: the posting's rule
// choice (host/README.md, "Rule choice") told rule by rule. Among the rules
// of the item's category (and, for ICMS, its two states), a rule applies
// when each optional key it gives equals the item's and its validity holds
// the entry day; the applying rule with the most optional keys given wins,
// and several such rules are an ambiguity. Rules kept out by one thing only
// (one key, or the period) are the near misses the user is shown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/variant.h"
#include "taxrules/existing_rule.h"
#include "taxrules/tax_table.h"

namespace taxrules {

// The item's side of the choice. 0 in an optional value means the item has
// none (no rule key equals it; an open rule key still matches).
struct ChaveItem {
  std::int64_t categoria = 0;
  std::string uf_origem, uf_destino;
  std::int64_t natureza = 0, enquadramento = 0, ncm = 0, fornecedor = 0;
  db::DateTime data;  // the entry day
};

// One rule as the choice sees it.
struct RegraAvaliada {
  std::int64_t id = 0;
  RuleKey chave;  // optional keys: absent when the rule leaves them open (null or 0)
  db::Variant inicio, fim, criacao;  // as stored
  int especificidade = 0;            // optional keys given
  std::vector<std::string> diferem;  // key columns whose value is not the item's
  bool fora_do_periodo = false;      // the validity does not hold the entry day

  bool Aplica() const { return diferem.empty() && !fora_do_periodo; }
  // What keeps the rule out, in words ("NCM diferente; fora da vigência").
  std::string Motivo() const;
};

struct EscolhaImposto {
  Tax tax = Tax::ICMS;
  std::vector<RegraAvaliada> vencedoras;   // one: the rule; several: ambiguity
  std::vector<RegraAvaliada> menos_especificas;  // apply, but a more specific one wins
  std::vector<RegraAvaliada> quase;        // kept out by one thing only

  bool Ambigua() const { return vencedoras.size() > 1; }
  const RegraAvaliada* Regra() const { return vencedoras.size() == 1 ? &vencedoras[0] : nullptr; }
};

// Judges one rule against the item: keys, period (an empty start reads as
// `ativacao`, an empty end leaves the rule open) and specificity.
RegraAvaliada Avalia(const ChaveItem& item, RegraAvaliada regra, const db::Variant& ativacao);

// The choice among rules already read (each with its key and period); ids
// ascending within each list.
EscolhaImposto Escolhe(Tax tax, const ChaveItem& item, const std::vector<RegraAvaliada>& regras,
                       const db::Variant& ativacao);

// Reads the rules of the item's category (and states) on Data_Base and
// chooses.
EscolhaImposto ExplicaEscolha(Tax tax, const ChaveItem& item);

// The two reads of ExplicaEscolha, for callers that choose for many items:
// the rules of `tax` with the item's category (and states), not yet judged,
// and the activation date. `so_proximas`: only the rules with at most one
// optional key other than the item's, all the choice of one item can show.
std::vector<RegraAvaliada> LeRegrasDaChave(Tax tax, const ChaveItem& item,
                                           bool so_proximas = false);
db::Variant LeDataAtivacao();

// ---- posted items ----

struct ItemLancado {
  std::int64_t item = 0, nota = 0;
  std::string documento;  // "NOTA/SERIE"
  std::int64_t material = 0;
  std::string nome_material;
  ChaveItem chave;
  db::Variant lancamento;  // when the invoice was posted (its creation stamp)
  std::optional<std::int64_t> gravada[3];  // stored rule per tax, in Tax order
};

// The item `item` with its key; nullopt when there is none.
std::optional<ItemLancado> LeItemLancado(std::int64_t item);

// Whether an item's stored rule is the one that applies now, and if not why.
enum class SituacaoItem {
  Confere,          // the stored rule is the one that applies
  SemRegraGravada,  // the item holds no rule of the tax
  RegraExcluida,    // the stored rule no longer exists
  ChaveAlterada,    // the stored rule's key no longer covers the item
  VersaoPosterior,  // the stored rule ended; a version of the same key took over
  RegraEncerrada,   // the stored rule's validity no longer holds the entry day
  RegraAdicionada,  // a more specific rule applies (added since)
  Ambigua,          // the stored rule applies, but so does another as specific
};

struct ConferenciaItem {
  SituacaoItem situacao = SituacaoItem::Confere;
  std::optional<RegraAvaliada> gravada;  // the stored rule judged now, when it exists
  EscolhaImposto agora;
};

ConferenciaItem ConfereItem(Tax tax, const ItemLancado& item);

// The situation in a sentence for the user.
std::string TextoSituacao(const ConferenciaItem& c);

}  // namespace taxrules
