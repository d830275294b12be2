#pragma once

// PDF output of laid-out pages, written as each page is added. Texts are drawn with the glyphs Qt
// shapes for them (the same as on screen and paper), from the font files embedded whole, with a
// ToUnicode map so the text can still be searched and copied; rules are lines. Qt's own PDF engine
// spends most of a long list's time on general painting machinery and compression a report does not
// need: this writer knows only what a report draws.

#include "platform/report/document.h"

#include <memory>
#include <stdexcept>

class QIODevice;

namespace report {

// Thrown by PdfWriter::addPage when a text's font has no OpenType or TrueType file to embed (a
// family installed only as Type 1): the caller writes that document another way.
class NoEmbeddableFont : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PdfWriter {
public:
    // Writes to `out` (already open); every page of the paper size in `setup`.
    PdfWriter(QIODevice& out, const PageSetup& setup, const QString& title);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void addPage(const Page& page);
    // The fonts, page tree and cross-reference table; throws std::runtime_error when the device
    // refused a write.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace report
