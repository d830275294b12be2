// Layout: turns bands and rows into pages of drawing items.
//
// Text is measured once, at a fixed reference resolution and without hinting, and memo lines are
// broken here; painting only places the lines it is given. Pagination therefore does not depend on
// the device the report ends up on.

#include "platform/report/document.h"
#include "platform/ui/catalogue.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <stdexcept>
#include <string>

namespace report {

// Converts to the same unhinted QFont that painting uses, so what is measured here is what is
// drawn.
QFont toQFont(const Font& font);  // painting.cpp

namespace {

constexpr double kEpsilon = 1e-6;
// Metrics are taken in pixels at 1200 dpi and converted with * 25.4 / 1200: 120 px of line spacing
// is 2.54 mm.
constexpr double kReferenceDpi = 1200.0;
constexpr double kMmPerInch = 25.4;

// Every validation failure surfaces as std::invalid_argument with the "report: " prefix.
[[noreturn]] void fail(const QString& message)
{
    throw std::invalid_argument(("report: " + message).toStdString());
}

// Names an element in error messages: its own name when set, otherwise its kind with its caption
// or column.
QString describe(const Element& element)
{
    if (!element.name.isEmpty())
        return "element \"" + element.name + "\"";
    switch (element.kind) {
    case ElementKind::Label: return "label \"" + element.caption + "\"";
    case ElementKind::DataField: return "field \"" + element.column + "\"";
    case ElementKind::Memo:
        return element.column.isEmpty() ? QStringLiteral("memo") : "memo \"" + element.column + "\"";
    case ElementKind::Rule: return QStringLiteral("rule");
    case ElementKind::SystemVariable: return QStringLiteral("system variable");
    }
    return QStringLiteral("element");
}

// Measures on a 1x1 image set to the reference resolution; only the device's dpi matters to the
// font metrics, so the results do not depend on the output device.
class Measurer {
public:
    Measurer() : device_(1, 1, QImage::Format_RGB32)
    {
        const int dotsPerMeter = static_cast<int>(std::lround(kReferenceDpi / kMmPerInch * 1000.0));
        device_.setDotsPerMeterX(dotsPerMeter);
        device_.setDotsPerMeterY(dotsPerMeter);
    }

    double lineHeight(const Font& font)
    {
        // Asked for every element of every row: a report has a handful of fonts, so a scan of
        // them beats building a key each time.
        for (const auto& [known, mm] : lineHeights_) {
            if (known.pointSize == font.pointSize && known.bold == font.bold && known.italic == font.italic
                && known.family == font.family)
                return mm;
        }
        // lineSpacing includes the font's leading; it is the step between stacked memo lines.
        const double mm = QFontMetricsF(toQFont(font), &device_).lineSpacing() * kMmPerInch / kReferenceDpi;
        lineHeights_.emplace_back(font, mm);
        return mm;
    }

    double textWidth(const QString& text, const Font& font)
    {
        return QFontMetricsF(toQFont(font), &device_).horizontalAdvance(text) * kMmPerInch / kReferenceDpi;
    }

    // Lines of `text` wrapped to `width` mm: at word boundaries, inside a word only when the word
    // alone is wider than the memo. Explicit line breaks are kept.
    QStringList wrap(const QString& text, const Font& font, double width)
    {
        QStringList lines;
        // Empty text yields no lines, so an empty memo adds no items and needs no height.
        if (text.isEmpty())
            return lines;
        QString prepared = text;
        // CRLF is collapsed first so it becomes one break, not two; then lone CRs are converted;
        // then every newline becomes LineSeparator, which QTextLayout takes as a forced line
        // break.
        prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        prepared.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);

