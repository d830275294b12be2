/*
 * Creates the ten-row product table that every lookup test starts with, and offers free helpers
 * that read and drive a dialog's grid. Each helper finds the grid anew, as the child object named
 * "DBGrid1" of the dialog it is given. Through the grid's model, the helpers read a column's texts
 * top down, the titles of visible columns, and any column narrower than its contents or not ending
 * at the viewport's edge. They can also click a column title, and save a screenshot when an
 * environment variable names a folder.
 */
#include "lookup_test_support.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <algorithm>

#include "platform/widgets/dbgrid.h"

namespace lookups_test {

void LookupTest::SetUp() {
  // The base fixture's SetUp runs first, because the table is created through the host it
  // prepares.
  LibraryFixture::SetUp();
  // A single Exec creates and fills the table. The doubled quote stores D'Agua. Rows 5, 7 and 8
  // carry a percent sign, an underscore and a look-alike for the wildcard tests. Rows 3 and 10
  // have ativo 0.
  host.Exec(
      "create table produto_teste (codigo integer primary key, descricao varchar(40), ativo integer);"
      "insert into produto_teste values (1, 'Parafuso Sextavado', 1), (2, 'Porca Sextavada', 1),"
      " (3, 'Arruela Lisa', 0), (4, 'D''Agua Filtro', 1), (5, 'Desconto 10% Especial', 1),"
      " (6, 'Desconto 100 Especial', 1), (7, 'ITEM_A', 1), (8, 'ITEMXA', 1), (9, 'parafuso fenda', 1),"
      " (10, 'Anel Sextavado', 0);");
}

namespace {
widgets::DBGrid* Grid(QWidget* dialog) { return dialog->findChild<widgets::DBGrid*>(QStringLiteral("DBGrid1")); }
}  // namespace

QStringList GridColumn(QWidget* dialog, const QString& field) {
  widgets::DBGrid* grid = Grid(dialog);
  const auto* model = grid->Model();
  const int column = model->ColumnOfField(field);
  QStringList out;
  // A field with no column gives a one-entry marker list rather than an empty one, so a test
  // expecting no rows fails and shows the field name instead of passing by accident.
  if (column < 0) return {QStringLiteral("<no column ") + field + QStringLiteral(">")};
  // Rows are read in model order as display strings, so the list follows the dialog's current
  // ordering.
  for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, column).data().toString();
  return out;
}

QStringList GridTitles(QWidget* dialog) {
  widgets::DBGrid* grid = Grid(dialog);
  QStringList out;
  for (int c = 0; c < grid->Model()->columnCount(); ++c) {
    // Hidden columns are skipped, so a column the dialog hides, such as ROWID, never shows up in
    // the titles.
    if (!grid->isColumnHidden(c)) out << grid->Model()->headerData(c, Qt::Horizontal).toString();
  }
  return out;
}

std::string ColumnFitProblem(QWidget* dialog) {
  widgets::DBGrid* grid = Grid(dialog);
  const auto* model = grid->Model();
  QHeaderView* header = grid->horizontalHeader();
  int last = -1;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    last = c;
    const QString title = model->headerData(c, Qt::Horizontal).toString();
    // The needed width starts at the header's size hint for the title and grows to the widest cell
    // text. For example, with a hint of 80 and a widest text of 120, a column 100 wide is
    // reported.
    int needed = header->sectionSizeHint(c);
    for (int row = 0; row < model->rowCount(); ++row) {
      needed = std::max(needed, grid->fontMetrics().horizontalAdvance(model->index(row, c).data().toString()));
    }
    if (grid->columnWidth(c) < needed) {
      return QStringLiteral("column %1 is %2 wide for contents of %3")
          .arg(title)
          .arg(grid->columnWidth(c))
          .arg(needed)
          .toStdString();
    }
  }
  // A grid whose columns are all hidden is reported rather than passing unchecked.
  if (last < 0) return "no visible column";
  // This is the right edge of the last visible column in viewport coordinates. It must equal the
  // viewport width exactly, so a gap or an overflow of one pixel is reported.
  const int right = grid->columnViewportPosition(last) + grid->columnWidth(last);
  if (right != grid->viewport()->width()) {
    return "the columns end at " + std::to_string(right) + " in a grid " +
           std::to_string(grid->viewport()->width()) + " wide";
  }
  // An empty string means no problem, which is what the tests compare against.
  return {};
}

void ClickTitle(QWidget* dialog, const QString& field) {
  widgets::DBGrid* grid = Grid(dialog);
  // The signal is emitted directly instead of simulating a mouse click, so the dialog's title
  // handler runs without depending on header geometry.
  emit grid->horizontalHeader()->sectionClicked(grid->Model()->ColumnOfField(field));
}

void SaveScreenshot(QWidget* dialog, const QString& name) {
  const QByteArray dir = qgetenv("LOOKUP_SCREENSHOTS");
  // Without the variable nothing is written, so normal test runs leave no files.
  if (dir.isEmpty()) return;
  // The widget is rendered with grab and saved as NAME.png in that folder; a failed save is
  // ignored.
  dialog->grab().toImage().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

}  // namespace lookups_test
