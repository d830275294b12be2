// Large deterministic data sets for benchmarks: rules with distinct keys in
// categories of their own, and invoices whose items those rules govern.
// The data is deliberately uneven, as a real database is: a few categories,
// states and NCMs hold most rules, a few rules govern thousands of items,
// and dates and user names vary, so plans and parsing costs are realistic.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/db/demo_data.h"
#include "host/db/demo_internal.h"
#include "host/db/routines_internal.h"

namespace hostdb {
namespace {

// Ordered from the busiest state down: skewed picks favour the first.
const char* const kUfs[] = {"SP", "MG", "PR", "RS", "SC", "RJ", "GO", "BA", "PE",
                            "ES", "MT", "CE", "PA", "MS", "DF", "AM", "MA", "RN",
                            "PB", "AL", "PI", "SE", "RO", "TO", "AC", "AP", "RR"};
constexpr int kNumUfs = 27;
constexpr int kCategorias = 20;
constexpr int kFornecedores = 200;
constexpr int kMateriais = 500;
const char* const kUsuarios[] = {"KOVRA",        "ANA.SOUZA",     "BRUNO.LIMA",   "CARLA.MENDES",
                                 "DIEGO.ROCHA",  "FISCAL01",      "FISCAL02",     "JOAO.PEREIRA",
                                 "MARIA.OLIVEIRA", "PAULO.SANTOS", "RENATA.ALVES", "TRIBUTARIO"};
constexpr int kNumUsuarios = 12;
const char* const kRamos[] = {"Revenda", "Industrialização", "Uso e Consumo", "Ativo Imobilizado",
                              "Transferência", "Bonificação", "Importação", "Devolução de Venda"};

// Visits 0..n-1 in a scrambled order: i -> (start + i * step) mod n with step
// coprime to n.
struct Walk {
  Walk(std::uint64_t n, Rng& rng) : n(n) {
    start = rng.Next() % n;
    step = (rng.Next() % n) | 1;
    while (std::gcd(step, n) != 1) step += 2;
  }
  std::uint64_t At(std::uint64_t i) const {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(i) * step + start) % n);
  }
  std::uint64_t n, start, step;
};

// Index in [0, n) with the low indexes far more likely: P(i < k) = (k/n)^(1/power).
int Skewed(Rng& rng, int n, double power) {
  const double u = static_cast<double>(rng.Next() >> 11) * 0x1.0p-53;
  return std::min(n - 1, static_cast<int>(n * std::pow(u, power)));
}

// Distinct keys in [0, cap): drawn by `draw` (skewed) while that finds free
// keys easily, else the next free key of a scrambled walk, so even a request
// close to the capacity ends.
class KeyPicker {
 public:
  KeyPicker(std::uint64_t cap, Rng& rng) : walk_(cap, rng) {}
  template <typename Draw>
  std::uint64_t Next(Draw draw) {
    for (int attempt = 0; attempt < 32; ++attempt) {
      const std::uint64_t k = draw();
      if (used_.insert(k).second) return k;
    }
    for (;;) {
      const std::uint64_t k = walk_.At(next_++);
      if (used_.insert(k).second) return k;
    }
  }

 private:
  Walk walk_;
  std::uint64_t next_ = 0;
  std::unordered_set<std::uint64_t> used_;
};

// Takes the next digit of a mixed-radix key: the key's value mod `base`.
int Digit(std::uint64_t& key, std::uint64_t base) {
  const auto d = static_cast<int>(key % base);
  key /= base;
  return d;
}

struct RuleTable {
  const char* table;
  const char* id;
};
constexpr RuleTable kIcms{"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS"};
constexpr RuleTable kIpi{"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_IPI"};
constexpr RuleTable kPis{"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", "ID_PARAMETRO_IMP_ENT_PISCOFINS"};

struct Generated {
  std::int64_t id;
  int categoria;
  std::int64_t ncm;  // 0 = any
};

