/*
 * Translates Portuguese texts into Spanish or English and keeps the texts of live widgets in the
 * active language. Each language's catalogue is loaded once. Its compiled translator answers exact
 * texts, and the translators' file supplies sources with %N placeholders, which become regex
 * patterns. Lookup tries the memo, then the exact text, then the patterns, then splits the text by
 * lines and list separators, calling itself on each part. Apply stores each widget text's
 * Portuguese source in dynamic properties. The ShownTexts event filter reapplies it whenever a
 * widget is shown, painted or polished.
 */
#include "platform/ui/catalogue.h"

#include "platform/ui/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace ui {
namespace {

// The contexts of the library's catalogues: texts of windows and messages,
// and fixed values shown in grid cells.
constexpr char kContext[] = "impostos_entrada";
// Context used only by TrValue, which never falls back to patterns or splitting.
constexpr char kValues[] = "valores";

// One catalogue source containing placeholders, compiled into an anchored regex with one lazy
// capture per placeholder.
struct Pattern {
  QRegularExpression expression;
  std::vector<int> numbers;  // the %N of each capture, in order
  QString source;
  qsizetype literal = 0;     // characters outside the placeholders
};

// `memo` caches every Lookup result for this language, including null ones, so a text without an
// entry is not matched against every pattern again.
struct Catalogue {
  QTranslator compiled;
  bool loaded = false;
  std::vector<Pattern> patterns;
  QHash<QString, QString> memo;
};

// Shared by Tr, TrValue and the number helpers; changed only through SetCatalogueLanguage.
int g_language = kPortuguese;

// The catalogue of language 2 or 3, loaded on first use from the resources
// the build compiled in (an empty catalogue when they are missing).
Catalogue& CatalogueOf(int language) {
  // Slot 0 holds Spanish and slot 1 any other language; each catalogue is built on first use and
  // kept for the life of the process.
  static std::array<std::unique_ptr<Catalogue>, 2> catalogues;
  auto& slot = catalogues[language == kSpanish ? 0 : 1];
  if (slot) return *slot;
  slot = std::make_unique<Catalogue>();
  const QString base = language == kSpanish ? QStringLiteral("impostos_entrada_es")
                                            : QStringLiteral("impostos_entrada_en");
  // When the .qm file fails to load, `loaded` stays false and Exact returns null for every text,
  // although patterns are still read from the .ts file.
  slot->loaded = slot->compiled.load(QStringLiteral(":/i18n/") + base + QStringLiteral(".qm"));
  // The compiled catalogue answers exact texts only; the patterns' sources
  // are read from the translators' file, which the build embeds beside it.
  QFile ts(QStringLiteral(":/i18n/source/") + base + QStringLiteral(".ts"));
  if (ts.open(QIODevice::ReadOnly)) {
    QXmlStreamReader xml(&ts);
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("source")) continue;
      const QString source = xml.readElementText();
      // Only sources containing %1..%9 become patterns; plain sources are answered by the compiled
      // translator alone.
      if (!placeholder.match(source).hasMatch()) continue;
      Pattern p;
      p.source = source;
      QString regex;
      qsizetype at = 0;
      auto it = placeholder.globalMatch(source);
      while (it.hasNext()) {
        const auto m = it.next();
        // For the source "Linha %1 de %2" this builds the regex "Linha (.*?) de (.*?)" with
        // numbers {1, 2} and literal 6 + 4 + 0 = 10. Anchoring makes the whole text match.
        regex += QRegularExpression::escape(source.mid(at, m.capturedStart() - at));
        p.literal += m.capturedStart() - at;
        regex += QStringLiteral("(.*?)");
        p.numbers.push_back(m.captured(1).toInt());
        at = m.capturedEnd();
      }
      regex += QRegularExpression::escape(source.mid(at));
      p.literal += source.size() - at;
      p.expression.setPattern(QRegularExpression::anchoredPattern(regex));
      // Lets a capture span line breaks, so an argument may hold several lines.
      p.expression.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
      slot->patterns.push_back(std::move(p));
    }
    // The most specific pattern first.
    std::stable_sort(slot->patterns.begin(), slot->patterns.end(),
                     [](const Pattern& a, const Pattern& b) { return a.literal > b.literal; });
  }
  return *slot;
}

