#pragma once
// Lookup dialog of the word-search family for lists: the caller fills
// parametrosPesquisa and calls Open. Adds an optional active/inactive
// filter (inactive rows drawn in red) and an optional multiple selection
// over the statement's SEL column. One hidden instance is created at
// library load and reused by every lookup.
#include <QPushButton>
#include <QStringList>
#include <optional>
#include <string>

#include "framework/lookup_dialog.h"
#include "platform/db/variant.h"

struct TParametrosPesquisa {
  std::string Sql;
  db::Variant ResultField = 1;
  db::Variant DefaultField = 2;
  db::Variant DefaultOperator = 3;
  std::string nomeCampoAtivo;  // name of the active-flag column
  framework::LookupStyle Style = framework::LookupStyle::WordSearch;
  bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public framework::WordSearchDialog {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

  TParametrosPesquisa parametrosPesquisa;

  widgets::Panel* pnlAtivo;
  QCheckBox* chkAtivos;
  QCheckBox* chkInativos;
  widgets::Panel* pnlMultiplasSelecao;
  QPushButton* b_SelecionarTodos;
  QPushButton* b_DesmarcarTodos;
  QPushButton* b_InverterSelecao;

  // Blocking: the chosen values as texts (one, or every row marked in SEL
  // with multiple selection), or nothing when cancelled. After a lookup
  // that did not end with OK the parameters are back to their defaults.
  std::optional<QStringList> Open();

  // The active-flag column of the lookup in progress ("" when none).
  const std::string& ActiveColumn() const { return active_column_; }
  // Whether `row` (0-based) is drawn as inactive.
  bool RowInactive(int row) const;

  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();
  void chkAtivosClick();
  void chkInativosClick();
  void DBGrid1DblClick() override;

  // Colour of the selected row: 6956042, a dark blue.
  static QColor SelectedRowColor() { return QColor(10, 36, 106); }

 protected:
  std::vector<std::string> ExtraConditions() override;
  void QueryAfterOpen() override;
  void showEvent(QShowEvent* event) override;

 private:
  void ResetParametros() { parametrosPesquisa = TParametrosPesquisa{}; }
  // Sets SEL of every row to what `mark` makes of its value, returning to
  // the current row.
  void MarkAll(const std::function<std::int64_t(std::int64_t)>& mark);
  QStringList Chosen();

  std::string active_column_;
  int active_field_ = -1;
  int result_field_ = 1;
  bool in_lookup_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
