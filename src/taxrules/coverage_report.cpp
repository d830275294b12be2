#include "taxrules/coverage_report.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/query.h"
#include "taxrules/rule_schema.h"

namespace taxrules {
namespace {

using Chave = std::tuple<std::int64_t, std::string, std::string, std::int64_t, std::int64_t,
                         std::int64_t, std::int64_t>;

Chave DaChave(const ChaveItem& k) {
  return {k.categoria, k.uf_origem, k.uf_destino, k.natureza, k.enquadramento, k.ncm,
          k.fornecedor};
}

struct ItemLido {
  std::int64_t item, nota;
  std::string documento;
  ChaveItem chave;
  std::optional<std::int64_t> gravada[3];
};

std::vector<ItemLido> LeItens(const FiltroCobertura& f) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "select i.sequencial_item_entrada, i.sequencial_nota_entrada, n.nota_entrada, n.serie,"
      " n.sequencial_categoria_entrada, fo.uf uf_origem, e.uf uf_destino,"
      " e.natureza_estabelecimento, e.enquadramento_estabelecimento, m.id_classificacao_fiscal,"
      " fo.id_entidade, n.data_entrada, i.id_parametro_imp_ent_icms, i.id_parametro_imp_ent_ipi,"
      " i.id_parametro_imp_ent_piscofins"
      "\nfrom kovra_mat.nota_entrada n"
      "\ninner join kovra_mat.item_entrada i on i.sequencial_nota_entrada = n.sequencial_nota_entrada\n" +
      ItemMaterialJoin("i", "m") +
      "\nleft outer join kovra_fis.empresa e on e.codigo_empresa = n.codigo_empresa"
      "\nleft outer join kovra_mat.fornecedor fo on fo.codigo_fornecedor = n.codigo_fornecedor"
      "\nwhere n.codigo_empresa = :empresa and n.data_entrada >= :de and n.data_entrada < :ate"
      "\norder by i.sequencial_item_entrada");
  q.ParamByName("empresa").SetFloat(static_cast<double>(f.empresa));
  q.ParamByName("de").SetDate(f.de.DateOnly());
  q.ParamByName("ate").SetDate(db::DateTime(f.ate.DateOnly().days + 1));
  q.Open();
  std::vector<ItemLido> itens;
  const auto inteiro = [&q](const char* campo) {
    const db::Field& c = q.FieldByName(campo);
    return c.IsNull() ? std::int64_t{0} : c.AsInteger();
  };
  for (q.First(); !q.Eof(); q.Next()) {
    ItemLido it;
    it.item = inteiro("SEQUENCIAL_ITEM_ENTRADA");
    it.nota = inteiro("SEQUENCIAL_NOTA_ENTRADA");
    it.documento = q.FieldByName("NOTA_ENTRADA").AsString();
    if (!q.FieldByName("SERIE").IsNull()) it.documento += "/" + q.FieldByName("SERIE").AsString();
    it.chave.categoria = inteiro("SEQUENCIAL_CATEGORIA_ENTRADA");
    it.chave.uf_origem = q.FieldByName("UF_ORIGEM").AsString();
    it.chave.uf_destino = q.FieldByName("UF_DESTINO").AsString();
    it.chave.natureza = inteiro("NATUREZA_ESTABELECIMENTO");
    it.chave.enquadramento = inteiro("ENQUADRAMENTO_ESTABELECIMENTO");
    it.chave.ncm = inteiro("ID_CLASSIFICACAO_FISCAL");
    it.chave.fornecedor = inteiro("ID_ENTIDADE");
    it.chave.data = q.FieldByName("DATA_ENTRADA").AsDateTime().DateOnly();
    for (Tax tax : kTaxes) {
      const db::Field& g = q.FieldByName(Profile(tax).id_field);
      if (!g.IsNull()) it.gravada[static_cast<int>(tax)] = g.AsInteger();
    }
    itens.push_back(std::move(it));
  }
  return itens;
}

std::vector<std::int64_t> Ids(const std::vector<RegraAvaliada>& regras) {
  std::vector<std::int64_t> ids;
  for (const RegraAvaliada& r : regras) ids.push_back(r.id);
  return ids;
}

LinhaCobertura Linha(Tax tax, Cobertura tipo, const ChaveItem& chave) {
  LinhaCobertura l;
  l.tax = tax;
  l.tipo = tipo;
  l.chave = chave;
  return l;
}

