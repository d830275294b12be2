// The vertical record grid over an in-memory comparison record: cell
// geometry with records side by side, odd-record shading, the draw hook
// (rendered to an image and read back pixel by pixel), and following the
// dataset.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <set>

#include "platform/db/memtable.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/record_grid.h"

namespace {

using widgets::RecordGrid;

// kOdd is the shading set for odd records; kMark is the fill the draw hook paints.
const QColor kOdd(244, 244, 244);
const QColor kMark(255, 179, 179);

// The fixture has nine fields, made from three bases each with no suffix, _NEW and _LOC. The
// UF_ORIGEM ones are strings and the rest integers. There are three records, and the grid shows
// them side by side.
class RecordGridTest : public ui::testing::ScriptedTest {
 protected:
  void SetUp() override {
    mem.SetName("MemOriginal");
    for (const char* base : {"ID", "UF_ORIGEM", "ALIQUOTA"})
      for (const char* side : {"", "_NEW", "_LOC"})
        mem.AddFieldDef(std::string(base) + side,
                        std::string(base) == "UF_ORIGEM" ? db::FieldType::String : db::FieldType::Integer, 10);
    mem.CreateDataSet();
    AddRecord(1, "SP", "SP", "SP");
    // UF_ORIGEM_LOC is set to "" here, and the first test reads it back as null.
    AddRecord(2, "RJ", "MG", "");
    AddRecord(3, "PR", "SC", "SC");
    mem.First();

    // A 180-pixel caption column, then each record takes 160 pixels.
    grid.SetRowHeaderWidth(180);
    grid.SetValueWidth(160);  // cells below add up to 160: widths in pixels
    grid.SetOddRecordColor(kOdd);
    std::vector<RecordGrid::Row> rows;
    // Each row has five cells: a 50-pixel field, a 5-pixel unnamed cell flagged false, 50, 5, and
    // 50, which sum to the 160 value width. The unnamed cells are the spacers the tests check for
    // shading and focus.
    for (const auto& [caption, base] : {std::pair{"Código Regra", "ID"}, {"UF Origem", "UF_ORIGEM"},
                                        {"Alíquota", "ALIQUOTA"}}) {
      const std::string b = base;
      rows.push_back({QString::fromUtf8(caption),
                      {{b, 50}, {"", 5, Qt::AlignLeft | Qt::AlignVCenter, false}, {b + "_NEW", 50},
                       {"", 5, Qt::AlignLeft | Qt::AlignVCenter, false}, {b + "_LOC", 50}}});
    }
    grid.SetRows(std::move(rows));
    grid.SetDataset(&mem);
    // The width leaves room for the caption column and all three records.
    grid.resize(180 + 3 * 160 + 40, 200);
  }

  void AddRecord(int id, const char* uf, const char* uf_new, const char* uf_loc) {
    mem.Append();
    mem.FieldByName("ID").SetAsInteger(id);
    mem.FieldByName("UF_ORIGEM").SetAsString(uf);
    mem.FieldByName("UF_ORIGEM_NEW").SetAsString(uf_new);
    mem.FieldByName("UF_ORIGEM_LOC").SetAsString(uf_loc);
    mem.FieldByName("ALIQUOTA").SetAsInteger(18);
    mem.FieldByName("ALIQUOTA_NEW").SetAsInteger(18);
    mem.Post();
  }

  // The image is filled black first, so any pixel the grid leaves unpainted shows up as an extra
  // colour in Colours.
  QImage Render() {
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    grid.viewport()->render(&image);
    return image;
  }

  // Distinct colours inside a rectangle.
  static std::set<QRgb> Colours(const QImage& image, const QRect& rect) {
    std::set<QRgb> seen;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) seen.insert(image.pixel(x, y) | 0xff000000u);
    return seen;
  }

  db::MemTable mem;
  RecordGrid grid{nullptr, QStringLiteral("grd_ICMS")};
};

// Worked example: record 2 starts at 180 + 2 * 160 = 500, so cell 4 is at x 610 with width 50.
// Field names are matched without case, record 3 is out of range and gives a null rect. RowOfField
// returns -1 when the field is not in the given cell.
TEST_F(RecordGridTest, RecordsStandSideBySideWithCellsInTheirColumns) {
  ASSERT_EQ(grid.RecordCount(), 3);
  EXPECT_EQ(grid.CaptionRect(1), QRect(0, grid.RowHeight(), 180, grid.RowHeight()));
  // Record r starts at 180 + r * 160; cells at 0, 50, 55, 105, 110 within it.
  for (int record = 0; record < 3; ++record) {
    const int left = 180 + record * 160;
    EXPECT_EQ(grid.CellRect(1, 0, record).left(), left);
    EXPECT_EQ(grid.CellRect(1, 2, record).left(), left + 55);
    EXPECT_EQ(grid.CellRect(1, 4, record), QRect(left + 110, grid.RowHeight(), 50, grid.RowHeight()));
  }
  EXPECT_EQ(grid.Text(1, "uf_origem_new"), "MG");
  EXPECT_EQ(grid.Value(2, "ID"), db::Variant(3));
  EXPECT_TRUE(grid.Value(1, "UF_ORIGEM_LOC").IsNull());
  EXPECT_TRUE(grid.CellRect(0, 0, 3).isNull());
  EXPECT_EQ(grid.RowOfField("UF_ORIGEM_LOC", 4), 1);
  EXPECT_EQ(grid.RowOfField("UF_ORIGEM_LOC", 2), -1);
}

