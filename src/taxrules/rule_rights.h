#pragma once
// The user's rights over rules, as the host's database reports them for the
// connected user: a missing right disables what it covers in the editor and
// is refused again by each routine that changes rules, however it was
// reached (a button, a key, a script).
#include <string>

namespace taxrules {

enum class Direito { Incluir, Alterar, Excluir };

struct Direitos {
  bool incluir = true, alterar = true, excluir = true;
};

// Reads the rights of the connected user on Data_Base (a user the database
// has no row for keeps every right, as the host's functions say).
Direitos LeDireitos();

// Why the action is unavailable, in the user's words.
std::string SemDireito(Direito direito);

}  // namespace taxrules
