// The rule choice of the posting: among the rules of the tax whose required
// key equals the item's, those whose optional keys are empty or equal to the
// item's and whose period holds the entry day; the most specific wins.
#include "host/db/rule_choice.h"

#include <algorithm>
#include <cmath>

#include "host/db/routines_internal.h"
#include "host/db/sql_util.h"
#include "platform/db/text.h"

namespace hostdb {
namespace {

// An optional key of a rule restricts only when it holds a value other than
// 0; the number of restricting keys is the rule's specificity.
std::string Restricts(const char* column) {
  // For example, Restricts("ID_ENTIDADE") yields "(IFNULL(P.ID_ENTIDADE, 0) <> 0)", which
  // evaluates to 0 or 1. Summing these terms counts the set keys, so an ICMS rule with nature and
  // NCM filled and regime empty scores 2.
  return std::string("(IFNULL(P.") + column + ", 0) <> 0)";
}
// A rule key that is null or 0 matches any item; otherwise it must equal the bound parameter. An
// item key of 0 (not known) binds IN (0, 0), so it matches only rules that leave that key open.
std::string Matches(const char* column, int param) {
  return std::string("IFNULL(P.") + column + ", 0) IN (0, ?" + std::to_string(param) + ")";
}

// The rule's validity holds the day: an empty start reads as the activation
// date, an empty end leaves the rule open.
const char* const kPeriod =
    "date(IFNULL(P.DATA_INICIAL, (SELECT INICIO_IMPOSTO_ENTRADA_AUTO FROM \"KOVRA.CONFIG_KOVRA\" "
    "ORDER BY ID_CONFIG LIMIT 1))) <= ?1 AND (P.DATA_FINAL IS NULL OR date(P.DATA_FINAL) >= ?1)";

// Builds the statement that ChooseRules reads, with column 0 as the rule id and column 1 as the
// specificity. The category is required for every tax, and ICMS also requires both states to be
// equal. A null item state matches no ICMS rule, because NULL = x is not true. If a rule has no
// start date and the config table has no row, date(NULL) makes the period test null and the rule
// drops out.
std::string ChoiceSql(ChoiceTax tax) {
  // ?1 day, ?2 category, ?3 UF origin, ?4 UF destination, ?5 nature,
  // ?6 regime, ?7 NCM, ?8 supplier.
  std::string table, id, specific, where;
  switch (tax) {
    case ChoiceTax::Icms:
      table = "KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS";
      id = "ID_PARAMETRO_IMP_ENT_ICMS";
      specific = Restricts("NATUREZA_ESTABELECIMENTO") + " + " +
                 Restricts("ENQUADRAMENTO_ESTABELECIMENTO") + " + " +
                 Restricts("ID_CLASSIFICACAO_FISCAL");
      where = "P.UF_ORIGEM = ?3 AND P.UF_DESTINO = ?4 AND " +
              Matches("NATUREZA_ESTABELECIMENTO", 5) + " AND " +
              Matches("ENQUADRAMENTO_ESTABELECIMENTO", 6) + " AND " +
              Matches("ID_CLASSIFICACAO_FISCAL", 7);
      break;
    case ChoiceTax::Ipi:
      table = "KOVRA_FIS.PARAMETRO_IMP_ENT_IPI";
      id = "ID_PARAMETRO_IMP_ENT_IPI";
      specific = Restricts("ID_CLASSIFICACAO_FISCAL") + " + " + Restricts("ID_ENTIDADE");
      where = Matches("ID_CLASSIFICACAO_FISCAL", 7) + " AND " + Matches("ID_ENTIDADE", 8);
      break;
    case ChoiceTax::PisCofins:
      table = "KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS";
      id = "ID_PARAMETRO_IMP_ENT_PISCOFINS";
      specific = Restricts("ENQUADRAMENTO_ESTABELECIMENTO") + " + " +
                 Restricts("ID_CLASSIFICACAO_FISCAL") + " + " + Restricts("ID_ENTIDADE");
      where = Matches("ENQUADRAMENTO_ESTABELECIMENTO", 6) + " AND " +
              Matches("ID_CLASSIFICACAO_FISCAL", 7) + " AND " + Matches("ID_ENTIDADE", 8);
      break;
  }
  // The last term only mentions every parameter, so the same eight bind on
  // each tax's statement (it is always true).
  return "SELECT P." + id + ", " + specific + " FROM \"" + table +
         "\" P WHERE P.SEQUENCIAL_CATEGORIA_ENTRADA = ?2 AND " + where + " AND " + kPeriod +
         " AND coalesce(?3, ?4, ?5, ?6, ?7, ?8, 1) IS NOT NULL";
}

// Used only in the ORA-20003 text; the empty string after the switch covers values outside the
// enum.
const char* TaxName(ChoiceTax tax) {
  switch (tax) {
    case ChoiceTax::Icms: return "ICMS";
    case ChoiceTax::Ipi: return "IPI";
    case ChoiceTax::PisCofins: return "PIS/COFINS";
  }
  return "";
}

// Copies by byte length, so the text keeps any embedded NULs; an SQL NULL gives the empty string.
std::string ArgText(sqlite3_value* v) {
  const auto* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_value_bytes(v)))
           : std::string();
}

