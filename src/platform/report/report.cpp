/*
 * Builds report bands from elements, lays the report out into Documents, and sends a Document to a
 * PDF file or a printer. The Band methods fill in an Element through makeElement and return a
 * reference to the stored copy. generate and generatePage run BeforePrint, then layoutReport with
 * the set print date or today. generatePage lays out one page's rows only, which requires rows of
 * fixed height. writePdf tries PdfWriter first and falls back to Qt's QPdfWriter when a font
 * cannot be embedded. print and printDocument write a PDF when a file name is set or no printer is
 * installed, and otherwise use the default printer.
 */
#include "platform/report/report.h"

#include "platform/report/document.h"
#include "platform/report/pdf_writer.h"

#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <exception>
#include <string>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

// std::deque::push_back keeps references to earlier elements valid, so references returned by
// earlier add calls stay usable as more elements are added.
Element& append(std::deque<Element>& elements, Element element)
{
    elements.push_back(std::move(element));
    return elements.back();
}

// Document names become file names when there is no printer; keep them portable.
QString fileNameFor(const QString& documentName)
{
    // Characters from this set and control characters below 32 become '_': "Sales 1/2" becomes
    // "Sales 1_2"; a blank name becomes "report".
    QString name = documentName.trimmed();
    for (QChar& c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("report") : name;
}

}  // namespace

namespace {

// A label keeps its text in caption and a field or memo names its column; other members keep their
// defaults.
Element makeElement(ElementKind kind, const QString& caption, const QString& column, Place place,
                    Font font, Align align)
{
    Element e;
    e.kind = kind;
    e.caption = caption;
    e.column = column;
    e.place = place;
    e.font = std::move(font);
    e.align = align;
    return e;
}

}  // namespace

Element& Band::addLabel(const QString& caption, Place place, Font font, Align align)
{
    return append(elements_, makeElement(ElementKind::Label, caption, {}, place, std::move(font), align));
}

Element& Band::addField(const QString& column, Place place, Font font, Align align)
{
    return append(elements_,
                  makeElement(ElementKind::DataField, {}, column, place, std::move(font), align));
}

Element& Band::addMemo(const QString& column, Place place, Font font, Align align)
{
    // An empty column would leave a data memo with nothing to read, so fixed text goes through
    // addMemoText, which stores it as the caption instead.
    if (column.isEmpty())
        throw std::invalid_argument("report: a data memo needs a column name (use addMemoText for fixed text)");
    return append(elements_, makeElement(ElementKind::Memo, {}, column, place, std::move(font), align));
}

Element& Band::addMemoText(const QString& text, Place place, Font font, Align align)
{
    return append(elements_, makeElement(ElementKind::Memo, text, {}, place, std::move(font), align));
}

Element& Band::addRule(Place place, double thickness)
{
    // A rule needs only its place and thickness; font and alignment keep their defaults.
    Element e;
    e.kind = ElementKind::Rule;
    e.place = place;
    e.thickness = thickness;
    return append(elements_, std::move(e));
}

Element& Band::addVariable(Variable variable, Place place, Font font, Align align)
{
    Element e;
    e.kind = ElementKind::SystemVariable;
    e.variable = variable;
    e.place = place;
    e.font = std::move(font);
    e.align = align;
    return append(elements_, std::move(e));
}

Report::Report() = default;
Report::~Report() = default;