// The first record (index 0) counts as odd and is shaded kOdd; the second keeps the palette's Base
// colour. adjusted(1, 1, -2, -2) trims the cell borders.
TEST_F(RecordGridTest, OddRecordsAreShadedEvenOnesKeepTheBaseColour) {
  const QImage image = Render();
  const QRgb base = grid.palette().color(QPalette::Base).rgb();
  // Spacer cells hold no text: their inside is the background only.
  for (int record = 0; record < 3; ++record) {
    const QRect spacer = grid.CellRect(0, 1, record).adjusted(1, 1, -2, -2);
    const QRgb expected = record % 2 == 0 ? kOdd.rgb() : base;
    EXPECT_EQ(Colours(image, spacer), std::set<QRgb>{expected}) << "record " << record + 1;
  }
}

// The hook handles only the UF_ORIGEM_NEW and UF_ORIGEM_LOC cells of the first record, which both
// hold "SP". Returning true means the grid draws nothing there, leaving kMark inside a red
// outline.
TEST_F(RecordGridTest, DrawHookThatDrawsSuppressesTheGridsOwnDrawing) {
  std::vector<QString> seen;
  grid.SetDrawHook([&](const RecordGrid::DrawCell& c) {
    if (c.row != 1 || c.record != 0 || (c.cell != 2 && c.cell != 4)) return false;
    seen.push_back(c.text);
    c.painter->fillRect(c.bounds, kMark);
    c.painter->setPen(Qt::red);
    c.painter->drawRect(c.bounds.adjusted(0, 0, -1, -1));
    return true;  // and no text: the grid must not add its own
  });
  const QImage image = Render();
  EXPECT_EQ(seen, (std::vector<QString>{"SP", "SP"}));
  for (int cell : {2, 4}) {
    const QRect rect = grid.CellRect(1, cell, 0);
    // The red outline ends at right() - 1 and bottom() - 1 because of the -1 adjustment, so (1, 1,
    // -3, -3) leaves only the fill.
    const QRect inside = rect.adjusted(1, 1, -3, -3);
    EXPECT_EQ(Colours(image, inside), std::set<QRgb>{kMark.rgb()}) << "cell " << cell;
    EXPECT_EQ(image.pixel(rect.topLeft()) | 0xff000000u, QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(rect.right() - 1, rect.bottom() - 1) | 0xff000000u, QColor(Qt::red).rgb());
  }
  // Cells the hook declined are drawn as usual: background and text.
  const QRect plain = grid.CellRect(1, 0, 0).adjusted(1, 1, -2, -2);
  const auto colours = Colours(image, plain);
  EXPECT_TRUE(colours.count(kOdd.rgb()));
  EXPECT_GT(colours.size(), 2u) << "plain cell shows no text";
}

// The hook paints kMark everywhere but returns false, so the grid paints its own background over
// it. The second record is even, so only the Base colour remains.
TEST_F(RecordGridTest, HookThatDeclinesIsPaintedOverByTheGrid) {
  grid.SetDrawHook([&](const RecordGrid::DrawCell& c) {
    c.painter->fillRect(c.bounds, kMark);
    return false;
  });
  const QImage image = Render();
  const QRect spacer_free = grid.CellRect(0, 2, 1).adjusted(25, 2, -2, -2);  // right of the text
  EXPECT_EQ(Colours(image, spacer_free), std::set<QRgb>{grid.palette().color(QPalette::Base).rgb()});
}

// Clicking record index 2 makes the dataset's 1-based RecNo 3. Left moves to the previous record.
TEST_F(RecordGridTest, FollowsTheDatasetBothWays) {
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 4, 2).center());
  EXPECT_EQ(mem.RecNo(), 3);
  EXPECT_EQ(grid.FocusedRow(), 2);
  EXPECT_EQ(grid.FocusedCell(), 4);
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(mem.RecNo(), 2);
  // Spacers never take the focus.
  grid.SetFocusedCell(0, 1);
  // Setting the focus on spacer cell 1 is ignored, and the focus stays on cell 4.
  EXPECT_EQ(grid.FocusedCell(), 4);

  // A filter shows just the record carrying the id; switching it off all.
  mem.SetFilter("ID = 3");
  mem.SetFiltered(true);
  ASSERT_EQ(grid.RecordCount(), 1);
  EXPECT_EQ(grid.Text(0, "UF_ORIGEM"), "PR");
  mem.SetFiltered(false);
  EXPECT_EQ(grid.RecordCount(), 3);

  // Edits show at once; a reload re-reads everything.
  mem.First();
  mem.Edit();
  mem.FieldByName("UF_ORIGEM").SetAsString("AM");
  // An unposted edit already shows in the grid.
  EXPECT_EQ(grid.Text(0, "UF_ORIGEM"), "AM");
  mem.Cancel();
  mem.EmptyDataSet();
  EXPECT_EQ(grid.RecordCount(), 0);
  // With no records, rendering still has to succeed.
  Render();  // nothing to draw but captions
}

// The dataset is destroyed inside the block. Afterwards the grid reports no dataset and zero
// records.
TEST(RecordGridLifetime, ForgetsADatasetThatGoesAway) {
  ui::testing::UseOffscreenPlatform();
  ui::Application app;
  RecordGrid grid;
  {
    db::MemTable mem;
    mem.AddFieldDef("ID", db::FieldType::Integer);
    mem.CreateDataSet();
    grid.SetDataset(&mem);
    EXPECT_EQ(grid.Dataset(), &mem);
  }
  EXPECT_EQ(grid.Dataset(), nullptr);
  EXPECT_EQ(grid.RecordCount(), 0);
}

}  // namespace
