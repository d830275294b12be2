/*
 * Explains which stored rule of a tax governs an item and why. LeRegrasDaChave reads the rules
 * that share the item's category and states, Avalia judges each one against the item's optional
 * keys and its entry day, and Escolhe sorts them into winners, rules that apply but are less
 * specific, and near misses. LeItemLancado loads a posted item with its key and the rule id it
 * stores for each tax, ConfereItem weighs that stored rule against today's choice, and
 * TextoSituacao puts the outcome in one sentence. Each read opens its own query on Data_Base, and
 * the activation date stands in for any missing start of validity.
 */
#include "taxrules/rule_explainer.h"

#include <algorithm>
#include <cmath>

#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/rule_schema.h"

namespace taxrules {
namespace {

// Only the four optional key columns are mapped, and any other column yields 0. An item value of 0
// comes back as nullopt, so it never equals a rule key that is given.
std::optional<std::int64_t> ValorItem(const ChaveItem& item, std::string_view coluna) {
  std::int64_t v = 0;
  if (coluna == "NATUREZA_ESTABELECIMENTO") v = item.natureza;
  else if (coluna == "ENQUADRAMENTO_ESTABELECIMENTO") v = item.enquadramento;
  else if (coluna == "ID_CLASSIFICACAO_FISCAL") v = item.ncm;
  else if (coluna == "ID_ENTIDADE") v = item.fornecedor;
  if (v == 0) return std::nullopt;
  return v;
}

// These are the names Motivo shows; any column not listed reads as "Chave".
const char* NomeChave(std::string_view coluna) {
  if (coluna == "SEQUENCIAL_CATEGORIA_ENTRADA") return "Categoria";
  if (coluna == "UF_ORIGEM") return "UF Origem";
  if (coluna == "UF_DESTINO") return "UF Destino";
  if (coluna == "NATUREZA_ESTABELECIMENTO") return "Natureza";
  if (coluna == "ENQUADRAMENTO_ESTABELECIMENTO") return "Enquadramento";
  if (coluna == "ID_CLASSIFICACAO_FISCAL") return "NCM";
  if (coluna == "ID_ENTIDADE") return "Fornecedor";
  return "Chave";
}

// Drops the time of day so that validity is compared by whole days only.
double Dia(const db::Variant& v) { return std::floor(v.AsDateTime().days); }

bool PorId(const RegraAvaliada& a, const RegraAvaliada& b) { return a.id < b.id; }

// The rule at the current record of `q`: its key (an optional key of null
// or 0 is open, the PIS/COFINS regime too), period and creation.
RegraAvaliada LeRegra(Tax tax, const db::Dataset& q) {
  RegraAvaliada r;
  r.id = q.FieldByName(Profile(tax).id_field).AsInteger();
  r.chave = ReadRuleKey(tax, q);
  r.inicio = q.FieldByName("DATA_INICIAL").Value();
  r.fim = q.FieldByName("DATA_FINAL").Value();
  r.criacao = q.FieldByName("DATA_CRIACAO").Value();
  return r;
}

std::string ColunasRegra(Tax tax) {
  std::string s = "p." + db::AsciiLower(Profile(tax).id_field);
  for (const RuleColumn* c : KeyColumns(tax)) s += ", p." + db::AsciiLower(c->name);
  return s + ", p.data_inicial, p.data_final, p.data_criacao";
}

}  // namespace

// Key differences come first, in KeyColumns order, then the period, all joined by "; ". For
// example, diferem {"ID_CLASSIFICACAO_FISCAL"} with fora_do_periodo set gives "NCM diferente; fora
// da vigência".
std::string RegraAvaliada::Motivo() const {
  std::string s;
  for (const std::string& c : diferem) s += (s.empty() ? "" : "; ") + std::string(NomeChave(c)) + " diferente";
  if (fora_do_periodo) s += (s.empty() ? "" : "; ") + std::string("fora da vigência");
  return s;
}

// The rule arrives by value and its derived fields are reset first, so judging a copy that was
// judged before does not pile up differences.
RegraAvaliada Avalia(const ChaveItem& item, RegraAvaliada r, const db::Variant& ativacao) {
  r.especificidade = 0;
  r.diferem.clear();
  for (const RuleColumn* c : KeyColumns(r.chave.tax)) {
    const std::string_view nome = c->name;
    // Optional gives a pointer only for optional columns. An open key (empty) is skipped and adds
    // nothing to the specificity.
    if (const std::optional<std::int64_t>* opcional = r.chave.Optional(nome)) {
      if (!opcional->has_value()) continue;
      ++r.especificidade;
      if (ValorItem(item, nome) != *opcional) r.diferem.emplace_back(nome);
    } else if (nome == "UF_ORIGEM") {
      if (r.chave.uf_origem != item.uf_origem) r.diferem.emplace_back(nome);
    } else if (nome == "UF_DESTINO") {
      if (r.chave.uf_destino != item.uf_destino) r.diferem.emplace_back(nome);
    } else if (r.chave.categoria != item.categoria) {
      r.diferem.emplace_back(nome);
    }
  }
  const double dia = std::floor(item.data.days);
  // With both the start and the activation date null, the rule has no lower bound.
  const db::Variant& inicio = r.inicio.IsNull() ? ativacao : r.inicio;
  // Both ends are inclusive: for an entry on day 100, a rule valid from day 100 to day 100
  // applies, and one that ends on day 99 does not.
  r.fora_do_periodo = (!inicio.IsNull() && dia < Dia(inicio)) || (!r.fim.IsNull() && dia > Dia(r.fim));
  return r;
}

EscolhaImposto Escolhe(Tax tax, const ChaveItem& item, const std::vector<RegraAvaliada>& regras,
                       const db::Variant& ativacao) {
  EscolhaImposto e;
  e.tax = tax;
  // Starting at -1 lets a rule with no optional keys given (specificity 0) still win.
  int melhor = -1;
  std::vector<RegraAvaliada> aplicam;
  for (const RegraAvaliada& original : regras) {
    RegraAvaliada r = Avalia(item, original, ativacao);
    if (r.Aplica()) {
      melhor = std::max(melhor, r.especificidade);
      aplicam.push_back(std::move(r));
    } else if (r.diferem.size() + (r.fora_do_periodo ? 1 : 0) == 1) {
      e.quase.push_back(std::move(r));
    }
  }
  // The split waits until the highest specificity is known. With applying rules of specificity 2,
  // 3 and 3, there are two winners (ambiguous) and one less specific rule.
  for (RegraAvaliada& r : aplicam)
    (r.especificidade == melhor ? e.vencedoras : e.menos_especificas).push_back(std::move(r));
  std::sort(e.vencedoras.begin(), e.vencedoras.end(), PorId);
  std::sort(e.menos_especificas.begin(), e.menos_especificas.end(), PorId);
  std::sort(e.quase.begin(), e.quase.end(), PorId);
  return e;
}

// When the configuration table has no row, the null returned leaves rules without a start
// unbounded.
db::Variant LeDataAtivacao() {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select inicio_imposto_entrada_auto from kovra.config_kovra");
  q.Open();
  return q.IsEmpty() ? db::Variant() : q.FieldByName("INICIO_IMPOSTO_ENTRADA_AUTO").Value();
}

std::vector<RegraAvaliada> LeRegrasDaChave(Tax tax, const ChaveItem& item, bool so_proximas) {
  RuleKey obrigatoria;
  obrigatoria.tax = tax;
  obrigatoria.categoria = item.categoria;
  obrigatoria.uf_origem = item.uf_origem;
  obrigatoria.uf_destino = item.uf_destino;
  BoundValues valores;
  // KeyConditions appends its bound values to `valores` and returns the mandatory-key conditions
  // on alias p.
  std::string onde = KeyConditions(valores, obrigatoria, "p");
  std::string sql = "select " + ColunasRegra(tax) + "\nfrom " + Profile(tax).table + " p\nwhere " + onde;
  if (so_proximas) {
    // A busy key holds tens of thousands of rules; only the rules the
    // choice can show come through: no two optional keys differ from the
    // item's (an open key, null or 0, never differs). Written without
    // functions or arithmetic, so the database judges each rule cheaply.
    std::vector<std::string> opcionais;
    std::vector<std::string> guias;
    for (const RuleColumn* c : KeyColumns(tax)) {
      const std::optional<std::int64_t>* chave = obrigatoria.Optional(c->name);
      if (chave == nullptr) continue;
      const std::string coluna = db::AsciiLower(c->name);
      // The item's value is bound as item_<column>, or 0 when the item has none, so "in (0,
      // :item_x)" then matches only open rule keys.
      valores.emplace_back("item_" + coluna,
                           static_cast<double>(ValorItem(item, c->name).value_or(0)));
      opcionais.push_back(coluna);
      // Comparing addresses tells which RuleKey member Optional returned, and with it whether the
      // column is the NCM or the supplier.
      if (chave == &obrigatoria.ncm || chave == &obrigatoria.fornecedor) guias.push_back(coluna);
    }
    const auto casa = [](const std::string& c) {
      return "p." + c + " is null or p." + c + " in (0, :item_" + c + ")";
    };
    // Requiring at least one match in every pair leaves at most one optional key differing. Three
    // optional columns add three conditions: (a,b), (a,c) and (b,c).
    for (std::size_t a = 0; a < opcionais.size(); ++a)
      for (std::size_t b = a + 1; b < opcionais.size(); ++b)
        onde += "\nand (" + casa(opcionais[a]) + " or " + casa(opcionais[b]) + ")";
    sql = "select " + ColunasRegra(tax) + "\nfrom " + Profile(tax).table + " p\nwhere " + onde;
    // In the second branch the first guide key must differ, so no row comes from both branches.
    // The same named parameters appear in both branches and are bound once.
    if (guias.size() == 2) {
      // With at most one key differing, the NCM or the supplier matches.
      // Each branch leads with one of them (an index by that key and the
      // category finds the few rules), the second leaving out the first's
      // rows, instead of every rule of the category being read.
      sql = sql + "\nand (" + casa(guias[0]) + ")\nunion all\n" + sql + "\nand (" + casa(guias[1]) +
            ")\nand p." + guias[0] + " is not null and p." + guias[0] + " not in (0, :item_" +
            guias[0] + ")";
    }
  }
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(sql);
  BindValues(q, valores);
  q.Open();
  std::vector<RegraAvaliada> regras;
  // Rows arrive in no set order; Escolhe sorts every list by id.
  for (q.First(); !q.Eof(); q.Next()) regras.push_back(LeRegra(tax, q));
  return regras;
}

EscolhaImposto ExplicaEscolha(Tax tax, const ChaveItem& item) {
  // Only rules close to the item are read here, which is enough because the choice shows only
  // rules that apply or miss by one thing.
  return Escolhe(tax, item, LeRegrasDaChave(tax, item, true), LeDataAtivacao());
}

std::optional<ItemLancado> LeItemLancado(std::int64_t item) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "select i.sequencial_item_entrada, i.sequencial_nota_entrada, n.nota_entrada, n.serie,"
      " i.codigo_material, m.nome, n.sequencial_categoria_entrada, fo.uf uf_origem,"
      " e.uf uf_destino, e.natureza_estabelecimento, e.enquadramento_estabelecimento,"
      " m.id_classificacao_fiscal, fo.id_entidade, n.data_entrada, n.data_criacao,"
      " i.id_parametro_imp_ent_icms, i.id_parametro_imp_ent_ipi, i.id_parametro_imp_ent_piscofins"
      "\nfrom kovra_mat.item_entrada i"
      "\ninner join kovra_mat.nota_entrada n"
      " on n.sequencial_nota_entrada = i.sequencial_nota_entrada\n" +
      ItemMaterialJoin("i", "m") +
      "\nleft outer join kovra_fis.empresa e on e.codigo_empresa = n.codigo_empresa"
      "\nleft outer join kovra_mat.fornecedor fo on fo.codigo_fornecedor = n.codigo_fornecedor"
      "\nwhere i.sequencial_item_entrada = :item");
  q.ParamByName("item").SetFloat(static_cast<double>(item));
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  // A null integer column reads as 0, which ChaveItem takes as "none".
  const auto inteiro = [&q](const char* campo) {
    const db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::int64_t{0} : f.AsInteger();
  };
  ItemLancado r;
  r.item = item;
  r.nota = inteiro("SEQUENCIAL_NOTA_ENTRADA");
  r.documento = q.FieldByName("NOTA_ENTRADA").AsString();
  // "/SERIE" is appended only when the invoice has a series.
  if (!q.FieldByName("SERIE").IsNull()) r.documento += "/" + q.FieldByName("SERIE").AsString();
  r.material = inteiro("CODIGO_MATERIAL");
  r.nome_material = q.FieldByName("NOME").AsString();
  r.chave.categoria = inteiro("SEQUENCIAL_CATEGORIA_ENTRADA");
  r.chave.uf_origem = q.FieldByName("UF_ORIGEM").AsString();
  r.chave.uf_destino = q.FieldByName("UF_DESTINO").AsString();
  r.chave.natureza = inteiro("NATUREZA_ESTABELECIMENTO");
  r.chave.enquadramento = inteiro("ENQUADRAMENTO_ESTABELECIMENTO");
  r.chave.ncm = inteiro("ID_CLASSIFICACAO_FISCAL");
  r.chave.fornecedor = inteiro("ID_ENTIDADE");
  // The time part is dropped, so only the entry day takes part in the choice.
  r.chave.data = q.FieldByName("DATA_ENTRADA").AsDateTime().DateOnly();
  r.lancamento = q.FieldByName("DATA_CRIACAO").Value();
  // Each tax's stored id sits at its Tax index, and a null id stays nullopt.
  for (Tax tax : kTaxes) {
    const db::Field& f = q.FieldByName(Profile(tax).id_field);
    if (!f.IsNull()) r.gravada[static_cast<int>(tax)] = f.AsInteger();
  }
  return r;
}

