// The posting's rule choice: one item of a category of its own, rules added
// one by one with the winner each time counted by hand; and the demo data,
// whose every item holds the rules the choice picks.
#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

class RuleChoiceTest : public HostDbTest {
 protected:
  void SetUp() override {
    HostDbTest::SetUp();
    // Company 1 (SP, natureza 1, regime 0) buys material 1004 (NCM 0901.21.00)
    // from supplier 102 (SP, entity 5002) in category 50, entered 10/03/2025.
    Exec("UPDATE \"KOVRA.CONFIG_KOVRA\" SET INICIO_IMPOSTO_ENTRADA_AUTO = '2024-01-01 00:00:00'");
    Exec("INSERT INTO \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (SEQUENCIAL_CATEGORIA_ENTRADA, "
         "DESCRICAO, DEVOLUCAO, ATIVA, UTILIZA_PERMISSAO_USUARIO) VALUES (50, 'Teste', 0, 1, 0)");
    Exec("INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
         "NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR, DATA_ENTRADA) "
         "VALUES (900, 1, 77, '1', 50, 102, '2025-03-10 15:30:00')");
    Exec("INSERT INTO \"KOVRA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_ITEM_ENTRADA, "
         "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (9000, 900, 1004)");
    ncm_ = Value("SELECT ID_CLASSIFICACAO_FISCAL FROM \"KOVRA_MAT.MATERIAL\" "
                 "WHERE CODIGO_MATERIAL = 1004");
  }
  std::string Regras(const char* tax) {
    return Value(std::string("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM\"('") + tax +
                 "', 9000)");
  }
  std::string ncm_;
};

struct Passo {
  const char* regra;     // values after the id, category and key columns' names below
  const char* escolha;   // REGRAS_ITEM afterwards
};

TEST_F(RuleChoiceTest, IcmsMostSpecificApplyingRuleWins) {
  EXPECT_EQ(Regras("ICMS"), "NULL");
  const std::string cols =
      "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (ID_PARAMETRO_IMP_ENT_ICMS, "
      "SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, NATUREZA_ESTABELECIMENTO, "
      "ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, DATA_FINAL) VALUES ";
  const Passo passos[] = {
      // Another route and another category never apply.
      {"(9001, 50, 'MG', 'SP', 0, 0, NULL, NULL, NULL)", "NULL"},
      {"(9002, 51, 'SP', 'SP', 0, 0, NULL, NULL, NULL)", "NULL"},
      // No optional key, start empty (the activation date), open end.
      {"(9003, 50, 'SP', 'SP', NULL, 0, NULL, NULL, NULL)", "9003"},
      // The company's natureza: one key given beats none.
      {"(9004, 50, 'SP', 'SP', 1, 0, NULL, '2025-03-10 00:00:00', NULL)", "9004"},
      // Another natureza and another regime do not apply.
      {"(9005, 50, 'SP', 'SP', 2, 0, NULL, NULL, NULL)", "9004"},
      {"(9006, 50, 'SP', 'SP', 1, 1, NULL, NULL, NULL)", "9004"},
      // The material's NCM alone: as specific as 9004, an ambiguity.
      {"(9007, 50, 'SP', 'SP', 0, 0, #NCM, NULL, NULL)", "9004,9007"},
      // Natureza and NCM, but ended the day before the entry / starting the day after.
      {"(9008, 50, 'SP', 'SP', 1, 0, #NCM, NULL, '2025-03-09 00:00:00')", "9004,9007"},
      {"(9009, 50, 'SP', 'SP', 1, 0, #NCM, '2025-03-11 00:00:00', NULL)", "9004,9007"},
      // Ending on the entry day holds it (days compared, not times).
      {"(9010, 50, 'SP', 'SP', 1, 0, #NCM, '2024-06-01 00:00:00', '2025-03-10 00:00:00')", "9010"},
  };
  for (const Passo& p : passos) {
    std::string valores = p.regra;
    const auto at = valores.find("#NCM");
    if (at != std::string::npos) valores.replace(at, 4, ncm_);
    SCOPED_TRACE(valores);
    Exec(cols + valores);
    EXPECT_EQ(Regras("ICMS"), p.escolha);
  }
}

