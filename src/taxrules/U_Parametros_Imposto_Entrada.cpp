#include "taxrules/U_Parametros_Imposto_Entrada.h"

constinit QPointer<TF_Parametros_Imposto_Entrada> F_Parametros_Imposto_Entrada;

TF_Parametros_Imposto_Entrada::TF_Parametros_Imposto_Entrada(QWidget* parent)
    : Guarded(parent) {
  // Set before anything else of the window runs, so its own handlers can
  // reach it through the global reference.
  F_Parametros_Imposto_Entrada = this;
  setObjectName("F_Parametros_Imposto_Entrada");
  setWindowTitle("Parâmetros dos Impostos de Entrada");
  resize(1000, 640);
}

TF_Parametros_Imposto_Entrada::~TF_Parametros_Imposto_Entrada() = default;
