#include "taxrules/rule_versioning.h"

#include <string>

#include "data/U_Funcoes_Banco.h"
#include "data/rule_lock.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "taxrules/rule_schema.h"

namespace taxrules {

namespace {

// The value of a kept column as the version stores it: codes and texts as
// text, numbers that the rule reads as 0 when empty as 0, any other empty
// value as null.
void Mantido(db::Param& p, const RuleColumn& c, const db::Field& f) {
  if (c.as_text || c.type == db::FieldType::String) {
    p.SetString(f.AsString());
  } else if (f.IsNull()) {
    if (c.zero_when_empty) p.SetFloat(0.0);
    else p.SetNull(db::ParamType::Float);
  } else {
    p.SetFloat(f.AsFloat());
  }
}

}  // namespace

void VersionaRegra(db::Connection& connection, Tax tax, const NovaVersao& v, double id,
                   const db::Dataset& alterada) {
  const TaxProfile& profile = Profile(tax);
  db::Transaction transacao(connection);
  data::LockRuleChanges(connection);

  db::Query fecha;
  fecha.SetDatabaseName("Data_Base");
  fecha.SQL().SetText(std::string("update ") + profile.table +
                      " set data_final = :data_final,"
                      " data_inicial = nvl(data_inicial, :data_ativacao)\nwhere " +
                      db::AsciiLower(profile.id_field) + " = :id");
  fecha.ParamByName("data_final").SetDate(db::DateTime(v.inicio.DateOnly().days - 1));
  if (v.ativacao.IsNull()) fecha.ParamByName("data_ativacao").SetNull(db::ParamType::Date);
  else fecha.ParamByName("data_ativacao").SetDate(v.ativacao.AsDateTime());
  fecha.ParamByName("id").SetFloat(v.fechada);
  fecha.ExecSQL();

  std::string colunas, valores;
  for (const RuleColumn& c : RuleColumns(tax)) {
    if (c.role == Role::Alteration) continue;
    const std::string nome = db::AsciiLower(c.name);
    colunas += (colunas.empty() ? "" : ", ") + nome;
    valores += (valores.empty() ? ":" : ", :") + nome;
  }
  db::Query insere;
  insere.SetDatabaseName("Data_Base");
  insere.SQL().SetText(std::string("insert into ") + profile.table + " (" + colunas +
                       ")\nvalues (" + valores + ")");
  for (const RuleColumn& c : RuleColumns(tax)) {
    if (c.role == Role::Alteration) continue;
    db::Param& p = insere.ParamByName(db::AsciiLower(c.name));
    switch (c.role) {
      case Role::Id: p.SetFloat(id); break;
      case Role::Start: p.SetDate(v.inicio); break;
      case Role::End: {
        const db::Field& f = alterada.FieldByName(c.name);
        if (f.IsNull()) p.SetNull(db::ParamType::Date);
        else p.SetDate(f.AsDateTime());
        break;
      }
      case Role::Creation:
        if (c.type == db::FieldType::DateTime) p.SetDateTime(DataServidor());
        else p.SetString(UsuarioAtual());
        break;
      case Role::Key:
      case Role::Value:
      case Role::Setting: Mantido(p, c, alterada.FieldByName(c.name)); break;
      case Role::Alteration: break;
    }
  }
  insere.ExecSQL();
  transacao.Commit();
}

}  // namespace taxrules
