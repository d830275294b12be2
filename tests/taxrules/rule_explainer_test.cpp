// The rule choice told rule by rule: a hand-made set of rules judged
// against one item (winners, less specific rules, near misses), and posted
// demo items whose stored rule is checked against the rules as they are now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/library_fixture.h"
#include "taxrules/rule_explainer.h"

namespace {

using taxrules::ChaveItem;
using taxrules::EscolhaImposto;
using taxrules::RegraAvaliada;
using taxrules::SituacaoItem;
using taxrules::Tax;

db::Variant Dia(const char* ddmmyyyy) { return *db::DateTime::ParseBrazilian(ddmmyyyy); }

std::vector<std::int64_t> Ids(const std::vector<RegraAvaliada>& regras) {
  std::vector<std::int64_t> ids;
  for (const RegraAvaliada& r : regras) ids.push_back(r.id);
  return ids;
}

// An ICMS rule of category 1, SP -> SP unless changed.
RegraAvaliada Icms(std::int64_t id, const char* inicio = nullptr, const char* fim = nullptr) {
  RegraAvaliada r;
  r.id = id;
  r.chave.tax = Tax::ICMS;
  r.chave.categoria = 1;
  r.chave.uf_origem = r.chave.uf_destino = "SP";
  if (inicio) r.inicio = Dia(inicio);
  if (fim) r.fim = Dia(fim);
  return r;
}

// Company of natureza 1 and no regime, NCM 100, no supplier, 10/03/2025.
ChaveItem Item() {
  ChaveItem k;
  k.categoria = 1;
  k.uf_origem = k.uf_destino = "SP";
  k.natureza = 1;
  k.ncm = 100;
  k.data = Dia("10/03/2025").AsDateTime();
  return k;
}

std::vector<RegraAvaliada> Regras() {
  std::vector<RegraAvaliada> r;
  r.push_back(Icms(1));                        // no key: applies, least specific
  r.push_back(Icms(2));                        // natureza 1: the winner
  r.back().chave.natureza = 1;
  r.push_back(Icms(3));                        // natureza 2: one key differs
  r.back().chave.natureza = 2;
  r.push_back(Icms(4));                        // natureza and NCM differ: too far
  r.back().chave.natureza = 2;
  r.back().chave.ncm = 200;
  r.push_back(Icms(5, nullptr, "09/03/2025"));  // ended the day before
  r.back().chave.natureza = 1;
  r.back().chave.ncm = 100;
  r.push_back(Icms(6, "11/03/2025"));          // starts the day after
  r.back().chave.ncm = 100;
  r.push_back(Icms(7));                        // a regime the company lacks
  r.back().chave.enquadramento = 1;
  r.push_back(Icms(8, "10/03/2025", "10/03/2025"));  // another route, valid that very day
  r.back().chave.uf_origem = "MG";
  return r;
}

TEST(RuleChoiceExplained, WinnerLessSpecificAndNearMisses) {
  const EscolhaImposto e = taxrules::Escolhe(Tax::ICMS, Item(), Regras(), Dia("01/01/2024"));
  EXPECT_EQ(Ids(e.vencedoras), (std::vector<std::int64_t>{2}));
  ASSERT_NE(e.Regra(), nullptr);
  EXPECT_EQ(e.Regra()->especificidade, 1);
  EXPECT_FALSE(e.Ambigua());
  EXPECT_EQ(Ids(e.menos_especificas), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(Ids(e.quase), (std::vector<std::int64_t>{3, 5, 6, 7, 8}));
  const std::vector<std::string> motivos = {"Natureza diferente", "fora da vigência",
                                            "fora da vigência", "Enquadramento diferente",
                                            "UF Origem diferente"};
  for (std::size_t i = 0; i < e.quase.size(); ++i) EXPECT_EQ(e.quase[i].Motivo(), motivos[i]);
}

TEST(RuleChoiceExplained, EqualSpecificityIsAnAmbiguity) {
  std::vector<RegraAvaliada> regras = Regras();
  regras.push_back(Icms(9));  // the NCM alone, as specific as natureza 1
  regras.back().chave.ncm = 100;
  const EscolhaImposto e = taxrules::Escolhe(Tax::ICMS, Item(), regras, Dia("01/01/2024"));
  EXPECT_TRUE(e.Ambigua());
  EXPECT_EQ(e.Regra(), nullptr);
  EXPECT_EQ(Ids(e.vencedoras), (std::vector<std::int64_t>{2, 9}));
  EXPECT_EQ(Ids(e.menos_especificas), (std::vector<std::int64_t>{1}));
}

TEST(RuleChoiceExplained, EmptyStartReadsAsTheActivationDate) {
  const std::vector<RegraAvaliada> regras = {Icms(1)};
  EXPECT_EQ(taxrules::Escolhe(Tax::ICMS, Item(), regras, Dia("10/03/2025")).vencedoras.size(), 1u);
  const EscolhaImposto depois = taxrules::Escolhe(Tax::ICMS, Item(), regras, Dia("11/03/2025"));
  EXPECT_TRUE(depois.vencedoras.empty());
  EXPECT_EQ(Ids(depois.quase), (std::vector<std::int64_t>{1}));
  // Without an activation date an empty start holds any day.
  EXPECT_EQ(taxrules::Escolhe(Tax::ICMS, Item(), regras, {}).vencedoras.size(), 1u);
}

class ExplainerTest : public testhost::LibraryFixture {
 protected:
  std::string Um(const std::string& sql) {
    const std::vector<std::string> c = host.Column(sql);
    return c.empty() ? std::string("NULL") : c[0];
  }
};

// As created every item holds the rule the host picks. With companies of a
// regime (1) the choice changes; a PIS/COFINS rule of regime 0 (the demo's
// category rules) still applies to their items, as on the host, and a rule
// of regime 1 is now more specific.
TEST_F(ExplainerTest, AgreesWithTheHostsChoiceOnEveryDemoItem) {
  const std::vector<std::string> itens =
      host.Column("select sequencial_item_entrada from \"KOVRA_MAT.ITEM_ENTRADA\"");
  ASSERT_EQ(itens.size(), 122u);
  ASSERT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" where "
               "enquadramento_estabelecimento = 0 and id_parametro_imp_ent_piscofins = 1"),
            "1");
  struct Caso {
    const char* nome;
    const char* sql;
    bool como_gravada;  // every stored rule still the one that applies
  };
  const Caso casos[] = {
      {"as created", "select 1", true},
      {"companies of regime 1",
       "update \"KOVRA_FIS.EMPRESA\" set enquadramento_estabelecimento = 1", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    host.Exec(c.sql);
    for (const std::string& id : itens) {
      const auto item = taxrules::LeItemLancado(std::stoll(id));
      ASSERT_TRUE(item);
      for (Tax tax : taxrules::kTaxes) {
        const char* nome = tax == Tax::ICMS ? "ICMS" : tax == Tax::IPI ? "IPI" : "PISCOFINS";
        SCOPED_TRACE(id + " " + nome);
        std::string ids;
        for (std::int64_t v : Ids(taxrules::ExplicaEscolha(tax, item->chave).vencedoras))
          ids += (ids.empty() ? "" : ",") + std::to_string(v);
        EXPECT_EQ(ids.empty() ? "NULL" : ids,
                  Um(std::string("select \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM\"('") +
                     nome + "', " + id + ")"));
        if (c.como_gravada) {
          EXPECT_EQ(taxrules::ConfereItem(tax, *item).situacao, SituacaoItem::Confere);
        }
      }
    }
  }
  // Item 1's PIS/COFINS rule (regime 0) still governs it under regime 1.
  const auto item = taxrules::LeItemLancado(1);
  ASSERT_TRUE(item && item->gravada[2]);
  EXPECT_EQ(item->chave.enquadramento, 1);
  const EscolhaImposto e = taxrules::ExplicaEscolha(Tax::PISCOFINS, item->chave);
  ASSERT_NE(e.Regra(), nullptr);
  EXPECT_EQ(e.Regra()->id, *item->gravada[2]);
}

// The rules of a busy key are read narrowed to those at most one optional key
// away, by NCM or by supplier. Rules of a category of their own, judged
// against an item of regime 1, NCM 100 and supplier 500 on 10/03/2025:
// every near miss comes back once, those two keys away not at all.
TEST_F(ExplainerTest, NearRulesOfABusyKeyComeBackOnceEach) {
  struct Caso {
    Tax tax;
    const char* regras;  // (id, regime, supplier, NCM, end) rows; IPI has no regime
    std::vector<std::int64_t> vencedoras, menos_especificas, quase;
  };
  const Caso casos[] = {
      {Tax::PISCOFINS,
       "insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (id_parametro_imp_ent_piscofins, "
       "sequencial_categoria_entrada, enquadramento_estabelecimento, id_entidade, "
       "id_classificacao_fiscal, data_final) values "
       "(9001, 77, 0, null, null, null), (9002, 77, 1, 500, 100, null), "
       "(9003, 77, 2, 500, 100, null), (9004, 77, 1, 501, 100, null), "
       "(9005, 77, 1, 500, 101, null), (9006, 77, 0, 501, 101, null), "
       "(9007, 77, 2, null, 101, null), (9008, 77, 0, 0, 0, null), "
       "(9009, 77, 0, 501, 0, null), (9010, 77, 0, 0, 101, null), "
       "(9011, 77, 2, 501, null, null), (9012, 77, 1, 500, 100, '2025-03-09 00:00:00')",
       {9002}, {9001, 9008}, {9003, 9004, 9005, 9009, 9010, 9012}},
      {Tax::IPI,
       "insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" (id_parametro_imp_ent_ipi, "
       "sequencial_categoria_entrada, id_entidade, id_classificacao_fiscal) values "
       "(9001, 77, null, null), (9002, 77, 500, 100), (9003, 77, 501, 100), "
       "(9004, 77, 500, 101), (9005, 77, 501, 101), (9006, 77, null, 101), (9007, 77, 0, 102)",
       {9002}, {9001}, {9003, 9004, 9006, 9007}},
  };
  ChaveItem item;
  item.categoria = 77;
  item.uf_origem = item.uf_destino = "SP";
  item.enquadramento = 1;
  item.ncm = 100;
  item.fornecedor = 500;
  item.data = Dia("10/03/2025").AsDateTime();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.regras);
    host.Exec(c.regras);
    host.Exec(std::string("update \"KOVRA_FIS.") + (c.tax == Tax::IPI ? "PARAMETRO_IMP_ENT_IPI" :
              "PARAMETRO_IMP_ENT_PISCOFINS") + "\" set data_inicial = '2025-01-01 00:00:00' "
              "where sequencial_categoria_entrada = 77");
    const EscolhaImposto e = taxrules::ExplicaEscolha(c.tax, item);
    EXPECT_EQ(Ids(e.vencedoras), c.vencedoras);
    EXPECT_EQ(Ids(e.menos_especificas), c.menos_especificas);
    EXPECT_EQ(Ids(e.quase), c.quase);
  }
}

