/*
 * Runs the reprocessing of the given items behind a progress bar and reports how it ended.
 * ChamaTela sets the bar's range, the messages and the three sequentials, disables Sair and shows
 * the window modally. FormShow starts a one-second timer whose first tick stops it and calls
 * ReprocessaImpostoItemNotaFiscal, so the work starts only after the window is shown. That run
 * hands Avanca to ReprocessaItens as its progress callback. On failure it keeps the committed
 * invoices, lists the pending ones, offers btnRepetir and rethrows. Acumula adds each run's counts
 * to the window's totals, so every run counts toward them.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_Reprocesso.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/tool_strip.h"


TF_Parametros_Imposto_Entrada_Reprocesso::TF_Parametros_Imposto_Entrada_Reprocesso(
    QWidget* owner, taxrules::ItensReprocesso itens)
    : TF_Single_Form5(owner, kDeferCreate), itens_(std::move(itens)) {
  setObjectName("F_Parametros_Imposto_Entrada_Reprocesso");
  setWindowTitle("Reprocessamento Impostos Notas Fiscais Entrada");
  // Fixed border, no title-bar buttons: only Sair closes it, once done.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(520, 190);

  pnGeral = new QWidget(this);
  pnGeral->setObjectName("pnGeral");
  pnGeral->setAutoFillBackground(true);
  QPalette branco = pnGeral->palette();
  branco.setColor(QPalette::Window, Qt::white);
  pnGeral->setPalette(branco);
  auto* v = new QVBoxLayout(pnGeral);
  v->setContentsMargins(12, 12, 12, 12);
  lblTexto = new QLabel(pnGeral);
  lblTexto->setObjectName("lblTexto");
  lblTexto->setAlignment(Qt::AlignCenter);
  lblTexto->setWordWrap(true);
  QFont arial("Arial", 10);
  arial.setBold(true);
  lblTexto->setFont(arial);
  QPalette azul = lblTexto->palette();
  azul.setColor(QPalette::WindowText, Qt::blue);
  lblTexto->setPalette(azul);
  v->addWidget(lblTexto, 1);
  ProgressBar = new QProgressBar(pnGeral);
  ProgressBar->setObjectName("ProgressBar");
  QFont negrito = ProgressBar->font();
  negrito.setBold(true);
  ProgressBar->setFont(negrito);
  ProgressBar->setStyleSheet("QProgressBar { color: navy; text-align: center; }");
  v->addWidget(ProgressBar);
  btnRepetir = new QPushButton(QString::fromUtf8("Tentar novamente"), pnGeral);
  btnRepetir->setObjectName("btnRepetir");
  btnRepetir->hide();
  v->addWidget(btnRepetir, 0, Qt::AlignHCenter);
  ui::Connect(btnRepetir, &QPushButton::clicked, this,
              &TF_Parametros_Imposto_Entrada_Reprocesso::btnRepetirClick);
  // The panel fills the window below the tool strip in place of the base's
  // trailing stretch.
  QVBoxLayout* layout = ClientLayout();
  // When the base's client layout ends in a spacer, it is taken out so the panel, added with
  // stretch 1, gets the remaining height. takeAt gives the item to the caller, hence the delete.
  if (QLayoutItem* last = layout->itemAt(layout->count() - 1); last && last->spacerItem())
    delete layout->takeAt(layout->count() - 1);
  layout->addWidget(pnGeral, 1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  ui::Connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  FormCreate();
}

TF_Parametros_Imposto_Entrada_Reprocesso::~TF_Parametros_Imposto_Entrada_Reprocesso() = default;

void TF_Parametros_Imposto_Entrada_Reprocesso::ChamaTela(const QString& mensagem,
                                                         const QString& mensagem_final,
                                                         bool mostra_posicao, double icms,
                                                         double ipi, double piscofins,
                                                         int maximo) {
  // The range is 0 to `maximo` items, and the "%v" format makes the bar's text the current value,
  // shown only when `mostra_posicao` is set.
  ProgressBar->setMinimum(0);
  ProgressBar->setMaximum(maximo);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(mostra_posicao);
  ProgressBar->setFormat("%v");
  lblTexto->setText(mensagem);
  sMsgFinal = mensagem_final;
  // Sair stays disabled until ReprocessaImpostoItemNotaFiscal has ended, whether it succeeded or
  // failed.
  B_Sair->setEnabled(false);
  vSequencial_ICMS = icms;
  vSequencial_IPI = ipi;
  vSequencial_PISCOFINS = piscofins;
  ui::ShowModal(this);
}

void TF_Parametros_Imposto_Entrada_Reprocesso::FormShow() {
  TF_Single_Form5::FormShow();
  Timer1->start();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::Timer1Timer() {
  // Stopped before the work starts, because Avanca lets events through; a running timer could fire
  // again during the work.
  Timer1->stop();
  ReprocessaImpostoItemNotaFiscal();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::Avanca(int antes, bool sempre) {
  // A repaint per item (the bar repaints itself on every new value) cost
  // more than writing the item; every 40 ms the bar still moves smoothly.
  constexpr qint64 kIntervaloMs = 40;
  // The first call after pintura_.invalidate() always paints, because the timer is then invalid.
  if (!sempre && pintura_.isValid() && pintura_.elapsed() < kIntervaloMs) return;
  // The value counts earlier runs plus this run's written and unchanged items. For example, with
  // antes 120, 30 items written and 5 unchanged, the value is minimum + 155.
  ProgressBar->setValue(ProgressBar->minimum() + antes + progresso_.itens_gravados +
                        progresso_.itens_sem_alteracao);
  pnGeral->repaint();
  // Lets the repaint and other pending events through while ReprocessaItens is still looping.
  ui::ProcessMessages();
  pintura_.start();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::btnRepetirClick() {
  btnRepetir->hide();
  B_Sair->setEnabled(false);
  ReprocessaImpostoItemNotaFiscal();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::ReprocessaImpostoItemNotaFiscal() {
  // The sort and invoice count happen on the first run only, so a retry keeps the same order and
  // total. An empty selection leaves the total at 0, so it is counted again on every run.
  if (notas_total_ == 0) {
    // Earliest entry first, each invoice's items together.
    taxrules::OrdenaPorEntrada(itens_);
    // The set keeps distinct invoice numbers. For example, five items from two invoices give a
    // total of 2.
    std::set<double> notas;
    for (const int registro : itens_.registros) {
      itens_.itens->SetRecNo(registro);
      notas.insert(itens_.itens->FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    }
    notas_total_ = static_cast<int>(notas.size());
  }
  // A retry goes on from the items already written.
  const int ja_gravados = ProgressBar->value() - ProgressBar->minimum();
  // progresso_ is reset so its counts are for this run only. pintura_ is invalidated so the first
  // Avanca paints.
  progresso_ = {};
  pintura_.invalidate();
  try {
    taxrules::ReprocessaItens({vSequencial_ICMS, vSequencial_IPI, vSequencial_PISCOFINS}, itens_,
                              progresso_, [this, ja_gravados] { Avanca(ja_gravados); });
    // When no item was written, the bar stays where the last throttled Avanca left it.
    if (progresso_.itens_gravados > 0) {
      Avanca(ja_gravados, true);
      ProgressBar->setValue(ProgressBar->maximum());
    }
  } catch (...) {
    // The rule table is already consistent and the invoices recomputed
    // before the failure stay; the rest can be tried again from here.
    Acumula();
    // After this call, itens_ holds only what a retry still has to work.
    taxrules::DescartaConcluidos(itens_, progresso_);
    std::vector<std::string> pendentes;
    // Each pending invoice's document is listed once, in the order of the items.
    std::set<double> vistas;
    for (const int registro : itens_.registros) {
      itens_.itens->SetRecNo(registro);
      if (vistas.insert(itens_.itens->FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()).second)
        pendentes.push_back(itens_.itens->FieldByName("NOTA_ENTRADA").AsString());
    }
    // Only the first ten are named. For example, 13 pending invoices show ten names followed by
    // "...".
    constexpr std::size_t kMostradas = 10;
    std::string lista;
    for (std::size_t i = 0; i < pendentes.size() && i < kMostradas; ++i)
      lista += (i == 0 ? "" : ", ") + pendentes[i];
    if (pendentes.size() > kMostradas) lista += "...";
    // The bar counts the items of committed invoices only.
    ProgressBar->setValue(ProgressBar->minimum() + ja_gravados +
                          static_cast<int>(progresso_.registros_concluidos));
    lblTexto->setText(QString::fromUtf8("Reprocessamento interrompido por um erro.\nNotas Fiscais "
                                        "reprocessadas: ") +
                      QString::number(notas_concluidas_) + " de " + QString::number(notas_total_) +
                      QString::fromUtf8(".\nNão reprocessadas: ") + QString::fromStdString(lista) +
                      ".");
    btnRepetir->show();
    B_Sair->setEnabled(true);
    // The window is left showing its state, with Tentar novamente visible and Sair enabled.
    throw;
  }
  // Runs on success too, so the window's totals include the last run.
  Acumula();
  B_Sair->setEnabled(true);
  lblTexto->setText(sMsgFinal);
}

void TF_Parametros_Imposto_Entrada_Reprocesso::Acumula() {
  notas_concluidas_ += progresso_.notas_recalculadas + progresso_.notas_sem_alteracao;
  // The entries are moved out and then cleared so that a later Acumula for the same run adds
  // nothing twice.
  for (taxrules::SemRegraUnica& s : progresso_.sem_regra_unica) sem_regra_unica_.push_back(std::move(s));
  progresso_.sem_regra_unica.clear();
}
