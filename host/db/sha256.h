#pragma once
// SHA-256 (FIPS 180-4), for the salted role password hash.
#include <string>
#include <string_view>

namespace hostdb {

// Lower-case hexadecimal digest of `data`.
std::string Sha256Hex(std::string_view data);

}  // namespace hostdb