std::string Csv(std::string s) {
  if (s.find_first_of(";\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

const char* NomeCobertura(Cobertura c) {
  switch (c) {
    case Cobertura::SemRegra: return "Sem regra";
    case Cobertura::Ambigua: return "Ambígua";
    case Cobertura::ForaDaVigencia: return "Regra fora da vigência";
    case Cobertura::Divergente: return "Regra gravada diferente da atual";
  }
  return "";
}

int RelatorioCobertura::Conta(Tax tax, Cobertura tipo) const {
  return static_cast<int>(std::count_if(linhas.begin(), linhas.end(), [&](const LinhaCobertura& l) {
    return l.tax == tax && l.tipo == tipo;
  }));
}

RelatorioCobertura CalculaCobertura(const FiltroCobertura& filtro,
                                    const std::function<bool(int, int)>& progresso) {
  RelatorioCobertura r;
  const std::vector<ItemLido> itens = LeItens(filtro);
  const int total = static_cast<int>(itens.size());
  const db::Variant ativacao = LeDataAtivacao();
  // Keys (a) and (b) are listed once, with their item count.
  std::map<std::pair<int, Chave>, std::size_t> chaves;
  for (Tax tax : kTaxes) {
    // The rules of one required key are read once; the choice of one key is
    // the same for every item of one day.
    std::map<std::tuple<std::int64_t, std::string, std::string>, std::vector<RegraAvaliada>> regras;
    std::map<std::pair<Chave, double>, EscolhaImposto> escolhas;
    for (int n = 0; n < total; ++n) {
      if (progresso && n % 256 == 0 &&
          !progresso(static_cast<int>(tax) * total + n, 3 * total))
        return r;
      const ItemLido& it = itens[static_cast<std::size_t>(n)];
      const auto cache = std::make_pair(DaChave(it.chave), it.chave.data.days);
      auto e = escolhas.find(cache);
      if (e == escolhas.end()) {
        const auto obrigatoria = std::make_tuple(it.chave.categoria, it.chave.uf_origem,
                                                 it.chave.uf_destino);
        auto lidas = regras.find(obrigatoria);
        if (lidas == regras.end())
          lidas = regras.emplace(obrigatoria, LeRegrasDaChave(tax, it.chave)).first;
        e = escolhas.emplace(cache, Escolhe(tax, it.chave, lidas->second, ativacao)).first;
      }
      const EscolhaImposto& escolha = e->second;
      const std::optional<std::int64_t>& gravada = it.gravada[static_cast<int>(tax)];
      if (escolha.vencedoras.empty() || escolha.Ambigua()) {
        const Cobertura tipo = escolha.Ambigua() ? Cobertura::Ambigua : Cobertura::SemRegra;
        const auto chave = std::make_pair(static_cast<int>(tax) * 4 + static_cast<int>(tipo),
                                          DaChave(it.chave));
        auto c = chaves.find(chave);
        if (c != chaves.end()) {
          ++r.linhas[c->second].itens;
        } else {
          LinhaCobertura l = Linha(tax, tipo, it.chave);
          l.agora = Ids(escolha.vencedoras);
          chaves.emplace(chave, r.linhas.size());
          r.linhas.push_back(std::move(l));
        }
      }
      if (!gravada) continue;
      const auto linha = [&](Cobertura tipo) {
        LinhaCobertura l = Linha(tax, tipo, it.chave);
        l.item = it.item;
        l.nota = it.nota;
        l.documento = it.documento;
        l.gravada = gravada;
        l.agora = Ids(escolha.vencedoras);
        r.linhas.push_back(std::move(l));
      };
      // (c): judged on the stored rule itself; rules that still apply or
      // nearly apply are already at hand.
      const auto achada = [&](const std::vector<RegraAvaliada>& v) {
        return std::find_if(v.begin(), v.end(), [&](const RegraAvaliada& x) { return x.id == *gravada; }) != v.end();
      };
      bool fora = false;
      if (!achada(escolha.vencedoras) && !achada(escolha.menos_especificas)) {
        ItemLancado lancado;
        lancado.item = it.item;
        lancado.chave = it.chave;
        lancado.gravada[static_cast<int>(tax)] = gravada;
        const ConferenciaItem c = ConfereItem(tax, lancado);
        fora = c.gravada && c.gravada->fora_do_periodo;
      }
      if (fora) linha(Cobertura::ForaDaVigencia);
      if (escolha.Regra() && escolha.Regra()->id != *gravada) linha(Cobertura::Divergente);
    }
  }
  if (progresso) progresso(3 * total, 3 * total);
  r.itens = total;
  std::map<std::int64_t, std::string> ncms;
  for (LinhaCobertura& l : r.linhas) {
    if (!l.chave.ncm) continue;
    auto it = ncms.find(l.chave.ncm);
    if (it == ncms.end())
      it = ncms.emplace(l.chave.ncm,
                        BuscaValorCampo("kovra_fis.classificacao_fiscal", "codigo_ncm",
                                        "id_classificacao_fiscal", "", db::Variant(l.chave.ncm))
                            .AsString())
               .first;
    l.codigo_ncm = it->second;
  }
  std::stable_sort(r.linhas.begin(), r.linhas.end(), [](const LinhaCobertura& a, const LinhaCobertura& b) {
    return std::make_tuple(static_cast<int>(a.tax), static_cast<int>(a.tipo), a.item) <
           std::make_tuple(static_cast<int>(b.tax), static_cast<int>(b.tipo), b.item);
  });
  return r;
}

std::string CoberturaCsv(const RelatorioCobertura& rel) {
  std::string s =
      "Imposto;Situação;Categoria;UF Origem;UF Destino;Natureza;Enquadramento;NCM;Fornecedor;"
      "Itens;Item;Nota;Data Entrada;Regra Gravada;Regras Atuais\n";
  const auto num = [](std::int64_t v) { return v ? std::to_string(v) : std::string(); };
  for (const LinhaCobertura& l : rel.linhas) {
    std::string agora;
    for (std::int64_t id : l.agora) agora += (agora.empty() ? "" : " ") + std::to_string(id);
    s += std::string(l.tax == Tax::PISCOFINS ? "PIS/COFINS" : Profile(l.tax).suffix) + ";" +
         Csv(NomeCobertura(l.tipo)) + ";" + num(l.chave.categoria) + ";" + Csv(l.chave.uf_origem) +
         ";" + Csv(l.chave.uf_destino) + ";" + num(l.chave.natureza) + ";" +
         num(l.chave.enquadramento) + ";" + Csv(l.codigo_ncm) + ";" + num(l.chave.fornecedor) + ";" +
         std::to_string(l.itens) + ";" + num(l.item) + ";" + Csv(l.documento) + ";" +
         (l.item ? db::Variant(l.chave.data).AsString() : std::string()) + ";" +
         (l.gravada ? std::to_string(*l.gravada) : std::string()) + ";" + agora + "\n";
  }
  return s;
}

}  // namespace taxrules
