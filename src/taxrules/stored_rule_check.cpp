// The checks repeated inside the locked write of a rule change.
#include "taxrules/stored_rule_check.h"

#include <unordered_map>

#include "data/rule_lock.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"
#include "taxrules/existing_rule.h"
#include "taxrules/rule_impact.h"

namespace taxrules {

// exclusao changes only the Alterada and Excluida texts. SemDireito leaves the switch and gets the
// permission text below.
std::string TextoRecusa(RegraRecusada::Motivo motivo, bool exclusao) {
  using M = RegraRecusada::Motivo;
  switch (motivo) {
    case M::Alterada:
      return exclusao ? "A regra foi alterada por outro usuário e não foi excluída.\n"
                        "Clique em \"Localiza\" para ver a regra gravada."
                      : "A regra foi alterada por outro usuário e não pode ser gravada.\n"
                        "Suas alterações continuam na tela; clique em \"Localiza\" para ver a "
                        "regra gravada.";
    case M::Excluida:
      return exclusao ? "A regra já havia sido excluída por outro usuário."
                      : "A regra foi excluída por outro usuário e não pode ser gravada.\n"
                        "Suas alterações continuam na tela; clique em \"Localiza\" para "
                        "atualizar as regras.";
    case M::Conflito:
      return "Esta regra está em conflito com uma regra gravada por outro usuário.";
    case M::Sobreposicao:
      return "Outro usuário alterou regras alcançadas por esta regra e ela não foi gravada.\n"
             "Grave novamente para revisar o impacto da alteração.";
    case M::ItensVinculados:
      return "A Regra não pode ser excluída porque já existe Notas Fiscais de Entrada vinculadas";
    case M::SemDireito: break;
  }
  return "O usuário não tem permissão para esta alteração.";
}

namespace {

// Equal as values: a date read as text and as a date, a number read as an
// integer and as a float.
bool MesmoValor(const db::Variant& a, const db::Variant& b) {
  // A null equals only another null.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a == b) return true;
  try {
    // If either side is a date, both are compared as dates. A side that cannot be converted makes
    // the values unequal.
    if (a.date() != nullptr || b.date() != nullptr) return a.AsDateTime() == b.AsDateTime();
    // If either side is not text, both are compared as numbers, so an integer 5 equals a float
    // 5.0. Two texts fall through to string comparison.
    if (a.text() == nullptr || b.text() == nullptr) return a.AsFloat() == b.AsFloat();
  } catch (const std::exception&) {
    return false;
  }
  return a.AsString() == b.AsString();
}

// Counts the posted entry items that reference rule id through the tax's id column.
std::int64_t ItensDaRegra(Tax tax, const db::Variant& id) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select count(*) total from kovra_mat.item_entrada where " +
                  db::AsciiLower(Profile(tax).id_field) + " = :id");
  q.ParamByName("id").SetFloat(id.AsFloat());
  q.Open();
  return q.FieldByName("total").AsInteger();
}

}  // namespace

Situacao ComparaRegraGravada(Tax tax, const db::Variant& id,
                             const std::function<const db::Variant*(const std::string&)>& lido) {
  // A null id is treated as deleted without reading the table.
  if (id.IsNull()) return Situacao::Excluida;
  const TaxProfile& profile = Profile(tax);
  db::Query gravada;
  gravada.SetDatabaseName("Data_Base");
  gravada.SQL().SetText(std::string("select * from ") + profile.table + " where " +
                        db::AsciiLower(profile.id_field) + " = :id");
  gravada.ParamByName("id").SetFloat(id.AsFloat());
  gravada.Open();
  if (gravada.IsEmpty()) return Situacao::Excluida;
  for (int i = 0; i < gravada.FieldCount(); ++i) {
    const db::Field& coluna = gravada.Fields(i);
    // Only the stored columns whose uppercased name lido knows are compared. The first difference
    // returns Alterada.
    const db::Variant* valor = lido(db::AsciiUpper(coluna.FieldName()));
    if (valor != nullptr && !MesmoValor(coluna.Value(), *valor)) return Situacao::Alterada;
  }
  return Situacao::Igual;
}

