/*
 * Combines a line edit that has a dd/mm/yyyy input mask with a drop button that opens a calendar
 * popup, which is built on first use. value_ holds the editor's value: ShowValue writes it into
 * the box, and SetValueInternal is the one path that changes it, emitting ValueChanged only when
 * it really differs. Typed text reaches value_ through CommitText, which runs from the event
 * filter on Enter or when focus leaves with modified text, and from ShowPopup before the popup
 * opens. Calendar clicks and the Today and Clear buttons set the value directly. committing_
 * blocks re-entry while a warning is shown, and read_only_ gates every path that changes the
 * value.
 */
#include "platform/widgets/date_edit.h"

#include "platform/ui/catalogue.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/localizer.h"

namespace widgets {

namespace {

// Time parts are read and discarded.
QDate ToQDate(const db::DateTime& d) {
  int y = 0, m = 0, day = 0, h = 0, mi = 0, s = 0;
  d.ToParts(y, m, day, h, mi, s);
  return QDate(y, m, day);
}

db::DateTime FromQDate(const QDate& d) { return db::DateTime::FromParts(d.year(), d.month(), d.day()); }

// A box holding only mask separators has no digits and counts as empty.
bool HasDigits(const QString& text) {
  for (const QChar c : text)
    if (c.isDigit()) return true;
  return false;
}

}  // namespace

DateEdit::DateEdit(QWidget* parent, const QString& name)
    : QWidget(parent), edit_(new QLineEdit(this)), drop_(new QToolButton(this)) {
  if (!name.isEmpty()) setObjectName(name);
  edit_->setObjectName(QStringLiteral("edit"));
  drop_->setObjectName(QStringLiteral("drop"));
  drop_->setArrowType(Qt::DownArrow);
  drop_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_, 1);
  layout->addWidget(drop_);
  // Focus given to the widget goes to the line edit, which is where the event filter watches it.
  setFocusProxy(edit_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Not editingFinished: a masked box holding a half-typed date never
  // emits it, and that text must still be answered.
  edit_->installEventFilter(this);
  ui::Connect(drop_, &QToolButton::clicked, this, [this] { ShowPopup(); });
  // A null initial value with no focus leaves the box empty and without a mask.
  ShowValue();
}

QString DateEdit::Text() const { return HasDigits(edit_->text()) ? edit_->text() : QString(); }

// Signals are blocked while the text is set. Clearing the modified flag keeps a later focus-out
// from committing text that was only displayed.
void DateEdit::ShowValue() {
  const QSignalBlocker quiet(edit_);
  edit_->setText(value_.IsNull() ? QString() : QString::fromStdString(value_.AsDateTime().ToDateString()));
  edit_->setModified(false);
  UpdateMask();
}

void DateEdit::UpdateMask(bool typing) {
  // The mask guides typing; an empty editor without focus shows nothing
  // rather than the mask's separators.
  const bool wanted = typing || edit_->hasFocus() || !value_.IsNull() || HasDigits(edit_->text());
  // Returns early when the mask is already on or off as wanted.
  if (wanted == !edit_->inputMask().isEmpty()) return;
  const QSignalBlocker quiet(edit_);
  // The modified flag is saved and restored around the mask change, because CommitText on
  // focus-out depends on it.
  const bool modified = edit_->isModified();
  // '9' lets a digit be left blank, so an empty box is allowed.
  edit_->setInputMask(wanted ? QStringLiteral("99/99/9999;_") : QString());
  if (!wanted) edit_->clear();
  edit_->setModified(modified);
}

void DateEdit::SetValueInternal(const db::Variant& value) {
  // The comparison is made before value_ is overwritten, so ValueChanged fires only on a real
  // change, but the box is refreshed either way.
  const bool changed = !(value == value_);
  value_ = value;
  ShowValue();
  if (changed) emit ValueChanged();
}

// A date-time keeps only its day, and empty text means null. Text that ParseBrazilian rejects, or
// a Variant of any other kind, reaches the throw.
void DateEdit::SetValue(const db::Variant& value) {
  if (value.IsNull()) return SetValueInternal({});
  if (const db::DateTime* d = value.date()) return SetValueInternal(d->DateOnly());
  if (const std::string* text = value.text()) {
    if (text->empty()) return SetValueInternal({});
    if (auto d = db::DateTime::ParseBrazilian(*text)) return SetValueInternal(d->DateOnly());
  }
  throw std::invalid_argument("Date editor '" + objectName().toStdString() + "': '" +
                              value.AsString() + "' is not a date (dd/mm/yyyy)");
}

bool DateEdit::CommitText() {
  if (committing_ || read_only_) return true;
  committing_ = true;
  const QString text = Text();
  bool ok = true;
  if (text.isEmpty()) {
    SetValueInternal({});
  } else if (auto d = db::DateTime::ParseBrazilian(text.toStdString()); d && text.size() == 10) {
    SetValueInternal(d->DateOnly());
  } else {
    ok = false;
    const QString message = QString::fromStdString(ToolkitText("DateEditInvalid", "Data inválida: %1"));
    ui::MessageWarning(message.arg(edit_->displayText()));
    edit_->setFocus(Qt::OtherFocusReason);
  }
  committing_ = false;
  return ok;
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusIn) UpdateMask();
    // The filter runs before the line edit handles the key, so the mask is in place before the
    // first character is typed.
    if (event->type() == QEvent::KeyPress && !read_only_) UpdateMask(true);
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    // Focus going to the popup is not a commit, because ShowPopup has already committed.
    const bool leaving = event->type() == QEvent::FocusOut &&
                         static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    // ui::Guard wraps the commit, so anything thrown does not leave the event filter.
    if ((enter || (leaving && edit_->isModified())) && !read_only_) ui::Guard([this] { CommitText(); });
    // After any commit, a box left empty loses its mask.
    if (event->type() == QEvent::FocusOut) UpdateMask();
  }
  // The base result is returned, so the event still reaches the line edit.
  return QWidget::eventFilter(watched, event);
}

