/*
 * In-cell editing for BandedGrid: a line editor with an optional picker button, and an editable
 * combo whose table view lists the rows of another dataset. GridDelegate creates these editors,
 * paints check boxes centered, and commits through the grid. BandedTableView routes keys, clicks
 * and layout, including an optional header strip above the viewport. Keys typed in an editor's
 * line reach the delegate's event filter, and Commit emits commitData, whose setModelData calls
 * CommitValue and leaves the result in last_ok_. On success the editor closes and the grid moves
 * the focus. Check box columns never get an editor and toggle through ToggleCheck.
 */
#include "platform/widgets/grid_editors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

#include "platform/db/field.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/localizer.h"

namespace widgets {

// ---- CellEdit -------------------------------------------------------------------

CellEdit::CellEdit(QWidget* parent, EditorKind kind, bool read_only, bool button)
    : QWidget(parent), line_(new QLineEdit(this)) {
  // With zero margins and spacing, the line and the button fill the cell exactly.
  setObjectName(QStringLiteral("cellEdit"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  line_->setFrame(false);
  line_->setReadOnly(read_only);
  // Number editors align right, and Date editors show the day/month/year hint while empty.
  if (kind == EditorKind::Number) line_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (kind == EditorKind::Date) line_->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
  layout->addWidget(line_, 1);
  // The button takes no focus, so the line keeps it. A click is forwarded as ButtonClicked.
  if (button) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("pickerButton"));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    layout->addWidget(b);
    connect(b, &QToolButton::clicked, this, &CellEdit::ButtonClicked);
  }
  // Focus given to the CellEdit goes to its line.
  setFocusProxy(line_);
  // textEdited fires on user edits only, not on setText, so the upper-casing below does not
  // trigger itself again. The cursor is put back: typing "s" after "S" gives "SS" with the cursor
  // still at 2.
  connect(line_, &QLineEdit::textEdited, this, [this, kind](const QString& text) {
    if (kind == EditorKind::UpperText) {
      const QString upper = text.toUpper();
      if (upper != text) {
        const int pos = line_->cursorPosition();
        line_->setText(upper);
        line_->setModified(true);  // still the user's text
        line_->setCursorPosition(pos);
      }
    }
    emit Edited();
  });
}

// ---- ListCombo ------------------------------------------------------------------

ListCombo::ListCombo(QWidget* parent, BandedGrid* grid, int column)
    : QComboBox(parent), grid_(grid), column_(column) {
  // Editable with NoInsert, so typed text never adds an entry to the list.
  setObjectName(QStringLiteral("listCombo"));
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setFrame(false);
  // A table view lets the popup show several columns of each list row.
  auto* table = new QTableView(this);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->setShowGrid(false);
  setView(table);
  setModel(new QStandardItemModel(this));
  // A choice is a pick from the list. The combo would also call typed text
  // that matches an entry a choice when Enter is pressed or the editor
  // closes, and the focus would move on twice.
  QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
  QObject::disconnect(lineEdit(), SIGNAL(returnPressed()), this, nullptr);
  if (completer() != nullptr) QObject::disconnect(completer(), nullptr, this, nullptr);
  // Tab in the open list takes the highlighted entry, as Enter does.
  table->installEventFilter(this);
  Fill();
}

// Tab or Backtab in the open list hides it and takes the highlighted row the way a pick does: it
// sets the text and emits activated. The key is always consumed, so without a valid row it only
// closes the list.
bool ListCombo::eventFilter(QObject* object, QEvent* event) {
  if (object == view() && event->type() == QEvent::KeyPress && view()->isVisible()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      const QModelIndex current = view()->currentIndex();
      hidePopup();
      if (current.isValid()) {
        setEditText(itemText(current.row()));
        emit activated(current.row());
      }
      return true;
    }
  }
  return QComboBox::eventFilter(object, event);
}