// A company as the rule choice sees it: its state (index in kUfs), nature
// and regime.
struct Company {
  std::int64_t codigo = 0;
  int uf = -1, natureza = 0, enquadramento = 0;
};

// The parts of a generated ICMS rule's key besides its category and NCM.
struct IcmsKeyParts {
  int uo, ud, nat, enq;
};

// Creation and change stamps of one rule.
struct Audit {
  std::string inicio, criacao, usuario_criacao, alteracao, usuario_alteracao;
};

class Generator {
 public:
  Generator(sqlite3* db, unsigned seed) : db_(db), rng_(0x6B6F7672ull * 1000003ull + seed) {}

  void Run(int rules_per_tax, int items) {
    ReadStartingPoint();
    AddCategories();
    AddSuppliers();
    AddMaterials();
    CheckCapacity(rules_per_tax);
    AddIcmsRules(rules_per_tax);
    AddIpiRules(rules_per_tax);
    AddPisRules(rules_per_tax);
    if (items > 0) AddItems(items);
    SyncSequences(db_);
    // The planner needs statistics to pick the key indexes over a scan.
    Exec(db_, "ANALYZE");
  }

 private:
  std::string Canonical(double days) const {
    return db::DateTime(days).RoundedToSecond().ToCanonical();
  }

  void ReadStartingPoint() {
    std::string inicio = "2024-01-01 00:00:00";
    {
      Stmt s(db_, "SELECT INICIO_IMPOSTO_ENTRADA_AUTO FROM \"KOVRA.CONFIG_KOVRA\" "
                  "ORDER BY ID_CONFIG LIMIT 1");
      if (s.Step() && !s.IsNull(0)) inicio = s.Text(0);
    }
    base_ = db::DateTime::ParseCanonical(inicio).value_or(db::DateTime(45292)).days;
    // Numbered after whatever the database already holds.
    cat0_ = QueryInt(db_, "SELECT max(SEQUENCIAL_CATEGORIA_ENTRADA) FROM "
                          "\"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\"") + 1;
    forn0_ = QueryInt(db_, "SELECT max(CODIGO_FORNECEDOR) FROM \"KOVRA_MAT.FORNECEDOR\"") + 1;
    ent0_ = std::max(QueryInt(db_, "SELECT max(ID_ENTIDADE) FROM \"KOVRA_VEN.ENTIDADE\""),
                     QueryInt(db_, "SELECT max(ID_ENTIDADE) FROM \"KOVRA_MAT.FORNECEDOR\"")) + 1;
    mat0_ = QueryInt(db_, "SELECT max(CODIGO_MATERIAL) FROM \"KOVRA_MAT.MATERIAL\"") + 1;
    Stmt s(db_, "SELECT ID_CLASSIFICACAO_FISCAL FROM \"KOVRA_FIS.CLASSIFICACAO_FISCAL\" "
                "ORDER BY ID_CLASSIFICACAO_FISCAL");
    while (s.Step()) ncm_ids_.push_back(s.Int(0));
    if (ncm_ids_.empty()) throw HostError("the database has no NCM classification");
  }

  void AddCategories() {
    Stmt s(db_, "INSERT INTO \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (SEQUENCIAL_CATEGORIA_ENTRADA, "
                "DESCRICAO, DEVOLUCAO, ATIVA, UTILIZA_PERMISSAO_USUARIO) VALUES (?, ?, 0, 1, 0)");
    for (int c = 0; c < kCategorias; ++c) {
      s.Bind(1, cat0_ + c)
          .Bind(2, "Categoria Gerada " + std::to_string(cat0_ + c) + " - " + kRamos[c % 8]);
      s.Run();
    }
  }

