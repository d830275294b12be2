#include "taxrules/coverage_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/query.h"
#include "taxrules/rule_schema.h"

namespace taxrules {
namespace {

// A key without a rule or with several, with its tax and kind, as one text.
std::string TextoChave(int tipo, const ChaveItem& k) {
  std::string s;
  s.reserve(64);
  for (const std::int64_t v : {static_cast<std::int64_t>(tipo), k.categoria, k.natureza,
                               k.enquadramento, k.ncm, k.fornecedor})
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
  return s + k.uf_origem + "|" + k.uf_destino;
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
  itens.reserve(static_cast<std::size_t>(q.RecordCount()));
  // The fields are looked up once, not on every row.
  const db::Field &f_item = q.FieldByName("SEQUENCIAL_ITEM_ENTRADA"),
                  &f_nota = q.FieldByName("SEQUENCIAL_NOTA_ENTRADA"),
                  &f_documento = q.FieldByName("NOTA_ENTRADA"), &f_serie = q.FieldByName("SERIE"),
                  &f_categoria = q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA"),
                  &f_uf_origem = q.FieldByName("UF_ORIGEM"),
                  &f_uf_destino = q.FieldByName("UF_DESTINO"),
                  &f_natureza = q.FieldByName("NATUREZA_ESTABELECIMENTO"),
                  &f_enquadramento = q.FieldByName("ENQUADRAMENTO_ESTABELECIMENTO"),
                  &f_ncm = q.FieldByName("ID_CLASSIFICACAO_FISCAL"),
                  &f_fornecedor = q.FieldByName("ID_ENTIDADE"),
                  &f_data = q.FieldByName("DATA_ENTRADA");
  const db::Field* f_gravada[3];
  for (Tax tax : kTaxes) f_gravada[static_cast<int>(tax)] = &q.FieldByName(Profile(tax).id_field);
  const auto inteiro = [](const db::Field& c) {
    return c.IsNull() ? std::int64_t{0} : c.AsInteger();
  };
  for (q.First(); !q.Eof(); q.Next()) {
    ItemLido it;
    it.item = inteiro(f_item);
    it.nota = inteiro(f_nota);
    it.documento = f_documento.AsString();
    if (!f_serie.IsNull()) it.documento += "/" + f_serie.AsString();
    it.chave.categoria = inteiro(f_categoria);
    it.chave.uf_origem = f_uf_origem.AsString();
    it.chave.uf_destino = f_uf_destino.AsString();
    it.chave.natureza = inteiro(f_natureza);
    it.chave.enquadramento = inteiro(f_enquadramento);
    it.chave.ncm = inteiro(f_ncm);
    it.chave.fornecedor = inteiro(f_fornecedor);
    it.chave.data = f_data.AsDateTime().DateOnly();
    for (int t = 0; t < 3; ++t)
      if (!f_gravada[t]->IsNull()) it.gravada[t] = f_gravada[t]->AsInteger();
    itens.push_back(std::move(it));
  }
  return itens;
}

// The rules of one required key, found by the optional keys they give: for
// an item only the combinations of its own optional values (each given or
// open) can apply, a handful of look-ups instead of judging every rule of
// the key. Chooses as Escolhe does (period, most optional keys given, a tie
// is an ambiguity) without the near misses the report does not show.
class IndiceChave {
 public:
  IndiceChave(Tax tax, std::vector<RegraAvaliada> regras, const db::Variant& ativacao)
      : regras_(std::move(regras)) {
    for (const RuleColumn* c : KeyColumns(tax))
      if (RuleKey{}.Optional(c->name) != nullptr) opcionais_.push_back(c->name);
    const double ativ = ativacao.IsNull() ? -1e18 : std::floor(ativacao.AsDateTime().days);
    for (std::size_t i = 0; i < regras_.size(); ++i) {
      const RegraAvaliada& r = regras_[i];
      Padrao p;
      for (std::size_t k = 0; k < opcionais_.size(); ++k)
        if (const std::optional<std::int64_t>& v = *r.chave.Optional(opcionais_[k]); v) {
          p.mascara |= 1u << k;
          p.valores[k] = *v;
        }
      por_padrao_[p].push_back(i);
      por_id_.emplace(r.id, i);
      inicio_.push_back(r.inicio.IsNull() ? ativ : std::floor(r.inicio.AsDateTime().days));
      fim_.push_back(r.fim.IsNull() ? 1e18 : std::floor(r.fim.AsDateTime().days));
    }
  }

