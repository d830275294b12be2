// The rule grids driven by real key presses and mouse clicks, as a user at a
// keyboard does: what is typed over a cell is what is stored, a clicked cell
// takes the keyboard, Enter moves one column on, an open editor is taken by
// every way of saving or leaving, and values that can never be right are
// refused with a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <string>

#include "editor_fixture.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/grid_editors.h"

namespace {

using taxrules::Tax;

class KeyboardTest : public taxrules_test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
  }

  QWidget* Focus() {
    QWidget* f = QApplication::focusWidget();
    EXPECT_NE(f, nullptr) << "nothing has the keyboard";
    return f != nullptr ? f : w.get();
  }
  // Key presses to whatever has the keyboard, one at a time (the first one
  // may open an editor that takes the rest).
  void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClicks(Focus(), QString(c));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), key, mods); }
  // A left click on the cell of `field` in display row `row` (default: the focused row).
  void ClickCell(Tax tax, const char* field, int row = -1) {
    widgets::BandedGrid& v = View(tax);
    if (row < 0) row = v.FocusedRow();
    const QModelIndex index = v.Model()->index(row, Col(tax, field));
    v.View()->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(v.View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      v.View()->visualRect(index).center());
  }
  // Shows the tab as a click on it does.
  void ClickTab(Tax tax) {
    QTabBar* bar = w->pgImpostos->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(static_cast<int>(tax)).center());
  }
  void ClickButton(const char* prefix, Tax tax) {
    QToolButton* b = Button(prefix, tax);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
  }
  std::string Text(Tax tax, const char* field) { return Q(tax).FieldByName(field).AsString(); }
  // The first display row of the tax's grid whose rule governs no posted
  // item and has no end date: editing it opens no impact question.
  int FreeRow(Tax tax) {
    const std::string id = taxrules::Profile(tax).id_field;
    for (int r = 0; r < View(tax).ViewRowCount(); ++r) {
      if (!View(tax).RowValue(r, "DATA_FINAL").IsNull()) continue;
      if (Count("from \"KOVRA_MAT.ITEM_ENTRADA\" where " + id + " = " +
                View(tax).RowValue(r, id).AsString()) == 0)
        return r;
    }
    ADD_FAILURE() << "every rule governs posted items";
    return 0;
  }
  std::string Stored(Tax tax, const std::string& field, int display_row) {
    const std::string id = taxrules::Profile(tax).id_field;
    std::string table = taxrules::Profile(tax).table;
    for (char& c : table) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return One("select ifnull(" + field + ", '') from \"" + table + "\" where " + id + " = " +
               View(tax).RowValue(display_row, id).AsString());
  }
};

// ---- typing over a cell of a rule in browse -------------------------------------------------

TEST_F(KeyboardTest, TypingOverABrowseCellStoresWhatWasTyped) {
  const int row = FreeRow(Tax::ICMS);
  View(Tax::ICMS).SetFocusedRow(row);
  ClickCell(Tax::ICMS, "ALIQUOTA");
  Type("7");
  Key(Qt::Key_Return);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA").AsFloat(), 7.0);

  ClickCell(Tax::ICMS, "DATA_FINAL");
  Type("25/01/2030");
  Key(Qt::Key_Return);
  EXPECT_EQ(Q(Tax::ICMS).FieldByName("DATA_FINAL").AsDateTime().ToDateString(), "25/01/2030");
  EXPECT_EQ(Focused(Tax::ICMS), "CODIGO_NATUREZA_OPERACAO");

  ClickButton("sb_grava_", Tax::ICMS);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
  EXPECT_EQ(Stored(Tax::ICMS, "aliquota", row), "7");
}

TEST_F(KeyboardTest, TypingACnpjOverABrowseCellFindsTheSupplier) {
  host.Exec(
      "insert into \"KOVRA_VEN.ENTIDADE\" (id_entidade, nome, cnpj_cpf) values "
      "(5100, 'Teclado Ltda', '12345678000199');"
      "insert into \"KOVRA_MAT.FORNECEDOR\" (codigo_fornecedor, id_entidade, razao_social, cgc) "
      "values (200, 5100, 'Teclado Ltda', '12345678000199')");
  ShowTab(Tax::IPI);
  View(Tax::IPI).SetFocusedRow(0);
  ClickCell(Tax::IPI, "CGC");
  Type("12345678000199");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Q(Tax::IPI).FieldByName("ID_ENTIDADE").AsInteger(), 5100);
  EXPECT_EQ(Text(Tax::IPI, "RAZAO_SOCIAL"), "Teclado Ltda");
  ClickButton("b_cancela_", Tax::IPI);
}

// ---- a clicked cell takes the keyboard ------------------------------------------------------

TEST_F(KeyboardTest, AfterModificaAClickedCellTakesTheKeys) {
  const int row = FreeRow(Tax::ICMS);
  View(Tax::ICMS).SetFocusedRow(row);
  const std::string uf = Text(Tax::ICMS, "UF_ORIGEM");
  ClickButton("b_modifica_", Tax::ICMS);
  ASSERT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  ClickCell(Tax::ICMS, "ALIQUOTA");
  EXPECT_EQ(Focused(Tax::ICMS), "ALIQUOTA");
  Type("8");
  Key(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA").AsFloat(), 8.0);
  EXPECT_EQ(Text(Tax::ICMS, "UF_ORIGEM"), uf);
  ClickButton("sb_grava_", Tax::ICMS);
  EXPECT_EQ(Stored(Tax::ICMS, "aliquota", row), "8");
  EXPECT_EQ(Stored(Tax::ICMS, "uf_origem", row), uf);
}

// ---- Enter moves one column on ---------------------------------------------------------------

TEST_F(KeyboardTest, EnterAfterACodeMovesToTheNextColumnOnly) {
  ClickButton("b_add_", Tax::ICMS);
  ASSERT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Insert);
  ClickCell(Tax::ICMS, "UF_ORIGEM");
  Type("SP");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(Tax::ICMS, "UF_ORIGEM"), "SP");
  EXPECT_EQ(Focused(Tax::ICMS), "UF_DESTINO");
  Type("MG");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(Tax::ICMS, "UF_DESTINO"), "MG");
  EXPECT_EQ(Focused(Tax::ICMS), "ID_CLASSIFICACAO_FISCAL");

  ClickCell(Tax::ICMS, "CODIGO_NATUREZA_OPERACAO");
  Type("2102");
  Key(Qt::Key_Return);
  EXPECT_EQ(Focused(Tax::ICMS), "CODIGO_SITUACAO_TRIBUTARIA");
  Type("000");
  Key(Qt::Key_Return);
  EXPECT_EQ(Focused(Tax::ICMS), "ALIQUOTA");
  EXPECT_EQ(Text(Tax::ICMS, "CODIGO_NATUREZA_OPERACAO"), "2102");
  EXPECT_EQ(Text(Tax::ICMS, "CODIGO_SITUACAO_TRIBUTARIA"), "000");
  EXPECT_TRUE(Q(Tax::ICMS).FieldByName("ALIQUOTA").IsNull());
  ClickButton("b_cancela_", Tax::ICMS);
}

}  // namespace
