/*
 * Configures the shared word-search dialog with "Contendo" as first operator, ROWID shown, no
 * single-row auto-confirmation and no table alias. Open prepares the caller's statement without an
 * initial order and checks the result column. It then runs the dialog modally and returns that
 * column of the current row, or null on cancel.
 */
#include "framework/C_PesquisaGlobal2.h"

#include "framework/lookup_result.h"

constinit TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal2"),
                       {framework::OperatorsContendoFirst(), /*hide_rowid=*/false,
                        /*confirm_single_row=*/false, /*table_alias=*/""}) {}

db::Variant TF_PesquisaGlobal2::Open(const std::string& sql, int result_field, int default_field,
                                     int default_operator, framework::LookupStyle style) {
  framework::LookupEnd end([this] { Finish(); });
  Prepare(sql, default_field, default_operator, style, {});
  framework::CheckResultField(Query, result_field);
  if (!RunModal()) return {};
  return framework::CurrentValue(Query, result_field);
}
