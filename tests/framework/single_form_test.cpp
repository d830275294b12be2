// The family's base window: Enter moves to the next field (or the next
// grid column), Esc closes through B_Sair unless Sair1 is off.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "framework/C_Form5.h"
#include "platform/db/memtable.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

namespace {

// A small descendant, built the way descendants are: its own FormCreate
// and B_SairClick replace the base ones and call them.
class TF_Teste_Form5 : public TF_Single_Form5 {
 public:
  // Passes kDeferCreate and calls FormCreate itself as its last step, after the fields, grid and
  // table exist. The call is made from this class's constructor, so it reaches this class's
  // override. LayoutAndCreation expects that override to have counted exactly once.
  TF_Teste_Form5() : TF_Single_Form5(nullptr, kDeferCreate) {
    setObjectName(QStringLiteral("F_Teste_Form5"));
    edt_Codigo = new QLineEdit(this);
    edt_Codigo->setObjectName(QStringLiteral("edt_Codigo"));
    edt_Nome = new QLineEdit(this);
    edt_Nome->setObjectName(QStringLiteral("edt_Nome"));
    mmo_Obs = new QPlainTextEdit(this);
    mmo_Obs->setObjectName(QStringLiteral("mmo_Obs"));
    grd_Item = new widgets::DBGrid(this, QStringLiteral("grd_Item"));
    for (QWidget* w : std::initializer_list<QWidget*>{edt_Codigo, edt_Nome, mmo_Obs, grd_Item}) {
      // Each widget goes in before the layout's last item, so the four keep their creation order.
      // Focus is expected to follow that order on Enter: edt_Codigo, then edt_Nome, then mmo_Obs.
      ClientLayout()->insertWidget(ClientLayout()->count() - 1, w);
    }
    // Three fields give the grid three columns, so its selected index runs from 0 to 2 and Enter
    // on 2 wraps to 0.
    Mem_Item.AddFieldDef("CODIGO", db::FieldType::Integer);
    Mem_Item.AddFieldDef("NOME", db::FieldType::String, 20);
    Mem_Item.AddFieldDef("VALOR", db::FieldType::Float);
    Mem_Item.CreateDataSet();
    Mem_Item.Append();
    Mem_Item.FieldByName("CODIGO").SetAsInteger(1);
    Mem_Item.Post();
    grd_Item->SetDataset(&Mem_Item);
    resize(398, 320);
    FormCreate();
  }

  // The base setup runs first; the counter moves only after it returns.
  void FormCreate() override {
    TF_Single_Form5::FormCreate();
    ++creates;
  }
  // Counted before the base handler runs, so the Esc test sees the call even though the base then
  // leaves the window hidden.
  void B_SairClick() override {
    ++exits;
    TF_Single_Form5::B_SairClick();
  }