// sqlite3_result_error copies the message, so a temporary string can be passed.
void Fail(sqlite3_context* ctx, const std::string& text) {
  sqlite3_result_error(ctx, text.c_str(), static_cast<int>(text.size()));
}

// The winners for the item of argv (tax, item); false after reporting an
// error.
bool Winners(sqlite3_context* ctx, sqlite3_value** argv, ChoiceTax& tax,
             std::int64_t& item, std::vector<std::int64_t>& winners) {
  // The tax name is matched without regard to case; an unknown name is echoed back in the
  // ORA-20005 text.
  if (!ParseChoiceTax(ArgText(argv[0]), tax)) {
    Fail(ctx, "ORA-20005: Imposto inválido: " + ArgText(argv[0]) + ".");
    return false;
  }
  // sqlite3_value_numeric_type converts text that looks numeric, so '42' is accepted; NULL, blobs
  // and other text give ORA-20004.
  const int type = sqlite3_value_numeric_type(argv[1]);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    Fail(ctx, "ORA-20004: Item de nota fiscal de entrada não informado.");
    return false;
  }
  // llround rounds half away from zero: 41.5 becomes item 42.
  item = std::llround(sqlite3_value_double(argv[1]));
  try {
    // Only HostError is turned into the SQL error here; any other exception passes through.
    sqlite3* db = StateOf(ctx).db;
    ChoiceKey key;
    if (!ItemChoiceKey(db, item, key)) {
      Fail(ctx, "ORA-20004: Item de nota fiscal de entrada " + std::to_string(item) +
                    " não encontrado.");
      return false;
    }
    winners = ChooseRules(db, tax, key);
    return true;
  } catch (const HostError& e) {
    Fail(ctx, e.what());
    return false;
  }
}

// Example: {3, 7, 9} with ", " gives "3, 7, 9"; an empty vector gives "".
std::string Joined(const std::vector<std::int64_t>& ids, const char* sep) {
  std::string s;
  for (std::int64_t id : ids) s += (s.empty() ? "" : sep) + std::to_string(id);
  return s;
}

}  // namespace

bool ParseChoiceTax(const std::string& text, ChoiceTax& tax) {
  // After uppercasing, "icms", "PisCofins" and "pis/cofins" are all accepted.
  const std::string t = db::AsciiUpper(text);
  if (t == "ICMS") tax = ChoiceTax::Icms;
  else if (t == "IPI") tax = ChoiceTax::Ipi;
  else if (t == "PISCOFINS" || t == "PIS/COFINS") tax = ChoiceTax::PisCofins;
  else return false;
  return true;
}

std::vector<std::int64_t> ChooseRules(sqlite3* db, ChoiceTax tax, const ChoiceKey& k) {
  Stmt s(db, ChoiceSql(tax));
  s.Bind(1, k.data).Bind(2, k.categoria).Bind(3, k.uf_origem).Bind(4, k.uf_destino);
  s.Bind(5, k.natureza).Bind(6, k.enquadramento).Bind(7, k.ncm).Bind(8, k.entidade);
  std::vector<std::int64_t> winners;
  // best starts at -1, so the first row (specificity 0 or more) always starts the winner list.
  // Rows scoring 1, 2, 2, 0 leave the two ids that scored 2. The result is sorted because the row
  // order depends on the query plan.
  std::int64_t best = -1;
  while (s.Step()) {
    const std::int64_t specific = s.Int(1);
    if (specific < best) continue;
    if (specific > best) winners.clear();
    best = specific;
    winners.push_back(s.Int(0));
  }
  std::sort(winners.begin(), winners.end());
  return winners;
}

