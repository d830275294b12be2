// Impact of a saved change on posted invoice items. Until it is built the
// check lets every save go on.
#include "taxrules/U_Parametros_Imposto_Entrada.h"

void TF_Parametros_Imposto_Entrada::VerificaImpactoAlteracao(taxrules::Tax /*tax*/) {}
