// Selecting rules in a grid: one row's check box, all, none, inverted, and
// the count. Selection marks live in the rule query until its next re-read;
// they are not rule attributes, so nothing is written and the alteration
// stamp stays.
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Tax;

namespace {
constexpr const char* kSelecionado = "SELECIONADO";

// The flag "reads 1": a number 1 or the text "1".
bool Marcado(const db::Variant& v) {
  if (const double* d = v.real()) return *d == 1;
  if (const std::int64_t* i = v.integer()) return *i == 1;
  return !v.IsNull() && v.AsString() == "1";
}
}  // namespace

void TF_Parametros_Imposto_Entrada::SelecaoAlterada(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  if (!q.Editing()) return;
  const bool nothing_pending = !q.UpdatesPending();
  if (nothing_pending) {
    // Only the mark changes: whatever the edit's own steps set (the
    // alteration stamp) goes back to the values as read.
    const int mark = q.FieldByName(kSelecionado).Index();
    for (int i = 0; i < q.FieldCount(); ++i) {
      db::Field& f = q.Fields(i);
      if (i == mark) continue;
      const db::Variant old = f.OldValue();
      if (!(f.Value() == old) || f.Value().type() != old.type()) f.SetValue(old);
    }
  }
  vSelecao = true;
  q.Post();
  // The mark alone went to the cache: forget it there, so a later save
  // does not write this rule.
  if (nothing_pending) q.CommitUpdates();
}

void TF_Parametros_Imposto_Entrada::PercorreSelecao(Tax tax,
                                                    const std::function<int(int)>& novo_valor) {
  db::Query& q = dados_.Regras(tax);
  widgets::BandedGrid* view = View(tax);
  // A rule being typed in would be posted unchecked by moving away from it.
  if (!q.Active() || q.Editing()) return;
  const bool nothing_pending = !q.UpdatesPending();
  q.DisableControls();
  db::Dataset::Event before_edit = q.BeforeEdit, after_edit = q.AfterEdit,
                     before_post = q.BeforePost, after_post = q.AfterPost;
  q.BeforeEdit = q.AfterEdit = q.BeforePost = q.AfterPost = nullptr;
  const int top = view->TopRowIndex();
  auto restore = [&] {
    q.BeforeEdit = before_edit;
    q.AfterEdit = after_edit;
    q.BeforePost = before_post;
    q.AfterPost = after_post;
    q.EnableControls();
    view->SetTopRowIndex(top);
  };
  try {
    const int field = q.FieldByName(kSelecionado).Index();
    db::Field& selecionado = q.Fields(field);
    const int rows = view->ViewRowCount();
    for (int row = 0; row < rows; ++row) {
      const int recno = view->RecNoOfRow(row);
      if (recno <= 0) continue;
      const db::Variant valor = q.CellValue(recno - 1, field);
      const int atual = Marcado(valor) ? 1 : 0;
      const int novo = novo_valor(atual);
      if (novo == atual && !valor.IsNull()) continue;
      q.SetRecNo(recno);
      q.Edit();
      selecionado.SetAsInteger(novo);
      q.Post();
    }
    if (nothing_pending) q.CommitUpdates();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TF_Parametros_Imposto_Entrada::MarcaSelecao(Tax tax, int valor) {
  PercorreSelecao(tax, [valor](int) { return valor; });
}

void TF_Parametros_Imposto_Entrada::InverteSelecao(Tax tax) {
  PercorreSelecao(tax, [](int atual) { return atual == 1 ? 0 : 1; });
}

int TF_Parametros_Imposto_Entrada::ContaSelecionados(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  widgets::BandedGrid* view = View(tax);
  if (!q.Active()) return 0;
  const int field = q.FieldByName(kSelecionado).Index();
  int count = 0;
  for (int row = 0, rows = view->ViewRowCount(); row < rows; ++row) {
    const int recno = view->RecNoOfRow(row);
    if (recno > 0 && Marcado(q.CellValue(recno - 1, field))) ++count;
  }
  return count;
}

std::vector<db::Variant> TF_Parametros_Imposto_Entrada::IdsSelecionados(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  widgets::BandedGrid* view = View(tax);
  std::vector<db::Variant> ids;
  if (!q.Active()) return ids;
  const int field = q.FieldByName(kSelecionado).Index();
  const int id = q.FieldByName(taxrules::Profile(tax).id_field).Index();
  for (int row = 0, rows = view->ViewRowCount(); row < rows; ++row) {
    const int recno = view->RecNoOfRow(row);
    if (recno > 0 && Marcado(q.CellValue(recno - 1, field))) ids.push_back(q.CellValue(recno - 1, id));
  }
  return ids;
}
