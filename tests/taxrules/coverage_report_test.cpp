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

#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/db/query.h"
#include "support/library_fixture.h"
#include "taxrules/coverage_report.h"
#include "taxrules/rule_reprocessing.h"
#include "statement_hook.h"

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

// What reprocessing from the report takes: the items of lines out of their
// validity or not on the rule of now, with the taxes of their lines (which
// rule each gets is chosen when it is written); keys left out.
TEST(CoverageReprocessTest, ItemsCarryTheTaxesOfTheirLines) {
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
      linha(Tax::ICMS, Cobertura::ForaDaVigencia, 7, {}),           // no rule in the report
      linha(Tax::ICMS, Cobertura::Ambigua, 0, {3, 4}),              // a key
      linha(Tax::IPI, Cobertura::ForaDaVigencia, 7, {31}),          // 7: IPI too
      linha(Tax::IPI, Cobertura::Divergente, 7, {31}),              // the same, once
      linha(Tax::PISCOFINS, Cobertura::Divergente, 7, {52}),        // and PIS/COFINS
      linha(Tax::PISCOFINS, Cobertura::Divergente, 9, {53}),        // 9 only PIS/COFINS
      linha(Tax::ICMS, Cobertura::Divergente, 11, {5, 6}),          // several in the report
  };
  const taxrules::ReprocessoCobertura p = taxrules::ItensParaReprocessar(r);
  const std::map<std::int64_t, std::array<bool, 3>> esperado = {
      {7, {true, true, true}}, {9, {false, false, true}}, {11, {true, false, false}}};
  EXPECT_EQ(p.itens, esperado);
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
  std::vector<std::int64_t> ids;
  for (const auto& [item, impostos] : p.itens) {
    ids.push_back(item);
    EXPECT_EQ(impostos, (std::array<bool, 3>{false, false, true})) << item;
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
    r.pela_escolha[registro] = p.itens.at(item);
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

// ---- reprocessing while another session changes rules ----------------------------------

std::string NewDatabaseFile() {
  static QTemporaryDir dir;
  static int n = 0;
  return QDir(dir.path()).filePath(QString("coverage_%1.db").arg(++n)).toStdString();
}


// A copy of PIS/COFINS rule 1 (category 1, regime 0) as rule `id`, with
// `ncm` and `fornecedor` (either may be "null"), its start, and rates.
std::string PisCofins(int id, const std::string& inicio, const std::string& ncm,
                             const std::string& fornecedor, double pis, double cofins) {
  return "insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (id_parametro_imp_ent_piscofins, "
         "sequencial_categoria_entrada, enquadramento_estabelecimento, id_classificacao_fiscal, "
         "id_entidade, data_inicial, codigo_base_credito, codigo_tipo_credito, "
         "codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido, "
         "credita_pis, credita_cofins) select " + std::to_string(id) + ", 1, 0, " + ncm + ", " +
         fornecedor + ", " + inicio + ", codigo_base_credito, codigo_tipo_credito, "
         "codigo_situacao_tributaria, " + std::to_string(pis) + ", " + std::to_string(cofins) +
         ", 0, credita_pis, credita_cofins from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" "
         "where id_parametro_imp_ent_piscofins = 1";
}

// Company 2's guaraná (material 1007, NCM 41, supplier 5004) is item 39 of
// invoice 13 (10481/1, 07/06/2025) and item 44 of invoice 16 (10592/1,
// 27/07/2025), both on PIS/COFINS rule 1 of category 1. A rule for the
// guaraná's NCM (960) makes both differ from the rule of now; the report is
// calculated; then another session, on its own connection, changes rules
// after the report or just before invoice 16's transaction starts (invoice
// 13 committed). Each item must hold the rule the host's choice gives when
// it is written.
class CoverageSessionsTest : public testhost::LibraryFixture {
 protected:
  CoverageSessionsTest() : LibraryFixture(NewDatabaseFile()) {}
  static void SetUpTestSuite() { setenv("ERP_DEMO_DATE", "2026-12-14", 1); }
  static void TearDownTestSuite() { unsetenv("ERP_DEMO_DATE"); }

  void SetUp() override {
    LibraryFixture::SetUp();
    other = std::make_unique<testhost::HostDb>(sqlite3_db_filename(host.handle(), "main"));
    Other(GuaranaDoNcm());
    relatorio = taxrules::CalculaCobertura({2, *db::DateTime::ParseBrazilian("01/06/2025"),
                                            *db::DateTime::ParseBrazilian("31/07/2025")});
  }
  void TearDown() override {
    other.reset();
    LibraryFixture::TearDown();
  }

  void Other(const std::string& sql) { other->Exec(sql); }
  static std::string GuaranaDoNcm() { return PisCofins(960, "data_inicial", "41", "null", 2.1, 9.6); }
  // "rule:PIS rate" of item `item`.
  std::string Item(int item) {
    return host.Column("select id_parametro_imp_ent_piscofins || ':' || aliquota_percentual_pis "
                       "from \"KOVRA_MAT.ITEM_ENTRADA\" where sequencial_item_entrada = " +
                       std::to_string(item)).at(0);
  }
  std::string PisDaNota(int nota) {
    return host.Column("select valor_pis from \"KOVRA_MAT.NOTA_ENTRADA\" where "
                       "sequencial_nota_entrada = " + std::to_string(nota)).at(0);
  }

  // The work as the coverage window hands it over, every item's taxes
  // chosen at the write.
  void Prepara() {
    const taxrules::ReprocessoCobertura p = taxrules::ItensParaReprocessar(relatorio);
    std::vector<std::int64_t> ids;
    for (const auto& par : p.itens) ids.push_back(par.first);
    ASSERT_EQ(ids, (std::vector<std::int64_t>{39, 44}));
    const std::map<std::int64_t, int> registros =
        taxrules::AbreItensReprocesso(itens, atualizacao, ids);
    trabalho = {&itens, &atualizacao, {}, {}};
    for (const auto& [item, registro] : registros) {
      trabalho.registros.push_back(registro);
      trabalho.pela_escolha[registro] = p.itens.at(item);
    }
    taxrules::OrdenaPorEntrada(trabalho);
  }
  void Reprocessa(const std::function<void()>& avanca = {}) {
    progresso = {};
    taxrules::ReprocessaItens({0, 0, 0}, trabalho, progresso, avanca);
  }
  // Runs `action` at the start of the next transaction after the first
  // item (39) is written: invoice 16's, invoice 13 committed.
  std::function<void()> NaNota16(std::function<void()> action) {
    return [this, action] {
      if (!gancho) gancho = std::make_unique<taxrules_test::StatementHook>(host.handle(), "BEGIN", action);
    };
  }

  std::unique_ptr<testhost::HostDb> other;
  taxrules::RelatorioCobertura relatorio;
  db::Query itens;
  db::UpdateSQL atualizacao;
  taxrules::ItensReprocesso trabalho;
  taxrules::ProgressoReprocesso progresso;
  std::unique_ptr<taxrules_test::StatementHook> gancho;
};

struct CasoSessao {
  const char* nome;
  bool durante;           // at invoice 16's transaction, else after the report
  std::string sql;        // the other session's change
  const char* item_44;    // "rule:PIS rate" afterwards
  std::vector<std::int64_t> empate;  // item 44 left: the rules that tie
};

void PrintTo(const CasoSessao& c, std::ostream* os) { *os << c.nome; }

class CoverageSessionsCase : public CoverageSessionsTest,
                             public ::testing::WithParamInterface<CasoSessao> {};

TEST_P(CoverageSessionsCase, EachItemTakesTheHostsChoiceWhenItIsWritten) {
  const CasoSessao& c = GetParam();
  // The report names rule 960 for both items.
  std::vector<std::string> listados;
  for (const taxrules::LinhaCobertura& l : relatorio.linhas)
    listados.push_back(std::to_string(l.item) + ":" +
                       (l.agora.size() == 1 ? std::to_string(l.agora[0]) : "?"));
  ASSERT_EQ(listados, (std::vector<std::string>{"39:960", "44:960"}));
  const std::string pis_nota_16 = PisDaNota(16);

  Prepara();
  if (!c.durante) Other(c.sql);
  Reprocessa(c.durante ? NaNota16([&] { Other(c.sql); }) : std::function<void()>{});
  if (c.durante) {
    EXPECT_TRUE(gancho && gancho->fired());
  }

  EXPECT_EQ(Item(39), "960:2.1");
  EXPECT_EQ(Item(44), c.item_44);
  const bool escrito_44 = std::string(c.item_44) != "1:1.65";
  EXPECT_EQ(progresso.itens_gravados, escrito_44 ? 2 : 1);
  EXPECT_EQ(progresso.itens_sem_alteracao, escrito_44 ? 0 : 1);
  EXPECT_EQ(progresso.notas_recalculadas, escrito_44 ? 2 : 1);
  EXPECT_EQ(progresso.notas_sem_alteracao, escrito_44 ? 0 : 1);
  // An invoice with nothing written is not recomputed.
  if (!escrito_44) {
    EXPECT_EQ(PisDaNota(16), pis_nota_16);
  }
  if (c.empate.empty()) {
    EXPECT_TRUE(progresso.sem_regra_unica.empty());
  } else {
    ASSERT_EQ(progresso.sem_regra_unica.size(), 1u);
    const taxrules::SemRegraUnica& d = progresso.sem_regra_unica[0];
    EXPECT_EQ(d.item, 44);
    EXPECT_EQ(d.tax, Tax::PISCOFINS);
    EXPECT_EQ(d.documento, "10592/1");
    EXPECT_EQ(d.regras, c.empate);
  }
  EXPECT_FALSE(Database().InTransaction());
}

// Rule 961: the guaraná's NCM and supplier from 01/07/2025 (more specific
// than 960, for invoice 16 only); 962: the supplier alone from then (as
// specific as 960: a tie).
INSTANTIATE_TEST_SUITE_P(
    Moments, CoverageSessionsCase,
    ::testing::Values(
        CasoSessao{"AddedAfterTheReport", false,
                   PisCofins(961, "'2025-07-01 00:00:00'", "41", "5004", 3, 12),
                   "961:3", {}},
        CasoSessao{"AddedOnceTheFirstInvoiceIsDone", true,
                   PisCofins(961, "'2025-07-01 00:00:00'", "41", "5004", 3, 12),
                   "961:3", {}},
        CasoSessao{"TyingRuleAddedThen", true,
                   PisCofins(962, "'2025-07-01 00:00:00'", "null", "5004", 3, 12),
                   "1:1.65", {960, 962}},
        CasoSessao{"RuleOfTheReportClosedThen", true,
                   "update \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" set data_final = "
                   "'2025-06-30 00:00:00' where id_parametro_imp_ent_piscofins = 960",
                   "1:1.65", {}}),
    [](const ::testing::TestParamInfo<CasoSessao>& info) { return std::string(info.param.nome); });

// Another session changes item 44 (its details and its ICMS rate, nothing
// the PIS/COFINS rule writes) after the items were read for the run, or once
// invoice 13 is done: the item takes rule 960 and keeps that change.
class CoverageItemChangedCase : public CoverageSessionsTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(CoverageItemChangedCase, AnotherSessionsChangeToTheItemIsKept) {
  const bool durante = GetParam();
  const auto detalhes_icms = [this] {
    return host.Column("select coalesce(detalhes,'') || ':' || icms from \"KOVRA_MAT.ITEM_ENTRADA\" "
                       "where sequencial_item_entrada = 44").at(0);
  };
  ASSERT_NE(detalhes_icms(), "conferido:4.5");
  const std::string altera = "update \"KOVRA_MAT.ITEM_ENTRADA\" set detalhes = 'conferido', "
                             "icms = 4.5 where sequencial_item_entrada = 44";
  Prepara();
  if (!durante) Other(altera);
  Reprocessa(durante ? NaNota16([&] { Other(altera); }) : std::function<void()>{});
  if (durante) {
    EXPECT_TRUE(gancho && gancho->fired());
  }
  EXPECT_EQ(Item(39), "960:2.1");
  EXPECT_EQ(Item(44), "960:2.1");
  EXPECT_EQ(detalhes_icms(), "conferido:4.5");
  EXPECT_EQ(progresso.itens_gravados, 2);
}

INSTANTIATE_TEST_SUITE_P(Moments, CoverageItemChangedCase, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OnceTheFirstInvoiceIsDone"
                                                         : "AfterTheItemsWereRead");
                         });

