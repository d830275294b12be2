// Rules that compete with a rule being inserted. For now no rule competes:
// both checks let the save go on.
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Tax;

void TF_Parametros_Imposto_Entrada::VerificaConflitoRegra(Tax /*tax*/) {}

void TF_Parametros_Imposto_Entrada::VerificaSobreposicaoRegra(Tax /*tax*/) {}
