#pragma once
// The banded grid's table view and its in-place editors. Internal to
// BandedGrid; tests reach them through BandedGrid::View().
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

#include "platform/ui/application.h"
#include "platform/widgets/banded_model.h"

namespace widgets {

class BandedGrid;

// Text editor of a cell; a picker column adds a button ("...") at the
// right whose click reaches BandedGrid::ButtonClick.
class CellEdit : public QWidget {
  Q_OBJECT
 public:
  CellEdit(QWidget* parent, EditorKind kind, bool read_only, bool button);
  QLineEdit* Line() const { return line_; }
  QString Text() const { return line_->text(); }
  void SetText(const QString& t) { line_->setText(t); }

 signals:
  void ButtonClicked();
  void Edited();

 private:
  QLineEdit* line_;
};

// Drop-down list editor: the line holds the key; the popup shows the list
// dataset's chosen columns, re-read through DropDownOpening first.
class ListCombo : public QComboBox {
  Q_OBJECT
 public:
  ListCombo(QWidget* parent, BandedGrid* grid, int column);
  void showPopup() override;
  void Fill();
  // Rows of the list wholly inside the open popup, in display order.
  std::vector<int> VisibleRows() const;
  QString Text() const { return currentText(); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  BandedGrid* grid_;
  int column_;
};

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  GridDelegate(BandedGrid* grid, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // A released editor hears nothing more of its delegate: its focus loss on
  // the way out would commit to a view that no longer holds it.
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

  // Commits the open editor; false when validation refused the value.
  bool Commit(QWidget* editor);
  // The editor open now, null when none.
  QWidget* Current() const { return current_.data(); }
  void FinishChoice(QWidget* editor);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  static QString EditorText(QWidget* editor);
  BandedGrid* grid_;
  mutable bool last_ok_ = true;
  mutable QPointer<QWidget> current_;
};

class BandedTableView : public ui::Guarded<QTableView> {
  Q_OBJECT
 public:
  explicit BandedTableView(BandedGrid* grid);
  using QAbstractItemView::edit;
  QWidget* OpenEditor() const { return Editing() ? delegate_->Current() : nullptr; }
  bool Editing() const { return state() == EditingState; }
  GridDelegate* Delegate() const { return delegate_; }
  int CurrentRowIndex() const { return currentIndex().row(); }
  // A strip (the filter row) shown between the column headers and the rows.
  void SetHeaderStrip(QWidget* strip);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void showEvent(QShowEvent* event) override;

 private:
  BandedGrid* grid_;
  QWidget* strip_ = nullptr;
  GridDelegate* delegate_;
};

}  // namespace widgets
