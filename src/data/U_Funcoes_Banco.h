#pragma once
// One-shot database questions of the windows. Each runs its own query on
// "Data_Base" and keeps nothing between calls.
#include <string>

#include "platform/db/variant.h"

namespace db {
class Dataset;
}

// Company name in upper case (a-z only; accented letters stay); "<Todas>"
// for a code of 0 or less, without touching the database.
std::string NomeEmpresa(double codigo_empresa);
// Database user of the session.
std::string UsuarioAtual();
// First value of `coluna` in `tabela` where `chave` = key (bound as text),
// with an optional extra condition; null when no row matches. The names are
// spliced into the statement and so must be plain identifiers.
db::Variant BuscaValorCampo(const std::string& tabela, const std::string& coluna,
                            const std::string& chave, const std::string& condicao,
                            const db::Variant& valor);
// Current company of the database session (an integer variant).
db::Variant EmpresaAtual();
// Next value of a sequence; any failure becomes "Sequence X não existe!".
double ProximoSequencial(const std::string& sequencia);
// Server date and time, whole seconds.
db::DateTime DataServidor();
// Whether the current record of `query` really differs from what was read.
bool RegistroAlterado(const db::Dataset* query);
// The user's temporary folder, with a trailing separator.
std::string PastaTemporaria();

namespace data {
// Throws std::invalid_argument naming `what` unless `name` is made only of
// letters, digits, '_', '.', '$' and '#'.
void CheckIdentifier(const std::string& name, const char* what);
}  // namespace data
