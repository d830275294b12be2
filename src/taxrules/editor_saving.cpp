// Posting a rule: the rule query's steps that write the cache to the
// database and re-read the grid. Validation, conflict and impact checks
// hang on these steps too (before-post).
#include "platform/db/transaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Tax;

void TF_Parametros_Imposto_Entrada::AttachSaving(Tax tax) {
  db::Query& q = Regras(tax);
  q.AfterInsert = [this](db::Dataset&) {
    vSelecao = false;
    vAtualiza = true;
  };
  q.BeforePost = [this](db::Dataset& ds) {
    vAtualiza = false;
    if (!vSelecao) RecordPosition = ds.RecNo();
    vAtualiza = true;
  };
  q.AfterPost = [this, tax](db::Dataset&) {
    struct Clear {
      TF_Parametros_Imposto_Entrada* w;
      ~Clear() { w->vSelecao = w->vAtualiza = false; }
    } clear{this};
    if (vSelecao) return;
    db::Query& rules = Regras(tax);
    AplicaAtualizacoes(rules);
    if (vAtualiza) {
      View(tax)->Reload([&] {
        rules.Close();
        rules.Open();
      });
    }
    if (RecordPosition > 0 && rules.RecordCount() > 0)
      rules.SetRecNo(std::min(RecordPosition, rules.RecordCount()));
  };
  q.AfterCancel = [this](db::Dataset&) { vAtualiza = false; };
}

void TF_Parametros_Imposto_Entrada::AplicaAtualizacoes(db::Query& query) {
  try {
    // Commits (or rolls back) whatever is pending on the connection too.
    db::Transaction transaction(query.GetConnection(), db::Transaction::Ends::Any);
    query.ApplyUpdates();
    transaction.Commit();
  } catch (...) {
    // Back into edit, so saving again retries the same change.
    if (query.Active() && !query.IsEmpty() && !query.Editing()) {
      try {
        query.Edit();
      } catch (...) {
      }
    }
    throw;
  }
  query.CommitUpdates();
}

void TF_Parametros_Imposto_Entrada::GravaRegra(Tax tax) {
  db::Query& q = Regras(tax);
  if (q.Editing()) q.Post();
}

void TF_Parametros_Imposto_Entrada::CancelaRegra(Tax tax) {
  db::Query& q = Regras(tax);
  if (q.Editing()) q.Cancel();
}