// Only the invoice join is inner, so the result is false when the item or its invoice is missing.
// A missing company, supplier or material still gives a row, and the IFNULLs turn its numeric keys
// into 0.
bool ItemChoiceKey(sqlite3* db, std::int64_t item, ChoiceKey& k) {
  Stmt s(db,
         "SELECT N.SEQUENCIAL_CATEGORIA_ENTRADA, FO.UF, E.UF, "
         "IFNULL(E.NATUREZA_ESTABELECIMENTO, 0), IFNULL(E.ENQUADRAMENTO_ESTABELECIMENTO, 0), "
         "IFNULL(M.ID_CLASSIFICACAO_FISCAL, 0), IFNULL(FO.ID_ENTIDADE, 0), "
         "date(N.DATA_ENTRADA) "
         "FROM \"KOVRA_MAT.ITEM_ENTRADA\" I "
         "JOIN \"KOVRA_MAT.NOTA_ENTRADA\" N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA "
         "LEFT JOIN \"KOVRA_FIS.EMPRESA\" E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
         "LEFT JOIN \"KOVRA_MAT.FORNECEDOR\" FO ON FO.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR "
         "LEFT JOIN \"KOVRA_MAT.MATERIAL\" M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "
         "WHERE I.SEQUENCIAL_ITEM_ENTRADA = ?");
  s.Bind(1, item);
  if (!s.Step()) return false;
  k.categoria = s.Int(0);
  k.uf_origem = s.Text(1);
  k.uf_destino = s.Text(2);
  k.natureza = s.Int(3);
  k.enquadramento = s.Int(4);
  k.ncm = s.Int(5);
  k.entidade = s.Int(6);
  k.data = s.Text(7);
  return true;
}

