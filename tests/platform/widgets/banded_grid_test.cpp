// The banded grid over an in-memory dataset: cell focus and its event,
// check boxes and immediate posting, drop-downs, editing through the
// dataset, validation, the grid's own order of rows, reloads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/memtable.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/grid_editors.h"

namespace {

using widgets::BandedGrid;
using widgets::EditorKind;
using widgets::GridColumn;

// One record of the banded grid's table. sel goes to SEL, cod to COD, nome to NOME, uf to UF and
// valor to VALOR.
struct Rule {
  int sel;
  int cod;
  const char* nome;
  const char* uf;
  double valor;
};

// Record numbers are 1 to 5 in this order. Ranked by UF, then code, they show as MG 40 (5), RJ 10
// (2), SP 10 (4), SP 20 (3), SP 30 (1).
const std::vector<Rule> kRules = {
    {0, 30, "Uso e consumo", "SP", 18},
    {1, 10, "Revenda", "RJ", 12},
    {0, 20, "Industrialização", "SP", 7},
    {0, 10, "Revenda", "SP", 4},
    {1, 40, "Ativo", "MG", 12},
};

// The band index puts the column under one of the grid's bands. Captions are UTF-8 so "Código"
// keeps its accent.
GridColumn Col(const char* field, const char* caption, int band, EditorKind editor = EditorKind::Text) {
  GridColumn c;
  c.name = QStringLiteral("view_%1").arg(QString::fromLatin1(field));
  c.field = field;
  c.caption = QString::fromUtf8(caption);
  c.band = band;
  c.editor = editor;
  return c;
}

class BandedGridTest : public ui::testing::ScriptedTest {
 protected:
  void SetUp() override {
    // Exceptions raised inside event handling land in errors. The validation test reads the
    // refusal message from here.
    app->SetExceptionHook([this](const std::exception& e) { errors.push_back(e.what()); });
    table.SetName("Q_Regra");
    table.AddFieldDef("SEL", db::FieldType::Integer);
    table.AddFieldDef("COD", db::FieldType::Integer);
    table.AddFieldDef("NOME", db::FieldType::String, 30);
    table.AddFieldDef("UF", db::FieldType::String, 2);
    table.AddFieldDef("VALOR", db::FieldType::Float);
    table.CreateDataSet();
    Fill(kRules);
    // Counts posts so the tests can tell an immediate post from one deferred until the row is
    // left.
    table.AfterPost = [this](db::Dataset&) { ++posts; };

    ufs.SetName("Q_Uf");
    ufs.AddFieldDef("UF", db::FieldType::String, 2);
    ufs.AddFieldDef("NOME", db::FieldType::String, 30);
    ufs.CreateDataSet();
    for (const auto& [uf, nome] : {std::pair{"SP", "São Paulo"}, std::pair{"RJ", "Rio de Janeiro"}}) AddUf(uf, nome);

    // Two bands: the first has no caption and the true flag, the second is "Regra". The fixed-band
    // test checks that the first band's columns stay in sight.
    grid.SetBands({{QString(), true}, {QStringLiteral("Regra")}});
    std::vector<GridColumn> cols;
    cols.push_back(Col("SEL", "", 0, EditorKind::CheckBox));
    cols.push_back(Col("COD", "Código", 0));
    cols.back().sort_rank = 2;
    cols.push_back(Col("NOME", "Nome", 0));
    cols.back().read_only = true;
    // Not focusable: Tab, Enter and clicks skip NOME.
    cols.back().focusable = false;
    cols.push_back(Col("UF", "UF", 1, EditorKind::DropDown));
    // UF ranks before COD (rank 2), giving the display order listed at kRules.
    cols.back().sort_rank = 1;
    cols.back().list = &ufs;
    cols.back().list_key = "UF";
    cols.back().list_columns = {{"UF", QStringLiteral("UF")}, {"NOME", QStringLiteral("Nome")}};
    cols.push_back(Col("VALOR", "Valor", 1, EditorKind::Number));
    grid.SetColumns(std::move(cols));
    grid.SetDataset(&table);
    grid.resize(700, 300);
    grid.show();
    // Key clicks are sent to the view, so the view needs the focus from the start.
    view()->setFocus();
  }

  void Fill(const std::vector<Rule>& rules) {
    for (const Rule& r : rules) {
      table.Append();
      table.FieldByName("SEL").SetAsInteger(r.sel);
      table.FieldByName("COD").SetAsInteger(r.cod);
      table.FieldByName("NOME").SetAsString(r.nome);
      table.FieldByName("UF").SetAsString(r.uf);
      table.FieldByName("VALOR").SetAsFloat(r.valor);
      table.Post();
    }
    // Leaves the table on record 1 (code 30), which is shown last.
    table.First();
  }

  void AddUf(const char* uf, const char* nome) {
    ufs.Append();
    ufs.FieldByName("UF").SetAsString(uf);
    ufs.FieldByName("NOME").SetAsString(nome);
    ufs.Post();
  }

