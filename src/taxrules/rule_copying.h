#pragma once
// Copying one rule to another value of one key attribute, without windows:
// the copy's key, the search for a stored rule that blocks it, and its
// insert. The caller owns the transaction (one for the run, taking the
// rule-change lock first) and a savepoint per rule, so a failing rule
// undoes only its own work.
#include <memory>
#include <string>

#include "taxrules/existing_rule.h"
#include "taxrules/tax_table.h"

namespace db {
class Dataset;
class Query;
}  // namespace db

namespace taxrules {

// What the copy command takes from the dialog after OK. `valor` is the key
// value as text: category code, UF, NCM classification id, natureza or
// regime id, or supplier id.
struct EscolhaCopia {
  Destino destino = Destino::Nenhum;
  std::string valor;
  std::string codigo_ncm;            // NCM
  std::string razao_social, cgc;     // supplier
  std::string descricao;             // category, natureza or regime
};

// The copies of one run: one tax, one destination. The insert is prepared
// once and run once per copy.
class CopiaDeRegras {
 public:
  CopiaDeRegras(Tax tax, EscolhaCopia escolha);
  ~CopiaDeRegras();
  CopiaDeRegras(const CopiaDeRegras&) = delete;
  CopiaDeRegras& operator=(const CopiaDeRegras&) = delete;

  const EscolhaCopia& Escolha() const { return escolha_; }

  // The copy's key of the rule at the current record of `fonte`: the
  // source rule's, with the destination's value (a PIS/COFINS regime of
  // none restricts nothing in a copy).
  RegraNova Chave(const db::Dataset& fonte) const;

  // Opens `existente` on the stored rules of the copy's key whose period
  // meets the source's (at most two are read); true when there is one
  // (it blocks the copy).
  bool Bloqueada(db::Query& existente, const RegraNova& chave) const;

  // Whether the stored rule `existente` is positioned on is the only one
  // that blocks the copy and is the copy itself, made by an earlier run: same key, period
  // and values as the copy of the current record of `fonte` with key
  // `chave` would have. Such a rule counts as copied, not as a conflict.
  bool JaCopiada(const db::Dataset& existente, const db::Dataset& fonte,
                 const RuleKey& chave) const;

  // With two rules blocking, puts `existente` on the one that is not an
  // earlier run's copy, so the review shows the rule that stands in the way.
  void MostraQuemBloqueia(db::Query& existente, const db::Dataset& fonte,
                          const RuleKey& chave) const;

  // Inserts the copy of the rule at the current record of `fonte` with key
  // `chave`, in the caller's transaction; returns its new id. The copy
  // takes every value of the source but the key's destination, a new id
  // and creation stamp, and the table's defaults for the settings.
  double Insere(const db::Dataset& fonte, const RuleKey& chave);

 private:
  class Insercao;
  Tax tax_;
  EscolhaCopia escolha_;
  std::unique_ptr<Insercao> insercao_;
};

}  // namespace taxrules
