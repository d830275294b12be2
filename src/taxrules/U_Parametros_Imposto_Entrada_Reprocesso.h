#pragma once
// The reprocessing window: after a rule was versioned from the earliest
// selected document, it runs the reprocessing of the items it is given
// (rule_reprocessing.h) with a progress bar. The work starts from a timer
// once the window is shown and painted; the exit button stays disabled
// until the work has ended.
#include <QElapsedTimer>
#include <QString>
#include <string>
#include <vector>

#include "framework/C_Form5.h"
#include "taxrules/rule_reprocessing.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TF_Parametros_Imposto_Entrada_Reprocesso : public TF_Single_Form5 {
 public:
  // `itens`: the items to rewrite, in the order to work them.
  TF_Parametros_Imposto_Entrada_Reprocesso(QWidget* owner, taxrules::ItensReprocesso itens);
  ~TF_Parametros_Imposto_Entrada_Reprocesso() override;

  QWidget* pnGeral;
  QLabel* lblTexto;
  QProgressBar* ProgressBar;
  QTimer* Timer1;
  // Offered after a failure: works the invoices not yet done.
  QPushButton* btnRepetir;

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
  int ItensGravados() const { return progresso_.itens_gravados; }
  int NotasRecalculadas() const { return progresso_.notas_recalculadas; }
  // Invoices committed by every run of this window, and the invoices of the
  // selection.
  int NotasConcluidas() const { return notas_concluidas_; }
  int NotasTotal() const { return notas_total_; }
  // The item taxes every run left for want of a single rule of now (items
  // whose rules the host's choice gives at the write).
  const std::vector<taxrules::SemRegraUnica>& SemRegraUnica() const { return sem_regra_unica_; }
  void btnRepetirClick();

 private:
  // Shows the progress: repaints and lets events through at most every
  // few tens of milliseconds (`sempre`: now), not once per item.
  // `antes`: items written by earlier runs of the window.
  void Avanca(int antes, bool sempre = false);
  // Adds the last run's committed invoices and items left to the window's.
  void Acumula();

  taxrules::ItensReprocesso itens_;
  QElapsedTimer pintura_;
  taxrules::ProgressoReprocesso progresso_;
  int notas_concluidas_ = 0;
  int notas_total_ = 0;
  std::vector<taxrules::SemRegraUnica> sem_regra_unica_;
};
