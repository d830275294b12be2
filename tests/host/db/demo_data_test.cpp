// The demo data: real reference data and a consistent small business.
#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

// Independent CNPJ check: the two check digits of the modulus-11 scheme.
bool ValidCnpj(const std::string& cnpj) {
  // Only strings of exactly 14 characters, all digits, are checked further; dots or a slash fail
  // here.
  if (cnpj.size() != 14) return false;
  for (char c : cnpj)
    if (c < '0' || c > '9') return false;
  // digit(len) weights the first len digits from len - 7 down to 2, then from 9 again. It maps the
  // remainder r of the sum by 11 to 0 when r < 2, and to 11 - r otherwise. For 11222333000181,
  // digit(12) sums to 102, so r = 3 and the digit is 8. digit(13) sums to 120, so r = 10 and the
  // digit is 1. Both match the last two digits.
  auto digit = [&](int len) {
    int sum = 0, weight = len - 7;
    for (int i = 0; i < len; ++i) {
      sum += (cnpj[i] - '0') * weight;
      weight = weight == 2 ? 9 : weight - 1;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
  };
  return digit(12) == cnpj[12] - '0' && digit(13) == cnpj[13] - '0';
}

using DemoDataTest = HostDbTest;

// For the first number digit(13) gives 1, so the same number ending in 2 must be refused.
TEST(CnpjCheck, KnownNumbers) {
  EXPECT_TRUE(ValidCnpj("11222333000181"));
  EXPECT_FALSE(ValidCnpj("11222333000182"));
  EXPECT_TRUE(ValidCnpj("33000167000101"));
}

// UNION ALL keeps every row of both tables, so each number is checked even when two are equal. n
// makes sure rows were actually read.
TEST_F(DemoDataTest, EverySupplierAndCompanyHasAValidCnpj) {
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db_,
                               "SELECT CGC FROM \"KOVRA_MAT.FORNECEDOR\" UNION ALL "
                               "SELECT CNPJ FROM \"KOVRA_FIS.EMPRESA\"",
                               -1, &st, nullptr),
            SQLITE_OK);
  int n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string cnpj = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    EXPECT_TRUE(ValidCnpj(cnpj)) << cnpj;
    ++n;
  }
  sqlite3_finalize(st);
  EXPECT_GE(n, 10);
}

TEST_F(DemoDataTest, ReferenceTablesHoldTheOfficialCodes) {
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_MAT.ESTADO\""), 27);
  EXPECT_EQ(Value("SELECT nome FROM \"KOVRA_MAT.ESTADO\" WHERE uf = 'SP'"), "São Paulo");
  EXPECT_EQ(Value("SELECT nome FROM \"KOVRA_MAT.NATUREZA_OPERACAO\" WHERE codigo_natureza_operacao = "
                  "1102"),
            "Compra para comercialização");
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA_MAT.NATUREZA_OPERACAO\""), 60);
  // BETWEEN is inclusive, so every code must lie from 1000 through 3999.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_MAT.NATUREZA_OPERACAO\" WHERE "
                  "codigo_natureza_operacao NOT BETWEEN 1000 AND 3999"),
            0);
  // ICMS: 9 origins x 11 codes, three characters each.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.SITUACAO_TRIBUTARIA\""), 99);
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.SITUACAO_TRIBUTARIA\" WHERE "
                  "codigo_situacao_tributaria IN ('000','010','060','090','841')"),
            5);
  // Each code must be exactly three characters, so leading zeros as in 000 are kept.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.SITUACAO_TRIBUTARIA\" WHERE "
                  "length(codigo_situacao_tributaria) <> 3"),
            0);
  // The inner ORDER BY sorts the codes before they are joined into one comma list. An expected 00
  // rather than 0 needs the codes stored as text.
  EXPECT_EQ(Value("SELECT group_concat(codigo_situacao_ipi) FROM (SELECT codigo_situacao_ipi FROM "
                  "\"KOVRA_FIS.SITUACAO_TRIBUTARIA_IPI\" WHERE operacao = 'E' ORDER BY 1)"),
            "00,01,02,03,04,05,49");
  EXPECT_EQ(Value("SELECT group_concat(codigo_situacao_ipi) FROM (SELECT codigo_situacao_ipi FROM "
                  "\"KOVRA_FIS.SITUACAO_TRIBUTARIA_IPI\" WHERE operacao = 'S' ORDER BY 1)"),
            "50,51,52,53,54,55,99");
  EXPECT_EQ(Value("SELECT group_concat(c) FROM (SELECT codigo_situacao_pis_cofins c FROM "
                  "\"KOVRA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS\" WHERE operacao = 'E' ORDER BY 1)"),
            "50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99");
  EXPECT_EQ(Value("SELECT group_concat(c) FROM (SELECT codigo_situacao_pis_cofins c FROM "
                  "\"KOVRA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS\" WHERE operacao = 'S' ORDER BY 1)"),
            "01,02,03,04,05,06,07,08,09,49");
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.BASE_CREDITO_PIS_COFINS\""), 18);
  EXPECT_EQ(Value("SELECT descricao FROM \"KOVRA_FIS.TIPO_CREDITO_PIS_COFINS\" WHERE "
                  "codigo_credito = 101"),
            "Crédito vinculado à receita tributada no mercado interno - Alíquota Básica");
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA_FIS.CLASSIFICACAO_FISCAL\""), 300);
  // count(*) counts every row, while count(DISTINCT) skips repeats and NULLs, so zero means each
  // row has its own non-null NCM code.
  EXPECT_EQ(Count("SELECT count(*) - count(DISTINCT codigo_ncm) FROM "
                  "\"KOVRA_FIS.CLASSIFICACAO_FISCAL\""),
            0);
  // Every code must have the shape dddd.dd.dd, for example 1234.56.78; GLOB matches the whole
  // value.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.CLASSIFICACAO_FISCAL\" WHERE codigo_ncm NOT GLOB "
                  "'[0-9][0-9][0-9][0-9].[0-9][0-9].[0-9][0-9]'"),
            0);
}

