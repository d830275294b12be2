#include "taxrules/rule_reprocessing.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/db/transaction.h"

namespace taxrules {

std::string ItemEntradaUpdateSQL() {
  static const char* const zero_se_nulo[] = {
      "VALOR_TOTAL", "ICMS", "IPI", "QUANTIDADE", "QUANTIDADE_CONFERIDA", "VALOR_UNITARIO",
      "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO",
      "REDUCAO_ICMS", "CREDITA_ICMS", "CREDITA_IPI", "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA",
      "VALOR_IPI", "QUANTIDADE_UND", "ALIQUOTA_ESTADO_ORIGEM"};
  static const char* const copias[][2] = {{"ALIQUOTA_ICMS_NFE", "ICMS"},
                                          {"ALIQUOTA_IPI_NFE", "IPI"},
                                          {"SITUACAO_TRIBUTARIA_ICMS", "CODIGO_SITUACAO_TRIBUTARIA"},
                                          {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_ICMS_NFE1"},
                                          {"LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_IPI_NFE1"},
                                          {"LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_PIS_NFE1"},
                                          {"LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_COFINS_NFE1"},
                                          {"LIBERADO_VALOR_ISS", "LIBERADO_VALOR_ISS1"}};
  static const char* const diretas[] = {
      "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "UTILIZACAO", "CODIGO_UNIDADE_MEDIDA",
      "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "UNIDADE_ENTRADA",
      "QUANTIDADE_CAIXA", "APLICACAO_DIRETA", "DETALHES", "CODIGO_SITUACAO_TRIBUTARIA",
      "CODIGO_NATUREZA_OPERACAO", "ID_BEM", "DESCRICAO_BEM", "COMPLEMENTO_BEM", "ID_CATEGORIA_BEM",
      "ID_MARCA_BEM", "ID_MODELO_BEM", "NUMERO_SERIE_BEM", "VALOR_BASE_DEPRECIACAO_BEM",
      "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
      "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM", "RESPONSAVEL_BEM", "CREDITA_PIS",
      "CREDITA_COFINS", "OBSERVACAO_LOCAL_BEM", "CODIGO_BEM_INICIAL", "GERAR_CIAP_BEM",
      "VALOR_BASE_CIAP_BEM", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ID_AGREGADO",
      "NUMERO_PLACA_REGISTRO", "SITUACAO_TRIBUTARIA_IPI", "BASE_CALCULO_ICMS_ST",
      "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "CREDITA_ICMS_ST",
      "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "DIFERENCIAL_ALIQUOTA", "VALOR_FRETE",
      "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "ALIQUOTA_ICMS_INTERNO", "CODIGO_TIPO_CREDITO",
      "CODIGO_BASE_CREDITO", "SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS",
      "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_ISS", "ALIQUOTA_ISS", "BASE_CALCULO_ISS",
      "ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE",
      "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "NUMERO_DI",
      "DATA_REGISTRO_DI", "TIPO_DI", "ID_ENTIDADE_EXPORTADOR", "NUMERO_ACDRAW",
      "LOCAL_DESEMBARACO", "UF_DESEMBARACO", "DATA_DESEMBARACO", "DESPESAS_ACESSORIAS",
      "TRIBUTACAO_ALTERADA_MANUAL", "NUMERO_PARCELA_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM",
      "DESTACA_IPI_BASE_CALCULO_ICMS", "BASE_CALCULO_IMPORTACAO", "DESPESAS_ADUANEIRAS",
      "VALOR_IMPOSTO_IMPORTACAO", "IOF", "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
      "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
      "IMPRIME_OBS_LIVROS", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS",
      "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
      "IVA_INCISO", "IVA_CAIXA", "TPVIA_TRANSPORTE_INTERMEDIARIO", "CREDITA_DIFERENCIAL_ALIQUOTA",
      "IMPORT_VALOR_ADICIONAL_RENOV", "IMPORT_TIPO_INTERMEDIADOR", "IMPORT_ID_ENTIDADE_INTER",
      "NCM", "QUANTIDADE_AUXILIAR", "NAO_CONSIDERA_DESCONTO", "DIFAL_BASE_ICMS_DESTINO",
      "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
      "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_PERCENTUAL_POBREZA", "DIFAL_VALOR_COMBATE_POBREZA",
      "DIFAL_VALOR_ICMS_INICIO", "DIFAL_ALIQUOTA_INTERESTADUAL", "PREV_POSSUI_CONTRIBUICAO",
      "CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_SERVICO", "PREV_BASE_CALCULO", "PREV_ALIQUOTA",
      "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
      "PREV_BASE_25_ANOS", "PREV_ALIQUOTA_15_ANOS", "PREV_ALIQUOTA_20_ANOS",
      "PREV_ALIQUOTA_25_ANOS", "PREV_RETENCAO_PRINCIPAL", "PREV_RETENCAO_ADICIONAL",
      "SEQUENCIAL_NOTA_SAIDA", "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL",
      "LIBERA_BASE_DIF_ALIQUOTA", "BASE_DIFERENCIAL_ALIQUOTA", "OPERACAO_ST_DIEF",
      "ICMS_DIFERIDO", "FORMA_CALCULO_DIFAL", "ID_PARAMETRO_IMP_ENT_ICMS",
      "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS"};
  std::string sets;
  const auto add = [&sets](const std::string& coluna, const std::string& valor) {
    sets += (sets.empty() ? "  " : ",\n  ") + coluna + " = " + valor;
  };
  for (const char* c : zero_se_nulo) add(c, std::string("NVL(:") + c + ",0)");
  for (const auto& c : copias) add(c[0], std::string(":") + c[1]);
  for (const char* c : diretas) add(c, std::string(":") + c);
  return "UPDATE KOVRA_MAT.ITEM_ENTRADA SET\n" + sets +
         "\nWHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA";
}


namespace {

// Item field := rule column, per tax (the id is set apart).
struct Atribuicao {
  const char* item;
  const char* regra;
};

struct RegraImposto {
  const char* tabela;
  const char* id;
  const char* colunas;
  std::vector<Atribuicao> campos;
};

const RegraImposto& Regra(int imposto) {
  static const RegraImposto regras[] = {
      {"kovra_fis.parametro_imp_ent_icms", "ID_PARAMETRO_IMP_ENT_ICMS",
       "r.*, nvl(r.difal_forma_calculo,'U') forma_calculo_difal, "
       "nvl(r.aliquota_origem,0) aliquota_origem_, nvl(r.aliquota_icms_interno,0) "
       "aliquota_icms_interno_",
       {{"CODIGO_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO"},
        {"CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"ICMS", "ALIQUOTA"},
        {"REDUCAO_ICMS", "ALIQUOTA_REDUCAO"},
        {"ICMS_DIFERIDO", "ALIQUOTA_DIFERIMENTO"},
        {"DIFERENCIAL_ALIQUOTA", "ALIQUOTA_DIFERENCIAL"},
        {"ALIQUOTA_REDUCAO_ICMS_ST", "PERC_ST_REDUCAO"},
        {"ALIQUOTA_ICMS_ST", "PERC_ST_INTERNO"},
        {"FORMA_CALCULO_DIFAL", "FORMA_CALCULO_DIFAL"},
        {"ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ORIGEM_"},
        {"ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ICMS_INTERNO_"}}},
      {"kovra_fis.parametro_imp_ent_ipi", "ID_PARAMETRO_IMP_ENT_IPI", "r.*",
       {{"SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_TRIBUTARIA"}, {"IPI", "ALIQUOTA"}}},
      {"kovra_fis.parametro_imp_ent_piscofins", "ID_PARAMETRO_IMP_ENT_PISCOFINS", "r.*",
       {{"CODIGO_BASE_CREDITO", "CODIGO_BASE_CREDITO"},
        {"CODIGO_TIPO_CREDITO", "CODIGO_TIPO_CREDITO"},
        {"SITUACAO_TRIBUTARIA_PIS", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PIS"},
        {"ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_COFINS"},
        {"CREDITO_PRESUMIDO_PIS_COFINS", "CREDITO_PRESUMIDO"}}},
  };
  return regras[imposto];
}


// Runs the database's recomputation of one invoice.
void RecalculaNota(double nota) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "BEGIN\n"
      "  kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n"
      "END;");
  q.ParamByName("sequencial_nota").SetFloat(nota);
  q.ExecSQL();
}

}  // namespace

void ReprocessaItens(const std::array<double, 3>& ids, ItensReprocesso& r,
                     ProgressoReprocesso& progresso, const std::function<void()>& avanca) {
  db::Query& itens = *r.itens;
  // The new rules, read once: they do not change while the items are written.
  std::optional<db::Query> regras[3];
  for (int t = 0; t < 3; ++t) {
    if (ids[t] == 0) continue;
    const RegraImposto& regra = Regra(t);
    db::Query& q = regras[t].emplace();
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("select ") + regra.colunas + " from " + regra.tabela +
                    " r where r." + regra.id + " = :id");
    q.ParamByName("id").SetFloat(ids[t]);
    q.Open();
  }

  // The items query's own after-post step (the selection marks) stays out
  // of the writes; it and the displays are back on every path.
  struct Restaura {
    db::Query& q;
    db::Dataset::Event after_post;
    ~Restaura() {
      q.AfterPost = std::move(after_post);
      q.EnableControls();
    }
  } restaura{itens, std::move(itens.AfterPost)};
  itens.AfterPost = nullptr;
  itens.DisableControls();

  db::Connection& conexao = itens.GetConnection();
  // Each invoice's item writes and its recomputation end together: one
  // transaction per invoice, committed after the recomputation; a failure
  // before that rolls it back.
  std::optional<db::Transaction> nota_aberta;
  double ultima_nota = 0;
  const auto fecha_nota = [&] {
    RecalculaNota(ultima_nota);
    nota_aberta->Commit();
    nota_aberta.reset();
    ++progresso.notas_recalculadas;
  };
  for (const int registro : r.registros) {
    itens.SetRecNo(registro);
    const double nota = itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    if (ultima_nota > 0 && nota != ultima_nota) fecha_nota();
    if (!nota_aberta) nota_aberta.emplace(conexao);
    itens.Edit();
    for (int t = 0; t < 3; ++t) {
      if (!regras[t] || regras[t]->IsEmpty()) continue;
      const RegraImposto& regra = Regra(t);
      itens.FieldByName(regra.id).SetAsFloat(ids[t]);
      for (const Atribuicao& a : regra.campos)
        itens.FieldByName(a.item).SetValue(regras[t]->FieldByName(a.regra).Value());
    }
    itens.Post();
    r.atualizacao->Apply(db::UpdateKind::Modify);
    ++progresso.itens_gravados;
    ultima_nota = nota;
    if (avanca) avanca();
  }
  if (ultima_nota > 0) fecha_nota();
}

}  // namespace taxrules