Element& Report::element(const QString& name)
{
    // Bands are searched header, detail, footer, and the first case-insensitive match wins. An
    // empty name never matches, so it always throws.
    for (Band* band : {&header_, &detail_, &footer_}) {
        for (Element& e : band->elements()) {
            if (!name.isEmpty() && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e;
        }
    }
    throw std::invalid_argument(("report: no element named \"" + name + "\"").toStdString());
}

std::function<bool(int, int)> Report::outputProgress() const
{
    // Without a Progress callback the result is empty, and writePdf and printTo skip progress
    // reports. The lambda captures this, so it must not outlive the Report.
    if (!Progress)
        return {};
    return [this](int done, int total) { return Progress(Phase::Output, done, total); };
}

Document Report::generate()
{
    if (BeforePrint)
        BeforePrint();
    return layoutReport(*this, printDate_.isValid() ? printDate_ : QDate::currentDate());
}

int Report::pageCount() const
{
    // A result of 0 or less means rows differ in height. Example: 95 rows at 40 per page gives (95
    // + 39) / 40 = 3 pages; no rows still gives 1 page.
    const int perPage = fixedRowsPerPage(*this);
    if (perPage <= 0)
        throw std::logic_error("report: rows of different heights: the page count needs the whole layout");
    const int rows = source_ ? source_->rowCount() : 0;
    return std::max(1, (rows + perPage - 1) / perPage);
}

Document Report::generatePage(int index, bool beforePrint)
{
    // pageCount throws when rows differ in height, so a single page is only laid out when rows are
    // uniform.
    const int pages = pageCount();
    if (index < 0 || index >= pages)
        throw std::out_of_range("report: no page " + std::to_string(index + 1));
    // beforePrint lets a caller that lays out many pages run BeforePrint once instead of for every
    // page.
    if (beforePrint && BeforePrint)
        BeforePrint();
    const int perPage = fixedRowsPerPage(*this);
    const QDate date = printDate_.isValid() ? printDate_ : QDate::currentDate();
    // Example: page index 2 at 40 rows per page lays out rows 80 to 119, numbered page 3 of
    // `pages`.
    return layoutReport(*this, date, PageWindow{index * perPage, perPage, index + 1, pages});
}

int Report::exportPdf(const QString& fileName)
{
    if (fileName.isEmpty())
        throw std::invalid_argument("report: no PDF file name given");
    const Document document = generate();
    return writePdf(document, fileName, outputProgress());
}

OutputResult Report::print()
{
    // A set output file name always wins; a temporary PDF is used only when no printer is
    // installed.
    QString pdf = outputFileName_;
    if (pdf.isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
        pdf = temporaryPdfName(documentName_);
    if (!pdf.isEmpty()) {
        const int pages = exportPdf(pdf);
        return {Destination::PdfFile, pdf, pages};
    }
    // Here a printer exists, and printDocument gets an empty file name, so it prints.
    const Document document = generate();
    return printDocument(document, QString(), outputProgress());
}

int writePdf(const Document& document, const QString& fileName, const std::function<bool(int, int)>& progress)
{
    if (fileName.isEmpty())
        throw std::invalid_argument("report: no PDF file name given");
    // QSaveFile: a failed or cancelled run leaves any previous file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("report: cannot write PDF file \"" + fileName + "\": " + file.errorString())
                                     .toStdString());
    try {
        PdfWriter writer(file, document.pageSetup(), document.documentName());
        // progress gets (pages done, total) after each page. A false return throws Cancelled,
        // which this try does not catch, so the uncommitted QSaveFile is discarded.
        for (int i = 0; i < document.pageCount(); ++i) {
            writer.addPage(document.page(i));
            if (progress && !progress(i + 1, document.pageCount()))
                throw Cancelled();
        }
        writer.finish();
    } catch (const NoEmbeddableFont&) {
        // Qt's engine writes such a font as drawn shapes: slower, but the text still shows.
        file.cancelWriting();
        QSaveFile again(fileName);
        if (!again.open(QIODevice::WriteOnly))
            throw std::runtime_error(("report: cannot write PDF file \"" + fileName + "\": " + again.errorString())
                                         .toStdString());
        {
            QPdfWriter writer(&again);
            writer.setTitle(document.documentName());
            writer.setCreator(QStringLiteral("report"));
            document.printTo(writer, progress);
        }
        if (!again.commit())
            throw std::runtime_error(("report: cannot write PDF file \"" + fileName + "\": " + again.errorString())
                                         .toStdString());
        return document.pageCount();
    }
    if (!file.commit())
        throw std::runtime_error(("report: cannot write PDF file \"" + fileName + "\": " + file.errorString())
                                     .toStdString());
    return document.pageCount();
}

QString temporaryPdfName(const QString& documentName)
{
    // The same document name always maps to the same path in the system temporary folder, so each
    // run replaces the previous file.
    return QDir(QDir::tempPath()).filePath(fileNameFor(documentName) + QStringLiteral(".pdf"));
}

OutputResult printDocument(const Document& document, const QString& outputFileName,
                           const std::function<bool(int, int)>& progress)
{
    QString pdf = outputFileName;
    if (pdf.isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
        pdf = temporaryPdfName(document.documentName());
    if (!pdf.isEmpty())
        return {Destination::PdfFile, pdf, writePdf(document, pdf, progress)};
    // The list of printers is not empty here, since an empty list chose a PDF above; the first one
    // stands in when there is no default.
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().constFirst()
                                                            : QPrinterInfo::defaultPrinter(),
                     QPrinter::HighResolution);
    // NativeFormat sends the job to the printer rather than to a file.
    printer.setOutputFormat(QPrinter::NativeFormat);
    document.printTo(printer, progress);
    return {Destination::Printer, QString(), document.pageCount()};
}

std::unique_ptr<QPrintPreviewDialog> Report::createPreview(QWidget* parent,
                                                           std::function<void(std::exception_ptr)> onError)
{
    // The shared_ptr captured by the lambda keeps the document alive for as long as the dialog can
    // ask for it.
    auto document = std::make_shared<const Document>(generate());
    auto dialog = std::make_unique<QPrintPreviewDialog>(parent);
    dialog->setWindowTitle(document->documentName());
    // Printing from the preview prints the document shown, without generating it again.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [document, onError = std::move(onError)](QPrinter* printer) {
                         // This runs inside Qt's event loop: nothing may escape from here.
                         try {
                             // No progress callback is passed, so printing from the preview cannot
                             // be cancelled here.
                             document->printTo(*printer);
                         } catch (...) {
                             // Any exception goes to onError when one was given; otherwise only a
                             // warning is logged.
                             if (onError)
                                 onError(std::current_exception());
                             else
                                 qWarning("report: printing from the preview failed");
                         }
                     });
    return dialog;
}

}  // namespace report
