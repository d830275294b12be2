/*
 * Builds, once, the three tax profiles (ICMS, IPI, PIS/COFINS) that the shared rule editor reads.
 * Each Build function fills one TaxProfile with its names, bands, focus moves, defaults, required
 * fields and copy-dialog layout, then appends the grid columns in display order from the small
 * column helpers. WithValueRules then stamps every column's value check, and Profile keeps the
 * three results in a static array indexed by the Tax value. The regime label lists feed both the
 * picker statement and the decode() description, so a change to Enquadramentos reaches both.
 */
#include "taxrules/tax_table.h"

#include <string_view>
#include <utility>

namespace taxrules {
namespace {

using widgets::EditorKind;
using E = EditorKind;

// Display format of the two audit date-time columns built by Audit.
constexpr const char* kDateTime = "dd/mm/yyyy hh:mm";

// Columns the three grids share: selection, category and the audit bands.
ColumnProfile Selecao() {
  // Locked with Lock::Editing, so the selection tick can change only while the rule is in browse;
  // the empty caption and width 22 keep it a narrow check column in the fixed band.
  return {.field = "SELECIONADO", .caption = "", .band = 0, .editor = E::CheckBox, .width = 22,
          .lock = Lock::Editing};
}
ColumnProfile Categoria() {
  // Sort rank 1 makes the category the first sort key of every tax; NotInserting means only a new
  // rule may set it, through the button picker named by the hint.
  return {.field = "SEQUENCIAL_CATEGORIA_ENTRADA", .caption = "Categoria", .band = 0,
          .editor = E::ButtonText, .sort_rank = 1, .width = 70, .lock = Lock::NotInserting,
          .hint = "Localizar Categoria"};
}
ColumnProfile DescricaoCategoria() {
  // Not focusable and always locked: a read-only companion to the category code, so the focus
  // skips it.
  return {.field = "DESCRICAO_CATEGORIA_ENTRADA", .caption = "Descrição", .band = 0, .width = 170,
          .focusable = false, .lock = Lock::Always};
}
ColumnProfile Ncm(int band, int rank, Lock lock) {
  // Band, rank and lock are parameters because the taxes place NCM differently: ICMS passes band
  // 1, rank 4, NotEditing, while IPI and PIS/COFINS pass band 0, rank 2, NotInserting. The list is
  // always Q_NCM keyed by ID_CLASSIFICACAO_FISCAL.
  return {.field = "ID_CLASSIFICACAO_FISCAL", .caption = "NCM", .band = band,
          .editor = E::DropDown, .sort_rank = rank, .width = 90, .lock = lock, .list = "Q_NCM",
          .list_key = "ID_CLASSIFICACAO_FISCAL",
          .list_columns = {{"CODIGO_NCM", "NCM"}, {"DESCRICAO", "Descrição"},
                           {"ID_CLASSIFICACAO_FISCAL", "Cód. Classificação"}}};
}
ColumnProfile Data(const char* field, const char* caption, int band, int rank) {
  // Callers pass rank 0 for DATA_FINAL, the same rank a column has when it sets none.
  return {.field = field, .caption = caption, .band = band, .editor = E::Date, .sort_rank = rank,
          .width = 78};
}
ColumnProfile Numero(const char* field, const char* caption, int band, int width = 62) {
  // Width defaults to 62; longer captions pass their own, e.g. 112 for "Alíquota Diferimento".
  return {.field = field, .caption = caption, .band = band, .editor = E::Number, .width = width};
}
ColumnProfile Flag(const char* field, const char* caption, int band, Lock lock) {
  // Width 58 by default; callers widen single flags afterwards through c.back().width = 70.
  return {.field = field, .caption = caption, .band = band, .editor = E::CheckBox, .width = 58,
          .lock = lock};
}
ColumnProfile Cst(const char* list, const char* key, int band) {
  // Every tax stores the CST in CODIGO_SITUACAO_TRIBUTARIA, but each reads its own list and key,
  // e.g. IPI reads Q_CST_IPI keyed by CODIGO_SITUACAO_IPI. The key is also the list's first
  // column, captioned "CST".
  return {.field = "CODIGO_SITUACAO_TRIBUTARIA", .caption = "CST", .band = band,
          .editor = E::DropDown, .width = 48, .list = list, .list_key = key,
          .list_columns = {{key, "CST"}, {"DESCRICAO", "Descrição"}}};
}
// Appends the four audit columns: creator user and date in criacao_band, alterer user and date in
// the next band. ICMS passes 6, so they land in bands 6 "Criação" and 7 "Alteração". The two bands
// must therefore be the last two entries of the profile's bands. All four are unfocusable and
// always locked.
void Audit(std::vector<ColumnProfile>& cols, const char* usuario, int criacao_band) {
  const int alteracao_band = criacao_band + 1;
  cols.push_back({.field = "USUARIO_CRIACAO", .caption = usuario, .band = criacao_band,
                  .width = 80, .focusable = false, .lock = Lock::Always});
  cols.push_back({.field = "DATA_CRIACAO", .caption = "Data", .band = criacao_band,
                  .editor = E::DateTime, .width = 108, .focusable = false, .lock = Lock::Always,
                  .display_format = kDateTime});
  cols.push_back({.field = "USUARIO_ALTERACAO", .caption = usuario, .band = alteracao_band,
                  .width = 80, .focusable = false, .lock = Lock::Always});
  cols.push_back({.field = "DATA_ALTERACAO", .caption = "Data", .band = alteracao_band,
                  .editor = E::DateTime, .width = 108, .focusable = false, .lock = Lock::Always,
                  .display_format = kDateTime});
}
ColumnProfile Fornecedor() {
  // Only IPI and PIS/COFINS add this column, matching their has_supplier = true. Sort rank 3, set
  // only on a new rule, through the picker the hint names.
  return {.field = "ID_ENTIDADE", .caption = "Fornecedor", .band = 1, .editor = E::ButtonText,
          .sort_rank = 3, .width = 72, .lock = Lock::NotInserting, .hint = "Pesquisar Fornecedor"};
}
// Lock stays None, so the CNPJ can be typed; after_supplier_lookup names where the focus goes when
// a supplier is found this way.
ColumnProfile Cnpj() { return {.field = "CGC", .caption = "CNPJ", .band = 1, .width = 112}; }
ColumnProfile RazaoSocial(const char* caption) {
  // The caption comes from the caller because each tax labels the column itself.
  return {.field = "RAZAO_SOCIAL", .caption = caption, .band = 1, .width = 200,
          .focusable = false, .lock = Lock::Always};
}
ColumnProfile Id(const char* field, int band) {
  // Hidden and always locked: keeps a field in the grid's model without showing it or letting it
  // be edited.
  return {.field = field, .caption = "", .band = band, .visible = false, .lock = Lock::Always};
}
ColumnProfile Enquadramento(int band, int rank, Lock lock, const char* list) {
  // Keyed by ID with the picker sorted by description. The list component differs per tax:
  // Q_Enquadramento for ICMS, Q_Enquadramento_PISCOFINS for PIS/COFINS.
  return {.field = "ENQUADRAMENTO_ESTABELECIMENTO", .caption = "Enquadramento", .band = band,
          .editor = E::DropDown, .sort_rank = rank, .width = 112, .lock = lock,
          .list = list, .list_key = "ID",
          .list_columns = {{"DESCRICAO", "Descrição"}}, .list_sorted = true};
}

TaxProfile BuildIcms() {
  // ICMS has no supplier, so after the category the focus goes to UF_ORIGEM. The close-up moves
  // chain the key drop-downs UF_ORIGEM, UF_DESTINO, Natureza, Enquadramento, NCM, then
  // DATA_INICIAL. Defaults are 0 except DIFAL_FORMA_CALCULO, which starts as the text "U". The
  // null pair second in required runs the return-category test right after the category check.
  TaxProfile s{.tax = Tax::ICMS,
            .suffix = "ICMS",
            .tab_name = "ts_ICMS",
            .tab_caption = " ICMS ",
            .table = "kovra_fis.parametro_imp_ent_icms",
            .id_field = "ID_PARAMETRO_IMP_ENT_ICMS",
            .sequence = "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_ICMS",
            .bands = {"", "Regra", "Vigência", "ICMS", "DIFAL", "Estoque", "Criação", "Alteração"},
            .columns = {},
            .alternating_rows = false,
            .reread_lists = {"CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA",
                             "ID_CLASSIFICACAO_FISCAL"},
            .close_up_moves = {{"UF_ORIGEM", "UF_DESTINO"},
                               {"UF_DESTINO", "NATUREZA_ESTABELECIMENTO"},
                               {"NATUREZA_ESTABELECIMENTO", "ENQUADRAMENTO_ESTABELECIMENTO"},
                               {"ENQUADRAMENTO_ESTABELECIMENTO", "ID_CLASSIFICACAO_FISCAL"},
                               {"ID_CLASSIFICACAO_FISCAL", "DATA_INICIAL"},
                               {"CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA"},
                               {"CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA"},
                               {"DIFAL_FORMA_CALCULO", "CREDITA_ICMS"}},
            .after_category = "UF_ORIGEM",
            .has_supplier = false,
            .after_supplier_picker = nullptr,
            .after_supplier_lookup = nullptr,
            .defaults = {{"NATUREZA_ESTABELECIMENTO"}, {"ENQUADRAMENTO_ESTABELECIMENTO"},
                         {"CREDITA_ICMS"}, {"CREDITA_ICMS_ST"}, {"CREDITA_DIFERENCIAL_ALIQUOTA"},
                         {"ALIQUOTA_REDUCAO"}, {"PERC_ST_INTERNO"}, {"PERC_ST_MVA"},
                         {"PERC_ST_REDUCAO"}, {"ALIQUOTA_DIFERIMENTO"}, {"ALIQUOTA_DIFERENCIAL"},
                         {.field = "DIFAL_FORMA_CALCULO", .text = "U"}, {"ALIQUOTA_ORIGEM"},
                         {"ALIQUOTA_ICMS_INTERNO"}},
            .new_record_focus = true,
            .required = {{"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria"},
                         {nullptr, nullptr},
                         {"UF_ORIGEM", "UF Origem"},
                         {"UF_DESTINO", "UF Destino"},
                         {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
                         {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
                         {"ALIQUOTA", "Alíquota"},
                         {"ALIQUOTA_REDUCAO", "Redução"},
                         {"PERC_ST_INTERNO", "ST Interna"},
                         {"PERC_ST_MVA", "ST MVA"},
                         {"PERC_ST_REDUCAO", "ST Redução"},
                         {"ALIQUOTA_DIFERIMENTO", "Aliquota Diferimento"},
                         {"ALIQUOTA_DIFERENCIAL", "Diferencial Alíquota"}},
            .has_difal = true,
            .copy_title = "Copiar Regras de Impostos de Entrada - ICMS",
            .copy_width = 546,
            .copy_height = 288,
            .copy_destinations = {Destino::Categoria, Destino::UFOrigem, Destino::UFDestino,
                                  Destino::NCM, Destino::Natureza, Destino::Enquadramento},
            .copy_check_order = {Destino::Categoria, Destino::UFOrigem, Destino::UFDestino,
                                 Destino::NCM, Destino::Natureza, Destino::Enquadramento}};
  // Both UF columns share the Q_Uf list keyed by UF, force upper case and are locked in browse;
  // only field, caption and sort rank (2 and 3) differ.
  auto uf = [](const char* field, const char* caption, int rank) {
    return ColumnProfile{.field = field, .caption = caption, .band = 0, .editor = E::DropDown,
                      .sort_rank = rank, .width = 72, .lock = Lock::NotEditing, .list = "Q_Uf",
                      .list_key = "UF", .list_columns = {{"UF", "UF"}, {"NOME", "Nome"}},
                      .upper_case = true};
  };
  // Columns are appended in grid order, and each band index must exist in s.bands (0 to 7 here).
  auto& c = s.columns;
  c.push_back(Selecao());
  // ICMS keeps its hidden id in the fixed band 0 right after the selection; IPI and PIS/COFINS
  // place theirs in band 1 through Id.
  c.push_back({.field = "ID_PARAMETRO_IMP_ENT_ICMS", .caption = "ID", .band = 0, .visible = false,
               .lock = Lock::Always});
  c.push_back(Categoria());
  c.push_back(DescricaoCategoria());
  c.push_back(uf("UF_ORIGEM", "UF Origem", 2));
  c.push_back(uf("UF_DESTINO", "UF Destino", 3));
  c.push_back(Ncm(1, 4, Lock::NotEditing));
  c.push_back({.field = "NATUREZA_ESTABELECIMENTO", .caption = "Natureza", .band = 1,
               .editor = E::DropDown, .sort_rank = 5, .width = 112, .lock = Lock::NotEditing,
               .list = "Q_Natureza", .list_key = "ID",
               .list_columns = {{"DESCRICAO", "Descrição"}}, .list_sorted = true});
  c.push_back(Enquadramento(1, 6, Lock::NotEditing, "Q_Enquadramento"));
  // Sort rank 7, after the six key columns.
  c.push_back(Data("DATA_INICIAL", "Inicial", 2, 7));
  c.push_back(Data("DATA_FINAL", "Final", 2, 0));
  c.push_back({.field = "CODIGO_NATUREZA_OPERACAO", .caption = "CFOP", .band = 3,
               .editor = E::DropDown, .width = 52, .list = "Q_CFOP",
               .list_key = "CODIGO_NATUREZA_OPERACAO",
               .list_columns = {{"CODIGO_NATUREZA_OPERACAO", "CFOP"}, {"NOME", "Descrição"}}});
  c.push_back(Cst("Q_CST", "CODIGO_SITUACAO_TRIBUTARIA", 3));
  c.push_back(Numero("ALIQUOTA", "Alíquota", 3));
  c.push_back(Numero("ALIQUOTA_REDUCAO", "Redução", 3));
  // Single description column with list_header false, so the picker shows no header row.
  c.push_back({.field = "FORMATO_ICMS_ST_RETIDO", .caption = "ST Formato", .band = 3,
               .editor = E::DropDown, .width = 120, .list = "Q_FormatoST", .list_key = "ID",
               .list_columns = {{"DESCRICAO", ""}}, .list_header = false});
  c.push_back(Numero("PERC_ST_INTERNO", "ST Interna", 3));
  c.push_back(Numero("PERC_ST_MVA", "ST MVA", 3));
  c.push_back(Numero("PERC_ST_REDUCAO", "ST Redução", 3, 68));
  c.push_back(Numero("ALIQUOTA_DIFERIMENTO", "Alíquota Diferimento", 3, 112));
  // These two use a Text editor, not Number; WithValueRules still gives them the Percent rule by
  // field name.
  c.push_back({.field = "ALIQUOTA_ORIGEM", .caption = "Alíquota Origem", .band = 4,
               .editor = E::Text, .width = 88});
  c.push_back({.field = "ALIQUOTA_ICMS_INTERNO", .caption = "Alíq. ICMS Interno", .band = 4,
               .editor = E::Text, .width = 100});
  c.push_back(Numero("ALIQUOTA_DIFERENCIAL", "Diferencial Alíquota", 4, 112));
  // The rate differential was just pushed, so back() targets it and locks it in every state.
  c.back().lock = Lock::Always;
  c.push_back({.field = "DIFAL_FORMA_CALCULO", .caption = "Forma Cálculo", .band = 4,
               .editor = E::DropDown, .sort_rank = 8, .width = 150,
               .list = "QR_FomaCalculoDIFAL", .list_key = "CODIGO",
               .list_columns = {{"DESCRICAO", "Descrição"}}});
  // ICMS credit flags are locked only in browse; the IPI and PIS/COFINS flags use Lock::Always.
  c.push_back(Flag("CREDITA_ICMS", "ICMS (-)", 5, Lock::NotEditing));
  c.push_back(Flag("CREDITA_ICMS_ST", "ICMS ST (+)", 5, Lock::NotEditing));
  c.back().width = 70;
  c.push_back(Flag("CREDITA_DIFERENCIAL_ALIQUOTA", "DIF (+)", 5, Lock::NotEditing));
  // Bands 6 and 7 are "Criação" and "Alteração".
  Audit(c, "Uusário", 6);
  return s;
}

TaxProfile BuildIpi() {
  // IPI has a supplier, so after the category the focus goes to ID_ENTIDADE. After the supplier
  // picker it goes to NCM, and after a successful lookup to DATA_INICIAL. The copy dialog lists
  // Categoria, NCM, Fornecedor top to bottom, but "Copiar" checks Fornecedor before NCM.
  TaxProfile s{.tax = Tax::IPI,
            .suffix = "IPI",
            .tab_name = "ts_IPI",
            .tab_caption = " IPI ",
            .table = "kovra_fis.parametro_imp_ent_ipi",
            .id_field = "ID_PARAMETRO_IMP_ENT_IPI",
            .sequence = "KOVRA_FIS.SQ_PARAMETRO_IMP_ENT_IPI",
            .bands = {"", "Regra", "Vigência", "IPI", "Estoque", "Criação", "Alteração"},
            .columns = {},
            .alternating_rows = true,
            .reread_lists = {"CODIGO_SITUACAO_TRIBUTARIA", "ID_CLASSIFICACAO_FISCAL"},
            .close_up_moves = {{"CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA"},
                               {"ID_CLASSIFICACAO_FISCAL", "DATA_INICIAL"}},
            .after_category = "ID_ENTIDADE",
            .has_supplier = true,
            .after_supplier_picker = "ID_CLASSIFICACAO_FISCAL",
            .after_supplier_lookup = "DATA_INICIAL",
            .defaults = {{"CREDITA_IPI"}, {"DEBITA_IPI"}},
            .new_record_focus = false,
            .required = {{"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria"},
                         {nullptr, nullptr},
                         {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
                         {"ALIQUOTA", "Alíquota"}},
            .has_difal = false,
            .copy_title = "Copiar Regras de Impostos de Entrada - IPI",
            .copy_width = 545,
            .copy_height = 194,
            .copy_destinations = {Destino::Categoria, Destino::NCM, Destino::Fornecedor},
            .copy_check_order = {Destino::Categoria, Destino::Fornecedor, Destino::NCM}};
  auto& c = s.columns;
  c.push_back(Selecao());
  c.push_back(Categoria());
  c.push_back(DescricaoCategoria());
  // In IPI the NCM sits in the fixed band 0 as sort key 2 and is settable only on insert.
  c.push_back(Ncm(0, 2, Lock::NotInserting));
  c.push_back(Id("ID_PARAMETRO_IMP_ENT_IPI", 1));
  c.push_back(Fornecedor());
  c.push_back(Cnpj());
  c.push_back(RazaoSocial("Razão Social"));
  // Rank 4: category, NCM, supplier, then start date.
  c.push_back(Data("DATA_INICIAL", "Inicial", 2, 4));
  c.push_back(Data("DATA_FINAL", "Final", 2, 0));
  c.push_back(Cst("Q_CST_IPI", "CODIGO_SITUACAO_IPI", 3));
  c.push_back(Numero("ALIQUOTA", "Alíquota", 3));
  // Stock flags are always locked; a new rule gets 0 for both from defaults.
  c.push_back(Flag("CREDITA_IPI", "IPI (-)", 4, Lock::Always));
  c.push_back(Flag("DEBITA_IPI", "IPI (+)", 4, Lock::Always));
  // Bands 5 and 6 are "Criação" and "Alteração".
  Audit(c, "Usuário", 5);
  return s;
}

TaxProfile BuildPisCofins() {
  // After either supplier step the focus goes to ENQUADRAMENTO_ESTABELECIMENTO. The close-up moves
  // form two chains: Enquadramento, NCM, DATA_INICIAL; and base of credit, type of credit, CST,
  // ALIQUOTA_PIS. Nine required checks run in the listed order, the return-category test second.
  TaxProfile s{.tax = Tax::PISCOFINS,
            .suffix = "PISCOFINS",
            .tab_name = "ts_PIS_COFINS",
            .tab_caption = "PIS/COFINS",
            .table = "kovra_fis.parametro_imp_ent_piscofins",
            .id_field = "ID_PARAMETRO_IMP_ENT_PISCOFINS",
            .sequence = "KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS",
            .bands = {"", "Regra", "Vigência", "PIS/COFINS", "Estoque", "Criação", "Alteração"},
            .columns = {},
            .alternating_rows = true,
            .reread_lists = {"CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO",
                             "CODIGO_SITUACAO_TRIBUTARIA", "ID_CLASSIFICACAO_FISCAL"},
            .close_up_moves = {{"ENQUADRAMENTO_ESTABELECIMENTO", "ID_CLASSIFICACAO_FISCAL"},
                               {"ID_CLASSIFICACAO_FISCAL", "DATA_INICIAL"},
                               {"CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO"},
                               {"CODIGO_TIPO_CREDITO", "CODIGO_SITUACAO_TRIBUTARIA"},
                               {"CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA_PIS"}},
            .after_category = "ID_ENTIDADE",
            .has_supplier = true,
            .after_supplier_picker = "ENQUADRAMENTO_ESTABELECIMENTO",
            .after_supplier_lookup = "ENQUADRAMENTO_ESTABELECIMENTO",
            .defaults = {{"ENQUADRAMENTO_ESTABELECIMENTO"}, {"CREDITA_PIS"}, {"CREDITA_COFINS"}},
            .new_record_focus = false,
            .required = {{"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria"},
                         {nullptr, nullptr},
                         {"ENQUADRAMENTO_ESTABELECIMENTO", "Enquadramento"},
                         {"CODIGO_BASE_CREDITO", "Base de Crédito"},
                         {"CODIGO_TIPO_CREDITO", "Tipo de Crédito"},
                         {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
                         {"ALIQUOTA_PIS", "Alíquota PIS"},
                         {"ALIQUOTA_COFINS", "Alíquota COFINS"},
                         {"CREDITO_PRESUMIDO", "Crédito Presumido"}},
            .has_difal = false,
            .copy_title = "Copiar Regras de Impostos de Entrada - PIS/COFINS",
            .copy_width = 546,
            .copy_height = 230,
            .copy_destinations = {Destino::Categoria, Destino::Enquadramento, Destino::NCM,
                                  Destino::Fornecedor},
            .copy_check_order = {Destino::Categoria, Destino::NCM, Destino::Fornecedor,
                                 Destino::Enquadramento}};
  // Base and type of credit share layout and the CODIGO_CREDITO key; only field, caption and list
  // differ.
  auto credito = [](const char* field, const char* caption, const char* list) {
    return ColumnProfile{.field = field, .caption = caption, .band = 3, .editor = E::DropDown,
                      .width = 96, .list = list, .list_key = "CODIGO_CREDITO",
                      .list_columns = {{"CODIGO_CREDITO", "Código"}, {"DESCRICAO", "Descrição"}}};
  };
  auto& c = s.columns;
  c.push_back(Selecao());
  c.push_back(Categoria());
  c.push_back(DescricaoCategoria());
  c.push_back(Ncm(0, 2, Lock::NotInserting));
  c.push_back(Id("ID_PARAMETRO_IMP_ENT_PISCOFINS", 1));
  c.push_back(Fornecedor());
  // Carries the regime description in band 1 without showing it.
  c.push_back(Id("DESCRICAO_ENQUADRAMENTO", 1));
  c.push_back(Cnpj());
  c.push_back(RazaoSocial("Razao Social"));
  // Sort rank 4, after category, NCM and supplier.
  c.push_back(Enquadramento(1, 4, Lock::NotInserting, "Q_Enquadramento_PISCOFINS"));
  c.push_back(Data("DATA_INICIAL", "Inicial", 2, 5));
  c.push_back(Data("DATA_FINAL", "Final", 2, 0));
  c.push_back(credito("CODIGO_BASE_CREDITO", "Base de Crédito", "Q_BaseCredito"));
  c.push_back(credito("CODIGO_TIPO_CREDITO", "Tipo de Crédito", "Q_TipoCredito"));
  c.push_back(Cst("Q_CST_PISCOFINS", "CODIGO_SITUACAO_PIS_COFINS", 3));
  c.push_back(Numero("ALIQUOTA_PIS", "Alíquota PIS", 3, 76));
  c.push_back(Numero("ALIQUOTA_COFINS", "Alíquota COFINS", 3, 94));
  c.push_back(Numero("CREDITO_PRESUMIDO", "Crédito Presumido", 3, 104));
  c.push_back(Flag("CREDITA_PIS", "PIS (-)", 4, Lock::Always));
  c.push_back(Flag("CREDITA_COFINS", "COFINS (-)", 4, Lock::Always));
  // Widens the COFINS flag that was just pushed to 70.
  c.back().width = 70;
  Audit(c, "Usuário", 5);
  return s;
}

// The value rules, one table for the three taxes: rates and reductions are
// percentages, the ST margin is any amount from 0, and every drop-down
// column takes only a code of its list.
TaxProfile WithValueRules(TaxProfile s) {
  // Field-name lookup shared by all three taxes; a field a tax lacks simply matches nothing.
  static const std::pair<const char*, ValueRule> kRules[] = {
      {"ALIQUOTA", ValueRule::Percent},          {"ALIQUOTA_REDUCAO", ValueRule::Percent},
      {"PERC_ST_INTERNO", ValueRule::Percent},   {"PERC_ST_MVA", ValueRule::NonNegative},
      {"PERC_ST_REDUCAO", ValueRule::Percent},   {"ALIQUOTA_DIFERIMENTO", ValueRule::Percent},
      {"ALIQUOTA_ORIGEM", ValueRule::Percent},   {"ALIQUOTA_ICMS_INTERNO", ValueRule::Percent},
      {"ALIQUOTA_DIFERENCIAL", ValueRule::Percent}, {"ALIQUOTA_PIS", ValueRule::Percent},
      {"ALIQUOTA_COFINS", ValueRule::Percent},   {"CREDITO_PRESUMIDO", ValueRule::Percent},
  };
  // A drop-down first gets ListCode, then any matching table entry overrides it. No field in
  // kRules is a drop-down, so every drop-down keeps ListCode. Examples: PERC_ST_MVA becomes
  // NonNegative, CODIGO_NATUREZA_OPERACAO ListCode, CGC stays Any.
  for (ColumnProfile& c : s.columns) {
    if (c.editor == E::DropDown) c.rule = ValueRule::ListCode;
    for (const auto& [field, rule] : kRules)
      if (std::string_view(c.field) == field) c.rule = rule;
  }
  return s;
}

}  // namespace

// Returns references to function-local statics, so callers may keep them. IPI, and any value
// outside the switch, gets the empty list.
const std::vector<RotuloEnquadramento>& Enquadramentos(Tax tax) {
  static const std::vector<RotuloEnquadramento> icms = {{1, "Consumidor"}, {2, "Simples Nacional"}};
  static const std::vector<RotuloEnquadramento> piscofins = {
      {1, "Pessoa Jurídica"}, {2, "Pessoa Física"}, {3, "Consumidor Final"}};
  static const std::vector<RotuloEnquadramento> nenhum;
  switch (tax) {
    case Tax::ICMS: return icms;
    case Tax::PISCOFINS: return piscofins;
    case Tax::IPI: break;
  }
  return nenhum;
}

std::string ListaEnquadramentosSQL(Tax tax, const char* vazio) {
  // Row 0 carries `vazio` verbatim, so it must already be an SQL expression. ICMS with "null"
  // gives "select 0 ID, null descricao from dual" followed by union rows for 1 'Consumidor' and 2
  // 'Simples Nacional'. IPI gives row 0 alone.
  std::string s = std::string("select 0 ID, ") + vazio + " descricao from dual";
  for (const RotuloEnquadramento& r : Enquadramentos(tax))
    s += "\nunion select " + std::to_string(r.codigo) + " ID, '" + r.descricao +
         "' descricao from dual";
  return s;
}

std::string DescricaoEnquadramentoSQL(Tax tax, const std::string& coluna, const char* vazio) {
  // Example: ICMS with coluna "x" and vazio "null" gives "decode(x,1,'Consumidor',2,'Simples
  // Nacional',null)". IPI gives "decode(x,null)". Both coluna and vazio are inserted as given.
  std::string s = "decode(" + coluna;
  for (const RotuloEnquadramento& r : Enquadramentos(tax))
    s += "," + std::to_string(r.codigo) + ",'" + r.descricao + "'";
  return s + "," + vazio + ")";
}

const TaxProfile& Profile(Tax tax) {
  // Built on the first call, and each profile gets its value rules before it is stored. The array
  // is indexed by the Tax value, so its order ICMS, IPI, PIS/COFINS must match the enum's 0, 1, 2.
  static const TaxProfile specs[] = {WithValueRules(BuildIcms()), WithValueRules(BuildIpi()),
                                     WithValueRules(BuildPisCofins())};
  return specs[static_cast<int>(tax)];
}

std::string_view TaxName(Tax tax) {
  // Trims spaces at both ends of the tab caption: " ICMS " gives "ICMS", while "PIS/COFINS" is
  // unchanged. The view points into the static profile's literal, so it stays valid.
  std::string_view nome = Profile(tax).tab_caption;
  while (!nome.empty() && nome.front() == ' ') nome.remove_prefix(1);
  while (!nome.empty() && nome.back() == ' ') nome.remove_suffix(1);
  return nome;
}

QString Named(const char* prefix, Tax tax) {
  // Both parts are read as Latin-1; e.g. Named("view_", Tax::PISCOFINS) gives "view_PISCOFINS".
  return QString::fromLatin1(prefix) + QString::fromLatin1(Profile(tax).suffix);
}

}  // namespace taxrules
