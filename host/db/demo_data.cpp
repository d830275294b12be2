// Demo data of a new host database: small, readable, dated relative to the
// day the database is created.
#include "host/db/demo_data.h"

#include <map>
#include <tuple>

#include "host/db/demo_internal.h"
#include "host/db/host_state.h"
#include "host/db/routines_internal.h"
#include "host/db/rule_choice.h"
#include "host/db/schema.h"

namespace hostdb {
namespace {

// A company that receives invoices. cnpj12 holds only the first twelve digits, which
// CnpjWithCheckDigits completes before every insert.
struct Empresa {
  int codigo;
  const char* razao;
  const char* fantasia;
  const char* cnpj12;
  const char* uf;
  const char* cidade;
  int natureza;
};
// NotasFiscais picks kEmpresas[n % 3], so invoice 1 goes to the second entry and invoice 3 to the
// first; reordering this list moves invoices between companies.
const Empresa kEmpresas[] = {
    {1, "Comércio de Alimentos São João Ltda", "Supermercados São João", "457231860001", "SP",
     "São Paulo", 1},
    {2, "Indústria Metalúrgica Paraná S.A.", "Metalúrgica Paraná", "781245390001", "PR",
     "Curitiba", 2},
    {3, "Distribuidora Nordeste de Bebidas Ltda", "Nordeste Bebidas", "126578940001", "PE",
     "Recife", 1},
};

// codigo is what Material::fornecedor refers to, and entidade becomes the entity row's id,
// inserted with ATIVO taken from ativo.
struct Fornecedor {
  int codigo;
  int entidade;
  const char* razao;
  const char* fantasia;
  const char* cnpj12;
  const char* uf;
  const char* cidade;
  bool ativo;  // present in KOVRA_VEN.V_ENTIDADE
};
// NotasFiscais uses index 9 as the supplier of every import invoice, so that entry must stay last.
// Its UF is not used, because import invoices take SP as their origin.
const Fornecedor kFornecedores[] = {
    {101, 5001, "Laticínios Serra Verde Ltda", "Serra Verde", "235689140001", "MG",
     "Juiz de Fora", true},
    {102, 5002, "Café Bom Jesus Torrefação Ltda", "Café Bom Jesus", "348912670001", "SP",
     "Campinas", true},
    {103, 5003, "Aços Vale do Aço S.A.", "Vale do Aço", "562314780001", "MG", "Ipatinga", true},
    {104, 5004, "Distribuidora de Bebidas Ipiranga Ltda", "Bebidas Ipiranga", "671209450001",
     "RS", "Porto Alegre", true},
    {105, 5005, "Eletrônicos Manaus Indústria Ltda", "Eletrônicos Manaus", "193847560001",
     "AM", "Manaus", true},
    {106, 5006, "Papelaria e Embalagens Curitiba Ltda", "Embalagens Curitiba", "284756190001",
     "PR", "Curitiba", true},
    {107, 5007, "Frigorífico Pantanal Ltda", "Frigorífico Pantanal", "905612340001", "MS",
     "Campo Grande", true},
    {108, 5008, "Química Paulista Indústria e Comércio Ltda", "Química Paulista",
     "417283960001", "SP", "Guarulhos", true},
    {109, 5009, "Tecidos Blumenau S.A.", "Tecidos Blumenau", "836451270001", "SC", "Blumenau",
     true},
    {110, 5010, "Importadora Santos Trading Ltda", "Santos Trading", "729184650001", "SP",
     "Santos", false},
};

// Material kinds decide the category an invoice of them gets.
enum Kind { Revenda, Insumo, Consumo, Ativo };
// Every ncm must already exist in the fiscal classification table, or NcmId throws. Every
// fornecedor must equal some supplier's codigo, because NotasFiscais dereferences the supplier it
// finds.
struct Material {
  int codigo;
  const char* nome;
  const char* unidade;
  const char* ncm;
  Kind kind;
  double preco;
  double ipi;  // IPI rate of the NCM
  int fornecedor;
};
// A positive ipi makes Ipi key its rule by the material's NCM id; a zero IPI rate shares the
// category rule.
const Material kMateriais[] = {
    {1001, "Leite UHT Integral 1 L", "CX", "0401.20.10", Revenda, 54.90, 0, 101},
    {1002, "Queijo Mozarela Fatiado kg", "KG", "0406.10.10", Revenda, 38.50, 0, 101},
    {1003, "Manteiga com Sal 200 g", "UN", "0405.10.00", Revenda, 9.80, 0, 101},
    {1004, "Café Torrado e Moído 500 g", "UN", "0901.21.00", Revenda, 17.90, 0, 102},
    {1005, "Café em Grão Especial 1 kg", "KG", "0901.11.10", Revenda, 42.00, 0, 102},
    {1006, "Cerveja Pilsen Lata 350 ml", "CX", "2203.00.00", Revenda, 45.60, 3.9, 104},
    {1007, "Refrigerante Guaraná 2 L", "FD", "2202.10.00", Revenda, 39.90, 2.6, 104},
    {1008, "Carne Bovina Desossada Congelada kg", "KG", "0202.30.00", Revenda, 36.70, 0, 107},
    {2001, "Vergalhão CA-50 10 mm", "BR", "7214.20.00", Insumo, 48.30, 0, 103},
    {2002, "Chapa de Aço Laminada 12 mm", "KG", "7208.51.00", Insumo, 8.90, 0, 103},
    {2003, "Parafuso Sextavado M10", "CT", "7318.15.00", Insumo, 62.00, 6.5, 103},
    {2004, "Tinta Acrílica Industrial 18 L", "GL", "3209.10.10", Insumo, 289.00, 3.25, 108},
    {2005, "Tecido de Algodão Estampado m", "MT", "5208.52.00", Insumo, 21.40, 0, 109},
    {3001, "Papel Sulfite A4 75 g", "RM", "4802.56.99", Consumo, 27.90, 0, 106},
    {3002, "Caixa de Papelão Ondulado", "UN", "4819.10.00", Consumo, 4.20, 9.75, 106},
    {3003, "Detergente Neutro 5 L", "GL", "3402.20.00", Consumo, 18.60, 3.25, 108},
    {3004, "Caneta Esferográfica Azul", "CX", "9608.10.00", Consumo, 32.00, 9.75, 106},
    {4001, "Notebook 14 polegadas", "UN", "8471.30.12", Ativo, 3890.00, 0, 105},
    {4002, "Ar Condicionado Split 12000 BTU", "UN", "8415.10.11", Ativo, 2450.00, 9.75, 105},
    {4003, "Mesa de Escritório em Madeira", "UN", "9403.30.00", Ativo, 780.00, 0, 106},
};

// Maps each kind to categories 1 to 4. The final return 1 is reached only for a value outside the
// four enumerators.
int CategoriaDe(Kind k) {
  switch (k) {
    case Revenda: return 1;
    case Insumo: return 2;
    case Consumo: return 3;
    case Ativo: return 4;
  }
  return 1;
}

bool SulSudeste(const std::string& uf) {
  return uf == "SP" || uf == "RJ" || uf == "MG" || uf == "PR" || uf == "SC" || uf == "RS";
}

// Internal ICMS rate by destination state; any state not listed gets 18.
double AliquotaInterna(const std::string& uf) {
  if (uf == "PR") return 19.5;
  if (uf == "PE") return 20.5;
  if (uf == "RJ") return 22;
  if (uf == "AM") return 20;
  if (uf == "RS" || uf == "SC" || uf == "MS") return 17;
  return 18;
}

// 7% from the South and Southeast (but Espírito Santo) to the other regions,
// 12% between the others, the internal rate within the state.
double AliquotaOperacao(const std::string& uf_o, const std::string& uf_d) {
  // Worked cases: SP to PE gives 7, PE to SP and MG to SP give 12, and PR to PR gives 19.5 through
  // AliquotaInterna. ES is not in SulSudeste, so ES to BA gives 12.
  if (uf_o == uf_d) return AliquotaInterna(uf_d);
  if (SulSudeste(uf_o) && !SulSudeste(uf_d)) return 7;
  return 12;
}

// Drops the time of day, so rule dates compare as whole days.
std::string Day(db::DateTime d) { return d.DateOnly().ToCanonical(); }

// Builds all the demo rows through statements prepared once. Rules are cached in maps keyed by
// what makes them distinct, so each combination is inserted only once. Each id counter starts at 0
// and is incremented before use, so ids run 1, 2, 3 in insertion order across the invoice rules,
// RegrasSemNotas and Build.
class DemoBuilder {
 public:
  // today_ keeps only the date for date arithmetic, while now_ keeps the full timestamp and serves
  // as the creation and change time of every row.
  DemoBuilder(sqlite3* db, db::DateTime today)
      : db_(db),
        today_(today.DateOnly()),
        now_(today.ToCanonical()),
        icms_stmt_(db, kInsertIcmsRule),
        ipi_stmt_(db, kInsertIpiRule),
        pis_stmt_(db, kInsertPisRule),
        items_(db) {
    int y, m, d, hh, mi, ss;
    today_.ToParts(y, m, d, hh, mi, ss);
    // The first day of the same month two years back. For example, if today is in month 5 of year
    // Y, inicio_ is day 1 of month 5 of year Y-2 and virada_ is day 1 of month 5 of year Y-1.
    inicio_ = db::DateTime::FromParts(y - 2, m, 1);
    // Rate change of Paraná: rules of the state are versioned at this date.
    virada_ = db::DateTime::FromParts(y - 1, m, 1);
  }