  void AddSuppliers() {
    Stmt ent(db_, "INSERT INTO \"KOVRA_VEN.ENTIDADE\" (ID_ENTIDADE, NOME, CNPJ_CPF, ATIVO) "
                  "VALUES (?, ?, ?, 1)");
    Stmt forn(db_, "INSERT INTO \"KOVRA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, ID_ENTIDADE, "
                   "RAZAO_SOCIAL, CGC, UF) VALUES (?, ?, ?, ?, ?)");
    static const char* const kSufixos[] = {" Ltda", " S.A.", " ME", " EIRELI", " Comércio Ltda"};
    for (int f = 0; f < kFornecedores; ++f) {
      const std::string first8 = std::to_string(10000000 + rng_.Below(89999999));
      const std::string cnpj = CnpjWithCheckDigits(first8 + "0001");
      const std::string nome =
          "Fornecedor Gerado " + std::to_string(forn0_ + f) + kSufixos[rng_.Below(5)];
      ent.Bind(1, ent0_ + f).Bind(2, nome).Bind(3, cnpj);
      ent.Run();
      forn.Bind(1, forn0_ + f).Bind(2, ent0_ + f).Bind(3, nome).Bind(4, cnpj);
      const int uf = Skewed(rng_, kNumUfs, 2);
      forn.Bind(5, kUfs[uf]);
      forn.Run();
      entidades_.push_back(ent0_ + f);
      fornecedores_por_uf_[uf].push_back(f);
    }
  }

  void AddMaterials() {
    Stmt mat(db_, "INSERT INTO \"KOVRA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, "
                  "CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL) VALUES (?, ?, 'UN', ?)");
    Stmt prod(db_, "INSERT INTO \"KOVRA_VEN.PRODUTO\" (CODIGO_MATERIAL, DESCRICAO, "
                   "ID_CLASSIFICACAO_FISCAL) VALUES (?, ?, ?)");
    for (int m = 0; m < kMateriais; ++m) {
      const std::int64_t ncm = ncm_ids_[rng_.Below(static_cast<int>(ncm_ids_.size()))];
      materiais_por_ncm_[ncm].push_back(m);
      material_ncm_.push_back(ncm);
      const std::string nome = "Material Gerado " + std::to_string(mat0_ + m);
      mat.Bind(1, mat0_ + m).Bind(2, nome).Bind(3, ncm);
      mat.Run();
      prod.Bind(1, mat0_ + m).Bind(2, nome).Bind(3, ncm);
      prod.Run();
    }
    // NCM choices of the rules: none, or the NCM of one of the materials.
    ncm_choices_ = {0};
    for (const auto& [ncm, list] : materiais_por_ncm_) ncm_choices_.push_back(ncm);
    std::sort(ncm_choices_.begin(), ncm_choices_.end());
    for (std::size_t i = 0; i < ncm_choices_.size(); ++i) ncm_index_[ncm_choices_[i]] = i;
  }

  std::uint64_t NcmCount() const { return ncm_choices_.size(); }
  // Half the rules name no NCM; the others favour a few NCMs.
  std::uint64_t DrawNcm() {
    return rng_.Below(2) ? 0 : 1 + Skewed(rng_, static_cast<int>(NcmCount() - 1), 2);
  }
  // No supplier (any) for a third of the rules; else a few busy suppliers.
  std::uint64_t DrawSupplier() {
    return rng_.Below(3) == 0 ? 0 : 1 + Skewed(rng_, kFornecedores, 2);
  }
  std::uint64_t IcmsCap() const { return kCategorias * kNumUfs * kNumUfs * 5ull * 3ull * NcmCount(); }
  std::uint64_t IpiCap() const { return kCategorias * (kFornecedores + 1ull) * NcmCount(); }
  std::uint64_t PisCap() const { return IpiCap() * 3ull; }

  void CheckCapacity(int rules_per_tax) const {
    const std::uint64_t cap = std::min({IcmsCap(), IpiCap(), PisCap()});
    if (static_cast<std::uint64_t>(rules_per_tax) > cap)
      throw HostError("at most " + std::to_string(cap) +
                      " rules per tax have distinct keys in a generated set");
  }