QString Exact(Catalogue& catalogue, const QString& text) {
  // A null result means no entry, which is how callers tell a missing entry from an empty
  // translation.
  if (!catalogue.loaded) return {};
  return catalogue.compiled.translate(kContext, text.toUtf8().constData());
}

// `portuguese` translated, or a null string when the catalogue has no entry.
QString Lookup(const QString& portuguese, int language, int depth) {
  // Blank texts and nesting beyond depth 3 give null, which bounds the recursion through arguments
  // and split parts.
  if (portuguese.trimmed().isEmpty() || depth > 3) return {};
  Catalogue& catalogue = CatalogueOf(language);
  if (auto found = catalogue.memo.constFind(portuguese); found != catalogue.memo.constEnd()) return *found;
  QString result = Exact(catalogue, portuguese);
  if (result.isNull()) {
    for (const Pattern& p : catalogue.patterns) {
      const auto m = p.expression.match(portuguese);
      if (!m.hasMatch()) continue;
      const QString translated = Exact(catalogue, p.source);
      if (translated.isNull()) continue;
      // Indexed by placeholder digit (1..9). A %N in the translation that has no capture in the
      // source is replaced by an empty string.
      std::array<QString, 10> args;
      for (std::size_t i = 0; i < p.numbers.size(); ++i) {
        const QString arg = m.captured(static_cast<int>(i) + 1);
        // Each captured argument is itself translated when the catalogue knows it; otherwise the
        // Portuguese argument is kept.
        const QString inner = Lookup(arg, language, depth + 1);
        args[static_cast<std::size_t>(p.numbers[i])] = inner.isNull() ? arg : inner;
      }
      QString out;
      // Copies the translation and replaces each %N with its argument; a '%' not followed by 1..9
      // is kept as it is.
      for (qsizetype i = 0; i < translated.size(); ++i) {
        const QChar c = translated[i];
        if (c == QLatin1Char('%') && i + 1 < translated.size() && translated[i + 1] >= QLatin1Char('1') &&
            translated[i + 1] <= QLatin1Char('9')) {
          out += args[static_cast<std::size_t>(translated[i + 1].digitValue())];
          ++i;
        } else {
          out += c;
        }
      }
      result = out;
      // The first matching pattern that has a translation wins, and thanks to the sort that is the
      // most specific one.
      break;
    }
  }
  // Lines, then a list's items ("UF Origem diferente; fora da vigência");
  // inside a pattern's argument also a list of names ("padrão (Categoria,
  // UF Origem)"), which in a whole sentence would be its clauses.
  for (const QString& separator : {QStringLiteral("\n"), QStringLiteral("; "), QStringLiteral(", ")}) {
    if (separator == QStringLiteral(", ") && depth == 0) continue;
    // Splitting is tried only when nothing matched yet, and only with separators the text
    // contains. Lines come first, so "A\nB; C" is split into "A" and "B; C", and the second part
    // is split again at depth 1.
    if (!result.isNull() || !portuguese.contains(separator)) continue;
    QStringList out;
    bool any = false;
    for (const QString& part : portuguese.split(separator)) {
      const QString t = Lookup(part, language, depth + 1);
      any = any || !t.isNull();
      out << (t.isNull() ? part : t);
    }
    // Parts with no entry stay in Portuguese; if no part was translated, the result stays null.
    if (any) result = out.join(separator);
  }
  catalogue.memo.insert(portuguese, result);
  return result;
}

// ---- shown texts --------------------------------------------------------------

