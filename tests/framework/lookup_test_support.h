#pragma once
// A small product table in the fixture's host database and helpers to read
// what a lookup dialog shows.
#include <QString>
#include <QStringList>
#include <string>

#include "support/library_fixture.h"

class QWidget;

namespace lookups_test {

// codigo | descricao              | ativo
//      1 | Parafuso Sextavado     | 1
//      2 | Porca Sextavada        | 1
//      3 | Arruela Lisa           | 0
//      4 | D'Agua Filtro          | 1
//      5 | Desconto 10% Especial  | 1
//      6 | Desconto 100 Especial  | 1
//      7 | ITEM_A                 | 1
//      8 | ITEMXA                 | 1
//      9 | parafuso fenda         | 1
//     10 | Anel Sextavado         | 0
class LookupTest : public testhost::LibraryFixture {
 protected:
  void SetUp() override;

  // Description first, code second, as the rule editor's lookups.
  static constexpr const char* kProdutos =
      "select descricao \"Descrição\", codigo \"Código\" from produto_teste";
};

// The texts of one column (by field name) of the dialog's grid, top down.
QStringList GridColumn(QWidget* dialog, const QString& field);
// The visible column titles of the dialog's grid.
QStringList GridTitles(QWidget* dialog);
// What is wrong with the column widths of the dialog's grid ("" when
// nothing): a visible column narrower than its title or its longest text,
// or the last visible column not reaching the grid's right edge.
std::string ColumnFitProblem(QWidget* dialog);
// Clicks the title of the grid column showing `field`.
void ClickTitle(QWidget* dialog, const QString& field);

// Saves what `dialog` shows as NAME.png in the folder named by the
// environment variable LOOKUP_SCREENSHOTS (nothing without it), for people
// to look at.
void SaveScreenshot(QWidget* dialog, const QString& name);

}  // namespace lookups_test
