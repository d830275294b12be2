#pragma once
// When a stored rule's validity meets the period of the rule being saved,
// copied or reviewed. Every search for competing rules and for the items
// they govern uses this one test, so they all agree on which rules meet.
//
// The stored rule's period runs from its data_inicial (the activation date
// of kovra.config_kovra when empty) to its data_final (no end when empty),
// both days included. The new period comes in the parameters :data_ini and
// :data_fim (dates, or null: then the activation date and no end). The rules
// meet when each starts on or before the other ends, so a stored period the
// new one wholly contains, and one starting after today, are found too.
#include <string>
#include <string_view>

#include "platform/db/variant.h"

namespace db {
class Query;
}

namespace taxrules {

// The condition, in parentheses, for a statement where `rule` is the alias
// of the rule table and `config` the alias of kovra.config_kovra (joined
// without a condition). Aliases must be plain identifiers
// (std::invalid_argument otherwise).
std::string PeriodoSobreposto(std::string_view rule = "p", std::string_view config = "f");

// Sets :data_ini and :data_fim of `query`, typed as dates: the new rule's
// start and end truncated to the day, null when empty.
void DefinePeriodo(db::Query& query, const db::Variant& data_inicial,
                   const db::Variant& data_final);

}  // namespace taxrules