void DateEdit::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  edit_->setReadOnly(read_only);
  // The drop button needs the editor to be both writable and enabled. changeEvent keeps it in step
  // when the enabled state changes.
  drop_->setEnabled(!read_only && isEnabled());
  if (read_only) {
    ShowValue();  // typed text that was never taken goes
    if (popup_ != nullptr) popup_->hide();
  }
}

void DateEdit::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) drop_->setEnabled(!read_only_ && isEnabled());
  QWidget::changeEvent(event);
}

void DateEdit::ClearClick() {
  if (read_only_ || !isEnabled()) return;
  SetValueInternal({});
  if (popup_ != nullptr) popup_->hide();
}

void DateEdit::TodayClick() {
  if (read_only_ || !isEnabled()) return;
  // Today is stored without its time of day.
  SetValueInternal(db::DateTime::Now().DateOnly());
  if (popup_ != nullptr) popup_->hide();
}

void DateEdit::EnsurePopup() {
  if (popup_ != nullptr) return;
  // A Qt::Popup frame parented to the editor. It closes when clicked outside and is destroyed with
  // the editor.
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setObjectName(QStringLiteral("popup"));
  popup_->setFrameShape(QFrame::Box);
  calendar_ = new QCalendarWidget(popup_);
  calendar_->setObjectName(QStringLiteral("calendar"));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  today_ = new QPushButton(QString::fromStdString(ToolkitText("DateEditToday", "Hoje")), popup_);
  today_->setObjectName(QStringLiteral("btnToday"));
  clear_ = new QPushButton(QString::fromStdString(ToolkitText("DateEditClear", "Limpar")), popup_);
  clear_->setObjectName(QStringLiteral("btnClear"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(today_);
  buttons->addWidget(clear_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(2, 2, 2, 4);
  layout->addWidget(calendar_);
  layout->addLayout(buttons);
  ui::Connect(today_, &QPushButton::clicked, this, [this] { TodayClick(); });
  ui::Connect(clear_, &QPushButton::clicked, this, [this] { ClearClick(); });
  // activated and clicked both take the date and close the popup, so keyboard and mouse selection
  // behave the same way.
  ui::Connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
    if (read_only_) return;
    SetValueInternal(FromQDate(d));
    popup_->hide();
  });
  ui::Connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
    if (read_only_) return;
    SetValueInternal(FromQDate(d));
    popup_->hide();
  });
}

void DateEdit::ShowPopup() {
  if (read_only_ || !isEnabled()) return;
  // Pending typed text is committed first, and invalid text keeps the popup closed.
  if (edit_->isModified() && !CommitText()) return;
  EnsurePopup();
  // Month and day names in the session's language, whatever the machine says;
  // the buttons' texts too.
  switch (ui::CatalogueLanguage()) {
    case 2: calendar_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain)); break;
    case 3: calendar_->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); break;
    default: calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)); break;
  }
  today_->setText(QString::fromStdString(ToolkitText("DateEditToday", "Hoje")));
  clear_->setText(QString::fromStdString(ToolkitText("DateEditClear", "Limpar")));
  const QDate shown = value_.IsNull() ? QDate::currentDate() : ToQDate(value_.AsDateTime());
  {
    // Signals are blocked so that preselecting the shown date does not emit a selection signal.
    const QSignalBlocker quiet(calendar_);
    calendar_->setSelectedDate(shown);
  }
  popup_->adjustSize();
  // The popup opens just below the editor, in global coordinates.
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

QSize DateEdit::sizeHint() const {
  // Width is the sample text's advance plus 12 pixels, plus the drop button's preferred width.
  const int text = edit_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12;
  return {text + drop_->sizeHint().width(), edit_->sizeHint().height()};
}

}  // namespace widgets
