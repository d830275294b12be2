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
// Regular invoices come from the first 25 states; the last two (AP, RR) are
// kept for the exceptions made on purpose.
constexpr int kUfsRegulares = 25;
constexpr int kUfLacuna = 25, kUfExcecao = 26;
// The last category and the last two suppliers take only the exceptions.
constexpr int kCategoriasRegulares = 20;
constexpr int kCategorias = kCategoriasRegulares + 1;
constexpr int kCategoriaExcecao = kCategoriasRegulares;
constexpr int kFornecedoresRegulares = 200;
constexpr int kFornecedores = kFornecedoresRegulares + 2;
constexpr int kFornecedorExcecao = kFornecedoresRegulares;    // of state RR
constexpr int kFornecedorLacuna = kFornecedoresRegulares + 1;  // of state AP
constexpr int kMateriais = 500;
const char* const kUsuarios[] = {"KOVRA",        "ANA.SOUZA",     "BRUNO.LIMA",   "CARLA.MENDES",
                                 "DIEGO.ROCHA",  "FISCAL01",      "FISCAL02",     "JOAO.PEREIRA",
                                 "MARIA.OLIVEIRA", "PAULO.SANTOS", "RENATA.ALVES", "TRIBUTARIO"};
constexpr int kNumUsuarios = 12;
const char* const kRamos[] = {"Revenda", "Industrialização", "Uso e Consumo", "Ativo Imobilizado",
                              "Transferência", "Bonificação", "Importação", "Devolução de Venda"};
// Rules the exceptions need (per tax); generated only with this many rules
// per tax or more.
constexpr int kMinRegrasExcecoes = 100;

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
  // `draw` gives valid keys only; the walk skips the keys `valid` refuses.
  template <typename Draw, typename Valid>
  std::uint64_t Next(Draw draw, Valid valid) {
    for (int attempt = 0; attempt < 32; ++attempt) {
      const std::uint64_t k = draw();
      if (used_.insert(k).second) return k;
    }
    for (;;) {
      const std::uint64_t k = walk_.At(next_++);
      if (valid(k) && used_.insert(k).second) return k;
    }
  }
  void Take(std::uint64_t k) { used_.insert(k); }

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
  std::string inicio, fim, criacao, usuario_criacao, alteracao, usuario_alteracao;
};

// The rules the exceptions made on purpose store (indexes in each tax's
// rules): one of an ambiguous pair, a rule that does not apply (for the
// items no rule covers), and the earlier version of the rule that applies.
struct RegrasExcecao {
  int icms_ambigua = -1, icms_anterior = -1, icms_lacuna = -1;
  int ipi_ambigua = -1, ipi_anterior = -1;
  int pis_ambigua = -1, pis_anterior = -1;
};

class Generator {
 public:
  Generator(sqlite3* db, unsigned seed) : db_(db), rng_(0x6B6F7672ull * 1000003ull + seed) {}

