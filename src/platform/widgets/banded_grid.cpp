/*
 * Builds a data grid from a BandedTableView over a BandedModel. A painting-only QTableView overlay
 * keeps fixed-left band columns in place while the rest scrolls sideways. A BandHeader draws band
 * captions over their columns, a FilterRow of per-column line edits feeds the model's filters, and
 * a filter strip and a record navigator sit below. The view's current cell and the dataset's
 * record are kept in step both ways: OnCurrentChanged moves the dataset, FollowDataset moves the
 * view, and syncing_ stops each from echoing the other. keep_column_ brackets model calls that
 * reset the model, so the focused column survives them, and Relayout repositions the overlay, band
 * header and filter boxes whenever sizes change.
 */
#include "platform/widgets/banded_grid.h"

#include "platform/ui/catalogue.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "platform/db/errors.h"
#include "platform/widgets/grid_editors.h"
#include "platform/widgets/localizer.h"
#include "platform/widgets/vcl_class.h"

namespace widgets {

namespace {
// Passes the text id and the built-in default text to ToolkitText and converts the result to
// QString.
QString Tk(const char* id, const char* fallback) { return QString::fromStdString(ToolkitText(id, fallback)); }
}  // namespace

// Captions of the bands, drawn over the span of their visible columns.
class BandHeader : public QWidget {
 public:
  explicit BandHeader(BandedGrid* grid) : QWidget(grid), grid_(grid) {
    setObjectName(QStringLiteral("bandHeader"));
    setFixedHeight(fontMetrics().height() + 8);
  }

  // b must index Bands(); callers pass indices taken from Bands() itself.
  bool Fixed(int b) const { return grid_->Bands()[static_cast<std::size_t>(b)].fixed_left; }

  // Span of band b in view coordinates; empty when it has no visible column.
  QRect Span(int b) const {
    BandedTableView* view = grid_->View();
    QHeaderView* header = view->horizontalHeader();
    // The bounds start inverted, so a band with no visible column ends with x0 > x1 and yields an
    // empty rect.
    int x0 = INT_MAX;
    int x1 = INT_MIN;
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
      if (grid_->Column(c).band != b || view->isColumnHidden(c)) continue;
      // A fixed band stays put while the rest scrolls sideways.
      const int pos = grid_->FixedOverlay()->isVisible() && Fixed(b) ? header->sectionPosition(c)
                                                                    : header->sectionViewportPosition(c);
      x0 = std::min(x0, pos);
      x1 = std::max(x1, pos + header->sectionSize(c));
    }
    if (x0 > x1) return {};
    // Converts viewport coordinates to this widget's: the view's x in the grid plus the viewport's
    // x inside the view.
    const int off = view->geometry().x() + view->viewport()->geometry().x();
    return QRect(off + x0, 0, x1 - x0, height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    BandedTableView* view = grid_->View();
    const int left = view->geometry().x() + view->viewport()->geometry().x();
    // fixed is the width the overlay covers on the left, or 0 while the overlay is hidden.
    const int fixed = grid_->FixedOverlay()->isVisible() ? grid_->FixedWidth() : 0;
    // Scrolling bands first, clipped right of the fixed ones; fixed on top.
    for (int pass = 0; pass < 2; ++pass)
    for (int b = 0; b < static_cast<int>(grid_->Bands().size()); ++b) {
      // Pass 0 draws the scrolling bands and pass 1 the fixed ones, so fixed captions paint over
      // scrolled ones.
      if (Fixed(b) != (pass == 1)) continue;
      // A scrolling band is clipped to start right of the fixed width, so a band partly scrolled
      // under the fixed columns is cut off at their edge.
      p.setClipRect(pass == 0 ? QRect(left + fixed, 0, view->viewport()->width() - fixed, height())
                              : QRect(left, 0, view->viewport()->width(), height()));
      const QRect r = Span(b);
      if (r.isEmpty()) continue;
      QStyleOptionHeader opt;
      opt.initFrom(this);
      opt.rect = r;
      // The caption is translated at paint time, so a change of language shows on the next
      // repaint.
      opt.text = ui::Tr(grid_->Bands()[static_cast<std::size_t>(b)].caption);
      opt.textAlignment = Qt::AlignCenter;
      opt.position = QStyleOptionHeader::Middle;
      opt.orientation = Qt::Horizontal;
      style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
  }

 private:
  BandedGrid* grid_;
};

// One filter box per column, aligned with the column under the headers.
class FilterRow : public QWidget {
 public:
  explicit FilterRow(BandedGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("filterRow"));
  }