        QTextLayout layout(prepared, toQFont(font), &device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        // The memo width in reference pixels: 50 mm is 50 * 1200 / 25.4, about 2362 px.
        const double widthPx = width * kReferenceDpi / kMmPerInch;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            QString piece = prepared.mid(line.textStart(), line.textLength());
            // Each line's text range keeps its trailing blanks and break character. They are
            // chopped so they do not shift right- or centre-aligned text, and so the painter's
            // shaped-text path, which refuses line separators, can draw the piece. A blank line
            // stays as an empty piece and still takes a line height.
            while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
        return lines;
    }

private:
    QImage device_;
    std::vector<std::pair<Font, double>> lineHeights_;
};

// A band's items in band coordinates (mm from the band's top, x already on the page).
struct BandLayout {
    std::vector<TextItem> texts;
    std::vector<RuleItem> rules;
    // Starts at the band's design height; only growing memos raise it.
    double height = 0;
};

struct Context {
    const Report& report;
    Measurer& measurer;
    QString printDate;
    // Set only while headers and footers are laid out; detail rows see 0 for both page number and
    // page count.
    int pageNumber = 0;
    int pageCount = 0;
};

QString variableText(const Context& context, Variable variable)
{
    switch (variable) {
    case Variable::PageNumber: return QString::number(context.pageNumber);
    case Variable::PageCount: return QString::number(context.pageCount);
    case Variable::PrintDate: return context.printDate;
    }
    return {};
}

BandLayout layoutBand(const Band& band, Context& context, int row, bool grows)
{
    BandLayout out;
    out.height = band.height();
    // x is moved onto the page by the left margin here; y stays band-relative until place shifts
    // it.
    const double x0 = context.report.pageSetup().margins.left;
    const RowSource* source = context.report.rowSource();
    for (const Element& element : band.elements()) {
        const Place& place = element.place;
        if (element.kind == ElementKind::Rule) {
            // A rule runs along its top edge, from left to left + width; its height is not used.
            out.rules.push_back({x0 + place.left, x0 + place.left + place.width, place.top, element.thickness, {}});
            continue;
        }
        const double lineHeight = context.measurer.lineHeight(element.font);
        if (element.kind == ElementKind::Memo) {
            // source is dereferenced only for elements that read a row. validate keeps those in
            // the detail band, and that band is laid out only when rowCount came from a non-null
            // source.
            const QString text = element.column.isEmpty() ? ui::Tr(element.caption) : source->value(row, element.column);
            const QStringList lines = context.measurer.wrap(text, element.font, place.width);
            for (int i = 0; i < lines.size(); ++i) {
                out.texts.push_back({QRectF(x0 + place.left, place.top + i * lineHeight, place.width, lineHeight),
                                     lines[i], element.font, element.align, {}, element.name});
            }
            const double needed = lines.size() * lineHeight;
            // Growing keeps the designed gap below the memo. Example: a 10 mm band with a memo at
            // top 2 and height 5 leaves a gap of 3; four 4 mm lines need 16, so the band becomes 2
            // + 16 + 3 = 21 mm. Header and footer memos never grow and are clipped to their band.
            if (grows && needed > place.height) {
                const double gapBelow = std::max(0.0, band.height() - place.top - place.height);
                out.height = std::max(out.height, place.top + needed + gapBelow);
            }
            continue;
        }
        QString text;
        switch (element.kind) {
        case ElementKind::Label: text = ui::Tr(element.caption); break;
        case ElementKind::DataField: text = source->value(row, element.column); break;
        case ElementKind::SystemVariable: text = variableText(context, element.variable); break;
        default: break;
        }
        // Height 0 means one line of the element's font.
        const double height = place.height > 0 ? place.height : lineHeight;
        out.texts.push_back({QRectF(x0 + place.left, place.top, place.width, height), text, element.font,
                             element.align, {}, element.name});
    }
    return out;
}

// Copies the part [offset, offset + height) of a band onto a page at `top`, clipped to that strip.
void place(Page& page, const BandLayout& band, const Placement& where, double paperWidth)
{
    page.bands.push_back(where);
    // shift maps band y to page y; the clip is a full-width strip over the piece.
    const double shift = where.top - where.offset;
    const QRectF clip(0, where.top, paperWidth, where.height);
    for (const TextItem& item : band.texts) {
        // A text that overlaps the piece at all is kept, so a line cut by a split shows its part
        // on each page, clipped.
        if (item.rect.bottom() <= where.offset + kEpsilon || item.rect.top() >= where.offset + where.height - kEpsilon)
            continue;
        TextItem moved = item;
        moved.rect.translate(0, shift);
        moved.clip = clip;
        page.texts.push_back(std::move(moved));
    }
    for (const RuleItem& rule : band.rules) {
        // Rules on the piece's edges are kept, and their clip grows by the thickness so a rule
        // lying on an edge is not halved.
        if (rule.y < where.offset - kEpsilon || rule.y > where.offset + where.height + kEpsilon)
            continue;
        RuleItem moved = rule;
        moved.y += shift;
        moved.clip = clip.adjusted(0, -rule.thickness, 0, rule.thickness);
        page.rules.push_back(moved);
    }
}

// Where to end a piece of a band that starts at `offset` and may use `room` mm: as low as possible
// without cutting through a line of text; through one only when a single line is taller than the
// room (then it is clipped, and the next piece goes on).
double chooseCut(const BandLayout& band, double offset, double room)
{
    double cut = offset + room;
    // Repeats until stable, because moving the cut up to one line's top can land it inside another
    // line. Example: the room ends at 30 and a line spans 28 to 32, so the cut goes to 28; a line
    // spanning 27 to 29.5 then moves it to 27.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TextItem& item : band.texts) {
            if (item.rect.top() < cut - kEpsilon && item.rect.bottom() > cut + kEpsilon) {
                cut = item.rect.top();
                moved = true;
            }
        }
    }
    // If lines pushed the cut back to the piece's start, no progress would be made, so the cut
    // goes at the full room, through the line.
    return cut > offset + kEpsilon ? cut : offset + room;
}

