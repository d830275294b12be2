// "Qual regra se aplica?" and the coverage report from the editor's tool
// strip, and the way back from a rule the first shows to the editor's grid.
#include <QTabWidget>
#include <memory>

#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Cobertura.h"
#include "taxrules/U_Parametros_Imposto_Entrada_QualRegra.h"

void TF_Parametros_Imposto_Entrada::b_QualRegraClick() {
  Tax tax = Tax::ICMS;
  std::int64_t regra = 0;
  {
    const auto janela = std::make_unique<TF_Parametros_Imposto_Entrada_QualRegra>(this);
    if (ui::ShowModal(janela.get()) != ui::Result::Ok || !janela->vRegra) return;
    tax = janela->vImposto;
    regra = *janela->vRegra;
  }
  MostraRegra(tax, regra);
}

bool TF_Parametros_Imposto_Entrada::MostraRegra(Tax tax, std::int64_t id) {
  db::Query& q = dados_.Regras(tax);
  if (q.Editing()) {
    ui::MessageInformation(
        QString::fromUtf8("Grave ou cancele a regra em edição antes de ir para outra regra."));
    return false;
  }
  // Making the tab active re-reads its rules; an active tab is re-read too,
  // so a rule added since shows.
  if (pgImpostos->currentIndex() != static_cast<int>(tax))
    pgImpostos->setCurrentIndex(static_cast<int>(tax));
  else
    B_NovoClick();
  if (!q.Locate(taxrules::Profile(tax).id_field, db::Variant(id))) {
    ui::MessageInformation(
        QString::fromUtf8("A regra %1 não aparece na grade: sua categoria não existe mais.")
            .arg(id));
    return false;
  }
  View(tax)->setFocus();
  return true;
}

void TF_Parametros_Imposto_Entrada::b_CoberturaClick() {
  const auto janela = std::make_unique<TF_Parametros_Imposto_Entrada_Cobertura>(this);
  ui::ShowModal(janela.get());
}