  // Creates one box per model column, hidden ones included, so a box's index always equals its
  // column. Position then hides the boxes that should not show.
  void Rebuild() {
    qDeleteAll(edits_);
    edits_.clear();
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
      auto* e = new QLineEdit(this);
      // Naming each box after its column makes a column's filter box findable by name, e.g. with
      // findChild.
      e->setObjectName(QStringLiteral("filter_%1").arg(grid_->Column(c).name));
      e->setFrame(false);
      e->setPlaceholderText(QStringLiteral("\u2026"));
      e->setToolTip(Hint(grid_->Model()->FilterKindOf(c)));
      e->installEventFilter(this);
      // The column is captured by index; Rebuild recreates every box whenever the columns change,
      // so the index always matches its column.
      QObject::connect(e, &QLineEdit::textChanged, e, [this, c](const QString& t) {
        ui::Guard([&] { grid_->SetColumnFilter(c, t); });
      });
      edits_.push_back(e);
    }
    Position();
  }

  // Copies the model's filters back into the boxes. The QSignalBlocker stops textChanged from
  // applying the same filter again through SetColumnFilter.
  void Sync() {
    for (int c = 0; c < static_cast<int>(edits_.size()); ++c) {
      QLineEdit* e = edits_[static_cast<std::size_t>(c)];
      const QString t = grid_->Model()->ColumnFilter(c);
      if (e->text() != t) {
        const QSignalBlocker block(e);
        e->setText(t);
      }
    }
  }

  void Position() {
    QHeaderView* header = grid_->View()->horizontalHeader();
    const int n = std::min(static_cast<int>(edits_.size()), grid_->ColumnCount());  // mid-rebuild
    for (int c = 0; c < n; ++c) {
      QLineEdit* e = edits_[static_cast<std::size_t>(c)];
      // CheckBox columns get no filter box. Each box is one pixel narrower than its section and
      // follows the section's scrolled position.
      const bool shown = !grid_->View()->isColumnHidden(c) && grid_->Column(c).editor != EditorKind::CheckBox;
      e->setVisible(shown);
      if (shown) e->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c) - 1, height());
    }
  }

  QSize sizeHint() const override { return {100, fontMetrics().height() + 6}; }

  QLineEdit* Edit(int c) const {
    return c >= 0 && c < static_cast<int>(edits_.size()) ? edits_[static_cast<std::size_t>(c)] : nullptr;
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Position(); }

  // Esc clears the whole filter row and gives the keyboard back to the rows.
  bool eventFilter(QObject* object, QEvent* event) override {
    // The filter is installed on every box, so Esc in any of them clears the filters; returning
    // true consumes the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        qobject_cast<QLineEdit*>(object) != nullptr) {
      ui::Guard([&] { grid_->ClearFilter(); });
      grid_->View()->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    return QWidget::eventFilter(object, event);
  }

  // One hint per filter kind; the literal texts are only the defaults passed to ToolkitText.
  static QString Hint(FilterKind kind) {
    switch (kind) {
      case FilterKind::Contains:
        return Tk("FilterHintText", "Contém o texto (sem diferença de maiúsculas e acentos)");
      case FilterKind::Exact:
        return Tk("FilterHintCode", "Igual ao código; termine com * para o início do código");
      case FilterKind::Number:
        return Tk("FilterHintNumber", "Valor, ou >= 10, < 5,5, <> 0, ou a faixa 10..20");
      case FilterKind::Date:
        return Tk("FilterHintDate", "Data, ou >= 01/01/2025, ou a faixa 01/01/2025..31/12/2025");
    }
    return {};
  }

 private:
  BandedGrid* grid_;
  std::vector<QLineEdit*> edits_;
};

// The order matters: BuildViews creates the view, band header and filter row that LayOut and
// ConnectModel use, and UpdateNavigator fills the record text for the empty grid.
BandedGrid::BandedGrid(QWidget* parent, const QString& name) : QWidget(parent), model_(new BandedModel(this)) {
  setObjectName(name);
  SetClassName(this, "TBandedGrid");
  BuildViews(name);
  BuildFilterBox();
  BuildNavigator();
  LayOut();
  ConnectModel();
  UpdateNavigator();
}

