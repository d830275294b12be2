// The life of a rule in its query: the values a new rule starts with, the
// snapshot and stamp of an edit, the write of the cache after a post, the
// cancel, the save and cancel buttons, and deletion of the selected rules.
// The checks run before a post are in editor_validation.cpp.
#include <QToolButton>

#include "data/U_Funcoes_Banco.h"
#include "data/rule_lock.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/stored_rule_check.h"

using taxrules::Profile;
using taxrules::Tax;

namespace {

constexpr const char* kCategoria = "SEQUENCIAL_CATEGORIA_ENTRADA";

std::size_t At(Tax tax) { return static_cast<std::size_t>(tax); }

// Writes the query's cached changes and commits. Ends::Any on purpose: this
// save ends the session's unit of work on the connection it shares with the
// host and the other routines of the editor (the copy writes its rules
// through the same connection and leaves their commit to this save), so
// what is pending there is committed, or rolled back, with the rule.
// Other sessions change rules too: the rule lock comes first, then the
// checks of each change again on committed data, then the write.
// `novo_id`, when given, receives the id the database gave a rule inserted
// without one: the highest id of the table read in the same transaction,
// under the rule lock, so no other session's rule can come after it.
void GravaCache(db::Query& query, const Tax* tax, db::Variant* novo_id = nullptr) {
  db::Transaction transaction(query.GetConnection(), db::Transaction::Ends::Any);
  data::LockRuleChanges(query.GetConnection());
  if (tax != nullptr) taxrules::ConfereAlteracoesPendentes(*tax, query);
  query.ApplyUpdates();
  if (novo_id != nullptr && tax != nullptr) {
    const std::string id = db::AsciiLower(Profile(*tax).id_field);
    db::Query maior;
    maior.SetName("Q_IdNovaRegra");
    maior.SetDatabaseName("Data_Base");
    maior.SQL().SetText("select max(" + id + ") id from " + Profile(*tax).table);
    maior.Open();
    *novo_id = maior.FieldByName("id").Value();
  }
  transaction.Commit();
}

}  // namespace

void TF_Parametros_Imposto_Entrada::AttachSaving(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  q.OnNewRecord = [this, tax](db::Dataset&) { NovoRegistro(tax); };
  q.AfterInsert = [this, tax](db::Dataset&) { AposInserir(tax); };
  q.BeforeEdit = [this, tax](db::Dataset&) { AntesEditar(tax); };
  q.AfterEdit = [this, tax](db::Dataset&) { AposEditar(tax); };
  q.BeforePost = [this, tax](db::Dataset&) { AntesGravar(tax); };
  q.AfterPost = [this, tax](db::Dataset&) { AposGravar(tax); };
  q.AfterCancel = [this, tax](db::Dataset&) { AposCancelar(tax); };
  q.BeforeDelete = [this, tax](db::Dataset&) { AntesExcluir(tax); };
  q.AfterDelete = [this, tax](db::Dataset&) { AposExcluir(tax); };
  ui::Connect(PageOf(tax).b_exclui, &QToolButton::clicked, this, [this, tax] { ExcluiRegras(tax); });
  widgets::BandedGrid* view = View(tax);
  // Every value typed or picked passes its column's rule first.
  view->SetOnValidate([this, tax](int column, QString& value, QString& error) {
    if (!ValidaValor(tax, column, value)) return false;
    return !Profile(tax).has_difal || ValidaAliquotaDifal(tax, column, value, error);
  });
  // Esc on the grid leaves an edit as the cancel button does.
  view->SetOnCancel([this, tax] { CancelaRegra(tax); });
  if (Profile(tax).has_difal) {
    ui::Connect(view, &widgets::BandedGrid::EditValueChanged, this,
                [this, tax](int column) { RecalculaDiferencial(tax, column); });
  }
}

