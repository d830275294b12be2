/*
 * Holds the prepared insert texts for the three kinds of entry-tax rules (ICMS, IPI and
 * PIS/COFINS), one binder for each kind, a writer for entry items and a sequence sync. A caller
 * prepares a Stmt once with one of the insert texts and passes it to the matching Insert function
 * for each rule, so each placeholder number in a text must match the Bind number its function
 * uses. ItemWriter works out an item's tax bases and values from its quantity, price and freight
 * and from the three rules passed in, then stores them next to the rules' own fields.
 * SyncSequences runs after rows have been inserted with explicit ids.
 */
#include "host/db/demo_internal.h"
#include "host/db/routines_internal.h"
#include "host/db/schema.h"

namespace hostdb {

// The creating user is a literal in the text, so only 26 values are bound and ?26 is the creation
// time; add a column here only together with its Bind in InsertIcmsRule.
const char* const kInsertIcmsRule =
    "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (ID_PARAMETRO_IMP_ENT_ICMS, "
    "SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, NATUREZA_ESTABELECIMENTO, "
    "ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, DATA_FINAL, "
    "CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA_REDUCAO, "
    "FORMATO_ICMS_ST_RETIDO, PERC_ST_INTERNO, PERC_ST_MVA, PERC_ST_REDUCAO, "
    "ALIQUOTA_DIFERIMENTO, ALIQUOTA_ORIGEM, ALIQUOTA_ICMS_INTERNO, ALIQUOTA_DIFERENCIAL, "
    "DIFAL_FORMA_CALCULO, CREDITA_ICMS, CREDITA_ICMS_ST, CREDITA_DIFERENCIAL_ALIQUOTA, "
    "USUARIO_CRIACAO, DATA_CRIACAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
    "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, 'KOVRA', ?26)";

// Eleven bound values; ?11 is the creation time because the creating user is a literal.
const char* const kInsertIpiRule =
    "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" (ID_PARAMETRO_IMP_ENT_IPI, "
    "SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE, DATA_INICIAL, "
    "DATA_FINAL, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_IPI, DEBITA_IPI, "
    "USUARIO_CRIACAO, DATA_CRIACAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'KOVRA', "
    "?11)";

// Sixteen bound values; ?16 is the creation time because the creating user is a literal.
const char* const kInsertPisRule =
    "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (ID_PARAMETRO_IMP_ENT_PISCOFINS, "
    "SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE, "
    "ENQUADRAMENTO_ESTABELECIMENTO, DATA_INICIAL, DATA_FINAL, CODIGO_BASE_CREDITO, "
    "CODIGO_TIPO_CREDITO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS, "
    "CREDITO_PRESUMIDO, CREDITA_PIS, CREDITA_COFINS, USUARIO_CRIACAO, DATA_CRIACAO) VALUES "
    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, 'KOVRA', ?16)";

// Rebinds every placeholder on each call, so one prepared statement can serve many rules. The
// BindOpt flag is true where a value counts as absent: a zero NCM id, an empty end date or a zero
// ST retention format.
void InsertIcmsRule(Stmt& s, const IcmsRule& r, int categoria, const std::string& uf_o,
                    const std::string& uf_d, int natureza, int enquadramento, std::int64_t ncm,
                    const std::string& inicio, const std::string& fim,
                    const std::string& quando) {
  s.Bind(1, r.id).Bind(2, categoria).Bind(3, uf_o).Bind(4, uf_d).Bind(5, natureza);
  s.Bind(6, enquadramento).BindOpt(7, ncm == 0, ncm).Bind(8, inicio);
  s.BindOpt(9, fim.empty(), fim).Bind(10, r.cfop).Bind(11, r.cst).Bind(12, r.aliquota);
  s.Bind(13, r.reducao).BindOpt(14, r.formato_st == 0, r.formato_st).Bind(15, r.st_interno);
  s.Bind(16, r.st_mva).Bind(17, r.st_reducao).Bind(18, r.diferimento).Bind(19, r.origem);
  s.Bind(20, r.interno).Bind(21, r.diferencial).Bind(22, r.forma).Bind(23, r.credita_icms);
  s.Bind(24, r.credita_st).Bind(25, r.credita_dif).Bind(26, quando);
  s.Run();
}

// A zero NCM id or a zero entity is passed to BindOpt as absent, so a rule with both at zero is
// the category-wide rule.
void InsertIpiRule(Stmt& s, const IpiRule& r, int categoria, std::int64_t ncm,
                   std::int64_t entidade, const std::string& inicio, const std::string& fim,
                   const std::string& quando) {
  s.Bind(1, r.id).Bind(2, categoria).BindOpt(3, ncm == 0, ncm).BindOpt(4, entidade == 0, entidade);
  s.Bind(5, inicio).BindOpt(6, fim.empty(), fim).Bind(7, r.cst).Bind(8, r.aliquota);
  s.Bind(9, r.credita).Bind(10, r.debita).Bind(11, quando);
  s.Run();
}

// Enquadramento is bound with plain Bind, so a zero is stored as a value. Only the NCM, the entity
// and the end date go through BindOpt.
void InsertPisRule(Stmt& s, const PisRule& r, int categoria, std::int64_t ncm,
                   std::int64_t entidade, int enquadramento, const std::string& inicio,
                   const std::string& fim, const std::string& quando) {
  s.Bind(1, r.id).Bind(2, categoria).BindOpt(3, ncm == 0, ncm).BindOpt(4, entidade == 0, entidade);
  s.Bind(5, enquadramento).Bind(6, inicio).BindOpt(7, fim.empty(), fim).Bind(8, r.base_credito);
  s.Bind(9, r.tipo_credito).Bind(10, r.cst).Bind(11, r.pis).Bind(12, r.cofins);
  s.Bind(13, r.presumido).Bind(14, r.credita_pis).Bind(15, r.credita_cofins).Bind(16, quando);
  s.Run();
}

// Prepared once for the writer's lifetime. Some placeholders fill more than one column: ?4 fills
// both unit columns, ?5 all four quantity columns, ?8 the total and the merchandise value, ?14
// both ICMS situation columns, ?15 the rule rate and the invoice rate, ?32, ?35 and ?45 the IPI
// and PIS/COFINS pairs, and ?39, ?40 and ?41 the PIS and COFINS situations and percentages.
// Discount, surcharge, the five released flags and the manual flag are literal zeros.
ItemWriter::ItemWriter(sqlite3* db)
    : db_(db),
      stmt_(db,
            "INSERT INTO \"KOVRA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, "
            "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, UTILIZACAO, CODIGO_UNIDADE_MEDIDA, "
            "UNIDADE_ENTRADA, QUANTIDADE, QUANTIDADE_CONFERIDA, QUANTIDADE_CONVERSAO, "
            "QUANTIDADE_UND, VALOR_UNITARIO_ITEM, VALOR_UNITARIO, VALOR_TOTAL, "
            "VALOR_MERCADORIA, PERCENTUAL_DESCONTO, PERCENTUAL_ACRESCIMO, VALOR_DESCONTO, "
            "VALOR_ACRESCIMO, VALOR_FRETE, NCM, DESTACA_IPI_BASE_CALCULO_ICMS, "
            // ICMS
            "ID_PARAMETRO_IMP_ENT_ICMS, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, "
            "SITUACAO_TRIBUTARIA_ICMS, ICMS, ALIQUOTA_ICMS_NFE, REDUCAO_ICMS, ICMS_DIFERIDO, "
            "DIFERENCIAL_ALIQUOTA, ALIQUOTA_REDUCAO_ICMS_ST, ALIQUOTA_ICMS_ST, "
            "FORMA_CALCULO_DIFAL, ALIQUOTA_ESTADO_ORIGEM, ALIQUOTA_ICMS_INTERNO, CREDITA_ICMS, "
            "CREDITA_ICMS_ST, CREDITA_DIFERENCIAL_ALIQUOTA, FORMATO_ICMS_ST_RETIDO, "
            "BASE_CALCULO_ICMS, VALOR_ICMS_NFE, "
            // IPI
            "ID_PARAMETRO_IMP_ENT_IPI, SITUACAO_TRIBUTARIA_IPI, IPI, ALIQUOTA_IPI_NFE, "
            "CREDITA_IPI, BASE_CALCULO_IPI, VALOR_IPI, VALOR_IPI_NFE, "
            // PIS/COFINS
            "ID_PARAMETRO_IMP_ENT_PISCOFINS, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, "
            "SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, ALIQUOTA_PERCENTUAL_PIS, "
            "ALIQUOTA_PERCENTUAL_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS, "
            "CREDITO_PRESUMIDO_PIS_COFINS, CREDITA_PIS, CREDITA_COFINS, BASE_CALCULO_PIS, "
            "BASE_CALCULO_COFINS, VALOR_PIS_NFE, VALOR_COFINS_NFE, "
            "LIBERADO_VALOR_ICMS_NFE, LIBERADO_VALOR_IPI_NFE, LIBERADO_VALOR_PIS_NFE, "
            "LIBERADO_VALOR_COFINS_NFE, LIBERADO_VALOR_ISS, TRIBUTACAO_ALTERADA_MANUAL) "
            "VALUES (?1, ?2, ?3, 'E', ?4, ?4, ?5, ?5, ?5, ?5, ?6, ?7, ?8, ?8, 0, 0, 0, 0, ?9, "
            "?10, ?11, "
            "?12, ?13, ?14, ?14, ?15, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, "
            "?26, ?27, ?28, ?29, "
            "?30, ?31, ?32, ?32, ?33, ?34, ?35, ?35, "
            "?36, ?37, ?38, ?39, ?39, ?40, ?41, ?40, ?41, ?42, ?43, ?44, ?45, ?45, ?46, ?47, "
            "0, 0, 0, 0, 0, 0)") {}

// Worked example with quantity 10, price 54.90, freight 45, an IPI rate of 3.9, an ICMS rate of 12
// with no reduction or deferral, and IPI kept out of the ICMS base: total 549.00, base 594.00, IPI
// 23.17, ICMS base 594.00 and ICMS 71.28. Returns the rowid of the row this call inserted.
std::int64_t ItemWriter::Insert(const ItemValues& v, const IcmsRule& icms, const IpiRule& ipi,
                                const PisRule& pis) {
  // The total is rounded before any base is built, so every later figure starts from the stored
  // total.
  const double total = Round2(v.quantidade * v.unitario);
  const double base = total + v.frete;
  // A zero IPI rate also zeroes the IPI base, so a rule without IPI stores a base of 0 and not the
  // item base.
  const double base_ipi = ipi.aliquota > 0 ? base : 0;
  const double valor_ipi = Round2(base_ipi * ipi.aliquota / 100);
  // The IPI value joins the ICMS base only when ipi_na_base_icms is set, and the reduction percent
  // then shrinks that base. For example, a base of 100 with a reduction of 33.33 gives 66.67. A
  // zero ICMS rate gives a base of 0.
  const double base_icms =
      icms.aliquota > 0
          ? Round2((base + (v.ipi_na_base_icms ? valor_ipi : 0)) * (1 - icms.reducao / 100))
          : 0;
  // Rounded twice: first the full ICMS, then the part left after deferral. For example, an ICMS of
  // 100 with a deferral of 33.33 gives 66.67.
  const double valor_icms =
      Round2(Round2(base_icms * icms.aliquota / 100) * (1 - icms.diferimento / 100));
  // A positive presumed-credit percent scales the PIS and COFINS values by that percent over 100.
  // A zero keeps the factor at 1.
  const double fator = pis.presumido > 0 ? pis.presumido / 100 : 1;
  // Both the PIS and the COFINS values use this base, so a rule whose PIS rate is 0 also gets a
  // COFINS value of 0.
  const double base_pis = pis.pis > 0 ? base : 0;
  Stmt& s = stmt_;
  s.Bind(1, v.nota).Bind(2, v.almoxarifado).Bind(3, v.material).Bind(4, v.unidade);
  // ?7 divides the rounded total back by the quantity, so the quantity must not be zero.
  s.Bind(5, v.quantidade).Bind(6, v.unitario).Bind(7, total / v.quantidade).Bind(8, total);
  s.Bind(9, v.frete).Bind(10, v.ncm).Bind(11, v.ipi_na_base_icms ? 1 : 0);
  s.Bind(12, icms.id).Bind(13, icms.cfop).Bind(14, icms.cst).Bind(15, icms.aliquota);
  s.Bind(16, icms.reducao).Bind(17, icms.diferimento).Bind(18, icms.diferencial);
  s.Bind(19, icms.st_reducao).Bind(20, icms.st_interno).Bind(21, icms.forma);
  s.Bind(22, icms.origem).Bind(23, icms.interno).Bind(24, icms.credita_icms);
  s.Bind(25, icms.credita_st).Bind(26, icms.credita_dif);
  s.BindOpt(27, icms.formato_st == 0, icms.formato_st).Bind(28, base_icms).Bind(29, valor_icms);
  s.Bind(30, ipi.id).Bind(31, ipi.cst).Bind(32, ipi.aliquota).Bind(33, ipi.credita);
  s.Bind(34, base_ipi).Bind(35, valor_ipi);
  s.Bind(36, pis.id).Bind(37, pis.base_credito).Bind(38, pis.tipo_credito).Bind(39, pis.cst);
  s.Bind(40, pis.pis).Bind(41, pis.cofins).Bind(42, pis.presumido).Bind(43, pis.credita_pis);
  s.Bind(44, pis.credita_cofins).Bind(45, base_pis);
  s.Bind(46, Round2(base_pis * pis.pis / 100 * fator));
  s.Bind(47, Round2(base_pis * pis.cofins / 100 * fator));
  s.Run();
  return sqlite3_last_insert_rowid(db_);
}

// Raises each sequence's last_value to the highest id already in its table and never lowers it,
// because max keeps the larger value. IFNULL counts an empty table as 0. It covers the three rule
// sequences named by constants and the invoice and item sequences named in the text, so that ids
// drawn later do not collide with rows inserted with explicit ids.
void SyncSequences(sqlite3* db) {
  Exec(db,
       "UPDATE ORA_SEQUENCES SET last_value = max(last_value, IFNULL((SELECT "
       "max(ID_PARAMETRO_IMP_ENT_ICMS) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"),0)) "
       "WHERE name = '" + std::string(kSeqIcms) + "';"
       "UPDATE ORA_SEQUENCES SET last_value = max(last_value, IFNULL((SELECT "
       "max(ID_PARAMETRO_IMP_ENT_IPI) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\"),0)) "
       "WHERE name = '" + kSeqIpi + "';"
       "UPDATE ORA_SEQUENCES SET last_value = max(last_value, IFNULL((SELECT "
       "max(ID_PARAMETRO_IMP_ENT_PISCOFINS) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\"),0)) "
       "WHERE name = '" + kSeqPisCofins + "';"
       "UPDATE ORA_SEQUENCES SET last_value = max(last_value, IFNULL((SELECT "
       "max(SEQUENCIAL_NOTA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"),0)) "
       "WHERE name = 'KOVRA_MAT.SQ_NOTA_ENTRADA';"
       "UPDATE ORA_SEQUENCES SET last_value = max(last_value, IFNULL((SELECT "
       "max(SEQUENCIAL_ITEM_ENTRADA) FROM \"KOVRA_MAT.ITEM_ENTRADA\"),0)) "
       "WHERE name = 'KOVRA_MAT.SQ_ITEM_ENTRADA';");
}

}  // namespace hostdb
