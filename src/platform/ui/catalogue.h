#pragma once
// The library's windows, hints and messages are written in Portuguese; the
// Spanish and English texts come from translators' catalogues (Qt Linguist
// `.ts` files under translations/, compiled by lrelease into the library).
// The Portuguese text is the catalogue's source, so a window needs no table
// of its own: what it shows is looked up as it is shown.
//
// A catalogue entry whose source holds %1..%9 is a pattern: a text that only
// differs in those places is translated with them carried over (each one
// translated too when the catalogue has it). A text with line breaks that
// has no entry of its own is translated line by line, and a list whose
// items are separated by "; " item by item (in a pattern's argument also
// one separated by ", ").
#include <QString>

class QWidget;

namespace ui {

// The language the catalogue answers in (1 Portuguese, 2 Spanish, 3 English).
// The library's language dispatcher sets it. Throws std::out_of_range unless
// 1, 2 or 3.
void SetCatalogueLanguage(int language);
int CatalogueLanguage();

// `portuguese` in the catalogue's language; the text itself in Portuguese or
// when the catalogue has no entry for it.
QString Tr(const QString& portuguese);
// A fixed value the library itself shows in a grid cell (a situation, a
// list's label): translated only when the catalogue lists it among its
// values (context "valores"), so that no user data is ever changed.
QString TrValue(const QString& portuguese);
// The same in a given language (1 to 3).
QString Tr(const QString& portuguese, int language);
// Whether `language` (2 or 3) has an entry, exact or pattern, for the text.
bool HasTranslation(const QString& portuguese, int language);

// Decimal separator of numbers shown and typed: ',' for Portuguese and
// Spanish, '.' for English (whose thousands separator is then ',').
QChar DecimalSeparator();
QChar GroupSeparator();
// A number written the Brazilian way ("1.234,56") in the language's way.
QString LocalNumber(const QString& brazilian);
// A number typed in the language's way, written as C reads it ("1234.56").
QString NumberForParsing(QString typed);

// Translates the shown texts of `root` and every widget and action under it
// (titles, captions, tab texts, hints, placeholders) from the Portuguese
// they were given. Texts set later are translated as they are shown: the
// dispatcher keeps this running for the whole application while a language
// other than Portuguese is active.
void TranslateWidgets(QWidget* root);
// Turns the application-wide translation of shown texts on or off (off puts
// back every Portuguese source). Called by the dispatcher.
void TranslateShownTexts(bool on);

}  // namespace ui
