/*
 * Makes a new version of a stored rule. RecusaInicioVersao checks a chosen start against the
 * stored rule's own period and against other stored rules of the same key. VersionaRegra takes the
 * rule-change lock inside a transaction, repeats that check on the stored data, closes the stored
 * rule the day before the start, and inserts the changed record as a new rule. The insert's column
 * list and each bound value follow RuleColumns by role, so a column added to the schema is written
 * without any change here.
 */
#include "taxrules/rule_versioning.h"

#include <stdexcept>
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
  // Text columns, and columns flagged as_text, take the field's text before any null test. The
  // null handling below therefore applies only to numbers.
  if (c.as_text || c.type == db::FieldType::String) {
    p.SetString(f.AsString());
  } else if (f.IsNull()) {
    if (c.zero_when_empty) p.SetFloat(0.0);
    else p.SetNull(db::ParamType::Float);
  } else {
    p.SetFloat(f.AsFloat());
  }
}

// Drops the time of day, so the checks below compare whole days: a date stored with a time still
// counts as its day.
db::DateTime Dia(const db::Variant& v) { return v.AsDateTime().DateOnly(); }

}  // namespace

std::string RecusaInicioVersao(const db::Variant& ini_fechada, const db::Variant& fim_fechada,
                               const db::Variant& fim_nova, const db::DateTime& inicio,
                               const db::Variant& ativacao) {
  const db::DateTime dia = inicio.DateOnly();
  // A stored rule with no start reads as starting on the activation date. When both are null, the
  // first test is skipped.
  const db::Variant& ini = ini_fechada.IsNull() ? ativacao : ini_fechada;
  // The start must be strictly after the stored start. For a stored start of 10 Mar, a new start
  // of 10 Mar is refused, since closing would end the rule on 9 Mar, before it begins.
  if (!ini.IsNull() && dia <= Dia(ini))
    return "A data de início da nova regra deve ser posterior ao início de vigência da regra "
           "atual (" + Dia(ini).ToDateString() + ").";
  // Compares day numbers. A stored end of 31 Mar allows a start up to 1 Apr, which keeps that end.
  // A start of 2 Apr would move the end to 1 Apr and lengthen the rule.
  if (!fim_fechada.IsNull() && dia.days > Dia(fim_fechada).days + 1)
    return "A vigência da regra atual termina em " + Dia(fim_fechada).ToDateString() +
           " e não pode ser prorrogada.\nInforme uma data de início até " +
           db::DateTime(Dia(fim_fechada).days + 1).ToDateString() + ".";
  if (!fim_nova.IsNull() && Dia(fim_nova) < dia)
    return "A data final da nova regra (" + Dia(fim_nova).ToDateString() +
           ") é anterior à data de início escolhida (" + dia.ToDateString() + ").";
  return {};
}

