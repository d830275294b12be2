#pragma once

// A laid-out report: every page as a list of drawing items in millimetres, with the texts already
// resolved (captions, row values, page numbers, print date). Painting reads nothing else, so every
// device shows the same pages.

#include "platform/report/report.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QTextLayout;
class QTextLine;
class QPainter;

namespace report {

class ShapedTexts;

enum class BandKind { PageHeader, Detail, PageFooter };

struct TextItem {
    QRectF rect;  // mm on the page; the text is drawn single-line from the rect's top
    QString text;
    Font font;
    Align align = Align::Left;
    QRectF clip;  // mm; nothing outside is drawn
    QString name; // the element's name, when it has one
};

struct RuleItem {
    double left = 0;
    double right = 0;
    double y = 0;
    double thickness = 0.25;
    QRectF clip;
};

// Where a band (or a piece of a detail band too tall for one page) landed.
struct Placement {
    BandKind kind = BandKind::Detail;
    int row = -1;          // detail only
    double top = 0;        // mm on the page
    double height = 0;     // mm used on this page
    double offset = 0;     // mm into the band where this piece starts (0 unless split)
};

struct Page {
    std::vector<Placement> bands;
    std::vector<TextItem> texts;
    std::vector<RuleItem> rules;
};

class Document {
public:
    Document(PageSetup setup, std::vector<Page> pages, QString documentName);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const;  // from 0; throws std::out_of_range
    const PageSetup& pageSetup() const { return setup_; }
    const QString& documentName() const { return documentName_; }

    // Paints page `index` with the painter's origin at the paper's top-left corner, scaled to the
    // painter's device resolution.
    void paintPage(QPainter& painter, int index) const;
    // Page `index` as a white image at `dpi` dots per inch (the preview and tests use this).
    QImage renderPage(int index, double dpi = 96.0) const;
    // All pages onto a printer or PDF writer; the device's page layout is set to the paper size
    // without margins (the report places its own margins). Throws std::runtime_error when the
    // device cannot be painted on.
    // `progress` (optional) hears of every page painted; false stops with Cancelled.
    void printTo(QPagedPaintDevice& device, const std::function<bool(int done, int total)>& progress = {}) const;

private:
    void paintPage(QPainter& painter, int index, ShapedTexts& shaped) const;

    PageSetup setup_;
    std::vector<Page> pages_;
    QString documentName_;
};

// Width in millimetres that `text` takes on one line in `font`, measured as the layout measures
// (so a field at least this wide shows the text whole).
double textWidth(const QString& text, const Font& font);

// Lays `layout`'s text out as one unwrapped line at the origin, as drawText does for a top-aligned
// single line; the painter and the PDF writer shape texts this way.
QTextLine layOutSingleLine(QTextLayout& layout);

// Writes a laid-out document to a PDF file (an existing file is replaced only on success, not when
// `progress` stops the run); returns the page count.
int writePdf(const Document& document, const QString& fileName,
             const std::function<bool(int done, int total)>& progress = {});
// The default system printer, or a PDF: `outputFileName` when given, else <temp folder>/<document
// name>.pdf when the system has no printer.
OutputResult printDocument(const Document& document, const QString& outputFileName = {},
                           const std::function<bool(int done, int total)>& progress = {});
QString temporaryPdfName(const QString& documentName);

// Lays the report out for its current rows; does not call BeforePrint.
Document layoutReport(const Report& report, const QDate& printDate);

// Part of a report laid out alone: rows [firstRow, firstRow + rowCount) (all when rowCount < 0),
// the first page numbered firstPageNumber, of pageCount pages (0: the pages laid out).
struct PageWindow {
    int firstRow = 0;
    int rowCount = -1;
    int firstPageNumber = 1;
    int pageCount = 0;
};
Document layoutReport(const Report& report, const QDate& printDate, const PageWindow& window);

// Rows on every page when the detail band has one height for every row (no memo in it), else 0.
// Then page i holds rows [i * n, (i + 1) * n) and a page can be laid out alone.
int fixedRowsPerPage(const Report& report);

}  // namespace report
