#pragma once
// The reprocessing window: after a rule was versioned from the earliest
// selected document, it copies the new rule's tax fields into every item
// selected in the impact dialog, writes each item back and has the database
// recompute each invoice, with a progress bar. The work starts from a timer
// once the window is shown and painted; the exit button stays disabled
// until the work has ended.
#include <QElapsedTimer>
#include <QString>
#include <string>

#include "framework/C_Form5.h"

class QLabel;
class QProgressBar;
class QTimer;
class TF_Parametros_Imposto_Entrada_AlteracaoOpcoes;

namespace taxrules {
// The item update of the impact dialog's items query: the whole item
// rewritten from the row in memory, by its key as read.
std::string ItemEntradaUpdateSQL();
}  // namespace taxrules

class TF_Parametros_Imposto_Entrada_Reprocesso : public TF_Single_Form5 {
 public:
  // `opcoes`: the still open impact dialog whose selected items are worked on.
  TF_Parametros_Imposto_Entrada_Reprocesso(QWidget* owner,
                                           TF_Parametros_Imposto_Entrada_AlteracaoOpcoes* opcoes);
  ~TF_Parametros_Imposto_Entrada_Reprocesso() override;

  QWidget* pnGeral;
  QLabel* lblTexto;
  QProgressBar* ProgressBar;
  QTimer* Timer1;

  QString sMsgFinal;
  double vSequencial_ICMS = 0;
  double vSequencial_IPI = 0;
  double vSequencial_PISCOFINS = 0;

  // Prepares the window and shows it modally; returns once it is closed.
  // `mostra_posicao`: the bar shows the number of items done as its text.
  void ChamaTela(const QString& mensagem, const QString& mensagem_final, bool mostra_posicao,
                 double icms, double ipi, double piscofins, int maximo);
  void FormShow() override;
  void Timer1Timer();
  void ReprocessaImpostoItemNotaFiscal();

  // How many items were written, and invoices recomputed, by the last run.
  int ItensGravados() const { return itens_gravados_; }
  int NotasRecalculadas() const { return notas_recalculadas_; }

 private:
  void AplicaRegra(int imposto, double id);
  void RecalculaNota(double nota);
  // Shows the progress: repaints and lets events through at most every
  // few tens of milliseconds (`sempre`: now), not once per item.
  void Avanca(bool sempre = false);

  TF_Parametros_Imposto_Entrada_AlteracaoOpcoes* opcoes_;
  QElapsedTimer pintura_;
  int itens_gravados_ = 0;
  int notas_recalculadas_ = 0;
};