// The same checks on the rule as stored, followed by a search for another rule of the same key
// that the version would overlap.
std::string RecusaInicioVersao(Tax tax, double fechada, const db::Variant& fim_nova,
                               const db::DateTime& inicio) {
  const TaxProfile& profile = Profile(tax);
  db::Query q;
  q.SetDatabaseName("Data_Base");
  // The cross join supplies the activation date that the first overload uses when the stored start
  // is null.
  q.SQL().SetText(std::string("select p.data_inicial, p.data_final, f.inicio_imposto_entrada_auto"
                              " from ") +
                  profile.table + " p cross join kovra.config_kovra f where p." +
                  db::AsciiLower(profile.id_field) + " = :id");
  q.ParamByName("id").SetFloat(fechada);
  q.Open();
  // A missing rule gives no warning here.
  if (q.IsEmpty()) return {};
  if (std::string recusa = RecusaInicioVersao(
          q.FieldByName("DATA_INICIAL").Value(), q.FieldByName("DATA_FINAL").Value(), fim_nova,
          inicio, q.FieldByName("INICIO_IMPOSTO_ENTRADA_AUTO").Value());
      !recusa.empty())
    return recusa;

  // Another stored rule of the very same key inside the version's period
  // (an open end reaching on): the version would compete with it.
  const std::string id = db::AsciiLower(profile.id_field);
  std::string chave;
  for (const RuleColumn& c : RuleColumns(tax)) {
    if (c.role != Role::Key) continue;
    const std::string col = db::AsciiLower(c.name);
    // nvl makes an empty key value match an empty one on the other side. Text keys compare with '
    // ' in place of null, number keys with 0.
    chave += c.type == db::FieldType::String
                 ? "\nand nvl(o." + col + ",' ') = nvl(p." + col + ",' ')"
                 : "\nand nvl(o." + col + ",0) = nvl(p." + col + ",0)";
  }
  db::Query outra;
  outra.SetDatabaseName("Data_Base");
  // Rows o are the other rules of the closed rule p's key. A row is kept when its period reaches
  // the new start (open end or end on or after it) and, when the new end is given, starts by that
  // end. Rules whose end is before their own start are excluded. The earliest start is reported.
  outra.SQL().SetText(
      "select o." + id + " id, nvl(o.data_inicial, f.inicio_imposto_entrada_auto) ini,"
      " o.data_final fim\nfrom " + std::string(profile.table) + " p\ncross join " +
      profile.table + " o\ncross join kovra.config_kovra f\nwhere p." + id + " = :id and o." +
      id + " <> p." + id + chave +
      "\nand (o.data_final is null or trunc(o.data_final) >= :inicio)" +
      (fim_nova.IsNull() ? std::string()
                         : "\nand trunc(nvl(o.data_inicial, f.inicio_imposto_entrada_auto)) <= :fim") +
      "\nand (o.data_final is null or trunc(o.data_final) >="
      " trunc(nvl(o.data_inicial, f.inicio_imposto_entrada_auto)))"
      "\norder by 2\nfetch first 1 rows only");
  outra.ParamByName("id").SetFloat(fechada);
  outra.ParamByName("inicio").SetDate(inicio.DateOnly());
  // The :fim parameter exists only when the end condition was added to the query text.
  if (!fim_nova.IsNull()) outra.ParamByName("fim").SetDate(fim_nova.AsDateTime().DateOnly());
  outra.Open();
  if (outra.IsEmpty()) return {};
  const db::Field& fim = outra.FieldByName("FIM");
  return "A nova regra teria vigência sobreposta à regra " +
         db::Variant(outra.FieldByName("ID").AsFloat()).AsString() + " (" +
         Dia(outra.FieldByName("INI").Value()).ToDateString() + " a " +
         (fim.IsNull() ? std::string("sem data final") : Dia(fim.Value()).ToDateString()) +
         ").\nInforme uma data final para a nova regra anterior ao início dessa regra.";
}

void VersionaRegra(db::Connection& connection, Tax tax, const NovaVersao& v, double id,
                   const db::Dataset& alterada) {
  const TaxProfile& profile = Profile(tax);
  // The lock is taken inside the transaction before the check, so no other session can change the
  // rules between the check and the two writes. A throw before Commit leaves the transaction
  // uncommitted.
  db::Transaction transacao(connection);
  data::LockRuleChanges(connection);
  // On the rule as stored now, inside the lock.
  if (const std::string recusa =
          RecusaInicioVersao(tax, v.fechada, alterada.FieldByName("DATA_FINAL").Value(), v.inicio);
      !recusa.empty())
    throw std::invalid_argument(recusa);

  db::Query fecha;
  fecha.SetDatabaseName("Data_Base");
  // data_inicial is written only when it is null, so an open-started rule gets a definite start
  // next to its new end.
  fecha.SQL().SetText(std::string("update ") + profile.table +
                      " set data_final = :data_final,"
                      " data_inicial = nvl(data_inicial, :data_ativacao)\nwhere " +
                      db::AsciiLower(profile.id_field) + " = :id");
  // A start of 1 Apr closes the stored rule on 31 Mar.
  fecha.ParamByName("data_final").SetDate(db::DateTime(v.inicio.DateOnly().days - 1));
  if (v.ativacao.IsNull()) fecha.ParamByName("data_ativacao").SetNull(db::ParamType::Date);
  else fecha.ParamByName("data_ativacao").SetDate(v.ativacao.AsDateTime());
  fecha.ParamByName("id").SetFloat(v.fechada);
  fecha.ExecSQL();

  // Builds "a, b" and ":a, :b" in table order, without the alteration columns. Each parameter name
  // is the lowercased column name, which is how the loop below finds it.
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
      // Binds v.inicio as passed, while the close above used only its date.
      case Role::Start: p.SetDate(v.inicio); break;
      case Role::End: {
        const db::Field& f = alterada.FieldByName(c.name);
        if (f.IsNull()) p.SetNull(db::ParamType::Date);
        else p.SetDate(f.AsDateTime());
        break;
      }
      case Role::Creation:
        // A date-time creation column takes the server time, and any other creation column takes
        // the current user.
        if (c.type == db::FieldType::DateTime) p.SetDateTime(DataServidor());
        else p.SetString(UsuarioAtual());
        break;
      case Role::Key:
      case Role::Value:
      // Key, value and setting columns are copied from the changed record through Mantido.
      case Role::Setting: Mantido(p, c, alterada.FieldByName(c.name)); break;
      case Role::Alteration: break;
    }
  }
  insere.ExecSQL();
  transacao.Commit();
}

}  // namespace taxrules
