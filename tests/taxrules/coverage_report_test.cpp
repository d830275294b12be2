// Coverage of the rule set on the demo data: clean as created (every item
// holds the rule the choice picks), then one invoice's day with a closed
// rule, a duplicated rule and a more specific rule added, counted by hand
// and read back from the CSV export.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/query.h"
#include "support/library_fixture.h"
#include "taxrules/coverage_report.h"
#include "taxrules/rule_reprocessing.h"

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

// What reprocessing from the report writes: item lines out of their
// validity or not the rule of now, under the one rule of now of their tax;
// keys, and items with no rule or several now, left out.
TEST(CoverageReprocessTest, ItemsTakeTheSingleRuleOfNowOfEachTax) {
  const auto linha = [](Tax tax, Cobertura tipo, std::int64_t item,
                        std::vector<std::int64_t> agora) {
    taxrules::LinhaCobertura l;
    l.tax = tax;
    l.tipo = tipo;
    l.item = item;
    l.agora = std::move(agora);
    return l;
  };
  taxrules::RelatorioCobertura r;
  r.linhas = {
      linha(Tax::ICMS, Cobertura::SemRegra, 0, {}),                 // a key: not an item
      linha(Tax::ICMS, Cobertura::ForaDaVigencia, 7, {}),           // no rule now: left out
      linha(Tax::ICMS, Cobertura::Ambigua, 0, {3, 4}),              // a key
      linha(Tax::IPI, Cobertura::ForaDaVigencia, 7, {31}),          // 7 gets IPI 31
      linha(Tax::IPI, Cobertura::Divergente, 7, {31}),              // the same, once
      linha(Tax::PISCOFINS, Cobertura::Divergente, 7, {52}),        // and PIS/COFINS 52
      linha(Tax::PISCOFINS, Cobertura::Divergente, 9, {53}),        // 9 only PIS/COFINS
      linha(Tax::ICMS, Cobertura::Divergente, 11, {5, 6}),          // several now: left out
  };
  const taxrules::ReprocessoCobertura p = taxrules::ItensParaReprocessar(r);
  const std::map<std::int64_t, std::array<double, 3>> esperado = {{7, {0, 31, 52}},
                                                                   {9, {0, 0, 53}}};
  EXPECT_EQ(p.itens, esperado);
  EXPECT_EQ(p.sem_regra_unica, 2);
  EXPECT_TRUE(taxrules::ItensParaReprocessar({}).itens.empty());
}