// The scrolling view, the fixed-band overlay over its left edge (same model
// and selection, painting only), the band header and the filter row.
void BandedGrid::BuildViews(const QString& name) {
  view_ = new BandedTableView(this);
  view_->setObjectName(name.isEmpty() ? QStringLiteral("view") : name + QStringLiteral("_table"));
  view_->setModel(model_);
  // The overlay is a child of the view, so it sits over the view and UpdateFixedOverlay positions
  // it in the view's coordinates.
  frozen_ = new QTableView(view_);
  frozen_->setObjectName(QStringLiteral("fixedBand"));
  frozen_->setModel(model_);
  // Sharing the selection model keeps the current cell and the selection the same in both tables.
  frozen_->setSelectionModel(view_->selectionModel());
  frozen_->setItemDelegate(view_->Delegate());  // painting only: editing happens in the view
  // The view's editors are not the overlay's business.
  QObject::disconnect(view_->Delegate(), nullptr, frozen_, nullptr);
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  frozen_->verticalHeader()->hide();
  // The same row height keeps the overlay's rows level with the view's.
  frozen_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
  frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setFrameStyle(QFrame::NoFrame);
  frozen_->setStyleSheet(QStringLiteral("QTableView#fixedBand { border-right: 1px solid palette(mid); }"));
  frozen_->hide();
  // Clicks on the overlay go to eventFilter, which applies them to the view's cells.
  frozen_->viewport()->installEventFilter(this);
  // The vertical scroll is mirrored one way, from the view to the overlay, so the overlay's rows
  // follow.
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
  // Horizontal scrolling decides whether the overlay is needed, so its visibility is recomputed on
  // every change.
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateFixedOverlay(); });
  band_header_ = new BandHeader(this);
  // The filter row is a child of the view because SetFilterRowVisible installs it as the view's
  // header strip.
  filter_row_ = new FilterRow(this, view_);
  filter_row_->hide();
}

// The strip under the grid that shows the active filter and clears it.
void BandedGrid::BuildFilterBox() {
  filter_box_ = new QWidget(this);
  filter_box_->setObjectName(QStringLiteral("filterBox"));
  auto* fb = new QHBoxLayout(filter_box_);
  fb->setContentsMargins(4, 1, 4, 1);
  filter_clear_ = new QToolButton(filter_box_);
  filter_clear_->setObjectName(QStringLiteral("filterClear"));
  filter_clear_->setText(QStringLiteral("\u2715"));
  filter_clear_->setToolTip(Tk("FilterClear", "Limpar filtro"));
  filter_clear_->setAutoRaise(true);
  filter_label_ = new QLabel(filter_box_);
  filter_label_->setObjectName(QStringLiteral("filterText"));
  fb->addWidget(filter_clear_);
  fb->addWidget(filter_label_, 1);
  filter_box_->hide();
  connect(filter_clear_, &QToolButton::clicked, this, [this] { ui::Guard([&] { ClearFilter(); }); });
}

// First / prior / next / last buttons and the "record n of m" text. The
// buttons walk the grid's order, not the dataset's.
void BandedGrid::BuildNavigator() {
  navigator_ = new QWidget(this);
  navigator_->setObjectName(QStringLiteral("navigator"));
  auto* nl = new QHBoxLayout(navigator_);
  nl->setContentsMargins(2, 1, 2, 1);
  nl->setSpacing(1);
  enum class Step { First, Prior, Next, Last };
  struct NavButton {
    const char* name;
    const char* glyph;
    const char* id;
    const char* hint;
    Step step;
  };
  const NavButton buttons[] = {
      {"navFirst", "|\u25C0", "NavigatorFirst", "Primeiro registro", Step::First},
      {"navPrior", "\u25C0", "NavigatorPrior", "Registro anterior", Step::Prior},
      {"navNext", "\u25B6", "NavigatorNext", "Próximo registro", Step::Next},
      {"navLast", "\u25B6|", "NavigatorLast", "Último registro", Step::Last},
  };
  for (const NavButton& button : buttons) {
    auto* b = new QToolButton(navigator_);
    b->setObjectName(QString::fromLatin1(button.name));
    b->setText(QString::fromUtf8(button.glyph));
    b->setToolTip(Tk(button.id, button.hint));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    nl->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, step = button.step] {
      ui::Guard([&] {
        const int n = ViewRowCount();
        if (n == 0) return;
        const int cur = FocusedRow();
        switch (step) {
          case Step::First: SetFocusedRow(0); break;
          // Prior and Next clamp to the ends. With no current row (cur is -1), both go to row 0.
          case Step::Prior: SetFocusedRow(std::max(0, cur - 1)); break;
          case Step::Next: SetFocusedRow(std::min(n - 1, cur + 1)); break;
          case Step::Last: SetFocusedRow(n - 1); break;
        }
      });
    });
  }
  nav_info_ = new QLabel(navigator_);
  nav_info_->setObjectName(QStringLiteral("navInfo"));
  nl->addSpacing(8);
  nl->addWidget(nav_info_);
  nav_count_ = new QLabel(navigator_);
  nav_count_->setObjectName(QStringLiteral("navCount"));
  // The count label stays hidden until SetCountCaption gives it a caption.
  nav_count_->hide();
  nl->addSpacing(12);
  nl->addWidget(nav_count_);
  nl->addStretch(1);
}

void BandedGrid::LayOut() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(band_header_);
  layout->addWidget(view_, 1);
  layout->addWidget(filter_box_);
  layout->addWidget(navigator_);
}

