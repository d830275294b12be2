#include "taxrules/coverage_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <iterator>
#include <unordered_map>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/rule_schema.h"

namespace taxrules {
namespace {

// A key without a rule or with several, with its tax and kind: hashed as
// it is, without building a text per item.
struct ChaveLinha {
  int tipo;
  const ChaveItem* k;
  bool operator==(const ChaveLinha& o) const {
    return tipo == o.tipo && k->categoria == o.k->categoria && k->natureza == o.k->natureza &&
           k->enquadramento == o.k->enquadramento && k->ncm == o.k->ncm &&
           k->fornecedor == o.k->fornecedor && k->uf_origem == o.k->uf_origem &&
           k->uf_destino == o.k->uf_destino;
  }
};
struct HashChaveLinha {
  std::size_t operator()(const ChaveLinha& c) const {
    std::uint64_t h = static_cast<std::uint64_t>(c.tipo) * 0x9E3779B97F4A7C15ull;
    for (const std::int64_t v :
         {c.k->categoria, c.k->natureza, c.k->enquadramento, c.k->ncm, c.k->fornecedor})
      h = (h ^ static_cast<std::uint64_t>(v)) * 0xBF58476D1CE4E5B9ull;
    h ^= std::hash<std::string_view>{}(c.k->uf_origem) * 31 +
         std::hash<std::string_view>{}(c.k->uf_destino);
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

struct ItemLido {
  std::int64_t item, nota;
  std::string documento;
  ChaveItem chave;
  std::optional<std::int64_t> gravada[3];
};

// The columns the choice needs, in the order of the statement.
enum Coluna {
  cItem, cNota, cDocumento, cSerie, cCategoria, cUfOrigem, cUfDestino, cNatureza,
  cEnquadramento, cNcm, cFornecedor, cData, cGravada, kColunas = cGravada + 3
};

// The rows go straight into the items, without the dataset's copy of every
// value: a company may post hundreds of thousands of items.
class LeitorItens : public db::RowSink {
 public:
  explicit LeitorItens(std::vector<ItemLido>& itens) : itens_(itens) {}
  void BeginColumns(const std::vector<db::ColumnDesc>&) override {}
  void BeginRow() override {
    for (db::Variant& v : valores_) v = db::Variant();
  }
  void Null(int) override {}
  void Integer(int c, std::int64_t v) override { valores_[static_cast<std::size_t>(c)] = v; }
  void Float(int c, double v) override { valores_[static_cast<std::size_t>(c)] = v; }
  void Text(int c, std::string_view v) override {
    valores_[static_cast<std::size_t>(c)] = std::string(v);
  }
  void Date(int c, db::DateTime v) override { valores_[static_cast<std::size_t>(c)] = v; }
  void EndRow() override {
    const auto inteiro = [this](int c) {
      const db::Variant& v = valores_[static_cast<std::size_t>(c)];
      return v.IsNull() ? std::int64_t{0} : v.AsInteger();
    };
    const auto texto = [this](int c) { return valores_[static_cast<std::size_t>(c)].AsString(); };
    ItemLido& it = itens_.emplace_back();
    it.item = inteiro(cItem);
    it.nota = inteiro(cNota);
    it.documento = texto(cDocumento);
    if (!valores_[cSerie].IsNull()) it.documento += "/" + texto(cSerie);
    it.chave.categoria = inteiro(cCategoria);
    it.chave.uf_origem = texto(cUfOrigem);
    it.chave.uf_destino = texto(cUfDestino);
    it.chave.natureza = inteiro(cNatureza);
    it.chave.enquadramento = inteiro(cEnquadramento);
    it.chave.ncm = inteiro(cNcm);
    it.chave.fornecedor = inteiro(cFornecedor);
    it.chave.data = valores_[cData].AsDateTime().DateOnly();
    for (int t = 0; t < 3; ++t)
      if (!valores_[static_cast<std::size_t>(cGravada + t)].IsNull())
        it.gravada[t] = inteiro(cGravada + t);
  }

 private:
  std::vector<ItemLido>& itens_;
  std::array<db::Variant, kColunas> valores_;
};

std::vector<ItemLido> LeItens(const FiltroCobertura& f) {
  db::Connection* conexao = db::Connection::Find("Data_Base");
  if (!conexao) throw db::DatabaseError("Database 'Data_Base' not found");
  conexao->EnsureConnected();
  // The order of the columns is that of Coluna.
  const std::string sql =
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
      "\nwhere n.codigo_empresa = :empresa and n.data_entrada >= :de and n.data_entrada < :ate";
  db::Params p;
  p.Add("empresa").SetFloat(static_cast<double>(f.empresa));
  p.Add("de").SetDate(f.de.DateOnly());
  p.Add("ate").SetDate(db::DateTime(f.ate.DateOnly().days + 1));
  std::vector<ItemLido> itens;
  LeitorItens leitor(itens);
  conexao->Execute(sql, p, &leitor);
  // Sorted here rather than by the database (cheaper than its sort of whole
  // rows), by item number and position, then moved once.
  std::vector<std::pair<std::int64_t, std::size_t>> ordem(itens.size());
  for (std::size_t n = 0; n < itens.size(); ++n) ordem[n] = {itens[n].item, n};
  std::sort(ordem.begin(), ordem.end());
  std::vector<ItemLido> ordenados;
  ordenados.reserve(itens.size());
  for (const auto& [item, n] : ordem) ordenados.push_back(std::move(itens[n]));
  return ordenados;
}

// What the choice needs of a rule: its id, the optional keys it gives (in
// KeyColumns order; 0 or null is open, as ReadRuleKey reads them) and its
// period in days.
struct RegraLeve {
  std::int64_t id = 0;
  std::array<std::int64_t, 4> opcionais{};
  db::Variant inicio, fim;
};

// Reads the rules of a required key straight from the driver: only the
// columns of the choice, which the key index holds, so no rule row is read
// and no dataset is filled.
class LeitorRegras : public db::RowSink {
 public:
  LeitorRegras(std::vector<RegraLeve>& regras, std::size_t opcionais)
      : regras_(regras), opcionais_(opcionais) {}
  void BeginColumns(const std::vector<db::ColumnDesc>&) override {}
  void BeginRow() override { regras_.emplace_back(); }
  void Null(int) override {}
  void Integer(int c, std::int64_t v) override { Numero(c, v); }
  void Float(int c, double v) override { Numero(c, static_cast<std::int64_t>(std::llround(v))); }
  void Text(int c, std::string_view v) override { Data(c, db::Variant(std::string(v))); }
  void Date(int c, db::DateTime v) override { Data(c, db::Variant(v)); }
  void EndRow() override {}

 private:
  void Numero(int c, std::int64_t v) {
    RegraLeve& r = regras_.back();
    if (c == 0) r.id = v;
    else if (static_cast<std::size_t>(c) <= opcionais_) r.opcionais[static_cast<std::size_t>(c - 1)] = v;
  }
  void Data(int c, db::Variant v) {
    RegraLeve& r = regras_.back();
    if (static_cast<std::size_t>(c) == opcionais_ + 1) r.inicio = std::move(v);
    else if (static_cast<std::size_t>(c) == opcionais_ + 2) r.fim = std::move(v);
  }
  std::vector<RegraLeve>& regras_;
  std::size_t opcionais_;
};

// The optional key columns of a tax, in KeyColumns order.
std::vector<std::string_view> Opcionais(Tax tax) {
  std::vector<std::string_view> nomes;
  for (const RuleColumn* c : KeyColumns(tax))
    if (RuleKey{}.Optional(c->name) != nullptr) nomes.emplace_back(c->name);
  return nomes;
}

std::vector<RegraLeve> LeRegrasLeves(Tax tax, const ChaveItem& item) {
  db::Connection* conexao = db::Connection::Find("Data_Base");
  if (!conexao) throw db::DatabaseError("Database 'Data_Base' not found");
  RuleKey obrigatoria;
  obrigatoria.tax = tax;
  obrigatoria.categoria = item.categoria;
  obrigatoria.uf_origem = item.uf_origem;
  obrigatoria.uf_destino = item.uf_destino;
  BoundValues valores;
  const std::string onde = KeyConditions(valores, obrigatoria, "p");
  const std::vector<std::string_view> opcionais = Opcionais(tax);
  std::string sql = "select p." + db::AsciiLower(Profile(tax).id_field);
  for (const std::string_view c : opcionais) sql += ", p." + db::AsciiLower(std::string(c));
  sql += ", p.data_inicial, p.data_final\nfrom " + std::string(Profile(tax).table) +
         " p\nwhere " + onde;
  db::Params p;
  for (const auto& [nome, valor] : valores)
    p.Add(nome, valor.text() ? db::ParamType::String : db::ParamType::Float).SetValue(valor);
  std::vector<RegraLeve> regras;
  LeitorRegras leitor(regras, opcionais.size());
  conexao->Execute(sql, p, &leitor);
  return regras;
}

// The rules of one required key, found by the optional keys they give: for
// an item only the combinations of its own optional values (each given or
// open) can apply, a handful of look-ups instead of judging every rule of
// the key. Chooses as Escolhe does (period, most optional keys given, a tie
// is an ambiguity) without the near misses the report does not show.
class IndiceChave {
 public:
  IndiceChave(Tax tax, std::vector<RegraLeve> regras, const db::Variant& ativacao)
      : regras_(std::move(regras)), opcionais_(Opcionais(tax)) {
    const double ativ = ativacao.IsNull() ? -1e18 : std::floor(ativacao.AsDateTime().days);
    for (std::size_t i = 0; i < regras_.size(); ++i) {
      const RegraLeve& r = regras_[i];
      Padrao p;
      for (std::size_t k = 0; k < opcionais_.size(); ++k)
        if (const std::int64_t v = r.opcionais[k]; v != 0) {
          p.mascara |= 1u << k;
          p.valores[k] = v;
        }
      por_padrao_[p].push_back(i);
      mascaras_ |= 1u << p.mascara;
      por_id_.emplace(r.id, i);
      inicio_.push_back(r.inicio.IsNull() ? ativ : std::floor(r.inicio.AsDateTime().days));
      fim_.push_back(r.fim.IsNull() ? 1e18 : std::floor(r.fim.AsDateTime().days));
    }
  }

  // The winners for the item (ids ascending), into `vencedoras`.
  void Vencedoras(const ChaveItem& item, std::vector<std::int64_t>& vencedoras) const {
    std::array<std::int64_t, 4> valores{};
    unsigned presentes = 0;
    for (std::size_t k = 0; k < opcionais_.size(); ++k) {
      valores[k] = ValorItem(item, opcionais_[k]);
      if (valores[k] != 0) presentes |= 1u << k;
    }
    const double dia = std::floor(item.data.days);
    vencedoras.clear();
    int melhor = -1;
    // Every subset of the item's present keys, given with its values.
    for (unsigned m = presentes;; m = (m - 1) & presentes) {
      Padrao p;
      p.mascara = m;
      for (std::size_t k = 0; k < opcionais_.size(); ++k)
        if (m & (1u << k)) p.valores[k] = valores[k];
      const int bits = __builtin_popcount(m);
      // Only the combinations some rule gives are looked up.
      if (bits >= melhor && (mascaras_ & (1u << m)))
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

  std::vector<RegraLeve> regras_;
  std::vector<std::string_view> opcionais_;
  std::unordered_map<Padrao, std::vector<std::size_t>, HashPadrao> por_padrao_;
  std::uint32_t mascaras_ = 0;  // a bit per combination of optional keys in por_padrao_
  std::unordered_map<std::int64_t, std::size_t> por_id_;
  std::vector<double> inicio_, fim_;
};

// The rules of an item's required key are read once per key: the UFs are
// part of it for ICMS only.
void ChaveObrigatoria(Tax tax, const ChaveItem& k, std::string& s) {
  s = std::to_string(k.categoria);
  if (tax == Tax::ICMS) {
    s += '|';
    s += k.uf_origem;
    s += '|';
    s += k.uf_destino;
  }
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
  std::unordered_map<ChaveLinha, std::size_t, HashChaveLinha> chaves;
  // The lines per tax and kind, keys first (in the order met), then items
  // (read in item order): the report's order without sorting it.
  std::array<std::array<std::vector<LinhaCobertura>, 4>, 3> de_chaves, de_itens;
  // Per item, the states met in any tax (a bit per Cobertura).
  std::vector<unsigned> estados(itens.size(), 0);
  const auto junta = [&] {
    std::size_t n_linhas = 0;
    for (int t = 0; t < 3; ++t)
      for (int k = 0; k < 4; ++k) n_linhas += de_chaves[t][k].size() + de_itens[t][k].size();
    r.linhas.reserve(n_linhas);
    for (int t = 0; t < 3; ++t)
      for (int k = 0; k < 4; ++k)
        for (auto* grupo : {&de_chaves[t][k], &de_itens[t][k]}) {
          std::move(grupo->begin(), grupo->end(), std::back_inserter(r.linhas));
          *grupo = {};
        }
  };
  std::vector<std::int64_t> agora;
  std::string obrigatoria;
  for (Tax tax : kTaxes) {
    const int t = static_cast<int>(tax);
    std::unordered_map<std::string, std::unique_ptr<IndiceChave>> indices;
    const IndiceChave* indice = nullptr;
    const ChaveItem* anterior = nullptr;
    for (int n = 0; n < total; ++n) {
      if (progresso && n % 256 == 0 &&
          !progresso(t * total + n, 3 * total)) {
        junta();
        return r;
      }
      const ItemLido& it = itens[static_cast<std::size_t>(n)];
      // The items of an invoice come one after the other and share its
      // required key: the last index is kept at hand.
      if (!indice || it.chave.categoria != anterior->categoria ||
          (tax == Tax::ICMS && (it.chave.uf_origem != anterior->uf_origem ||
                                it.chave.uf_destino != anterior->uf_destino))) {
        ChaveObrigatoria(tax, it.chave, obrigatoria);
        std::unique_ptr<IndiceChave>& novo = indices[obrigatoria];
        if (!novo)
          novo = std::make_unique<IndiceChave>(tax, LeRegrasLeves(tax, it.chave), ativacao);
        indice = novo.get();
      }
      anterior = &it.chave;
      indice->Vencedoras(it.chave, agora);
      const std::optional<std::int64_t>& gravada = it.gravada[t];
      if (agora.size() != 1) {
        const Cobertura tipo = agora.empty() ? Cobertura::SemRegra : Cobertura::Ambigua;
        const int k = static_cast<int>(tipo);
        estados[static_cast<std::size_t>(n)] |= 1u << k;
        std::vector<LinhaCobertura>& linhas = de_chaves[t][k];
        // The key points into the items, which outlive the map.
        const auto [c, nova] = chaves.try_emplace(ChaveLinha{t * 4 + k, &it.chave}, linhas.size());
        if (!nova) {
          ++linhas[c->second].itens;
        } else {
          LinhaCobertura& l = linhas.emplace_back(Linha(tax, tipo, it.chave));
          l.agora = agora;
        }
      }
      if (!gravada) continue;
      const auto linha = [&](Cobertura tipo) {
        estados[static_cast<std::size_t>(n)] |= 1u << static_cast<int>(tipo);
        LinhaCobertura& l =
            de_itens[t][static_cast<int>(tipo)].emplace_back(Linha(tax, tipo, it.chave));
        l.item = it.item;
        l.nota = it.nota;
        l.documento = it.documento;
        l.gravada = gravada;
        l.agora = agora;
      };
      // Out of validity: judged on the stored rule itself, at hand when it is of the
      // item's required key; one that is not (its key changed since) is
      // read on its own.
      std::optional<bool> fora = indice->ForaDaVigencia(*gravada, it.chave);
      if (!fora) {
        ItemLancado lancado;
        lancado.item = it.item;
        lancado.chave = it.chave;
        lancado.gravada[t] = gravada;
        const ConferenciaItem c = ConfereItem(tax, lancado);
        fora = c.gravada && c.gravada->fora_do_periodo;
      }
      if (*fora) linha(Cobertura::ForaDaVigencia);
      if (agora.size() == 1 && agora.front() != *gravada) linha(Cobertura::Divergente);
    }
  }
  junta();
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
    s += std::string(TaxName(l.tax)) + ";" +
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
    r.itens.try_emplace(l.item, std::array<bool, 3>{}).first->second[static_cast<int>(l.tax)] = true;
  }
  return r;
}

}  // namespace taxrules
