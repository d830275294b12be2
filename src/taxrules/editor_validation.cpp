// The checks before a rule is stored (required fields, the return category,
// the start date and the period), the hand-over to the conflict and impact
// checks, and the DIFAL rate differential of the ICMS grid.
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/localizer.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Profile;
using taxrules::Tax;

namespace {

// The two rate fields of the ICMS grid that ValidaAliquotaDifal normalizes and whose change makes
// RecalculaDiferencial recompute the differential.
constexpr const char* kOrigem = "ALIQUOTA_ORIGEM";
constexpr const char* kInterno = "ALIQUOTA_ICMS_INTERNO";

bool TaxaDifal(const std::string& field) { return field == kOrigem || field == kInterno; }

}  // namespace

// The query's BeforePost step, wired by AttachSaving. vAtualiza stays false until every check has
// passed. Only then does AposGravar reopen the query after a successful write.
void TF_Parametros_Imposto_Entrada::AntesGravar(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  vAtualiza = false;
  if (vSelecao) {
    // The mark alone, nothing to check; the stamp the edit step put on the
    // rule goes back, whoever posts the mark (a tick, the copy of rules).
    for (const char* f : {"USUARIO_ALTERACAO", "DATA_ALTERACAO"})
      q.FieldByName(f).SetValue(q.FieldByName(f).OldValue());
    vAtualiza = true;
    return;
  }
  // AposGravar falls back to this row number when the saved id cannot be located after the
  // re-read.
  RecordPosition = q.RecNo();
  const std::size_t at = static_cast<std::size_t>(tax);
  // A null id here, for an insert, makes AplicaAtualizacoes read back the id the database gave the
  // rule.
  id_gravado_[at] = q.FieldByName(taxrules::Profile(tax).id_field).Value();
  // After a failed write of a new rule, AposGravar leaves it back in edit with insercao_pendente_
  // set. Saving again still counts as an insert: it needs the Incluir right and runs the conflict
  // and overlap checks.
  const bool insere = q.State() == db::DatasetState::Insert || insercao_pendente_[at];
  estado_gravado_[at] = insere ? db::DatasetState::Insert : db::DatasetState::Edit;
  ExigeDireito(insere ? taxrules::Direito::Incluir : taxrules::Direito::Alterar);
  VerificaObrigatorios(tax);
  VerificaVigencia(tax);
  // Only refusals are caught here. MostraRecusa warns and throws db::Abort, so the post stops
  // either way. Other exceptions pass through unchanged.
  try {
    if (insere) {
      VerificaConflitoRegra(tax);
      VerificaSobreposicaoRegra(tax);
    } else {
      // Fills the _NEW side of the edit's snapshot before the impact check runs on it.
      PreencheLadoNovo(tax);
      VerificaImpactoAlteracao(tax);
    }
  } catch (const taxrules::RegraRecusada& recusa) {
    // A version refused at its write, rolled back: the edit stays.
    MostraRecusa(tax, recusa);
  }
  vAtualiza = true;
}

void TF_Parametros_Imposto_Entrada::VerificaObrigatorios(Tax tax) {
  const db::Query& q = dados_.Regras(tax);
  // The profile's order decides which missing field is reported. An entry without a field stands
  // for the return-category check.
  for (const taxrules::RequiredField& r : Profile(tax).required) {
    if (r.field == nullptr) {
      ValidaCategoriaDevolucao(tax);
      continue;
    }
    if (!q.FieldByName(r.field).IsNull()) continue;
    ui::MessageWarning(QString::fromUtf8("É obrigatório informar o campo \"%1\"")
                           .arg(QString::fromUtf8(r.caption)));
    FocaColuna(tax, r.field);
    throw db::Abort();
  }
}

void TF_Parametros_Imposto_Entrada::VerificaVigencia(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  db::Field& inicial = q.FieldByName("DATA_INICIAL");
  const db::Field& final = q.FieldByName("DATA_FINAL");
  // An empty start date takes the activation date. If that is null too, the period is not checked.
  // Equal dates pass.
  if (inicial.IsNull()) inicial.SetValue(dados_.DataAtivacao());
  if (inicial.IsNull() || final.IsNull() || inicial.AsDateTime() <= final.AsDateTime()) return;
  ui::MessageWarning(
      QString::fromUtf8("A \"Data Final\" da Vigência não pode ser maior que a \"Data Inicial\""));
  FocaColuna(tax, "DATA_INICIAL");
  throw db::Abort();
}