// Rebuilds the model from the column's list dataset. The text shown before the rebuild is put back
// at the end, with no current entry. For the state columns the model columns are key UF, UF and
// Nome, so row SP becomes ["SP", "SP", "São Paulo"].
void ListCombo::Fill() {
  const GridColumn& col = grid_->Column(column_);
  const QString keep = currentText();
  auto* m = static_cast<QStandardItemModel*>(model());
  m->clear();
  // Column 0 is the stored key; the shown columns follow.
  m->setColumnCount(1 + static_cast<int>(col.list_columns.size()));
  m->setHorizontalHeaderItem(0, new QStandardItem(QString::fromStdString(col.list_key)));
  for (std::size_t i = 0; i < col.list_columns.size(); ++i) {
    m->setHorizontalHeaderItem(static_cast<int>(i) + 1, new QStandardItem(col.list_columns[i].caption));
  }
  db::Dataset* list = col.list;
  if (list != nullptr && list->Active()) {
    const db::Field* key = list->FindField(col.list_key);
    std::vector<int> shown;
    for (const ListColumn& lc : col.list_columns) {
      const db::Field* f = list->FindField(lc.field);
      // A list field that is not found is recorded as -1 and yields empty cells instead of
      // failing.
      shown.push_back(f != nullptr ? f->Index() : -1);
    }
    for (int r = 0; r < list->RecordCount(); ++r) {
      QList<QStandardItem*> items;
      items << new QStandardItem(key != nullptr ? QString::fromStdString(list->CellText(r, key->Index())) : QString());
      for (int f : shown) items << new QStandardItem(f >= 0 ? QString::fromStdString(list->CellText(r, f)) : QString());
      m->appendRow(items);
    }
    // When the column asks for sorting, model column 1 is sorted, which is the first shown column,
    // not the key.
    if (col.list_sorted && !col.list_columns.empty()) m->sort(1);
  }
  auto* table = static_cast<QTableView*>(view());
  const bool key_shown = std::any_of(col.list_columns.begin(), col.list_columns.end(),
                                     [&](const ListColumn& lc) { return lc.field == col.list_key; });
  table->horizontalHeader()->setVisible(col.list_header);
  table->resizeColumnsToContents();
  // Long descriptions are cut rather than widen the list past a screen.
  for (int c = 1; c < m->columnCount(); ++c) table->setColumnWidth(c, std::min(table->columnWidth(c), 420));
  // The key column shows only when no chosen column shows it already. It
  // stays in the view with no width: the combo measures the popup's rows
  // by it, and a hidden column measures none (an empty popup).
  if (key_shown || !col.list_columns.empty()) table->setColumnWidth(0, 0);
  setCurrentIndex(-1);
  setEditText(keep);
}

// The list opens only when the grid's DropDownOpening handler runs through ui::Guard with success.
// It is refilled on every opening, so changes to the list dataset show up.
void ListCombo::showPopup() {
  // A cell its state makes read-only offers no choice.
  if (lineEdit() != nullptr && lineEdit()->isReadOnly()) return;
  const bool ok = ui::Guard([&] { grid_->EmitDropDownOpening(column_); });
  if (!ok) return;
  Fill();
  auto* table = static_cast<QTableView*>(view());
  int width = 0;
  for (int c = 0; c < model()->columnCount(); ++c) {
    if (!table->isColumnHidden(c)) width += table->columnWidth(c);
  }
  // As wide as its columns, never wider than the screen it opens on.
  const QScreen* on = screen();
  // The width is the sum of the visible columns plus 24, capped at the available width of the
  // screen minus 16. With columns of 0, 40 and 120 pixels the table is at least 184 wide. Without
  // a screen there is no cap.
  const int room = on != nullptr ? on->availableGeometry().width() - 16 : width + 24;
  table->setMinimumWidth(std::min(width + 24, room));
  // MatchFixedString ignores case, so typed "sp" preselects the row SP when the list opens.
  const int found = findText(currentText(), Qt::MatchFixedString);
  if (found >= 0) setCurrentIndex(found);
  QComboBox::showPopup();
}

// Lists the model rows whose cells lie fully inside the popup's viewport, comparing vertical
// extent only through a one-pixel-wide probe. It returns an empty list while the popup is hidden.
std::vector<int> ListCombo::VisibleRows() const {
  std::vector<int> rows;
  if (!view()->isVisible()) return rows;
  const QRect area = view()->viewport()->rect();
  for (int r = 0; r < model()->rowCount(); ++r) {
    const QRect cell = view()->visualRect(model()->index(r, modelColumn()));
    if (cell.height() > 0 && area.contains(QRect(area.left(), cell.top(), 1, cell.height()))) rows.push_back(r);
  }
  return rows;
}