  widgets::BandedTableView* view() { return grid.View(); }
  int C(const char* field) { return grid.ColumnOfField(field); }
  // An empty string also means the SEL column, whose caption is empty. The focus tests read ""
  // after Tab wraps round to it.
  QString FocusedCaption() { return grid.FocusedColumn() < 0 ? QString() : grid.Column(grid.FocusedColumn()).caption; }
  // The codes in display order; the tests compare orders through this.
  std::vector<int> Cods() {
    std::vector<int> out;
    for (int i = 0; i < grid.ViewRowCount(); ++i) out.push_back(static_cast<int>(grid.RowValue(i, "COD").AsInteger()));
    return out;
  }
  void ClickCell(int row, int column) {
    const QRect r = view()->visualRect(view()->model()->index(row, column));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Returns the line edit of the open editor: a combo's own line edit, or a QLineEdit inside a
  // compound editor. Returns null when no editor is open.
  QLineEdit* EditorLine() {
    QWidget* e = view()->OpenEditor();
    if (auto* combo = qobject_cast<QComboBox*>(e)) return combo->lineEdit();
    return e == nullptr ? nullptr : e->findChild<QLineEdit*>();
  }

  db::MemTable table;
  db::MemTable ufs;
  // A top-level widget; SetUp sizes and shows it.
  BandedGrid grid{nullptr, QStringLiteral("view_Regra")};
  int posts = 0;
  std::vector<std::string> errors;
};

// ---- order of rows -----------------------------------------------------------------

TEST_F(BandedGridTest, RowsFollowSortRanksAndFilterAndMapBackToRecords) {
  // Rank 1 is UF (MG < RJ < SP), rank 2 the code.
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10, 10, 20, 30}));
  // Display row 0 is MG 40, record 5. Row 2 is SP 10, record 4.
  EXPECT_EQ(grid.RecNoOfRow(0), 5);
  EXPECT_EQ(grid.RecNoOfRow(2), 4);
  // A row past the end maps to record 0.
  EXPECT_EQ(grid.RecNoOfRow(99), 0);

  // Lower-case "sp" still keeps the three SP records.
  grid.SetColumnFilter(C("UF"), QStringLiteral("sp"));
  EXPECT_EQ(Cods(), (std::vector<int>{10, 20, 30}));
  EXPECT_TRUE(grid.Filtered());
  auto* box = grid.findChild<QLabel*>(QStringLiteral("filterText"));
  ASSERT_NE(box, nullptr);
  // The filter box describes the filter with the text as it was typed.
  EXPECT_EQ(box->text(), QStringLiteral("UF = sp"));

  // With COD as the only rank, the three filtered SP rows order by code.
  grid.SetSortRank(C("COD"), 1);
  grid.SetSortRank(C("UF"), 0);
  EXPECT_EQ(Cods(), (std::vector<int>{10, 20, 30}));

  QTest::mouseClick(grid.findChild<QToolButton*>(QStringLiteral("filterClear")), Qt::LeftButton);
  EXPECT_FALSE(grid.Filtered());
  // After clearing, all five rows show. RJ 10 (record 2) precedes SP 10 (record 4) because equal
  // codes keep dataset order.
  EXPECT_EQ(Cods(), (std::vector<int>{10, 10, 20, 30, 40}));
}

TEST_F(BandedGridTest, SortPutsNullsFirstAndKeepsTiesInDatasetOrder) {
  table.Append();
  table.FieldByName("COD").SetAsInteger(5);
  table.Post();  // no UF: sorts before every state
  // The model is told to sort again before its order is checked.
  grid.Model()->Resort();
  ASSERT_EQ(grid.ViewRowCount(), 6);
  // Record 6 has a null UF and shows first.
  EXPECT_EQ(grid.RowValue(0, "COD").AsInteger(), 5);
  // The two "RJ 10" / "SP 10" ties keep the dataset's order among equal keys.
  grid.SetSortRank(C("UF"), 0);
  EXPECT_EQ(Cods(), (std::vector<int>{5, 10, 10, 20, 30, 40}));
  // The two code-10 records: record 2 before record 4, in dataset order.
  EXPECT_EQ(grid.RecNoOfRow(1), 2);
  EXPECT_EQ(grid.RecNoOfRow(2), 4);
}

TEST_F(BandedGridTest, TextSortsAsAReaderExpectsAccentsAndCaseAside) {
  // Names: Uso e consumo (30), Revenda (10), Industrialização (20),
  // Revenda (10), Ativo (40); three more with accents and lower case.
  for (const auto& [cod, nome] : {std::pair{50, "Água"}, std::pair{60, "ácido"}, std::pair{70, "zinco"}}) {
    table.Append();
    table.FieldByName("COD").SetAsInteger(cod);
    table.FieldByName("NOME").SetAsString(nome);
    table.FieldByName("UF").SetAsString("SP");
    table.Post();
  }
  grid.SortByHeader(C("NOME"), false);
  // Compared without accents or case: ácido (60), Água (50), Ativo (40), Industrialização (20),
  // Revenda twice, Uso e consumo (30), zinco (70).
  EXPECT_EQ(Cods(), (std::vector<int>{60, 50, 40, 20, 10, 10, 30, 70}));
  // Descending is the same order turned round (ties keep the dataset's order).
  grid.SortByHeader(C("NOME"), false);
  EXPECT_EQ(Cods(), (std::vector<int>{70, 30, 10, 10, 20, 40, 50, 60}));
}

