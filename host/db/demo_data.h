#pragma once
// Reference and demo data of a new host database, and the generator of
// large data sets.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/variant.h"

namespace hostdb {

struct Ncm {
  std::string codigo;  // "0901.21.00"
  std::string descricao;
};

// Real NCM codes followed by plausible variants within the same headings.
const std::vector<Ncm>& Ncms();

// CNPJ (14 digits) from its first 12 digits, with the two check digits.
std::string CnpjWithCheckDigits(const std::string& first12);

void LoadReferenceData(sqlite3* db);

// Demo companies, categories, suppliers, materials, rules, invoices and
// items, dated relative to `today`. `role_password` becomes the stored hash
// of the role KOVRA_USER.
void LoadDemoData(sqlite3* db, db::DateTime today, const std::string& role_password);

// Adds `rules_per_tax` rules of each tax and `items` items; deterministic for
// a seed on the same database. Throws HostError.
void GenerateData(sqlite3* db, int rules_per_tax, int items, unsigned seed);

// Deterministic generator (splitmix64), shared by the demo and the generator.
class Rng {
 public:
  explicit Rng(unsigned long long seed) : s_(seed) {}
  unsigned long long Next() {
    unsigned long long z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned long long>(n)); }

 private:
  unsigned long long s_;
};

}  // namespace hostdb
