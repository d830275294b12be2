#pragma once
// A new version of a stored rule, without windows: the stored rule ends the
// day before the new start and the changed values are inserted as a new
// rule from that start, in one transaction that takes the rule-change lock
// first. Either both writes are committed or neither.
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

// Closes rule `v.fechada` of `tax` (data_final = the day before `v.inicio`,
// an empty data_inicial becomes `v.ativacao`) and inserts the new version
// with the id `id` and every value of the current record of `alterada`
// except its id, its period (start `v.inicio`, end the record's own) and the
// audit columns (the creator is the current user at the server's time; no
// alteration stamp). Runs in its own transaction on `connection` (or the
// caller's, which then owns the commit). Throws on any database error, with
// nothing of the two writes left behind when the transaction is its own.
void VersionaRegra(db::Connection& connection, Tax tax, const NovaVersao& v, double id,
                   const db::Dataset& alterada);

}  // namespace taxrules
