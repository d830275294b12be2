#pragma once
// What the lookup dialogs share.
//
// LookupDialog: the window shell of every member of the family: the white
// tool strip with OK, Cancela, Localizar and Tabela, the read-only grid over
// the dialog's own query, the window menu (Localizar F3, OK Enter, Cancela
// Esc) and the modal protocol.
//
// WordSearchDialog: the shell plus the word-search panel (column, operator,
// text, case mode) and the statement edited through its two marker lines:
// the caller's statement becomes a derived table, a search replaces the line
// after "/* Clausula WHERE */" and a title click the lines from
// "/* Clausula ORDER BY */" on. Members differ by a small table of traits.
//
// Search values travel as bound text parameters (wildcards included, and the
// typed wildcards escaped), and column names come only from the query's own
// field list, quoted: whatever the user types can only be searched for, never
// become statement text.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/interaction.h"

namespace widgets {
class Bevel;
class DBGrid;
class Panel;
class SpeedButton;
class ToolBar;
}  // namespace widgets

namespace framework {

// With or without the word-search panel.
enum class LookupStyle { Single, WordSearch };

class LookupDialog : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  explicit LookupDialog(QWidget* parent, const QString& name);
  ~LookupDialog() override;

  widgets::Panel* Panel_ToolBar;
  widgets::Panel* Panel_TopToolBar;
  widgets::ToolBar* ToolBar2;
  widgets::Bevel* Bevel_Panel;
  widgets::SpeedButton* B_OK;
  widgets::SpeedButton* B_Cancela;
  QWidget* ToolButton2;
  widgets::Panel* Panel2;
  widgets::SpeedButton* B_Localiza;
  widgets::SpeedButton* B_Tabela;
  widgets::DBGrid* DBGrid1;
  db::Query Query;

  QMenu* PopupMenu1;
  QAction* Pesquisar1;
  QAction* N1;
  QAction* OK1;
  QAction* Cancela1;

  virtual void B_OKClick();
  virtual void B_CancelaClick();
  // B_Localiza, Pesquisar1 (F3).
  virtual void B_LocalizaClick() {}
  virtual void DBGrid1DblClick();

 protected:
  QVBoxLayout* ClientLayout() const { return layout_; }
  // Shows the dialog modally; true when it ended with OK.
  bool RunModal();
  // Enter: true when the focused control handles it (the search box).
  virtual bool EnterSearches() const { return false; }
  virtual void EnterInSearch() {}

  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QVBoxLayout* layout_;
};

// How a member of the word-search family differs.
struct WordSearchTraits {
  QStringList operators;          // ComboBox2, in order
  bool hide_rowid = true;         // ROWID hidden and out of the column list
  bool confirm_single_row = true;  // a search finding one row confirms it
  std::string table_alias;        // name of the derived table ("" for none)
};

// The operator lists of the family.
QStringList OperatorsIniciadoFirst();   // "Iniciado", "Finalizado", "Contendo", "=", ...
QStringList OperatorsContendoFirst();   // "Contendo", "Iniciado", "Finalizado", "=", ...

// A word-search comparison: the text that follows the compared column and
// the value bound to its parameter.
struct SearchPredicate {
  std::string text;   // e.g. "LIKE :VALOR_PESQUISA ESCAPE '\'"
  std::string value;  // e.g. "ABC%"
};

class WordSearchDialog : public LookupDialog {
  Q_OBJECT

 public:
  WordSearchDialog(QWidget* parent, const QString& name, WordSearchTraits traits);

  static constexpr const char* kWhereMarker = "/* Clausula WHERE */";
  static constexpr const char* kOrderMarker = "/* Clausula ORDER BY */";
  static constexpr const char* kValueParam = "VALOR_PESQUISA";

  widgets::Panel* Panel1;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QLineEdit* Word_Search;
  QRadioButton* RadioMaiuscula;
  QRadioButton* RadioMinuscula;
  QRadioButton* RadioIdentico;
  QMenu* PopupMenu2;
  QAction* Localizar1;

  // The window's tag: 1 while a word-search lookup is open.
  int Tag() const { return tag_; }

  // The comparison for `operador` (an entry of ComboBox2) and the search
  // value `valor` as typed in the chosen case.
  SearchPredicate Predicado(const QString& operador, const QString& valor) const;

  void B_LocalizaClick() override;
  void Localizar1Click();
  void Word_SearchChange();
  virtual void DBGrid1TitleClick(int column, const QString& field);

 protected:
  // Steps 1 to 3 of a lookup: statement, open, panel.
  void Prepare(const std::string& sql, int default_field, int default_operator, LookupStyle style,
               const std::string& order_field);
  // Ends every lookup: the query is closed, whatever happened.
  void Finish();
  // Conditions added to the word-search one (the report's active filter).
  virtual std::vector<std::string> ExtraConditions() { return {}; }
  // Runs the search and opens the query; returns the rows found. The
  // word-search condition is left out with the style without panel.
  int RunSearch();
  // Re-runs the statement after `edit` changed its lines, with the
  // parameter values it had (changing the text forgets them).
  void Reopen(const std::function<void()>& edit);
  // After every open: hides the ROWID column (when the member does).
  virtual void QueryAfterOpen();

  void showEvent(QShowEvent* event) override;
  bool EnterSearches() const override;
  void EnterInSearch() override { Localizar1->trigger(); }

  const WordSearchTraits& Traits() const { return traits_; }

 private:
  WordSearchTraits traits_;
  int tag_ = 0;
};

// Quotes a column name of the query as an identifier (inner quotes doubled)
// after checking that it is one of the query's fields; throws otherwise.
std::string QuotedField(const db::Dataset& dataset, const std::string& name);

}  // namespace framework
