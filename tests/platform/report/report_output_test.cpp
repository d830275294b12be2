/*
 * Tests the report's outputs: PDF export, the PDF as read back by poppler's pdftotext and
 * pdftoppm, the choice of print destination, errors that leave an earlier file intact, page
 * images, the print preview, and progress reporting with cancellation. The ReportOutput fixture
 * builds a three-page list report in a temporary directory. Its BeforePrint callback counts its
 * runs and sets the company caption, so tests can check that each output lays the report out
 * exactly once. Each output call returns a page count or an OutputResult, and tests compare these
 * with the files actually written.
 */
#include "report_fixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace report_test;

namespace {

// Returns an empty array when the file cannot be opened; callers then fail on the startsWith or
// equality checks.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int pdfPageCount(const QByteArray& pdf)
{
    // Counts page objects; the negative lookahead stops /Pages tree nodes from matching. Latin-1
    // maps each byte to one character, so binary streams cannot break the conversion.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// Dark pixels in a band of the image given in millimetres from the top.
int inkBetween(const QImage& image, double fromMm, double toMm, double dpi)
{
    // Millimetres become pixel rows via /25.4 * dpi; for example, 6.35 mm at 72 dpi is row 18.
    // Only the end is clamped to the image height.
    const int y0 = static_cast<int>(fromMm / 25.4 * dpi);
    const int y1 = std::min(image.height(), static_cast<int>(toMm / 25.4 * dpi));
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as ink when its gray value is below 128.
            if (qGray(image.pixel(x, y)) < 128)
                ++ink;
        }
    }
    return ink;
}

class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Two full pages plus one row make three pages, the last holding a single row.
        source.addPlainRows(2 * rowsPerPage() + 1);
        buildListReport(report, &source);
        report.BeforePrint = [this] {
            ++beforePrint;
            report.setCaption(QStringLiteral("pplbEmpresa"), QStringLiteral("EMPRESA DEMO"));
        };
    }

    QTemporaryDir dir;
    TableSource source = makeSource();
    report::Report report;
    int beforePrint = 0;
};

}  // namespace

TEST_F(ReportOutput, PdfFileHoldsEveryPage)
{
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    // exportPdf returns the number of pages written.
    EXPECT_EQ(report.exportPdf(path), 3);
    EXPECT_EQ(beforePrint, 1);
    const QByteArray pdf = readAll(path);
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "not a PDF: " << path.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 3);
}

