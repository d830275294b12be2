#pragma once
// User-interface languages: one dispatcher holds the active language and
// every window's translator follows it.
//
//   ui::Translator siLang_F_X{this, "siLang_F_X"};       // member of the window
//   siLang_F_X.AddCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
//   siLang_F_X.AddMessage("IDS_0", {"Deseja excluir registro?", ...});
//   siLang_F_X.Follow(&dispatcher);                      // applies its language now
//   ui::MessageConfirmation(siLang_F_X.Message("IDS_0"), ui::Buttons::YesNo);
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace ui {

inline constexpr int kPortuguese = 1;
inline constexpr int kSpanish = 2;
inline constexpr int kEnglish = 3;

// One text in the three languages. An empty Spanish or English text comes
// from the library's catalogue (catalogue.h), the Portuguese text when the
// catalogue has none.
struct Texts {
  QString portuguese;
  QString spanish;
  QString english;

  // Throws std::out_of_range for a language other than 1, 2 or 3.
  QString In(int language) const;
};

// Throws std::out_of_range naming the value unless it is 1, 2 or 3.
void CheckLanguage(int language);

class Translator;

// The active language of the library (1 at creation). An ordinary object:
// the data module owns the library's one instance.
class LanguageDispatcher {
 public:
  // Qt's own texts, the catalogue and the texts shown follow the language.
  LanguageDispatcher();
  ~LanguageDispatcher();
  LanguageDispatcher(const LanguageDispatcher&) = delete;
  LanguageDispatcher& operator=(const LanguageDispatcher&) = delete;

  int ActiveLanguage() const { return active_; }
  // Sets the language and re-applies every registered translator. Throws
  // std::out_of_range for a language other than 1 to 3 (nothing changes).
  // A translator that fails does not stop the others; the first error is
  // rethrown once all were applied.
  void SetActiveLanguage(int language);

 private:
  friend class Translator;
  int active_ = kPortuguese;
  std::vector<Translator*> translators_;
};

// The texts of one window in three languages, and its identified messages.
// Components are found by objectName under the window (the window itself
// answers to its own objectName).
class Translator {
 public:
  // `window` is not owned; `name` appears in error texts.
  Translator(QWidget* window, QString name);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // Caption of a button, label, action (menu item), group box, menu, tab
  // page (its tab's text) or window (its title); other components need a
  // "text" or "title" property. Adding an item again replaces it.
  void AddCaption(const QString& component, Texts texts);
  // Tool tip of a widget or action.
  void AddHint(const QString& component, Texts texts);
  // Anything else (a grid column's caption...): `apply` receives the text in
  // the language being applied. `key` names the item for replacement.
  void AddCustom(const QString& key, Texts texts, std::function<void(const QString&)> apply);
  // An identified message ("IDS_0", "IDS_1", ...).
  void AddMessage(const QString& id, Texts texts);

  // The message in the translator's language. Throws std::out_of_range for
  // an id that was never added.
  QString Message(const QString& id) const;

  // Registers with `dispatcher` (nullptr: none) and applies its language.
  void Follow(LanguageDispatcher* dispatcher);
  int Language() const { return language_; }
  // Applies `language` to the window's components. Throws
  // std::out_of_range for a bad language, std::runtime_error naming the
  // components that were not found (all others are set).
  void SetLanguage(int language);

 private:
  enum class Property { Caption, Hint, Custom };
  struct Item {
    Property property;
    QString component;
    Texts texts;
    std::function<void(const QString&)> apply;
  };
  struct IdentifiedMessage {
    QString id;
    Texts texts;
  };

  void Add(Item item);
  QObject* Find(const QString& component) const;
  void Detach();

  QPointer<QWidget> window_;
  QString name_;
  int language_ = kPortuguese;
  LanguageDispatcher* dispatcher_ = nullptr;
  std::vector<Item> items_;
  std::vector<IdentifiedMessage> messages_;

  friend class LanguageDispatcher;
};

}  // namespace ui
