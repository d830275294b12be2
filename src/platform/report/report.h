#pragma once

// A small banded report engine: page header, detail (one band per data row, grown by word-wrapped
// memos), page footer. Reports are described in millimetres, laid out once into a Document (page
// count known before anything is printed) and painted by one routine for printer, PDF, preview and
// images, so what a test sees is what the printer gets.
//
// A QGuiApplication (or QApplication) must exist before a report is generated: text is measured
// with the platform's fonts.

#include <QDate>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class QPrintPreviewDialog;
class QWidget;

namespace report {

class Document;

enum class Align { Left, Center, Right };

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
};

// Position of an element inside its band, in millimetres from the band's top-left corner (which
// sits on the left page margin). A height of 0 means one line of the element's font.
struct Place {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

enum class ElementKind { Label, DataField, Memo, Rule, SystemVariable };

enum class Variable { PageNumber, PageCount, PrintDate };

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;       // optional; lets BeforePrint handlers find the element
    QString caption;    // label text, or the text of a memo without a column
    QString column;     // data field / memo: column read from the current row
    Variable variable = Variable::PageNumber;
    Place place;
    Font font;
    Align align = Align::Left;
    double thickness = 0.25;  // rules only, millimetres
};

// The rows a report prints. Values arrive as display text; the report does no formatting.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual QString value(int row, const QString& column) const = 0;
};

class Band {
public:
    // Declared height in millimetres; a detail band grows past it when a memo's text needs more room.
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }

    Element& addLabel(const QString& caption, Place place, Font font = {}, Align align = Align::Left);
    Element& addField(const QString& column, Place place, Font font = {}, Align align = Align::Left);
    // A memo prints its whole text, wrapped at word boundaries within its width; the band grows by
    // whatever the text needs beyond the memo's declared height. Elements below a memo do not move.
    Element& addMemo(const QString& column, Place place, Font font = {}, Align align = Align::Left);
    Element& addMemoText(const QString& text, Place place, Font font = {}, Align align = Align::Left);
    // A horizontal rule from place.left over place.width, at place.top.
    Element& addRule(Place place, double thickness = 0.25);
    Element& addVariable(Variable variable, Place place, Font font = {}, Align align = Align::Left);

    const std::deque<Element>& elements() const { return elements_; }
    std::deque<Element>& elements() { return elements_; }

private:
    double height_ = 0;
    std::deque<Element> elements_;  // deque: references handed out stay valid
};

struct Margins {
    double top = 6.35;
    double left = 6.35;
    double right = 6.35;
    double bottom = 19.05;
};

// A4 portrait by default; sizes in millimetres (landscape: width greater than height).
struct PageSetup {
    double paperWidth = 210.0;
    double paperHeight = 297.0;
    Margins margins;
};

enum class Destination { Printer, PdfFile };

// What a long run is doing when it reports progress: laying out rows, or painting pages.
enum class Phase { Layout, Output };

// Thrown out of generate/print/exportPdf when the Progress handler asked to stop.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("report: cancelled") {}
};

struct OutputResult {
    Destination destination = Destination::Printer;
    QString fileName;  // the PDF written, when destination is PdfFile
    int pageCount = 0;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup& pageSetup() { return setup_; }
    const PageSetup& pageSetup() const { return setup_; }

    Band& pageHeader() { return header_; }
    Band& detail() { return detail_; }
    Band& pageFooter() { return footer_; }
    const Band& pageHeader() const { return header_; }
    const Band& detail() const { return detail_; }
    const Band& pageFooter() const { return footer_; }

    // Not owned; must outlive every generate/print call. Without a source the report has no rows.
    void setRowSource(const RowSource* source) { source_ = source; }
    const RowSource* rowSource() const { return source_; }

    // Name of the print job and of the PDF file written when there is no printer.
    void setDocumentName(const QString& name) { documentName_ = name; }
    QString documentName() const { return documentName_; }

    // When set, print() writes this PDF file instead of using the printer.
    void setOutputFileName(const QString& fileName) { outputFileName_ = fileName; }
    QString outputFileName() const { return outputFileName_; }

    // The date printed by Variable::PrintDate; an invalid date (the default) means today.
    void setPrintDate(const QDate& date) { printDate_ = date; }

    // Runs at the start of every generation (print, PDF, preview), before any row is read, so
    // captions set here are the ones printed.
    std::function<void()> BeforePrint;

    // Called every few rows while laying out (done of total rows) and after each page painted
    // (done of total pages); returning false stops the run with Cancelled. exportPdf then leaves
    // any previous file as it was.
    std::function<bool(Phase phase, int done, int total)> Progress;

    // Element by name across all bands; throws std::invalid_argument when there is none.
    Element& element(const QString& name);
    void setCaption(const QString& name, const QString& caption) { element(name).caption = caption; }

    // BeforePrint, then layout. Throws std::invalid_argument for a report that cannot be laid out
    // (bad margins, elements outside the page, no room left for detail rows ...).
    Document generate();
    // Page `index` (from 0) laid out alone, numbered as in the whole report, for a report whose
    // rows all have one height (fixedRowsPerPage > 0; throws std::logic_error otherwise); runs
    // BeforePrint when `beforePrint`. pageCount() is the whole report's page count.
    Document generatePage(int index, bool beforePrint = true);
    int pageCount() const;

    // Prints on the default system printer, or writes a PDF when an output file name is set or the
    // system has no printer (then to <temp folder>/<document name>.pdf).
    OutputResult print();
    // Writes the report to a PDF file; an existing file is replaced only when writing succeeds.
    int exportPdf(const QString& fileName);
    // A print preview over a freshly generated document; the caller shows it (exec) and owns it.
    // Errors while painting inside the dialog's event handling go to onError (the window's
    // exception guard), never through Qt's event loop.
    std::unique_ptr<QPrintPreviewDialog> createPreview(QWidget* parent = nullptr,
                                                       std::function<void(std::exception_ptr)> onError = {});

private:
    std::function<bool(int, int)> outputProgress() const;

    PageSetup setup_;
    Band header_;
    Band detail_;
    Band footer_;
    const RowSource* source_ = nullptr;
    QString documentName_ = QStringLiteral("report");
    QString outputFileName_;
    QDate printDate_;
};

}  // namespace report