// Translates one shown text of `object`: the Portuguese it was given is kept
// in a property, so that a text the code sets later is told apart from the
// translation shown, and Portuguese comes back when the language returns to 1.
template <typename Get, typename Set>
void Apply(QObject* object, const char* key, Get get, Set set) {
  // Each text of a widget (title, tip, tab N ...) keeps its own pair of properties.
  const QByteArray source_key = QByteArray("_ie_src_") + key;
  const QByteArray shown_key = QByteArray("_ie_shown_") + key;
  const QString shown = get();
  const QVariant given = object->property(source_key.constData());
  const QVariant last = object->property(shown_key.constData());
  // A text that was never set and is empty needs no entry.
  if (!given.isValid() && shown.isEmpty()) return;
  // If the widget still shows what was last written, the stored Portuguese is the source.
  // Otherwise the code has set a new text, and that text becomes the source. Example: after "Sair"
  // is shown as "Exit", a widget still showing "Exit" yields "Sair" again.
  const QString source = last.isValid() && last.toString() == shown ? given.toString() : shown;
  // In Portuguese Tr returns the source unchanged, which puts the original text back.
  const QString target = Tr(source);
  object->setProperty(source_key.constData(), source);
  object->setProperty(shown_key.constData(), target);
  // The setter is skipped when nothing changes, so no needless change events are raised.
  if (target != shown) set(target);
}

void ApplyAction(QAction* action) {
  Apply(action, "text", [&] { return action->text(); }, [&](const QString& t) { action->setText(t); });
  Apply(action, "tip", [&] { return action->toolTip(); }, [&](const QString& t) { action->setToolTip(t); });
}

void ApplyTabs(QTabBar* bar) {
  for (int i = 0; i < bar->count(); ++i) {
    // Properties are keyed by tab position, so the source stays with the index, not with the tab.
    const QByteArray key = "tab" + QByteArray::number(i);
    const QByteArray tip = "tabtip" + QByteArray::number(i);
    Apply(bar, key.constData(), [&] { return bar->tabText(i); }, [&](const QString& t) { bar->setTabText(i, t); });
    Apply(bar, tip.constData(), [&] { return bar->tabToolTip(i); },
          [&](const QString& t) { bar->setTabToolTip(i, t); });
  }
}

