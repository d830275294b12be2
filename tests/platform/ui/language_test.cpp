/*
 * Tests Translator and LanguageDispatcher. A Translator bound to a window holds, per component
 * name, texts in Portuguese, Spanish and English (in that order in each list) for captions, hints,
 * custom setters and messages. SetActiveLanguage on the dispatcher pushes the language to each
 * translator that follows it. The fixture builds a window with the kinds of components such
 * windows hold: push buttons, a menu action, a tab page, and a column caption reached through a
 * callback. Tests cover the fallbacks, joining and leaving a dispatcher, destruction in either
 * order, and the errors for bad ids and components.
 */
#include "platform/ui/language.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/testing/scripted_gtest.h"

namespace ui {
namespace {

// The texts of the detail-grid window, on a window with the same kinds of
// components: tool buttons, menu items, a tab page and a column caption.
class UiTranslator : public testing::ScriptedTest {
 protected:
  // The translator gets the window and its own name; that name prefixes its error messages
  // ("siLang_F_DetailGrid5: ..."). `window` is declared before `siLang`, so it already exists
  // here.
  UiTranslator() : siLang(&window, "siLang_F_DetailGrid5") {
    window.setObjectName("F_DetailGrid5");
    B_Novo = Named<QPushButton>("B_Novo", "&Novo");
    B_Grava = Named<QPushButton>("B_Grava", "&Grava");
    auto* menu = Named<QMenu>("PopupMenu1", "");
    Novo1 = menu->addAction("&Novo");
    Novo1->setObjectName("Novo1");
    auto* tabs = Named<QTabWidget>("pgc_Impostos", "");
    tsICMS = new QWidget;
    tsICMS->setObjectName("tsICMS");
    tabs->addTab(tsICMS, "ICMS");

    // Each list is Portuguese, Spanish, English. B_Grava's empty entries mean no own translation,
    // so the catalogue supplies one (see the test at 532).
    siLang.AddCaption("F_DetailGrid5", {"Parâmetros", "Parámetros", "Parameters"});
    siLang.AddCaption("B_Novo", {"&Novo", "&Nuevo", "&New"});
    siLang.AddCaption("Novo1", {"&Novo", "&Nuevo", "&New"});
    siLang.AddCaption("B_Grava", {"&Grava", "", ""});
    siLang.AddCaption("tsICMS", {"ICMS", "ICMS", "ICMS tax"});
    // The tooltip has empty Spanish and English entries and no catalogue entry, so the test
    // expects the Portuguese hint in every language.
    siLang.AddHint("B_Novo", {"Dica que nenhum catálogo traduz", "", ""});
    // For a text with no widget of its own: the callback receives the text of the active language.
    siLang.AddCustom("col_Aliquota", {"Alíquota", "Alícuota", "Rate"},
                     [this](const QString& text) { column_caption = text; });
    siLang.AddMessage("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    siLang.AddMessage("IDS_1", {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                                "Do you save record?"});
  }

  // Creates a child of `window` with the given object name. Only a QPushButton takes the text;
  // other types ignore it, hence "" for the menu and tabs.
  template <class T>
  T* Named(const char* name, const char* text) {
    auto* widget = new T(&window);
    widget->setObjectName(name);
    if constexpr (std::is_same_v<T, QPushButton>) widget->setText(text);
    return widget;
  }

  QWidget window;
  QPushButton* B_Novo;
  QPushButton* B_Grava;
  QAction* Novo1;
  QWidget* tsICMS;
  QString column_caption;
  Translator siLang;
  // Declared after siLang, so it is destroyed first; the translator must survive losing its
  // dispatcher, which a later test covers.
  LanguageDispatcher dispatcher;
};

TEST_F(UiTranslator, DispatcherSwitchesCaptionsAndMessagesWithPortugueseAsFallback) {
  struct Case {
    int language;
    const char* title;
    const char* novo;
    const char* tab;
    const char* column;
    const char* ids0;
    const char* ids1;
  };
  const std::vector<Case> cases = {
      {kEnglish, "Parameters", "&New", "ICMS tax", "Rate", "Do you delete record?", "Do you save record?"},
      {kSpanish, "Parámetros", "&Nuevo", "ICMS", "Alícuota", "Desea borrar el registro?", "Desea gravar el registro?"},
      {kPortuguese, "Parâmetros", "&Novo", "ICMS", "Alíquota", "Deseja excluir registro?",
       "Dados alterados. Deseja gravar o registro?"},
  };
  // Following applies the current language at once and every later switch.
  siLang.Follow(&dispatcher);
  auto* tabs = window.findChild<QTabWidget*>("pgc_Impostos");
  for (const Case& c : cases) {
    dispatcher.SetActiveLanguage(c.language);
    EXPECT_EQ(siLang.Language(), c.language);
    EXPECT_EQ(window.windowTitle(), QString(c.title)) << c.language;
    EXPECT_EQ(B_Novo->text(), QString(c.novo)) << c.language;
    EXPECT_EQ(Novo1->text(), QString(c.novo)) << c.language;
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tsICMS)), QString(c.tab)) << c.language;
    EXPECT_EQ(column_caption, QString(c.column)) << c.language;
    EXPECT_EQ(siLang.Message("IDS_0"), QString(c.ids0)) << c.language;
    EXPECT_EQ(siLang.Message("IDS_1"), QString(c.ids1)) << c.language;
    // A text without its own translation comes from the library's
    // catalogue; one the catalogue lacks keeps its Portuguese form.
    const char* grava = c.language == kEnglish ? "&Save" : c.language == kSpanish ? "&Graba" : "&Grava";
    EXPECT_EQ(B_Grava->text(), QString::fromUtf8(grava)) << c.language;
    // The hint is compared against Portuguese for all three languages.
    EXPECT_EQ(B_Novo->toolTip(), QStringLiteral("Dica que nenhum catálogo traduz")) << c.language;
  }
}