  void Build(const std::string& role_password);

 private:
  // Prepares a fresh lookup on every call and throws HostError when the NCM code is not in the
  // classification table.
  std::int64_t NcmId(const std::string& code) {
    Stmt s(db_, "SELECT ID_CLASSIFICACAO_FISCAL FROM \"KOVRA_FIS.CLASSIFICACAO_FISCAL\" "
                "WHERE CODIGO_NCM = ?");
    s.Bind(1, code);
    if (!s.Step()) throw HostError("demo NCM missing: " + code);
    return s.Int(0);
  }
  const IcmsRule& Icms(int categoria, const std::string& uf_o, const std::string& uf_d,
                       const Material& m, db::DateTime data);
  const IpiRule& Ipi(int categoria, const Material& m, int fornecedor_entidade);
  const PisRule& Pis(int categoria);
  void Cadastros(const std::string& role_password);
  void NotasFiscais();
  void RegrasSemNotas();
  void Periodos();

  sqlite3* db_;
  db::DateTime today_;
  std::string now_;
  db::DateTime inicio_, virada_;
  Stmt icms_stmt_, ipi_stmt_, pis_stmt_;
  ItemWriter items_;
  // Last id handed out for each rule table; SyncSequences later raises the sequences above them.
  std::int64_t next_icms_ = 0, next_ipi_ = 0, next_pis_ = 0;
  // Key: category, origin UF, destination UF, NCM id (0 for none) and version.
  std::map<std::tuple<int, std::string, std::string, std::int64_t, int>, IcmsRule> icms_;
  std::map<std::tuple<int, std::int64_t, int>, IpiRule> ipi_;
  std::map<int, PisRule> pis_;
};

// Returns the cached rule or builds, inserts and caches a new one. The returned reference stays
// valid because std::map does not move its elements on later emplace calls.
const IcmsRule& DemoBuilder::Icms(int categoria, const std::string& uf_o,
                                  const std::string& uf_d, const Material& m,
                                  db::DateTime data) {
  // Drinks pay ICMS-ST at entry; the rule is specific to their NCM.
  const std::string ncm_code = m.ncm;
  // rfind(prefix, 0) == 0 tests for a prefix, so only resale materials whose NCM starts with 2203
  // or 2202 get ST.
  const bool st = categoria == 1 && (ncm_code.rfind("2203", 0) == 0 || ncm_code.rfind("2202", 0) == 0);
  // Non-ST materials use NCM id 0, so all of them share one rule per category and route.
  const std::int64_t ncm = st ? NcmId(ncm_code) : 0;
  // Paraná's internal operations have a version before and after the change.
  const int versao = (uf_o == uf_d && uf_d == "PR" && data >= virada_) ? 2 : 1;
  const auto key = std::make_tuple(categoria, uf_o, uf_d, ncm, versao);
  auto it = icms_.find(key);
  if (it != icms_.end()) return it->second;

  IcmsRule r;
  r.id = ++next_icms_;
  const bool interna = uf_o == uf_d;
  const bool importacao = categoria == 6;
  // The CFOP is the group plus a category offset. For example, an interstate resale without ST
  // gives 2102, an internal resale with ST gives 1403 and an import gives 3102.
  const int grupo = importacao ? 3000 : interna ? 1000 : 2000;
  // Imports always get 4. For PR internal entries the rate is then overridden to 18 for version 1
  // and 19.5 for version 2.
  r.aliquota = importacao ? 4 : AliquotaOperacao(uf_o, uf_d);
  if (interna && uf_d == "PR") r.aliquota = versao == 1 ? 18 : 19.5;
  r.cst = importacao ? "100" : "000";
  switch (categoria) {
    case 1: r.cfop = grupo + (st ? 403 : 102); break;
    case 2: r.cfop = grupo + 101; break;
    case 3: r.cfop = grupo + 556; break;
    case 4: r.cfop = grupo + 551; break;
    case 6: r.cfop = grupo + 102; break;
    default: r.cfop = grupo + 949; break;
  }
  // ST rules take the destination's internal rate as st_interno and an MVA of 70 for NCMs starting
  // with 2203, or 40 for the other ST NCM.
  if (st) {
    r.cst = "010";
    r.st_interno = AliquotaInterna(uf_d);
    r.st_mva = ncm_code.rfind("2203", 0) == 0 ? 70 : 40;
    r.credita_st = 0;
    r.formato_st = 2;
  }
  if (categoria == 2 && ncm_code == "7214.20.00") r.reducao = 33.33;
  // Category 4 keeps the ICMS credit and category 3 does not; both get CST 090. For example, an
  // interstate SP-to-PR consumption buy gets an origin rate of 12, an internal rate of 19.5, a
  // differential of 7.5 and form D.
  if (categoria == 3 || categoria == 4) {
    // Use and consumption / fixed assets: no credit; interstate buys pay DIFAL.
    r.credita_icms = categoria == 4 ? 1 : 0;
    r.cst = "090";
    if (!interna) {
      r.origem = r.aliquota;
      r.interno = AliquotaInterna(uf_d);
      r.diferencial = r.interno - r.origem;
      r.forma = uf_d == "PR" ? "D" : "U";
      r.credita_dif = 0;
    }
  }
  // PR internal version 1 ends the day before virada_ and version 2 starts on virada_, so the two
  // never overlap. Every other rule runs from inicio_ with no end.
  std::string ini = Day(inicio_), fim;
  if (interna && uf_d == "PR") {
    if (versao == 1) fim = Day(db::DateTime(virada_.days - 1));
    else ini = Day(virada_);
  }
  // Nature and regime are bound as 0 for every rule built here.
  InsertIcmsRule(icms_stmt_, r, categoria, uf_o, uf_d, 0, 0, ncm, ini, fim, now_);
  return icms_.emplace(key, r).first->second;
}

const IpiRule& DemoBuilder::Ipi(int categoria, const Material& m, int fornecedor_entidade) {
  // Only materials with a positive IPI rate get an NCM-specific rule; the others share one rule
  // per category and entity.
  const std::int64_t ncm = m.ipi > 0 ? NcmId(m.ncm) : 0;
  // The steel mill's supplies have a rule of their own.
  const int entidade = (categoria == 2 && fornecedor_entidade == 5003) ? 5003 : 0;
  const auto key = std::make_tuple(categoria, ncm, entidade);
  auto it = ipi_.find(key);
  if (it != ipi_.end()) return it->second;
  IpiRule r;
  r.id = ++next_ipi_;
  r.aliquota = m.ipi;
  if (categoria == 2) {
    // Category 2 always credits, with CST 00 when there is a rate or an entity rule and 03
    // otherwise. Other categories debit only when the rate is positive, with CST 49 or 03.
    r.cst = m.ipi > 0 || entidade ? "00" : "03";
    r.credita = 1;
  } else {
    r.cst = m.ipi > 0 ? "49" : "03";
    r.debita = m.ipi > 0 ? 1 : 0;
  }
  InsertIpiRule(ipi_stmt_, r, categoria, ncm, entidade, Day(inicio_), "", now_);
  return ipi_.emplace(key, r).first->second;
}

// One rule per category. Each brace list replaces every member, so r.id is put back as its first
// element. Categories 3, 5, 7 and 8 fall to the default, which has no credit and zero rates.
const PisRule& DemoBuilder::Pis(int categoria) {
  auto it = pis_.find(categoria);
  if (it != pis_.end()) return it->second;
  PisRule r;
  r.id = ++next_pis_;
  switch (categoria) {
    case 1: r = {r.id, 1, 101, "50", 1.65, 7.6, 0, 1, 1}; break;
    case 2: r = {r.id, 2, 101, "50", 1.65, 7.6, 0, 1, 1}; break;
    case 4: r = {r.id, 10, 101, "50", 1.65, 7.6, 0, 1, 1}; break;
    case 6: r = {r.id, 1, 108, "50", 2.1, 9.65, 0, 1, 1}; break;
    default: r = {r.id, 13, 101, "70", 0, 0, 0, 0, 0}; break;
  }
  InsertPisRule(pis_stmt_, r, categoria, 0, 0, 0, Day(inicio_), "", now_);
  return pis_.emplace(categoria, r).first->second;
}

// Inserts the master data that invoices and rules refer to. Because NcmId runs for every material,
// a demo material whose NCM is missing aborts the build here.
void DemoBuilder::Cadastros(const std::string& role_password) {
  {
    Stmt s(db_, "INSERT INTO \"KOVRA.CONFIG_KOVRA\" (ID_CONFIG, INICIO_IMPOSTO_ENTRADA_AUTO) "
                "VALUES (1, ?)");
    // The automatic entry-tax start is set to inicio_, the same day the rules begin.
    s.Bind(1, Day(inicio_));
    s.Run();
  }
  {
    Stmt s(db_, "INSERT INTO \"KOVRA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, "
                "CNPJ, UF, CIDADE, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    for (const auto& e : kEmpresas) {
      s.Bind(1, e.codigo).Bind(2, e.razao).Bind(3, e.fantasia);
      s.Bind(4, CnpjWithCheckDigits(e.cnpj12)).Bind(5, e.uf).Bind(6, e.cidade).Bind(7, e.natureza);
      s.Run();
    }
  }
  Exec(db_,
       "INSERT INTO \"KOVRA.USUARIO_DIREITO\" (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES "
       "('KOVRA', 0, 0, 0), ('FISCAL', 0, 0, 0), ('ESTAGIARIO', 1, 0, 0), "
       "('AUDITOR', 1, 1, 1);"
       "INSERT INTO \"KOVRA.KOVRA_SESSION\" (NAME, C_VALUE, N_VALUE) VALUES "
       "('XY*BDE*FOO', 'sessão anterior', 1), ('ULTIMO_LOGIN', 'FISCAL', 2), "
       "('HOST*BDE*LANGUAGE', '3', 3);"
       "INSERT INTO \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (SEQUENCIAL_CATEGORIA_ENTRADA, "
       "DESCRICAO, DEVOLUCAO, ATIVA, UTILIZA_PERMISSAO_USUARIO) VALUES "
       "(1, 'Compra para Revenda', 0, 1, 0), (2, 'Compra para Industrialização', 0, 1, 0), "
       "(3, 'Uso e Consumo', 0, 1, 0), (4, 'Ativo Imobilizado', 0, 1, 0), "
       "(5, 'Devolução de Venda', 1, 1, 0), (6, 'Importação Direta', 0, 1, 1), "
       "(7, 'Bonificação', 0, 0, 0), (8, 'Transferência entre Filiais', 0, 1, 0);"
       "INSERT INTO \"KOVRA_MAT.CATEGORIA_ENTRADA_USUARIO\" (SEQUENCIAL_CATEGORIA_ENTRADA, "
       "USUARIO) VALUES (6, 'FISCAL'), (6, 'AUDITOR');"
       "INSERT INTO \"KOVRA_MAT.ALMOXARIFADO\" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) "
       "VALUES (1, 'Almoxarifado Central', 1), (2, 'Depósito de Matéria-Prima', 2), "
       "(3, 'Centro de Distribuição Recife', 3), (4, 'Almoxarifado de Consumo', 2);");
  {
    // A fresh salt on each build; only the salt and the hash of role_password are stored.
    Stmt s(db_, "INSERT INTO \"KOVRA.PAPEL_BANCO\" (PAPEL, SALT, SENHA_SHA256) VALUES (?, ?, ?)");
    const std::string salt = NewSalt();
    s.Bind(1, "KOVRA_USER").Bind(2, salt).Bind(3, PasswordHash(salt, role_password));
    s.Run();
  }
  {
    Stmt ent(db_, "INSERT INTO \"KOVRA_VEN.ENTIDADE\" (ID_ENTIDADE, NOME, CNPJ_CPF, ATIVO) "
                  "VALUES (?, ?, ?, ?)");
    Stmt forn(db_, "INSERT INTO \"KOVRA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, ID_ENTIDADE, "
                   "RAZAO_SOCIAL, NOME_FANTASIA, CGC, UF, CIDADE) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& f : kFornecedores) {
      // The completed CNPJ is computed once and stored on both the entity and the supplier, so the
      // two match.
      const std::string cnpj = CnpjWithCheckDigits(f.cnpj12);
      ent.Bind(1, f.entidade).Bind(2, f.razao).Bind(3, cnpj).Bind(4, f.ativo ? 1 : 0);
      ent.Run();
      forn.Bind(1, f.codigo).Bind(2, f.entidade).Bind(3, f.razao).Bind(4, f.fantasia);
      forn.Bind(5, cnpj).Bind(6, f.uf).Bind(7, f.cidade);
      forn.Run();
    }
  }
  {
    Stmt mat(db_, "INSERT INTO \"KOVRA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, "
                  "CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL) VALUES (?, ?, ?, ?)");
    Stmt prod(db_, "INSERT INTO \"KOVRA_VEN.PRODUTO\" (CODIGO_MATERIAL, DESCRICAO, "
                   "DESCRICAO_FATURAMENTO, DESCRICAO_EXPORTACAO, ID_CLASSIFICACAO_FISCAL) "
                   "VALUES (?, ?, ?, ?, ?)");
    Stmt mf(db_, "INSERT INTO \"KOVRA_MAT.MATERIAL_FORNECEDOR\" (CODIGO_MATERIAL, "
                 "CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (?, ?, ?)");
    for (const auto& m : kMateriais) {
      const std::int64_t ncm = NcmId(m.ncm);
      mat.Bind(1, m.codigo).Bind(2, m.nome).Bind(3, m.unidade).Bind(4, ncm);
      mat.Run();
      prod.Bind(1, m.codigo).Bind(2, m.nome).Bind(3, std::string(m.nome) + " (faturamento)");
      // The flag is true for non-resale materials, so only resale products get an export
      // description.
      prod.BindOpt(4, m.kind != Revenda, std::string(m.nome) + " - export").Bind(5, ncm);
      prod.Run();
      // The supplier's code for a material is F followed by codigo * 7 % 9973. For example, 1001
      // gives F7007 and 4003 gives F8075.
      mf.Bind(1, m.codigo).Bind(2, m.fornecedor).Bind(3, "F" + std::to_string(m.codigo * 7 % 9973));
      mf.Run();
    }
    // A kit: the product has a composition.
    Exec(db_, "INSERT INTO \"KOVRA_VEN.PRODUTO_COMPOSICAO\" (CODIGO_MATERIAL, "
              "CODIGO_MATERIAL_COMPONENTE, QUANTIDADE) VALUES (1006, 1007, 1)");
  }
}

void DemoBuilder::NotasFiscais() {
  // A fixed seed, so every new database gets the same invoices, items and rules.
  Rng rng(20240101);
  Stmt nota(db_,
            "INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
            "NOTA_ENTRADA, SERIE, ESPECIE, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR, "
            "DATA_EMISSAO, DATA_ENTRADA, CHAVE_NFE, VALOR_FRETE, DESCONTO_NOTA, "
            "USUARIO_CRIACAO, DATA_CRIACAO) VALUES (?, ?, ?, '1', 'NFE', ?, ?, ?, ?, ?, ?, 0, "
            "'KOVRA', ?)");
  Stmt custo(db_, "INSERT INTO \"KOVRA_MAT.NOTA_ENTRADA_CUSTO\" (SEQUENCIAL_NOTA_ENTRADA, "
                  "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (?, ?, ?)");
  // Whole days from inicio_ to today; invoice entry dates are spread across this span.
  const int dias = static_cast<int>(today_.days - inicio_.days);
  const int total_notas = 48;
  for (int n = 1; n <= total_notas; ++n) {
    const int empresa_idx = n % 3;
    const Empresa& emp = kEmpresas[empresa_idx];
    // The first material drawn decides the invoice's category and supplier.
    const Material& primeiro = kMateriais[rng.Below(static_cast<int>(std::size(kMateriais)))];
    int categoria = CategoriaDe(primeiro.kind);
    const Fornecedor* forn = nullptr;
    for (const auto& f : kFornecedores)
      if (f.codigo == primeiro.fornecedor) forn = &f;
    // Invoices 12, 24, 36 and 48 become imports.
    if (n % 12 == 0) {  // imports through the trading company
      categoria = 6;
      forn = &kFornecedores[9];
    }
    // Spreads the invoices evenly from day 0 to day dias-3, then adds 0 to 2 random days, capped
    // at dias. For example, with dias at 730, invoice 48 lands on day 727, 728 or 729.
    const int offset = (dias - 3) * (n - 1) / (total_notas - 1) + rng.Below(3);
    // 0.4 of a day plus n/1000 gives each invoice its own time of day, so no two entries share a
    // timestamp.
    const db::DateTime entrada(inicio_.days + std::min(offset, dias) + 0.4 + n / 1000.0);
    const db::DateTime emissao(entrada.days - 2);
    // The sequence numbers are inserted explicitly here, which is why SyncSequences runs at the
    // end.
    const std::int64_t seq = n;
    // For example, invoice 1 gets number 10037 and invoice 2 gets 10074.
    const int numero = 10000 + n * 37;
    // Access key: UF code, date, CNPJ, model 55, series, number, random code.
    std::string chave = "35" + emissao.ToCanonical().substr(2, 2) +
                        emissao.ToCanonical().substr(5, 2) + CnpjWithCheckDigits(forn->cnpj12) +
                        "55001" + std::string(9 - std::to_string(numero).size(), '0') +
                        std::to_string(numero) + "1" + std::to_string(10000000 + n * 7919);
    // The pieces add up to 43 characters, so this keeps them all and appends a fixed final 0,
    // giving a 44-character key.
    chave = chave.substr(0, 43) + "0";
    // Freight is charged on every fourth invoice, at 35 plus n; for example, invoice 4 carries 39.
    const double frete = n % 4 == 0 ? 35.0 + n : 0;
    nota.Bind(1, seq).Bind(2, emp.codigo).Bind(3, numero).Bind(4, categoria);
    nota.Bind(5, forn->codigo).Bind(6, emissao.RoundedToSecond().ToCanonical());
    nota.Bind(7, entrada.RoundedToSecond().ToCanonical()).Bind(8, chave).Bind(9, frete);
    nota.Bind(10, now_);
    nota.Run();
    // The accounting account depends on the category, and the cost object is 100 plus the company
    // code.
    custo.Bind(1, seq).Bind(2, categoria == 3 ? "3.1.02.004" : categoria == 4 ? "1.2.03.001"
                                                                            : "1.1.04.001");
    custo.Bind(3, 100 + emp.codigo);
    custo.Run();

    const int n_itens = 1 + rng.Below(4);
    // Imports take SP as their origin instead of the supplier's UF.
    const std::string uf_o = categoria == 6 ? "SP" : forn->uf;
    for (int k = 0; k < n_itens; ++k) {
      const Material* m = &primeiro;
      if (k > 0) {  // more of the same supplier's goods
        // Up to eight draws for a material from the same supplier; imports accept any draw. If
        // every draw misses, the item repeats the first material.
        for (int tries = 0; tries < 8; ++tries) {
          const Material& cand = kMateriais[rng.Below(static_cast<int>(std::size(kMateriais)))];
          if (cand.fornecedor == forn->codigo || categoria == 6) {
            m = &cand;
            break;
          }
        }
      }
      const int cat_item = categoria;
      ItemValues v;
      v.nota = seq;
      // Company 2's consumption items go to warehouse 4; every other item goes to the warehouse
      // numbered like its company.
      v.almoxarifado = emp.codigo == 2 && cat_item == 3 ? 4 : emp.codigo;
      v.material = m->codigo;
      v.unidade = m->unidade;
      v.ncm = m->ncm;
      // Quantity 1 to 3 for fixed assets and 1 to 60 otherwise, so it is never zero, as Insert
      // requires.
      v.quantidade = 1 + rng.Below(m->kind == Ativo ? 3 : 60);
      v.unitario = m->preco;
      // The whole freight goes on the first item only.
      v.frete = k == 0 ? frete : 0;
      v.ipi_na_base_icms = cat_item == 3 || cat_item == 4;
      // Rules are created the first time a combination appears; the entry date decides which PR
      // version an item gets.
      items_.Insert(v, Icms(cat_item, uf_o, emp.uf, *m, entrada), Ipi(cat_item, *m, forn->entidade),
                    Pis(cat_item));
    }
    // Runs only after every item of the invoice has been inserted.
    GeraTributacaoItem(db_, seq);
  }
  // A return bulletin names the billing description of an imported item.
  Exec(db_, "INSERT INTO \"KOVRA_MAT.BOLETIM_RETORNO\" (SEQUENCIAL_BOLETIM, "
            "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, TIPO) SELECT 1, SEQUENCIAL_NOTA_ENTRADA, "
            "CODIGO_MATERIAL, 'F' FROM \"KOVRA_MAT.ITEM_ENTRADA\" ORDER BY "
            "SEQUENCIAL_ITEM_ENTRADA LIMIT 1");
}

// Inserts 25 months for each company, starting with inicio_'s month. Closed months get a user and
// a time; open months pass the BindOpt flag as true.
void DemoBuilder::Periodos() {
  // The first six months are closed for every company, the rest open.
  Stmt s(db_, "INSERT INTO \"KOVRA_FIS.PERIODO_CONTABIL\" (CODIGO_EMPRESA, ANO, MES, SITUACAO, "
              "USUARIO_FECHAMENTO, DATA_FECHAMENTO) VALUES (?, ?, ?, ?, ?, ?)");
  int y, m, d, hh, mi, ss;
  inicio_.ToParts(y, m, d, hh, mi, ss);
  for (int k = 0; k < 25; ++k) {
    // The month wraps into the next year. For example, with m = 11 and k = 2, the month is 1 and
    // the year is y + 1.
    const int mes = (m - 1 + k) % 12 + 1;
    const int ano = y + (m - 1 + k) / 12;
    for (const auto& e : kEmpresas) {
      const bool fechado = k < 6;
      s.Bind(1, e.codigo).Bind(2, ano).Bind(3, mes).Bind(4, fechado ? "F" : "A");
      s.BindOpt(5, !fechado, "CONTADOR").BindOpt(6, !fechado, now_);
      s.Run();
    }
  }
}

// Rules no invoice used yet, so the grids show every kind: suppliers,
// NCMs, natures and regimes, DIFAL, closed periods with their next version
// and one starting in the future.
void DemoBuilder::RegrasSemNotas() {
  const std::string ini = Day(inicio_);
  const std::string fim_antigo = Day(db::DateTime(virada_.days - 1));
  const std::string novo = Day(virada_);
  // Thirty days after today, for a rule that has not started yet.
  const std::string futuro = Day(db::DateTime(today_.days + 30));
  // Each call takes its own copy of the rule and the next id. These rules stay out of the icms_
  // cache, so Icms never returns them.
  auto icms = [&](int cat, const char* uf_o, const char* uf_d, int nat, int enq, const char* ncm,
                  const std::string& de, const std::string& ate, IcmsRule r) {
    r.id = ++next_icms_;
    InsertIcmsRule(icms_stmt_, r, cat, uf_o, uf_d, nat, enq, ncm ? NcmId(ncm) : 0, de, ate, now_);
  };
  IcmsRule base;
  base.cst = "000";
  base.cfop = 2101;
  base.aliquota = 12;
  icms(2, "RJ", "SP", 2, 0, nullptr, ini, fim_antigo, base);
  // This rule follows base on the same route: base ends the day before virada_ and this version
  // starts on it.
  IcmsRule reduzida = base;
  reduzida.cst = "020";
  reduzida.reducao = 10;
  icms(2, "RJ", "SP", 2, 0, nullptr, novo, "", reduzida);
  IcmsRule difal = base;
  difal.cfop = 2556;
  difal.cst = "090";
  difal.credita_icms = 0;
  difal.origem = 12;
  difal.interno = 20.5;
  difal.diferencial = 8.5;
  difal.forma = "D";
  difal.credita_dif = 1;
  icms(3, "BA", "PE", 0, 1, nullptr, ini, "", difal);
  IcmsRule ativo = difal;
  ativo.cfop = 2551;
  ativo.interno = 19.5;
  ativo.diferencial = 7.5;
  ativo.forma = "U";
  icms(4, "GO", "PR", 0, 0, "8471.30.12", ini, "", ativo);
  IcmsRule importador = base;
  importador.cfop = 2102;
  importador.aliquota = 4;
  // Starts in the future, and the nature is 4.
  icms(1, "SP", "PE", 4, 0, nullptr, futuro, "", importador);
  IcmsRule diferido = base;
  diferido.cfop = 2152;
  diferido.cst = "051";
  diferido.diferimento = 33.33;
  icms(8, "PR", "SP", 3, 0, nullptr, ini, "", diferido);

  auto ipi = [&](int cat, const char* ncm, std::int64_t entidade, const std::string& de,
                 const std::string& ate, IpiRule r) {
    r.id = ++next_ipi_;
    InsertIpiRule(ipi_stmt_, r, cat, ncm ? NcmId(ncm) : 0, entidade, de, ate, now_);
  };
  // Two versions for the same NCM and entity, with rate 5 up to the day before virada_ and 3.25
  // from then on.
  ipi(2, "3209.10.10", 5008, ini, fim_antigo, {0, "00", 5, 1, 0});
  ipi(2, "3209.10.10", 5008, novo, "", {0, "00", 3.25, 1, 0});
  ipi(1, "2203.00.00", 5004, ini, "", {0, "49", 3.9, 0, 1});
  ipi(3, "4819.10.00", 5006, ini, fim_antigo, {0, "49", 9.75, 0, 1});
  ipi(4, "8415.10.11", 5005, ini, "", {0, "02", 0, 0, 0});

  auto pis = [&](int cat, const char* ncm, std::int64_t entidade, int enq, const std::string& de,
                 const std::string& ate, PisRule r) {
    r.id = ++next_pis_;
    InsertPisRule(pis_stmt_, r, cat, ncm ? NcmId(ncm) : 0, entidade, enq, de, ate, now_);
  };
  pis(1, "2203.00.00", 0, 0, ini, fim_antigo, {0, 1, 101, "50", 1.65, 7.6, 0, 1, 1});
  pis(1, "2203.00.00", 0, 0, novo, "", {0, 1, 101, "70", 0, 0, 0, 0, 0});
  pis(2, nullptr, 5003, 1, ini, "", {0, 2, 101, "50", 1.65, 7.6, 0, 1, 1});
  pis(3, nullptr, 0, 2, ini, "", {0, 13, 101, "70", 0, 0, 0, 0, 0});
  pis(4, "8471.30.12", 5005, 0, ini, fim_antigo, {0, 10, 101, "50", 1.65, 7.6, 0, 1, 1});
  // The presumed credit of 0.5 gives Insert a factor of 0.005 for items that use this rule.
  pis(6, nullptr, 5010, 0, novo, "", {0, 1, 108, "50", 2.1, 9.65, 0.5, 1, 1});

  // Closed rules were closed by someone.
  for (const char* table : {"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS", "KOVRA_FIS.PARAMETRO_IMP_ENT_IPI",
                            "KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS"}) {
    Stmt s(db_, std::string("UPDATE \"") + table +
                    "\" SET USUARIO_ALTERACAO = 'FISCAL', DATA_ALTERACAO = ? "
                    "WHERE DATA_FINAL IS NOT NULL");
    s.Bind(1, now_);
    s.Run();
  }
}

// Master data comes first, because the invoices look up materials and NCMs. Then come the
// invoices, which create their rules as they go, then the extra rules, so ids continue from the
// invoice rules.
void DemoBuilder::Build(const std::string& role_password) {
  Cadastros(role_password);
  NotasFiscais();
  RegrasSemNotas();
  // Rules without posted items: another regime, a future version, a rule of
  // the inactive category and one whose category was removed.
  IcmsRule r;
  r.cfop = 1102;
  r.cst = "000";
  r.aliquota = 18;
  r.id = ++next_icms_;
  // A regime rule: nature 1 with enquadramento 2, on the same route and category as the resale
  // rules.
  InsertIcmsRule(icms_stmt_, r, 1, "SP", "SP", 1, 2, 0, Day(inicio_), "", now_);
  r.id = ++next_icms_;
  InsertIcmsRule(icms_stmt_, r, 7, "SP", "SP", 0, 0, 0, Day(inicio_), "", now_);
  r.id = ++next_icms_;
  // Category 99 has no category row; only categories 1 to 8 are inserted in Cadastros.
  InsertIcmsRule(icms_stmt_, r, 99, "SP", "SP", 0, 0, 0, Day(inicio_), "", now_);
  IpiRule ipi{++next_ipi_, "02", 0, 0, 0};
  InsertIpiRule(ipi_stmt_, ipi, 8, 0, 0, Day(inicio_), "", now_);
  // The PIS/COFINS rule belongs to entity 5009 with enquadramento 1 and carries CST 51.
  PisRule pis{++next_pis_, 2, 201, "51", 1.65, 7.6, 0, 1, 1};
  InsertPisRule(pis_stmt_, pis, 2, 0, 5009, 1, Day(inicio_), "", now_);
  // Items take the rules the posting's choice picks now that every rule is
  // in (a supplier's or an NCM's own rule wins over the category's); before
  // the periods close, so the accounting check lets the update through.
  PostByRuleChoice(db_);
  // Periods are inserted only after the posting.
  Periodos();
  // Runs last, once every row with an explicit id is in.
  SyncSequences(db_);
}

}  // namespace

// A temporary builder, whose prepared statements last only for this call. Every date is derived
// from today.
void LoadDemoData(sqlite3* db, db::DateTime today, const std::string& role_password) {
  DemoBuilder(db, today).Build(role_password);
}

}  // namespace hostdb
