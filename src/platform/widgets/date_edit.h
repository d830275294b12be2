#pragma once
// A date-only editor: "dd/mm/yyyy" typed into a masked box, or picked from
// a drop-down calendar whose buttons clear the value or take today's date.
// The value is a db::Variant, null or a date without time.
//
// Typed text is taken on Enter or when the focus leaves: empty text gives
// null, a real date gives that date, anything else gets a warning that
// names the text, which stays in the box for correcting; the value does
// not change. Read-only shows the value and refuses every edit.
#include <QFrame>
#include <QString>
#include <QWidget>

#include "platform/db/variant.h"

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace widgets {

class DateEdit : public QWidget {
  Q_OBJECT

 public:
  explicit DateEdit(QWidget* parent = nullptr, const QString& name = {});

  db::Variant Value() const { return value_; }
  // Null, a date-time (kept as its day) or text in "dd/mm/yyyy". Throws
  // std::invalid_argument naming the editor and the value otherwise; the
  // previous value stays.
  void SetValue(const db::Variant& value);
  bool IsNull() const { return value_.IsNull(); }
  // What the box shows ("" when null).
  QString Text() const;

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);

  // Takes the typed text now, as Enter does. Returns false when it is not a
  // date (after the warning).
  bool CommitText();

  // The buttons of the drop-down; they refuse while read-only.
  void ClearClick();
  void TodayClick();

  QLineEdit* Editor() const { return edit_; }
  QToolButton* DropButton() const { return drop_; }
  // The drop-down, created on first use; null before.
  QFrame* Popup() const { return popup_; }
  void ShowPopup();

  QSize sizeHint() const override;

 signals:
  void ValueChanged();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetValueInternal(const db::Variant& value);
  void ShowValue();
  void UpdateMask(bool typing = false);
  void EnsurePopup();

  QLineEdit* edit_;
  QToolButton* drop_;
  QFrame* popup_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QPushButton* today_ = nullptr;
  QPushButton* clear_ = nullptr;
  db::Variant value_;
  bool read_only_ = false;
  bool committing_ = false;
};

}  // namespace widgets