TEST_F(UiTranslator, AWindowCreatedLaterTakesTheActiveLanguage) {
  auto* tabs = window.findChild<QTabWidget*>("pgc_Impostos");
  auto tab = [&] { return tabs->tabText(tabs->indexOf(tsICMS)); };
  // Switched before siLang follows, so only catalogue texts change at this point.
  dispatcher.SetActiveLanguage(kEnglish);
  // Shown texts follow the catalogue with or without a translator; a
  // translator's own texts come with it.
  EXPECT_EQ(B_Novo->text(), QStringLiteral("&New"));
  EXPECT_EQ(tab(), QStringLiteral("ICMS"));  // not registered yet
  siLang.Follow(&dispatcher);
  EXPECT_EQ(tab(), QStringLiteral("ICMS tax"));
  // Detaches: later switches leave siLang's own texts as they were, while catalogue texts such as
  // B_Novo keep following.
  siLang.Follow(nullptr);
  dispatcher.SetActiveLanguage(kSpanish);
  EXPECT_EQ(tab(), QStringLiteral("ICMS tax"));  // no longer following
  EXPECT_EQ(B_Novo->text(), QStringLiteral("&Nuevo"));
  dispatcher.SetActiveLanguage(kPortuguese);
  EXPECT_EQ(B_Novo->text(), QStringLiteral("&Novo"));
}

TEST_F(UiTranslator, TranslatorsAndDispatcherMayDieInEitherOrder) {
  auto other_window = std::make_unique<QWidget>();
  auto* label = new QLabel("Sair", other_window.get());
  label->setObjectName("lbl_Sair");
  auto other = std::make_unique<Translator>(other_window.get(), "siLang_F_Outra");
  other->AddCaption("lbl_Sair", {"Sair", "Salir", "Exit"});
  other->Follow(&dispatcher);
  siLang.Follow(&dispatcher);

  dispatcher.SetActiveLanguage(kSpanish);
  EXPECT_EQ(label->text(), QStringLiteral("Salir"));
  other.reset();  // unregisters
  // After `other` has gone, the dispatcher must not reach it; it still switches siLang.
  dispatcher.SetActiveLanguage(kEnglish);
  EXPECT_EQ(B_Novo->text(), QStringLiteral("&New"));

  auto early = std::make_unique<LanguageDispatcher>();
  Translator late(other_window.get(), "siLang_F_Outra");
  late.AddCaption("lbl_Sair", {"Sair", "Salir", "Exit"});
  late.Follow(early.get());
  early.reset();  // the translator is left without a dispatcher
  // Without a dispatcher, the language can still be set directly on the translator.
  late.SetLanguage(kEnglish);
  EXPECT_EQ(label->text(), QStringLiteral("Exit"));
}

TEST_F(UiTranslator, BadLanguagesIdsAndComponentsAreNamed) {
  siLang.Follow(&dispatcher);
  // 0, 4 and -1 fall outside 1 to 3. Each throws out_of_range and leaves the active language at
  // its default, Portuguese.
  for (int bad : {0, 4, -1}) {
    try {
      dispatcher.SetActiveLanguage(bad);
      ADD_FAILURE() << "language " << bad << " accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()),
                "language " + std::to_string(bad) + " is not 1 (Portuguese), 2 (Spanish) or 3 (English)");
    }
    EXPECT_EQ(dispatcher.ActiveLanguage(), kPortuguese);
  }

  try {
    // An unknown message id throws out_of_range, naming the translator and the id.
    siLang.Message("IDS_9");
    ADD_FAILURE() << "IDS_9 found";
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(std::string(e.what()), "siLang_F_DetailGrid5: no message IDS_9");
  }

  // A missing component is named; every other text is still switched.
  siLang.AddCaption("b_Fantasma", {"Fantasma", "Fantasma", "Ghost"});
  // A hint on a QMenu, checked below as its tooltip.
  siLang.AddHint("PopupMenu1", {"Menu", "", ""});
  try {
    // The missing component throws runtime_error only after the switch, so the language is English
    // and every other text, the menu tooltip included, is already translated.
    dispatcher.SetActiveLanguage(kEnglish);
    ADD_FAILURE() << "missing component not reported";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "siLang_F_DetailGrid5: cannot translate b_Fantasma");
  }
  EXPECT_EQ(dispatcher.ActiveLanguage(), kEnglish);
  EXPECT_EQ(B_Novo->text(), QStringLiteral("&New"));
  EXPECT_EQ(window.findChild<QMenu*>("PopupMenu1")->toolTip(), QStringLiteral("Menu"));
}

}  // namespace
}  // namespace ui