// The other session closes invoice 16's accounting month once invoice 13 is
// done: the run stops there, invoice 13 kept, invoice 16 untouched. While
// the month is closed the other session adds rule 961; the retry of what is
// left, once the month is open again, chooses again and writes it.
TEST_F(CoverageSessionsTest, ALaterInvoiceFailsAndTheRetryChoosesAgain) {
  const std::string pis_nota_16 = PisDaNota(16);
  Prepara();
  const std::string mes = "\"KOVRA_FIS.PERIODO_CONTABIL\" set situacao = '%' where "
                          "codigo_empresa = 2 and ano = 2025 and mes = 7";
  const auto periodo = [&](char situacao) {
    std::string sql = "update " + mes;
    sql[sql.find('%')] = situacao;
    Other(sql);
  };
  EXPECT_ANY_THROW(Reprocessa(NaNota16([&] { periodo('F'); })));
  EXPECT_EQ(Item(39), "960:2.1");
  EXPECT_EQ(Item(44), "1:1.65");
  EXPECT_EQ(PisDaNota(16), pis_nota_16);
  EXPECT_EQ(progresso.notas_recalculadas, 1);
  EXPECT_EQ(progresso.registros_concluidos, 1u);
  EXPECT_FALSE(Database().InTransaction());

  Other(PisCofins(961, "'2025-07-01 00:00:00'", "41", "5004", 3, 12));
  periodo('A');
  taxrules::DescartaConcluidos(trabalho, progresso);
  ASSERT_EQ(trabalho.registros.size(), 1u);
  Reprocessa();
  EXPECT_EQ(Item(44), "961:3");
  EXPECT_EQ(progresso.itens_gravados, 1);
  EXPECT_EQ(progresso.notas_recalculadas, 1);
  EXPECT_NE(PisDaNota(16), pis_nota_16);
}

}  // namespace