// The PDF read back by another program: its text as written (accents included) and its pages as
// the painter draws them.
TEST_F(ReportOutput, PdfReadsBackWithItsTextsAndLooksAsPainted)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler's pdftotext and pdftoppm are not installed";
    // Added after SetUp, this row lands on page 3 beside the single remaining row, and its
    // accented text tests encoding.
    source.add({QStringLiteral("77"), QStringLiteral("Ação fiscal"), words(40)});
    const QString path = dir.filePath(QStringLiteral("lido.pdf"));
    ASSERT_EQ(report.exportPdf(path), 3);
    // A separate generate gives the Document whose painted pages are compared with poppler's
    // rendering.
    const report::Document doc = report.generate();

    // Runs the program with a 60 s limit. Failures are reported with EXPECT, and whatever stdout
    // holds is still returned.
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess process;
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    // "-f 1 -l 1 … -" extracts only page 1's text to stdout.
    const QString first = QString::fromUtf8(run(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-l"), QStringLiteral("1"), path,
                                                            QStringLiteral("-")}));
    for (const char* text : {"Relação Inconsistências Contabilização", "Empresa:", "EMPRESA DEMO", "Código",
                             "Descrição", "row 1", "row 2", "Kovra - Sistemas Corporativos - RB", "Emissão:"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.toStdString();
    // Without -l, extraction runs from page 3 to the end.
    const QString last = QString::fromUtf8(run(pdftotext, {QStringLiteral("-f"), QStringLiteral("3"), path,
                                                           QStringLiteral("-")}));
    EXPECT_TRUE(last.contains(QString::fromUtf8("Ação fiscal"))) << last.toStdString();
    // The memo made by words(40) begins with these words.
    EXPECT_TRUE(last.contains(QStringLiteral("w0 w1 w2"))) << last.toStdString();

    // Every page drawn by poppler against the painter's image: ink on the same lines (give or take antialiasing) and about as
    // much of it. (The painter at a screen's resolution spaces glyphs a little wider than the layout
    // measured them, so pixels are not compared one by one.)
    const double dpi = 100;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        const QString prefix = dir.filePath(QStringLiteral("pagina%1").arg(p + 1));
        // With -gray and -singlefile, the page is written as prefix.pgm, with no page suffix in
        // the name.
        run(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-f"),
                       QString::number(p + 1), QStringLiteral("-l"), QString::number(p + 1),
                       QStringLiteral("-singlefile"), path, prefix});
        const QImage read(prefix + QStringLiteral(".pgm"));
        const QImage painted = doc.renderPage(p, dpi);
        // The two round the paper's size to pixels each its own way.
        ASSERT_LE(std::abs(read.width() - painted.width()), 1);
        ASSERT_LE(std::abs(read.height() - painted.height()), 1);
        const int width = std::min(read.width(), painted.width()), height = std::min(read.height(), painted.height());
        const auto inkedLines = [&](const QImage& image, int* ink) {
            std::vector<bool> lines(static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        lines[static_cast<std::size_t>(y)] = true;
                        ++*ink;
                    }
            return lines;
        };
        int readInk = 0, paintedInk = 0;
        const std::vector<bool> readLines = inkedLines(read, &readInk), paintedLines = inkedLines(painted, &paintedInk);
        // The painted page must carry real ink, so the ink comparison cannot pass on two blank
        // images.
        ASSERT_GT(paintedInk, 500);
        // Total ink must agree within one eighth of the painted amount.
        EXPECT_NEAR(readInk, paintedInk, paintedInk / 8);
        // True when any pixel row within two rows of y is inked, which absorbs antialiasing and
        // rounding.
        const auto near = [&](const std::vector<bool>& lines, int y) {
            for (int v = std::max(0, y - 2); v <= std::min(height - 1, y + 2); ++v)
                if (lines[static_cast<std::size_t>(v)])
                    return true;
            return false;
        };
        // Checked both ways: poppler must add no ink where the painter drew none, and must not
        // miss any inked row.
        for (int y = 0; y < height; ++y) {
            EXPECT_TRUE(!readLines[static_cast<std::size_t>(y)] || near(paintedLines, y)) << "stray ink at pixel row " << y;
            EXPECT_TRUE(!paintedLines[static_cast<std::size_t>(y)] || near(readLines, y)) << "no ink at pixel row " << y;
        }
    }
}

TEST_F(ReportOutput, OutputFileNameSendsPrintToPdf)
{
    const QString path = dir.filePath(QStringLiteral("saida.pdf"));
    // A set output file name makes print write a PDF to that path instead of printing.
    report.setOutputFileName(path);
    const report::OutputResult result = report.print();
    EXPECT_EQ(result.destination, report::Destination::PdfFile);
    EXPECT_EQ(result.fileName, path);
    EXPECT_EQ(result.pageCount, 3);
    EXPECT_EQ(beforePrint, 1);
    EXPECT_EQ(pdfPageCount(readAll(path)), 3);
}

TEST_F(ReportOutput, WithoutPrintersPrintWritesPdfInTheTemporaryFolder)
{
    // The fallback is only reachable when no printer is installed.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR is pointed at the test directory, so the fallback PDF lands there; it is restored
    // before any assertion can stop the test.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const report::OutputResult result = report.print();
    qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(result.destination, report::Destination::PdfFile);
    EXPECT_EQ(result.fileName, dir.filePath(QStringLiteral("Lista.pdf")));
    EXPECT_TRUE(readAll(result.fileName).startsWith("%PDF"));
}

TEST_F(ReportOutput, UnwritablePdfIsAnErrorThatNamesTheFileAndKeepsTheOldOne)
{
    // The folders do not exist, so writing must fail with a runtime_error that names the full
    // path.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.pdf"));
    try {
        report.exportPdf(missing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing.toStdString()), std::string::npos) << e.what();
    }

    // A report that fails to lay out leaves an earlier PDF untouched.
    const QString path = dir.filePath(QStringLiteral("keep.pdf"));
    ASSERT_EQ(report.exportPdf(path), 3);
    const QByteArray before = readAll(path);
    // A 290 mm header leaves no body, so layout throws invalid_argument, and the file from the
    // previous export must come through byte for byte.
    report.pageHeader().setHeight(290);
    EXPECT_THROW(report.exportPdf(path), std::invalid_argument);
    EXPECT_EQ(readAll(path), before);
}

