// `texts`: every text the current window shows a user, in the session's
// language: its title, captions, tab texts, hints, placeholders, menu items,
// grid headers and bands, record-grid and header-bar captions.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "platform/ui/catalogue.h"
#include "platform/ui/script/script_runner.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/header_bar.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/record_grid.h"

namespace ui::script {
namespace {

// Gathers one output line per non-blank text, in the order Walk visits the widgets; ShownTexts
// returns these lines as they stand.
struct Collector {
  QStringList lines;
  void Add(const QString& path, const QString& kind, const QString& text) {
    // Whitespace-only texts add nothing, so callers pass any caption, hint or placeholder property
    // without checking it first.
    if (text.trimmed().isEmpty()) return;
    QString shown = text;
    // Backslashes are doubled before line breaks become a backslash and n, so each entry stays on
    // one line and a real break cannot be confused with a text that already held a backslash
    // followed by n.
    shown.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // Each line is the path, the kind and the escaped text in double quotes, e.g. main/okButton
    // caption "OK".
    lines << path + QLatin1Char(' ') + kind + QStringLiteral(" \"") + shown + QLatin1Char('"');
  }
};

// An unnamed object shows as its class in angle brackets, e.g. <QLabel>, so unnamed siblings of
// one class share a path segment.
QString NameOf(const QObject* o) {
  return o->objectName().isEmpty() ? QStringLiteral("<") + o->metaObject()->className() + QLatin1Char('>')
                                   : o->objectName();
}

// Separators and invisible actions are skipped; each remaining action is listed under the path of
// the widget it is attached to.
void Actions(Collector& c, const QString& path, const QWidget* w) {
  for (QAction* a : w->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QString name = path + QLatin1Char('/') + NameOf(a);
    c.Add(name, QStringLiteral("caption"), a->text());
    // An action's tool tip defaults to its text without the mnemonic.
    if (a->toolTip() != QString(a->text()).remove(QLatin1Char('&')))
      c.Add(name, QStringLiteral("hint"), a->toolTip());
  }
}

// Only a table view with a visible horizontal header reports column headers; any other item view
// adds nothing here.
void Header(Collector& c, const QString& path, const QAbstractItemView* view) {
  const QAbstractItemModel* m = view->model();
  auto* table = qobject_cast<const QTableView*>(view);
  if (m == nullptr || table == nullptr || table->horizontalHeader()->isHidden()) return;
  for (int col = 0; col < m->columnCount(); ++col) {
    if (table->isColumnHidden(col)) continue;
    // Columns are addressed by model column number, so hidden columns leave gaps in the numbering,
    // e.g. #0 then #2.
    const QString name = path + QStringLiteral("#") + QString::number(col);
    c.Add(name, QStringLiteral("header"), m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
    c.Add(name, QStringLiteral("hint"), m->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString());
  }
}

// Depth-first: the widget's own texts, then its actions, then each qualifying child, whose path
// extends this one with '/'.
void Walk(Collector& c, const QString& parent, const QWidget* w) {
  const QString path = parent.isEmpty() ? NameOf(w) : parent + QLatin1Char('/') + NameOf(w);
  if (w->isWindow()) c.Add(path, QStringLiteral("title"), w->windowTitle());
  c.Add(path, QStringLiteral("hint"), w->toolTip());
  // Only the first matching branch applies. The tool button test must come before QAbstractButton,
  // which also matches tool buttons.
  if (auto* tool = qobject_cast<const QToolButton*>(w); tool && tool->defaultAction()) {
    // Its action is the window's and walked there.
  } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
    c.Add(path, QStringLiteral("caption"), button->text());
  } else if (auto* label = qobject_cast<const QLabel*>(w)) {
    c.Add(path, QStringLiteral("caption"), label->text());
  } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
    c.Add(path, QStringLiteral("caption"), group->title());
  } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
    c.Add(path, QStringLiteral("placeholder"), edit->placeholderText());
  } else if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) {
      c.Add(path + QStringLiteral("#") + QString::number(i), QStringLiteral("tab"), tabs->tabText(i));
      c.Add(path + QStringLiteral("#") + QString::number(i), QStringLiteral("hint"), tabs->tabToolTip(i));
    }
  } else if (auto* menu = qobject_cast<const QMenu*>(w)) {
    c.Add(path, QStringLiteral("caption"), menu->title());
  } else if (auto* combo = qobject_cast<const QComboBox*>(w);
             combo && !combo->isEditable() && qobject_cast<const widgets::LookupCombo*>(w) == nullptr) {
    for (int i = 0; i < combo->count(); ++i)
      c.Add(path + QStringLiteral("#") + QString::number(i), QStringLiteral("item"), combo->itemText(i));
  } else if (auto* grid = qobject_cast<const widgets::BandedGrid*>(w)) {
    // Band captions are run through Tr here, as BandHeader does when it paints them.
    for (std::size_t b = 0; b < grid->Bands().size(); ++b)
      c.Add(path + QStringLiteral("#band") + QString::number(b), QStringLiteral("band"),
            Tr(grid->Bands()[b].caption));
  } else if (auto* record = qobject_cast<const widgets::RecordGrid*>(w)) {
    for (std::size_t r = 0; r < record->Rows().size(); ++r)
      c.Add(path + QStringLiteral("#") + QString::number(r), QStringLiteral("caption"), Tr(record->Rows()[r].caption));
  } else if (auto* bar = qobject_cast<const widgets::HeaderBar*>(w)) {
    for (int s = 0; s < bar->Count(); ++s)
      c.Add(path + QStringLiteral("#") + QString::number(s), QStringLiteral("header"), Tr(bar->At(s).text));
  } else if (auto* view = qobject_cast<const QAbstractItemView*>(w)) {
    Header(c, path, view);
  }
  Actions(c, path, w);
  for (const QObject* child : w->children()) {
    auto* cw = qobject_cast<const QWidget*>(child);
    if (cw == nullptr) continue;
    // Pages of a tab widget or a stack count as shown; menus are popups.
    const bool page = qobject_cast<const QStackedWidget*>(w) != nullptr;
    // A hidden child is skipped unless its parent is a QStackedWidget or the child is a menu, so
    // every page of a stack is listed, not just the current one.
    if (cw->isHidden() && !page && qobject_cast<const QMenu*>(cw) == nullptr) continue;
    // Other top-level children, such as dialogs, are separate windows and are not listed under
    // this one.
    if (cw->isWindow() && qobject_cast<const QMenu*>(cw) == nullptr) continue;
    if (qobject_cast<const QTabBar*>(cw) != nullptr) continue;  // its tab widget tells
    Walk(c, path, cw);
  }
}

}  // namespace

// Translates the window's widgets first so that the texts collected are in the session's language,
// then walks from the window with an empty parent path.
QStringList ShownTexts(QWidget* window) {
  TranslateWidgets(window);
  Collector c;
  Walk(c, QString(), window);
  return c.lines;
}

}  // namespace ui::script
