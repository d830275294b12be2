// Large deterministic data sets for benchmarks: rules with distinct keys in
// categories of their own, and invoices whose items those rules govern.
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "host/db/demo_data.h"
#include "host/db/demo_internal.h"
#include "host/db/routines_internal.h"

namespace hostdb {
namespace {

const char* const kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                            "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                            "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
constexpr int kNumUfs = 27;
constexpr int kCategorias = 20;
constexpr int kFornecedores = 200;
constexpr int kMateriais = 500;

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

struct Generated {
  std::int64_t id;
  int categoria;
  std::int64_t ncm;  // 0 = any
};

}  // namespace

void GenerateData(sqlite3* db, int rules_per_tax, int items, unsigned seed) {
  if (rules_per_tax < 0) throw HostError("rules per tax must not be negative");
  if (items < 0) throw HostError("items must not be negative");
  if (items > 0 && rules_per_tax == 0)
    throw HostError("items need rules to govern them: ask for at least one rule per tax");
  Rng rng(0x6B6F7672ull * 1000003ull + seed);
  const std::string quando = "2024-01-01 08:00:00";
  std::string inicio = "2024-01-01 00:00:00";
  {
    Stmt s(db, "SELECT INICIO_IMPOSTO_ENTRADA_AUTO FROM \"KOVRA.CONFIG_KOVRA\" "
               "ORDER BY ID_CONFIG LIMIT 1");
    if (s.Step() && !s.IsNull(0)) inicio = s.Text(0);
  }
  const db::DateTime base = db::DateTime::ParseCanonical(inicio).value_or(db::DateTime(45292));

  // Categories, suppliers and materials of the generated set, numbered after
  // whatever the database already holds.
  const std::int64_t cat0 =
      QueryInt(db, "SELECT max(SEQUENCIAL_CATEGORIA_ENTRADA) FROM "
                   "\"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\"") + 1;
  const std::int64_t forn0 =
      QueryInt(db, "SELECT max(CODIGO_FORNECEDOR) FROM \"KOVRA_MAT.FORNECEDOR\"") + 1;
  const std::int64_t ent0 =
      std::max(QueryInt(db, "SELECT max(ID_ENTIDADE) FROM \"KOVRA_VEN.ENTIDADE\""),
               QueryInt(db, "SELECT max(ID_ENTIDADE) FROM \"KOVRA_MAT.FORNECEDOR\"")) + 1;
  const std::int64_t mat0 =
      QueryInt(db, "SELECT max(CODIGO_MATERIAL) FROM \"KOVRA_MAT.MATERIAL\"") + 1;
  std::vector<std::int64_t> ncm_ids;
  {
    Stmt s(db, "SELECT ID_CLASSIFICACAO_FISCAL FROM \"KOVRA_FIS.CLASSIFICACAO_FISCAL\" "
               "ORDER BY ID_CLASSIFICACAO_FISCAL");
    while (s.Step()) ncm_ids.push_back(s.Int(0));
  }
  if (ncm_ids.empty()) throw HostError("the database has no NCM classification");
  {
    Stmt s(db, "INSERT INTO \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (SEQUENCIAL_CATEGORIA_ENTRADA, "
               "DESCRICAO, DEVOLUCAO, ATIVA, UTILIZA_PERMISSAO_USUARIO) VALUES (?, ?, 0, 1, 0)");
    for (int c = 0; c < kCategorias; ++c) {
      s.Bind(1, cat0 + c).Bind(2, "Categoria Gerada " + std::to_string(cat0 + c));
      s.Run();
    }
  }
  std::vector<std::int64_t> entidades;
  {
    Stmt ent(db, "INSERT INTO \"KOVRA_VEN.ENTIDADE\" (ID_ENTIDADE, NOME, CNPJ_CPF, ATIVO) "
                 "VALUES (?, ?, ?, 1)");
    Stmt forn(db, "INSERT INTO \"KOVRA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, ID_ENTIDADE, "
                  "RAZAO_SOCIAL, CGC, UF) VALUES (?, ?, ?, ?, ?)");
    for (int f = 0; f < kFornecedores; ++f) {
      const std::string first8 = std::to_string(10000000 + rng.Below(89999999));
      const std::string cnpj = CnpjWithCheckDigits(first8 + "0001");
      const std::string nome = "Fornecedor Gerado " + std::to_string(forn0 + f) + " Ltda";
      ent.Bind(1, ent0 + f).Bind(2, nome).Bind(3, cnpj);
      ent.Run();
      forn.Bind(1, forn0 + f).Bind(2, ent0 + f).Bind(3, nome).Bind(4, cnpj);
      forn.Bind(5, kUfs[rng.Below(kNumUfs)]);
      forn.Run();
      entidades.push_back(ent0 + f);
    }
  }
  std::vector<std::int64_t> mat_ncm(kMateriais);
  std::unordered_map<std::int64_t, std::vector<int>> materiais_por_ncm;
  {
    Stmt mat(db, "INSERT INTO \"KOVRA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, "
                 "CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL) VALUES (?, ?, 'UN', ?)");
    Stmt prod(db, "INSERT INTO \"KOVRA_VEN.PRODUTO\" (CODIGO_MATERIAL, DESCRICAO, "
                  "ID_CLASSIFICACAO_FISCAL) VALUES (?, ?, ?)");
    for (int m = 0; m < kMateriais; ++m) {
      mat_ncm[m] = ncm_ids[rng.Below(static_cast<int>(ncm_ids.size()))];
      materiais_por_ncm[mat_ncm[m]].push_back(m);
      const std::string nome = "Material Gerado " + std::to_string(mat0 + m);
      mat.Bind(1, mat0 + m).Bind(2, nome).Bind(3, mat_ncm[m]);
      mat.Run();
      prod.Bind(1, mat0 + m).Bind(2, nome).Bind(3, mat_ncm[m]);
      prod.Run();
    }
  }
  // NCM choices of the rules: none, or the NCM of one of the materials.
  std::vector<std::int64_t> ncm_choices = {0};
  for (const auto& [ncm, list] : materiais_por_ncm) ncm_choices.push_back(ncm);
  std::sort(ncm_choices.begin(), ncm_choices.end());
  const std::uint64_t n_ncm = ncm_choices.size();

  const std::int64_t icms0 =
      QueryInt(db, "SELECT max(ID_PARAMETRO_IMP_ENT_ICMS) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  const std::int64_t ipi0 =
      QueryInt(db, "SELECT max(ID_PARAMETRO_IMP_ENT_IPI) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\"");
  const std::int64_t pis0 = QueryInt(
      db, "SELECT max(ID_PARAMETRO_IMP_ENT_PISCOFINS) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\"");
  const std::uint64_t cap_icms = kCategorias * kNumUfs * kNumUfs * 5ull * 3ull * n_ncm;
  const std::uint64_t cap_ipi = kCategorias * (kFornecedores + 1ull) * n_ncm;
  const std::uint64_t cap_pis = cap_ipi * 3ull;
  if (static_cast<std::uint64_t>(rules_per_tax) > std::min({cap_icms, cap_ipi, cap_pis}))
    throw HostError("at most " + std::to_string(std::min({cap_icms, cap_ipi, cap_pis})) +
                    " rules per tax have distinct keys in a generated set");

  std::vector<std::vector<Generated>> icms_by_cat(kCategorias), ipi_by_cat(kCategorias),
      pis_by_cat(kCategorias);
  std::vector<IcmsRule> icms_rules;
  std::vector<IpiRule> ipi_rules;
  std::vector<PisRule> pis_rules;
  {
    Stmt s(db, kInsertIcmsRule);
    Walk w(cap_icms, rng);
    for (int i = 0; i < rules_per_tax; ++i) {
      std::uint64_t k = w.At(static_cast<std::uint64_t>(i));
      const int cat = static_cast<int>(k % kCategorias); k /= kCategorias;
      const int uo = static_cast<int>(k % kNumUfs); k /= kNumUfs;
      const int ud = static_cast<int>(k % kNumUfs); k /= kNumUfs;
      const int nat = static_cast<int>(k % 5); k /= 5;
      const int enq = static_cast<int>(k % 3); k /= 3;
      const std::int64_t ncm = ncm_choices[k % n_ncm];
      IcmsRule r;
      r.id = icms0 + 1 + i;
      r.cfop = (uo == ud ? 1000 : 2000) + 102;
      r.cst = "000";
      r.aliquota = uo == ud ? 18 : (rng.Below(2) ? 12 : 7);
      r.reducao = rng.Below(10) == 0 ? 33.33 : 0;
      InsertIcmsRule(s, r, static_cast<int>(cat0 + cat), kUfs[uo], kUfs[ud], nat, enq, ncm, inicio,
                     "", quando);
      icms_by_cat[cat].push_back({r.id, cat, ncm});
      icms_rules.push_back(r);
    }
  }
  {
    Stmt s(db, kInsertIpiRule);
    Walk w(cap_ipi, rng);
    for (int i = 0; i < rules_per_tax; ++i) {
      std::uint64_t k = w.At(static_cast<std::uint64_t>(i));
      const int cat = static_cast<int>(k % kCategorias); k /= kCategorias;
      const int forn = static_cast<int>(k % (kFornecedores + 1)); k /= (kFornecedores + 1);
      const std::int64_t ncm = ncm_choices[k % n_ncm];
      IpiRule r;
      r.id = ipi0 + 1 + i;
      r.aliquota = static_cast<double>(rng.Below(4)) * 3.25;
      r.cst = r.aliquota > 0 ? "00" : "03";
      r.credita = r.aliquota > 0 ? 1 : 0;
      InsertIpiRule(s, r, static_cast<int>(cat0 + cat), ncm, forn == 0 ? 0 : entidades[forn - 1],
                    inicio, "", quando);
      ipi_by_cat[cat].push_back({r.id, cat, ncm});
      ipi_rules.push_back(r);
    }
  }
  {
    Stmt s(db, kInsertPisRule);
    Walk w(cap_pis, rng);
    for (int i = 0; i < rules_per_tax; ++i) {
      std::uint64_t k = w.At(static_cast<std::uint64_t>(i));
      const int cat = static_cast<int>(k % kCategorias); k /= kCategorias;
      const int enq = static_cast<int>(k % 3); k /= 3;
      const int forn = static_cast<int>(k % (kFornecedores + 1)); k /= (kFornecedores + 1);
      const std::int64_t ncm = ncm_choices[k % n_ncm];
      PisRule r{pis0 + 1 + i, 1, 101, "50", 1.65, 7.6, 0, 1, 1};
      if (rng.Below(5) == 0) r = {pis0 + 1 + i, 13, 101, "70", 0, 0, 0, 0, 0};
      InsertPisRule(s, r, static_cast<int>(cat0 + cat), ncm,
                    forn == 0 ? 0 : entidades[forn - 1], enq, inicio, "", quando);
      pis_by_cat[cat].push_back({r.id, cat, ncm});
      pis_rules.push_back(r);
    }
  }

  if (items > 0) {
    std::vector<int> cats;  // categories that have rules of all three taxes
    for (int c = 0; c < kCategorias; ++c)
      if (!icms_by_cat[c].empty() && !ipi_by_cat[c].empty() && !pis_by_cat[c].empty())
        cats.push_back(c);
    if (cats.empty())
      throw HostError("too few rules to govern items: ask for at least " +
                      std::to_string(kCategorias) + " rules per tax");
    const std::int64_t nota0 =
        QueryInt(db, "SELECT max(SEQUENCIAL_NOTA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"") + 1;
    const std::int64_t empresas =
        std::max<std::int64_t>(1, QueryInt(db, "SELECT count(*) FROM \"KOVRA_FIS.EMPRESA\""));
    Stmt nota(db,
              "INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
              "NOTA_ENTRADA, SERIE, ESPECIE, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR, "
              "DATA_EMISSAO, DATA_ENTRADA, USUARIO_CRIACAO, DATA_CRIACAO) VALUES "
              "(?, (SELECT CODIGO_EMPRESA FROM \"KOVRA_FIS.EMPRESA\" ORDER BY CODIGO_EMPRESA "
              "LIMIT 1 OFFSET ?), ?, '1', 'NFE', ?, ?, ?, ?, 'KOVRA', ?)");
    ItemWriter writer(db);
    std::int64_t seq = nota0 - 1;
    int done = 0;
    while (done < items) {
      ++seq;
      const int c = cats[rng.Below(static_cast<int>(cats.size()))];
      const db::DateTime entrada(base.days + rng.Below(730) + 0.375);
      const std::string data = entrada.RoundedToSecond().ToCanonical();
      nota.Bind(1, seq).Bind(2, static_cast<std::int64_t>(seq % empresas));
      nota.Bind(3, 100000 + seq).Bind(4, cat0 + c).Bind(5, forn0 + rng.Below(kFornecedores));
      nota.Bind(6, data).Bind(7, data).Bind(8, quando);
      nota.Run();
      const int n = std::min(items - done, 1 + rng.Below(9));
      for (int k = 0; k < n; ++k, ++done) {
        const Generated& gi = icms_by_cat[c][rng.Below(static_cast<int>(icms_by_cat[c].size()))];
        const Generated& gp = ipi_by_cat[c][rng.Below(static_cast<int>(ipi_by_cat[c].size()))];
        const Generated& gc = pis_by_cat[c][rng.Below(static_cast<int>(pis_by_cat[c].size()))];
        int m = rng.Below(kMateriais);
        if (gi.ncm != 0) {
          const auto& list = materiais_por_ncm[gi.ncm];
          m = list[rng.Below(static_cast<int>(list.size()))];
        }
        ItemValues v;
        v.nota = seq;
        v.almoxarifado = 1;
        v.material = mat0 + m;
        v.unidade = "UN";
        v.quantidade = 1 + rng.Below(100);
        v.unitario = 1 + rng.Below(50000) / 100.0;
        writer.Insert(v, icms_rules[gi.id - icms0 - 1], ipi_rules[gp.id - ipi0 - 1],
                      pis_rules[gc.id - pis0 - 1]);
      }
    }
  }
  SyncSequences(db);
}

}  // namespace hostdb
