#pragma once
// Lookup dialog of the word-search family over a statement that the caller
// prepares in the dialog's own Query, with the parameter WordSearch: the
// typed text (upper case, trimmed, with "%" as the search mode says) is
// bound to it. One hidden instance is created at library load and reused by
// every lookup.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "framework/lookup_dialog.h"
#include "platform/db/variant.h"

class TF_PesquisaGlobal : public framework::LookupDialog {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

  // Set by the caller before Open: the column returned (from 1) and
  // whether the search panel is offered.
  int ResultField = 1;
  bool WordSearch = true;
  QPointer<QWidget> TableForm;

  widgets::Panel* Panel1;
  QLabel* Label1;
  QRadioButton* RadioConteudo;
  QRadioButton* RadioIniciado;
  QRadioButton* RadioFinalizado;
  QLineEdit* Word_Search;
  QPushButton* B_Pesquisa;

  // Every column of the confirmed row.
  std::vector<db::Variant> Results;

  // Blocking: the value of column ResultField of the confirmed row, or null
  // when cancelled. The search runs once when the dialog shows.
  db::Variant Open();
  // Column `position` (from 1) of the last confirmed row.
  db::Variant GetResults(int position) const;

  void B_PesquisaClick();
  void B_LocalizaClick() override { B_PesquisaClick(); }
  void DBGrid1TitleClick(int column, const QString& field);

 protected:
  void showEvent(QShowEvent* event) override;
  bool EnterSearches() const override;
  void EnterInSearch() override { B_PesquisaClick(); }

 private:
  bool in_lookup_ = false;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
