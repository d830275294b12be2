#pragma once
// Pieces shared by the demo data and the generator: rule values copied into
// items and the item writer.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "host/db/sql_util.h"

namespace hostdb {

struct IcmsRule {
  std::int64_t id = 0;
  int cfop = 0;
  std::string cst;
  double aliquota = 0, reducao = 0, diferimento = 0;
  double st_interno = 0, st_mva = 0, st_reducao = 0;
  double origem = 0, interno = 0, diferencial = 0;
  std::string forma = "U";
  int credita_icms = 1, credita_st = 0, credita_dif = 0;
  int formato_st = 0;  // 0 = none
};

struct IpiRule {
  std::int64_t id = 0;
  std::string cst;
  double aliquota = 0;
  int credita = 0, debita = 0;
};

struct PisRule {
  std::int64_t id = 0;
  int base_credito = 0, tipo_credito = 0;
  std::string cst;
  double pis = 0, cofins = 0, presumido = 0;
  int credita_pis = 0, credita_cofins = 0;
};

struct ItemValues {
  std::int64_t nota = 0;
  int almoxarifado = 0;
  std::int64_t material = 0;
  std::string unidade;
  std::string ncm;
  double quantidade = 0, unitario = 0, frete = 0;
  bool ipi_na_base_icms = false;
};

// Inserts items with the rates of their three rules and first-cut tax
// values (the recomputation routine refines ST and DIFAL).
class ItemWriter {
 public:
  explicit ItemWriter(sqlite3* db);
  std::int64_t Insert(const ItemValues& v, const IcmsRule& icms, const IpiRule& ipi,
                      const PisRule& pis);

 private:
  sqlite3* db_;
  Stmt stmt_;
};

void InsertIcmsRule(Stmt& s, const IcmsRule& r, int categoria, const std::string& uf_o,
                    const std::string& uf_d, int natureza, int enquadramento, std::int64_t ncm,
                    const std::string& inicio, const std::string& fim, const std::string& quando);
void InsertIpiRule(Stmt& s, const IpiRule& r, int categoria, std::int64_t ncm,
                   std::int64_t entidade, const std::string& inicio, const std::string& fim,
                   const std::string& quando);
void InsertPisRule(Stmt& s, const PisRule& r, int categoria, std::int64_t ncm,
                   std::int64_t entidade, int enquadramento, const std::string& inicio,
                   const std::string& fim, const std::string& quando);

extern const char* const kInsertIcmsRule;
extern const char* const kInsertIpiRule;
extern const char* const kInsertPisRule;

// Moves every sequence past the ids already used.
void SyncSequences(sqlite3* db);

}  // namespace hostdb
