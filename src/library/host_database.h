#pragma once
// The host's database library (liberp_hostdb) as the data module uses it.
#include "data/host_database.h"

namespace library {

const data::HostDatabase& ErpHostDatabase();

}  // namespace library