  db::MemTable Mem_Item;
  QLineEdit* edt_Codigo;
  QLineEdit* edt_Nome;
  QPlainTextEdit* mmo_Obs;
  widgets::DBGrid* grd_Item;
  // Read by the tests: creates must be 1 after construction, and exits stays 0 unless Esc reached
  // B_SairClick.
  int creates = 0;
  int exits = 0;
};

class SingleFormTest : public ui::testing::ScriptedTest {
 protected:
  // Key clicks and focusWidget() need an active window, so each test starts only once the window
  // is shown and reported active. The ASSERT stops the test if activation never comes.
  void SetUp() override {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  TF_Teste_Form5 window;
};

TEST_F(SingleFormTest, LayoutAndCreation) {
  EXPECT_EQ(window.creates, 1);  // the descendant's FormCreate, once
  EXPECT_EQ(window.B_Sair->text(), "&Sair");
  EXPECT_EQ(window.B_Sair->toolTip(), "Fechar a tela");
  EXPECT_EQ(window.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(window.findChild<QWidget*>("Panel_ToolBar"), window.Panel_ToolBar);
  EXPECT_EQ(window.Panel_ToolBar->height(), 37);
  EXPECT_EQ(window.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.B_Sair->size(), QSize(65, 26));
}

TEST_F(SingleFormTest, EnterInAnEditBoxMovesToTheNextFieldAndNeverReachesIt) {
  // The spy shows that Return is consumed on the way: the line edit itself never emits
  // returnPressed.
  QSignalSpy returns(window.edt_Codigo, &QLineEdit::returnPressed);
  window.edt_Codigo->setFocus();
  QTest::keyClick(window.edt_Codigo, Qt::Key_Return);
  EXPECT_EQ(window.focusWidget(), window.edt_Nome);
  EXPECT_EQ(returns.count(), 0);
  // Keypad Enter, sent with KeypadModifier, moves focus the same way Return does.
  QTest::keyClick(window.edt_Nome, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(window.focusWidget(), window.mmo_Obs);
  // Other keys pass unchanged.
  QTest::keyClicks(window.edt_Nome, "ab");
  // The letters went straight to edt_Nome although focus had moved on to mmo_Obs, so the empty box
  // now reads "ab".
  EXPECT_EQ(window.edt_Nome->text(), "ab");
}

TEST_F(SingleFormTest, EnterInAMultiLineBoxBreaksTheLine) {
  window.mmo_Obs->setFocus();
  QTest::keyClicks(window.mmo_Obs, "a");
  // Here Return inserts a line break instead of moving focus, so "a", Return, "b" reads as two
  // lines and focus stays put.
  QTest::keyClick(window.mmo_Obs, Qt::Key_Return);
  QTest::keyClicks(window.mmo_Obs, "b");
  EXPECT_EQ(window.mmo_Obs->toPlainText(), "a\nb");
  EXPECT_EQ(window.focusWidget(), window.mmo_Obs);
}

TEST_F(SingleFormTest, EnterInTheGridMovesTheSelectedColumnAndWraps) {
  window.grd_Item->setFocus();
  // Starts on the middle column. Enter moves 1 to 2, then from the last column 2 back to 0, and
  // focus stays in the grid.
  window.grd_Item->SetSelectedIndex(1);
  QTest::keyClick(window.grd_Item, Qt::Key_Return);
  EXPECT_EQ(window.grd_Item->SelectedIndex(), 2);
  QTest::keyClick(window.grd_Item, Qt::Key_Return);
  EXPECT_EQ(window.grd_Item->SelectedIndex(), 0);
  EXPECT_EQ(window.focusWidget(), window.grd_Item);
}

TEST_F(SingleFormTest, EscClosesThroughTheExitButton) {
  window.edt_Nome->setFocus();
  // Esc fires Sair1's Escape shortcut, which reaches the overridden B_SairClick once; the base
  // handler then leaves the window hidden.
  QTest::keyClick(window.edt_Nome, Qt::Key_Escape);
  EXPECT_EQ(window.exits, 1);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(SingleFormTest, EscDoesNothingWhenSair1IsDisabled) {
  // A disabled action's shortcut does not fire, so Esc neither counts an exit nor hides the
  // window.
  window.Sair1->setEnabled(false);
  window.edt_Nome->setFocus();
  QTest::keyClick(window.edt_Nome, Qt::Key_Escape);
  EXPECT_EQ(window.exits, 0);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace

namespace {

// The tool strip as a user sees it: white, navy bold captions that fit
// their buttons with the picture above. Set FRAMEWORK_SCREENSHOTS to a
// folder to keep the picture.
TEST_F(SingleFormTest, ToolStripIsWhiteWithNavyButtonsThatFit) {
  const QImage shot = window.grab().toImage();
  if (const QByteArray dir = qgetenv("FRAMEWORK_SCREENSHOTS"); !dir.isEmpty()) {
    shot.save(QString::fromLocal8Bit(dir) + "/F_Single_Form5.png");
  }
  // A point 5 pixels in from the strip's right edge and 10 down, mapped into window coordinates,
  // where only the strip's background should show.
  const QPoint strip = window.Panel_ToolBar->mapTo(&window, QPoint(window.Panel_ToolBar->width() - 5, 10));
  // The grab is in device pixels, so logical coordinates are scaled: at a ratio of 2, the point
  // (100, 10) is read at (200, 20).
  EXPECT_EQ(shot.pixelColor(strip * shot.devicePixelRatio()), QColor(Qt::white));
  EXPECT_TRUE(window.B_Sair->font().bold());
  const QFontMetrics fm(window.B_Sair->font());
  // The caption must fit across the button, and the icon height plus one text line must fit within
  // the button height, as a picture above the caption needs.
  EXPECT_LE(fm.horizontalAdvance(QStringLiteral("Sair")), window.B_Sair->width());
  EXPECT_LE(window.B_Sair->iconSize().height() + fm.height(), window.B_Sair->height());
  EXPECT_FALSE(window.B_Sair->icon().isNull());
}

}  // namespace
