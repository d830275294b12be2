// Painting of laid-out pages: one routine for images, preview, printer and PDF.

#include "platform/report/document.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QPen>
#include <QPrinter>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace report {

QTextLine layOutSingleLine(QTextLayout& layout)
{
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

constexpr double kMmPerInch = 25.4;

QFont toQFont(const Font& font)
{
    QFont qfont(font.family);
    qfont.setPointSizeF(font.pointSize);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    // Unhinted glyphs measure the same at every resolution, so lines broken at layout fit on paper.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

namespace {

Qt::Alignment toQt(Align align)
{
    switch (align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QRectF scaled(const QRectF& mm, double sx, double sy)
{
    return {mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy};
}

}  // namespace

Document::Document(PageSetup setup, std::vector<Page> pages, QString documentName)
    : setup_(setup), pages_(std::move(pages)), documentName_(std::move(documentName))
{
}

const Page& Document::page(int index) const
{
    if (index < 0 || index >= pageCount()) {
        throw std::out_of_range("report: page " + std::to_string(index + 1) + " asked of a document with "
                                + std::to_string(pageCount()) + " page(s)");
    }
    return pages_[static_cast<std::size_t>(index)];
}

// Shaped texts of one painting device, kept across pages: a list repeats its values (codes,
// "Sim"/"Não", dates) on every page, and shaping each one again cost most of a PDF's time.
// The glyphs are those drawText itself lays out for a single top-aligned line, so the
// pages are the same; drawing them skips the layout of every call.
class ShapedTexts {
public:
    explicit ShapedTexts(QPaintDevice* device) : device_(device) {}

    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;   // device units, as drawText aligns
        double height = 0;  // the line's height; drawText clips a line taller than its box
    };

    void setFont(const QFont& font, const Font& key)
    {
        font_ = font;
        const QString name = key.family + QLatin1Char('|') + QString::number(key.pointSize, 'g', 17)
            + QLatin1Char(key.bold ? 'b' : '-') + QLatin1Char(key.italic ? 'i' : '-');
        auto it = fontIndex_.constFind(name);
        if (it == fontIndex_.cend()) {
            it = fontIndex_.insert(name, static_cast<int>(byFont_.size()));
            byFont_.emplace_back();
        }
        current_ = &byFont_[static_cast<std::size_t>(*it)];
    }

    // Null for a text drawText treats specially (line breaks, tabs and other controls).
    const Shaped* shape(const QString& text)
    {
        auto found = current_->constFind(text);
        if (found != current_->cend())
            return &*found;
        for (const QChar c : text) {
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                || c.unicode() == 0x7f)
                return nullptr;
        }
        if (++count_ > kMaxTexts) {  // a bound on memory: mostly unique texts start over
            for (auto& texts : byFont_)
                texts.clear();
            count_ = 1;
        }
        QTextLayout layout(text, font_, device_);
        const QTextLine line = layOutSingleLine(layout);
        Shaped shaped;
        shaped.width = line.naturalTextWidth();
        shaped.height = line.height();
        shaped.runs = layout.glyphRuns();
        return &*current_->insert(text, std::move(shaped));
    }

private:
    static constexpr int kMaxTexts = 200000;
    QPaintDevice* device_;
    QFont font_;
    QHash<QString, int> fontIndex_;
    std::vector<QHash<QString, Shaped>> byFont_;
    QHash<QString, Shaped>* current_ = nullptr;
    int count_ = 0;
};

void Document::paintPage(QPainter& painter, int index) const
{
    ShapedTexts shaped(painter.device());
    paintPage(painter, index, shaped);
}

void Document::paintPage(QPainter& painter, int index, ShapedTexts& shapedTexts) const
{
    const Page& p = page(index);
    QPaintDevice* device = painter.device();
    const double sx = device->logicalDpiX() / kMmPerInch;
    const double sy = device->logicalDpiY() / kMmPerInch;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const RuleItem& rule : p.rules) {
        painter.save();
        if (!rule.clip.isEmpty())
            painter.setClipRect(scaled(rule.clip, sx, sy));
        QPen pen(Qt::black);
        pen.setWidthF(std::max(rule.thickness * sy, 1.0));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(rule.left * sx, rule.y * sy), QPointF(rule.right * sx, rule.y * sy));
        painter.restore();
    }
    painter.setPen(Qt::black);
    // The font is set once for a run of texts in the same font (a font change costs a lookup,
    // and a PDF writes it out).
    const Font* current = nullptr;
    const int flags = Qt::AlignTop | Qt::TextSingleLine;
    for (const TextItem& item : p.texts) {
        if (item.text.isEmpty())
            continue;
        if (current == nullptr || current->family != item.font.family || current->pointSize != item.font.pointSize
            || current->bold != item.font.bold || current->italic != item.font.italic) {
            painter.setFont(toQFont(item.font));
            shapedTexts.setFont(painter.font(), item.font);
            current = &item.font;
        }
        const QRectF rect = scaled(item.rect, sx, sy);
        // A clip per text is costly on a PDF: only a text that may leave its box gets one.
        const QRectF box = item.clip.isEmpty() ? rect : rect.intersected(scaled(item.clip, sx, sy));
        const ShapedTexts::Shaped* text = box == rect ? shapedTexts.shape(item.text) : nullptr;
        if (text != nullptr && text->width <= rect.width() && text->height <= rect.height()) {
            double x = rect.x();
            if (item.align == Align::Right)
                x += rect.width() - text->width;
            else if (item.align == Align::Center)
                x += (rect.width() - text->width) / 2;
            for (const QGlyphRun& run : text->runs)
                painter.drawGlyphRun(QPointF(x, rect.y()), run);
            continue;
        }
        painter.save();
        painter.setClipRect(box);
        painter.drawText(rect, static_cast<int>(toQt(item.align)) | flags, item.text);
        painter.restore();
    }
    painter.restore();
}

