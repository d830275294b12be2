/*
 * Takes the configuration row's lock inside the caller's open transaction, refusing to run outside
 * one.
 */
#include "data/rule_lock.h"

#include <stdexcept>

#include "platform/db/connection.h"

namespace data {

void LockRuleChanges(db::Connection& connection) {
  if (!connection.InTransaction())
    throw std::logic_error("LockRuleChanges needs an open transaction");
  connection.Execute("select id_config from kovra.config_kovra for update");
}

}  // namespace data