  // The winners for the item (ids ascending).
  std::vector<std::int64_t> Vencedoras(const ChaveItem& item) const {
    std::array<std::int64_t, 4> valores{};
    unsigned presentes = 0;
    for (std::size_t k = 0; k < opcionais_.size(); ++k) {
      valores[k] = ValorItem(item, opcionais_[k]);
      if (valores[k] != 0) presentes |= 1u << k;
    }
    const double dia = std::floor(item.data.days);
    std::vector<std::int64_t> vencedoras;
    int melhor = -1;
    // Every subset of the item's present keys, given with its values.
    for (unsigned m = presentes;; m = (m - 1) & presentes) {
      Padrao p;
      p.mascara = m;
      for (std::size_t k = 0; k < opcionais_.size(); ++k)
        if (m & (1u << k)) p.valores[k] = valores[k];
      const int bits = __builtin_popcount(m);
      if (bits >= melhor)
        if (const auto achadas = por_padrao_.find(p); achadas != por_padrao_.end())
          for (const std::size_t i : achadas->second) {
            if (dia < inicio_[i] || dia > fim_[i]) continue;
            if (bits > melhor) {
              melhor = bits;
              vencedoras.clear();
            }
            vencedoras.push_back(regras_[i].id);
          }
      if (m == 0) break;
    }
    std::sort(vencedoras.begin(), vencedoras.end());
    return vencedoras;
  }

  // Whether rule `id` is of this key; if so, whether its validity excludes
  // the item's day.
  std::optional<bool> ForaDaVigencia(std::int64_t id, const ChaveItem& item) const {
    const auto it = por_id_.find(id);
    if (it == por_id_.end()) return std::nullopt;
    const double dia = std::floor(item.data.days);
    return dia < inicio_[it->second] || dia > fim_[it->second];
  }

 private:
  struct Padrao {
    unsigned mascara = 0;
    std::array<std::int64_t, 4> valores{};
    bool operator==(const Padrao& o) const { return mascara == o.mascara && valores == o.valores; }
  };
  struct HashPadrao {
    std::size_t operator()(const Padrao& p) const {
      std::uint64_t h = p.mascara * 0x9E3779B97F4A7C15ull;
      for (const std::int64_t v : p.valores)
        h = (h ^ static_cast<std::uint64_t>(v)) * 0xBF58476D1CE4E5B9ull;
      return static_cast<std::size_t>(h ^ (h >> 31));
    }
  };
  static std::int64_t ValorItem(const ChaveItem& item, std::string_view coluna) {
    if (coluna == "NATUREZA_ESTABELECIMENTO") return item.natureza;
    if (coluna == "ENQUADRAMENTO_ESTABELECIMENTO") return item.enquadramento;
    if (coluna == "ID_CLASSIFICACAO_FISCAL") return item.ncm;
    return item.fornecedor;
  }

