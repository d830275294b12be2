/*
 * Builds a preview dialog: a toolbar (first, previous, page number, next, last, zoom) above a
 * scroll area that shows one page as a pixmap, and an empty row for the caller's buttons. Every
 * way of moving between pages ends in showPage, which clamps the index and calls render. render
 * updates the spin box and buttons, then paints only the current page, either from the whole
 * document or by asking the page source for that page alone. The zoom comes from dotsPerInch, so
 * resizing and first showing render again when the page is fitted to the width.
 */
#include "platform/report/preview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;
// No percent entry is 0, so this value can only mean fit-width; dotsPerInch and resizeEvent both
// test for it.
constexpr int kFitWidth = 0;  // zoom entry data: fit the page's width into the window

QToolButton* navigationButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

PreviewDialog::PreviewDialog(std::shared_ptr<const Document> document, QWidget* parent)
    : QDialog(parent), document_(std::move(document))
{
    pageCount_ = document_->pageCount();
    paperWidth_ = document_->pageSetup().paperWidth;
    build(document_->documentName());
}

// With no pages there is no page 0 to ask for its paper width, so 210 mm is used instead.
PreviewDialog::PreviewDialog(PageSource page, int pageCount, const QString& title, QWidget* parent)
    : QDialog(parent), source_(std::move(page)), pageCount_(pageCount)
{
    paperWidth_ = pageCount_ > 0 ? source_(0).pageSetup().paperWidth : 210.0;
    build(title);
}

void PreviewDialog::build(const QString& title)
{
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    first_ = navigationButton(this, "btnPrimeiraPagina", QStringLiteral("|<"), QStringLiteral("Primeira página"));
    previous_ = navigationButton(this, "btnPaginaAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("sePagina"));
    // The range is at least 1 so an empty document still gives the spin box a valid value.
    number_->setRange(1, std::max(1, pageCount_));
    count_ = new QLabel(QStringLiteral("de %1").arg(pageCount_), this);
    count_->setObjectName(QStringLiteral("lbPaginas"));
    next_ = navigationButton(this, "btnProximaPagina", QStringLiteral(">"), QStringLiteral("Próxima página"));
    last_ = navigationButton(this, "btnUltimaPagina", QStringLiteral(">|"), QStringLiteral("Última página"));
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("cbZoom"));
    zoom_->addItem(QStringLiteral("Largura da página"), kFitWidth);
    for (int percent : {50, 75, 100, 150, 200})
        zoom_->addItem(QStringLiteral("%1%").arg(percent), percent);
    bar->addWidget(first_);
    bar->addWidget(previous_);
    bar->addWidget(new QLabel(QStringLiteral("Página"), this));
    bar->addWidget(number_);
    bar->addWidget(count_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addSpacing(16);
    bar->addWidget(zoom_);
    bar->addStretch(1);
    column->addLayout(bar);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("saPagina"));
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    page_ = new QLabel(area_);
    page_->setObjectName(QStringLiteral("lbPagina"));
    area_->setWidget(page_);
    column->addWidget(area_, 1);

    buttons_ = new QHBoxLayout;
    column->addLayout(buttons_);

    // Previous and next may step outside the document at its ends; showPage clamps them, and
    // render disables those buttons there.
    connect(first_, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QToolButton::clicked, this, [this] { showPage(current_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(current_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { showPage(pageCount_ - 1); });
    // render sets this value with signals blocked, so its own update does not come back here.
    connect(number_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    resize(1000, 720);
    // This first image may use a viewport width that is not final yet; showEvent renders again
    // after the layout is done.
    render();
}

void PreviewDialog::showPage(int index)
{
    // Upper bound is at least 0, so with no pages every index becomes 0 and std::clamp gets lo <=
    // hi.
    index = std::clamp(index, 0, std::max(0, pageCount_ - 1));
    // rendered_ stays false until an image is painted, so the first request always renders even
    // for page 0.
    if (index == current_ && rendered_)
        return;
    current_ = index;
    render();
}

void PreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the fit-width zoom depends on the window's size; fixed percentages ignore resizes.
    if (zoom_->currentData().toInt() == kFitWidth)
        render();
}

void PreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The page's width is known once the window is laid out.
    layout()->activate();
    render();
}

double PreviewDialog::dotsPerInch() const
{
    const int percent = zoom_->currentData().toInt();
    if (percent != kFitWidth)
        return logicalDpiX() * percent / 100.0;
    // Fit-width example: a viewport 810 px wide leaves 794 px; 210 mm is 8.27 in, so 794 / 8.27 ≈
    // 96 dpi. The 24 dpi floor covers a very narrow or not yet laid out viewport.
    const int room = area_->viewport()->width() - 16;
    const double paper = paperWidth_ / kMmPerInch;
    return std::max(24.0, room / paper);
}

void PreviewDialog::render()
{
    const int pages = pageCount_;
    {
        // Blocking keeps valueChanged from calling showPage and rendering a second time.
        const QSignalBlocker quiet(number_);
        number_->setValue(current_ + 1);
    }
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < pages);
    last_->setEnabled(current_ + 1 < pages);
    // With no pages all four buttons are already disabled, since current_ is 0 and pages is 0.
    if (pages == 0) {
        page_->clear();
        return;
    }
    // A page source returns a Document holding only the requested page, so that page is its index
    // 0.
    const QImage image = document_ ? document_->renderPage(current_, dotsPerInch())
                                   : source_(current_).renderPage(0, dotsPerInch());
    rendered_ = true;
    page_->setPixmap(QPixmap::fromImage(image));
    page_->resize(image.size());
}

}  // namespace report