void TF_Parametros_Imposto_Entrada::PostagemImediata(Tax tax, bool on) {
  widgets::BandedGrid* view = View(tax);
  view->BeginUpdate();
  view->SetImmediatePost(on);
  view->EndUpdate();
}

// ---- the steps --------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::NovoRegistro(Tax tax) {
  const taxrules::TaxProfile& profile = Profile(tax);
  db::Query& q = dados_.Regras(tax);
  q.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioAtual());
  q.FieldByName("DATA_CRIACAO").SetAsDateTime(DataServidor());
  for (const taxrules::FieldDefault& d : profile.defaults) {
    if (d.text != nullptr) {
      q.FieldByName(d.field).SetAsString(d.text);
    } else {
      q.FieldByName(d.field).SetAsFloat(d.number);
    }
  }
  if (profile.new_record_focus) View(tax)->SetFocusedColumn(View(tax)->ColumnOfField(kCategoria));
}

void TF_Parametros_Imposto_Entrada::AposInserir(Tax tax) {
  vSelecao = false;
  vAtualiza = true;
  PostagemImediata(tax, false);
  View(tax)->SetFocusedColumn(View(tax)->ColumnOfField(kCategoria));
}

void TF_Parametros_Imposto_Entrada::AntesEditar(Tax tax) {
  db::MemTable& original = dados_.MemOriginal(tax);
  original.Close();
  original.Open();
  original.Insert();
  original.CopyFieldsFrom(dados_.Regras(tax));
  original.Post();
  AjustaColunas(tax);
}

void TF_Parametros_Imposto_Entrada::AposEditar(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  q.FieldByName("USUARIO_ALTERACAO").SetAsString(UsuarioAtual());
  q.FieldByName("DATA_ALTERACAO").SetAsDateTime(DataServidor());
  PostagemImediata(tax, false);
}

void TF_Parametros_Imposto_Entrada::AposGravar(Tax tax) {
  struct Clear {
    TF_Parametros_Imposto_Entrada* w;
    ~Clear() { w->vSelecao = w->vAtualiza = false; }
  } clear{this};
  if (vSelecao) return;
  db::Query& rules = dados_.Regras(tax);
  try {
    AplicaAtualizacoes(rules);
  } catch (...) {
    // Back in edit, the rule is still new to the database.
    insercao_pendente_[At(tax)] = estado_gravado_[At(tax)] == db::DatasetState::Insert;
    throw;
  }
  insercao_pendente_[At(tax)] = false;
  if (vAtualiza) {
    View(tax)->Reload([&] {
      rules.Close();
      rules.Open();
    });
  }
  const db::Variant& id = id_gravado_[At(tax)];
  const bool located = !id.IsNull() && rules.Locate(taxrules::Profile(tax).id_field, id);
  if (!located && RecordPosition > 0 && rules.RecordCount() > 0)
    rules.SetRecNo(std::min(RecordPosition, rules.RecordCount()));
  PostagemImediata(tax, true);
}

void TF_Parametros_Imposto_Entrada::AposCancelar(Tax /*tax*/) { vAtualiza = false; }

void TF_Parametros_Imposto_Entrada::AntesExcluir(Tax tax) {
  ExigeDireito(taxrules::Direito::Excluir);
  const std::string column = Profile(tax).id_field;
  db::Query usados;
  usados.SetName("Q_ItensRegra");
  usados.SetDatabaseName("Data_Base");
  usados.SQL().SetText("select count(*) total from kovra_mat.item_entrada where " + column +
                       " = :id");
  usados.ParamByName("id").SetFloat(dados_.Regras(tax).FieldByName(column).AsFloat());
  usados.Open();
  if (usados.FieldByName("total").AsFloat() <= 0) return;
  ui::MessageWarning(QString::fromStdString(
      taxrules::TextoRecusa(taxrules::RegraRecusada::Motivo::ItensVinculados, true)));
  throw db::Abort();
}