TEST_F(BandedGridTest, FilterHidingTheCurrentRecordMovesToTheFirstRowShown) {
  auto* info = grid.findChild<QLabel*>(QStringLiteral("navInfo"));
  ASSERT_NE(info, nullptr);
  // Record 2 (RJ 10) is about to be hidden by the SP filter.
  table.SetRecNo(2);  // RJ 10
  grid.SetColumnFilter(C("UF"), QStringLiteral("SP"));
  // Shown: SP 10 (record 4), SP 20 (3), SP 30 (1).
  EXPECT_EQ(info->text(), QStringLiteral("Registro 1 de 3"));
  // Moves to record 4, the first row shown.
  EXPECT_EQ(table.RecNo(), 4);
  EXPECT_EQ(grid.FocusedRow(), 0);
  // A filter that keeps the current record leaves it where it is.
  table.SetRecNo(3);
  // Combines with the SP filter already set, keeping SP 20 and SP 30.
  grid.SetColumnFilter(C("COD"), QStringLiteral(">= 20"));
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(info->text(), QStringLiteral("Registro 1 de 2"));
}

// Display rows as dataset rows.
std::vector<int> Order(const widgets::BandedModel& m) {
  std::vector<int> out;
  for (int i = 0; i < m.DisplayCount(); ++i) out.push_back(m.DatasetRow(i));
  return out;
}

