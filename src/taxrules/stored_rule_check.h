#pragma once
// What a rule change meets when it is written: the write runs in a
// transaction that first takes the rule lock (data::LockRuleChanges), then
// repeats here, on committed data, the checks the user's change passed
// when it was made: the stored rule is still the one the user read, a new
// rule still competes with no stored one, a rule being deleted still
// governs no posted item. A change that no longer passes is refused with a
// RegraRecusada; the caller rolls back and shows its text.
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/db/variant.h"
#include "taxrules/tax_table.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace taxrules {

class RegraRecusada : public std::runtime_error {
 public:
  enum class Motivo {
    Alterada,         // another session changed the stored rule since it was read
    Excluida,         // another session deleted it
    Conflito,         // a stored rule now competes with the new one
    Sobreposicao,     // stored rules the new one would cover now govern posted items
    ItensVinculados,  // the rule being deleted now governs posted items
    SemDireito,       // the user lacks the right for this change
  };
  RegraRecusada(Motivo motivo, const std::string& texto)
      : std::runtime_error(texto), motivo_(motivo) {}
  Motivo motivo() const { return motivo_; }

 private:
  Motivo motivo_;
};

// The user's texts for a refused save (or deletion, `exclusao`).
std::string TextoRecusa(RegraRecusada::Motivo motivo, bool exclusao = false);

enum class Situacao { Igual, Alterada, Excluida };

// The stored row of rule `id` of `tax` against the values `lido` gives for
// its columns by field name (null pointer: a column not compared). Dates,
// numbers and texts compare by value, whatever type each side was read as.
Situacao ComparaRegraGravada(Tax tax, const db::Variant& id,
                             const std::function<const db::Variant*(const std::string&)>& lido);

// Repeats, for every change cached in the rule query `regras` of `tax`, the
// check that guards its write; throws RegraRecusada for the first one that
// fails. Runs inside the locked transaction of the write. A new rule is
// read from the query's current record (the one being saved).
void ConfereAlteracoesPendentes(Tax tax, db::Query& regras);

// Starts a transaction on `conexao` when none is open and takes the rule
// lock in it, before the checks of a change written by statement (a copy).
void IniciaAlteracaoRegras(db::Connection& conexao);

}  // namespace taxrules