ConferenciaItem ConfereItem(Tax tax, const ItemLancado& item) {
  ConferenciaItem c;
  // The current choice is computed before any early return, so every outcome still carries it for
  // the message.
  c.agora = ExplicaEscolha(tax, item.chave);
  const std::optional<std::int64_t>& gravada = item.gravada[static_cast<int>(tax)];
  if (!gravada) {
    c.situacao = SituacaoItem::SemRegraGravada;
    return c;
  }
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select " + ColunasRegra(tax) + "\nfrom " + Profile(tax).table + " p\nwhere p." +
                  db::AsciiLower(Profile(tax).id_field) + " = :id");
  q.ParamByName("id").SetFloat(static_cast<double>(*gravada));
  q.Open();
  if (q.IsEmpty()) {
    c.situacao = SituacaoItem::RegraExcluida;
    return c;
  }
  // The stored rule is judged against the item's key and date as they stand now.
  c.gravada = Avalia(item.chave, LeRegra(tax, q), LeDataAtivacao());
  const RegraAvaliada& g = *c.gravada;
  const RegraAvaliada* agora = c.agora.Regra();
  // The order of these checks matters: identity comes first, and a key difference is reported
  // ahead of a period problem.
  if (agora && agora->id == g.id) {
    c.situacao = SituacaoItem::Confere;
  } else if (!g.diferem.empty()) {
    c.situacao = SituacaoItem::ChaveAlterada;
  } else if (g.fora_do_periodo) {
    // The stored rule's key differs in nothing here, so sharing its four optional keys with some
    // winner marks that winner as a later version of the same key.
    const bool mesma_chave = std::any_of(
        c.agora.vencedoras.begin(), c.agora.vencedoras.end(), [&g](const RegraAvaliada& v) {
          return v.chave.natureza == g.chave.natureza &&
                 v.chave.enquadramento == g.chave.enquadramento && v.chave.ncm == g.chave.ncm &&
                 v.chave.fornecedor == g.chave.fornecedor;
        });
    c.situacao = mesma_chave ? SituacaoItem::VersaoPosterior : SituacaoItem::RegraEncerrada;
  } else if (c.agora.Ambigua()) {
    c.situacao = SituacaoItem::Ambigua;
  } else {
    // The stored rule still applies, so the winner is more specific.
    c.situacao = SituacaoItem::RegraAdicionada;
  }
  return c;
}

