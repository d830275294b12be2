/*
 * Tests the report layout engine through the Document it generates: how detail rows are paginated,
 * how memo bands grow, move and split across pages, how lines too tall for the body are clipped,
 * and how captions, headers and footers are printed. It also covers when BeforePrint runs and how
 * a broken report definition is rejected. Each test fills a TableSource, builds the list report on
 * it with buildListReport, optionally changes the definition, and then calls generate. Assertions
 * inspect each page's bands (Detail placements with row, top, height and offset) and text items in
 * millimetres. The body runs from 6.35 + kHeaderHeight down to 297 - 19.05 - kFooterHeight.
 */
#include "report_fixture.h"

#include "platform/ui/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace report_test;
using report::BandKind;
using report::Document;
using report::Page;

namespace {

// Row indices of the page's Detail bands, in the order the page lists its bands; header and footer
// bands are skipped.
std::vector<int> detailRows(const Page& page)
{
    std::vector<int> rows;
    for (const auto& band : page.bands) {
        if (band.kind == BandKind::Detail)
            rows.push_back(band.row);
    }
    return rows;
}

// Searches pages in order and returns the first Detail placement of `row`, which is the first
// piece of a split row, optionally reporting its page index. It throws instead of returning a
// dangling reference when the row was never placed, so the calling test fails with an error.
const report::Placement& detailOf(const Document& doc, int row, int* pageIndex = nullptr)
{
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const auto& band : doc.page(p).bands) {
            if (band.kind == BandKind::Detail && band.row == row) {
                if (pageIndex)
                    *pageIndex = p;
                return band;
            }
        }
    }
    throw std::logic_error("row not placed");
}

// Texts of one memo column on a page, top to bottom (memo lines sit in the description column).
QStringList descriptionLines(const Page& page)
{
    std::vector<const report::TextItem*> items;
    // Left edge of the description column; only texts whose left edge matches within 1e-6 count,
    // so texts in other columns are ignored.
    const double memoLeft = 6.35 + 70;
    for (const auto& t : page.texts) {
        // The vertical bounds keep only texts inside the body, so header or footer texts that
        // share the column's x are excluded.
        if (std::abs(t.rect.left() - memoLeft) < 1e-6 && t.rect.top() > 6.35 + kHeaderHeight - 1e-6
            && t.rect.bottom() < 297 - 19.05 - kFooterHeight + 1e-6)
            items.push_back(&t);
    }
    // Sorting by top gives reading order, whatever order the page's texts were emitted in.
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->rect.top() < b->rect.top(); });
    QStringList lines;
    for (auto* t : items)
        lines << t->text;
    return lines;
}

bool hasText(const Page& page, const QString& text)
{
    // Exact match on the whole text; a substring does not count.
    return std::any_of(page.texts.begin(), page.texts.end(), [&](const auto& t) { return t.text == text; });
}

}  // namespace

TEST(ReportLayout, PageCountFollowsRowCountAndEveryRowIsPlacedOnceInOrder)
{
    const int perPage = rowsPerPage();
    struct Case { int rows; int pages; };
    // The cases sit on the boundaries: zero rows still yields one page, exactly perPage rows fit
    // on one page, and one row more opens the next page.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{perPage, 1}, Case{perPage + 1, 2}, Case{3 * perPage, 3},
                         Case{3 * perPage + 1, 4}}) {
        SCOPED_TRACE(c.rows);
        TableSource source = makeSource();
        source.addPlainRows(c.rows);
        report::Report r;
        buildListReport(r, &source);
        const Document doc = r.generate();
        // ASSERT stops the case here, so the per-page loop never runs against the wrong page
        // count.
        ASSERT_EQ(doc.pageCount(), c.pages);

        std::vector<int> all;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const auto rows = detailRows(doc.page(p));
            EXPECT_LE(static_cast<int>(rows.size()), perPage);
            all.insert(all.end(), rows.begin(), rows.end());
            for (const auto& band : doc.page(p).bands) {
                if (band.kind == BandKind::Detail) {
                    // Every Detail band must lie wholly inside the body, with 1e-6 of slack for
                    // floating-point arithmetic in millimetres.
                    EXPECT_GE(band.top, 6.35 + kHeaderHeight - 1e-6);
                    EXPECT_LE(band.top + band.height, 297 - 19.05 - kFooterHeight + 1e-6);
                }
            }
        }
        std::vector<int> expected(static_cast<std::size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        // The concatenation must equal 0..rows-1, so a skipped, duplicated or reordered row fails
        // here.
        EXPECT_EQ(all, expected);
        if (c.rows > 0) {
            // Row index 0 is printed as "row 1".
            EXPECT_TRUE(hasText(doc.page(0), QStringLiteral("row 1")));
        }
    }
}