QImage Document::renderPage(int index, double dpi) const
{
    page(index);  // range check before allocating
    if (!(dpi >= 10 && dpi <= 1200))
        throw std::invalid_argument("report: page images are drawn at 10 to 1200 dpi, not " + std::to_string(dpi));
    const int width = static_cast<int>(std::lround(setup_.paperWidth / kMmPerInch * dpi));
    const int height = static_cast<int>(std::lround(setup_.paperHeight / kMmPerInch * dpi));
    QImage image(width, height, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / kMmPerInch * 1000.0));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, index);
    return image;
}

void Document::printTo(QPagedPaintDevice& device, const std::function<bool(int, int)>& progress) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(true);
        printer->setDocName(documentName_);
    }
    const QPageSize paper(QSizeF(setup_.paperWidth, setup_.paperHeight), QPageSize::Millimeter, QString(),
                          QPageSize::ExactMatch);
    const auto orientation = setup_.paperWidth > setup_.paperHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageSize portraitPaper = paper;
    if (orientation == QPageLayout::Landscape) {
        portraitPaper = QPageSize(QSizeF(setup_.paperHeight, setup_.paperWidth), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch);
    }
    device.setPageLayout(QPageLayout(portraitPaper, orientation, QMarginsF(), QPageLayout::Millimeter));

    QPainter painter;
    ShapedTexts shaped(&device);
    if (!painter.begin(&device))
        throw std::runtime_error("report: the printer or PDF file for \"" + documentName_.toStdString()
                                 + "\" could not be opened for painting");
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw std::runtime_error("report: the printer refused page " + std::to_string(i + 1) + " of \""
                                     + documentName_.toStdString() + "\"");
        }
        paintPage(painter, i, shaped);
        if (progress && !progress(i + 1, pageCount())) {
            painter.end();
            throw Cancelled();
        }
    }
    if (!painter.end())
        throw std::runtime_error("report: output of \"" + documentName_.toStdString() + "\" did not complete");
}

}  // namespace report
