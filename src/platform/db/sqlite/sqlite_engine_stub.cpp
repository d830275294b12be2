// placeholder until the driver lands
#include "platform/db/sqlite/sqlite_engine.h"
