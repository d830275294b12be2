// The tables, views, sequences and triggers that the library relies on.
#include <set>
#include <vector>

#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

// Joins names with ", " and puts no separator before the first; an empty vector gives "".
std::string Join(const std::vector<std::string>& cols) {
  std::string s;
  for (const auto& c : cols) s += (s.empty() ? "" : ", ") + c;
  return s;
}

// Columns the reprocessing's item update writes, and the items grid shows.
const std::vector<std::string> kItemColumns = {
    "VALOR_TOTAL", "ICMS", "IPI", "QUANTIDADE", "QUANTIDADE_CONFERIDA", "VALOR_UNITARIO",
    "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO",
    "REDUCAO_ICMS", "CREDITA_ICMS", "CREDITA_IPI", "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA",
    "VALOR_IPI", "QUANTIDADE_UND", "ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ICMS_NFE",
    "ALIQUOTA_IPI_NFE", "SITUACAO_TRIBUTARIA_ICMS", "LIBERADO_VALOR_ICMS_NFE",
    "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_COFINS_NFE",
    "LIBERADO_VALOR_ISS", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "UTILIZACAO",
    "CODIGO_UNIDADE_MEDIDA", "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM",
    "VALOR_DESCONTO_ITEM", "UNIDADE_ENTRADA", "QUANTIDADE_CAIXA", "APLICACAO_DIRETA", "DETALHES",
    "CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_NATUREZA_OPERACAO", "ID_BEM", "DESCRICAO_BEM",
    "COMPLEMENTO_BEM", "ID_CATEGORIA_BEM", "ID_MARCA_BEM", "ID_MODELO_BEM", "NUMERO_SERIE_BEM",
    "VALOR_BASE_DEPRECIACAO_BEM", "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM",
    "VALOR_DEPRECIACAO_ACUMULADA", "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM", "RESPONSAVEL_BEM",
    "CREDITA_PIS", "CREDITA_COFINS", "OBSERVACAO_LOCAL_BEM", "CODIGO_BEM_INICIAL",
    "GERAR_CIAP_BEM", "VALOR_BASE_CIAP_BEM", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ID_AGREGADO",
    "NUMERO_PLACA_REGISTRO", "SITUACAO_TRIBUTARIA_IPI", "BASE_CALCULO_ICMS_ST",
    "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "CREDITA_ICMS_ST",
    "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "DIFERENCIAL_ALIQUOTA", "VALOR_FRETE",
    "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "ALIQUOTA_ICMS_INTERNO", "CODIGO_TIPO_CREDITO",
    "CODIGO_BASE_CREDITO", "SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS",
    "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_ISS", "ALIQUOTA_ISS", "BASE_CALCULO_ISS",
    "ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE",
    "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "NUMERO_DI", "DATA_REGISTRO_DI", "TIPO_DI",
    "ID_ENTIDADE_EXPORTADOR", "NUMERO_ACDRAW", "LOCAL_DESEMBARACO", "UF_DESEMBARACO",
    "DATA_DESEMBARACO", "DESPESAS_ACESSORIAS", "TRIBUTACAO_ALTERADA_MANUAL",
    "NUMERO_PARCELA_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM", "DESTACA_IPI_BASE_CALCULO_ICMS",
    "BASE_CALCULO_IMPORTACAO", "DESPESAS_ADUANEIRAS", "VALOR_IMPOSTO_IMPORTACAO", "IOF",
    "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO",
    "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_LIVROS",
    "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS",
    "IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IVA_INCISO", "IVA_CAIXA",
    "TPVIA_TRANSPORTE_INTERMEDIARIO", "CREDITA_DIFERENCIAL_ALIQUOTA",
    "IMPORT_VALOR_ADICIONAL_RENOV", "IMPORT_TIPO_INTERMEDIADOR", "IMPORT_ID_ENTIDADE_INTER", "NCM",
    "QUANTIDADE_AUXILIAR", "NAO_CONSIDERA_DESCONTO", "DIFAL_BASE_ICMS_DESTINO",
    "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
    "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_PERCENTUAL_POBREZA", "DIFAL_VALOR_COMBATE_POBREZA",
    "DIFAL_VALOR_ICMS_INICIO", "DIFAL_ALIQUOTA_INTERESTADUAL", "PREV_POSSUI_CONTRIBUICAO",
    "CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_SERVICO", "PREV_BASE_CALCULO", "PREV_ALIQUOTA",
    "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS", "PREV_BASE_25_ANOS",
    "PREV_ALIQUOTA_15_ANOS", "PREV_ALIQUOTA_20_ANOS", "PREV_ALIQUOTA_25_ANOS",
    "PREV_RETENCAO_PRINCIPAL", "PREV_RETENCAO_ADICIONAL", "SEQUENCIAL_NOTA_SAIDA",
    "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL", "LIBERA_BASE_DIF_ALIQUOTA",
    "BASE_DIFERENCIAL_ALIQUOTA", "OPERACAO_ST_DIEF", "ICMS_DIFERIDO", "FORMA_CALCULO_DIFAL",
    "ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS",
    "SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "NOTA_REMESSA"};

using SchemaTest = HostDbTest;

// LIMIT 0 still prepares the query, so any missing column fails it without reading a row.
TEST_F(SchemaTest, ItemTableHasEveryColumnTheItemUpdateWrites) {
  Exec("SELECT " + Join(kItemColumns) + " FROM \"KOVRA_MAT.ITEM_ENTRADA\" LIMIT 0");
}

// A table or view as its callers spell it, and the columns they read from it.
struct TableColumns {
  std::string table;
  std::vector<std::string> columns;
};

// SQLite matches identifiers without regard to ASCII case, quoted or not, so the lower-case and
// mixed spellings resolve to the same objects. A failure here means a missing table or column.
TEST_F(SchemaTest, TablesAndViewsHaveTheColumnsTheirCallersUse) {
  const std::vector<TableColumns> cases = {
      {"kovra.kovra_session", {"name", "c_value", "n_value"}},
      {"kovra.config_kovra", {"inicio_imposto_entrada_auto"}},
      {"KOVRA_FIS.EMPRESA", {"Codigo_Empresa", "RAZAO_SOCIAL"}},
      {"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO",
       {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"}},
      {"kovra_mat.categoria_nota_entrada",
       {"sequencial_categoria_entrada", "descricao", "devolucao", "ativa",
        "UTILIZA_PERMISSAO_USUARIO"}},
      {"kovra_mat.categoria_entrada_usuario", {"sequencial_categoria_entrada", "usuario"}},
      {"kovra_fis.classificacao_fiscal", {"id_classificacao_fiscal", "codigo_ncm", "descricao"}},
      {"kovra_mat.fornecedor", {"id_entidade", "razao_social", "cgc", "codigo_fornecedor"}},
      {"KOVRA_VEN.V_ENTIDADE", {"id_entidade"}},
      {"kovra_mat.estado", {"uf", "nome"}},
      {"kovra_mat.natureza_operacao", {"codigo_natureza_operacao", "nome"}},
      {"kovra_fis.situacao_tributaria", {"codigo_situacao_tributaria", "descricao"}},
      {"kovra_fis.situacao_tributaria_ipi", {"codigo_situacao_ipi", "descricao", "operacao"}},
      {"kovra_fis.situacao_tributaria_pis_cofins",
       {"codigo_situacao_pis_cofins", "descricao", "operacao"}},
      {"kovra_fis.base_credito_pis_cofins", {"codigo_credito", "descricao"}},
      {"kovra_fis.tipo_credito_pis_cofins", {"codigo_credito", "descricao"}},
      {"kovra_mat.nota_entrada",
       {"sequencial_nota_entrada", "data_entrada", "NOTA_ENTRADA", "SERIE",
        "SEQUENCIAL_CATEGORIA_ENTRADA", "CODIGO_FORNECEDOR", "DESCONTO_NOTA", "CODIGO_EMPRESA"}},
      {"kovra_mat.material", {"codigo_material", "id_classificacao_fiscal", "nome"}},
      {"kovra_ven.produto", {"codigo_material", "id_classificacao_fiscal"}},
      {"kovra_mat.almoxarifado", {"codigo_almoxarifado", "nome"}},
      {"kovra_mat.nota_entrada_custo", {"sequencial_nota_entrada", "codigo_conta_contabil"}},
      {"KOVRA_FIS.V_NOTA_ENTRADA_ICMS",
       {"SEQUENCIAL_ITEM_ENTRADA", "VALOR_ICMS_ISENTAS", "VALOR_ICMS_OUTRAS",
        "VALOR_IPI_ISENTAS", "VALOR_IPI_OUTRAS"}},
      {"KOVRA_FIS.V_NOTA_ENTRADA_PIS_COFINS",
       {"SEQUENCIAL_ITEM_ENTRADA", "BASE_PIS_MI", "BASE_PIS_NT", "BASE_PIS_EX",
        "BASE_CREDITO_PIS", "VALOR_CREDITO_PIS", "BASE_COFINS_MI", "BASE_COFINS_NT",
        "BASE_COFINS_EX", "BASE_CREDITO_COFINS", "VALOR_CREDITO_COFINS"}},
      {"KOVRA_FIS.V_REINF_CLASSIFICACAO_SERVICOS", {"CODIGO_TIPO_SERVICO", "DESCRICAO"}},
      {"dual", {"dummy"}},
      {"kovra.dual", {"dummy"}},
  };
  for (const auto& c : cases) {
    // RunSql rather than Exec, so every failing table is reported and not only the first.
    const Result r = RunSql(db_, "SELECT " + Join(c.columns) + " FROM \"" + c.table + "\" LIMIT 0");
    EXPECT_TRUE(r.ok) << c.table << ": " << r.error;
  }
}

// Exact counts catch an added or dropped column that a check by name would miss.
TEST_F(SchemaTest, RuleTablesHaveExactlyTheirColumns) {
  EXPECT_EQ(Count("SELECT count(*) FROM pragma_table_info('KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS')"),
            29);
  EXPECT_EQ(Count("SELECT count(*) FROM pragma_table_info('KOVRA_FIS.PARAMETRO_IMP_ENT_IPI')"), 14);
  EXPECT_EQ(
      Count("SELECT count(*) FROM pragma_table_info('KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS')"), 19);
}

// group_concat gives "X" only for a single row holding X; two rows would give "X,X" and none would
// give NULL.
TEST_F(SchemaTest, DualHoldsOneRow) {
  EXPECT_EQ(Value("SELECT group_concat(dummy) FROM dual"), "X");
  EXPECT_EQ(Value("SELECT group_concat(dummy) FROM \"KOVRA.DUAL\""), "X");
}

// A valid leap day is stored first. Each bad value must then be refused by a CHECK: month 13, day
// 32, day 30 of February, February 29 of a non-leap year, a date without time, a slash format and
// a bare number.
TEST_F(SchemaTest, DateColumnsOnlyTakeTheCanonicalText) {
  Exec("UPDATE \"KOVRA.CONFIG_KOVRA\" SET INICIO_IMPOSTO_ENTRADA_AUTO = '2024-02-29 00:00:00'");
  for (const char* bad : {"'2024-13-01 00:00:00'", "'2024-02-32 00:00:00'", "'2024-02-30 00:00:00'", "'2023-02-29 08:00:00'",
                          "'2024-01-01'", "'01/01/2024'", "45000"}) {
    const std::string err =
        Error(std::string("UPDATE \"KOVRA.CONFIG_KOVRA\" SET INICIO_IMPOSTO_ENTRADA_AUTO = ") + bad);
    EXPECT_NE(err.find("CHECK constraint failed"), std::string::npos) << bad << ": " << err;
  }
}

// The PIS/COFINS sequence is named without "IMP", unlike its table, and the spelling with "IMP"
// must not exist.
TEST_F(SchemaTest, SequencesHaveTheirOwnNames) {
  for (const char* seq : {"KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS", "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_IPI",
                          "KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS"})
    EXPECT_EQ(Count(std::string("SELECT count(*) FROM ORA_SEQUENCES WHERE name = '") + seq + "'"), 1)
        << seq;
  EXPECT_EQ(Count("SELECT count(*) FROM ORA_SEQUENCES WHERE name = "
                  "'KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_PISCOFINS'"),
            0);
}

struct RuleTable {
  const char* table;
  const char* id;
  const char* sequence;
  // Begins with "(" and then the category column, which the explicit-id case relies on.
  const char* insert_values;  // category first
};

// An insert without an id takes the next value of the table's sequence, the same one ora_nextval
// draws from. For example, with max 12 the insert gets 13, nextval returns 14 and the next insert
// gets 15.
TEST_F(SchemaTest, RulesTypedWithoutIdDrawFromTheSequenceLikeNextval) {
  const RuleTable cases[] = {
      {"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS",
       "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS",
       "(SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO) VALUES (1, 'AC', 'RR')"},
      {"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_IPI",
       "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_IPI", "(SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (1)"},
      {"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", "ID_PARAMETRO_IMP_ENT_PISCOFINS",
       "KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS",
       "(SEQUENCIAL_CATEGORIA_ENTRADA, ENQUADRAMENTO_ESTABELECIMENTO) VALUES (1, 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string t = std::string("\"") + c.table + "\"";
    // The previous max is what the insert is checked against, so the sequence must stand at the
    // current highest id.
    const std::int64_t max_before = Count(std::string("SELECT max(") + c.id + ") FROM " + t);
    Exec("INSERT INTO " + t + " " + c.insert_values);
    const std::int64_t typed = Count(std::string("SELECT ") + c.id + " FROM " + t +
                                     " WHERE rowid = last_insert_rowid()");
    EXPECT_EQ(typed, max_before + 1);
    const std::int64_t drawn = Count(std::string("SELECT ora_nextval('") + c.sequence + "')");
    EXPECT_EQ(drawn, typed + 1);
    Exec("INSERT INTO " + t + " " + c.insert_values);
    EXPECT_EQ(Count(std::string("SELECT ") + c.id + " FROM " + t +
                    " WHERE rowid = last_insert_rowid()"),
              drawn + 1);
    // An id given explicitly is kept and does not move the sequence.
    std::string explicit_id = std::string("(") + c.id + ", " + (c.insert_values + 1);
    explicit_id.replace(explicit_id.find("VALUES ("), 8, "VALUES (999999, ");
    Exec("INSERT INTO " + t + " " + explicit_id);
    // The sequence still stands at drawn + 1, so the explicit id did not advance it.
    EXPECT_EQ(Count(std::string("SELECT last_value FROM ORA_SEQUENCES WHERE name = '") +
                    c.sequence + "'"),
              drawn + 1);
    // After the three inserts, ids are unique and none is NULL.
    EXPECT_EQ(Count(std::string("SELECT count(*) - count(DISTINCT ") + c.id + ") FROM " + t), 0);
    EXPECT_EQ(Count(std::string("SELECT count(*) FROM ") + t + " WHERE " + c.id + " IS NULL"), 0);
  }
}

// Searches by rule id, by invoice, by entry date and by category each need an index whose first
// column is that column.
TEST_F(SchemaTest, ImpactAndOverlapSearchesHaveIndexes) {
  // First column of every index of a table.
  auto leading = [&](const std::string& table) {
    std::set<std::string> cols;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT ii.name FROM pragma_index_list('" + table +
                            "') il, pragma_index_info(il.name) ii WHERE ii.seqno = 0";
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    // The set keeps each leading column once, even when several indexes start with it.
    while (sqlite3_step(st) == SQLITE_ROW)
      cols.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return cols;
  };
  const auto item = leading("KOVRA_MAT.ITEM_ENTRADA");
  for (const char* c : {"ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI",
                        "ID_PARAMETRO_IMP_ENT_PISCOFINS", "SEQUENCIAL_NOTA_ENTRADA"})
    EXPECT_TRUE(item.count(c)) << c;
  EXPECT_TRUE(leading("KOVRA_MAT.NOTA_ENTRADA").count("DATA_ENTRADA"));
  for (const char* t : {"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS", "KOVRA_FIS.PARAMETRO_IMP_ENT_IPI",
                        "KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS"})
    EXPECT_TRUE(leading(t).count("SEQUENCIAL_CATEGORIA_ENTRADA")) << t;
}

}  // namespace
}  // namespace hostdb_test