void validateBand(const Band& band, const QString& bandName, const PageSetup& setup, bool hasRows,
                  QSet<QString>& names)
{
    // Written with ! so that a NaN height fails too.
    if (!(band.height() >= 0))
        fail(bandName + " has a negative height");
    const double usableWidth = setup.paperWidth - setup.margins.left - setup.margins.right;
    for (const Element& element : band.elements()) {
        const Place& p = element.place;
        if (!(p.width > 0))
            fail(describe(element) + " in the " + bandName + " has no width");
        if (p.left < 0 || p.top < 0 || p.height < 0)
            fail(describe(element) + " in the " + bandName + " has a negative position or height");
        // A detail memo may start at or below the band's bottom because it grows the band to fit.
        const bool growsBand = hasRows && element.kind == ElementKind::Memo;
        if (p.top >= band.height() - kEpsilon && !growsBand)
            fail(describe(element) + " in the " + bandName + " starts below the bottom of its band");
        if (p.left + p.width > usableWidth + kEpsilon)
            fail(describe(element) + " in the " + bandName + " ends beyond the right margin");
        if (!(element.font.pointSize > 0) && element.kind != ElementKind::Rule)
            fail(describe(element) + " in the " + bandName + " has no font size");
        const bool readsRow = element.kind == ElementKind::DataField
                              || (element.kind == ElementKind::Memo && !element.column.isEmpty());
        if (readsRow && !hasRows)
            fail(describe(element) + " reads a column outside the detail band");
        if (element.kind == ElementKind::DataField && element.column.isEmpty())
            fail("a data field in the " + bandName + " names no column");
        // Names are unique regardless of case across all three bands, since the same set is passed
        // to each.
        if (!element.name.isEmpty()) {
            if (names.contains(element.name.toLower()))
                fail("two elements are named \"" + element.name + "\"");
            names.insert(element.name.toLower());
        }
    }
}

void validate(const Report& report)
{
    const PageSetup& setup = report.pageSetup();
    const Margins& m = setup.margins;
    if (!(setup.paperWidth > 0) || !(setup.paperHeight > 0))
        fail("the paper has no size");
    if (m.top < 0 || m.left < 0 || m.right < 0 || m.bottom < 0)
        fail("a page margin is negative");
    if (m.left + m.right >= setup.paperWidth)
        fail("the left and right margins leave no width on the paper");
    QSet<QString> names;
    validateBand(report.pageHeader(), QStringLiteral("page header"), setup, false, names);
    validateBand(report.detail(), QStringLiteral("detail band"), setup, true, names);
    validateBand(report.pageFooter(), QStringLiteral("page footer"), setup, false, names);
    // Checked after the report's own rules, which need no application; measuring fonts does need
    // one.
    if (!QGuiApplication::instance())
        throw std::logic_error("report: a QGuiApplication must exist before a report is laid out");
}

}  // namespace

Document layoutReport(const Report& report, const QDate& printDate)
{
    return layoutReport(report, printDate, PageWindow{});
}

int fixedRowsPerPage(const Report& report)
{
    // A memo makes row heights depend on the text, so no fixed count exists.
    for (const Element& element : report.detail().elements()) {
        if (element.kind == ElementKind::Memo)
            return 0;
    }
    const PageSetup& setup = report.pageSetup();
    const double bodyTop = setup.margins.top + report.pageHeader().height();
    const double bodyBottom = setup.paperHeight - setup.margins.bottom - report.pageFooter().height();
    const double height = report.detail().height();
    if (!(height > 0))
        return 0;
    // The same arithmetic as the layout's, so the pages agree row for row.
    int rows = 0;
    // Example: a body from 30 to 270 mm with rows 12 mm high gives 20 rows; kEpsilon lets the last
    // row fit exactly despite rounding.
    for (double y = bodyTop; height <= bodyBottom - y + kEpsilon; y += height)
        ++rows;
    return rows;
}