std::string TextoSituacao(const ConferenciaItem& c) {
  const auto id = [](std::int64_t v) { return std::to_string(v); };
  const RegraAvaliada* agora = c.agora.Regra();
  const std::string depois =
      agora ? " Hoje se aplica a regra " + id(agora->id) + "."
            : c.agora.Ambigua() ? " Hoje mais de uma regra se aplica."
                                : " Hoje nenhuma regra se aplica.";
  // Stays empty when no stored rule was read, which happens only in the cases that do not print
  // it.
  const std::string g = c.gravada ? id(c.gravada->id) : std::string();
  switch (c.situacao) {
    case SituacaoItem::Confere:
      return "A regra gravada no item (" + g + ") é a que se aplica.";
    case SituacaoItem::SemRegraGravada:
      return "O item não tem regra gravada." + depois;
    case SituacaoItem::RegraExcluida:
      return "A regra gravada no item foi excluída." + depois;
    case SituacaoItem::ChaveAlterada:
      return "A regra gravada no item (" + g + ") não corresponde mais ao item: " +
             c.gravada->Motivo() + "." + depois;
    case SituacaoItem::VersaoPosterior:
      return "A regra gravada no item (" + g +
             ") foi encerrada e uma versão posterior a substitui." + depois;
    case SituacaoItem::RegraEncerrada:
      return "A regra gravada no item (" + g + ") não vale mais na data de entrada." + depois;
    case SituacaoItem::RegraAdicionada:
      return "A regra gravada no item (" + g + ") ainda se aplica, mas uma regra mais específica"
             " foi cadastrada." + depois;
    case SituacaoItem::Ambigua:
      return "A regra gravada no item (" + g + ") se aplica, mas não é a única." + depois;
  }
  // Reached only by a value outside the enum's listed cases.
  return {};
}

}  // namespace taxrules
