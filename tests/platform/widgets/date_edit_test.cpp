// The date editor: typing dates, refusing bad text without losing it, the
// drop-down's Clear and Today buttons, read-only and disabled modes.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "platform/ui/catalogue.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/date_edit.h"

namespace {

using widgets::DateEdit;

// A date-only value to compare against, with no time part.
db::Variant Day(int y, int m, int d) { return db::DateTime::FromParts(y, m, d); }

// The editor is shown and exposed before each test, because focus and the drop-down need a real
// window. The inner line editor gets the focus so key clicks reach it.
class DateEditTest : public ui::testing::ScriptedTest {
 protected:
  void SetUp() override {
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.Editor()->setFocus();
  }

  // Replaces the whole text: select all and delete, then Home so typing starts at the first
  // position of the mask. Return commits the entry.
  void Type(const QString& text) {
    edit.Editor()->selectAll();
    QTest::keyClick(edit.Editor(), Qt::Key_Delete);
    QTest::keyClick(edit.Editor(), Qt::Key_Home);
    QTest::keyClicks(edit.Editor(), text);
    QTest::keyClick(edit.Editor(), Qt::Key_Return);
  }

  // Opens the drop-down and returns the named button. It returns nullptr when the drop-down did
  // not open, as in read-only mode.
  QPushButton* PopupButton(const char* name) {
    QTest::mouseClick(edit.DropButton(), Qt::LeftButton);
    if (edit.Popup() == nullptr || !edit.Popup()->isVisible()) return nullptr;
    return edit.Popup()->findChild<QPushButton*>(name);
  }

  // This name appears in the editor's error messages.
  DateEdit edit{nullptr, QStringLiteral("deDataInicioVigenciaFutura")};
};

TEST_F(DateEditTest, TypedDatesBecomeDateValues) {
  const struct {
    const char* typed;
    db::Variant expected;
  } cases[] = {
      {"25122026", Day(2026, 12, 25)},
      {"01/02/2024", Day(2024, 2, 1)},
      {"29022024", Day(2024, 2, 29)},
      {"", db::Variant()},
  };
  for (const auto& c : cases) {
    Type(c.typed);
    EXPECT_EQ(edit.Value(), c.expected) << c.typed;
    EXPECT_EQ(edit.Text().toStdString(), c.expected.IsNull() ? "" : c.expected.AsString()) << c.typed;
  }
}

TEST_F(DateEditTest, BadTextIsNamedInAWarningAndKept) {
  // Starts from a valid value, 10/03/2025, which each bad entry must leave untouched.
  Type("10032025");
  for (const char* bad : {"31022026", "1203202"}) {
    QSignalSpy changed(&edit, &DateEdit::ValueChanged);
    // Eight digits show a complete but impossible date (February has no 31st). Seven digits leave
    // the last year position as the mask's '_'.
    const QString shown = QString::fromUtf8(bad).size() == 8
                              ? QStringLiteral("31/02/2026")
                              : QStringLiteral("12/03/202_");
    // Registers the expected warning and its Ok answer before typing, so the scripted dialog can
    // answer it.
    script.ExpectWarning(QString::fromUtf8("Data inválida: ") + shown, ui::Buttons::Ok, ui::Result::Ok);
    Type(bad);
    EXPECT_EQ(edit.Value(), Day(2025, 3, 10)) << bad;
    EXPECT_EQ(edit.Editor()->displayText(), shown) << bad;
    EXPECT_EQ(changed.count(), 0);
  }
}

TEST_F(DateEditTest, TodayAndClearButtonsOfTheDropDown) {
  QPushButton* today = PopupButton("btnToday");
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->text(), "Hoje");
  QTest::mouseClick(today, Qt::LeftButton);
  // Today takes only the date part of now and closes the drop-down.
  EXPECT_EQ(edit.Value(), db::Variant(db::DateTime::Now().DateOnly()));
  EXPECT_FALSE(edit.Popup()->isVisible());

  QPushButton* clear = PopupButton("btnClear");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->text(), "Limpar");
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(edit.IsNull());
  EXPECT_EQ(edit.Text(), "");
}