void BandedGrid::ConnectModel() {
  // The model reports a new current record, and the view follows it.
  connect(model_, &BandedModel::CurrentRowChanged, this, [this](int row) { FollowDataset(row); });
  connect(model_, &BandedModel::OrderRebuilt, this, [this] {
    // After the model rebuilds its order, the hidden state and width of each column are applied
    // again from the column definitions.
    ApplyColumnFlags();
    UpdateFilterBox();
    UpdateNavigator();
  });
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { Relayout(); });
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { column_before_reset_ = keep_column_ ? FocusedColumn() : -1; });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { UpdateNavigator(); });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateNavigator(); });
  // A header click sorts; it neither selects the column nor moves the focus.
  for (QHeaderView* header : {view_->horizontalHeader(), frozen_->horizontalHeader()}) {
    // QTableView connects these header signals to column selection; removing them is what keeps a
    // header press from selecting the column.
    QObject::disconnect(header, &QHeaderView::sectionPressed, nullptr, nullptr);
    QObject::disconnect(header, &QHeaderView::sectionEntered, nullptr, nullptr);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) {
      if (!header_sort_) return;
      // Ctrl held during the click adds the column as a further sort key instead of replacing the
      // sort.
      ui::Guard([&] { SortByHeader(c, header_mods_.testFlag(Qt::ControlModifier)); });
    });
  }
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  find->setContext(Qt::WidgetWithChildrenShortcut);
  // The shortcut works anywhere inside the grid and does nothing while the filter row is hidden.
  connect(find, &QShortcut::activated, this, [this] { FocusFilter(); });
}

BandedGrid::~BandedGrid() {
  // Hide while the grid is still whole: QWidget's destructor would hide the
  // children later, and the view calls back into the grid when it is hidden.
  hide();
  // Clearing these makes Relayout return at once during the rest of the destruction.
  band_header_ = nullptr;
  filter_row_ = nullptr;
}

void BandedGrid::SetBands(std::vector<GridBand> bands) {
  bands_ = std::move(bands);
  band_header_->update();
}

void BandedGrid::SetColumns(std::vector<GridColumn> columns) {
  // Fixed bands first, then band order; the given order within a band.
  auto band_key = [this](const GridColumn& c) {
    // A column whose band index is out of range counts as scrolling. Its raw band still orders it,
    // so band -1 sorts before band 0.
    const bool fixed = c.band >= 0 && c.band < static_cast<int>(bands_.size()) &&
                       bands_[static_cast<std::size_t>(c.band)].fixed_left;
    return std::pair<int, int>(fixed ? 0 : 1, c.band);
  };
  // stable_sort keeps the given order within a band. With band 0 fixed, columns in bands 1,0,1,0
  // become 0,0,1,1, each pair keeping its original order.
  std::stable_sort(columns.begin(), columns.end(),
                   [&](const GridColumn& a, const GridColumn& b) { return band_key(a) < band_key(b); });
  model_->SetColumns(std::move(columns));
  // Rebuilt after the model has the new columns, so there is one box per new column.
  filter_row_->Rebuild();
  ApplyColumnFlags();
  Relayout();
}

void BandedGrid::ApplyColumnFlags() {
  for (int c = 0; c < ColumnCount(); ++c) {
    const GridColumn& col = Column(c);
    view_->setColumnHidden(c, !col.visible);
    // A width is set only on visible columns and only when it differs, which avoids extra
    // sectionResized signals and the Relayout each one triggers.
    if (view_->horizontalHeader()->sectionSize(c) != col.width && col.visible) view_->setColumnWidth(c, col.width);
  }
}

void BandedGrid::SetColumnReadOnly(int column, bool read_only) {
  if (column < 0 || column >= ColumnCount()) return;
  Column(column).read_only = read_only;
  // The flag is read when cells are drawn, so the viewport is repainted.
  view_->viewport()->update();
}

void BandedGrid::SetColumnVisible(int column, bool visible) {
  if (column < 0 || column >= ColumnCount()) return;
  Column(column).visible = visible;
  view_->setColumnHidden(column, !visible);
  Relayout();
}

void BandedGrid::SetColumnFocusable(int column, bool focusable) {
  if (column < 0 || column >= ColumnCount()) return;
  // No repaint is needed; this flag only affects which cells can take the focus.
  Column(column).focusable = focusable;
}

void BandedGrid::SetDataset(db::Dataset* dataset) { model_->SetDataset(dataset); }

void BandedGrid::SetAlternatingRowColors(bool on) { view_->setAlternatingRowColors(on); }

void BandedGrid::SetEditing(bool on) {
  editing_ = on;
  // Turning editing off discards an open editor without committing its value.
  if (!on) CloseEditor(false);
}

void BandedGrid::SetFilterRowVisible(bool on) {
  filter_row_->setVisible(on);
  // Showing the row installs it as the view's header strip; doItemsLayout then lays the view out
  // again around the changed header space.
  view_->SetHeaderStrip(on ? filter_row_ : nullptr);
  view_->doItemsLayout();
  Relayout();
}