// The widget's own texts (not its children's).
void ApplyWidget(QWidget* w) {
  if (w->isWindow()) {
    Apply(w, "title", [&] { return w->windowTitle(); }, [&](const QString& t) { w->setWindowTitle(t); });
  }
  Apply(w, "tip", [&] { return w->toolTip(); }, [&](const QString& t) { w->setToolTip(t); });
  // QToolButton is tested before QAbstractButton because it is one; with a default action, the
  // action's text is translated instead.
  if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->defaultAction()) {
    ApplyAction(tool->defaultAction());
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    Apply(w, "text", [&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    Apply(w, "text", [&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    Apply(w, "text", [&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    Apply(w, "placeholder", [&] { return edit->placeholderText(); },
          [&](const QString& t) { edit->setPlaceholderText(t); });
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && plain->isReadOnly()) {
    // A read-only report window: its lines are translated as a whole.
    Apply(w, "text", [&] { return plain->toPlainText(); }, [&](const QString& t) { plain->setPlainText(t); });
  } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
    ApplyTabs(bar);
  } else if (auto* menu = qobject_cast<QMenu*>(w)) {
    ApplyAction(menu->menuAction());
  }
  // Actions attached to the widget are handled as well, whatever its kind.
  for (QAction* action : w->actions()) ApplyAction(action);
}

// Keeps the shown texts of every widget in the active language.
class ShownTexts : public QObject {
 public:
  // Always returns false: the filter only updates texts and never consumes an event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Paint:
      case QEvent::WindowTitleChange:
      case QEvent::ToolTip:
      case QEvent::Polish:
        // Setters such as setWindowTitle send events that reach this filter again before it
        // returns; busy_ stops that nested pass.
        if (!busy_) {
          busy_ = true;
          ApplyWidget(static_cast<QWidget*>(watched));
          busy_ = false;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool busy_ = false;
};

// A QPointer, so the state checks in TranslateShownTexts notice when the filter has been deleted.
QPointer<ShownTexts> g_shown;

}  // namespace

void SetCatalogueLanguage(int language) {
  CheckLanguage(language);
  g_language = language;
}

int CatalogueLanguage() { return g_language; }

QString Tr(const QString& portuguese) { return Tr(portuguese, g_language); }

QString Tr(const QString& portuguese, int language) {
  CheckLanguage(language);
  // Portuguese never touches a catalogue.
  if (language == kPortuguese) return portuguese;
  const QString found = Lookup(portuguese, language, 0);
  return found.isNull() ? portuguese : found;
}

QString TrValue(const QString& portuguese) {
  // Only exact entries in the values context are used; no patterns, no memo.
  if (g_language == kPortuguese || portuguese.isEmpty()) return portuguese;
  Catalogue& catalogue = CatalogueOf(g_language);
  if (!catalogue.loaded) return portuguese;
  const QString found = catalogue.compiled.translate(kValues, portuguese.toUtf8().constData());
  if (!found.isNull()) return found;
  // A list of values, each translated on its own.
  if (!portuguese.contains(QStringLiteral("; "))) return portuguese;
  // Items without an entry keep their Portuguese text.
  QStringList parts = portuguese.split(QStringLiteral("; "));
  for (QString& part : parts) {
    const QString t = catalogue.compiled.translate(kValues, part.toUtf8().constData());
    if (!t.isNull()) part = t;
  }
  return parts.join(QStringLiteral("; "));
}

bool HasTranslation(const QString& portuguese, int language) {
  CheckLanguage(language);
  return language != kPortuguese && !Lookup(portuguese, language, 0).isNull();
}

QChar DecimalSeparator() { return g_language == kEnglish ? QLatin1Char('.') : QLatin1Char(','); }
QChar GroupSeparator() { return g_language == kEnglish ? QLatin1Char(',') : QLatin1Char('.'); }

// Swaps '.' and ',' only for English: "1.234,56" becomes "1,234.56".
QString LocalNumber(const QString& brazilian) {
  if (g_language != kEnglish) return brazilian;
  QString out = brazilian;
  for (QChar& c : out) {
    if (c == QLatin1Char('.')) c = QLatin1Char(',');
    else if (c == QLatin1Char(',')) c = QLatin1Char('.');
  }
  return out;
}

// English drops the thousands commas ("1,234.56" becomes "1234.56"). Otherwise, a text with a
// comma loses its dots and its comma becomes '.' ("1.234,56" becomes "1234.56"); a text without a
// comma is returned as typed.
QString NumberForParsing(QString typed) {
  typed = typed.trimmed();
  if (g_language == kEnglish) return typed.remove(QLatin1Char(','));
  if (typed.contains(QLatin1Char(','))) typed = typed.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
  return typed;
}

void TranslateWidgets(QWidget* root) {
  if (root == nullptr) return;
  ApplyWidget(root);
  // findChildren searches recursively, so every descendant widget is covered, not just direct
  // children.
  for (QWidget* child : root->findChildren<QWidget*>()) ApplyWidget(child);
}

void TranslateShownTexts(bool on) {
  if (QCoreApplication::instance() == nullptr) return;
  // A filter on the application object sees the events of every object. Parenting it to the
  // application means it is deleted along with the application.
  if (on && g_shown.isNull()) {
    g_shown = new ShownTexts;
    g_shown->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_shown);
  } else if (!on && !g_shown.isNull()) {
    QCoreApplication::instance()->removeEventFilter(g_shown);
    // Deleting the filter nulls g_shown, so turning it on again creates a new one.
    delete g_shown.data();
  }
  // Texts already shown follow now (back to their Portuguese when off).
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    for (QWidget* window : QApplication::topLevelWidgets()) TranslateWidgets(window);
  }
}

}  // namespace ui
