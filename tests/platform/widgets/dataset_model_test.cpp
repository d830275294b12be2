// The plain data grid and its model over an in-memory dataset: shape,
// texts, current record both ways, edits, reloads, title clicks.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "platform/db/errors.h"
#include "platform/db/memtable.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/vcl_class.h"

namespace {

// Each test gets a fresh table of three posted records (codes 1 to 3) and a grid bound to it. The
// table is put back on its first record before the grid is bound, so the grid starts on row 0.
class DatasetModelTest : public ui::testing::ScriptedTest {
 protected:
  void SetUp() override {
    table.SetName("Mem_Item");
    table.AddFieldDef("CODIGO", db::FieldType::Integer);
    table.AddFieldDef("NOME", db::FieldType::String, 30);
    // The "#,0.00" format gives two decimals and thousands groups; the expected texts below use a
    // comma for decimals and a dot for groups.
    table.AddFieldDef("VALOR", db::FieldType::Float, 0, "#,0.00");
    table.CreateDataSet();
    // Records are appended and posted in this order, so RecNo 1 to 3 line up with grid rows 0 to
    // 2.
    for (const auto& [codigo, nome, valor] :
         std::vector<std::tuple<int, const char*, double>>{{1, "Arroz", 1234.5}, {2, "Feijão", 7}, {3, "Milho", 0.25}}) {
      table.Append();
      table.FieldByName("CODIGO").SetAsInteger(codigo);
      table.FieldByName("NOME").SetAsString(nome);
      table.FieldByName("VALOR").SetAsFloat(valor);
      table.Post();
    }
    table.First();
    grid.SetDataset(&table);
  }

  // Reads the display text through the model, so formatted fields come back with their display
  // format applied.
  QString Cell(int row, int column) { return grid.model()->index(row, column).data().toString(); }
  // The row indicator is the vertical header text: the tests expect "▶" on the current row, "I"
  // while editing, "*" on an appended row and an empty text elsewhere.
  QString Indicator(int row) { return grid.model()->headerData(row, Qt::Vertical).toString(); }

  // Declared before the grid, so the grid is destroyed first and never points at a destroyed table
  // during teardown.
  db::MemTable table;
  widgets::DBGrid grid{nullptr, QStringLiteral("grd_Item")};
};

TEST_F(DatasetModelTest, ShowsFieldsAsColumnsWithDisplayFormats) {
  EXPECT_EQ(grid.ClassName(), "TDBGrid");
  EXPECT_EQ(widgets::ClassName(&grid), "TDBGrid");
  ASSERT_EQ(grid.model()->rowCount(), 3);
  ASSERT_EQ(grid.model()->columnCount(), 3);
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "NOME");
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(1, 1), QString::fromUtf8("Feijão"));
  // 1234.5 through "#,0.00" gives "1.234,50"; 0.25 gives "0,25" because the 0 before the decimal
  // point forces a leading zero.
  EXPECT_EQ(Cell(0, 2), "1.234,50");
  EXPECT_EQ(Cell(2, 2), "0,25");
}

TEST_F(DatasetModelTest, ChosenColumnsAndCaptions) {
  // Field names match without regard to case ("valor" finds VALOR). An empty caption falls back to
  // the field name, and an unknown field still gets its own column.
  grid.SetColumns({{"valor", QStringLiteral("Valor total")}, {"NOME", {}}, {"SEM_CAMPO", {}}});
  ASSERT_EQ(grid.model()->columnCount(), 3);
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Valor total");
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "NOME");
  EXPECT_EQ(Cell(1, 0), "7,00");
  EXPECT_EQ(Cell(1, 2), "");  // no such field: empty, not a crash
  // FieldIndex maps a column to its field and gives -1 for the column whose name matched nothing.
  EXPECT_EQ(grid.Model()->FieldIndex(2), -1);
  EXPECT_EQ(grid.Model()->ColumnOfField("nome"), 1);
}