  std::vector<RegraAvaliada> regras_;
  std::vector<std::string_view> opcionais_;
  std::unordered_map<Padrao, std::vector<std::size_t>, HashPadrao> por_padrao_;
  std::unordered_map<std::int64_t, std::size_t> por_id_;
  std::vector<double> inicio_, fim_;
};

// The rules of an item's required key are read once per key: the UFs are
// part of it for ICMS only.
std::string ChaveObrigatoria(Tax tax, const ChaveItem& k) {
  std::string s = std::to_string(k.categoria);
  if (tax == Tax::ICMS) s += "|" + k.uf_origem + "|" + k.uf_destino;
  return s;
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
  // Keys without a rule or with several are listed once, with their item count.
  std::unordered_map<std::string, std::size_t> chaves;
  // Per item, the states met in any tax (a bit per Cobertura).
  std::vector<unsigned> estados(itens.size(), 0);
  for (Tax tax : kTaxes) {
    std::unordered_map<std::string, std::unique_ptr<IndiceChave>> indices;
    for (int n = 0; n < total; ++n) {
      if (progresso && n % 256 == 0 &&
          !progresso(static_cast<int>(tax) * total + n, 3 * total))
        return r;
      const ItemLido& it = itens[static_cast<std::size_t>(n)];
      std::unique_ptr<IndiceChave>& indice = indices[ChaveObrigatoria(tax, it.chave)];
      if (!indice)
        indice = std::make_unique<IndiceChave>(tax, LeRegrasDaChave(tax, it.chave), ativacao);
      const std::vector<std::int64_t> agora = indice->Vencedoras(it.chave);
      const std::optional<std::int64_t>& gravada = it.gravada[static_cast<int>(tax)];
      if (agora.size() != 1) {
        const Cobertura tipo = agora.empty() ? Cobertura::SemRegra : Cobertura::Ambigua;
        estados[static_cast<std::size_t>(n)] |= 1u << static_cast<int>(tipo);
        const std::string chave = TextoChave(static_cast<int>(tax) * 4 + static_cast<int>(tipo),
                                             it.chave);
        auto c = chaves.find(chave);
        if (c != chaves.end()) {
          ++r.linhas[c->second].itens;
        } else {
          LinhaCobertura l = Linha(tax, tipo, it.chave);
          l.agora = agora;
          chaves.emplace(chave, r.linhas.size());
          r.linhas.push_back(std::move(l));
        }
      }
      if (!gravada) continue;
      const auto linha = [&](Cobertura tipo) {
        estados[static_cast<std::size_t>(n)] |= 1u << static_cast<int>(tipo);
        LinhaCobertura l = Linha(tax, tipo, it.chave);
        l.item = it.item;
        l.nota = it.nota;
        l.documento = it.documento;
        l.gravada = gravada;
        l.agora = agora;
        r.linhas.push_back(std::move(l));
      };
      // Out of validity: judged on the stored rule itself, at hand when it is of the
      // item's required key; one that is not (its key changed since) is
      // read on its own.
      std::optional<bool> fora = indice->ForaDaVigencia(*gravada, it.chave);
      if (!fora) {
        ItemLancado lancado;
        lancado.item = it.item;
        lancado.chave = it.chave;
        lancado.gravada[static_cast<int>(tax)] = gravada;
        const ConferenciaItem c = ConfereItem(tax, lancado);
        fora = c.gravada && c.gravada->fora_do_periodo;
      }
      if (*fora) linha(Cobertura::ForaDaVigencia);
      if (agora.size() == 1 && agora.front() != *gravada) linha(Cobertura::Divergente);
    }
  }
  if (progresso) progresso(3 * total, 3 * total);
  r.itens = total;
  for (std::size_t n = 0; n < itens.size(); ++n) {
    int estado = 0;
    for (Cobertura c : kCoberturas)
      if (estados[n] & (1u << static_cast<int>(c))) {
        estado = 1 + static_cast<int>(c);
        break;
      }
    ++r.por_categoria.try_emplace(itens[n].chave.categoria, std::array<int, 5>{})
          .first->second[static_cast<std::size_t>(estado)];
  }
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

ReprocessoCobertura ItensParaReprocessar(const RelatorioCobertura& rel) {
  ReprocessoCobertura r;
  for (const LinhaCobertura& l : rel.linhas) {
    if (l.item == 0 ||
        (l.tipo != Cobertura::ForaDaVigencia && l.tipo != Cobertura::Divergente))
      continue;
    if (l.agora.size() != 1) {
      ++r.sem_regra_unica;
      continue;
    }
    std::array<double, 3>& regras = r.itens.try_emplace(l.item, std::array<double, 3>{}).first->second;
    regras[static_cast<int>(l.tax)] = static_cast<double>(l.agora.front());
  }
  return r;
}

}  // namespace taxrules
