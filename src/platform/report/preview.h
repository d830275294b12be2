#pragma once

// A print preview that paints only the page on screen, so a document of thousands of pages opens
// as fast as one page: page navigation, zoom, and a row for the caller's own buttons (print, save).

#include "platform/report/document.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PreviewDialog : public QDialog {
public:
    explicit PreviewDialog(std::shared_ptr<const Document> document, QWidget* parent = nullptr);
    // A long report laid out a page at a time: `page(i)` returns page i alone (as its page 0),
    // e.g. Report::generatePage.
    using PageSource = std::function<Document(int index)>;
    PreviewDialog(PageSource page, int pageCount, const QString& title, QWidget* parent = nullptr);

    // The whole document; null when pages come from a PageSource.
    std::shared_ptr<const Document> wholeDocument() const { return document_; }
    int pageCount() const { return pageCount_; }
    int currentPage() const { return current_; }  // from 0
    void showPage(int index);                     // clamped to the document
    // The row below the page, for the caller's buttons (empty at first).
    QHBoxLayout* buttonRow() const { return buttons_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build(const QString& title);
    void render();
    double dotsPerInch() const;

    std::shared_ptr<const Document> document_;
    PageSource source_;
    int pageCount_ = 0;
    double paperWidth_ = 0;
    int current_ = 0;
    bool rendered_ = false;
    QScrollArea* area_ = nullptr;
    QLabel* page_ = nullptr;
    QSpinBox* number_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QToolButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

}  // namespace report