TEST_F(RuleChoiceTest, IpiAndPisCofinsKeysAndTheEmptyRegime) {
  const std::string ipi =
      "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" (ID_PARAMETRO_IMP_ENT_IPI, "
      "SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE, DATA_INICIAL) VALUES ";
  Exec(ipi + "(9101, 50, NULL, NULL, NULL)");
  Exec(ipi + "(9102, 50, NULL, 5003, NULL)");  // another supplier
  EXPECT_EQ(Regras("IPI"), "9101");
  Exec(ipi + "(9103, 50, NULL, 5002, NULL)");
  EXPECT_EQ(Regras("ipi"), "9103");
  Exec(ipi + "(9104, 50, " + ncm_ + ", 5002, NULL)");
  EXPECT_EQ(Regras("IPI"), "9104");

  const std::string pis =
      "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (ID_PARAMETRO_IMP_ENT_PISCOFINS, "
      "SEQUENCIAL_CATEGORIA_ENTRADA, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, "
      "ID_ENTIDADE, DATA_INICIAL) VALUES ";
  Exec(pis + "(9201, 50, 0, NULL, NULL, NULL)");
  Exec(pis + "(9202, 50, 1, NULL, NULL, NULL)");  // the company's regime is 0
  EXPECT_EQ(Regras("PISCOFINS"), "9201");
  // Regime 0 restricts nothing, so the supplier's rule is the more specific.
  Exec(pis + "(9203, 50, 0, NULL, 5002, NULL)");
  EXPECT_EQ(Regras("PIS/COFINS"), "9203");
  Exec(pis + "(9204, 50, 0, " + ncm_ + ", NULL, NULL)");
  EXPECT_EQ(Regras("PISCOFINS"), "9203,9204");
  EXPECT_NE(Error("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRA_ITEM\"('PISCOFINS', 9000)")
                .find("ORA-20003: Mais de uma regra de PIS/COFINS se aplica ao item 9000: 9203, "
                      "9204."),
            std::string::npos);
  EXPECT_EQ(Value("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRA_ITEM\"('IPI', 9000)"), "9104");
}

TEST_F(RuleChoiceTest, UnknownItemAndTaxAreRefused) {
  EXPECT_NE(Error("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRA_ITEM\"('ICMS', 123456)")
                .find("ORA-20004: Item de nota fiscal de entrada 123456 não encontrado."),
            std::string::npos);
  EXPECT_NE(Error("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM\"('ISS', 9000)")
                .find("ORA-20005: Imposto inválido: ISS."),
            std::string::npos);
}

TEST_F(HostDbTest, EveryDemoItemHoldsTheRulesTheChoicePicks) {
  for (const char* tax : {"ICMS", "IPI", "PISCOFINS"}) {
    SCOPED_TRACE(tax);
    const std::string coluna = std::string("ID_PARAMETRO_IMP_ENT_") + tax;
    EXPECT_EQ(Count(std::string("SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE "
                                "IFNULL(\"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.REGRAS_ITEM\"('") +
                    tax + "', SEQUENCIAL_ITEM_ENTRADA), 'x') <> CAST(" + coluna + " AS TEXT)"),
              0);
  }
  // The supplier's and the NCM's own rules took over items from the
  // category's: the demo shows both kinds governing.
  EXPECT_GT(Count("SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\" I JOIN "
                  "\"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" P USING (ID_PARAMETRO_IMP_ENT_IPI) "
                  "WHERE P.ID_ENTIDADE IS NOT NULL"),
            0);
}

}  // namespace
}  // namespace hostdb_test
