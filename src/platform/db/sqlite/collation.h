#pragma once
// The session's linguistic sort, used by ORDER BY on text.
#include <string_view>

struct sqlite3;

namespace db::sqlite {

// Collation name the translator writes after each ORDER BY item.
inline constexpr const char* kLinguisticSort = "ora_sort";

// <0, 0, >0 as a sorts before, with or after b (0 only for equal bytes).
int CompareLinguistic(std::string_view a, std::string_view b);

// Registers the collation on a connection (InstallCompat does it).
bool InstallLinguisticSort(sqlite3* db);

}  // namespace db::sqlite