void BandedGrid::SetNavigatorVisible(bool on) { navigator_->setVisible(on); }

void BandedGrid::SetBandHeaderVisible(bool on) { band_header_->setVisible(on); }

void BandedGrid::Relayout() {
  if (band_header_ == nullptr || filter_row_ == nullptr) return;  // still being built
  UpdateFixedOverlay();
  band_header_->update();
  filter_row_->Position();
}

bool BandedGrid::IsFixed(int column) const {
  const int b = Column(column).band;
  return b >= 0 && b < static_cast<int>(bands_.size()) && bands_[static_cast<std::size_t>(b)].fixed_left;
}

// Sums the widths of visible fixed columns. Fixed columns of 80 and 60 pixels plus a hidden one of
// 40 give 140.
int BandedGrid::FixedWidth() const {
  int w = 0;
  for (int c = 0; c < ColumnCount(); ++c) {
    if (IsFixed(c) && !view_->isColumnHidden(c)) w += view_->columnWidth(c);
  }
  return w;
}

QWidget* BandedGrid::FixedOverlay() const { return frozen_; }

void BandedGrid::UpdateFixedOverlay() {
  if (frozen_ == nullptr) return;
  const int width = FixedWidth();
  // Only needed while the fixed columns would scroll out of sight; editing
  // a fixed cell scrolls back, so editors never sit under the overlay.
  if (width == 0 || view_->horizontalScrollBar()->value() == 0) {
    frozen_->hide();
    return;
  }
  // Its style sheet stops the window's font from reaching it.
  if (frozen_->font() != view_->font()) frozen_->setFont(view_->font());
  if (frozen_->horizontalHeader()->font() != view_->horizontalHeader()->font())
    frozen_->horizontalHeader()->setFont(view_->horizontalHeader()->font());
  for (int c = 0; c < ColumnCount(); ++c) {
    const bool show = IsFixed(c) && !view_->isColumnHidden(c);
    frozen_->setColumnHidden(c, !show);
    if (show) frozen_->setColumnWidth(c, view_->columnWidth(c));
  }
  const QRect vp = view_->viewport()->geometry();
  const QRect hh = view_->horizontalHeader()->geometry();
  // The overlay's header gets the height between the top of the view's header and the top of its
  // viewport, so the two headers line up.
  frozen_->horizontalHeader()->setFixedHeight(vp.top() - hh.top());
  // The height spans from the top of the header to the bottom of the viewport; the +1 turns
  // QRect's inclusive bottom into a height, and width + 1 leaves room for the style sheet's
  // border.
  frozen_->setGeometry(vp.left(), hh.top(), width + 1, vp.bottom() - hh.top() + 1);
  frozen_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
  frozen_->show();
  // raise keeps the overlay above the view's viewport and header, both of which are its siblings.
  frozen_->raise();
}

bool BandedGrid::eventFilter(QObject* object, QEvent* event) {
  if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) &&
      (object == view_->horizontalHeader()->viewport() || object == frozen_->horizontalHeader()->viewport())) {
    // sectionClicked carries no modifiers: keep those of the click.
    header_mods_ = static_cast<QMouseEvent*>(event)->modifiers();
    // Returning false lets the header still handle the click and emit sectionClicked, which reads
    // header_mods_.
    return false;
  }
  if (frozen_ != nullptr && object == frozen_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // Clicks on the overlay act on the grid's own cells.
    const QModelIndex at = frozen_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    ui::Guard([&] {
      if (!at.isValid()) return;
      // A click on a non-focusable column only moves the row and keeps the current column.
      if (Column(at.column()).focusable) {
        view_->setCurrentIndex(at);
      } else {
        SetFocusedRow(at.row());
      }
      // A check toggles only if the click made that cell current, which happens only on focusable
      // columns.
      if (Column(at.column()).editor == EditorKind::CheckBox && view_->currentIndex() == at) {
        ToggleCheck(at.row(), at.column());
      }
    });
    // The overlay never handles the press itself.
    return true;
  }
  return QWidget::eventFilter(object, event);
}

void BandedGrid::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

// ---- order of rows ------------------------------------------------------------------

db::Variant BandedGrid::RowValue(int display_row, std::string_view field) const {
  db::Dataset* ds = Dataset();
  const int r = model_->DatasetRow(display_row);
  // Returns an empty Variant when there is no dataset or the display row maps to no dataset row.
  if (ds == nullptr || r < 0) return {};
  return ds->CellValue(r, ds->FieldByName(field).Index());
}

int BandedGrid::TopRowIndex() const {
  const int r = view_->rowAt(0);
  // rowAt(0) gives -1 for an empty view, which is reported as row 0.
  return r < 0 ? 0 : r;
}