Document layoutReport(const Report& report, const QDate& printDate, const PageWindow& window)
{
    validate(report);
    const PageSetup& setup = report.pageSetup();
    const double bodyTop = setup.margins.top + report.pageHeader().height();
    const double bodyBottom = setup.paperHeight - setup.margins.bottom - report.pageFooter().height();
    if (bodyBottom - bodyTop <= kEpsilon)
        fail("the page header and footer leave no room for detail rows");

    Measurer measurer;
    Context context{report, measurer, printDate.toString(QStringLiteral("dd/MM/yyyy")), 0, 0};

    // Starts with one page so that a report with no rows still gets a header and a footer.
    std::vector<Page> pages(1);
    double y = bodyTop;
    bool pageHasRows = false;
    auto newPage = [&] {
        pages.emplace_back();
        y = bodyTop;
        pageHasRows = false;
    };

    const RowSource* source = report.rowSource();
    const int allRows = source ? source->rowCount() : 0;
    const int firstRow = std::clamp(window.firstRow, 0, allRows);
    // rows is an end index, not a count: 100 rows with firstRow 40 and rowCount 25 give rows 40 to
    // 64, and a rowCount past the end stops at 100.
    const int rows = window.rowCount < 0 ? allRows : std::min(allRows, firstRow + window.rowCount);
    constexpr int kProgressEvery = 256;
    for (int row = firstRow; row < rows; ++row) {
        // Asked at the window's first row and every 256 rows after, counted within the window;
        // false cancels.
        if (report.Progress && (row - firstRow) % kProgressEvery == 0
            && !report.Progress(Phase::Layout, row - firstRow, rows - firstRow))
            throw Cancelled();
        const BandLayout band = layoutBand(report.detail(), context, row, true);
        // A zero-height row takes no space and places nothing.
        if (band.height <= 0)
            continue;
        // A new page opens only when this one already has rows, so a row taller than an empty page
        // goes to the split below instead of opening empty pages.
        if (band.height > bodyBottom - y + kEpsilon && pageHasRows)
            newPage();
        if (band.height <= bodyBottom - y + kEpsilon) {
            place(pages.back(), band, {BandKind::Detail, row, y, band.height, 0}, setup.paperWidth);
            y += band.height;
            pageHasRows = true;
            continue;
        }
        // Taller than a whole page: split it, page after page.
        for (double offset = 0;;) {
            // A split always starts at the body's top, since the page was just opened or held no
            // rows. Each piece advances because the room is the body height, checked above
            // kEpsilon. min keeps the last piece from running past the band.
            const double cut = std::min(chooseCut(band, offset, bodyBottom - y), band.height);
            place(pages.back(), band, {BandKind::Detail, row, y, cut - offset, offset}, setup.paperWidth);
            y += cut - offset;
            pageHasRows = true;
            offset = cut;
            if (offset >= band.height - kEpsilon)
                break;
            newPage();
        }
    }

    if (report.Progress && !report.Progress(Phase::Layout, rows - firstRow, rows - firstRow))
        throw Cancelled();
    // A window laid out alone can carry the whole report's page count, so "page N of M" stays
    // true.
    context.pageCount = window.pageCount > 0 ? window.pageCount : static_cast<int>(pages.size());
    // The footer sits right under the body and ends at the bottom margin.
    const double footerTop = bodyBottom;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        context.pageNumber = window.firstPageNumber + static_cast<int>(i);
        // Headers and footers are laid out once per page because their system variables change
        // from page to page; they never grow.
        const BandLayout header = layoutBand(report.pageHeader(), context, -1, false);
        const BandLayout footer = layoutBand(report.pageFooter(), context, -1, false);
        place(pages[i], header, {BandKind::PageHeader, -1, setup.margins.top, header.height, 0}, setup.paperWidth);
        place(pages[i], footer, {BandKind::PageFooter, -1, footerTop, footer.height, 0}, setup.paperWidth);
    }
    return Document(setup, std::move(pages), report.documentName());
}

double textWidth(const QString& text, const Font& font)
{
    // A fresh Measurer for each call: the same resolution as layout, without its line-height
    // cache.
    Measurer measurer;
    return measurer.textWidth(text, font);
}

}  // namespace report
