#pragma once
// The incoming-tax rule editor window.
#include <QDialog>
#include <QPointer>

#include "platform/ui/application.h"

class TF_Parametros_Imposto_Entrada : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  explicit TF_Parametros_Imposto_Entrada(QWidget* parent = nullptr);
  ~TF_Parametros_Imposto_Entrada() override;
};

// The most recently created editor; cleared when that window is destroyed.
extern QPointer<TF_Parametros_Imposto_Entrada> F_Parametros_Imposto_Entrada;
