/*
 * Follows the same flow as the other word-search lookups, but with "Iniciado" as first operator,
 * ROWID hidden, a single matching row confirmed automatically, and an initial order column passed
 * to Prepare. The result column is checked against Query before the modal run, and the closure
 * given to LookupEnd calls Finish.
 */
#include "framework/C_PesquisaGlobal5.h"

#include "framework/lookup_result.h"

constinit TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5"),
                       {framework::OperatorsIniciadoFirst(), /*hide_rowid=*/true,
                        /*confirm_single_row=*/true, /*table_alias=*/""}) {}

db::Variant TF_PesquisaGlobal5::Open(const std::string& sql, int result_field, int default_field,
                                     int default_operator, framework::LookupStyle style,
                                     const std::string& order_field) {
  framework::LookupEnd end([this] { Finish(); });
  Prepare(sql, default_field, default_operator, style, order_field);
  framework::CheckResultField(Query, result_field);
  if (!RunModal()) return {};
  return framework::CurrentValue(Query, result_field);
}
