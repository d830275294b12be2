#pragma once
// The copy destination dialog of the ICMS rules.
#include "taxrules/U_Parametros_Imposto_Entrada_Copia.h"

class TF_Parametros_Imposto_Entrada_CopiaICMS : public TF_Parametros_Imposto_Entrada_Copia {
  Q_OBJECT

 public:
  explicit TF_Parametros_Imposto_Entrada_CopiaICMS(QWidget* owner)
      : TF_Parametros_Imposto_Entrada_Copia(owner, taxrules::Tax::ICMS) {}
};
