/*
 * Rewrites posted entry items with the values of tax rules. There is one transaction per invoice,
 * and the database recomputes the invoice before the commit. AbreItensReprocesso or
 * AbreItensPendentes first opens the items query with cached updates and ItemEntradaUpdateSQL as
 * its modify statement. OrdenaPorEntrada then orders the records by entry day and invoice.
 * ReprocessaItens writes each record's current row plus the chosen rule's columns and reports what
 * it did in ProgressoReprocesso. After a run stops part-way, DescartaConcluidos drops the records
 * of the invoices already committed. ItensForaDaVigencia and PendenciasDeReprocesso find the items
 * whose stored rule's validity excludes their entry date.
 */
#include "taxrules/rule_reprocessing.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/rule_lock.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "taxrules/rule_explainer.h"
#include "taxrules/rule_schema.h"

namespace taxrules {

std::string ItemEntradaUpdateSQL() {
  // zero_se_nulo columns are written as NVL(:col,0). copias take the parameter of a differently
  // named column, for example ALIQUOTA_ICMS_NFE = :ICMS and the LIBERADO_*1 aliases that the items
  // queries compute. diretas take the parameter of their own name. The row is found by the old
  // value of its item sequence.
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
  // Groups are added in this order. A column in two groups appears twice in the SET list, as
  // CODIGO_SITUACAO_TRIBUTARIA does from copias and diretas.
  for (const char* c : zero_se_nulo) add(c, std::string("NVL(:") + c + ",0)");
  for (const auto& c : copias) add(c[0], std::string(":") + c[1]);
  for (const char* c : diretas) add(c, std::string(":") + c);
  return "UPDATE KOVRA_MAT.ITEM_ENTRADA SET\n" + sets +
         "\nWHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA";
}


namespace {

// The rule's values an item takes (the schema's item fields), each read as
// the rule stands for it when empty.
std::string ValoresDaRegra(Tax tax) {
  std::string colunas;
  // Only schema columns with an item field are selected. A column with a default is read as
  // nvl(r.col, default) under its own name. The read default is preferred over the write default,
  // so a stored null gives the item what the rule stands for.
  for (const RuleColumn& c : RuleColumns(tax)) {
    if (c.item_field == nullptr) continue;
    const std::string nome = db::AsciiLower(c.name);
    const char* padrao = c.read_default != nullptr ? c.read_default : c.write_default;
    colunas += (colunas.empty() ? "" : ", ") +
               (padrao == nullptr ? "r." + nome : "nvl(r." + nome + "," + padrao + ") " + nome);
  }
  return std::string("select ") + colunas + " from " + Profile(tax).table + " r where r." +
         db::AsciiLower(Profile(tax).id_field) + " = :id";
}

// The item's row as it stands, locked until the invoice's transaction
// ends, with the computed columns the item update reads.
constexpr const char* kItemAtual =
    "select nvl(i.liberado_valor_icms_nfe,0) liberado_valor_icms_nfe1,"
    " nvl(i.liberado_valor_ipi_nfe,0) liberado_valor_ipi_nfe1,"
    " nvl(i.liberado_valor_pis_nfe,0) liberado_valor_pis_nfe1,"
    " nvl(i.liberado_valor_cofins_nfe,0) liberado_valor_cofins_nfe1,"
    " nvl(i.liberado_valor_iss,0) liberado_valor_iss1, i.*\n"
    "from kovra_mat.item_entrada i where i.sequencial_item_entrada = :item\n"
    "for update";

// Runs the database's recomputation of one invoice.
void RecalculaNota(double nota) {
  // A fresh query is used for each invoice. It runs inside whatever transaction is open on the
  // "Data_Base" connection.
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

EscolhaDoHost::EscolhaDoHost() : q_(std::make_unique<db::Query>()) {
  q_->SetDatabaseName("Data_Base");
  q_->SQL().SetText(
      "select kovra_mat.pkg_tributacao_entrada.regras_item(:imposto, :item) regras from dual");
}

EscolhaDoHost::~EscolhaDoHost() = default;

// The host's function returns the winning ids as one comma-joined text. "12,34" gives {12, 34}. A
// null or missing row gives an empty vector, and empty pieces such as those in ",," are skipped.
// The item is passed truncated to an integer.
std::vector<std::int64_t> EscolhaDoHost::Regras(Tax tax, double item) {
  q_->Close();
  q_->ParamByName("imposto").SetString(Profile(tax).suffix);
  q_->ParamByName("item").SetInteger(static_cast<std::int64_t>(item));
  q_->Open();
  // The winners' ids joined by commas, null for none.
  const std::string texto = q_->IsEmpty() ? std::string() : q_->Fields(0).AsString();
  q_->Close();
  std::vector<std::int64_t> ids;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string parte = texto.substr(inicio, fim - inicio);
    if (!parte.empty()) ids.push_back(std::stoll(parte));
    inicio = fim + 1;
  }
  return ids;
}

void ReprocessaItens(const std::array<double, 3>& ids, ItensReprocesso& r,
                     ProgressoReprocesso& progresso, const std::function<void()>& avanca) {
  // ids holds the run's rule per tax, indexed by Tax, with 0 for none.
  db::Query& itens = *r.itens;
  // The run's and the records' own rules, each read once: they do not
  // change while the items are written. Rules the choice gives are read
  // inside each invoice's transaction, once per invoice.
  using Regras = std::map<std::pair<int, double>, std::unique_ptr<db::Query>>;
  Regras regras, regras_da_nota;
  // Rules are cached per tax and id. Each is opened once and returned by reference while its cache
  // keeps it. regras lives for the whole run, and regras_da_nota is cleared when each invoice
  // closes.
  const auto regra = [](Regras& cache, Tax tax, double id) -> const db::Query& {
    std::unique_ptr<db::Query>& q = cache[{static_cast<int>(tax), id}];
    if (!q) {
      q = std::make_unique<db::Query>();
      q->SetDatabaseName("Data_Base");
      q->SQL().SetText(ValoresDaRegra(tax));
      q->ParamByName("id").SetFloat(id);
      q->Open();
    }
    return *q;
  };
  for (Tax tax : kTaxes)
    if (ids[static_cast<int>(tax)] != 0) regra(regras, tax, ids[static_cast<int>(tax)]);
  // The host's choice query is prepared only when some record is to be rewritten by choice.
  const bool escolhe = !r.pela_escolha.empty();
  std::optional<EscolhaDoHost> escolha;
  if (escolhe) escolha.emplace();
  // The item update writes the whole row: it is written from the row as
  // it stands inside the invoice's transaction, not as it was read before
  // the run, so what another session committed meanwhile is kept.
  db::Query atual;
  atual.SetDatabaseName("Data_Base");
  atual.SQL().SetText(kItemAtual);

  // The items query's own after-post step (the selection marks) stays out
  // of the writes; it and the displays are back on every path.
  struct Restaura {
    db::Query& q;
    db::Dataset::Event after_post;
    // The destructor restores the after-post handler and the controls on every exit, including an
    // exception thrown mid-invoice.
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
  std::size_t posicao = 0;
  int gravados_na_nota = 0;
  std::vector<SemRegraUnica> deixados_na_nota;
  // Recomputes the invoice only if an item was written, then commits either way. Items left
  // without a single rule are moved to the progress only after that commit. registros_concluidos
  // becomes the position of the first record not yet handled, which is the start of the next
  // invoice, so a rolled-back invoice stays pending.
  const auto fecha_nota = [&] {
    if (gravados_na_nota > 0) RecalculaNota(ultima_nota);
    nota_aberta->Commit();
    nota_aberta.reset();
    regras_da_nota.clear();
    ++(gravados_na_nota > 0 ? progresso.notas_recalculadas : progresso.notas_sem_alteracao);
    gravados_na_nota = 0;
    for (SemRegraUnica& d : deixados_na_nota) progresso.sem_regra_unica.push_back(std::move(d));
    deixados_na_nota.clear();
    progresso.registros_concluidos = posicao;
  };
  for (; posicao < r.registros.size(); ++posicao) {
    const int registro = r.registros[posicao];
    itens.SetRecNo(registro);
    const double nota = itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    // A record from another invoice closes the previous one. One transaction per invoice holds
    // only when each invoice's records are adjacent, as OrdenaPorEntrada leaves them.
    if (ultima_nota > 0 && nota != ultima_nota) fecha_nota();
    ultima_nota = nota;
    if (!nota_aberta) {
      nota_aberta.emplace(conexao);
      // Rule changes wait for this invoice: the rules chosen below stay
      // the host's choice until it is committed.
      if (escolhe) data::LockRuleChanges(conexao);
    }
    const double item = itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    atual.Close();
    atual.ParamByName("item").SetFloat(item);
    atual.Open();
    // An item deleted meanwhile has nothing to write.
    if (atual.IsEmpty()) {
      ++progresso.itens_sem_alteracao;
      if (avanca) avanca();
      continue;
    }
    std::array<double, 3> alvo = ids;
    std::array<const db::Query*, 3> valores{};
    // A choice record starts every tax at 0 and considers only the flagged taxes. Zero or several
    // winners are recorded for the report, and a winner equal to the item's current rule is
    // skipped. A record with its own rules replaces the run's rules entirely.
    if (const auto escolher = r.pela_escolha.find(registro); escolher != r.pela_escolha.end()) {
      for (Tax tax : kTaxes) {
        const int t = static_cast<int>(tax);
        alvo[t] = 0;
        if (!escolher->second[t]) continue;
        const std::vector<std::int64_t> agora = escolha->Regras(tax, item);
        if (agora.size() != 1) {
          deixados_na_nota.push_back(
              {item, tax,
               itens.FieldByName("NOTA_ENTRADA").AsString() + "/" +
                   itens.FieldByName("SERIE").AsString(),
               agora});
          continue;
        }
        // Already on the rule of now: nothing to rewrite.
        if (static_cast<double>(agora[0]) == atual.FieldByName(Profile(tax).id_field).AsFloat())
          continue;
        alvo[t] = static_cast<double>(agora[0]);
        valores[t] = &regra(regras_da_nota, tax, alvo[t]);
      }
    } else if (const auto proprias = r.regras.find(registro); proprias != r.regras.end()) {
      alvo = proprias->second;
    }
    for (Tax tax : kTaxes) {
      const int t = static_cast<int>(tax);
      // Targets that have no values yet are read from the run-wide cache. A rule that has since
      // been deleted opens empty and is dropped.
      if (alvo[t] != 0 && valores[t] == nullptr) valores[t] = &regra(regras, tax, alvo[t]);
      // A rule deleted meanwhile leaves the tax as it is.
      if (valores[t] != nullptr && valores[t]->IsEmpty()) valores[t] = nullptr;
    }
    // Only a choice run skips an item with nothing to apply. Outside one, the item is still
    // written, back from its current row.
    if (std::all_of(valores.begin(), valores.end(), [](const db::Query* v) { return !v; }) &&
        escolhe) {
      ++progresso.itens_sem_alteracao;
      if (avanca) avanca();
      continue;
    }
    itens.Edit();
    // The fresh row, including the LIBERADO_*1 aliases computed by kItemAtual, overwrites every
    // matching field. This way the update writes current values rather than those read before the
    // run.
    for (int i = 0; i < atual.FieldCount(); ++i)
      if (db::Field* f = itens.FindField(atual.Fields(i).FieldName()))
        f->SetValue(atual.Fields(i).Value());
    for (Tax tax : kTaxes) {
      const int t = static_cast<int>(tax);
      if (valores[t] == nullptr) continue;
      itens.FieldByName(Profile(tax).id_field).SetAsFloat(alvo[t]);
      for (const RuleColumn& c : RuleColumns(tax))
        if (c.item_field != nullptr)
          itens.FieldByName(c.item_field).SetValue(valores[t]->FieldByName(c.name).Value());
    }
    itens.Post();
    // Post only fills the cache. Apply runs the modify statement for this record inside the open
    // invoice transaction.
    r.atualizacao->Apply(db::UpdateKind::Modify);
    ++progresso.itens_gravados;
    ++gravados_na_nota;
    if (avanca) avanca();
  }
  // The last invoice is closed here, since no later record from another invoice triggers it.
  if (ultima_nota > 0) fecha_nota();
}

std::map<std::int64_t, int> AbreItensReprocesso(db::Query& itens, db::UpdateSQL& atualizacao,
                                                const std::vector<std::int64_t>& ids) {
  itens.Close();
  itens.SetDatabaseName("Data_Base");
  itens.SetCachedUpdates(true);
  itens.SetUpdateObject(&atualizacao);
  atualizacao.ModifySQL.SetText(ItemEntradaUpdateSQL());
  // The ids are numbers of items already read, written as literals in
  // lists of at most a thousand (a bound list would need a parameter each).
  constexpr std::size_t kLista = 1000;
  std::string filtro;
  // 2500 ids give three IN lists, of 1000, 1000 and 500 ids, joined by "or".
  for (std::size_t i = 0; i < ids.size(); i += kLista) {
    std::string lista;
    for (std::size_t j = i; j < ids.size() && j < i + kLista; ++j)
      lista += (j == i ? "" : ",") + std::to_string(ids[j]);
    filtro += (filtro.empty() ? "" : "\n or ") + std::string("i.sequencial_item_entrada in (") +
              lista + ")";
  }
  // No ids gives a query that returns no rows and an empty map.
  if (filtro.empty()) filtro = "1 = 0";
  itens.SQL().SetText(
      "select nvl(i.liberado_valor_icms_nfe,0) liberado_valor_icms_nfe1,"
      " nvl(i.liberado_valor_ipi_nfe,0) liberado_valor_ipi_nfe1,"
      " nvl(i.liberado_valor_pis_nfe,0) liberado_valor_pis_nfe1,"
      " nvl(i.liberado_valor_cofins_nfe,0) liberado_valor_cofins_nfe1,"
      " nvl(i.liberado_valor_iss,0) liberado_valor_iss1, i.*,"
      " n.data_entrada, n.nota_entrada, n.serie\n"
      "from kovra_mat.item_entrada i\n"
      "inner join kovra_mat.nota_entrada n on n.sequencial_nota_entrada = i.sequencial_nota_entrada\n"
      "where " + filtro + "\n"
      "order by n.data_entrada, i.sequencial_nota_entrada, i.sequencial_item_entrada");
  itens.Open();
  std::map<std::int64_t, int> registros;
  for (itens.First(); !itens.Eof(); itens.Next())
    registros.emplace(itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsInteger(), itens.RecNo());
  return registros;
}

std::map<double, std::string> NotasEmPeriodoFechado(const std::set<double>& notas) {
  // The invoices in bound lists of a few hundred.
  constexpr std::size_t kLote = 500;
  std::map<double, std::string> fechadas;
  std::vector<double> lote;
  const auto consulta = [&] {
    if (lote.empty()) return;
    std::string lista;
    // Parameters are named :n0, :n1 and so on, and only within one batch. 1200 invoices run as
    // three queries of 500, 500 and 200.
    for (std::size_t i = 0; i < lote.size(); ++i)
      lista += (i == 0 ? ":n" : ", :n") + std::to_string(i);
    db::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "select n.sequencial_nota_entrada, p.ano, p.mes from kovra_mat.nota_entrada n\n"
        "inner join kovra_fis.periodo_contabil p on p.codigo_empresa = n.codigo_empresa\n"
        " and p.ano = extract(year from n.data_entrada)"
        " and p.mes = extract(month from n.data_entrada)\n"
        "where p.situacao = 'F' and n.sequencial_nota_entrada in (" + lista + ")");
    for (std::size_t i = 0; i < lote.size(); ++i)
      q.ParamByName("n" + std::to_string(i)).SetFloat(lote[i]);
    for (q.Open(); !q.Eof(); q.Next()) {
      const std::int64_t mes = q.FieldByName("MES").AsInteger();
      // Each invoice in a closed ('F') period maps to its month and year, with the month padded to
      // two digits: month 3 gives "03/" followed by the year.
      fechadas[q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()] =
          (mes < 10 ? "0" : "") + std::to_string(mes) + "/" +
          std::to_string(q.FieldByName("ANO").AsInteger());
    }
    lote.clear();
  };
  for (const double n : notas) {
    lote.push_back(n);
    if (lote.size() == kLote) consulta();
  }
  consulta();
  return fechadas;
}

// Reads each record's entry day, without time, and its invoice. It then reorders r.registros only,
// by day and then by invoice.
void OrdenaPorEntrada(ItensReprocesso& r) {
  db::Query& itens = *r.itens;
  struct Chave {
    double dia, nota;
    int registro;
  };
  std::vector<Chave> chaves;
  chaves.reserve(r.registros.size());
  for (const int registro : r.registros) {
    itens.SetRecNo(registro);
    chaves.push_back({itens.FieldByName("DATA_ENTRADA").AsDateTime().DateOnly().days,
                      itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), registro});
  }
  // The sort is stable, so records of the same day and invoice keep their previous relative order.
  std::stable_sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
    return a.dia != b.dia ? a.dia < b.dia : a.nota < b.nota;
  });
  for (std::size_t i = 0; i < chaves.size(); ++i) r.registros[i] = chaves[i].registro;
}