// The drop-down's calendar and buttons speak the session's language.
TEST_F(DateEditTest, DropDownFollowsTheSessionsLanguage) {
  // Each case pairs a session language number with the locale the calendar should use and the
  // expected texts.
  const struct {
    int language;
    QLocale::Language locale;
    const char* today;
    const char* month;  // March
  } cases[] = {{3, QLocale::English, "Today", "March"},
               {2, QLocale::Spanish, "Hoy", "marzo"},
               {1, QLocale::Portuguese, "Hoje", "março"}};
  // A March date, so every case compares the name of the same month.
  edit.SetValue(Day(2026, 3, 15));
  for (const auto& c : cases) {
    // The language is switched before the drop-down is opened again, so each opening reflects the
    // new language.
    ui::SetCatalogueLanguage(c.language);
    QPushButton* today = PopupButton("btnToday");
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->text(), QString::fromUtf8(c.today)) << c.language;
    auto* calendar = edit.Popup()->findChild<QCalendarWidget*>("calendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale().language(), c.locale);
    EXPECT_EQ(calendar->locale().standaloneMonthName(3), QString::fromUtf8(c.month));
    // Hidden, so the next case's click opens the drop-down instead of closing it.
    edit.Popup()->hide();
  }
}

TEST_F(DateEditTest, ReadOnlyShowsTheValueAndRefusesEveryEdit) {
  edit.SetValue(Day(2026, 1, 5));
  // Read-only blocks typing, the drop button and both the clear and today actions, while SetValue
  // from code still changes the value.
  edit.SetReadOnly(true);
  Type("07082026");
  EXPECT_EQ(edit.Value(), Day(2026, 1, 5));
  EXPECT_EQ(edit.Text(), "05/01/2026");
  EXPECT_FALSE(edit.DropButton()->isEnabled());
  EXPECT_EQ(PopupButton("btnClear"), nullptr);
  edit.ClearClick();
  edit.TodayClick();
  EXPECT_EQ(edit.Value(), Day(2026, 1, 5));
  // Code still sets it.
  edit.SetValue(nullptr);
  EXPECT_EQ(edit.Text(), "");
  edit.SetReadOnly(false);
  Type("07082026");
  EXPECT_EQ(edit.Value(), Day(2026, 8, 7));
}

TEST_F(DateEditTest, DisabledEditorOffersNoDropDown) {
  edit.setEnabled(false);
  EXPECT_FALSE(edit.DropButton()->isEnabled());
  EXPECT_FALSE(edit.Editor()->isEnabled());
  edit.setEnabled(true);
  EXPECT_TRUE(edit.DropButton()->isEnabled());
}

TEST_F(DateEditTest, EmptyEditorShowsNothingOnceTheFocusLeaves) {
  // While focused, an empty editor shows the mask's typing guide. Once the focus leaves, it shows
  // nothing.
  EXPECT_EQ(edit.Editor()->displayText(), "__/__/____");  // typing guide while focused
  edit.Editor()->clearFocus();
  EXPECT_EQ(edit.Editor()->displayText(), "");
  edit.SetValue("01/03/2026");
  EXPECT_EQ(edit.Editor()->displayText(), "01/03/2026");
}

TEST_F(DateEditTest, ValuesFromCodeKeepTheDayOnly) {
  // The 15:30 time part is dropped and only the day is kept.
  edit.SetValue(db::DateTime::FromParts(2026, 3, 4, 15, 30));
  EXPECT_EQ(edit.Value(), Day(2026, 3, 4));
  edit.SetValue("14/12/2026");
  EXPECT_EQ(edit.Value(), Day(2026, 12, 14));
  try {
    // A bad string throws invalid_argument naming the editor, the text and the expected format,
    // and the previous value stays.
    edit.SetValue("2026-13-01x");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Date editor 'deDataInicioVigenciaFutura': '2026-13-01x' is not a date (dd/mm/yyyy)");
  }
  EXPECT_EQ(edit.Value(), Day(2026, 12, 14));
}

}  // namespace
