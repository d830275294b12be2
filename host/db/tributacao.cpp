// Tax recomputation of an incoming invoice and the average cost function.
// Formulas are documented in host/README.md.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/db/routines_internal.h"
#include "host/db/sql_util.h"

namespace hostdb {
namespace {

// One invoice item as ReadItems loads it: nulls become 0, and base_dupla is set only when
// FORMA_CALCULO_DIFAL is 'D' (a null becomes 'U').
struct Item {
  std::int64_t id = 0;
  double total = 0, frete = 0, despesas = 0;
  double icms = 0, reducao = 0, diferido = 0;
  bool ipi_na_base_icms = false;
  double ipi = 0;
  double aliq_st = 0, red_st = 0, mva = 0;
  double dif = 0, origem = 0, interno = 0;
  bool base_dupla = false;
  double pis = 0, cofins = 0, presumido = 0;
  std::string cst_icms;
};

// What one item is taxed, as written back to it.
struct ItemTaxes {
  double base_ipi = 0, valor_ipi = 0;
  double base_icms = 0, valor_icms_cheio = 0, valor_icms = 0;  // cheio: before deferral
  double base_st = 0, valor_st = 0;
  double base_difal = 0, valor_difal = 0, aliq_dest = 0, aliq_inter = 0;
  double base_pis = 0, valor_pis = 0, base_cofins = 0, valor_cofins = 0;
};

// Running sums over all items of one invoice, with freight and expenses pooled into acessorias.
struct Totals {
  double produtos = 0, acessorias = 0, icms = 0, st = 0, ipi = 0, pis = 0, cofins = 0;