TEST_F(BandedGridTest, OneInsertedOrRemovedRecordMovesOneRowAndMatchesAFreshOrder) {
  widgets::BandedModel* model = grid.Model();
  // A new record arrives as UF RJ, code 15 (between the RJ 10 and the SP
  // rows) unless a step says otherwise.
  std::string new_uf = "RJ";
  // Code 15 puts the new record between RJ 10 and the SP rows in display order.
  int new_cod = 15;
  table.OnNewRecord = [&](db::Dataset& d) {
    d.FieldByName("UF").SetAsString(new_uf);
    d.FieldByName("COD").SetAsInteger(new_cod);
  };
  // inserted and removed are the numbers of rowsInserted and rowsRemoved signals each step must
  // raise.
  struct Step {
    const char* what;
    std::function<void()> act;
    int inserted, removed;
  };
  const std::vector<Step> steps = {
      {"insert in the middle", [&] { table.SetRecNo(2); table.Insert(); }, 1, 0},
      {"post: the row stays", [&] { table.FieldByName("VALOR").SetAsFloat(3); table.Post(); }, 0, 0},
      {"delete the first record", [&] { table.SetRecNo(1); table.Delete(); }, 0, 1},
      {"append and cancel", [&] { table.Append(); table.Cancel(); }, 1, 1},
      {"insert a tie before its twin", [&] {
         new_cod = 10;
         table.First();
         // A new code 10 record ties with RJ 10 and must show before it, since it precedes it in
         // the dataset.
         table.Insert();
         table.Post();
       }, 1, 0},
      {"append a tie after its twins", [&] { table.Append(); table.Post(); }, 1, 0},
      {"filter on SP", [&] { grid.SetColumnFilter(C("UF"), QStringLiteral("sp")); }, 0, 0},
      // A record being inserted is shown whatever the filter says.
      {"insert not passing the filter", [&] { table.SetRecNo(3); table.Insert(); }, 1, 0},
      {"cancel that insert", [&] { table.Cancel(); }, 0, 1},
      {"delete a hidden record", [&] { table.Locate("UF", db::Variant("RJ")); table.Delete(); }, 0, 0},
      {"delete a shown record", [&] { table.Locate("UF", db::Variant("SP")); table.Delete(); }, 0, 1},
      {"insert shown by the filter", [&] {
         new_uf = "SP";
         table.Last();
         table.Insert();
       }, 1, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // A prefix test on the step's name: only "filter on SP" may reset the model. Insert steps that
    // mention the filter do not start with the word.
    const bool filter_step = std::string(step.what).rfind("filter", 0) == 0;
    step.act();
    if (!filter_step) {
      // Every other step must update rows one by one, never by a reset.
      EXPECT_EQ(resets.count(), 0);
    }
    EXPECT_EQ(inserted.count(), step.inserted);
    EXPECT_EQ(removed.count(), step.removed);
    // The same order a model built from scratch gives.
    widgets::BandedModel fresh;
    fresh.SetColumns(model->Columns());
    fresh.SetColumnFilter(C("UF"), model->ColumnFilter(C("UF")));
    fresh.SetDataset(&table);
    EXPECT_EQ(Order(*model), Order(fresh));
    EXPECT_EQ(model->CurrentDisplayRow(), fresh.CurrentDisplayRow());
    EXPECT_EQ(grid.ViewRowCount(), fresh.DisplayCount());
  }
  // The handler captures new_uf and new_cod by reference, so it must not outlive this test.
  table.OnNewRecord = nullptr;  // it refers to this test's locals
}

TEST(CompareValues, OrdersNullsNumbersDatesAndTexts) {
  const std::vector<std::tuple<db::Variant, db::Variant, int>> cases = {
      {db::Variant(), db::Variant(), 0},
      {db::Variant(), db::Variant(1), -1},
      {db::Variant(2), db::Variant(10), -1},
      {db::Variant(2), db::Variant(2.0), 0},
      {db::Variant(2.5), db::Variant(2), 1},
      {db::Variant("10"), db::Variant("9"), -1},
      {db::Variant(9), db::Variant("1"), -1},
      {db::Variant(db::DateTime(2)), db::Variant(db::DateTime(1.5)), 1},
  };
  // Each pair is also checked reversed with the negated result, so every ordering is checked both
  // ways.
  for (const auto& [a, b, want] : cases) {
    EXPECT_EQ(widgets::CompareValues(a, b), want) << a.AsString() << " vs " << b.AsString();
    EXPECT_EQ(widgets::CompareValues(b, a), -want) << b.AsString() << " vs " << a.AsString();
  }
}

// Record 1 (code 30) is the last display row, so the navigator reads 5 of 5.
TEST_F(BandedGridTest, NavigatorTellsPositionInTheGridsOrder) {
  auto* info = grid.findChild<QLabel*>(QStringLiteral("navInfo"));
  ASSERT_NE(info, nullptr);
  // The dataset stands on record 1 (code 30), shown last.
  EXPECT_EQ(info->text(), QStringLiteral("Registro 5 de 5"));
  QTest::mouseClick(grid.findChild<QToolButton*>(QStringLiteral("navFirst")), Qt::LeftButton);
  EXPECT_EQ(info->text(), QStringLiteral("Registro 1 de 5"));
  // First goes to display row 0, record 5, not to dataset record 1.
  EXPECT_EQ(table.RecNo(), 5);
  QTest::mouseClick(grid.findChild<QToolButton*>(QStringLiteral("navNext")), Qt::LeftButton);
  // Next follows display order to RJ 10, record 2.
  EXPECT_EQ(table.RecNo(), 2);
  grid.SetColumnFilter(C("UF"), QStringLiteral("RJ"));
  EXPECT_EQ(info->text(), QStringLiteral("Registro 1 de 1"));
}

TEST_F(BandedGridTest, ReloadReturnsToTheRecordNumberAlsoWhenReopeningFails) {
  table.SetRecNo(3);
  int repaints_suspended = 0;
  grid.Reload([&] {
    // Counts calls made while view updates are off; exactly one is expected.
    repaints_suspended += view()->updatesEnabled() ? 0 : 1;
    table.EmptyDataSet();
    Fill(kRules);
  });
  EXPECT_EQ(repaints_suspended, 1);
  EXPECT_TRUE(view()->updatesEnabled());
  // After refilling, the dataset and the focused row are back on record 3.
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(grid.RecNoOfRow(grid.FocusedRow()), 3);

  table.SetRecNo(4);
  // The exception passes through Reload. The record number, the dataset controls and view updates
  // must still be restored.
  EXPECT_THROW(grid.Reload([&] {
    table.EmptyDataSet();
    Fill(kRules);
    throw std::runtime_error("falhou");
  }),
               std::runtime_error);
  EXPECT_EQ(table.RecNo(), 4);
  EXPECT_FALSE(table.ControlsDisabled());
  EXPECT_TRUE(view()->updatesEnabled());
}

TEST_F(BandedGridTest, TopRowCanBeReadAndRestored) {
  table.EmptyDataSet();
  std::vector<Rule> many;
  // 200 rows are enough to scroll, so a top row of 50 can be shown.
  for (int i = 0; i < 200; ++i) many.push_back({0, i, "x", "SP", 1});
  Fill(many);
  grid.SetTopRowIndex(50);
  EXPECT_EQ(grid.TopRowIndex(), 50);
  grid.SetTopRowIndex(0);
  EXPECT_EQ(grid.TopRowIndex(), 0);
}

// ---- focus -------------------------------------------------------------------------

TEST_F(BandedGridTest, TabAndEnterVisitFocusableCellsAndCycle) {
  // Starts on SEL. Tab goes to Código and then UF, skipping Nome. Return goes to Valor. Tab wraps
  // to SEL, the "" caption. Backtab returns to Valor, and Enter wraps to SEL again.
  grid.SetFocusedColumn(C("SEL"));
  // "Nome" cannot take the focus.
  const std::vector<std::pair<Qt::Key, const char*>> steps = {
      {Qt::Key_Tab, "Código"}, {Qt::Key_Tab, "UF"},     {Qt::Key_Return, "Valor"},
      {Qt::Key_Tab, ""},       {Qt::Key_Backtab, "Valor"}, {Qt::Key_Enter, ""},
  };
  for (const auto& [key, caption] : steps) {
    QTest::keyClick(view(), key);
    EXPECT_EQ(FocusedCaption(), QString::fromUtf8(caption)) << "after key " << key;
  }
  // Tab and Enter move only between columns; the row stays on the dataset's current record.
  EXPECT_EQ(grid.FocusedRow(), grid.Model()->CurrentDisplayRow());  // never left the record
}

TEST_F(BandedGridTest, FocusChangeCarriesTheColumnLeftAndMayMoveTheFocusAgain) {
  grid.SetFocusedColumn(C("COD"));
  std::vector<std::pair<int, int>> seen;
  ui::Connect(&grid, &BandedGrid::FocusedColumnChanged, &grid, [&](int previous, int current) {
    seen.emplace_back(previous, current);
    // Moving the focus from inside the handler raises a second change, which is recorded after the
    // first.
    if (previous == C("COD")) grid.SetFocusedColumn(C("VALOR"));  // leaving "Código" jumps on
  });
  QTest::keyClick(view(), Qt::Key_Tab);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{C("COD"), C("UF")}, {C("UF"), C("VALOR")}}));
  EXPECT_EQ(grid.FocusedColumn(), C("VALOR"));

  seen.clear();
  // A click on a non-focusable cell raises no change and leaves the focus on Valor.
  ClickCell(grid.FocusedRow(), C("NOME"));  // not focusable: the focus stays
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(grid.FocusedColumn(), C("VALOR"));
}

