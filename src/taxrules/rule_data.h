#pragma once
// The data of the rule editor: the three rule queries with their write
// statements, the lookup lists of the grids, the configuration row, the
// existing-rule work queries, and the comparison and change records. No
// widgets and no window state here: the editor window owns one, and tests
// use it alone.
#include <string>

#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "taxrules/tax_table.h"

namespace taxrules {

// Statement texts, one per component (Oracle-shaped, values bound).
std::string RuleSelect(Tax tax);
struct WriteStatements {
  std::string insert, modify, remove;
};
WriteStatements RuleWrites(Tax tax);

class RuleData {
 public:
  RuleData();
  virtual ~RuleData();
  RuleData(const RuleData&) = delete;
  RuleData& operator=(const RuleData&) = delete;

  // ---- rule queries (cached updates) and their write statements ----
  db::Query Q_ICMS, Q_IPI, Q_PISCOFINS;
  db::UpdateSQL Upd_ICMS, Upd_IPI, Upd_PISCOFINS;

  // ---- lookup lists and configuration ----
  db::Query Q_Config;
  db::Query Q_Natureza, Q_Enquadramento, Q_Enquadramento_PISCOFINS, Q_Uf, Q_NCM, Q_CFOP, Q_CST, Q_CST_IPI, Q_CST_PISCOFINS,
      Q_BaseCredito, Q_TipoCredito, Q_FormatoST;
  db::MemTable QR_FomaCalculoDIFAL;

  // ---- work queries: every use replaces the whole statement ----
  db::Query Q_RegraExistente_ICMS, Q_RegraExistente_IPI, Q_RegraExistente_PISCOFINS;

  // ---- comparison and change records ----
  db::MemTable MemOriginal_ICMS, MemOriginal_IPI, MemOriginal_PISCOFINS;
  db::MemTable MemAlteracao_ICMS, MemAlteracao_IPI, MemAlteracao_PISCOFINS;

  // ---- per tax ----
  db::Query& Regras(Tax tax);
  db::UpdateSQL& Upd(Tax tax);
  db::Query& RegraExistente(Tax tax);
  db::MemTable& MemOriginal(Tax tax);
  db::MemTable& MemAlteracao(Tax tax);

  // A lookup list by its component name (nullptr when unknown).
  db::Dataset* ListByName(const std::string& name);
  // The lists opened by the show step, in their order.
  std::vector<db::Dataset*> ShowLists();

  // Closes and reopens the DIFAL method list with its two rows.
  void ReabreFormaCalculoDIFAL();
  // Description that the DIFAL method list holds for `codigo` (empty when none).
  std::string DescricaoFormaCalculoDIFAL(const std::string& codigo);
  // Activation date of the first configuration row (null when none).
  db::Variant DataAtivacao();

 private:
  void BuildRuleQuery(Tax tax);
  void BuildLists();
  void BuildRecords();
};

}  // namespace taxrules