  void Run(int rules_per_tax, int items) {
    ReadStartingPoint();
    AddCategories();
    AddSuppliers();
    AddMaterials();
    ReadCompanies();
    excecoes_ = Excecoes(rules_per_tax);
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
      // The exceptions' two suppliers are the only ones of AP and RR, and
      // no regular invoice draws them.
      const int uf = f == kFornecedorExcecao  ? kUfExcecao
                     : f == kFornecedorLacuna ? kUfLacuna
                                              : Skewed(rng_, kUfsRegulares, 2);
      forn.Bind(5, kUfs[uf]);
      forn.Run();
      entidades_.push_back(ent0_ + f);
      if (f < kFornecedoresRegulares) fornecedores_por_uf_[uf].push_back(f);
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
  std::uint64_t DrawNcm() { return rng_.Below(2) ? 0 : DrawGivenNcm(); }
  std::uint64_t DrawGivenNcm() { return 1 + Skewed(rng_, static_cast<int>(NcmCount() - 1), 2); }
  // No supplier (any) for a third of the rules; else a few busy suppliers.
  std::uint64_t DrawSupplier() { return rng_.Below(3) == 0 ? 0 : DrawGivenSupplier(); }
  std::uint64_t DrawGivenSupplier() { return 1 + Skewed(rng_, kFornecedoresRegulares, 2); }

  // Keys as numbers (mixed radix, the category as the lowest digit). The
  // NCM digit is the index in ncm_choices_ (0 = any), the supplier digit
  // the supplier's index + 1 (0 = any).
  static std::uint64_t IcmsKey(int cat, int uo, int ud, std::uint64_t nat, std::uint64_t enq,
                               std::uint64_t ncm) {
    return ((((ncm * 3 + enq) * 5 + nat) * kNumUfs + static_cast<std::uint64_t>(ud)) * kNumUfs +
            static_cast<std::uint64_t>(uo)) * kCategorias + static_cast<std::uint64_t>(cat);
  }
  static std::uint64_t IpiKey(int cat, std::uint64_t forn, std::uint64_t ncm) {
    return (ncm * (kFornecedores + 1) + forn) * kCategorias + static_cast<std::uint64_t>(cat);
  }
  static std::uint64_t PisKey(int cat, std::uint64_t forn, std::uint64_t enq, std::uint64_t ncm) {
    return ((ncm * (kFornecedores + 1) + forn) * 3 + enq) * kCategorias +
           static_cast<std::uint64_t>(cat);
  }

  // A real rule set refines its rules along one line per required key: a
  // general rule, then rules for an NCM, then for an NCM and a nature...
  // Optional keys given in a fixed order per key (the keys a rule gives
  // are a first part of that order) make two rules the choice ranks equal
  // give the same keys, so no item meets both: no ambiguity. ICMS refines
  // by NCM, then nature, then regime; IPI and PIS/COFINS by NCM then
  // supplier in most categories, by supplier then NCM in every fourth one
  // (PIS/COFINS by the regime last).
  static bool NcmFirst(int cat) { return cat % 4 != 3; }
  static bool IcmsInOrder(std::uint64_t nat, std::uint64_t enq, std::uint64_t ncm) {
    return (nat == 0 || ncm != 0) && (enq == 0 || nat != 0);
  }
  static bool IpiInOrder(int cat, std::uint64_t forn, std::uint64_t ncm) {
    return NcmFirst(cat) ? (forn == 0 || ncm != 0) : (ncm == 0 || forn != 0);
  }
  static bool PisInOrder(int cat, std::uint64_t forn, std::uint64_t enq, std::uint64_t ncm) {
    return IpiInOrder(cat, forn, ncm) && (enq == 0 || (NcmFirst(cat) ? forn : ncm) != 0);
  }

  // Lower bounds of the number of keys in order per regular category.
  std::uint64_t IcmsCap() const {
    return kCategoriasRegulares * kUfsRegulares * kNumUfs * (1 + 13 * (NcmCount() - 1));
  }
  std::uint64_t IpiCap() const {
    return kCategoriasRegulares *
           std::min(1 + (NcmCount() - 1) * (kFornecedoresRegulares + 1),
                    1 + NcmCount() * kFornecedoresRegulares);
  }
  std::uint64_t PisCap() const {
    return kCategoriasRegulares *
           std::min(1 + (NcmCount() - 1) * (3 * kFornecedoresRegulares + 1),
                    1 + kFornecedoresRegulares + (NcmCount() - 1) * 3 * kFornecedoresRegulares);
  }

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
  // The exceptions' rules: the current ones started 200 days before the
  // activation date; an earlier version ran from 600 to 201 days before.
  Audit ExceptionAudit(bool earlier) const {
    Audit a;
    const double inicio = std::floor(base_) - (earlier ? 600 : 200);
    a.inicio = Canonical(inicio);
    a.criacao = Canonical(inicio - 3 + 0.4);
    a.usuario_criacao = kUsuarios[0];
    if (earlier) a.fim = Canonical(std::floor(base_) - 201);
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

  // Whether the exceptions are made: enough rules, a company with a nature
  // in a known state, and three NCMs.
  bool Excecoes(int rules_per_tax) {
    if (rules_per_tax < kMinRegrasExcecoes || NcmCount() < 4) return false;
    for (std::size_t i = 0; i < companies_.size(); ++i)
      if (companies_[i].uf >= 0 && companies_[i].natureza > 0 && companies_[i].natureza < 5) {
        empresa_excecao_ = static_cast<int>(i);
        return true;
      }
    return false;
  }
  // Rules the exceptions add per tax (ICMS, IPI, PIS/COFINS).
  static constexpr int kRegrasExcecaoIcms = 5, kRegrasExcecaoIpi = 4, kRegrasExcecaoPis = 4;

  void AddIcmsRules(int n) {
    icms0_ = MaxId(kIcms);
    Stmt s(db_, kInsertIcmsRule);
    Stmt audit = AuditStmt(kIcms);
    KeyPicker keys(kCategorias * kNumUfs * kNumUfs * 15ull * NcmCount(), rng_);
    const auto add = [&](int i, int cat, int uo, int ud, int nat, int enq, std::uint64_t ncm_digit,
                         const Audit& a) {
      const std::int64_t ncm = ncm_choices_[ncm_digit];
      IcmsRule r;
      r.id = icms0_ + 1 + i;
      r.cfop = (uo == ud ? 1000 : 2000) + (rng_.Below(4) == 0 ? 403 : 102);
      r.cst = rng_.Below(5) == 0 ? "020" : "000";
      r.aliquota = uo == ud ? (rng_.Below(3) == 0 ? 17 : 18) : (rng_.Below(2) ? 12 : 7);
      r.reducao = r.cst == "020" ? (rng_.Below(2) ? 33.33 : 41.67) : 0;
      InsertIcmsRule(s, r, static_cast<int>(cat0_ + cat), kUfs[uo], kUfs[ud], nat, enq, ncm,
                     a.inicio, a.fim, a.criacao);
      StampAudit(audit, a, r.id);
      icms_key_parts_.push_back({uo, ud, nat, enq});
      icms_by_cat_index_.push_back(cat);
      icms_generated_.push_back({r.id, cat, ncm});
      icms_rules_.push_back(r);
      return i;
    };
    const int regulares = excecoes_ ? n - kRegrasExcecaoIcms : n;
    for (int i = 0; i < regulares; ++i) {
      std::uint64_t k = keys.Next(
          [&] {
            std::uint64_t ncm = DrawNcm(), enq = rng_.Below(3), nat = rng_.Below(5);
            const int ud = Skewed(rng_, kNumUfs, 2), uo = Skewed(rng_, kUfsRegulares, 2);
            const int cat = Skewed(rng_, kCategoriasRegulares, 3);
            if (enq != 0 && nat == 0) nat = 1 + rng_.Below(4);
            if (nat != 0 && ncm == 0) ncm = DrawGivenNcm();
            return IcmsKey(cat, uo, ud, nat, enq, ncm);
          },
          [&](std::uint64_t key) {
            const int cat = Digit(key, kCategorias), uo = Digit(key, kNumUfs);
            Digit(key, kNumUfs);
            const std::uint64_t nat = Digit(key, 5), enq = Digit(key, 3);
            return cat < kCategoriasRegulares && uo < kUfsRegulares &&
                   IcmsInOrder(nat, enq, key % NcmCount());
          });
      icms_keys_.emplace(k, i);
      const int cat = Digit(k, kCategorias), uo = Digit(k, kNumUfs), ud = Digit(k, kNumUfs);
      const int nat = Digit(k, 5), enq = Digit(k, 3);
      icms_routes_[RouteKey(cat, uo, ud)].push_back(i);
      add(i, cat, uo, ud, nat, enq, k % NcmCount(), DrawAudit());
    }
    if (!excecoes_) return;
    // The exceptions' category: from RR to the company, an NCM's rule and
    // a nature's rule, equally specific (an ambiguity for the NCM's items),
    // and a rule for another NCM and the nature, in two versions; from AP,
    // one NCM's rule only (the other NCMs have none).
    const Company& e = companies_[static_cast<std::size_t>(empresa_excecao_)];
    const int c = kCategoriaExcecao, nat = e.natureza;
    int i = regulares;
    excecao_.icms_ambigua = add(i++, c, kUfExcecao, e.uf, 0, 0, 1, ExceptionAudit(false));
    add(i++, c, kUfExcecao, e.uf, nat, 0, 0, ExceptionAudit(false));
    add(i++, c, kUfExcecao, e.uf, nat, 0, 2, ExceptionAudit(false));
    excecao_.icms_anterior = add(i++, c, kUfExcecao, e.uf, nat, 0, 2, ExceptionAudit(true));
    excecao_.icms_lacuna = add(i++, c, kUfLacuna, e.uf, 0, 0, 1, ExceptionAudit(false));
  }

  void AddIpiRules(int n) {
    ipi0_ = MaxId(kIpi);
    Stmt s(db_, kInsertIpiRule);
    Stmt audit = AuditStmt(kIpi);
    KeyPicker keys(kCategorias * (kFornecedores + 1ull) * NcmCount(), rng_);
    const auto add = [&](int i, int cat, int forn, std::uint64_t ncm_digit, const Audit& a) {
      const std::int64_t ncm = ncm_choices_[ncm_digit];
      const double aliquota = static_cast<double>(rng_.Below(4)) * 3.25;
      const IpiRule r{ipi0_ + 1 + i, aliquota > 0 ? "00" : "03", aliquota, aliquota > 0 ? 1 : 0, 0};
      InsertIpiRule(s, r, static_cast<int>(cat0_ + cat), ncm, Entidade(forn), a.inicio, a.fim,
                    a.criacao);
      StampAudit(audit, a, r.id);
      ipi_by_cat_[cat].push_back({r.id, cat, ncm});
      ipi_rules_.push_back(r);
      return i;
    };
    const int regulares = excecoes_ ? n - kRegrasExcecaoIpi : n;
    for (int i = 0; i < regulares; ++i) {
      std::uint64_t k;
      if (i < kCategoriasRegulares) {
        // Each category's general rule comes first: no regular item is left
        // without a rule.
        k = IpiKey(i, 0, 0);
        keys.Take(k);
      } else {
        k = keys.Next(
            [&] {
              std::uint64_t ncm = DrawNcm(), forn = DrawSupplier();
              const int cat = Skewed(rng_, kCategoriasRegulares, 3);
              if (NcmFirst(cat) && forn != 0 && ncm == 0) ncm = DrawGivenNcm();
              if (!NcmFirst(cat) && ncm != 0 && forn == 0) forn = DrawGivenSupplier();
              return IpiKey(cat, forn, ncm);
            },
            [&](std::uint64_t key) {
              const int cat = Digit(key, kCategorias);
              const std::uint64_t forn = Digit(key, kFornecedores + 1);
              return cat < kCategoriasRegulares && forn <= kFornecedoresRegulares &&
                     IpiInOrder(cat, forn, key % NcmCount());
            });
      }
      ipi_keys_.emplace(k, i);
      const int cat = Digit(k, kCategorias), forn = Digit(k, kFornecedores + 1);
      add(i, cat, forn, k % NcmCount(), DrawAudit());
    }
    if (!excecoes_) return;
    // An NCM's rule and the RR supplier's (an ambiguity for that NCM's items
    // from that supplier), and another NCM's rule for that supplier in two
    // versions.
    const int c = kCategoriaExcecao;
    int i = regulares;
    excecao_.ipi_ambigua = add(i++, c, 0, 1, ExceptionAudit(false));
    add(i++, c, kFornecedorExcecao + 1, 0, ExceptionAudit(false));
    add(i++, c, kFornecedorExcecao + 1, 2, ExceptionAudit(false));
    excecao_.ipi_anterior = add(i++, c, kFornecedorExcecao + 1, 2, ExceptionAudit(true));
  }

  void AddPisRules(int n) {
    pis0_ = MaxId(kPis);
    Stmt s(db_, kInsertPisRule);
    Stmt audit = AuditStmt(kPis);
    KeyPicker keys(kCategorias * (kFornecedores + 1ull) * 3ull * NcmCount(), rng_);
    const auto add = [&](int i, int cat, int forn, int enq, std::uint64_t ncm_digit,
                         const Audit& a) {
      const std::int64_t ncm = ncm_choices_[ncm_digit];
      PisRule r{pis0_ + 1 + i, 1, 101, "50", 1.65, 7.6, 0, 1, 1};
      if (rng_.Below(5) == 0) r = {pis0_ + 1 + i, 13, 101, "70", 0, 0, 0, 0, 0};
      InsertPisRule(s, r, static_cast<int>(cat0_ + cat), ncm, Entidade(forn), enq, a.inicio, a.fim,
                    a.criacao);
      StampAudit(audit, a, r.id);
      pis_by_cat_[cat].push_back({r.id, cat, ncm});
      pis_rules_.push_back(r);
      return i;
    };
    const int regulares = excecoes_ ? n - kRegrasExcecaoPis : n;
    for (int i = 0; i < regulares; ++i) {
      std::uint64_t k;
      if (i < kCategoriasRegulares) {
        k = PisKey(i, 0, 0, 0);
        keys.Take(k);
      } else {
        k = keys.Next(
            [&] {
              std::uint64_t ncm = DrawNcm(), forn = DrawSupplier(), enq = rng_.Below(3);
              const int cat = Skewed(rng_, kCategoriasRegulares, 3);
              if (NcmFirst(cat)) {
                if (enq != 0 && forn == 0) forn = DrawGivenSupplier();
                if (forn != 0 && ncm == 0) ncm = DrawGivenNcm();
              } else {
                if (enq != 0 && ncm == 0) ncm = DrawGivenNcm();
                if (ncm != 0 && forn == 0) forn = DrawGivenSupplier();
              }
              return PisKey(cat, forn, enq, ncm);
            },
            [&](std::uint64_t key) {
              const int cat = Digit(key, kCategorias);
              const std::uint64_t enq = Digit(key, 3), forn = Digit(key, kFornecedores + 1);
              return cat < kCategoriasRegulares && forn <= kFornecedoresRegulares &&
                     PisInOrder(cat, forn, enq, key % NcmCount());
            });
      }
      pis_keys_.emplace(k, i);
      const int cat = Digit(k, kCategorias), enq = Digit(k, 3), forn = Digit(k, kFornecedores + 1);
      add(i, cat, forn, enq, k % NcmCount(), DrawAudit());
    }
    if (!excecoes_) return;
    const int c = kCategoriaExcecao;
    int i = regulares;
    excecao_.pis_ambigua = add(i++, c, 0, 0, 1, ExceptionAudit(false));
    add(i++, c, kFornecedorExcecao + 1, 0, 0, ExceptionAudit(false));
    add(i++, c, kFornecedorExcecao + 1, 0, 2, ExceptionAudit(false));
    excecao_.pis_anterior = add(i++, c, kFornecedorExcecao + 1, 0, 2, ExceptionAudit(true));
  }

  // Invoices of 1-9 items within two years of the activation date. A
  // category gets invoices in proportion to its rules, and within it the
  // first rules govern most items. An invoice's company and supplier are
  // those of an ICMS rule of its category the company meets (its state,
  // nature and regime), and each item holds, per tax, the rule the host's
  // choice picks (host/README.md, "Rule choice"), but for the exceptions
  // made on purpose: 1 invoice in 200 each whose items meet two rules, no
  // rule, or hold the earlier version of the rule that applies; and 1 item
  // in 200 per tax that holds a less specific rule than the one that
  // applies (as if posted before that rule was added).
  void AddItems(int items) {
    // The ICMS rules an invoice can be built on, per category, in creation
    // order: a company of their destination state meets their nature and
    // regime, and a supplier of their origin state exists.
    std::vector<int> servable[kCategorias];
    for (std::size_t i = 0; i < icms_key_parts_.size(); ++i) {
      const IcmsKeyParts& k = icms_key_parts_[i];
      if (icms_by_cat_index_[i] >= kCategoriasRegulares || fornecedores_por_uf_[k.uo].empty() ||
          CompanyFor(k) < 0)
        continue;
      servable[icms_by_cat_index_[i]].push_back(static_cast<int>(i));
    }
    std::vector<int> cats;  // categories that have rules of all three taxes
    for (int c = 0; c < kCategoriasRegulares; ++c)
      if (!servable[c].empty() && !ipi_by_cat_[c].empty() && !pis_by_cat_[c].empty())
        cats.push_back(c);
    if (cats.empty())
      throw HostError("too few rules to govern items: ask for at least " +
                      std::to_string(kCategoriasRegulares) + " rules per tax");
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
      // Invoices 50, 100 and 150 of every 200 are the exceptions.
      const std::int64_t em_200 = (seq - nota0) % 200;
      const int excecao = excecoes_ && em_200 % 50 == 0 && em_200 != 0
                              ? static_cast<int>(em_200 / 50) - 1
                              : 3;
      const double entrada = std::floor(base_) + rng_.Below(730) + rng_.Below(86400) / 86400.0;
      const std::string emissao = Canonical(entrada - rng_.Below(10));
      const int n = std::min(items - done, 1 + rng_.Below(9));
      int c, f, lead = -1;
      const Company* company;
      if (excecao < 3) {
        c = kCategoriaExcecao;
        f = excecao == 1 ? kFornecedorLacuna : kFornecedorExcecao;
        company = &companies_[static_cast<std::size_t>(empresa_excecao_)];
      } else {
        c = weighted[rng_.Below(static_cast<int>(weighted.size()))];
        lead = servable[c][Skewed(rng_, static_cast<int>(servable[c].size()), 4)];
        const IcmsKeyParts& route = icms_key_parts_[static_cast<std::size_t>(lead)];
        company = &companies_[static_cast<std::size_t>(CompanyFor(route))];
        const std::vector<int>& suppliers = fornecedores_por_uf_[route.uo];
        f = suppliers[Skewed(rng_, static_cast<int>(suppliers.size()), 2)];
      }
      nota.Bind(1, seq).Bind(2, company->codigo);
      nota.Bind(3, 100000 + seq).Bind(4, cat0_ + c).Bind(5, forn0_ + f);
      nota.Bind(6, emissao).Bind(7, Canonical(entrada));
      nota.Bind(8, kUsuarios[Skewed(rng_, kNumUsuarios, 1.5)]).Bind(9, Canonical(entrada + 0.01));
      nota.Run();
      if (excecao < 3) {
        for (int k = 0; k < n; ++k, ++done) AddExceptionItem(writer, seq, excecao);
        continue;
      }
      const IcmsKeyParts& route = icms_key_parts_[static_cast<std::size_t>(lead)];
      const std::vector<int>& on_route = icms_routes_[RouteKey(c, route.uo, route.ud)];
      for (int k = 0; k < n; ++k, ++done) {
        // The first item is built on the invoice's rule; the others on a
        // rule of the same route the company meets, when the draw finds one.
        int drawn = lead;
        if (k > 0) {
          const int other = on_route[Skewed(rng_, static_cast<int>(on_route.size()), 4)];
          if (Meets(*company, icms_key_parts_[static_cast<std::size_t>(other)])) drawn = other;
        }
        AddItem(writer, seq, c, drawn, *company, f);
      }
    }
  }

  static const Generated& PickRule(Rng& rng, const std::vector<Generated>& list) {
    return list[Skewed(rng, static_cast<int>(list.size()), 4)];
  }

  // A material of the NCM with index `ncm_digit` in ncm_choices_.
  int MaterialOf(std::uint64_t ncm_digit) {
    const auto& list = materiais_por_ncm_[ncm_choices_[ncm_digit]];
    return list[rng_.Below(static_cast<int>(list.size()))];
  }

  ItemValues DrawValues(std::int64_t nota, int m) {
    ItemValues v;
    v.nota = nota;
    v.almoxarifado = 1;
    v.material = mat0_ + m;
    v.unidade = "UN";
    v.quantidade = 1 + rng_.Below(100);
    v.unitario = 1 + rng_.Below(50000) / 100.0;
    return v;
  }

  // An item of the exceptions' category: `excecao` 0 meets two rules per
  // tax (the first NCM's rule and the supplier's or the nature's), 1 meets
  // none (an NCM with no rule, from AP), 2 holds the earlier version of the
  // rule that applies (the second NCM's).
  void AddExceptionItem(ItemWriter& writer, std::int64_t nota, int excecao) {
    int m;
    if (excecao == 1) {
      do m = rng_.Below(kMateriais);
      while (ncm_index_.at(material_ncm_[static_cast<std::size_t>(m)]) <= 2);
    } else {
      m = MaterialOf(excecao == 0 ? 1 : 2);
    }
    const int icms = excecao == 0 ? excecao_.icms_ambigua
                     : excecao == 1 ? excecao_.icms_lacuna
                                    : excecao_.icms_anterior;
    const int ipi = excecao == 2 ? excecao_.ipi_anterior : excecao_.ipi_ambigua;
    const int pis = excecao == 2 ? excecao_.pis_anterior : excecao_.pis_ambigua;
    writer.Insert(DrawValues(nota, m), icms_rules_[static_cast<std::size_t>(icms)],
                  ipi_rules_[static_cast<std::size_t>(ipi)], pis_rules_[static_cast<std::size_t>(pis)]);
  }

  void AddItem(ItemWriter& writer, std::int64_t nota, int c, int drawn, const Company& company,
               int f) {
    const Generated& gi = icms_generated_[static_cast<std::size_t>(drawn)];
    int m = rng_.Below(kMateriais);
    if (gi.ncm != 0) m = MaterialOf(ncm_index_.at(gi.ncm));
    const std::uint64_t ncm = ncm_index_.at(material_ncm_[static_cast<std::size_t>(m)]);
    const IcmsKeyParts& route = icms_key_parts_[static_cast<std::size_t>(drawn)];
    // The choice over the rules of the item's required key: each optional
    // key given (the item's value) or open (0); the most specific wins.
    const Chosen icms_chosen = Choose<3>([&](int given) {
      const std::uint64_t k_ncm = (given & 1) ? ncm : 0;
      const std::uint64_t nat = (given & 2) ? static_cast<std::uint64_t>(company.natureza) : 0;
      const std::uint64_t enq = (given & 4) ? static_cast<std::uint64_t>(company.enquadramento) : 0;
      // A key the company lacks (0) can only be open; no rule has a value
      // out of the generated ranges.
      if (((given & 2) && nat == 0) || ((given & 4) && enq == 0) || nat >= 5 || enq >= 3)
        return -1;
      const auto it = icms_keys_.find(IcmsKey(c, route.uo, route.ud, nat, enq, k_ncm));
      return it == icms_keys_.end() ? -1 : it->second;
    });
    const Chosen ipi_chosen = Choose<2>([&](int given) {
      const std::uint64_t k_ncm = (given & 1) ? ncm : 0;
      const std::uint64_t forn = (given & 2) ? static_cast<std::uint64_t>(f) + 1 : 0;
      const auto it = ipi_keys_.find(IpiKey(c, forn, k_ncm));
      return it == ipi_keys_.end() ? -1 : it->second;
    });
    const Chosen pis_chosen = Choose<3>([&](int given) {
      const std::uint64_t k_ncm = (given & 1) ? ncm : 0;
      const std::uint64_t forn = (given & 2) ? static_cast<std::uint64_t>(f) + 1 : 0;
      const std::uint64_t enq = (given & 4) ? static_cast<std::uint64_t>(company.enquadramento) : 0;
      if (((given & 4) && enq == 0) || enq >= 3) return -1;
      const auto it = pis_keys_.find(PisKey(c, forn, enq, k_ncm));
      return it == pis_keys_.end() ? -1 : it->second;
    });
    int icms = icms_chosen.rule, ipi = ipi_chosen.rule, pis = pis_chosen.rule;
    // Rules in order leave no regular item without a single rule; should
    // the choice still name none or several, the item keeps a drawn one.
    if (icms < 0) icms = drawn;
    if (ipi < 0) ipi = static_cast<int>(PickRule(rng_, ipi_by_cat_[c]).id - ipi0_ - 1);
    if (pis < 0) pis = static_cast<int>(PickRule(rng_, pis_by_cat_[c]).id - pis0_ - 1);
    // 1 in 200 per tax: a rule that applies but gives fewer keys than the
    // one that applies now, as if posted before that one was added.
    if (rng_.Below(200) == 0 && icms_chosen.rule >= 0 && icms_chosen.less >= 0)
      icms = icms_chosen.less;
    if (rng_.Below(200) == 0 && ipi_chosen.rule >= 0 && ipi_chosen.less >= 0)
      ipi = ipi_chosen.less;
    if (rng_.Below(200) == 0 && pis_chosen.rule >= 0 && pis_chosen.less >= 0)
      pis = pis_chosen.less;
    writer.Insert(DrawValues(nota, m), icms_rules_[static_cast<std::size_t>(icms)],
                  ipi_rules_[static_cast<std::size_t>(ipi)], pis_rules_[static_cast<std::size_t>(pis)]);
  }

  // The rule the choice picks among the keys `rule_of(given)` names: bit b
  // of `given` set when optional key b takes the item's value, clear when
  // it is open (a key value 0); -1 when a key has no rule. Keys are distinct
  // per tax, so each combination names at most one rule; the most bits set
  // wins, and two at the same count are an ambiguity (-1). `less` gets a
  // rule that applies too but gives fewer keys (-1 if none).
  struct Chosen {
    int rule = -1, less = -1;
  };
  template <int Keys, typename RuleOf>
  static Chosen Choose(RuleOf rule_of) {
    int best = -1, best_bits = -1, less = -1, less_bits = -1;
    bool tie = false;
    for (int given = 0; given < (1 << Keys); ++given) {
      const int id = rule_of(given);
      if (id < 0) continue;
      const int bits = __builtin_popcount(static_cast<unsigned>(given));
      if (bits > best_bits) {
        if (best >= 0 && best_bits > less_bits) {
          less = best;
          less_bits = best_bits;
        }
        best = id;
        best_bits = bits;
        tie = false;
      } else if (bits == best_bits) {
        tie = true;
      } else if (bits > less_bits) {
        less = id;
        less_bits = bits;
      }
    }
    return {tie ? -1 : best, less};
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
  bool excecoes_ = false;
  int empresa_excecao_ = -1;
  RegrasExcecao excecao_;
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
