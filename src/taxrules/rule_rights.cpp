/*
 * Reads the connected user's rights over rules from one query on Data_Base, and gives the message
 * shown when a right is missing.
 */
#include "taxrules/rule_rights.h"

#include "platform/db/query.h"

namespace taxrules {

Direitos LeDireitos() {
  db::Query q;
  q.SetName("Q_Direitos");
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, "
      "NVL(kovra.pkg_kovra.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL");
  q.Open();
  Direitos d;
  // A right is lost only when its flag reads exactly 1; NVL turns a null flag into 0, so a missing
  // row keeps every right.
  d.incluir = q.FieldByName("NO_INSERT").AsInteger() != 1;
  d.alterar = q.FieldByName("NO_UPDATE").AsInteger() != 1;
  d.excluir = q.FieldByName("NO_DELETE").AsInteger() != 1;
  return d;
}

std::string SemDireito(Direito direito) {
  switch (direito) {
    case Direito::Incluir: return "O usuário não tem permissão para incluir regras.";
    case Direito::Alterar: return "O usuário não tem permissão para alterar regras.";
    case Direito::Excluir: break;
  }
  return "O usuário não tem permissão para excluir regras.";
}

}  // namespace taxrules
