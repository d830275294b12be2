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
  // An open end is no end: read as today, a stored rule starting after today
  // would meet nothing, and a new rule starting after today nothing stored.
  const std::string sem_fim = "to_date('31/12/9999','dd/mm/yyyy')";
  const std::string inicio = "trunc(nvl(" + p + ".data_inicial," + f + ".inicio_imposto_entrada_auto))";
  const std::string fim = "trunc(nvl(" + p + ".data_final," + sem_fim + "))";
  const std::string novo_inicio = "nvl(:data_ini,trunc(" + f + ".inicio_imposto_entrada_auto))";
  const std::string novo_fim = "nvl(:data_fim," + sem_fim + ")";
  return "(" + novo_inicio + " <= " + fim + "\n and " + inicio + " <= " + novo_fim + ")";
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