void BandedGrid::SetTopRowIndex(int display_row) {
  // Rows outside the shown range are ignored.
  if (display_row < 0 || display_row >= ViewRowCount()) return;
  view_->verticalScrollBar()->setValue(display_row);
}

// ---- filter and sort ----------------------------------------------------------------

void BandedGrid::SetColumnFilter(int column, const QString& text) {
  // The open editor is committed first, because the filter can remove or reorder the row under it.
  CloseEditor(true);
  // keep_column_ brackets only the model call, so the reset it causes records the focused column.
  keep_column_ = true;
  model_->SetColumnFilter(column, text);
  keep_column_ = false;
  filter_row_->Sync();
  FocusShownRow();
}

void BandedGrid::ClearFilter() {
  keep_column_ = true;
  model_->ClearFilter();
  keep_column_ = false;
  filter_row_->Sync();
  FocusShownRow();
}

void BandedGrid::FocusShownRow() {
  // A filter that hides the current record leaves no record focused: the
  // first row shown becomes current, as the navigator then says.
  if (FocusedRow() < 0 && model_->CurrentDisplayRow() < 0 && ViewRowCount() > 0) SetFocusedRow(0);
}

void BandedGrid::SetSortRank(int column, int rank) {
  if (column < 0 || column >= ColumnCount()) return;
  Column(column).sort_rank = rank;
  // The new rank takes effect at once; the model re-sorts immediately.
  model_->Resort();
}

void BandedGrid::SetHeaderSort(bool on) {
  header_sort_ = on;
  // The overlay's header is made clickable too, so sorting also works on the fixed columns.
  for (QHeaderView* header : {view_->horizontalHeader(), frozen_->horizontalHeader()}) header->setSectionsClickable(on);
}

void BandedGrid::SortByHeader(int column, bool add) {
  if (column < 0 || column >= ColumnCount()) return;
  CloseEditor(true);
  keep_column_ = true;
  model_->ClickSort(column, add);
  keep_column_ = false;
  // The arrows follow the model's list of sort keys after the click.
  UpdateSortIndicator();
}

void BandedGrid::ClearUserSort() {
  if (model_->UserSort().empty()) return;
  keep_column_ = true;
  model_->SetUserSort({});
  keep_column_ = false;
  UpdateSortIndicator();
}