// On the demo data: a PIS/COFINS rule for the guaraná's NCM with its own
// rates makes the company's guaraná items differ from the rule of now; those
// of open periods are rewritten under it and recomputed, those of closed
// periods stay, and the report then lists only those.
TEST_F(CoverageTest, ReprocessedItemsHoldTheRuleOfNow) {
  host.Exec("insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" "
            "(id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, "
            "enquadramento_estabelecimento, id_classificacao_fiscal, data_inicial, "
            "codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, "
            "aliquota_cofins, credito_presumido, credita_pis, credita_cofins) select 960, 1, 0, "
            "m.id_classificacao_fiscal, p.data_inicial, p.codigo_base_credito, "
            "p.codigo_tipo_credito, p.codigo_situacao_tributaria, 2.1, 9.6, 0, p.credita_pis, "
            "p.credita_cofins from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" p cross join "
            "\"KOVRA_MAT.MATERIAL\" m where p.id_parametro_imp_ent_piscofins = 1 and "
            "m.codigo_material = 1007");
  const std::string guarana =
      "from \"KOVRA_MAT.ITEM_ENTRADA\" i join \"KOVRA_MAT.NOTA_ENTRADA\" n using "
      "(sequencial_nota_entrada) where n.codigo_empresa = 1 and i.codigo_material = 1007 and "
      "n.sequencial_categoria_entrada = 1";
  const std::string fechado =
      " and exists (select 1 from \"KOVRA_FIS.PERIODO_CONTABIL\" p where p.codigo_empresa = 1 "
      "and p.situacao = 'F' and p.ano = cast(strftime('%Y', n.data_entrada) as integer) and "
      "p.mes = cast(strftime('%m', n.data_entrada) as integer))";
  const std::vector<std::string> abertos =
      host.Column("select i.sequencial_item_entrada " + guarana + " and not" + fechado.substr(4) +
                  " order by 1");
  const std::vector<std::string> fechados =
      host.Column("select i.sequencial_item_entrada " + guarana + fechado + " order by 1");
  ASSERT_FALSE(abertos.empty());
  const std::vector<std::string> outros_impostos = host.Column(
      "select i.id_parametro_imp_ent_icms || ':' || i.id_parametro_imp_ent_ipi || ':' || "
      "i.icms || ':' || i.ipi " + guarana + " order by i.sequencial_item_entrada");

  const taxrules::FiltroCobertura periodo{1, *db::DateTime::ParseBrazilian("01/12/2024"),
                                          *db::DateTime::ParseBrazilian("14/12/2026")};
  const taxrules::ReprocessoCobertura p =
      taxrules::ItensParaReprocessar(taxrules::CalculaCobertura(periodo));
  EXPECT_EQ(p.itens.size(), abertos.size() + fechados.size());
  EXPECT_EQ(p.sem_regra_unica, 0);
  std::vector<std::int64_t> ids;
  for (const auto& [item, regras] : p.itens) {
    ids.push_back(item);
    EXPECT_EQ(regras, (std::array<double, 3>{0, 0, 960})) << item;
  }

  db::Query itens;
  db::UpdateSQL atualizacao;
  const std::map<std::int64_t, int> registros = taxrules::AbreItensReprocesso(itens, atualizacao, ids);
  ASSERT_EQ(registros.size(), ids.size());
  std::set<double> notas;
  for (const auto& [item, registro] : registros) {
    itens.SetRecNo(registro);
    EXPECT_EQ(itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsInteger(), item);
    notas.insert(itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
  }
  const std::map<double, std::string> fechadas = taxrules::NotasEmPeriodoFechado(notas);
  taxrules::ItensReprocesso r{&itens, &atualizacao, {}, {}};
  std::size_t deixados = 0;
  for (const auto& [item, registro] : registros) {
    itens.SetRecNo(registro);
    if (fechadas.count(itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat())) {
      ++deixados;
      continue;
    }
    r.registros.push_back(registro);
    r.regras[registro] = p.itens.at(item);
  }
  EXPECT_EQ(deixados, fechados.size());
  taxrules::ProgressoReprocesso progresso;
  taxrules::ReprocessaItens({0, 0, 0}, r, progresso, nullptr);
  EXPECT_EQ(progresso.itens_gravados, static_cast<int>(abertos.size()));

  EXPECT_EQ(host.Column("select i.sequencial_item_entrada " + guarana +
                        " and i.id_parametro_imp_ent_piscofins = 960 and "
                        "i.aliquota_percentual_pis = 2.1 and i.aliquota_percentual_cofins = 9.6 "
                        "order by 1"),
            abertos);
  EXPECT_EQ(host.Column("select i.sequencial_item_entrada " + guarana +
                        " and i.id_parametro_imp_ent_piscofins = 1 order by 1"),
            fechados);
  EXPECT_EQ(host.Column("select i.id_parametro_imp_ent_icms || ':' || i.id_parametro_imp_ent_ipi "
                        "|| ':' || i.icms || ':' || i.ipi " + guarana +
                        " order by i.sequencial_item_entrada"),
            outros_impostos);
  const taxrules::RelatorioCobertura depois = taxrules::CalculaCobertura(periodo);
  EXPECT_EQ(depois.Conta(Tax::PISCOFINS, Cobertura::Divergente), static_cast<int>(fechados.size()));
}

// Items per category by state: each item once, in the first state it
// meets in some tax, else covered.
TEST_F(CoverageTest, ChartCountsEachItemOnceByCategory) {
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" set data_final = '2025-06-30 00:00:00' "
            "where id_parametro_imp_ent_icms = 16");
  host.Exec("insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" "
            "(id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, "
            "enquadramento_estabelecimento, id_classificacao_fiscal) select 960, 1, 0, "
            "id_classificacao_fiscal from \"KOVRA_MAT.MATERIAL\" where codigo_material = 1006");
  // Item 42 (the beer of 10/07/2025): no ICMS rule now, and its stored one
  // out of its validity; its PIS/COFINS rule is not the rule of now either.
  // Item 41 covered.
  const taxrules::RelatorioCobertura r = taxrules::CalculaCobertura(Dia("10/07/2025"));
  const std::map<std::int64_t, std::array<int, 5>> esperado = {{1, {1, 1, 0, 0, 0}}};
  EXPECT_EQ(r.por_categoria, esperado);
}

}  // namespace
