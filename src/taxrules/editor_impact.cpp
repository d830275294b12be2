// What an edit of a rule does to the invoice items it already governs. For
// now an edit is saved as typed.
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Tax;

void TF_Parametros_Imposto_Entrada::VerificaImpactoAlteracao(Tax /*tax*/) {}