// Captions are printed in the session's language; the rows' values as given.
TEST(ReportLayout, CaptionsFollowTheSessionsLanguage)
{
    TableSource source = makeSource();
    source.addPlainRows(1);
    report::Report r;
    // The report is built once and regenerated per case, so the title reflects the catalogue
    // language set just before each generate call.
    buildListReport(r, &source);
    // Each catalogue language id is paired with the title text expected for it.
    const struct {
        int language;
        const char* title;
    } cases[] = {{3, "Accounting Posting Inconsistencies"},
                 {2, "Relación de Inconsistencias de Contabilización"},
                 {1, "Relação Inconsistências Contabilização"}};
    for (const auto& c : cases) {
        ui::SetCatalogueLanguage(c.language);
        const Document doc = r.generate();
        EXPECT_TRUE(hasText(doc.page(0), QString::fromUtf8(c.title))) << c.language;
        // The fixed company text is not taken from the catalogue, so it must read the same in
        // every language.
        EXPECT_TRUE(hasText(doc.page(0), QStringLiteral("Kovra - Sistemas Corporativos - RB"))) << "not a catalogue text";
    }
}

TEST(ReportLayout, LongMemoGrowsItsBandAndPushesTheRowToTheNextPage)
{
    const int perPage = rowsPerPage();
    TableSource source = makeSource();
    // The three free slots are fewer than the grown memo band needs.
    source.addPlainRows(perPage - 3);  // room for three plain rows is left on page 1
    const QString memo = words(200);
    source.add({QStringLiteral("900"), QStringLiteral("long"), memo});
    source.add({QStringLiteral("901"), QStringLiteral("after"), QString()});
    report::Report r;
    buildListReport(r, &source);
    const Document doc = r.generate();

    // Rows are zero-based, so the memo row's index equals the number of plain rows before it.
    const int longRow = perPage - 3;
    int page = -1;
    const auto& placed = detailOf(doc, longRow, &page);
    // The memo band is moved whole to page index 1 rather than split, and offset 0 marks it as the
    // band's first and only piece.
    EXPECT_EQ(page, 1) << "the grown band does not fit in what is left of page 1";
    EXPECT_EQ(placed.offset, 0.0);
    EXPECT_GT(placed.height, 3 * kDetailHeight);

    const QStringList lines = descriptionLines(doc.page(1));
    ASSERT_GT(lines.size(), 3);
    // Joining the printed lines with spaces must reproduce the memo, so wrapping may break only at
    // spaces and may drop or repeat no word.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), memo) << "every word printed once, in order";

    int afterPage = -1;
    const auto& after = detailOf(doc, longRow + 1, &afterPage);
    EXPECT_EQ(afterPage, 1);
    // The following row is placed directly under the grown band, not one standard detail height
    // after the band's top.
    EXPECT_NEAR(after.top, placed.top + placed.height, 1e-6) << "the next row starts below the grown band";
    // Page 0 keeps exactly the plain rows; none moves along with the memo row.
    EXPECT_EQ(detailRows(doc.page(0)).size(), static_cast<std::size_t>(perPage - 3));
}