// ---- GridDelegate ---------------------------------------------------------------

GridDelegate::GridDelegate(BandedGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                    const QModelIndex& index) const {
  const int column = index.column();
  const GridColumn& col = grid_->Column(column);
  const int row = index.row();
  // A cell is writable only if the model marks it editable and the column is not read-only.
  // Otherwise the editor still opens but refuses typing.
  const bool writable = (index.flags() & Qt::ItemIsEditable) && !col.read_only;
  if (col.editor == EditorKind::DropDown) {
    auto* combo = new ListCombo(parent, grid_, column);
    combo->lineEdit()->setReadOnly(!writable);
    const bool upper = col.upper_case;
    // Upper-cases typed text the same way CellEdit does, then tells the grid that this row is
    // being edited.
    connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this, combo, row, upper](const QString& text) {
      if (upper && text != text.toUpper()) {
        const int pos = combo->lineEdit()->cursorPosition();
        combo->setEditText(text.toUpper());
        combo->lineEdit()->setModified(true);  // still the user's text
        combo->lineEdit()->setCursorPosition(pos);
      }
      grid_->StartEdit(row);
    });
    // createEditor is const and FinishChoice is not, hence the cast. A pick from the list commits
    // and closes right away.
    connect(combo, &QComboBox::activated, combo, [self = const_cast<GridDelegate*>(this), combo](int i) {
      combo->setEditText(combo->itemText(i));
      self->FinishChoice(combo);
    });
    combo->lineEdit()->installEventFilter(const_cast<GridDelegate*>(this));
    // current_ tracks the open editor until destroyEditor clears it.
    current_ = combo;
    return combo;
  }
  // upper_case overrides the column's own kind, so such a column gets plain upper-case text
  // handling.
  const EditorKind kind = col.upper_case ? EditorKind::UpperText : col.editor;
  auto* edit = new CellEdit(parent, kind, !writable, col.editor == EditorKind::ButtonText);
  edit->Line()->installEventFilter(const_cast<GridDelegate*>(this));
  connect(edit, &CellEdit::Edited, edit, [this, row] { grid_->StartEdit(row); });
  connect(edit, &CellEdit::ButtonClicked, edit, [this, column] {
    ui::Guard([&] { grid_->EmitButtonClick(column); });
  });
  current_ = edit;
  return edit;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (grid_->Column(index.column()).editor != EditorKind::CheckBox) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // Check boxes sit in the middle of their cell.
  QStyleOptionViewItem opt = option;
  // The background and selection are drawn with the indicator and the text removed. The indicator
  // is then drawn alone at style size, centered in option.rect, as on or off from the cell's
  // checkState.
  initStyleOption(&opt, index);
  const Qt::CheckState state = opt.checkState;
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  opt.text.clear();
  QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
  QStyleOptionViewItem check = opt;
  check.rect = QRect(0, 0, style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, opt.widget));
  check.rect.moveCenter(option.rect.center());
  check.state = (check.state & ~(QStyle::State_On | QStyle::State_Off)) |
                (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The view refreshes open editors whenever their record changes; the
  // first key typed starts the edit, whose stamp changes the record: what
  // the user has typed so far stays.
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<ListCombo*>(editor)) {
    if (combo->lineEdit()->isModified()) return;
    combo->setEditText(text);
    // Typing over the cell replaces its code, as in the other editors.
    combo->lineEdit()->selectAll();
  } else if (auto* edit = qobject_cast<CellEdit*>(editor)) {
    if (edit->Line()->isModified()) return;
    edit->SetText(text);
  }
}

QString GridDelegate::EditorText(QWidget* editor) {
  if (auto* combo = qobject_cast<ListCombo*>(editor)) return combo->Text();
  if (auto* edit = qobject_cast<CellEdit*>(editor)) return edit->Text();
  return {};
}