TEST_F(BandedGridTest, FixedBandStaysInSightWhileTheRestScrolls) {
  // A narrow grid can scroll sideways. The overlay stays hidden until the view has scrolled.
  grid.resize(260, 300);
  QApplication::processEvents();
  QWidget* overlay = grid.FixedOverlay();
  EXPECT_FALSE(overlay->isVisible());
  view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
  ASSERT_GT(view()->horizontalScrollBar()->value(), 0);
  EXPECT_TRUE(overlay->isVisible());
  // The overlay is one pixel wider than the fixed band.
  EXPECT_EQ(overlay->width(), grid.FixedWidth() + 1);

  // A click on the overlay focuses the grid's own cell (and scrolls back).
  auto* fixed = static_cast<QTableView*>(overlay);
  // The click is made on the overlay's own view, at row 1 in the COD column.
  const QRect r = fixed->visualRect(fixed->model()->index(1, C("COD")));
  QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(grid.FocusedColumn(), C("COD"));
  EXPECT_EQ(grid.FocusedRow(), 1);
  EXPECT_EQ(table.RecNo(), grid.RecNoOfRow(1));
}

// ---- check boxes ---------------------------------------------------------------------

TEST_F(BandedGridTest, CheckBoxPostsAtOnceOnlyWithImmediatePost) {
  // Display row 0 is record 5.
  const int row = 0;  // record 5, SEL = 1
  ASSERT_EQ(grid.RecNoOfRow(row), 5);
  for (const bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "immediate" : "deferred");
    // Drops any edit left by the previous pass so each pass starts in browse.
    if (table.Editing()) table.Cancel();
    grid.SetImmediatePost(immediate);
    posts = 0;
    QSignalSpy changed(&grid, &BandedGrid::EditValueChanged);
    // Read anew in each pass, because the first pass changes the value. The second pass toggles it
    // back.
    const bool was = grid.RowValue(row, "SEL").AsBoolean();
    ClickCell(row, C("SEL"));
    EXPECT_EQ(grid.RowValue(row, "SEL").AsInteger(), was ? 0 : 1);
    EXPECT_EQ(changed.count(), 1);
    // Immediate posting posts once and returns to browse. Otherwise the toggle leaves the record
    // in edit, unposted.
    EXPECT_EQ(posts, immediate ? 1 : 0);
    EXPECT_EQ(table.State(), immediate ? db::DatasetState::Browse : db::DatasetState::Edit);
  }
}