void ConfereAlteracoesPendentes(Tax tax, db::Query& regras) {
  using M = RegraRecusada::Motivo;
  // Maps each uppercased field name of the query to its position. This lets the same lookup read
  // the values vectors of any pending update.
  std::unordered_map<std::string, int> indice;
  for (int i = 0; i < regras.FieldCount(); ++i)
    indice.emplace(db::AsciiUpper(regras.Fields(i).FieldName()), i);
  // at throws when the query lacks the tax's id field.
  const int id = indice.at(db::AsciiUpper(Profile(tax).id_field));
  const auto valores = [&](const std::vector<db::Variant>& v) {
    return [&indice, &v](const std::string& campo) -> const db::Variant* {
      const auto it = indice.find(campo);
      return it == indice.end() ? nullptr : &v[static_cast<std::size_t>(it->second)];
    };
  };

  // Pending updates are checked in order, and the first failure throws, so nothing after it is
  // checked.
  for (const db::Query::PendingUpdate& u : regras.PendingUpdates()) {
    const auto feita = static_cast<std::size_t>(id);
    switch (u.kind) {
      case db::UpdateKind::Insert: {
        db::Query existente;
        existente.SetDatabaseName("Data_Base");
        const RegraNova nova = LeRegraNova(tax, regras);
        AbreRegraExistente(existente, tax, Busca::Conflito, nova);
        if (!existente.IsEmpty()) throw RegraRecusada(M::Conflito, TextoRecusa(M::Conflito));
        // The save went on because the stored rule the overlap check found (if
        // any) governed no posted item; one that does now was changed meanwhile.
        AbreRegraExistente(existente, tax, Busca::Sobreposicao, nova);
        if (!existente.IsEmpty()) {
          const double coberta = existente.FieldByName(Profile(tax).id_field).AsFloat();
          if (ContaItensDaRegra(tax, regras, coberta).itens > 0)
            throw RegraRecusada(M::Sobreposicao, TextoRecusa(M::Sobreposicao));
        }
        break;
      }
      case db::UpdateKind::Modify: {
        // A modified rule is first compared with the values read before the change. Only if those
        // differ is it compared with the values being written.
        const Situacao s = ComparaRegraGravada(tax, u.old_values[feita], valores(u.old_values));
        if (s == Situacao::Excluida) throw RegraRecusada(M::Excluida, TextoRecusa(M::Excluida));
        // Stored as this write would store it (a version made by this save
        // already wrote its end date): nothing of anybody's is lost.
        if (s == Situacao::Alterada &&
            ComparaRegraGravada(tax, u.old_values[feita], valores(u.values)) != Situacao::Igual)
          throw RegraRecusada(M::Alterada, TextoRecusa(M::Alterada));
        break;
      }
      case db::UpdateKind::Delete: {
        // The item count is taken only after the rule is known to be unchanged.
        const Situacao s = ComparaRegraGravada(tax, u.old_values[feita], valores(u.old_values));
        if (s == Situacao::Excluida)
          throw RegraRecusada(M::Excluida, TextoRecusa(M::Excluida, true));
        if (s == Situacao::Alterada)
          throw RegraRecusada(M::Alterada, TextoRecusa(M::Alterada, true));
        if (ItensDaRegra(tax, u.old_values[feita]) > 0)
          throw RegraRecusada(M::ItensVinculados, TextoRecusa(M::ItensVinculados));
        break;
      }
    }
  }
}

void IniciaAlteracaoRegras(db::Connection& conexao) {
  // An open transaction is reused, so the caller's commit or rollback covers the lock and the
  // checks. The lock is still taken each call.
  if (!conexao.InTransaction()) conexao.StartTransaction();
  data::LockRuleChanges(conexao);
}

}  // namespace taxrules