TEST_F(ReportOutput, PageImageShowsHeaderAndFooterAndRowsOnlyWhereTheyAre)
{
    const report::Document doc = report.generate();
    const double dpi = 72;
    const QImage last = doc.renderPage(2, dpi);
    // 210 mm at 72 dpi is 595.28 pixels, rounded to 595.
    EXPECT_EQ(last.width(), static_cast<int>(std::lround(210 / 25.4 * dpi)));
    EXPECT_GT(inkBetween(last, 6.35, 6.35 + kHeaderHeight, dpi), 100) << "header";
    EXPECT_GT(inkBetween(last, 297 - 19.05 - kFooterHeight, 297 - 19.05, dpi), 50) << "footer";
    // The last page holds one row; the rest of its body is blank, and so are the margins.
    const double bodyTop = 6.35 + kHeaderHeight;
    EXPECT_GT(inkBetween(last, bodyTop, bodyTop + kDetailHeight, dpi), 0);
    // Starting 1 mm below the single row's slot, the rest of the body holds no ink.
    EXPECT_EQ(inkBetween(last, bodyTop + kDetailHeight + 1, bodyTop + kBodyHeight, dpi), 0);
    // The top 6 mm and the bottom 19 mm fall within the margins, just inside the 6.35 and 19.05
    // bounds.
    EXPECT_EQ(inkBetween(last, 0, 6.0, dpi), 0);
    EXPECT_EQ(inkBetween(last, 297 - 19.0, 297, dpi), 0);

    // Three pages make valid indices 0 to 2, so index 3 throws.
    EXPECT_THROW(doc.renderPage(3), std::out_of_range);
}

TEST_F(ReportOutput, PreviewPaintsTheSamePagesWithoutBeingShown)
{
    std::vector<std::exception_ptr> errors;
    // The preview lays the report out once when created, and errors raised while painting go to
    // the callback.
    auto preview = report.createPreview(nullptr, [&](std::exception_ptr e) { errors.push_back(e); });
    EXPECT_EQ(beforePrint, 1);
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    // updatePreview forces painting without showing the dialog, and reuses the stored document
    // instead of running BeforePrint again.
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), 3);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(beforePrint, 1) << "the preview paints the document it was made with";
}

TEST_F(ReportOutput, ProgressHearsRowsThenPagesAndCancellingKeepsTheOldFile)
{
    const QString path = dir.filePath(QStringLiteral("progresso.pdf"));
    std::vector<std::tuple<report::Phase, int, int>> heard;
    // Returning true lets the work continue.
    report.Progress = [&](report::Phase phase, int done, int total) {
        heard.emplace_back(phase, done, total);
        return true;
    };
    ASSERT_EQ(report.exportPdf(path), 3);
    const int rows = source.rowCount();
    ASSERT_FALSE(heard.empty());
    // Layout reports 0 of all rows first and ends at rows of rows; Output then reports pages 1 to
    // 3 of 3.
    EXPECT_EQ(heard.front(), std::make_tuple(report::Phase::Layout, 0, rows));
    const auto pages = std::vector<std::tuple<report::Phase, int, int>>(heard.end() - 3, heard.end());
    EXPECT_EQ(pages, (std::vector<std::tuple<report::Phase, int, int>>{
                         {report::Phase::Output, 1, 3}, {report::Phase::Output, 2, 3}, {report::Phase::Output, 3, 3}}));
    EXPECT_EQ(heard[heard.size() - 4], std::make_tuple(report::Phase::Layout, rows, rows));

    const QByteArray before = readAll(path);
    // Cancellation is tried at two points, at the very start of layout and on reaching page 2 of
    // output; both must leave the earlier file unchanged.
    for (const auto& [phase, stopAt] : {std::pair{report::Phase::Layout, 0}, std::pair{report::Phase::Output, 2}}) {
        // C++17 lambdas cannot capture structured bindings, hence the init-captures.
        report.Progress = [phase = phase, stopAt = stopAt](report::Phase p, int done, int) {
            return !(p == phase && done >= stopAt);
        };
        EXPECT_THROW(report.exportPdf(path), report::Cancelled);
        EXPECT_EQ(readAll(path), before);
    }
}