struct Mudanca {
  const char* nome;
  std::string sql;  // #R: the item's stored ICMS rule; #D: its entry day; #N its natureza
  SituacaoItem situacao;
  const char* texto;
};

TEST_F(ExplainerTest, StoredRuleAgainstTheRulesOfNow) {
  const auto item = taxrules::LeItemLancado(1);
  ASSERT_TRUE(item && item->gravada[0]);
  const std::string regra = std::to_string(*item->gravada[0]);
  const std::string dia = Um("select date(data_entrada) from \"KOVRA_MAT.NOTA_ENTRADA\" where "
                             "sequencial_nota_entrada = " + std::to_string(item->nota));
  const std::string natureza = std::to_string(item->chave.natureza);
  const std::string tabela = "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"";
  const std::string copia =
      "insert into " + tabela + " (id_parametro_imp_ent_icms, sequencial_categoria_entrada, "
      "uf_origem, uf_destino, natureza_estabelecimento, enquadramento_estabelecimento, "
      "id_classificacao_fiscal, data_inicial) select 9999, sequencial_categoria_entrada, "
      "uf_origem, uf_destino, ";
  const std::vector<Mudanca> casos = {
      {"nothing changed", "select 1", SituacaoItem::Confere, "A regra gravada no item (#R) é a que se aplica."},
      {"versioned after the posting",
       "update " + tabela + " set data_final = datetime('#D', '-1 day') where "
       "id_parametro_imp_ent_icms = #R; " + copia + "natureza_estabelecimento, "
       "enquadramento_estabelecimento, id_classificacao_fiscal, '#D 00:00:00' from " + tabela +
       " where id_parametro_imp_ent_icms = #R",
       SituacaoItem::VersaoPosterior,
       "A regra gravada no item (#R) foi encerrada e uma versão posterior a substitui. Hoje se "
       "aplica a regra 9999."},
      {"closed", "update " + tabela + " set data_final = datetime('#D', '-1 day') where "
       "id_parametro_imp_ent_icms = #R", SituacaoItem::RegraEncerrada,
       "A regra gravada no item (#R) não vale mais na data de entrada. Hoje nenhuma regra se "
       "aplica."},
      {"a rule for the company's natureza added",
       copia + "#N, 0, null, null from " + tabela + " where id_parametro_imp_ent_icms = #R",
       SituacaoItem::RegraAdicionada,
       "A regra gravada no item (#R) ainda se aplica, mas uma regra mais específica foi "
       "cadastrada. Hoje se aplica a regra 9999."},
      {"a rule as open added", copia + "0, 0, null, null from " + tabela +
       " where id_parametro_imp_ent_icms = #R", SituacaoItem::Ambigua,
       "A regra gravada no item (#R) se aplica, mas não é a única. Hoje mais de uma regra se "
       "aplica."},
      {"route changed", "update " + tabela + " set uf_origem = 'AC' where "
       "id_parametro_imp_ent_icms = #R", SituacaoItem::ChaveAlterada,
       "A regra gravada no item (#R) não corresponde mais ao item: UF Origem diferente. Hoje "
       "nenhuma regra se aplica."},
      {"deleted", "delete from " + tabela + " where id_parametro_imp_ent_icms = #R",
       SituacaoItem::RegraExcluida,
       "A regra gravada no item foi excluída. Hoje nenhuma regra se aplica."},
  };
  const auto troca = [&](std::string s) {
    for (const auto& [de, para] : {std::pair<std::string, std::string>{"#R", regra}, {"#D", dia}, {"#N", natureza}})
      for (auto at = s.find(de); at != std::string::npos; at = s.find(de)) s.replace(at, 2, para);
    return s;
  };
  for (const Mudanca& c : casos) {
    SCOPED_TRACE(c.nome);
    host.Exec("savepoint caso");
    host.Exec(troca(c.sql));
    const taxrules::ConferenciaItem conf = taxrules::ConfereItem(Tax::ICMS, *item);
    EXPECT_EQ(conf.situacao, c.situacao);
    EXPECT_EQ(taxrules::TextoSituacao(conf), troca(c.texto));
    host.Exec("rollback to caso");
    host.Exec("release caso");
  }
}

}  // namespace
