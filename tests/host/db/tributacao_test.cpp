// Tax recomputation of an invoice and the average cost.
#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

// Each test starts from the fixture's database plus invoice 9001 of company 1, dated today at
// 10:00 with an invoice discount of 10, and ICMS rule 90001 whose ST margin is 40 %; tests add
// items, and Gera recomputes them.
class TributacaoTest : public HostDbTest {
 protected:
  void SetUp() override {
    // The base setup runs first, so the inserts below go into the fixture's prepared database.
    HostDbTest::SetUp();
    // An invoice of today (open period) and an ICMS rule with an ST margin.
    Exec("INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
         "NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR, DATA_ENTRADA, "
         "DESCONTO_NOTA) VALUES (9001, 1, 555, '1', 1, 101, "
         "date('now','localtime') || ' 10:00:00', 10)");
    Exec("INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (ID_PARAMETRO_IMP_ENT_ICMS, "
         "SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, PERC_ST_MVA) "
         "VALUES (90001, 1, 'RS', 'SP', 40)");
  }
  // One item of invoice 9001: VALOR_TOTAL 1000 plus the given columns.
  void Item(int id, const std::string& cols, const std::string& values) {
    // Item keys are 900000 + id, so Item(3, ...) writes row 900003; an empty cols and values drop
    // the joining comma, leaving the bare five-column insert.
    Exec("INSERT INTO \"KOVRA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_ITEM_ENTRADA, "
         "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, VALOR_TOTAL" +
         (cols.empty() ? "" : ", " + cols) + ") VALUES (" + std::to_string(900000 + id) +
         ", 9001, 1001, 10, 1000" + (values.empty() ? "" : ", " + values) + ")");
  }
  // Reads one column of item 900000 + id as the text the fixture's Value returns; callers convert
  // it with std::stod.
  std::string Col(int id, const std::string& col) {
    return Value("SELECT " + col + " FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE "
                 "SEQUENCIAL_ITEM_ENTRADA = " + std::to_string(900000 + id));
  }
  // Runs the recomputation for invoice 9001 through SQL; it rewrites the item tax columns and the
  // invoice totals checked afterwards.
  void Gera() { Exec("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM\"(9001.0)"); }
};

// One expected number: the id given to Item, the column name and its value.
struct Expect {
  int item;
  const char* column;
  double value;
};