TEST_F(BandedGridTest, NullCheckBoxShowsUncheckedAndReadOnlyOneDoesNotToggle) {
  table.Edit();
  table.FieldByName("SEL").Clear();
  table.Post();
  const int row = grid.Model()->CurrentDisplayRow();
  // A null SEL shows as unchecked.
  EXPECT_EQ(view()->model()->index(row, C("SEL")).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

  grid.SetColumnReadOnly(C("SEL"), true);
  posts = 0;
  // A read-only check box ignores the click: the value stays null, no edit starts and nothing is
  // posted.
  ClickCell(row, C("SEL"));
  EXPECT_TRUE(grid.RowValue(row, "SEL").IsNull());
  EXPECT_EQ(table.State(), db::DatasetState::Browse);
  EXPECT_EQ(posts, 0);
}

// ---- editing -------------------------------------------------------------------------

TEST_F(BandedGridTest, TypingStartsAnEditAndTheGridPostsOnlyWhenTheRowIsLeft) {
  grid.SetFocusedRow(0);
  grid.SetFocusedColumn(C("VALOR"));
  // The first key both opens the editor with "9" and puts the dataset in edit.
  QTest::keyClick(view(), Qt::Key_9);
  EXPECT_EQ(table.State(), db::DatasetState::Edit);
  ASSERT_NE(EditorLine(), nullptr);
  // The comma is the decimal separator: "9,5" stores 9.5.
  QTest::keyClicks(EditorLine(), ",5");
  QTest::keyClick(EditorLine(), Qt::Key_Return);
  EXPECT_FALSE(grid.IsEditorOpen());
  EXPECT_DOUBLE_EQ(table.FieldByName("VALOR").AsFloat(), 9.5);
  // Return closes the editor and writes the field without posting.
  EXPECT_EQ(table.State(), db::DatasetState::Edit);
  EXPECT_EQ(posts, 0);

  // Leaving the row posts the edit.
  QTest::keyClick(view(), Qt::Key_Down);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(table.State(), db::DatasetState::Browse);
  EXPECT_DOUBLE_EQ(grid.RowValue(0, "VALOR").AsFloat(), 9.5);
}

TEST_F(BandedGridTest, ReadOnlyColumnTakesNoTyping) {
  grid.SetFocusedColumn(C("VALOR"));
  grid.SetColumnReadOnly(C("VALOR"), true);
  // A digit on a read-only cell opens no editor and starts no edit.
  QTest::keyClick(view(), Qt::Key_7);
  EXPECT_FALSE(grid.IsEditorOpen());
  EXPECT_EQ(table.State(), db::DatasetState::Browse);
}

TEST_F(BandedGridTest, PickerButtonWorksOnReadOnlyColumnWithoutStartingAnEdit) {
  std::vector<GridColumn> cols;
  cols.push_back(Col("COD", "Código", 0, EditorKind::ButtonText));
  cols.back().read_only = true;
  cols.push_back(Col("VALOR", "Valor", 0, EditorKind::Number));
  grid.SetColumns(std::move(cols));
  grid.SetFocusedColumn(0);
  QSignalSpy clicks(&grid, &BandedGrid::ButtonClick);
  // The editor is opened directly, since typing into a read-only cell opens none.
  view()->edit(view()->currentIndex());
  ASSERT_NE(view()->OpenEditor(), nullptr);
  auto* button = view()->OpenEditor()->findChild<QToolButton*>(QStringLiteral("pickerButton"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(clicks.count(), 1);
  // ButtonClick carries the column index, 0 here.
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 0);
  EXPECT_TRUE(EditorLine()->isReadOnly());
  EXPECT_EQ(table.State(), db::DatasetState::Browse);
}

TEST_F(BandedGridTest, ValidationMayChangeOrRefuseTheTypedValue) {
  grid.SetFocusedRow(0);
  grid.SetFocusedColumn(C("VALOR"));
  // The handler may rewrite the text before it is stored, or refuse it with a message.
  grid.SetOnValidate([&](int column, QString& value, QString& error) {
    EXPECT_EQ(column, C("VALOR"));
    if (value == QStringLiteral("0")) {
      error = QStringLiteral("Alíquota inválida");
      return false;
    }
    value = value + QStringLiteral("0");  // "1" becomes "10"
    return true;
  });
  const double before = table.FieldByName("VALOR").AsFloat();

  QTest::keyClick(view(), Qt::Key_0);
  QTest::keyClick(EditorLine(), Qt::Key_Tab);
  // Refusing "0" keeps the editor open with the text. The message reaches the exception hook, and
  // the field keeps its old value.
  EXPECT_TRUE(grid.IsEditorOpen());  // refused: the editor keeps the text
  EXPECT_EQ(EditorLine()->text(), QStringLiteral("0"));
  EXPECT_EQ(errors, std::vector<std::string>{"Alíquota inválida"});
  EXPECT_DOUBLE_EQ(table.FieldByName("VALOR").AsFloat(), before);

  EditorLine()->selectAll();
  QTest::keyClicks(EditorLine(), "1");
  QTest::keyClick(EditorLine(), Qt::Key_Tab);
  EXPECT_FALSE(grid.IsEditorOpen());
  // "1" is changed to "10" before storing, and Tab then closes the editor.
  EXPECT_DOUBLE_EQ(table.FieldByName("VALOR").AsFloat(), 10.0);
  // The empty caption is SEL, reached by wrapping round.
  EXPECT_EQ(FocusedCaption(), QString());  // Tab moved on to the check box
}

// ---- drop-downs ------------------------------------------------------------------------

TEST_F(BandedGridTest, DropDownIsReReadOnOpenAndAChoiceMovesTheFocusOn) {
  grid.SetFocusedRow(0);
  grid.SetFocusedColumn(C("UF"));
  int opened = 0;
  ui::Connect(&grid, &BandedGrid::DropDownOpening, &grid, [&](int column) {
    EXPECT_EQ(column, C("UF"));
    ++opened;
    // Runs before the list is shown, so the row added here is in it: three entries, with PR at
    // index 2.
    AddUf("PR", "Paraná");  // what a re-read would bring
  });
  ui::Connect(&grid, &BandedGrid::DropDownCloseUp, &grid, [&](int column) {
    // Runs after the list closes and moves the focus on.
    if (column == C("UF")) grid.SetFocusedColumn(C("VALOR"));
  });
  view()->edit(view()->currentIndex());
  auto* combo = qobject_cast<widgets::ListCombo*>(view()->OpenEditor());
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2), QStringLiteral("PR"));
  EXPECT_EQ(combo->model()->index(2, 2).data().toString(), QStringLiteral("Paraná"));

  // Choosing PR writes the field and closes the editor. It does not post (immediate posting is
  // off), so the dataset stays in edit.
  emit combo->activated(2);
  EXPECT_EQ(table.FieldByName("UF").AsString(), "PR");
  EXPECT_EQ(table.State(), db::DatasetState::Edit);
  EXPECT_FALSE(grid.IsEditorOpen());
  EXPECT_EQ(grid.FocusedColumn(), C("VALOR"));
}

}  // namespace

