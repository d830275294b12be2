/*
 * Applies each window's texts in Portuguese, Spanish or English. A LanguageDispatcher holds the
 * active language and a list of Translator pointers. Translator::Follow adds itself to that list
 * and applies the language at once, and Detach removes it; the dispatcher's destructor clears
 * every translator's back pointer so a later Detach does nothing. SetActiveLanguage switches Qt's
 * texts and the catalogue, then re-applies each registered translator. Translator::SetLanguage
 * finds components by objectName, sets a caption or tool tip according to the component's type,
 * and gathers every item it could not set into one error.
 */
#include "platform/ui/language.h"

#include "platform/ui/catalogue.h"
#include "platform/ui/qt_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace ui {
namespace {

// A tab page sits in the QStackedWidget of its QTabWidget.
QTabWidget* TabWidgetOf(QWidget* page) {
  // Expected parent chain is page, then QStackedWidget, then QTabWidget; indexOf rejects a widget
  // in that chain that is not one of the tabs.
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  if (stack == nullptr) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  return tabs != nullptr && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// Returns false when the component has no caption to set.
bool SetCaption(QObject* component, const QString& text) {
  // Order matters: a widget that is a window gets its window title even if it also has a "text"
  // property, and a tab page is tried before the generic property fallbacks.
  if (auto* action = qobject_cast<QAction*>(component)) {
    action->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(component)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
    group->setTitle(text);
  } else if (auto* menu = qobject_cast<QMenu*>(component)) {
    menu->setTitle(text);
  } else if (auto* widget = qobject_cast<QWidget*>(component); widget && widget->isWindow()) {
    widget->setWindowTitle(text);
  } else if (auto* page = qobject_cast<QWidget*>(component); page && TabWidgetOf(page)) {
    QTabWidget* tabs = TabWidgetOf(page);
    tabs->setTabText(tabs->indexOf(page), text);
  } else if (component->metaObject()->indexOfProperty("text") >= 0) {
    component->setProperty("text", text);
  } else if (component->metaObject()->indexOfProperty("title") >= 0) {
    component->setProperty("title", text);
  } else {
    return false;
  }
  return true;
}

// Only actions and widgets carry tool tips; any other object reports false.
bool SetHint(QObject* component, const QString& text) {
  if (auto* action = qobject_cast<QAction*>(component)) {
    action->setToolTip(text);
  } else if (auto* widget = qobject_cast<QWidget*>(component)) {
    widget->setToolTip(text);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void CheckLanguage(int language) {
  if (language < kPortuguese || language > kEnglish) {
    throw std::out_of_range("language " + std::to_string(language) +
                            " is not 1 (Portuguese), 2 (Spanish) or 3 (English)");
  }
}

// For example, {"&Sair", "", "E&xit"}.In(2) finds Spanish empty and returns Tr("&Sair", 2) from
// the catalogue. Portuguese always goes through Tr.
QString Texts::In(int language) const {
  CheckLanguage(language);
  if (language == kSpanish && !spanish.isEmpty()) return spanish;
  if (language == kEnglish && !english.isEmpty()) return english;
  return Tr(portuguese, language);
}

// ---- LanguageDispatcher -----------------------------------------------------

LanguageDispatcher::LanguageDispatcher() {
  // active_ starts at kPortuguese, so Qt texts and the catalogue begin in Portuguese.
  UseQtTexts(active_);
  SetCatalogueLanguage(active_);
}

LanguageDispatcher::~LanguageDispatcher() {
  // Clearing back pointers lets translators that outlive the dispatcher detach without touching
  // its freed list. Qt texts then go back to English and the catalogue to Portuguese.
  for (Translator* translator : translators_) translator->dispatcher_ = nullptr;
  UseQtTexts(kEnglish);
  SetCatalogueLanguage(kPortuguese);
  TranslateShownTexts(false);
}

void LanguageDispatcher::SetActiveLanguage(int language) {
  // Checked first so an invalid value changes nothing.
  CheckLanguage(language);
  active_ = language;
  UseQtTexts(language);
  SetCatalogueLanguage(language);
  TranslateShownTexts(language != kPortuguese);
  std::exception_ptr first_error;
  // A copy: a translator's window may react by creating or dropping others.
  const std::vector<Translator*> translators = translators_;
  for (Translator* translator : translators) {
    // Skips translators removed from the live list during the loop, since their objects may
    // already be gone.
    if (std::find(translators_.begin(), translators_.end(), translator) == translators_.end()) continue;
    try {
      translator->SetLanguage(language);
    } catch (...) {
      // Keeps only the first error; later ones are dropped but their translators are still
      // applied.
      if (!first_error) first_error = std::current_exception();
    }
  }
  if (first_error) std::rethrow_exception(first_error);
}

// ---- Translator -------------------------------------------------------------

Translator::Translator(QWidget* window, QString name) : window_(window), name_(std::move(name)) {}

Translator::~Translator() { Detach(); }

void Translator::Detach() {
  if (dispatcher_ == nullptr) return;
  auto& list = dispatcher_->translators_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  dispatcher_ = nullptr;
}

// Items are keyed by property and component together, so one component can hold both a caption and
// a hint.
void Translator::Add(Item item) {
  for (Item& existing : items_) {
    if (existing.property == item.property && existing.component == item.component) {
      existing = std::move(item);
      return;
    }
  }
  items_.push_back(std::move(item));
}

void Translator::AddCaption(const QString& component, Texts texts) {
  Add({Property::Caption, component, std::move(texts), {}});
}

void Translator::AddHint(const QString& component, Texts texts) {
  Add({Property::Hint, component, std::move(texts), {}});
}

void Translator::AddCustom(const QString& key, Texts texts, std::function<void(const QString&)> apply) {
  // Rejected before adding, so every stored Custom item has a callable apply.
  if (!apply) throw std::invalid_argument(name_.toStdString() + ": custom item " + key.toStdString() + " has no apply routine");
  Add({Property::Custom, key, std::move(texts), std::move(apply)});
}

void Translator::AddMessage(const QString& id, Texts texts) {
  for (IdentifiedMessage& existing : messages_) {
    if (existing.id == id) {
      existing.texts = std::move(texts);
      return;
    }
  }
  messages_.push_back({id, std::move(texts)});
}

// Uses the language last applied to this translator, Portuguese until SetLanguage runs.
QString Translator::Message(const QString& id) const {
  for (const IdentifiedMessage& message : messages_) {
    if (message.id == id) return message.texts.In(language_);
  }
  throw std::out_of_range(name_.toStdString() + ": no message " + id.toStdString());
}

void Translator::Follow(LanguageDispatcher* dispatcher) {
  // Detaching first means following the same dispatcher twice still registers only once. A null
  // dispatcher leaves the translator unregistered and its language unchanged.
  Detach();
  if (dispatcher == nullptr) return;
  dispatcher_ = dispatcher;
  dispatcher->translators_.push_back(this);
  SetLanguage(dispatcher->ActiveLanguage());
}

QObject* Translator::Find(const QString& component) const {
  // A window that is gone finds nothing, so every caption and hint item is then reported missing.
  if (window_.isNull()) return nullptr;
  if (window_->objectName() == component) return window_.data();
  return window_->findChild<QObject*>(component);
}

void Translator::SetLanguage(int language) {
  CheckLanguage(language);
  // Set before the items are applied, so Message uses the new language even when applying fails.
  language_ = language;
  std::string missing;
  for (const Item& item : items_) {
    const QString text = item.texts.In(language);
    if (item.property == Property::Custom) {
      // Custom items run even when the window is gone. An exception from apply propagates and
      // stops the remaining items.
      item.apply(text);
      continue;
    }
    QObject* component = Find(item.component);
    const bool set = component != nullptr &&
                     (item.property == Property::Caption ? SetCaption(component, text) : SetHint(component, text));
    if (!set) {
      // Builds text such as "B_Sair, L_X (a QFrame has no caption)": the component's name, plus
      // its class when it was found but could not take the text.
      missing += (missing.empty() ? "" : ", ") + item.component.toStdString();
      if (component != nullptr) {
        missing += std::string(" (a ") + component->metaObject()->className() + " has no " +
                   (item.property == Property::Caption ? "caption" : "hint") + ")";
      }
    }
  }
  if (!missing.empty()) {
    throw std::runtime_error(name_.toStdString() + ": cannot translate " + missing);
  }
}

}  // namespace ui
