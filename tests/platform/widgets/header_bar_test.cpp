// The header bar: widths kept within limits whichever way they are set,
// one-pixel sections, dragging edges with the mouse, bad indexes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/header_bar.h"

namespace {

using widgets::HeaderBar;

class HeaderBarTest : public ui::testing::ScriptedTest {
 protected:
  // Judging by the width cases below, each entry gives text, width, minimum and maximum, with a
  // maximum of 0 meaning no upper limit. A section whose minimum equals its maximum, like the
  // first, cannot change width.
  void SetUp() override {
    // The comparison window's sections.
    bar.SetSections({{"Campos", 182, 182, 182, true},
                     {"Registro Origem", 201, 50, 0, true},
                     {"", 26, 26, 30, true},
                     {"Registro Novo", 201, 50, 0, true},
                     {"", 26, 26, 30, true},
                     {QString::fromUtf8("Registro que houve conflito"), 201, 50, 0, true}});
    bar.resize(900, bar.sizeHint().height());
  }

  // All section widths in order, for comparing a whole bar at once.
  std::vector<int> Widths() const {
    std::vector<int> w;
    for (int i = 0; i < bar.Count(); ++i) w.push_back(bar.At(i).width);
    return w;
  }

  HeaderBar bar{nullptr, QStringLiteral("cxHeader1")};
};

TEST_F(HeaderBarTest, NarrowsSectionsToOnePixelWhenTheMinimumGoesFirst) {
  QSignalSpy resized(&bar, &HeaderBar::SectionResized);
  bar.SetText(1, "Registro Existente");
  // The minimum is lowered first; otherwise the width of 1 would be held at the old minimum of 26.
  bar.SetMinWidth(4, 1);
  bar.SetWidth(4, 1);
  bar.SetMinWidth(5, 1);
  bar.SetWidth(5, 1);
  EXPECT_EQ(Widths(), (std::vector<int>{182, 201, 26, 201, 1, 1}));
  EXPECT_EQ(bar.At(1).text, "Registro Existente");
  // x is the sum of the earlier widths: 182+201+26+201+1 = 611, with a width of 1 and the bar's
  // full height.
  EXPECT_EQ(bar.SectionRect(5), QRect(182 + 201 + 26 + 201 + 1, 0, 1, bar.height()));
  EXPECT_EQ(bar.TotalWidth(), 612);
  // Only the two SetWidth calls changed a width, so SetText and the SetMinWidth calls emitted
  // nothing.
  EXPECT_EQ(resized.count(), 2);
  bar.grab();  // paints one-pixel sections without trouble
}

// One width check. min and max of -1 are left unset, and width -1 skips SetWidth.
struct WidthCase {
  const char* what;
  int section;
  int min;  // -1: leave
  int max;  // -1: leave
  int width;
  int expected_width;
  int expected_min;
  int expected_max;
};

TEST_F(HeaderBarTest, WidthsStayWithinLimits) {
  const WidthCase cases[] = {
      {"width below the minimum", 4, -1, -1, 1, 26, 26, 30},
      {"width above the maximum", 2, -1, -1, 40, 30, 26, 30},
      {"fixed section", 0, -1, -1, 300, 182, 182, 182},
      {"free maximum", 1, -1, -1, 5000, 5000, 50, 0},
      {"minimum above the width widens", 3, 250, -1, -1, 250, 250, 0},
      {"minimum above the maximum raises it", 2, 40, -1, -1, 40, 40, 40},
      {"maximum below the width narrows", 5, -1, 100, -1, 100, 50, 100},
      {"maximum below the minimum lowers it", 4, -1, 10, -1, 10, 10, 10},
      {"negative width", 1, -1, -1, -7, 50, 50, 0},
  };
  for (const WidthCase& c : cases) {
    // Rebuilds all sections, so each case starts from the same widths and limits.
    SetUp();
    if (c.min >= 0) bar.SetMinWidth(c.section, c.min);
    if (c.max >= 0) bar.SetMaxWidth(c.section, c.max);
    if (c.width != -1) bar.SetWidth(c.section, c.width);
    const HeaderBar::Section& s = bar.At(c.section);
    EXPECT_EQ(s.width, c.expected_width) << c.what;
    EXPECT_EQ(s.min_width, c.expected_min) << c.what;
    EXPECT_EQ(s.max_width, c.expected_max) << c.what;
  }
}

TEST_F(HeaderBarTest, DraggingAnEdgeResizesWithinLimits) {
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  const int y = bar.height() / 2;
  auto drag = [&](int from, int to) {
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(from, y));
    QTest::mouseMove(&bar, QPoint(to, y));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(to, y));
  };
  // 383 is 182+201, the right edge of section 1; dragging it by 30 gives 201+30 = 231.
  drag(383, 413);  // right edge of "Registro Origem"
  EXPECT_EQ(bar.At(1).width, 231);
  // right()+1 is the x of the edge after the section. The 59-pixel drag is held at the section's
  // maximum of 30.
  drag(bar.SectionRect(2).right() + 1, bar.SectionRect(2).right() + 60);
  EXPECT_EQ(bar.At(2).width, 30);
  drag(182, 100);  // the fixed section does not move
  EXPECT_EQ(bar.At(0).width, 182);
  bar.SetAllowResizing(false);
  // With resizing turned off, a drag on an otherwise resizable edge changes nothing.
  drag(bar.SectionRect(3).right() + 1, bar.SectionRect(3).right() + 40);
  EXPECT_EQ(bar.At(3).width, 201);
}

TEST_F(HeaderBarTest, DraggingPastANarrowedSectionReachesTheNextOne) {
  bar.SetMinWidth(4, 1);
  bar.SetWidth(4, 1);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  // Edges of sections 3 and 4 are one pixel apart; the later one wins.
  const int edge = bar.SectionRect(4).right() + 1;
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(edge, 5));
  // Press and release 20 pixels apart, with no move in between, widen section 4 from 1 to 21.
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(edge + 20, 5));
  EXPECT_EQ(bar.At(4).width, 21);
  EXPECT_EQ(bar.At(3).width, 201);
}

TEST_F(HeaderBarTest, UnknownSectionIsNamedInTheError) {
  try {
    // Index 6 equals the section count, so it is one past the last. The error names the bar and
    // the count, and no width changes.
    bar.SetWidth(6, 10);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Header bar 'cxHeader1' has no section 6 (it has 6)");
  }
  EXPECT_EQ(Widths(), (std::vector<int>{182, 201, 26, 201, 26, 201}));
}

}  // namespace