  void Add(const Item& it, const ItemTaxes& x) {
    produtos += it.total;
    acessorias += it.frete + it.despesas;
    icms += x.valor_icms;
    st += x.valor_st;
    ipi += x.valor_ipi;
    pis += x.valor_pis;
    cofins += x.valor_cofins;
  }
};

// Example: Pct(1000, 18) is 180 before Round2.
double Pct(double base, double rate) { return Round2(base * rate / 100.0); }

void CheckInvoiceExists(sqlite3* db, std::int64_t nota) {
  Stmt s(db, "SELECT 1 FROM \"KOVRA_MAT.NOTA_ENTRADA\" WHERE SEQUENCIAL_NOTA_ENTRADA = ?");
  s.Bind(1, nota);
  if (!s.Step())
    throw HostError("ORA-20002: Nota fiscal de entrada " + std::to_string(nota) +
                    " não encontrada.");
}

std::vector<Item> ReadItems(sqlite3* db, std::int64_t nota) {
  std::vector<Item> items;
  // VALOR_TOTAL falls back to quantity times unit price. The LEFT JOIN gives items without an ICMS
  // rule an MVA of 0. Rows come in item id order.
  Stmt s(db,
         "SELECT I.SEQUENCIAL_ITEM_ENTRADA, "
         "IFNULL(I.VALOR_TOTAL, IFNULL(I.QUANTIDADE,0) * IFNULL(I.VALOR_UNITARIO_ITEM,0)), "
         "IFNULL(I.VALOR_FRETE,0), IFNULL(I.DESPESAS_ACESSORIAS,0), IFNULL(I.ICMS,0), "
         "IFNULL(I.REDUCAO_ICMS,0), IFNULL(I.ICMS_DIFERIDO,0), "
         "IFNULL(I.DESTACA_IPI_BASE_CALCULO_ICMS,0), IFNULL(I.IPI,0), "
         "IFNULL(I.ALIQUOTA_ICMS_ST,0), IFNULL(I.ALIQUOTA_REDUCAO_ICMS_ST,0), "
         "IFNULL(P.PERC_ST_MVA,0), IFNULL(I.DIFERENCIAL_ALIQUOTA,0), "
         "IFNULL(I.ALIQUOTA_ESTADO_ORIGEM,0), IFNULL(I.ALIQUOTA_ICMS_INTERNO,0), "
         "IFNULL(I.FORMA_CALCULO_DIFAL,'U'), IFNULL(I.ALIQUOTA_PERCENTUAL_PIS,0), "
         "IFNULL(I.ALIQUOTA_PERCENTUAL_COFINS,0), IFNULL(I.CREDITO_PRESUMIDO_PIS_COFINS,0), "
         "I.CODIGO_SITUACAO_TRIBUTARIA "
         "FROM \"KOVRA_MAT.ITEM_ENTRADA\" I LEFT JOIN \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" P "
         "ON P.ID_PARAMETRO_IMP_ENT_ICMS = I.ID_PARAMETRO_IMP_ENT_ICMS "
         "WHERE I.SEQUENCIAL_NOTA_ENTRADA = ? ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
  s.Bind(1, nota);
  while (s.Step()) {
    Item it;
    it.id = s.Int(0);
    it.total = s.Real(1);
    it.frete = s.Real(2);
    it.despesas = s.Real(3);
    it.icms = s.Real(4);
    it.reducao = s.Real(5);
    it.diferido = s.Real(6);
    // Only the value 1 counts as true; any other number leaves IPI out of the ICMS base.
    it.ipi_na_base_icms = s.Int(7) == 1;
    it.ipi = s.Real(8);
    it.aliq_st = s.Real(9);
    it.red_st = s.Real(10);
    it.mva = s.Real(11);
    it.dif = s.Real(12);
    it.origem = s.Real(13);
    it.interno = s.Real(14);
    it.base_dupla = s.Text(15) == "D";
    it.pis = s.Real(16);
    it.cofins = s.Real(17);
    it.presumido = s.Real(18);
    it.cst_icms = s.Text(19);
    items.push_back(it);
  }
  return items;
}

void ComputeIpi(const Item& it, double base, ItemTaxes& x) {
  // A rate of zero or less gives a base of 0 and therefore a value of 0.
  x.base_ipi = it.ipi > 0 ? base : 0;
  x.valor_ipi = Pct(x.base_ipi, it.ipi);
}

// Example: base 1000, no IPI in the base, 10% reduction gives 900; at 18% cheio is 162; with 50%
// deferred, valor_icms is 81.
void ComputeIcms(const Item& it, double base, ItemTaxes& x) {
  if (it.icms <= 0) return;
  // IPI enters the ICMS base only when the item's flag is set; valor_ipi is already filled because
  // ComputeIpi runs first.
  x.base_icms = Round2((base + (it.ipi_na_base_icms ? x.valor_ipi : 0)) * (1 - it.reducao / 100.0));
  x.valor_icms_cheio = Pct(x.base_icms, it.icms);
  x.valor_icms = Round2(x.valor_icms_cheio * (1 - it.diferido / 100.0));
}

// Unlike ICMS, IPI always enters the ST base. The full ICMS before deferral is subtracted.
// Example: base 1000, IPI 100, MVA 40 gives 1540; at 18% that is 277.2, minus cheio 180 gives
// 97.2. Negative results become 0.
void ComputeSt(const Item& it, double base, ItemTaxes& x) {
  if (it.aliq_st <= 0) return;
  x.base_st = Round2((base + x.valor_ipi) * (1 + it.mva / 100.0) * (1 - it.red_st / 100.0));
  x.valor_st = std::max(0.0, Round2(Pct(x.base_st, it.aliq_st) - x.valor_icms_cheio));
}

void ComputeDifal(const Item& it, double base, ItemTaxes& x) {
  if (it.dif <= 0) return;
  const double b = base + x.valor_ipi;
  x.aliq_dest = it.interno;
  x.aliq_inter = it.origem;
  // The 0–100 range check keeps the divisor positive. Otherwise the single-base formula with
  // DIFERENCIAL_ALIQUOTA is used.
  if (it.base_dupla && it.interno > 0 && it.interno < 100) {
    // Base dupla: the destination's ICMS is put "inside" its own base.
    x.base_difal = Round2((b - b * it.origem / 100.0) / (1 - it.interno / 100.0));
    x.valor_difal = std::max(0.0, Round2(x.base_difal * it.interno / 100.0 - b * it.origem / 100.0));
  } else {
    x.base_difal = Round2(b);
    x.valor_difal = Pct(x.base_difal, it.dif);
  }
}

void ComputePisCofins(const Item& it, double base, ItemTaxes& x) {
  // A presumed-credit percentage scales both values. Example: base 1000, PIS 1.65 gives 16.5, or
  // 9.9 with presumido 60.
  const double fator = it.presumido > 0 ? it.presumido / 100.0 : 1.0;
  x.base_pis = it.pis > 0 ? base : 0;
  x.base_cofins = it.cofins > 0 ? base : 0;
  x.valor_pis = Round2(x.base_pis * it.pis / 100.0 * fator);
  x.valor_cofins = Round2(x.base_cofins * it.cofins / 100.0 * fator);
}

// IPI first: ICMS, ST and DIFAL may include it in their bases.
ItemTaxes ComputeTaxes(const Item& it) {
  // The same base (merchandise plus freight plus expenses) feeds every tax. ICMS must come before
  // ST, because ST subtracts valor_icms_cheio.
  const double base = it.total + it.frete + it.despesas;
  ItemTaxes x;
  ComputeIpi(it, base, x);
  ComputeIcms(it, base, x);
  ComputeSt(it, base, x);
  ComputeDifal(it, base, x);
  ComputePisCofins(it, base, x);
  return x;
}

class ItemWriter {
 public:
  // One prepared UPDATE is reused for every item. ?3 and ?8 each fill two columns. The nominal
  // rates are copied from the row's own columns, and the partilha is 100 only when DIFAL is
  // positive.
  explicit ItemWriter(sqlite3* db)
      : up_(db,
            "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET VALOR_MERCADORIA = ?1, "
            "BASE_CALCULO_IPI = ?2, VALOR_IPI = ?3, VALOR_IPI_NFE = ?3, "
            "BASE_CALCULO_ICMS = ?4, VALOR_ICMS_NFE = ?5, "
            "BASE_CALCULO_ICMS_ST = ?6, VALOR_ICMS_ST = ?7, "
            "BASE_DIFERENCIAL_ALIQUOTA = ?8, DIFAL_BASE_ICMS_DESTINO = ?8, "
            "DIFAL_VALOR_ICMS_DESTINO = ?9, DIFAL_ALIQUOTA_ICMS_DESTINO = ?10, "
            "DIFAL_ALIQUOTA_INTERESTADUAL = ?11, DIFAL_VALOR_ICMS_INICIO = 0, "
            "DIFAL_PERCENTUAL_PARTILHA = CASE WHEN ?9 > 0 THEN 100 ELSE 0 END, "
            "BASE_CALCULO_PIS = ?12, VALOR_PIS_NFE = ?13, ALIQUOTA_PIS = ALIQUOTA_PERCENTUAL_PIS, "
            "BASE_CALCULO_COFINS = ?14, VALOR_COFINS_NFE = ?15, "
            "ALIQUOTA_COFINS = ALIQUOTA_PERCENTUAL_COFINS, "
            "ALIQUOTA_ICMS_NFE = ICMS, ALIQUOTA_IPI_NFE = IPI, "
            "SITUACAO_TRIBUTARIA_ICMS = CODIGO_SITUACAO_TRIBUTARIA "
            "WHERE SEQUENCIAL_ITEM_ENTRADA = ?16") {}

  void Write(const Item& it, const ItemTaxes& x) {
    up_.Bind(1, it.total).Bind(2, x.base_ipi).Bind(3, x.valor_ipi).Bind(4, x.base_icms);
    up_.Bind(5, x.valor_icms).Bind(6, x.base_st).Bind(7, x.valor_st).Bind(8, x.base_difal);
    up_.Bind(9, x.valor_difal).Bind(10, x.aliq_dest).Bind(11, x.aliq_inter).Bind(12, x.base_pis);
    up_.Bind(13, x.valor_pis).Bind(14, x.base_cofins).Bind(15, x.valor_cofins).Bind(16, it.id);
    // Run resets and clears the bindings, so Write binds all sixteen parameters on every call.
    up_.Run();
  }

 private:
  Stmt up_;
};

void WriteInvoiceTotals(sqlite3* db, std::int64_t nota, const Totals& t) {
  // The invoice total adds products, accessory costs, IPI and ST, then subtracts the discount;
  // ICMS, PIS and COFINS are not added. Example: 1000 + 50 + 100 + 97.2 − 20 gives 1227.2.
  Stmt inv(db,
           "UPDATE \"KOVRA_MAT.NOTA_ENTRADA\" SET VALOR_PRODUTOS = ?1, VALOR_ICMS = ?2, "
           "VALOR_ICMS_ST = ?3, VALOR_IPI = ?4, VALOR_PIS = ?5, VALOR_COFINS = ?6, "
           "VALOR_TOTAL_NOTA = round(?1 + ?7 + ?4 + ?3 - IFNULL(DESCONTO_NOTA,0), 2) "
           "WHERE SEQUENCIAL_NOTA_ENTRADA = ?8");
  // The per-item values are summed unrounded and rounded once here.
  inv.Bind(1, Round2(t.produtos)).Bind(2, Round2(t.icms)).Bind(3, Round2(t.st));
  inv.Bind(4, Round2(t.ipi)).Bind(5, Round2(t.pis)).Bind(6, Round2(t.cofins));
  inv.Bind(7, Round2(t.acessorias)).Bind(8, nota);
  inv.Run();
}

}  // namespace

void GeraTributacaoItem(sqlite3* db, std::int64_t nota) {
  // The existence check comes first. Without it, an unknown invoice would simply yield no items
  // and an UPDATE that matches nothing. An existing invoice with no items gets zero totals.
  CheckInvoiceExists(db, nota);
  const std::vector<Item> items = ReadItems(db, nota);
  ItemWriter writer(db);
  Totals totals;
  for (const Item& it : items) {
    const ItemTaxes taxes = ComputeTaxes(it);
    writer.Write(it, taxes);
    totals.Add(it, taxes);
  }
  WriteInvoiceTotals(db, nota, totals);
}

// The cost is the sum of landed item values divided by the sum of quantities, over all entries of
// this material and company up to the date. IPI is added unless credited, and ICMS is subtracted
// when credited. On false, cost is left unchanged.
bool CustoMedio(sqlite3* db, std::int64_t material, const std::string& date,
                std::int64_t empresa, double& cost) {
  Stmt s(db,
         "SELECT sum(IFNULL(I.VALOR_TOTAL,0) + IFNULL(I.VALOR_FRETE,0) + "
         "IFNULL(I.DESPESAS_ACESSORIAS,0) + IFNULL(I.VALOR_ICMS_ST,0) + "
         "CASE WHEN IFNULL(I.CREDITA_IPI,0) = 1 THEN 0 ELSE IFNULL(I.VALOR_IPI,0) END - "
         "CASE WHEN IFNULL(I.CREDITA_ICMS,0) = 1 THEN IFNULL(I.VALOR_ICMS_NFE,0) ELSE 0 END), "
         "sum(IFNULL(I.QUANTIDADE_CONVERSAO, IFNULL(I.QUANTIDADE,0))) "
         "FROM \"KOVRA_MAT.ITEM_ENTRADA\" I JOIN \"KOVRA_MAT.NOTA_ENTRADA\" N "
         "ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA "
         "WHERE I.CODIGO_MATERIAL = ? AND N.CODIGO_EMPRESA = ? AND N.DATA_ENTRADA <= ?");
  s.Bind(1, material).Bind(2, empresa).Bind(3, date);
  // No matching rows make both sums null, and a non-positive quantity would divide by zero or flip
  // the sign; both return false.
  if (!s.Step() || s.IsNull(1) || s.Real(1) <= 0) return false;
  // Rounded to six decimals. Example: 2000 / 3 gives 666.666667.
  cost = std::round(s.Real(0) / s.Real(1) * 1e6) / 1e6;
  return true;
}

}  // namespace hostdb
