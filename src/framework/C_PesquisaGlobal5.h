#pragma once
// Lookup dialog of the word-search family: the caller gives a complete
// statement, the user narrows it by a word search on one of its columns and
// picks a row; Open returns one value of that row. One hidden instance is
// created at library load and reused by every lookup.
#include <QPointer>
#include <string>

#include "framework/lookup_dialog.h"
#include "platform/db/variant.h"

class TF_PesquisaGlobal5 : public framework::WordSearchDialog {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

  // Not used by this class's own operations (Open takes everything).
  int ResultField = 0;
  bool WordSearch = false;
  QPointer<QWidget> TableForm;

  // Blocking: the value of column `result_field` (from 1) of the row the
  // user confirmed, or null when cancelled. `default_field` and
  // `default_operator` (from 1) preselect the search column and operator;
  // `order_field` names a column to order by at first (may be empty).
  db::Variant Open(const std::string& sql, int result_field, int default_field, int default_operator,
                   framework::LookupStyle style, const std::string& order_field);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