TEST(ReportLayout, MemoTallerThanAPageIsSplitAtLineBoundaries)
{
    TableSource source = makeSource();
    source.addPlainRows(2);
    // 4000 words are far taller than one page's body, which forces a split.
    const QString memo = words(4000);
    source.add({QStringLiteral("7"), QStringLiteral("huge"), memo});
    source.add({QStringLiteral("8"), QStringLiteral("tail"), QString()});
    report::Report r;
    buildListReport(r, &source);
    const Document doc = r.generate();
    ASSERT_GT(doc.pageCount(), 3);

    // Pieces of the huge row follow each other with no gap, one per page from the second page on.
    double expectedOffset = 0;
    QStringList printed;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const auto& band : doc.page(p).bands) {
            if (band.kind != BandKind::Detail || band.row != 2)
                continue;
            EXPECT_NEAR(band.offset, expectedOffset, 1e-6) << "page " << p + 1;
            expectedOffset = band.offset + band.height;
        }
        for (const auto& t : doc.page(p).texts) {
            // Every text must lie within its clip rect, so a page break falls between memo lines
            // and never through one.
            EXPECT_TRUE(t.rect.top() >= t.clip.top() - 1e-6 && t.rect.bottom() <= t.clip.bottom() + 1e-6)
                << "line cut by a page break: " << t.text.toStdString();
        }
        // Page 0 is skipped because the huge row starts on page index 1.
        if (p > 0)
            printed << descriptionLines(doc.page(p));
    }
    // trimmed removes the outer spaces that join adds around empty entries.
    EXPECT_EQ(printed.join(QLatin1Char(' ')).trimmed(), memo);
    EXPECT_TRUE(hasText(doc.page(doc.pageCount() - 1), QStringLiteral("tail")));
    int firstPage = -1;
    detailOf(doc, 2, &firstPage);
    // A band taller than a page does not start in the space left on page 0.
    EXPECT_EQ(firstPage, 1) << "a band taller than a page starts on a fresh page";
}

// A memo line taller than the whole body can never fit; layout must clip it and still stop.
TEST(ReportLayout, LineTallerThanTheBodyIsClippedAndLayoutEnds)
{
    TableSource source = makeSource();
    source.add({QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("one two")});
    report::Report r;
    buildListReport(r, &source);
    // Leave 2 mm for rows: less than one line of the memo's font.
    r.pageHeader().setHeight(297 - 6.35 - 19.05 - kFooterHeight - 2);
    const Document doc = r.generate();
    // The upper bound catches layouts that keep opening pages without placing the row.
    EXPECT_GE(doc.pageCount(), 2);
    EXPECT_LE(doc.pageCount(), 6);
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const auto& band : doc.page(p).bands) {
            if (band.kind == BandKind::Detail) {
                // Each piece is clipped to the 2 mm body.
                EXPECT_LE(band.height, 2 + 1e-6);
            }
        }
    }
}