void BandedGrid::UpdateSortIndicator() {
  // The header shows the first key's arrow.
  const auto& keys = model_->UserSort();
  for (QHeaderView* header : {view_->horizontalHeader(), frozen_->horizontalHeader()}) {
    header->setSortIndicatorShown(!keys.empty());
    if (!keys.empty())
      header->setSortIndicator(keys.front().column, keys.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

// Falls back to the first visible box when the column's own box is missing or hidden, e.g. for a
// CheckBox column. Returns false when the filter row is hidden or no box is shown.
bool BandedGrid::FocusFilter(int column) {
  if (!filter_row_->isVisible()) return false;
  if (column < 0) column = FocusedColumn();
  QLineEdit* e = filter_row_->Edit(column);
  if (e == nullptr || !e->isVisible()) {
    e = nullptr;
    for (int c = 0; c < ColumnCount() && e == nullptr; ++c) {
      QLineEdit* x = filter_row_->Edit(c);
      if (x != nullptr && x->isVisible()) e = x;
    }
  }
  if (e == nullptr) return false;
  CloseEditor(true);
  // Scrolls so that the column, and with it its filter box, is in sight; row 0 is used when no row
  // is focused.
  if (column >= 0) view_->scrollTo(model_->index(std::max(0, FocusedRow()), column));
  e->setFocus(Qt::ShortcutFocusReason);
  e->selectAll();
  return true;
}

QLineEdit* BandedGrid::FilterEdit(int column) const { return filter_row_->Edit(column); }

void BandedGrid::SetCountCaption(const QString& caption) {
  count_caption_ = caption;
  // The count label is named after the grid, e.g. orders_count, so each grid's label has its own
  // name.
  if (!objectName().isEmpty()) nav_count_->setObjectName(objectName() + QStringLiteral("_count"));
  UpdateNavigator();
}

void BandedGrid::UpdateFilterBox() {
  // The strip below the grid shows only while a filter is active, with the model's description of
  // the filter.
  const bool on = model_->Filtered();
  filter_box_->setVisible(on);
  filter_label_->setText(on ? model_->FilterText() : QString());
}

QString BandedGrid::NavigatorInfo() const {
  const int row = FocusedRow();
  // Focused row 4 of 10 shows "5 of 10"; with no current row, the first number is 0.
  return Tk("NavigatorRecordInfo", "Registro %1 de %2").arg(row < 0 ? 0 : row + 1).arg(ViewRowCount());
}

void BandedGrid::UpdateNavigator() {
  if (nav_info_ != nullptr) nav_info_->setText(NavigatorInfo());
  if (nav_count_ != nullptr) {
    nav_count_->setVisible(!count_caption_.isEmpty());
    // The caption is translated, then %1 becomes the number of rows shown and %2 the model's total
    // count.
    if (!count_caption_.isEmpty()) nav_count_->setText(ui::Tr(count_caption_).arg(ViewRowCount()).arg(model_->TotalCount()));
  }
}

// ---- focus ----------------------------------------------------------------------------

int BandedGrid::FocusedRow() const { return view_->currentIndex().row(); }

int BandedGrid::FocusedColumn() const { return view_->currentIndex().column(); }

void BandedGrid::SetFocusedRow(int display_row) {
  if (display_row < 0 || display_row >= ViewRowCount()) return;
  int col = FocusedColumn();
  // With no current column, the first focusable column is used; if there is none, nothing changes.
  if (col < 0) col = NextFocusable(-1, true);
  if (col < 0) return;
  view_->setCurrentIndex(model_->index(display_row, col));
}

void BandedGrid::SetFocusedColumn(int column) {
  if (column < 0 || column >= ColumnCount() || view_->isColumnHidden(column)) return;
  if (column == FocusedColumn()) return;
  // If the editor's value is refused, the editor stays open and the focus stays in its column.
  if (!CommitEditor()) return;
  int row = FocusedRow();
  // With no current cell, the model's current record gives the row.
  if (row < 0) row = model_->CurrentDisplayRow();
  if (row < 0) {
    // Nothing to stand on (empty grid): no focused cell.
    return;
  }
  // ClearAndSelect leaves only the new cell selected.
  view_->selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

int BandedGrid::NextFocusable(int from, bool forward) const {
  const int n = ColumnCount();
  if (n == 0) return -1;
  int c = from;
  for (int step = 0; step < n; ++step) {
    // The search wraps around: with 5 columns, forward from 4 tries 0 next. It tries each column
    // once, so it returns -1 only when none qualifies.
    c = forward ? (c + 1) % n : (c - 1 + n) % n;
    if (c < 0) c += n;
    if (Column(c).visible && Column(c).focusable && !view_->isColumnHidden(c)) return c;
  }
  return -1;
}

void BandedGrid::FocusNextCell(bool forward) {
  const int next = NextFocusable(FocusedColumn(), forward);
  if (next >= 0) SetFocusedColumn(next);
}

bool BandedGrid::IsEditorOpen() const { return view_->OpenEditor() != nullptr; }

void BandedGrid::CloseEditor(bool commit) {
  if (!IsEditorOpen()) return;
  QWidget* editor = view_->OpenEditor();
  if (editor == nullptr) return;
  // Committing writes the editor's value to the model before the close; a cancel closes with
  // RevertModelCache instead.
  if (commit) view_->Delegate()->Commit(editor);
  emit view_->Delegate()->closeEditor(editor, commit ? QAbstractItemDelegate::NoHint
                                                     : QAbstractItemDelegate::RevertModelCache);
}

bool BandedGrid::CommitEditor() {
  QWidget* editor = view_->OpenEditor();
  if (editor == nullptr) return true;
  // A refused commit leaves the editor open and reports false to the caller.
  if (!view_->Delegate()->Commit(editor)) return false;
  emit view_->Delegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

void BandedGrid::CancelEdit() {
  ui::Guard([&] {
    db::Dataset* ds = Dataset();
    // Acts only while the dataset is editing and grid editing is on; on_cancel_, when set,
    // replaces the dataset's own Cancel.
    if (ds == nullptr || !ds->Editing() || !editing_) return;
    if (on_cancel_) on_cancel_();
    else ds->Cancel();
  });
}

void BandedGrid::OnCurrentChanged(int prev_row, int prev_col, int row, int col) {
  // With syncing_ set, the change came from FollowDataset or from the revert below, so the dataset
  // is not moved again.
  if (!syncing_ && row != prev_row && row >= 0) {
    db::Dataset* ds = Dataset();
    const int target = model_->DatasetRow(row);
    // RecNo is one-based and dataset rows are zero-based, hence the +1 on both sides.
    if (ds != nullptr && target >= 0 && ds->RecNo() != target + 1) {
      // Leaving the row posts or cancels it (the dataset's rule); a refused
      // post keeps the focus on the record being edited.
      if (!ui::Guard([&] { ds->SetRecNo(target + 1); })) {
        const int back = model_->CurrentDisplayRow();
        if (back >= 0 && back != row) {
          syncing_ = true;
          // syncing_ is set around the revert, so the nested current change does not try to move
          // the dataset again.
          view_->setCurrentIndex(model_->index(back, col >= 0 ? col : 0));
          syncing_ = false;
        }
        return;
      }
    }
  }
  if (row != prev_row) {
    UpdateNavigator();
    emit FocusedRowChanged(row);
  }
  // The column signal carries both the previous and the new column, so listeners can compare them.
  if (col != prev_col) emit FocusedColumnChanged(prev_col, col);
}

void BandedGrid::FollowDataset(int display_row) {
  if (syncing_) return;
  syncing_ = true;
  if (display_row >= 0) {
    int col = FocusedColumn();
    // After a re-sort or a filter change the focus keeps its column.
    if (col < 0 && column_before_reset_ >= 0 && column_before_reset_ < ColumnCount() &&
        Column(column_before_reset_).visible && Column(column_before_reset_).focusable)
      col = column_before_reset_;
    if (col < 0) col = NextFocusable(-1, true);
    // Skipped when the view is already on that row, which avoids a redundant current change.
    if (col >= 0 && display_row != FocusedRow()) {
      view_->selectionModel()->setCurrentIndex(model_->index(display_row, col), QItemSelectionModel::ClearAndSelect);
    }
  }
  syncing_ = false;
  UpdateNavigator();
}

// ---- updates --------------------------------------------------------------------------

void BandedGrid::BeginUpdate() {
  // Calls nest. Only the outermost BeginUpdate turns updates off, and only the matching last
  // EndUpdate turns them on and repaints; Begin, Begin, End leaves updates off.
  if (update_count_++ == 0) view_->setUpdatesEnabled(false);
  model_->BeginUpdate();
}

void BandedGrid::EndUpdate() {
  // An EndUpdate with no matching BeginUpdate is ignored.
  if (update_count_ == 0) return;
  model_->EndUpdate();
  if (--update_count_ == 0) {
    view_->setUpdatesEnabled(true);
    view_->viewport()->update();
  }
}

void BandedGrid::Reload(const std::function<void()>& reopen) {
  db::Dataset* ds = Dataset();
  if (ds == nullptr) return;
  const int recno = ds->RecNo();
  const int top = TopRowIndex();
  BeginUpdate();
  ds->DisableControls();
  auto restore = [&] {
    ui::Guard([&] {
      // The old record number is clamped to the new count, e.g. 50 becomes 30 when only 30 records
      // remain. A record number of 0 means there was no current record, and nothing is restored.
      if (ds->Active() && recno > 0) ds->SetRecNo(std::min(recno, ds->RecordCount()));
    });
    ds->EnableControls();
    EndUpdate();
    SetTopRowIndex(top);
  };
  try {
    reopen();
  } catch (...) {
    restore();
    // Restore runs before the rethrow, so controls and updates are enabled again even when
    // reopening fails.
    throw;
  }
  restore();
}

// ---- editing --------------------------------------------------------------------------

bool BandedGrid::StartEdit(int display_row) {
  // Returns the result of ui::Guard. When grid editing is off or the row has no record, it does
  // nothing.
  return ui::Guard([&] {
    db::Dataset* ds = Dataset();
    const int r = model_->DatasetRow(display_row);
    if (ds == nullptr || r < 0 || !editing_) return;
    // Moves the dataset to the row's record (one-based) before starting the edit.
    if (ds->RecNo() != r + 1) ds->SetRecNo(r + 1);
    ds->Edit();
  });
}

bool BandedGrid::CommitValue(int display_row, int column, QString value) {
  if (column < 0 || column >= ColumnCount()) return true;
  const GridColumn& col = Column(column);
  if (col.read_only || !editing_) return true;
  // Unchanged text skips both validation and the write.
  if (value == model_->CellText(display_row, column)) return true;  // nothing typed
  return ui::Guard([&] {
    QString error;
    if (on_validate_ && !on_validate_(column, value, error)) {
      // The validator refusing without a message throws db::Abort, and with a message a
      // runtime_error carrying it; both are thrown inside ui::Guard.
      if (error.isEmpty()) throw db::Abort();
      throw std::runtime_error(error.toStdString());
    }
    model_->setData(model_->index(display_row, column), value, Qt::EditRole);
    emit EditValueChanged(column);
  });
}

void BandedGrid::ToggleCheck(int display_row, int column) {
  ui::Guard([&] {
    if (column < 0 || column >= ColumnCount() || !editing_) return;
    const QModelIndex idx = model_->index(display_row, column);
    // Only cells the model marks as user-checkable can be toggled.
    if (!(model_->flags(idx) & Qt::ItemIsUserCheckable)) return;
    if (view_->currentIndex() != idx) view_->setCurrentIndex(idx);
    const bool checked = idx.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->setData(idx, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    emit EditValueChanged(column);
    db::Dataset* ds = Dataset();
    // With immediate_post_, the toggled value is posted to the dataset at once.
    if (immediate_post_ && ds != nullptr && ds->Editing()) ds->Post();
  });
}

}  // namespace widgets