// ---- filter row and header sort --------------------------------------------------------

TEST(CellFilter, MatchesAsTypedPerKindOfColumn) {
  using widgets::CellFilter;
  using widgets::FilterKind;
  const db::Variant text("Industrialização");
  const db::Variant rate(12.5);
  const db::Variant day(db::DateTime::FromParts(2025, 3, 10));
  struct Case {
    const char* typed;
    FilterKind kind;
    db::Variant value;
    const char* shown;
    const char* code;
    bool matches;
  };
  // Contains ignores accents and case. Exact matches the whole shown text or the code, ignoring
  // case, with "*" matching the rest. Number reads a comma or a dot, comparison operators and a..b
  // ranges with either end open, and a null never matches. Date takes the same operators and
  // ranges, and "/2025" matches a day in 2025. Blank text matches everything.
  const Case cases[] = {
      {"industrializacao", FilterKind::Contains, text, "Industrialização", "", true},
      {"ZAÇÃ", FilterKind::Contains, text, "Industrialização", "", true},
      {"revenda", FilterKind::Contains, text, "Industrialização", "", false},
      {"sp", FilterKind::Exact, db::Variant("SP"), "SP", "SP", true},
      {"s", FilterKind::Exact, db::Variant("SP"), "SP", "SP", false},
      {"s*", FilterKind::Exact, db::Variant("SP"), "SP", "SP", true},
      {"são paulo", FilterKind::Exact, db::Variant("SP"), "São Paulo", "SP", true},
      {"12,5", FilterKind::Number, rate, "12,50", "", true},
      {"12", FilterKind::Number, rate, "12,50", "", false},
      {">= 12,5", FilterKind::Number, rate, "12,50", "", true},
      {"> 12,5", FilterKind::Number, rate, "12,50", "", false},
      {"<12.6", FilterKind::Number, rate, "12,50", "", true},
      {"<> 12,5", FilterKind::Number, rate, "12,50", "", false},
      {"10..20", FilterKind::Number, rate, "12,50", "", true},
      {"13..", FilterKind::Number, rate, "12,50", "", false},
      {"..13", FilterKind::Number, rate, "12,50", "", true},
      {"> 1", FilterKind::Number, db::Variant(), "", "", false},
      {">= 10/03/2025", FilterKind::Date, day, "10/03/2025", "", true},
      {"> 10/03/2025", FilterKind::Date, day, "10/03/2025", "", false},
      {"<= 10/03/2025", FilterKind::Date, day, "10/03/2025", "", true},
      {"10/03/2025", FilterKind::Date, day, "10/03/2025", "", true},
      {"01/01/2025..09/03/2025", FilterKind::Date, day, "10/03/2025", "", false},
      {"01/01/2025..10/03/2025", FilterKind::Date, day, "10/03/2025", "", true},
      {"/2025", FilterKind::Date, day, "10/03/2025", "", true},
      {"/2024", FilterKind::Date, day, "10/03/2025", "", false},
      {"   ", FilterKind::Number, rate, "12,50", "", true},
  };
  for (const Case& c : cases) {
    const CellFilter f(QString::fromUtf8(c.typed), c.kind);
    EXPECT_EQ(f.Matches(c.value, c.shown, c.code), c.matches) << c.typed;
  }
}