  // Start within four years before the activation date; created a few days
  // before it started; a third changed later by someone else.
  Audit DrawAudit() {
    Audit a;
    const double inicio = std::floor(base_) - rng_.Below(1461);
    const double criacao = inicio - rng_.Below(20) + rng_.Below(86400) / 86400.0;
    a.inicio = Canonical(inicio);
    a.criacao = Canonical(criacao);
    a.usuario_criacao = kUsuarios[Skewed(rng_, kNumUsuarios, 1.5)];
    if (rng_.Below(3) == 0) {
      a.alteracao = Canonical(criacao + 1 + rng_.Below(600) + rng_.Below(86400) / 86400.0);
      a.usuario_alteracao = kUsuarios[rng_.Below(kNumUsuarios)];
    }
    return a;
  }

  std::int64_t MaxId(const RuleTable& t) const {
    return QueryInt(db_, std::string("SELECT max(") + t.id + ") FROM \"" + t.table + "\"");
  }
  Stmt AuditStmt(const RuleTable& t) const {
    return Stmt(db_, std::string("UPDATE \"") + t.table + "\" SET USUARIO_CRIACAO = ?1, "
                     "USUARIO_ALTERACAO = ?2, DATA_ALTERACAO = ?3 WHERE " + t.id + " = ?4");
  }
  std::int64_t Entidade(int fornecedor) const {
    return fornecedor == 0 ? 0 : entidades_[static_cast<std::size_t>(fornecedor - 1)];
  }
  static void StampAudit(Stmt& s, const Audit& a, std::int64_t id) {
    s.Bind(1, a.usuario_criacao).BindOpt(2, a.alteracao.empty(), a.usuario_alteracao);
    s.BindOpt(3, a.alteracao.empty(), a.alteracao).Bind(4, id);
    s.Run();
  }

  void AddIcmsRules(int n) {
    icms0_ = MaxId(kIcms);
    Stmt s(db_, kInsertIcmsRule);
    Stmt audit = AuditStmt(kIcms);
    KeyPicker keys(IcmsCap(), rng_);
    for (int i = 0; i < n; ++i) {
      std::uint64_t k = keys.Next([&] {
        std::uint64_t key = DrawNcm();
        key = key * 3 + rng_.Below(3);
        key = key * 5 + rng_.Below(5);
        key = key * kNumUfs + Skewed(rng_, kNumUfs, 2);
        key = key * kNumUfs + Skewed(rng_, kNumUfs, 2);
        return key * kCategorias + Skewed(rng_, kCategorias, 3);
      });
      icms_keys_.emplace(k, i);
      const int cat = Digit(k, kCategorias), uo = Digit(k, kNumUfs), ud = Digit(k, kNumUfs);
      const int nat = Digit(k, 5), enq = Digit(k, 3);
      icms_routes_[RouteKey(cat, uo, ud)].push_back(i);
      icms_key_parts_.push_back({uo, ud, nat, enq});
      const std::int64_t ncm = ncm_choices_[k % NcmCount()];
      IcmsRule r;
      r.id = icms0_ + 1 + i;
      r.cfop = (uo == ud ? 1000 : 2000) + (rng_.Below(4) == 0 ? 403 : 102);
      r.cst = rng_.Below(5) == 0 ? "020" : "000";
      r.aliquota = uo == ud ? (rng_.Below(3) == 0 ? 17 : 18) : (rng_.Below(2) ? 12 : 7);
      r.reducao = r.cst == "020" ? (rng_.Below(2) ? 33.33 : 41.67) : 0;
      const Audit a = DrawAudit();
      InsertIcmsRule(s, r, static_cast<int>(cat0_ + cat), kUfs[uo], kUfs[ud], nat, enq, ncm,
                     a.inicio, "", a.criacao);
      StampAudit(audit, a, r.id);
      icms_by_cat_[cat].push_back({r.id, cat, ncm});
      icms_by_cat_index_.push_back(cat);
      icms_generated_.push_back({r.id, cat, ncm});
      icms_rules_.push_back(r);
    }
  }