void TF_Parametros_Imposto_Entrada::AposExcluir(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  try {
    GravaCache(q, &tax);
  } catch (const taxrules::RegraRecusada& recusa) {
    if (recusa.motivo() == taxrules::RegraRecusada::Motivo::Excluida) {
      // Gone already, as the user wanted: the loop goes on.
      q.CommitUpdates();
      ui::MessageInformation(QString::fromUtf8(recusa.what()));
      return;
    }
    q.CancelUpdates();
    ui::MessageWarning(QString::fromUtf8(recusa.what()));
    throw db::Abort();
  } catch (...) {
    // The rule is still stored: show it again rather than keep a deletion
    // that a later save would write.
    q.CancelUpdates();
    throw;
  }
  q.CommitUpdates();
}

// ---- writing --------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::AplicaAtualizacoes(db::Query& query) {
  const Tax* tax = nullptr;
  for (const Tax& t : taxrules::kTaxes)
    if (&dados_.Regras(t) == &query) tax = &t;
  // Back into edit with the values as posted, so saving again retries the
  // same change; the snapshot and the stamp of the edit stay as they are.
  const auto volta_para_edicao = [&query] {
    if (query.Active() && !query.IsEmpty() && !query.Editing()) {
      db::Dataset::Event before_edit = query.BeforeEdit, after_edit = query.AfterEdit;
      query.BeforeEdit = query.AfterEdit = nullptr;
      try {
        query.Edit();
      } catch (...) {
      }
      query.BeforeEdit = before_edit;
      query.AfterEdit = after_edit;
    }
  };
  // A new rule is read back by the id the database gave it.
  db::Variant novo_id;
  const bool nova = tax != nullptr && estado_gravado_[At(*tax)] == db::DatasetState::Insert &&
                    id_gravado_[At(*tax)].IsNull();
  try {
    GravaCache(query, tax, nova ? &novo_id : nullptr);
  } catch (const taxrules::RegraRecusada& recusa) {
    volta_para_edicao();
    MostraRecusa(*tax, recusa);
  } catch (...) {
    volta_para_edicao();
    throw;
  }
  query.CommitUpdates();
  if (nova) id_gravado_[At(*tax)] = novo_id;
}

// ---- buttons --------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::GravaRegra(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  // The button takes no focus: what is still in the cell's editor is
  // taken first, as leaving the cell would.
  if (!View(tax)->CommitEditor()) return;
  if (q.Editing()) q.Post();
}

void TF_Parametros_Imposto_Entrada::CancelaRegra(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  View(tax)->CloseEditor(false);
  if (!q.Editing()) return;
  q.Cancel();
  // Changes still cached are those of a write that failed: the user drops
  // them here, so a later save does not write them unseen.
  if (q.UpdatesPending()) q.CancelUpdates();
  insercao_pendente_[At(tax)] = false;
}

void TF_Parametros_Imposto_Entrada::ExcluiRegras(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  if (!q.Active() || q.Editing()) return;
  ExigeDireito(taxrules::Direito::Excluir);
  if (ContaSelecionados(tax) == 0) {
    ui::MessageInformation(QString::fromUtf8("Não foi selecionado um registro para excluir"));
    return;
  }
  if (ui::MessageConfirmation(QString::fromUtf8(
          "Deseja realmente excluir os registros selecionados?")) != ui::Result::Yes)
    return;
  const std::vector<db::Variant> ids = IdsSelecionados(tax);
  const char* id_field = Profile(tax).id_field;
  q.DisableControls();
  const int recno = q.RecNo();
  auto restore = [&] {
    ui::Guard([&] {
      if (q.Active() && q.RecordCount() > 0) q.SetRecNo(std::min(std::max(recno, 1), q.RecordCount()));
    });
    q.EnableControls();
  };
  try {
    for (const db::Variant& id : ids)
      if (!id.IsNull() && q.Locate(id_field, id)) q.Delete();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}