void DescartaConcluidos(ItensReprocesso& r, const ProgressoReprocesso& p) {
  // The count is capped at the list size, so a count larger than the list empties it instead of
  // erasing past its end.
  const std::size_t n = std::min(p.registros_concluidos, r.registros.size());
  r.registros.erase(r.registros.begin(), r.registros.begin() + static_cast<std::ptrdiff_t>(n));
}

namespace {

// The joins and condition of the items governed by a rule of `tax` whose
// validity excludes their entry date.
std::string ForaDaVigencia(Tax tax) {
  // An item is out of validity when its entry day is before the rule's start or after its end. The
  // start defaults to the configured activation date, and a null end never excludes. Items come in
  // entry date, invoice and item order.
  const std::string id = db::AsciiLower(Profile(tax).id_field);
  return "from kovra_mat.item_entrada i\n"
         "inner join kovra_mat.nota_entrada n on n.sequencial_nota_entrada = i.sequencial_nota_entrada\n"
         "inner join " + std::string(Profile(tax).table) + " p on p." + id + " = i." + id + "\n"
         "cross join kovra.config_kovra f\n"
         "where (trunc(n.data_entrada) < trunc(nvl(p.data_inicial, f.inicio_imposto_entrada_auto))\n"
         "or (p.data_final is not null and trunc(n.data_entrada) > trunc(p.data_final)))\n"
         "order by n.data_entrada, i.sequencial_nota_entrada, i.sequencial_item_entrada";
}

}  // namespace

