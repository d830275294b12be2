// The user's rights in the editor, and what the editor does when another
// session changed the rules a change was checked against.
#include <QToolButton>
#include <unordered_map>

#include "data/rule_lock.h"
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/tool_strip.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/stored_rule_check.h"

using taxrules::Direito;
using taxrules::Profile;
using taxrules::RegraRecusada;
using taxrules::Tax;

namespace {

// The hint a button shows, and with a missing right why it is disabled.
QString Dica(const char* dica, bool permitido, Direito direito) {
  QString texto = QString::fromUtf8(dica);
  if (!permitido) texto = texto.trimmed() + "\n" + QString::fromStdString(taxrules::SemDireito(direito));
  return texto;
}

}  // namespace

void TF_Parametros_Imposto_Entrada::LeDireitosRegras() {
  const taxrules::Direitos d = taxrules::LeDireitos();
  NO_Insert = !d.incluir;
  NO_Update = !d.alterar;
  NO_Delete = !d.excluir;
  for (Tax tax : taxrules::kTaxes) {
    AplicaDireitos(tax);
    AjustaColunas(tax);
  }
}

void TF_Parametros_Imposto_Entrada::ExigeDireito(Direito direito) {
  const bool falta = (direito == Direito::Incluir && NO_Insert) ||
                     (direito == Direito::Alterar && NO_Update) ||
                     (direito == Direito::Excluir && NO_Delete);
  if (!falta) return;
  ui::MessageWarning(QString::fromStdString(taxrules::SemDireito(direito)));
  throw db::Abort();
}

void TF_Parametros_Imposto_Entrada::AplicaDireitos(Tax tax) {
  const Page& p = PageOf(tax);
  if (NO_Insert) p.b_add->setEnabled(false);
  if (NO_Update) p.b_modifica->setEnabled(false);
  if (NO_Delete) p.b_exclui->setEnabled(false);
  p.b_add->setToolTip(Dica("Adiciona registro ", !NO_Insert, Direito::Incluir));
  p.b_modifica->setToolTip(Dica("Modifica registro ", !NO_Update, Direito::Alterar));
  p.b_exclui->setToolTip(Dica("Exclui registro ", !NO_Delete, Direito::Excluir));
  b_Copiar->setEnabled(!NO_Insert);
  b_Copiar->setToolTip(Dica("Fazer uma cópia das Regas selecionadas", !NO_Insert, Direito::Incluir));
}

bool TF_Parametros_Imposto_Entrada::BloqueadaPorDireito(Tax tax,
                                                        const taxrules::ColumnProfile& column) {
  // The selection is no change of a rule; a new rule is typed in whole.
  return NO_Update && std::string(column.field) != "SELECIONADO" &&
         dados_.Regras(tax).State() != db::DatasetState::Insert;
}

// ---- other sessions ---------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::ConfereRegraFechada(Tax tax, double id) {
  using M = RegraRecusada::Motivo;
  if (NO_Update)
    throw RegraRecusada(M::SemDireito, taxrules::SemDireito(Direito::Alterar));
  data::LockRuleChanges(dados_.Regras(tax).GetConnection());
  // The rule as the user read it: the edit's snapshot, or the stored rule
  // the overlap check compared. Without one, only its existence counts.
  std::unordered_map<std::string, db::Variant> lida;
  const db::MemTable& original = dados_.MemOriginal(tax);
  const db::Field* id_original =
      original.Active() && !original.IsEmpty() ? original.FindField(Profile(tax).id_field) : nullptr;
  if (id_original != nullptr && !id_original->IsNull() && id_original->AsFloat() == id)
    for (int i = 0; i < original.FieldCount(); ++i)
      lida.emplace(original.Fields(i).FieldName(), original.Fields(i).Value());
  const taxrules::Situacao s = taxrules::ComparaRegraGravada(
      tax, db::Variant(id), [&lida](const std::string& campo) -> const db::Variant* {
        const auto it = lida.find(campo);
        return it == lida.end() ? nullptr : &it->second;
      });
  if (s == taxrules::Situacao::Excluida)
    throw RegraRecusada(M::Excluida, taxrules::TextoRecusa(M::Excluida));
  if (s == taxrules::Situacao::Alterada)
    throw RegraRecusada(M::Alterada, taxrules::TextoRecusa(M::Alterada));
}

void TF_Parametros_Imposto_Entrada::MostraRecusa(Tax tax, const RegraRecusada& recusa) {
  // The usual conflict message and its review, against the rule stored now.
  if (recusa.motivo() == RegraRecusada::Motivo::Conflito) VerificaConflitoRegra(tax);
  ui::MessageWarning(QString::fromUtf8(recusa.what()));
  throw db::Abort();
}