// The model is not written here. The grid's CommitValue decides, and its result is kept in
// last_ok_ for Commit to read.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const {
  last_ok_ = grid_->CommitValue(index.row(), index.column(), EditorText(editor));
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& /*index*/) const {
  editor->setGeometry(option.rect);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  // Check boxes toggle through the grid (edit state, immediate post).
  if (grid_->Column(index.column()).editor == EditorKind::CheckBox) return false;
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Removes this filter from the editor and from every child, such as the line, before the base
// class deletes it, and forgets the editor if it is current_.
void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  auto* self = const_cast<GridDelegate*>(this);
  editor->removeEventFilter(self);
  for (QWidget* child : editor->findChildren<QWidget*>()) child->removeEventFilter(self);
  if (current_ == editor) current_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

// last_ok_ is set to true first, so if no setModelData runs for this editor the commit counts as
// accepted.
bool GridDelegate::Commit(QWidget* editor) {
  last_ok_ = true;
  emit commitData(editor);
  return last_ok_;
}

void GridDelegate::FinishChoice(QWidget* editor) {
  // The column is read before the commit and the close run, so the close-up event names the column
  // where the choice was made.
  const int column = grid_->FocusedColumn();
  if (!Commit(editor)) return;
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  ui::Guard([&] { grid_->EmitDropDownCloseUp(column); });
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  QWidget* editor = qobject_cast<QWidget*>(object);
  // Filters sit on the editor's line; the editor is its container.
  while (editor != nullptr && qobject_cast<CellEdit*>(editor) == nullptr &&
         qobject_cast<ListCombo*>(editor) == nullptr) {
    editor = editor->parentWidget();
  }
  if (editor == nullptr) return QStyledItemDelegate::eventFilter(object, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // With Alt held, the key falls through to default handling. A refused commit keeps the
        // editor open and swallows the key. Backtab or Shift moves the focus back instead of
        // forward.
        if (key->modifiers() & Qt::AltModifier) break;
        if (!Commit(editor)) return true;
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_->FocusNextCell(key->key() != Qt::Key_Backtab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
      }
      case Qt::Key_Escape:
        // RevertModelCache closes the editor without committing.
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
      case Qt::Key_Down:
        // Down opens a closed list, as F4 does, rather than step the value.
        if (auto* combo = qobject_cast<ListCombo*>(editor);
            combo != nullptr && !combo->view()->isVisible() && key->modifiers() == Qt::NoModifier) {
          combo->showPopup();
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }
  if (event->type() == QEvent::FocusOut) {
    // The list popup takes the focus while it is open.
    if (auto* combo = qobject_cast<ListCombo*>(editor); combo != nullptr && combo->view()->isVisible()) return false;
    // An editor already committed and closed loses the focus on its way out.
    if (grid_->View()->OpenEditor() != editor) return false;
    // The base filter is called with the editor, not the inner widget, so that its focus-loss
    // commit and close apply to the editor.
    return QStyledItemDelegate::eventFilter(editor, event);
  }
  return false;
}

// ---- BandedTableView ------------------------------------------------------------

BandedTableView::BandedTableView(BandedGrid* grid) : grid_(grid), delegate_(new GridDelegate(grid, this)) {
  // The editors can be opened by any key, the edit key, a double click, or a click on the already
  // selected cell.
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(true);
  setWordWrap(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsMovable(false);
  // Rows are fixed at the font height plus 6 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumWidth(16);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void BandedTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The base class runs first, then the grid gets both positions. An invalid index reports -1 for
  // its row and column.
  grid_->OnCurrentChanged(previous.row(), previous.column(), current.row(), current.column());
}

void BandedTableView::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Tab and Enter without Ctrl or Alt move the focus through the grid's own cell order, not
      // the view's.
      if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
      grid_->FocusNextCell(e->key() != Qt::Key_Backtab && !(e->modifiers() & Qt::ShiftModifier));
      e->accept();
      return;
    case Qt::Key_Delete:
      if (e->modifiers() & Qt::ControlModifier) {  // deleting from the grid is off
        e->accept();
        return;
      }
      break;
    case Qt::Key_Escape:
      grid_->CancelEdit();
      e->accept();
      return;
    case Qt::Key_F4:
      // F4 opens the cell's list, as the list's own button does.
      if (e->modifiers() == Qt::NoModifier && currentIndex().isValid() &&
          grid_->Column(currentIndex().column()).editor == EditorKind::DropDown) {
        // An editor is opened first unless one is already open, then its list is shown.
        if (delegate_->Current() == nullptr || !Editing()) edit(currentIndex(), EditKeyPressed, e);
        if (auto* combo = qobject_cast<ListCombo*>(OpenEditor())) combo->showPopup();
        e->accept();
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(e);
}

void BandedTableView::mousePressEvent(QMouseEvent* e) {
  const QModelIndex at = indexAt(e->position().toPoint());
  // For example, clicking Descrição on row 5 while Categoria is focused on row 2 makes row 5,
  // column Categoria, current. Clicking the current row does nothing.
  if (at.isValid() && !grid_->Column(at.column()).focusable) {
    // A cell that cannot take the focus moves the row only.
    const int col = grid_->FocusedColumn();
    if (at.row() != currentIndex().row()) setCurrentIndex(model()->index(at.row(), col >= 0 ? col : at.column()));
    e->accept();
    return;
  }
  {
    // clicking_ stays true only while the base handler runs. The Done destructor clears it on
    // every exit from the block, including an exception.
    grid_->clicking_ = true;
    struct Done {
      BandedGrid* grid;
      ~Done() { grid->clicking_ = false; }
    } done{grid_};
    QTableView::mousePressEvent(e);
  }
  // A handler that moved the focus elsewhere (a refused value) moves the
  // highlight with it: the keys go where the highlight is.
  if (currentIndex().isValid() && at.isValid() && currentIndex() != at)
    selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
  // A left click that leaves its own check box cell current toggles it, so the first click on such
  // a cell both moves to it and toggles it.
  if (at.isValid() && e->button() == Qt::LeftButton && currentIndex() == at &&
      grid_->Column(at.column()).editor == EditorKind::CheckBox) {
    grid_->ToggleCheck(at.row(), at.column());
  }
}

bool BandedTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (!index.isValid()) return false;
  const GridColumn& col = grid_->Column(index.column());
  // In check box columns only Space, through AnyKeyPressed, toggles the value. Every other trigger
  // opens no editor.
  if (col.editor == EditorKind::CheckBox) {
    if (trigger == AnyKeyPressed && event != nullptr && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
      grid_->ToggleCheck(index.row(), index.column());
      return true;
    }
    return false;
  }
  // When the grid does not allow editing, ButtonText cells can still open, so their button stays
  // usable.
  if (!grid_->EditingAllowed() && col.editor != EditorKind::ButtonText) return false;
  return QTableView::edit(index, trigger, event);
}

void BandedTableView::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // updateGeometries does nothing while the view is hidden, so the layout is redone once it is
  // shown.
  updateGeometries();
}

void BandedTableView::SetHeaderStrip(QWidget* strip) {
  strip_ = strip;
  // Clearing the strip gives the viewport back its full area.
  if (strip == nullptr) setViewportMargins(0, 0, 0, 0);
  updateGeometries();
}

void BandedTableView::updateGeometries() {
  // Hidden (also while its window is being hidden on the way out): nothing
  // to lay out now; showing it again lays it out (showEvent).
  if (!isVisible()) return;
  QTableView::updateGeometries();
  if (strip_ != nullptr && strip_->isVisible()) {
    // The table puts its header right above the viewport; push the viewport
    // down by the strip and put header and strip back at the top.
    const int hh = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const int sh = strip_->sizeHint().height();
    // With a header 24 high, a strip 20 high and a vertical header 30 wide, the margins are (30,
    // 44, 0, 0). The header then sits at vg.top() − 44 and the strip at vg.top() − 20.
    setViewportMargins(left, hh + sh, 0, 0);
    const QRect vg = viewport()->geometry();
    horizontalHeader()->setGeometry(vg.left(), vg.top() - hh - sh, vg.width(), hh);
    strip_->setGeometry(vg.left(), vg.top() - sh, vg.width(), sh);
    if (verticalHeader()->isVisible()) {
      verticalHeader()->setGeometry(vg.left() - left, vg.top(), left, vg.height());
    }
  }
  // The grid lays out its own parts after every geometry change of the view.
  grid_->Relayout();
}

void BandedTableView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Only horizontal scrolling shifts the columns, so vertical scrolling skips the relayout.
  if (dx != 0) grid_->Relayout();
}

}  // namespace widgets