TEST(ReportLayout, HeaderAndFooterOnEveryPageWithItsPageNumber)
{
    TableSource source = makeSource();
    // Five rows beyond two full pages give exactly three pages.
    source.addPlainRows(2 * rowsPerPage() + 5);
    report::Report r;
    buildListReport(r, &source);
    // The rect is {left, top, width}; the PageCount variable prints the total page count in the
    // footer.
    r.pageFooter().addVariable(report::Variable::PageCount, {140, 2, 15}, {});
    const Document doc = r.generate();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        const Page& page = doc.page(p);
        EXPECT_TRUE(hasText(page, QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(hasText(page, QStringLiteral("Kovra - Sistemas Corporativos - RB")));
        EXPECT_TRUE(hasText(page, QStringLiteral("05/03/2024")));
        // The total page count, 3, must appear on every page, not only on the last.
        EXPECT_TRUE(hasText(page, QStringLiteral("3"))) << "page count";
        const auto number = std::find_if(page.texts.begin(), page.texts.end(),
                                         [](const auto& t) { return t.name == QLatin1String("pageNo"); });
        ASSERT_NE(number, page.texts.end());
        EXPECT_EQ(number->text, QString::number(p + 1));
        // The page number sits 2 mm below the footer band's top, and the footer band ends at the
        // bottom margin.
        EXPECT_NEAR(number->rect.top(), 297 - 19.05 - kFooterHeight + 2, 1e-6) << "footer sits on the bottom margin";
        const auto title = std::find_if(page.texts.begin(), page.texts.end(), [](const auto& t) {
            return t.text == QStringLiteral("Relação Inconsistências Contabilização");
        });
        ASSERT_NE(title, page.texts.end());
        // The title is 1 mm below the top margin and right-aligned at 6.35 + 197.
        EXPECT_NEAR(title->rect.top(), 6.35 + 1, 1e-6);
        EXPECT_NEAR(title->rect.right(), 6.35 + 197, 1e-6);
        EXPECT_EQ(page.rules.size(), 3u);
    }
}

TEST(ReportLayout, BeforePrintRunsBeforeAnyRowIsReadOnEveryGeneration)
{
    TableSource source = makeSource();
    source.addPlainRows(3);
    report::Report r;
    buildListReport(r, &source);
    int calls = 0;
    int readsSeen = -1;
    // The callback records how many rows the source had served when it ran; zero proves it ran
    // before any row was read.
    r.BeforePrint = [&] {
        ++calls;
        readsSeen = source.reads;
        r.setCaption(QStringLiteral("PPLBEMPRESA"), QStringLiteral("<Todas>"));
    };
    const Document doc = r.generate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readsSeen, 0);
    EXPECT_TRUE(hasText(doc.page(0), QStringLiteral("<Todas>")));

    // A replaced callback takes effect on the next generate, and each generate calls BeforePrint
    // once.
    r.BeforePrint = [&] { ++calls; r.setCaption(QStringLiteral("pplbEmpresa"), QStringLiteral("ACME")); };
    EXPECT_TRUE(hasText(r.generate().page(0), QStringLiteral("ACME")));
    EXPECT_EQ(calls, 2);
}

TEST(ReportLayout, DefinitionErrorsNameWhatIsWrong)
{
    struct Case {
        const char* what;
        std::function<void(report::Report&)> spoil;
        const char* message;
    };
    // The rects are {left, top, width}. The duplicate case renames a new footer label to "PageNo",
    // which clashes with the fixture's "pageNo" element, so duplicate detection also ignores case.
    const std::vector<Case> cases = {
        {"element without width", [](auto& r) { r.detail().addLabel("x", {0, 0, 0}); }, "label \"x\" in the detail band has no width"},
        {"beyond the right margin", [](auto& r) { r.pageHeader().addLabel("wide", {100, 0, 100}); }, "ends beyond the right margin"},
        {"below its band", [](auto& r) { r.pageFooter().addLabel("low", {0, 9, 10}); }, "starts below the bottom of its band"},
        {"duplicate names", [](auto& r) { r.pageFooter().addLabel("n", {0, 0, 10}).name = "PageNo"; }, "two elements are named \"PageNo\""},
        {"field outside detail", [](auto& r) { r.pageHeader().addField("CODIGO", {0, 0, 10}); }, "reads a column outside the detail band"},
        {"no room for rows", [](auto& r) { r.pageHeader().setHeight(280); }, "leave no room for detail rows"},
        {"negative margin", [](auto& r) { r.pageSetup().margins.left = -1; }, "a page margin is negative"},
        {"missing caption target", [](auto& r) { r.setCaption("pplbPeriodo", "x"); }, "no element named \"pplbPeriodo\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableSource source = makeSource();
        source.addPlainRows(1);
        report::Report r;
        buildListReport(r, &source);
        try {
            c.spoil(r);
            r.generate();
            // ADD_FAILURE rather than FAIL lets the remaining cases run. Only invalid_argument is
            // caught, so any other exception type fails the test.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // Only a substring of the message is required, so the full wording may add detail
            // around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