TEST_F(TributacaoTest, RecomputesBasesAndValuesFromTheItemsRates) {
  // 1: freight, IPI, ICMS, PIS/COFINS.
  Item(1, "VALOR_FRETE, IPI, ICMS, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS, "
          "CODIGO_SITUACAO_TRIBUTARIA",
       "50, 10, 18, 1.65, 7.6, '000'");
  // 2: ICMS-ST with the margin of the item's ICMS rule.
  Item(2, "ICMS, ALIQUOTA_ICMS_ST, ID_PARAMETRO_IMP_ENT_ICMS", "12, 18, 90001");
  // 3: reduced ICMS base.
  Item(3, "ICMS, REDUCAO_ICMS", "18, 33.33");
  // 4: DIFAL on a single base, IPI in the ICMS base.
  Item(4, "ICMS, IPI, DESTACA_IPI_BASE_CALCULO_ICMS, DIFERENCIAL_ALIQUOTA, "
          "ALIQUOTA_ESTADO_ORIGEM, ALIQUOTA_ICMS_INTERNO, FORMA_CALCULO_DIFAL",
       "12, 10, 1, 6, 12, 18, 'U'");
  // 5: DIFAL on a double base.
  Item(5, "ICMS, DIFERENCIAL_ALIQUOTA, ALIQUOTA_ESTADO_ORIGEM, ALIQUOTA_ICMS_INTERNO, "
          "FORMA_CALCULO_DIFAL",
       "12, 6, 12, 18, 'D'");
  // 6: fully deferred ICMS, presumed PIS/COFINS credit of 50 %.
  Item(6, "ICMS, ICMS_DIFERIDO, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS, "
          "CREDITO_PRESUMIDO_PIS_COFINS",
       "18, 100, 1.65, 7.6, 50");
  // All six items are inserted before the single recomputation, so the invoice totals cover every
  // one of them.
  Gera();
  // Worked values: item 1 has IPI and ICMS bases 1000 + 50 freight = 1050, so IPI 105, ICMS 189
  // and PIS 1050 × 1.65 % = 17.325, stored as 17.33; item 2 has ST base 1000 × 1.4 = 1400 and ST
  // 1400 × 18 % − 120 own ICMS = 132; item 3 has base 1000 × (1 − 0.3333) = 666.7; item 5 has the
  // double base (1000 − 120) / 0.82 = 1073.17 and DIFAL 193.17 − 120 = 73.17; item 6 halves PIS
  // 16.5 and COFINS 76.
  const Expect cases[] = {
      {1, "BASE_CALCULO_IPI", 1050},   {1, "VALOR_IPI_NFE", 105},     {1, "VALOR_IPI", 105},
      {1, "BASE_CALCULO_ICMS", 1050},  {1, "VALOR_ICMS_NFE", 189},    {1, "BASE_CALCULO_PIS", 1050},
      {1, "VALOR_PIS_NFE", 17.33},     {1, "VALOR_COFINS_NFE", 79.8}, {1, "ALIQUOTA_ICMS_NFE", 18},
      {1, "ALIQUOTA_IPI_NFE", 10},     {1, "BASE_CALCULO_ICMS_ST", 0}, {1, "VALOR_MERCADORIA", 1000},
      {2, "BASE_CALCULO_ICMS_ST", 1400}, {2, "VALOR_ICMS_ST", 132},   {2, "VALOR_ICMS_NFE", 120},
      {3, "BASE_CALCULO_ICMS", 666.7}, {3, "VALOR_ICMS_NFE", 120.01},
      {4, "VALOR_IPI_NFE", 100},       {4, "BASE_CALCULO_ICMS", 1100}, {4, "VALOR_ICMS_NFE", 132},
      {4, "DIFAL_BASE_ICMS_DESTINO", 1100}, {4, "DIFAL_VALOR_ICMS_DESTINO", 66},
      {4, "DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {4, "DIFAL_ALIQUOTA_INTERESTADUAL", 12},
      {5, "DIFAL_BASE_ICMS_DESTINO", 1073.17}, {5, "DIFAL_VALOR_ICMS_DESTINO", 73.17},
      {6, "BASE_CALCULO_ICMS", 1000},  {6, "VALOR_ICMS_NFE", 0},      {6, "VALOR_PIS_NFE", 8.25},
      {6, "VALOR_COFINS_NFE", 38},
  };
  // With a 1e-9 tolerance, the stored values must already be rounded to cents, as 17.33 and 120.01
  // are.
  for (const auto& c : cases)
    EXPECT_NEAR(std::stod(Col(c.item, c.column)), c.value, 1e-9)
        << "item " << c.item << " " << c.column;
  // The CST given on the item is expected unchanged in the ICMS situation column.
  EXPECT_EQ(Col(1, "SITUACAO_TRIBUTARIA_ICMS"), "000");

  // Invoice totals: products + freight + IPI + ST - discount.
  const std::string nota = "FROM \"KOVRA_MAT.NOTA_ENTRADA\" WHERE SEQUENCIAL_NOTA_ENTRADA = 9001";
  // Six items with a VALOR_TOTAL of 1000 each.
  EXPECT_NEAR(Number("SELECT VALOR_PRODUTOS " + nota), 6000, 1e-9);
  // Only items 1 and 4 carry IPI: 105 + 100.
  EXPECT_NEAR(Number("SELECT VALOR_IPI " + nota), 205, 1e-9);
  EXPECT_NEAR(Number("SELECT VALOR_ICMS_ST " + nota), 132, 1e-9);
  // The items' ICMS values summed in item order; the fully deferred item 6 adds nothing.
  EXPECT_NEAR(Number("SELECT VALOR_ICMS " + nota), 189 + 120 + 120.01 + 132 + 120 + 0, 1e-9);
  // The freight of item 1 is 50, and the invoice discount set in SetUp is 10.
  EXPECT_NEAR(Number("SELECT VALOR_TOTAL_NOTA " + nota), 6000 + 50 + 205 + 132 - 10, 1e-9);
}

TEST_F(TributacaoTest, ItemsWithoutRatesGetZeroTaxes) {
  // Only the five mandatory columns: no rate is set, so every computed tax must come out as zero.
  Item(1, "", "");
  Gera();
  for (const char* col : {"BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "BASE_CALCULO_IPI", "VALOR_IPI_NFE",
                          "VALOR_ICMS_ST", "DIFAL_VALOR_ICMS_DESTINO", "VALOR_PIS_NFE"})
    EXPECT_EQ(std::stod(Col(1, col)), 0.0) << col;
}

// An unknown id and a NULL id both raise ORA-20002.
TEST_F(TributacaoTest, UnknownInvoiceIsAnError) {
  EXPECT_EQ(Error("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM\"(424242)"),
            "ORA-20002: Nota fiscal de entrada 424242 não encontrada.");
  // For NULL only the code is checked, since the message embeds the invoice id.
  EXPECT_NE(Error("SELECT \"KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM\"(NULL)")
                .find("ORA-20002"),
            std::string::npos);
}

// Material 99001 gets three entries of company 1 and one of company 2, all dated well after today.
TEST_F(TributacaoTest, AverageCostWeighsTheCompanysEntriesUpToTheDate) {
  Exec("INSERT INTO \"KOVRA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME) VALUES (99001, 'Teste')");
  Exec("INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
       "NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR, DATA_ENTRADA) VALUES "
       "(9101, 1, 1, 1, 101, '2030-01-10 09:00:00'), (9102, 1, 2, 1, 101, '2030-02-10 09:00:00'), "
       "(9103, 1, 3, 1, 101, '2030-03-10 09:00:00'), (9104, 2, 4, 1, 101, '2030-02-10 09:00:00')");
  // Only entry 9101 credits ICMS, so only its 18 leaves the cost; the 43.2 of 9102 stays in the
  // value.
  Exec("INSERT INTO \"KOVRA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
       "QUANTIDADE_CONVERSAO, VALOR_TOTAL, CREDITA_ICMS, VALOR_ICMS_NFE) VALUES "
       "(9101, 99001, 10, 100, 1, 18), (9102, 99001, 30, 360, 0, 43.2), "
       "(9103, 99001, 10, 900, 0, 0), (9104, 99001, 10, 900, 0, 0)");
  // (100 - 18 + 360) / 40: the credited ICMS leaves the cost; later entries
  // and other companies do not count.
  EXPECT_NEAR(Number("SELECT \"KOVRA_MAT.CUSTO_MEDIO\"(99001, '2030-02-28 00:00:00', 1)"), 11.05,
              1e-9);
  // Given a date without a time, the entry at 09:00 that day still counts: (100 − 18) / 10 = 8.2.
  EXPECT_NEAR(Number("SELECT \"KOVRA_MAT.CUSTO_MEDIO\"(99001, '2030-01-10', 1)"), 8.2, 1e-9);
  // Before the first entry there is nothing to average, and the expected result is NULL rather
  // than zero.
  EXPECT_EQ(Value("SELECT \"KOVRA_MAT.CUSTO_MEDIO\"(99001, '2029-12-31 00:00:00', 1)"), "NULL");
}

}  // namespace
}  // namespace hostdb_test
