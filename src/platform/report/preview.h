#pragma once

// A print preview that paints only the page on screen, so a document of thousands of pages opens
// as fast as one page: page navigation, zoom, and a row for the caller's own buttons (print, save).

#include "platform/report/document.h"

#include <QDialog>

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

    const Document& document() const { return *document_; }
    std::shared_ptr<const Document> sharedDocument() const { return document_; }
    int currentPage() const { return current_; }  // from 0
    void showPage(int index);                     // clamped to the document
    // The row below the page, for the caller's buttons (empty at first).
    QHBoxLayout* buttonRow() const { return buttons_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    double dotsPerInch() const;

    std::shared_ptr<const Document> document_;
    int current_ = 0;
    QScrollArea* area_ = nullptr;
    QLabel* page_ = nullptr;
    QSpinBox* number_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QToolButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

}  // namespace report