std::vector<ItemForaDaVigencia> ItensForaDaVigencia(Tax tax) {
  const std::string id = db::AsciiLower(Profile(tax).id_field);
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select i.sequencial_item_entrada, i." + id + " regra, n.data_entrada\n" +
                  ForaDaVigencia(tax));
  std::vector<ItemForaDaVigencia> out;
  for (q.Open(); !q.Eof(); q.Next())
    out.push_back({q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(),
                   q.FieldByName("REGRA").AsFloat(), q.FieldByName("DATA_ENTRADA").AsDateTime()});
  return out;
}

Pendencias PendenciasDeReprocesso(Tax tax) {
  Pendencias out;
  for (const ItemForaDaVigencia& fora : ItensForaDaVigencia(tax)) {
    const std::optional<ItemLancado> item = LeItemLancado(static_cast<std::int64_t>(fora.item));
    const RegraAvaliada* cobre = nullptr;
    EscolhaImposto escolha;
    if (item) {
      escolha = ExplicaEscolha(tax, item->chave);
      cobre = escolha.Regra();
    }
    // An item that cannot be read, has no covering rule, or is covered by the rule it already has,
    // is only counted and not listed.
    if (cobre == nullptr || static_cast<double>(cobre->id) == fora.regra) {
      ++out.sem_regra;
      continue;
    }
    out.itens.push_back({fora.item, fora.regra, static_cast<double>(cobre->id)});
  }
  return out;
}