// Reads every item into memory inside the inner block, so that statement is finished before any
// UPDATE writes to the same table.
int PostByRuleChoice(sqlite3* db) {
  // What an item copies from each tax's rule (the recomputation does the rest).
  static const char* const kCopy[] = {
      "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET (ID_PARAMETRO_IMP_ENT_ICMS, "
      "CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_ICMS, ICMS, "
      "ALIQUOTA_ICMS_NFE, REDUCAO_ICMS, ICMS_DIFERIDO, DIFERENCIAL_ALIQUOTA, "
      "ALIQUOTA_REDUCAO_ICMS_ST, ALIQUOTA_ICMS_ST, FORMA_CALCULO_DIFAL, ALIQUOTA_ESTADO_ORIGEM, "
      "ALIQUOTA_ICMS_INTERNO, CREDITA_ICMS, CREDITA_ICMS_ST, CREDITA_DIFERENCIAL_ALIQUOTA, "
      "FORMATO_ICMS_ST_RETIDO) = (SELECT ID_PARAMETRO_IMP_ENT_ICMS, CODIGO_NATUREZA_OPERACAO, "
      "CODIGO_SITUACAO_TRIBUTARIA, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA, "
      "ALIQUOTA_REDUCAO, ALIQUOTA_DIFERIMENTO, ALIQUOTA_DIFERENCIAL, PERC_ST_REDUCAO, "
      "PERC_ST_INTERNO, DIFAL_FORMA_CALCULO, ALIQUOTA_ORIGEM, ALIQUOTA_ICMS_INTERNO, "
      "CREDITA_ICMS, CREDITA_ICMS_ST, CREDITA_DIFERENCIAL_ALIQUOTA, FORMATO_ICMS_ST_RETIDO "
      "FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" WHERE ID_PARAMETRO_IMP_ENT_ICMS = ?1) "
      "WHERE SEQUENCIAL_ITEM_ENTRADA = ?2",
      "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET (ID_PARAMETRO_IMP_ENT_IPI, "
      "SITUACAO_TRIBUTARIA_IPI, IPI, ALIQUOTA_IPI_NFE, CREDITA_IPI) = (SELECT "
      "ID_PARAMETRO_IMP_ENT_IPI, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA, CREDITA_IPI "
      "FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" WHERE ID_PARAMETRO_IMP_ENT_IPI = ?1) "
      "WHERE SEQUENCIAL_ITEM_ENTRADA = ?2",
      "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET (ID_PARAMETRO_IMP_ENT_PISCOFINS, "
      "CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, SITUACAO_TRIBUTARIA_PIS, "
      "SITUACAO_TRIBUTARIA_COFINS, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS, "
      "ALIQUOTA_PIS, ALIQUOTA_COFINS, CREDITO_PRESUMIDO_PIS_COFINS, CREDITA_PIS, "
      "CREDITA_COFINS) = (SELECT ID_PARAMETRO_IMP_ENT_PISCOFINS, CODIGO_BASE_CREDITO, "
      "CODIGO_TIPO_CREDITO, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_SITUACAO_TRIBUTARIA, "
      "ALIQUOTA_PIS, ALIQUOTA_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS, CREDITO_PRESUMIDO, "
      "CREDITA_PIS, CREDITA_COFINS FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" "
      "WHERE ID_PARAMETRO_IMP_ENT_PISCOFINS = ?1) WHERE SEQUENCIAL_ITEM_ENTRADA = ?2",
  };
  // The order here matches kCopy and Item::stored; index t selects the tax, its copy statement and
  // its stored rule.
  static const ChoiceTax kTaxes[] = {ChoiceTax::Icms, ChoiceTax::Ipi, ChoiceTax::PisCofins};
  struct Item {
    std::int64_t id, nota, stored[3];
  };
  std::vector<Item> items;
  {
    Stmt s(db, "SELECT SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
               "IFNULL(ID_PARAMETRO_IMP_ENT_ICMS, 0), IFNULL(ID_PARAMETRO_IMP_ENT_IPI, 0), "
               "IFNULL(ID_PARAMETRO_IMP_ENT_PISCOFINS, 0) FROM \"KOVRA_MAT.ITEM_ENTRADA\" "
               "ORDER BY SEQUENCIAL_ITEM_ENTRADA");
    while (s.Step()) items.push_back({s.Int(0), s.Int(1), {s.Int(2), s.Int(3), s.Int(4)}});
  }
  int changed = 0;
  std::vector<std::int64_t> notas;
  for (const Item& item : items) {
    ChoiceKey key;
    // Items whose invoice has vanished are skipped rather than reported.
    if (!ItemChoiceKey(db, item.id, key)) continue;
    bool touched = false;
    for (int t = 0; t < 3; ++t) {
      const std::vector<std::int64_t> winners = ChooseRules(db, kTaxes[t], key);
      // Skips the tax when there is no winner, when there is a tie, or when the item already holds
      // the winner. The stored id was read with IFNULL(..., 0), so an item with no rule counts as
      // 0 and is given the winner.
      if (winners.size() != 1 || winners.front() == item.stored[t]) continue;
      Stmt u(db, kCopy[t]);
      u.Bind(1, winners.front()).Bind(2, item.id);
      u.Run();
      // changed counts (item, tax) pairs: an item updated for ICMS and for IPI adds 2.
      ++changed;
      touched = true;
    }
    // Items come in item-id order, so consecutive touched items of one invoice add that invoice
    // only once.
    if (touched && (notas.empty() || notas.back() != item.nota)) notas.push_back(item.nota);
  }
  // Recomputes only after all copies are done, once per collected invoice; a HostError from the
  // recomputation leaves this function.
  for (std::int64_t nota : notas) GeraTributacaoItem(db, nota);
  return changed;
}

void RegraItemFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ChoiceTax tax;
  std::int64_t item = 0;
  std::vector<std::int64_t> winners;
  if (!Winners(ctx, argv, tax, item, winners)) return;
  // With no applicable rule the SQL result is NULL rather than an error.
  if (winners.empty()) return sqlite3_result_null(ctx);
  if (winners.size() > 1)
    return Fail(ctx, std::string("ORA-20003: Mais de uma regra de ") + TaxName(tax) +
                         " se aplica ao item " + std::to_string(item) + ": " +
                         Joined(winners, ", ") + ".");
  sqlite3_result_int64(ctx, winners.front());
}

// Returns the same winners as RegraItemFn but never reports a tie: ids are joined by "," with no
// space, so one winner gives "3" and two give "3,7".
void RegrasItemFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ChoiceTax tax;
  std::int64_t item = 0;
  std::vector<std::int64_t> winners;
  if (!Winners(ctx, argv, tax, item, winners)) return;
  if (winners.empty()) return sqlite3_result_null(ctx);
  const std::string text = Joined(winners, ",");
  // SQLITE_TRANSIENT makes SQLite copy the text, because it is a local string.
  sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace hostdb