TEST_F(DemoDataTest, CategoriesCoverTheCasesTheEditorDistinguishes) {
  // The editor's cases need at least one inactive category and one return category. They also need
  // a category that uses user permissions and has a user row linked to it.
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" WHERE ativa = 0"), 1);
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" WHERE devolucao = 1"), 1);
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" c WHERE "
                  "utiliza_permissao_usuario = 1 AND EXISTS (SELECT 1 FROM "
                  "\"KOVRA_MAT.CATEGORIA_ENTRADA_USUARIO\" u WHERE u.sequencial_categoria_entrada = "
                  "c.sequencial_categoria_entrada)"),
            1);
}

TEST_F(DemoDataTest, OneSupplierIsMissingFromTheEntityView) {
  // Exactly one supplier's id_entidade has no row in the entity view.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_MAT.FORNECEDOR\" f WHERE NOT EXISTS (SELECT 1 FROM "
                  "\"KOVRA_VEN.V_ENTIDADE\" e WHERE e.id_entidade = f.id_entidade)"),
            1);
}

TEST_F(DemoDataTest, ItemsCarryTheRatesOfTheRulesThatGovernThem) {
  const std::int64_t items = Count("SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\"");
  EXPECT_GE(items, 60);
  // The inner joins drop any item whose rules or invoice are missing, and the WHERE drops any
  // mismatch. Equality with the total therefore means every item agrees with its rules. A rule
  // whose data_final is day D still covers an entry at 14:00 on D, since that sorts before
  // date(data_final, '+1 day'), which is D+1. A NULL data_final has no end.
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\" i "
                  "JOIN \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" p USING (id_parametro_imp_ent_icms) "
                  "JOIN \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" q USING (id_parametro_imp_ent_ipi) "
                  "JOIN \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" r USING "
                  "(id_parametro_imp_ent_piscofins) "
                  "JOIN \"KOVRA_MAT.NOTA_ENTRADA\" n USING (sequencial_nota_entrada) "
                  "WHERE i.icms = p.aliquota AND i.codigo_situacao_tributaria = "
                  "p.codigo_situacao_tributaria AND i.ipi = q.aliquota AND "
                  "i.aliquota_percentual_pis = r.aliquota_pis AND n.sequencial_categoria_entrada "
                  "= p.sequencial_categoria_entrada AND n.sequencial_categoria_entrada = "
                  "q.sequencial_categoria_entrada AND n.data_entrada >= p.data_inicial AND "
                  "(p.data_final IS NULL OR n.data_entrada < date(p.data_final, '+1 day'))"),
            items);
  // Invoices spread over two years, some in the closed accounting period.
  EXPECT_GE(Number("SELECT julianday(max(data_entrada)) - julianday(min(data_entrada)) FROM "
                   "\"KOVRA_MAT.NOTA_ENTRADA\""),
            600);
  // Entries are matched to their company's period by year and month. These come from strftime and
  // are cast to integers to compare with the period columns. At least one entry must fall in a
  // period whose situacao is 'F'.
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA_MAT.NOTA_ENTRADA\" n JOIN "
                  "\"KOVRA_FIS.PERIODO_CONTABIL\" p ON p.codigo_empresa = n.codigo_empresa AND "
                  "p.ano = CAST(strftime('%Y', n.data_entrada) AS INTEGER) AND p.mes = "
                  "CAST(strftime('%m', n.data_entrada) AS INTEGER) WHERE p.situacao = 'F'"),
            1);
  // Sequences are past every id used.
  EXPECT_EQ(Count("SELECT last_value FROM ORA_SEQUENCES WHERE name = "
                  "'KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS'"),
            Count("SELECT max(id_parametro_imp_ent_icms) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""));
}

TEST_F(DemoDataTest, SessionRowsLeftByOthersAreNotTheLibrarys) {
  // At least one session row exists, and none has a name starting with the literal text *BDE*. In
  // LIKE, * has no special meaning and only % is a wildcard.
  EXPECT_GE(Count("SELECT count(*) FROM \"KOVRA.KOVRA_SESSION\""), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA.KOVRA_SESSION\" WHERE name LIKE '*BDE*%'"), 0);
  // IS NOT NULL yields 1 or 0, read back as text, so "1" means the setting has a value.
  EXPECT_EQ(Value("SELECT inicio_imposto_entrada_auto IS NOT NULL FROM \"KOVRA.CONFIG_KOVRA\""), "1");
}

}  // namespace
}  // namespace hostdb_test
