// "&Imprime": the active tab's rules as its grid shows them (filter and
// order), previewed, printed, saved as PDF or exported as CSV.
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"
#include "taxrules/tax_table.h"

using taxrules::Tax;

void TF_Parametros_Imposto_Entrada::B_GravaClick() {
  Tax tax;
  if (AbaAtiva(tax)) ImprimeRegras(tax);
}

void TF_Parametros_Imposto_Entrada::ImprimeRegras(Tax tax) {
  widgets::BandedGrid* grid = View(tax);
  // What the cell's editor holds is part of the rule shown.
  if (!grid->CommitEditor()) return;
  const QString imposto = QString::fromUtf8(taxrules::TaxName(tax));
  const QString titulo = QString::fromUtf8("Parâmetros dos Impostos de Entrada - ") + imposto;
  const QString empresa = TF_Parametros_Imposto_Entrada_Impressao::Empresa();
  QString arquivo = "regras_" + imposto.toLower();
  arquivo.remove('/');
  auto janela = TF_Parametros_Imposto_Entrada_Impressao::Cria(this, *grid, titulo, empresa, arquivo);
  if (janela) ui::ShowModal(janela.get());
}
