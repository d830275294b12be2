// The impact count: posted items a rule being saved would govern.
#include "taxrules/rule_impact.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/existing_rule.h"
#include "taxrules/rule_period.h"
#include "taxrules/rule_schema.h"

namespace taxrules {

namespace {

// The group of `preferida` when `so_preferida`, else the first group.
ItensRelacionados Conta(Tax tax, const db::Query& regra, double preferida, bool so_preferida) {
  const taxrules::TaxProfile& profile = taxrules::Profile(tax);
  const std::string id = db::AsciiLower(profile.id_field);
  // The key of the record being saved; an absent optional key matches any
  // value, so a given key reaches the key index and a wildcard costs
  // nothing per row. The PIS/COFINS count compares no regime.
  taxrules::RuleKey chave = taxrules::ReadRuleKey(tax, regra);
  if (tax == Tax::PISCOFINS) chave.enquadramento.reset();
  taxrules::BoundValues valores;
  const std::string condicoes = taxrules::KeyConditions(valores, chave, "p", false);
  const std::string ncm = taxrules::ItemNcmCondition(valores, chave, "pr");

  // Grouped by rule, one group is read: a broad key (a category without
  // supplier) can match tens of thousands of stored rules. So the statement
  // walks the rules of the key (the configuration row first: CROSS JOIN
  // keeps it outside, so each rule meets the period test once) and stops at
  // the first one governing items; those items are counted through the
  // index on their rule id and material, never their rows.
  const std::string itens = "from kovra_mat.item_entrada i " +
                            taxrules::ItemMaterialJoin("i", "pr") + " where i." + id + " = p." +
                            id + (ncm.empty() ? "" : " and " + ncm);
  // The earlier of the two ends and the day after the later one, when both
  // are given.
  std::optional<db::DateTime> minimo, depois_maximo;
  if (const db::Variant ini = regra.FieldByName("DATA_INICIAL").Value(),
      fim = regra.FieldByName("DATA_FINAL").Value();
      !ini.IsNull() && !fim.IsNull()) {
    const double a = ini.AsDateTime().DateOnly().days, b = fim.AsDateTime().DateOnly().days;
    minimo = db::DateTime(std::min(a, b));
    depois_maximo = db::DateTime(std::max(a, b) + 1);
  }
  std::string s = "select (select count(*) " + itens + ") N, p." + id +
                  "\nfrom kovra.config_kovra f\ncross join " + profile.table + " p" +
                  "\nwhere " + condicoes;
  if (so_preferida) s += "\nand p." + id + " = :preferida";
  // With both ends given, a rule that starts after the later end, or ends
  // and starts before the earlier one, cannot overlap: plain comparisons
  // on the key index's columns drop it before the period test's
  // functions run.
  if (minimo) {
    s += "\nand (p.data_final >= :minimo or p.data_final is null"
         "\n or p.data_inicial >= :minimo"
         " or (p.data_inicial is null and f.inicio_imposto_entrada_auto >= :minimo))"
         "\nand (p.data_inicial < :depois_maximo"
         " or (p.data_inicial is null and f.inicio_imposto_entrada_auto < :depois_maximo))";
  }
  s += "\nand " + taxrules::PeriodoSobreposto("p", "f") + "\nand exists (select 1 " + itens +
       ")\nfetch first 1 rows only";

  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(s);
  taxrules::BindValues(q, valores);
  if (so_preferida) q.ParamByName("preferida").SetFloat(preferida);
  taxrules::DefinePeriodo(q, regra.FieldByName("DATA_INICIAL").Value(),
                          regra.FieldByName("DATA_FINAL").Value());
  if (minimo) {
    q.ParamByName("minimo").SetDate(*minimo);
    q.ParamByName("depois_maximo").SetDate(*depois_maximo);
  }
  q.Open();
  if (q.IsEmpty()) return {};
  q.First();
  return {q.FieldByName(profile.id_field).AsFloat(), q.FieldByName("N").AsInteger()};
}

}  // namespace

ItensRelacionados ContaItensRelacionados(Tax tax, const db::Query& regra, double preferida) {
  if (preferida != 0) {
    const ItensRelacionados proprios = Conta(tax, regra, preferida, true);
    if (proprios.itens > 0) return proprios;
  }
  return Conta(tax, regra, 0, false);
}

ItensRelacionados ContaItensDaRegra(Tax tax, const db::Query& regra, double id) {
  return Conta(tax, regra, id, true);
}

}  // namespace taxrules