void TF_Parametros_Imposto_Entrada::PreencheLadoNovo(Tax tax) {
  const taxrules::TaxProfile& profile = Profile(tax);
  const db::Query& q = dados_.Regras(tax);
  db::MemTable& original = dados_.MemOriginal(tax);
  if (!original.Active()) original.Open();
  // An empty snapshot gets a new record; otherwise the single snapshot record is edited in place.
  if (original.IsEmpty()) {
    original.Insert();
  } else {
    original.Edit();
  }
  // Every _NEW field of the record from its namesake in the rule query, the
  // rule's id aside.
  static const std::string kNovo = "_NEW";
  for (int i = 0; i < original.FieldCount(); ++i) {
    db::Field& novo = original.Fields(i);
    const std::string& nome = novo.FieldName();
    // Only names longer than the suffix count. Example: "ALIQUOTA_NEW" gives the base "ALIQUOTA",
    // while a field named "_NEW" alone is skipped.
    if (nome.size() <= kNovo.size() ||
        nome.compare(nome.size() - kNovo.size(), kNovo.size(), kNovo) != 0)
      continue;
    const std::string base = nome.substr(0, nome.size() - kNovo.size());
    const db::Field* editado = q.FindField(base);
    // A null edited value leaves the _NEW field holding what it had.
    if (base == profile.id_field || editado == nullptr || editado->IsNull()) continue;
    novo.SetValue(editado->Value());
  }
  if (profile.has_difal) {
    original.FieldByName("DESCRICAO_DIFAL_FORMA_CALC_NEW")
        .SetAsString(
            dados_.DescricaoFormaCalculoDIFAL(q.FieldByName("DIFAL_FORMA_CALCULO").AsString()));
  }
  original.Post();
}

// ---- DIFAL rate differential ------------------------------------------------------

bool TF_Parametros_Imposto_Entrada::ValidaAliquotaDifal(Tax tax, int column, QString& value,
                                                        QString& error) {
  if (!TaxaDifal(View(tax)->Column(column).field)) return true;
  // Typed the Brazilian way ("12,5"; "1.234,5") or with a point.
  QString texto = value.trimmed();
  // With a comma, points are thousand separators. Example: "1.234,5" becomes "1234.5". Without a
  // comma, "1.234" reads as 1.234.
  if (texto.contains(QLatin1Char(',')))
    texto = texto.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double numero = texto.toDouble(&ok);
  if (!ok) {
    error = QString::fromStdString(
                widgets::ToolkitText("EditInvalidNumber", "'%1' não é um número válido"))
                .arg(value);
    return false;
  }
  // The cell gets the point form with up to 15 significant digits, so "12,5" reaches it as "12.5".
  value = QString::number(numero, 'g', 15);
  return true;
}

void TF_Parametros_Imposto_Entrada::RecalculaDiferencial(Tax tax, int column) {
  if (!TaxaDifal(View(tax)->Column(column).field)) return;
  const db::Query& q = dados_.Regras(tax);
  CalculaDiferencialAliquota(q.FieldByName(kInterno).AsFloat(), q.FieldByName(kOrigem).AsFloat());
}

void TF_Parametros_Imposto_Entrada::CalculaDiferencialAliquota(double aliquota_icms_interno,
                                                               double aliquota_origem) {
  db::Query diferencial;
  diferencial.SetName("Q_DiferencialAliquota");
  diferencial.SetDatabaseName("Data_Base");
  // The database computes the absolute difference. Example: internal 18 and origin 12 give 6, and
  // the reverse also gives 6.
  diferencial.SQL().SetText(
      "select abs(:aliquota_icms_interno - :aliquota_origem) valor from kovra.dual");
  diferencial.ParamByName("aliquota_icms_interno").SetFloat(aliquota_icms_interno);
  diferencial.ParamByName("aliquota_origem").SetFloat(aliquota_origem);
  diferencial.Open();
  // The result always goes to Q_ICMS, whatever grid triggered it, and puts that query into edit if
  // needed.
  db::Query& q = dados_.Q_ICMS;
  if (!q.Editing()) q.Edit();
  q.FieldByName("ALIQUOTA_DIFERENCIAL").SetValue(diferencial.FieldByName("valor").Value());
}
