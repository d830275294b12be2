#include "framework/C_PesquisaGlobal5.h"

#include "framework/lookup_result.h"

constinit TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5"),
                       {framework::OperatorsIniciadoFirst(), /*hide_rowid=*/true,
                        /*confirm_single_row=*/true, /*table_alias=*/""}) {}

db::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField,
                                     int DefaultOperator, pgStyle Style, const std::string& OrderField) {
  framework::LookupEnd end([this] { Finish(); });
  Prepare(SQL, DefaultField, DefaultOperator, Style, OrderField);
  framework::CheckResultField(Query, ResultField);
  if (!RunModal()) return {};
  return framework::CurrentValue(Query, ResultField);
}