TEST_F(BandedGridTest, FilterRowTypedCellsCombineCtrlFFocusesAndEscClears) {
  grid.SetFilterRowVisible(true);
  // %1 is the number of rows shown and %2 the total.
  grid.SetCountCaption(QStringLiteral("%1 de %2 regras"));
  auto* count = grid.findChild<QLabel*>(QStringLiteral("view_Regra_count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text(), QStringLiteral("5 de 5 regras"));

  // The window must be active for hasFocus checks to hold.
  grid.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
  grid.SetFocusedRow(0);
  grid.SetFocusedColumn(C("VALOR"));
  view()->setFocus();
  // Ctrl+F focuses the filter box of the focused column, Valor.
  QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
  QLineEdit* valor = grid.FilterEdit(C("VALOR"));
  ASSERT_NE(valor, nullptr);
  EXPECT_TRUE(valor->hasFocus());
  QTest::keyClicks(valor, ">= 10");
  // Filters as it is typed. Valor >= 10 keeps MG 40 (12), RJ 10 (12) and SP 30 (18).
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10, 30}));
  EXPECT_EQ(count->text(), QStringLiteral("3 de 5 regras"));

  QLineEdit* nome = grid.FilterEdit(C("NOME"));
  QTest::mouseClick(nome, Qt::LeftButton);
  QTest::keyClicks(nome, "REVENDA");
  EXPECT_EQ(Cods(), (std::vector<int>{10}));
  // Filters combine with " e ", in column order: Nome before Valor.
  EXPECT_EQ(grid.FilterText(), QStringLiteral("Nome contém \"REVENDA\" e Valor >= 10"));

  QTest::keyClick(nome, Qt::Key_Backspace);  // still "REVEND"
  EXPECT_EQ(nome->text(), QStringLiteral("REVEND"));
  EXPECT_EQ(grid.FilterText(), QStringLiteral("Nome contém \"REVEND\" e Valor >= 10"));
  EXPECT_EQ(Cods(), (std::vector<int>{10}));
  // Escape clears every filter box, not just this one, and returns the focus to the grid.
  QTest::keyClick(nome, Qt::Key_Escape);
  EXPECT_FALSE(grid.Filtered());
  EXPECT_TRUE(valor->text().isEmpty());
  EXPECT_TRUE(nome->text().isEmpty());
  EXPECT_TRUE(view()->hasFocus());
  EXPECT_EQ(count->text(), QStringLiteral("5 de 5 regras"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(BandedGridTest, HeaderClickSortsAgainTurnsCtrlAddsAndTheRanksComeBack) {
  grid.SetHeaderSort(true);
  grid.SetFocusedRow(0);
  grid.SetFocusedColumn(C("COD"));
  QHeaderView* header = view()->horizontalHeader();
  auto click = [&](const char* field, Qt::KeyboardModifiers mods = {}) {
    const int c = C(field);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, mods,
                      QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
  };
  // Ties of a clicked column keep the ranks' order (UF, then code).
  click("VALOR");
  // Ascending rate: 4, 7, then the two 12s in rank order (MG 40 before RJ 10), then 18.
  EXPECT_EQ(Cods(), (std::vector<int>{10, 20, 40, 10, 30}));
  click("VALOR");
  // Descending turns the rates round, but ties still follow the ranks: MG 40 stays before RJ 10.
  EXPECT_EQ(Cods(), (std::vector<int>{30, 40, 10, 20, 10}));
  EXPECT_EQ(header->sortIndicatorSection(), C("VALOR"));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  click("UF");
  // Ctrl-click adds Valor after UF; the second Ctrl-click turns it descending. Within SP that
  // gives 18, 7, 4: codes 30, 20, 10.
  click("VALOR", Qt::ControlModifier);
  click("VALOR", Qt::ControlModifier);
  // UF ascending, then the rate descending within a UF.
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10, 30, 20, 10}));
  EXPECT_EQ(grid.FocusedColumn(), C("COD"));  // a header click does not move the focus

  grid.ClearUserSort();
  // Clearing the user's sort brings back the UF-then-code ranks and hides the indicator.
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10, 10, 20, 30}));
  EXPECT_FALSE(header->isSortIndicatorShown());
  EXPECT_TRUE(errors.empty());
}

TEST_F(BandedGridTest, RecordBeingEditedOrInsertedStaysShownUntilPosted) {
  grid.SetFilterRowVisible(true);
  grid.SetColumnFilter(C("VALOR"), QStringLiteral(">= 10"));
  ASSERT_EQ(Cods(), (std::vector<int>{40, 10, 30}));
  // Display row 2 is SP 30, with a rate of 18.
  grid.SetFocusedRow(2);  // code 30, 18
  grid.SetFocusedColumn(C("VALOR"));
  QTest::keyClick(view(), Qt::Key_5);
  ASSERT_NE(EditorLine(), nullptr);
  QTest::keyClick(EditorLine(), Qt::Key_Return);
  ASSERT_EQ(table.State(), db::DatasetState::Edit);
  // The record now holds 5, which fails the filter, but it stays shown while in edit.
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10, 30}));
  // Another filter typed meanwhile keeps it too.
  grid.SetColumnFilter(C("COD"), QStringLiteral("<= 20"));
  // A further COD <= 20 filter hides MG 40 but keeps the edited record with code 30.
  EXPECT_EQ(Cods(), (std::vector<int>{10, 30}));
  grid.SetColumnFilter(C("COD"), QString());
  table.Post();
  // Once posted, code 30 with 5 falls out of the rate filter.
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10}));

  table.Append();
  // An appended record shows as a third row while it is being inserted. Cancel removes it.
  EXPECT_EQ(grid.ViewRowCount(), 3);
  table.Cancel();
  EXPECT_EQ(Cods(), (std::vector<int>{40, 10}));
  EXPECT_TRUE(errors.empty());
}
