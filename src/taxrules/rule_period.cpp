#include "taxrules/rule_period.h"

#include <stdexcept>

#include "platform/db/query.h"
#include "platform/db/text.h"

namespace taxrules {

std::string PeriodoSobreposto(std::string_view rule, std::string_view config) {
  for (std::string_view alias : {rule, config})
    if (!db::IsPlainIdentifier(alias))
      throw std::invalid_argument("period test: bad alias '" + std::string(alias) + "'");
  const std::string p(rule), f(config);
  const std::string inicio = "trunc(nvl(" + p + ".data_inicial," + f + ".inicio_imposto_entrada_auto))";
  const std::string fim = "trunc(nvl(" + p + ".data_final,sysdate))";
  const std::string novo_inicio = "nvl(:data_ini,trunc(" + f + ".inicio_imposto_entrada_auto))";
  const std::string novo_fim = "nvl(:data_fim,trunc(sysdate))";
  return "((" + novo_inicio + " between " + inicio + " and " + fim + ")\n" +
         " or (" + novo_fim + " between " + inicio + " and " + fim + ")\n" +
         " or (" + inicio + " between " + novo_inicio + " and " + novo_fim + "))";
}

void DefinePeriodo(db::Query& query, const db::Variant& data_inicial,
                   const db::Variant& data_final) {
  const auto set = [&](const char* name, const db::Variant& value) {
    db::Param& param = query.ParamByName(name);
    if (value.IsNull()) param.SetNull(db::ParamType::Date);
    else param.SetDate(value.AsDateTime());  // SetDate keeps the day only
  };
  set("data_ini", data_inicial);
  set("data_fim", data_final);
}

}  // namespace taxrules
