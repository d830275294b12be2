#pragma once
// Lookup dialog of the word-search family with "Contendo" as first
// operator, ROWID shown, and no automatic confirmation of a single row. One
// hidden instance is created at library load and reused by every lookup.
#include <string>

#include "framework/lookup_dialog.h"
#include "platform/db/variant.h"

class TF_PesquisaGlobal2 : public framework::WordSearchDialog {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

  // Blocking: the value of column `result_field` (from 1) of the confirmed
  // row, or null when cancelled.
  db::Variant Open(const std::string& sql, int result_field, int default_field, int default_operator,
                   framework::LookupStyle style);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