  void AddIpiRules(int n) {
    ipi0_ = MaxId(kIpi);
    Stmt s(db_, kInsertIpiRule);
    Stmt audit = AuditStmt(kIpi);
    KeyPicker keys(IpiCap(), rng_);
    for (int i = 0; i < n; ++i) {
      std::uint64_t k = keys.Next([&] {
        const std::uint64_t key = DrawNcm() * (kFornecedores + 1) + DrawSupplier();
        return key * kCategorias + Skewed(rng_, kCategorias, 3);
      });
      ipi_keys_.emplace(k, i);
      const int cat = Digit(k, kCategorias), forn = Digit(k, kFornecedores + 1);
      const std::int64_t ncm = ncm_choices_[k % NcmCount()];
      const double aliquota = static_cast<double>(rng_.Below(4)) * 3.25;
      const IpiRule r{ipi0_ + 1 + i, aliquota > 0 ? "00" : "03", aliquota, aliquota > 0 ? 1 : 0, 0};
      const Audit a = DrawAudit();
      InsertIpiRule(s, r, static_cast<int>(cat0_ + cat), ncm, Entidade(forn), a.inicio, "", a.criacao);
      StampAudit(audit, a, r.id);
      ipi_by_cat_[cat].push_back({r.id, cat, ncm});
      ipi_rules_.push_back(r);
    }
  }

  void AddPisRules(int n) {
    pis0_ = MaxId(kPis);
    Stmt s(db_, kInsertPisRule);
    Stmt audit = AuditStmt(kPis);
    KeyPicker keys(PisCap(), rng_);
    for (int i = 0; i < n; ++i) {
      std::uint64_t k = keys.Next([&] {
        std::uint64_t key = DrawNcm() * (kFornecedores + 1) + DrawSupplier();
        key = key * 3 + rng_.Below(3);
        return key * kCategorias + Skewed(rng_, kCategorias, 3);
      });
      pis_keys_.emplace(k, i);
      const int cat = Digit(k, kCategorias), enq = Digit(k, 3), forn = Digit(k, kFornecedores + 1);
      const std::int64_t ncm = ncm_choices_[k % NcmCount()];
      PisRule r{pis0_ + 1 + i, 1, 101, "50", 1.65, 7.6, 0, 1, 1};
      if (rng_.Below(5) == 0) r = {pis0_ + 1 + i, 13, 101, "70", 0, 0, 0, 0, 0};
      const Audit a = DrawAudit();
      InsertPisRule(s, r, static_cast<int>(cat0_ + cat), ncm, Entidade(forn), enq, a.inicio, "",
                    a.criacao);
      StampAudit(audit, a, r.id);
      pis_by_cat_[cat].push_back({r.id, cat, ncm});
      pis_rules_.push_back(r);
    }
  }

