#pragma once
// A lookup combo box: picks one entry of a list dataset, identified by its
// key field. The drop-down is a table of the list's columns with their
// captions, as wide as its columns; the box shows the text of the list
// field (column 0 unless set), so an entry whose shown value is null shows
// as empty text.
//
// Choosing an entry (drop-down, arrow keys, wheel, typing, SetKeyValue)
// moves the list dataset to it, so code may read the choice from the
// list's current record. Typing searches incrementally in the list field,
// from the start of the text, with or without regard to case; a character
// that matches nothing is ignored, Backspace takes the last one back.
#include <QComboBox>
#include <QString>
#include <string>
#include <vector>

#include "platform/db/dataset.h"

namespace widgets {

class DatasetModel;
class LookupSortProxy;

class LookupCombo : public QComboBox {
  Q_OBJECT

 public:
  struct Column {
    std::string field;
    QString caption;  // empty: the column has no caption
    int width = 0;    // 0: fit to its contents when the list drops down
  };

  explicit LookupCombo(QWidget* parent = nullptr, const QString& name = {});
  ~LookupCombo() override;

  // The list must outlive the binding or tell the combo it goes away
  // (datasets do, on destruction).
  void SetListDataset(db::Dataset* list);
  db::Dataset* ListDataset() const;
  void SetKeyField(std::string field) { key_field_ = std::move(field); }
  const std::string& KeyField() const { return key_field_; }
  void SetListColumns(std::vector<Column> columns);
  const std::vector<Column>& ListColumns() const { return columns_; }
  // Column whose text the box shows and typing searches.
  void SetListFieldIndex(int column);
  int ListFieldIndex() const { return modelColumn(); }
  // Column the drop-down is sorted by; -1 keeps the list's own order.
  void SetSortedColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
  int SortedColumn() const { return sorted_column_; }

  bool CaseSensitiveSearch() const { return case_sensitive_; }
  void SetCaseSensitiveSearch(bool on) { case_sensitive_ = on; }
  // Text typed so far in the current search.
  const QString& SearchText() const { return search_; }

  // Key of the chosen entry; null when nothing is chosen.
  db::Variant KeyValue() const { return key_; }
  // Chooses the entry with this key (null: none). Throws std::invalid_argument
  // naming the combo, key field and value when the list has no such entry;
  // the previous choice stays.
  void SetKeyValue(const db::Variant& key);
  // The text shown in the box.
  QString Text() const { return currentText(); }

  // Row of the drop-down (in its sorted order) holding `key`, -1 when none.
  int RowOfKey(const db::Variant& key) const;
  // Width the drop-down takes for its columns.
  int DropDownWidth() const;

  void showPopup() override;

 signals:
  void KeyValueChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The user or code chose the drop-down row `row` (-1: nothing).
  void Choose(int row);
  // Shows the entry of key_ again after the list changed under the model.
  void Resync();
  db::Variant KeyAt(int row) const;
  bool Search(const QString& text);
  void FitColumns();

  DatasetModel* source_;
  LookupSortProxy* proxy_;
  std::vector<Column> columns_;
  std::string key_field_;
  int sorted_column_ = -1;
  bool case_sensitive_ = false;
  QString search_;
  db::Variant key_;
  bool syncing_ = false;
};

}  // namespace widgets
