// Coverage of the rule set on the demo data: clean as created (every item
// holds the rule the choice picks), then one invoice's day with a closed
// rule, a duplicated rule and a more specific rule added, counted by hand
// and read back from the CSV export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/library_fixture.h"
#include "taxrules/coverage_report.h"

namespace {

using taxrules::Cobertura;
using taxrules::Tax;

class CoverageTest : public testhost::LibraryFixture {
 protected:
  // Rule ids below are those of the demo data of this day.
  static void SetUpTestSuite() { setenv("ERP_DEMO_DATE", "2026-12-14", 1); }
  static void TearDownTestSuite() { unsetenv("ERP_DEMO_DATE"); }

  std::string Um(const std::string& sql) { return host.Column(sql).at(0); }
  static taxrules::FiltroCobertura Dia(const char* ddmmyyyy) {
    const db::DateTime d = *db::DateTime::ParseBrazilian(ddmmyyyy);
    return {1, d, d};
  }
};

TEST_F(CoverageTest, DemoCompanyIsCoveredAsCreated) {
  int chamadas = 0;
  const taxrules::RelatorioCobertura r = taxrules::CalculaCobertura(
      {1, *db::DateTime::ParseBrazilian("01/12/2024"), *db::DateTime::ParseBrazilian("14/12/2026")},
      [&chamadas](int feitos, int total) {
        EXPECT_LE(feitos, total);
        ++chamadas;
        return true;
      });
  EXPECT_EQ(r.itens, std::stoi(Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
                                  "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) "
                                  "where n.codigo_empresa = 1")));
  EXPECT_TRUE(r.linhas.empty());
  EXPECT_GT(chamadas, 0);
}

TEST_F(CoverageTest, ClosedDuplicatedAndMoreSpecificRulesReadBackFromCsv) {
  // Invoice 10555/1 of 10/07/2025 (company 1, supplier 5004 in RS): item 41
  // guaraná (ICMS 15, IPI 13, PIS/COFINS 1), item 42 beer (ICMS 16, IPI 20,
  // PIS/COFINS 6).
  const std::string ncm_guarana = Um("select id_classificacao_fiscal from "
                                     "\"KOVRA_MAT.MATERIAL\" where codigo_material = 1007");
  const std::string ncm_cerveja = Um("select id_classificacao_fiscal from "
                                     "\"KOVRA_MAT.MATERIAL\" where codigo_material = 1006");
  // The beer's ICMS rule ends before the entry: no rule for its key, and the
  // stored rule out of its validity.
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" set data_final = '2025-06-30 00:00:00' "
            "where id_parametro_imp_ent_icms = 16");
  // A second supplier-and-NCM IPI rule for the beer: an ambiguity.
  host.Exec("insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" (id_parametro_imp_ent_ipi, "
            "sequencial_categoria_entrada, id_classificacao_fiscal, id_entidade, data_inicial) "
            "values (950, 1, " + ncm_cerveja + ", 5004, '2024-12-01 00:00:00')");
  // A PIS/COFINS rule for the guaraná's NCM: more specific than its stored rule.
  host.Exec("insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" "
            "(id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, "
            "enquadramento_estabelecimento, id_classificacao_fiscal) values (960, 1, 0, " +
            ncm_guarana + ")");

  const taxrules::RelatorioCobertura r = taxrules::CalculaCobertura(Dia("10/07/2025"));
  EXPECT_EQ(r.itens, 2);
  const int esperado[3][4] = {{1, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  for (Tax tax : taxrules::kTaxes)
    for (Cobertura c : taxrules::kCoberturas)
      EXPECT_EQ(r.Conta(tax, c), esperado[static_cast<int>(tax)][static_cast<int>(c)])
          << taxrules::Profile(tax).suffix << " " << taxrules::NomeCobertura(c);

  std::istringstream csv(taxrules::CoberturaCsv(r));
  std::vector<std::string> linhas;
  for (std::string l; std::getline(csv, l);) linhas.push_back(l);
  const std::vector<std::string> esperadas = {
      "Imposto;Situação;Categoria;UF Origem;UF Destino;Natureza;Enquadramento;NCM;Fornecedor;"
      "Itens;Item;Nota;Data Entrada;Regra Gravada;Regras Atuais",
      "ICMS;Sem regra;1;RS;SP;1;;2203.00.00;5004;1;;;;;",
      "ICMS;Regra fora da vigência;1;RS;SP;1;;2203.00.00;5004;1;42;10555/1;10/07/2025;16;",
      "IPI;Ambígua;1;RS;SP;1;;2203.00.00;5004;1;;;;;20 950",
      "PIS/COFINS;Regra gravada diferente da atual;1;RS;SP;1;;2202.10.00;5004;1;41;10555/1;"
      "10/07/2025;1;960",
  };
  EXPECT_EQ(linhas, esperadas);
}

TEST_F(CoverageTest, CancelStopsEarly) {
  const taxrules::RelatorioCobertura r = taxrules::CalculaCobertura(
      {1, *db::DateTime::ParseBrazilian("01/12/2024"), *db::DateTime::ParseBrazilian("14/12/2026")},
      [](int, int) { return false; });
  EXPECT_EQ(r.itens, 0);
  EXPECT_TRUE(r.linhas.empty());
}

}  // namespace