  // Invoices of 1-9 items within two years of the activation date. A
  // category gets invoices in proportion to its rules, and within it the
  // first rules govern most items. An invoice's company and supplier are
  // those of an ICMS rule of its category the company meets (its state,
  // nature and regime), and each item holds, per tax, the rule the host's
  // choice picks (host/README.md, "Rule choice"); an item whose choice is
  // an ambiguity keeps the rule it was drawn, as the coverage report shows.
  void AddItems(int items) {
    ReadCompanies();
    // The ICMS rules an invoice can be built on, per category, in creation
    // order: a company of their destination state meets their nature and
    // regime, and a supplier of their origin state exists.
    std::vector<int> servable[kCategorias];
    for (std::size_t i = 0; i < icms_key_parts_.size(); ++i) {
      const IcmsKeyParts& k = icms_key_parts_[i];
      if (fornecedores_por_uf_[k.uo].empty() || CompanyFor(k) < 0) continue;
      servable[icms_by_cat_index_[i]].push_back(static_cast<int>(i));
    }
    std::vector<int> cats;  // categories that have rules of all three taxes
    for (int c = 0; c < kCategorias; ++c)
      if (!servable[c].empty() && !ipi_by_cat_[c].empty() && !pis_by_cat_[c].empty())
        cats.push_back(c);
    if (cats.empty())
      throw HostError("too few rules to govern items: ask for at least " +
                      std::to_string(kCategorias) + " rules per tax");
    std::vector<int> weighted;  // one entry per usable ICMS rule of a usable category
    for (int c : cats) weighted.insert(weighted.end(), servable[c].size(), c);
    const std::int64_t nota0 =
        QueryInt(db_, "SELECT max(SEQUENCIAL_NOTA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"") + 1;
    Stmt nota(db_,
              "INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
              "NOTA_ENTRADA, SERIE, ESPECIE, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR, "
              "DATA_EMISSAO, DATA_ENTRADA, USUARIO_CRIACAO, DATA_CRIACAO) VALUES "
              "(?, ?, ?, '1', 'NFE', ?, ?, ?, ?, ?, ?)");
    ItemWriter writer(db_);
    std::int64_t seq = nota0 - 1;
    int done = 0;
    while (done < items) {
      ++seq;
      const int c = weighted[rng_.Below(static_cast<int>(weighted.size()))];
      const int lead = servable[c][Skewed(rng_, static_cast<int>(servable[c].size()), 4)];
      const IcmsKeyParts& route = icms_key_parts_[static_cast<std::size_t>(lead)];
      const Company& company = companies_[static_cast<std::size_t>(CompanyFor(route))];
      const std::vector<int>& suppliers = fornecedores_por_uf_[route.uo];
      const int f = suppliers[Skewed(rng_, static_cast<int>(suppliers.size()), 2)];
      const double entrada = std::floor(base_) + rng_.Below(730) + rng_.Below(86400) / 86400.0;
      const std::string emissao = Canonical(entrada - rng_.Below(10));
      nota.Bind(1, seq).Bind(2, company.codigo);
      nota.Bind(3, 100000 + seq).Bind(4, cat0_ + c).Bind(5, forn0_ + f);
      nota.Bind(6, emissao).Bind(7, Canonical(entrada));
      nota.Bind(8, kUsuarios[Skewed(rng_, kNumUsuarios, 1.5)]).Bind(9, Canonical(entrada + 0.01));
      nota.Run();
      const std::vector<int>& on_route = icms_routes_[RouteKey(c, route.uo, route.ud)];
      const int n = std::min(items - done, 1 + rng_.Below(9));
      for (int k = 0; k < n; ++k, ++done) {
        // The first item is built on the invoice's rule; the others on a
        // rule of the same route the company meets, when the draw finds one.
        int drawn = lead;
        if (k > 0) {
          const int other = on_route[Skewed(rng_, static_cast<int>(on_route.size()), 4)];
          if (Meets(company, icms_key_parts_[static_cast<std::size_t>(other)])) drawn = other;
        }
        AddItem(writer, seq, c, drawn, company, f);
      }
    }
  }

  static const Generated& PickRule(Rng& rng, const std::vector<Generated>& list) {
    return list[Skewed(rng, static_cast<int>(list.size()), 4)];
  }

  void AddItem(ItemWriter& writer, std::int64_t nota, int c, int drawn, const Company& company,
               int f) {
    const Generated& gi = icms_generated_[static_cast<std::size_t>(drawn)];
    int m = rng_.Below(kMateriais);
    if (gi.ncm != 0) {
      const auto& list = materiais_por_ncm_[gi.ncm];
      m = list[rng_.Below(static_cast<int>(list.size()))];
    }
    const std::uint64_t ncm = ncm_index_.at(material_ncm_[static_cast<std::size_t>(m)]);
    const IcmsKeyParts& route = icms_key_parts_[static_cast<std::size_t>(drawn)];
    // The choice over the rules of the item's required key: each optional
    // key given (the item's value) or open (0); the most specific wins.
    int icms = Choose<3>([&](int given) {
      const std::uint64_t k_ncm = (given & 1) ? ncm : 0;
      const std::uint64_t nat = (given & 2) ? static_cast<std::uint64_t>(company.natureza) : 0;
      const std::uint64_t enq = (given & 4) ? static_cast<std::uint64_t>(company.enquadramento) : 0;
      // A key the company lacks (0) can only be open; no rule has a value
      // out of the generated ranges.
      if (((given & 2) && nat == 0) || ((given & 4) && enq == 0) || nat >= 5 || enq >= 3)
        return -1;
      const std::uint64_t key =
          ((((k_ncm * 3 + enq) * 5 + nat) * kNumUfs + route.ud) * kNumUfs + route.uo) *
              kCategorias + static_cast<std::uint64_t>(c);
      const auto it = icms_keys_.find(key);
      return it == icms_keys_.end() ? -1 : it->second;
    });
    int ipi = Choose<2>([&](int given) {
      const std::uint64_t k_ncm = (given & 1) ? ncm : 0;
      const std::uint64_t forn = (given & 2) ? static_cast<std::uint64_t>(f) + 1 : 0;
      const std::uint64_t key = (k_ncm * (kFornecedores + 1) + forn) * kCategorias +
                                static_cast<std::uint64_t>(c);
      const auto it = ipi_keys_.find(key);
      return it == ipi_keys_.end() ? -1 : it->second;
    });
    int pis = Choose<3>([&](int given) {
      const std::uint64_t k_ncm = (given & 1) ? ncm : 0;
      const std::uint64_t forn = (given & 2) ? static_cast<std::uint64_t>(f) + 1 : 0;
      const std::uint64_t enq = (given & 4) ? static_cast<std::uint64_t>(company.enquadramento) : 0;
      if (((given & 4) && enq == 0) || enq >= 3) return -1;
      const std::uint64_t key = ((k_ncm * (kFornecedores + 1) + forn) * 3 + enq) * kCategorias +
                                static_cast<std::uint64_t>(c);
      const auto it = pis_keys_.find(key);
      return it == pis_keys_.end() ? -1 : it->second;
    });
    // No single rule: the item keeps a drawn one (the exception the
    // coverage report lists).
    if (icms < 0) icms = drawn;
    if (ipi < 0) ipi = static_cast<int>(PickRule(rng_, ipi_by_cat_[c]).id - ipi0_ - 1);
    if (pis < 0) pis = static_cast<int>(PickRule(rng_, pis_by_cat_[c]).id - pis0_ - 1);
    ItemValues v;
    v.nota = nota;
    v.almoxarifado = 1;
    v.material = mat0_ + m;
    v.unidade = "UN";
    v.quantidade = 1 + rng_.Below(100);
    v.unitario = 1 + rng_.Below(50000) / 100.0;
    writer.Insert(v, icms_rules_[static_cast<std::size_t>(icms)],
                  ipi_rules_[static_cast<std::size_t>(ipi)], pis_rules_[static_cast<std::size_t>(pis)]);
  }

  // The rule the choice picks among the keys `rule_of(given)` names: bit b
  // of `given` set when optional key b takes the item's value, clear when
  // it is open (a key value 0); -1 when a key has no rule. Keys are distinct
  // per tax, so each combination names at most one rule; the most bits set
  // wins, and two at the same count are an ambiguity (-1).
  template <int Keys, typename RuleOf>
  static int Choose(RuleOf rule_of) {
    int best = -1, best_bits = -1;
    bool tie = false;
    for (int given = 0; given < (1 << Keys); ++given) {
      const int id = rule_of(given);
      if (id < 0) continue;
      const int bits = __builtin_popcount(static_cast<unsigned>(given));
      if (bits > best_bits) {
        best = id;
        best_bits = bits;
        tie = false;
      } else if (bits == best_bits) {
        tie = true;
      }
    }
    return tie ? -1 : best;
  }

  void ReadCompanies() {
    Stmt s(db_, "SELECT CODIGO_EMPRESA, UF, IFNULL(NATUREZA_ESTABELECIMENTO, 0), "
                "IFNULL(ENQUADRAMENTO_ESTABELECIMENTO, 0) FROM \"KOVRA_FIS.EMPRESA\" "
                "ORDER BY CODIGO_EMPRESA");
    while (s.Step()) {
      Company c;
      c.codigo = s.Int(0);
      const std::string uf = s.Text(1);
      for (int u = 0; u < kNumUfs; ++u)
        if (uf == kUfs[u]) c.uf = u;
      c.natureza = static_cast<int>(s.Int(2));
      c.enquadramento = static_cast<int>(s.Int(3));
      companies_.push_back(c);
    }
  }
  // Whether a company of the rule's destination state meets its nature and
  // regime (an open one, 0, or its own).
  static bool Meets(const Company& c, const IcmsKeyParts& k) {
    return c.uf == k.ud && (k.nat == 0 || k.nat == c.natureza) &&
           (k.enq == 0 || k.enq == c.enquadramento);
  }
  int CompanyFor(const IcmsKeyParts& k) const {
    for (std::size_t i = 0; i < companies_.size(); ++i)
      if (Meets(companies_[i], k)) return static_cast<int>(i);
    return -1;
  }
  static std::uint64_t RouteKey(int cat, int uo, int ud) {
    return (static_cast<std::uint64_t>(cat) * kNumUfs + static_cast<std::uint64_t>(uo)) * kNumUfs +
           static_cast<std::uint64_t>(ud);
  }

  sqlite3* db_;
  Rng rng_;
  double base_ = 45292;
  std::int64_t cat0_ = 0, forn0_ = 0, ent0_ = 0, mat0_ = 0;
  std::int64_t icms0_ = 0, ipi0_ = 0, pis0_ = 0;
  std::vector<std::int64_t> ncm_ids_, entidades_, ncm_choices_;
  std::unordered_map<std::int64_t, std::vector<int>> materiais_por_ncm_;
  std::vector<Generated> icms_by_cat_[kCategorias], ipi_by_cat_[kCategorias],
      pis_by_cat_[kCategorias];
  std::vector<IcmsRule> icms_rules_;
  std::vector<IpiRule> ipi_rules_;
  std::vector<PisRule> pis_rules_;
  // For the choice: each rule's unique key (as drawn) to its index, the
  // ICMS rules' key parts, category and entry, by route (category and states).
  std::unordered_map<std::uint64_t, int> icms_keys_, ipi_keys_, pis_keys_;
  std::vector<IcmsKeyParts> icms_key_parts_;
  std::vector<int> icms_by_cat_index_;
  std::vector<Generated> icms_generated_;
  std::unordered_map<std::uint64_t, std::vector<int>> icms_routes_;
  std::unordered_map<std::int64_t, std::uint64_t> ncm_index_;
  std::vector<std::int64_t> material_ncm_;
  std::vector<int> fornecedores_por_uf_[kNumUfs];
  std::vector<Company> companies_;
};

}  // namespace

void GenerateData(sqlite3* db, int rules_per_tax, int items, unsigned seed) {
  if (rules_per_tax < 0) throw HostError("rules per tax must not be negative");
  if (items < 0) throw HostError("items must not be negative");
  if (items > 0 && rules_per_tax == 0)
    throw HostError("items need rules to govern them: ask for at least one rule per tax");
  Generator(db, seed).Run(rules_per_tax, items);
}

}  // namespace hostdb