std::vector<ItemPendente> PendentesDaRegra(const Pendencias& pendentes, double regra) {
  std::vector<ItemPendente> out;
  // Keeps the items that either have this rule stored or would be covered by it.
  for (const ItemPendente& p : pendentes.itens)
    if (p.gravada == regra || p.cobre == regra) out.push_back(p);
  return out;
}

std::vector<GrupoPendente> AbreItensPendentes(Tax tax, const std::vector<ItemPendente>& pendentes,
                                              db::Query& itens, db::UpdateSQL& atualizacao) {
  itens.Close();
  itens.SetDatabaseName("Data_Base");
  itens.SQL().SetText(
      "select i.*, nvl(i.liberado_valor_icms_nfe,0) liberado_valor_icms_nfe1"
      ", nvl(i.liberado_valor_ipi_nfe,0) liberado_valor_ipi_nfe1"
      ", nvl(i.liberado_valor_pis_nfe,0) liberado_valor_pis_nfe1"
      ", nvl(i.liberado_valor_cofins_nfe,0) liberado_valor_cofins_nfe1"
      ", nvl(i.liberado_valor_iss,0) liberado_valor_iss1"
      ", n.data_entrada, n.nota_entrada, n.serie\n" +
      ForaDaVigencia(tax));
  itens.SetCachedUpdates(true);
  itens.SetUpdateObject(&atualizacao);
  atualizacao.ModifySQL.SetText(ItemEntradaUpdateSQL());
  itens.Open();
  std::vector<GrupoPendente> grupos;
  // Record numbers start at 1. Out-of-validity items that are missing from pendentes are skipped.
  // Groups are keyed by covering rule and appear in order of their first record.
  for (int registro = 1; registro <= itens.RecordCount(); ++registro) {
    itens.SetRecNo(registro);
    const double item = itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    const auto p = std::find_if(pendentes.begin(), pendentes.end(),
                                [item](const ItemPendente& x) { return x.item == item; });
    if (p == pendentes.end()) continue;
    auto g = std::find_if(grupos.begin(), grupos.end(),
                          [p](const GrupoPendente& x) { return x.cobre == p->cobre; });
    if (g == grupos.end()) g = grupos.insert(grupos.end(), GrupoPendente{p->cobre, {}});
    g->registros.push_back(registro);
  }
  return grupos;
}

}  // namespace taxrules