TEST_F(DatasetModelTest, CurrentRecordFollowsTheGridAndTheGridFollowsIt) {
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_EQ(Indicator(0), QString::fromUtf8("\u25B6"));

  grid.setCurrentIndex(grid.model()->index(2, 1));
  // RecNo counts from 1, so row 2 is record 3.
  EXPECT_EQ(table.RecNo(), 3);
  // SelectedIndex is the current column of the grid.
  EXPECT_EQ(grid.SelectedIndex(), 1);
  EXPECT_EQ(Indicator(2), QString::fromUtf8("\u25B6"));
  EXPECT_EQ(Indicator(0), "");

  // The table moves back to record 2, and the grid follows to row 1.
  table.Prior();
  EXPECT_EQ(grid.currentIndex().row(), 1);
  EXPECT_EQ(grid.currentIndex().column(), 1);  // the selected column stays
}

TEST_F(DatasetModelTest, RefusedPostKeepsTheGridOnTheRecord) {
  // Throwing db::Abort from BeforePost refuses the post. Leaving the record would need that post,
  // so both the grid row and the table stay where they were, and the table stays in Edit.
  table.BeforePost = [](db::Dataset&) { throw db::Abort(); };
  table.Edit();
  table.FieldByName("NOME").SetAsString("Trigo");
  grid.setCurrentIndex(grid.model()->index(2, 0));
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_EQ(table.State(), db::DatasetState::Edit);
}

