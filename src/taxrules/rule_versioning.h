#pragma once
// A new version of a stored rule, without windows: the stored rule ends the
// day before the new start and the changed values are inserted as a new
// rule from that start, in one transaction that takes the rule-change lock
// first. Either both writes are committed or neither.
#include <string>

#include "platform/db/variant.h"
#include "taxrules/tax_table.h"

namespace db {
class Connection;
class Dataset;
}  // namespace db

namespace taxrules {

struct NovaVersao {
  double fechada = 0;        // id of the stored rule that ends
  db::DateTime inicio;       // start of the new version
  db::Variant ativacao;      // the activation date: the start an open-started rule gets
};

// Why a version starting `inicio` cannot be made of a stored rule whose
// period is `ini_fechada`..`fim_fechada` (an empty start reads as
// `ativacao`) when the version ends `fim_nova`: closing never lengthens the
// stored rule nor ends it before it starts (`inicio` after the stored start
// and at most the day after its end), and the version does not end before
// it starts. The user's warning text, empty when the version may be made.
std::string RecusaInicioVersao(const db::Variant& ini_fechada, const db::Variant& fim_fechada,
                               const db::Variant& fim_nova, const db::DateTime& inicio,
                               const db::Variant& ativacao);

// The warning for a start `inicio` against rule `fechada` of `tax` as stored
// now (RecusaInicioVersao); empty when the version may be made, or when the
// rule is gone (the write's own check reports that).
std::string RecusaInicioVersao(Tax tax, double fechada, const db::Variant& fim_nova,
                               const db::DateTime& inicio);

// Closes rule `v.fechada` of `tax` (data_final = the day before `v.inicio`,
// an empty data_inicial becomes `v.ativacao`) and inserts the new version
// with the id `id` and every value of the current record of `alterada`
// except its id, its period (start `v.inicio`, end the record's own) and the
// audit columns (the creator is the current user at the server's time; no
// alteration stamp). Runs in its own transaction on `connection` (or the
// caller's, which then owns the commit). Throws on any database error, with
// nothing of the two writes left behind when the transaction is its own;
// a start refused by RecusaInicioVersao on the stored rule throws
// std::invalid_argument before anything is written.
void VersionaRegra(db::Connection& connection, Tax tax, const NovaVersao& v, double id,
                   const db::Dataset& alterada);

}  // namespace taxrules
