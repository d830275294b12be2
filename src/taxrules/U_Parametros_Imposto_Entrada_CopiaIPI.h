#pragma once
// The copy destination dialog of the IPI rules.
#include "taxrules/U_Parametros_Imposto_Entrada_Copia.h"

class TF_Parametros_Imposto_Entrada_CopiaIPI : public TF_Parametros_Imposto_Entrada_Copia {
  Q_OBJECT

 public:
  explicit TF_Parametros_Imposto_Entrada_CopiaIPI(QWidget* owner)
      : TF_Parametros_Imposto_Entrada_Copia(owner, taxrules::Tax::IPI) {}
};