TEST_F(DatasetModelTest, EditsShowAtOnceAndCancelRestores) {
  table.Edit();
  EXPECT_EQ(Indicator(0), "I");
  // The new value shows in the cell before any Post; Cancel then brings back the stored value.
  table.FieldByName("VALOR").SetAsFloat(2);
  EXPECT_EQ(Cell(0, 2), "2,00");
  table.Cancel();
  EXPECT_EQ(Cell(0, 2), "1.234,50");

  // Append adds a fourth row, which becomes the current row.
  table.Append();
  EXPECT_EQ(grid.model()->rowCount(), 4);
  EXPECT_EQ(Indicator(3), "*");
  EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(DatasetModelTest, EditingThroughTheModelWritesTheField) {
  ASSERT_TRUE(grid.model()->flags(grid.model()->index(1, 1)) & Qt::ItemIsEditable);
  // setData moves the table to that row and puts it in Edit. It writes the field without posting.
  ASSERT_TRUE(grid.model()->setData(grid.model()->index(1, 1), QStringLiteral("Soja")));
  EXPECT_EQ(table.RecNo(), 2);
  EXPECT_EQ(table.State(), db::DatasetState::Edit);
  EXPECT_EQ(table.FieldByName("NOME").AsString(), "Soja");

  // Read-only takes away the editable flag, and setData then returns false and leaves the field as
  // it was.
  grid.SetReadOnly(true);
  EXPECT_FALSE(grid.model()->flags(grid.model()->index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(grid.model()->setData(grid.model()->index(1, 1), QStringLiteral("Aveia")));
  EXPECT_EQ(table.FieldByName("NOME").AsString(), "Soja");
}

TEST_F(DatasetModelTest, ReloadsOnReopenAndRepaintsOnceAfterEnableControls) {
  // Counts model resets, so the test can check how often the grid reloads.
  QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
  // Calling CreateDataSet again reopens the table empty. The model resets to zero rows with no
  // current index.
  table.CreateDataSet();  // reopened empty
  EXPECT_EQ(grid.model()->rowCount(), 0);
  EXPECT_FALSE(grid.currentIndex().isValid());

  resets.clear();
  // While controls are disabled, the 50 appends and posts and the First emit no reset.
  // EnableControls then reloads the grid exactly once.
  table.DisableControls();
  for (int i = 0; i < 50; ++i) {
    table.Append();
    table.FieldByName("CODIGO").SetAsInteger(i);
    table.Post();
  }
  table.First();
  EXPECT_EQ(resets.count(), 0);
  table.EnableControls();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(grid.model()->rowCount(), 50);
  // After the reload, the current row follows the table's position, which First put on row 0.
  EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(DatasetModelTest, ADatasetThatGoesAwayLeavesAnEmptyGrid) {
  auto other = std::make_unique<db::MemTable>();
  other->AddFieldDef("X", db::FieldType::Integer);
  other->CreateDataSet();
  grid.SetDataset(other.get());
  EXPECT_EQ(grid.model()->columnCount(), 1);
  // Destroys the table while the grid still holds it. The grid lets go of it, shows no columns and
  // reports no selected column (-1).
  other.reset();
  EXPECT_EQ(grid.Dataset(), nullptr);
  EXPECT_EQ(grid.model()->columnCount(), 0);
  EXPECT_EQ(grid.SelectedIndex(), -1);
}

TEST_F(DatasetModelTest, SelectedColumnAndTitleClick) {
  // SetSelectedIndex moves the current column as well. An index past the last column (7 of 3) is
  // ignored.
  grid.SetSelectedIndex(2);
  EXPECT_EQ(grid.SelectedIndex(), 2);
  EXPECT_EQ(grid.currentIndex().column(), 2);
  EXPECT_EQ(grid.SelectedField(), "VALOR");
  grid.SetSelectedIndex(7);  // out of range: unchanged
  EXPECT_EQ(grid.SelectedIndex(), 2);

  // TitleClick carries the column and its field name.
  QSignalSpy clicks(&grid, &widgets::DBGrid::TitleClick);
  grid.resize(400, 200);
  grid.show();
  QHeaderView* header = grid.horizontalHeader();
  // The middle of section 1, in header viewport coordinates.
  const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
  EXPECT_EQ(clicks.at(0).at(1).toString(), "NOME");
  EXPECT_TRUE(header->font().bold());
}

// Columns fitted to titles and contents within the grid: the last takes
// what is left; contents wider than the grid narrow the widest column only,
// never below its title; a new width fits them again.
TEST_F(DatasetModelTest, FitColumnsKeepsThemWithinTheGrid) {
  // Shown, so the viewport has a real width to fit the columns into.
  grid.resize(400, 150);
  grid.show();
  QHeaderView* header = grid.horizontalHeader();
  // The right end of the last column. When it equals the viewport width, nothing is cut off or
  // left blank.
  auto right_edge = [&] { return grid.columnViewportPosition(2) + grid.columnWidth(2); };
  auto text_width = [&](const QString& text) { return grid.fontMetrics().horizontalAdvance(text); };

  grid.FitColumns();
  EXPECT_EQ(right_edge(), grid.viewport()->width());
  EXPECT_GE(grid.columnWidth(1), text_width(QString::fromUtf8("Feijão")));
  const int nome = grid.columnWidth(1);

  table.Last();
  table.Edit();
  // Sixty 'M's are far wider than a 400-pixel grid, so this column has to be narrowed.
  table.FieldByName("NOME").SetAsString(QString(60, QLatin1Char('M')).toStdString());
  table.Post();
  grid.FitColumns();
  EXPECT_EQ(right_edge(), grid.viewport()->width()) << "no horizontal scrolling";
  EXPECT_GT(grid.columnWidth(1), nome);
  EXPECT_LT(grid.columnWidth(1), text_width(QString(60, QLatin1Char('M'))));
  EXPECT_GE(grid.columnWidth(1), header->sectionSizeHint(1));
  EXPECT_GE(grid.columnWidth(2), text_width(QStringLiteral("1.234,50"))) << "narrow columns stay whole";
  EXPECT_GE(grid.columnWidth(0), header->sectionSizeHint(0));

  grid.resize(900, 150);
  // Lets the resize event be handled before the widths are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(right_edge(), grid.viewport()->width()) << "fitted again at the new width";
  EXPECT_GE(grid.columnWidth(1), text_width(QString(60, QLatin1Char('M'))));
}

}  // namespace
