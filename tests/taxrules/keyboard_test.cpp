// The rule grids driven by real key presses and mouse clicks, as a user at a
// keyboard does: what is typed over a cell is what is stored, a clicked cell
// takes the keyboard, Enter moves one column on, an open editor is taken by
// every way of saving or leaving, and values that can never be right are
// refused with a message.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QDir>
#include <QPlainTextEdit>
#include <QScreen>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <string>

#include "editor_fixture.h"
#include "errors/U_Erro.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/grid_editors.h"
#include "platform/widgets/tool_strip.h"

namespace {

using taxrules::Tax;

class KeyboardTest : public taxrules_test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Activate();
  }
  // The editor is the active window again (a message or modal window took it).
  void Activate() {
    if (QApplication::activeWindow() == w.get()) return;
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
    Activate();
    // Scrolled sideways, the fixed band's cells are those of its overlay.
    auto* overlay = qobject_cast<QAbstractItemView*>(v.FixedOverlay());
    const bool fixed = v.Bands()[static_cast<std::size_t>(v.Column(Col(tax, field)).band)].fixed_left;
    QAbstractItemView* shown = fixed && overlay->isVisible() ? overlay : v.View();
    if (shown == v.View()) v.View()->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, shown->visualRect(index).center());
    // Offscreen, the window of a list closed before may take the
    // activation on a click; a real display gives the clicked view the keys.
    if (QApplication::activeWindow() != w.get()) {
      Activate();
      v.View()->setFocus(Qt::MouseFocusReason);
    }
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
  widgets::ListCombo* OpenList(Tax tax) {
    return qobject_cast<widgets::ListCombo*>(View(tax).View()->OpenEditor());
  }
  bool ListShown(Tax tax) {
    widgets::ListCombo* combo = OpenList(tax);
    return combo != nullptr && combo->view()->isVisible();
  }
  // The first display row of the tax's grid whose rule governs no posted
  // item and has no end date: editing it opens no impact question.
  int FreeRow(Tax tax) {
    const std::string id = taxrules::Profile(tax).id_field;
    for (int r = 0; r < View(tax).ViewRowCount(); ++r) {
      if (!View(tax).RowValue(r, "DATA_FINAL").IsNull()) continue;
      // No posted item in the rule's category at all: the impact check
      // counts the items of every rule of the key, not only the rule's own.
      std::string table = taxrules::Profile(tax).table;
      for (char& c : table) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (Count("from \"KOVRA_MAT.ITEM_ENTRADA\" i join \"" + table + "\" p using (" + id +
                ") where p.sequencial_categoria_entrada = " +
                View(tax).RowValue(r, "SEQUENCIAL_CATEGORIA_ENTRADA").AsString()) == 0)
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

// ---- an open editor is taken by every way of saving or leaving -----------------------------

TEST_F(KeyboardTest, AnOpenEditorIsTakenBySaveNavigatorTabChangeAndClose) {
  const QString descartar = "Existem alterações não gravadas. Deseja realmente descartá-las?";
  const int row = FreeRow(Tax::ICMS);
  View(Tax::ICMS).SetFocusedRow(row);
  // The save button, with the value still in the cell's editor.
  ClickCell(Tax::ICMS, "ALIQUOTA");
  Type("9");
  ASSERT_TRUE(View(Tax::ICMS).IsEditorOpen());
  ClickButton("sb_grava_", Tax::ICMS);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
  EXPECT_EQ(Stored(Tax::ICMS, "aliquota", row), "9");

  // The navigator: leaving the row posts what the editor held.
  View(Tax::ICMS).SetFocusedRow(row);
  ClickCell(Tax::ICMS, "ALIQUOTA");
  Type("6");
  auto* next = View(Tax::ICMS).findChild<QToolButton*>("navNext");
  QTest::mouseClick(next, Qt::LeftButton, Qt::NoModifier, next->rect().center());
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
  EXPECT_EQ(Stored(Tax::ICMS, "aliquota", row), "6");

  // A tab change keeps the edit with the editor's value; coming back asks.
  View(Tax::ICMS).SetFocusedRow(row);
  ClickCell(Tax::ICMS, "ALIQUOTA");
  Type("5");
  ClickTab(Tax::IPI);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA").AsFloat(), 5.0);
  script.ExpectConfirmation(descartar, ui::Buttons::YesNo, ui::Result::No);
  ClickTab(Tax::ICMS);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA").AsFloat(), 5.0);

  // Closing: the editor's value is taken, then the question; No keeps it all.
  ClickCell(Tax::ICMS, "ALIQUOTA_REDUCAO");
  Type("4");
  script.ExpectConfirmation(descartar, ui::Buttons::YesNo, ui::Result::No);
  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA_REDUCAO").AsFloat(), 4.0);
  script.ExpectConfirmation(descartar, ui::Buttons::YesNo, ui::Result::Yes);
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Stored(Tax::ICMS, "aliquota", row), "6");
}

// ---- values that can never be right ----------------------------------------------------------

struct Refused {
  Tax tax;
  const char* field;
  QString typed;
  const char* message;
};

TEST_F(KeyboardTest, ValuesOutsideTheirColumnsRuleAreRefusedWithAMessage) {
  const char* percent = "O valor do campo \"%1\" deve ser um número entre 0 e 100.";
  const char* code = "O código \"%2\" não existe na lista do campo \"%1\".";
  const Refused cases[] = {
      {Tax::ICMS, "ALIQUOTA", "inf", percent},
      {Tax::ICMS, "ALIQUOTA", "1e308", percent},
      {Tax::ICMS, "ALIQUOTA", "150", percent},
      {Tax::ICMS, "ALIQUOTA", "-5", percent},
      {Tax::ICMS, "ALIQUOTA", "NaN", percent},
      {Tax::ICMS, "ALIQUOTA_REDUCAO", "100,01", percent},
      {Tax::ICMS, "PERC_ST_MVA", "-1", "O valor do campo \"%1\" deve ser um número maior ou igual a 0."},
      {Tax::ICMS, "PERC_ST_MVA", "inf", "O valor do campo \"%1\" deve ser um número maior ou igual a 0."},
      {Tax::ICMS, "ALIQUOTA_ORIGEM", "101", percent},
      {Tax::ICMS, "UF_ORIGEM", "XX", code},
      {Tax::ICMS, "UF_DESTINO", "S'P", code},
      {Tax::ICMS, "UF_DESTINO", QString(300, QLatin1Char('Q')), code},
      {Tax::ICMS, "CODIGO_NATUREZA_OPERACAO", "9999", code},
      {Tax::ICMS, "CODIGO_SITUACAO_TRIBUTARIA", "999", code},
      {Tax::IPI, "ALIQUOTA", "-0,5", percent},
      {Tax::IPI, "CODIGO_SITUACAO_TRIBUTARIA", "77", code},
      {Tax::PISCOFINS, "ALIQUOTA_COFINS", "101", percent},
      {Tax::PISCOFINS, "CREDITO_PRESUMIDO", "inf", percent},
      {Tax::PISCOFINS, "CODIGO_BASE_CREDITO", "99", code},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed.left(10).toStdString());
    ShowTab(c.tax);
    ClickButton("b_add_", c.tax);
    ASSERT_EQ(Q(c.tax).State(), db::DatasetState::Insert);
    const std::string before = Text(c.tax, c.field);
    ClickCell(c.tax, c.field);
    Type(c.typed);
    const QString caption = View(c.tax).Column(Col(c.tax, c.field)).caption;
    QString message = QString::fromUtf8(c.message);
    message = message.contains("%2") ? message.arg(caption, c.typed) : message.arg(caption);
    script.ExpectWarning(message, ui::Buttons::Ok, ui::Result::Ok);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(c.tax, c.field), before);
    EXPECT_EQ(Focused(c.tax), c.field);  // the editor stays for a correction
    EXPECT_TRUE(View(c.tax).IsEditorOpen());
    Key(Qt::Key_Escape);  // the editor
    Key(Qt::Key_Escape);  // the new rule
    EXPECT_EQ(Q(c.tax).State(), db::DatasetState::Browse);
  }
}

TEST_F(KeyboardTest, ValuesWithinTheRulesAndCodesOfTheListAreTaken) {
  ClickButton("b_add_", Tax::ICMS);
  ClickCell(Tax::ICMS, "ALIQUOTA");
  Type("100");
  Key(Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA").AsFloat(), 100.0);
  ClickCell(Tax::ICMS, "PERC_ST_MVA");
  Type("150,5");
  Key(Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("PERC_ST_MVA").AsFloat(), 150.5);
  ClickCell(Tax::ICMS, "ALIQUOTA_REDUCAO");
  Type("0");
  Key(Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA_REDUCAO").AsFloat(), 0.0);
  // A list entry typed by what the cell shows is stored by its key.
  ClickCell(Tax::ICMS, "NATUREZA_ESTABELECIMENTO");
  Type("Fabricante");
  Key(Qt::Key_Tab);
  ASSERT_TRUE(w->Dados().Q_Natureza.Locate("DESCRICAO", db::Variant("Fabricante")));
  EXPECT_EQ(Text(Tax::ICMS, "NATUREZA_ESTABELECIMENTO"),
            w->Dados().Q_Natureza.FieldByName("ID").AsString());
  ClickButton("b_cancela_", Tax::ICMS);
}

// A column its state makes read-only takes nothing, by typing or by its list.
TEST_F(KeyboardTest, ReadOnlyColumnsTakeNothingByAnyPath) {
  const int row = FreeRow(Tax::ICMS);
  View(Tax::ICMS).SetFocusedRow(row);
  const std::string uf = Text(Tax::ICMS, "UF_ORIGEM");
  ClickCell(Tax::ICMS, "UF_ORIGEM");  // read-only in browse
  Type("XX");
  Key(Qt::Key_F4);
  EXPECT_FALSE(ListShown(Tax::ICMS));
  Key(Qt::Key_Return);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
  EXPECT_EQ(Text(Tax::ICMS, "UF_ORIGEM"), uf);

  ShowTab(Tax::IPI);
  View(Tax::IPI).SetFocusedRow(FreeRow(Tax::IPI));
  const std::string ncm = Text(Tax::IPI, "ID_CLASSIFICACAO_FISCAL");
  ClickButton("b_modifica_", Tax::IPI);
  ClickCell(Tax::IPI, "ID_CLASSIFICACAO_FISCAL");  // read-only unless inserting
  Type("1");
  Key(Qt::Key_F4);
  EXPECT_FALSE(ListShown(Tax::IPI));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(Tax::IPI, "ID_CLASSIFICACAO_FISCAL"), ncm);
  ClickButton("b_cancela_", Tax::IPI);
}

// ---- Esc leaves an edit as the cancel button does --------------------------------------------

TEST_F(KeyboardTest, EscAndLocalizaAfterAFailedInsertLeaveNothingBehind) {
  host.Exec("insert into \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (sequencial_categoria_entrada, "
            "descricao) values (90, 'Categoria de Teste')");
  host.Exec("CREATE TRIGGER keyboard_refuse BEFORE INSERT ON \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" "
            "BEGIN SELECT RAISE(ABORT, 'inclusão recusada'); END");
  ShowTab(Tax::IPI);
  const int row = FreeRow(Tax::IPI);
  const std::string id = View(Tax::IPI).RowValue(row, "ID_PARAMETRO_IMP_ENT_IPI").AsString();
  for (const bool by_esc : {true, false}) {
    SCOPED_TRACE(by_esc ? "Esc" : "Localiza");
    // A new rule whose write fails goes back into edit, still an insert.
    ClickButton("b_add_", Tax::IPI);
    db::Query& q = Q(Tax::IPI);
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(90);
    q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("00");
    q.FieldByName("ALIQUOTA").SetAsFloat(5);
    q.FieldByName("DATA_INICIAL").SetAsDateTime(db::DateTime::ParseBrazilian("01/01/2031").value());
    script.ExpectModal("F_Erro").Close(ui::Result::Ok);
    ClickButton("sb_grava_", Tax::IPI);
    ASSERT_EQ(q.State(), db::DatasetState::Edit);
    if (by_esc) {
      Activate();
      View(Tax::IPI).View()->setFocus();
      Key(Qt::Key_Escape);
    } else {
      script.ExpectConfirmation("Existem alterações não gravadas. Deseja realmente descartá-las?",
                                ui::Buttons::YesNo, ui::Result::Yes);
      w->B_Novo->click();
    }
    EXPECT_EQ(q.State(), db::DatasetState::Browse);
    EXPECT_FALSE(q.UpdatesPending());
    // The next change of a stored rule is an edit, not a second insert.
    View(Tax::IPI).SetFocusedRow(View(Tax::IPI).ViewRowCount() > row ? row : 0);
    ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_IPI", db::Variant(id)));
    ClickCell(Tax::IPI, "ALIQUOTA");
    Type(by_esc ? "3" : "2");
    ClickButton("sb_grava_", Tax::IPI);
    EXPECT_EQ(q.State(), db::DatasetState::Browse);
    EXPECT_EQ(One("select aliquota from \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" where id_parametro_imp_ent_ipi = " + id),
              by_esc ? "3" : "2");
  }
}

// ---- the drop-downs open with their rows -------------------------------------------------------

struct ListCase {
  Tax tax;
  const char* field;
};

TEST_F(KeyboardTest, EveryDropDownOpensShowingItsRows) {
  const ListCase cases[] = {
      {Tax::ICMS, "UF_ORIGEM"}, {Tax::ICMS, "UF_DESTINO"}, {Tax::ICMS, "ID_CLASSIFICACAO_FISCAL"},
      {Tax::ICMS, "NATUREZA_ESTABELECIMENTO"}, {Tax::ICMS, "ENQUADRAMENTO_ESTABELECIMENTO"},
      {Tax::ICMS, "CODIGO_NATUREZA_OPERACAO"}, {Tax::ICMS, "CODIGO_SITUACAO_TRIBUTARIA"},
      {Tax::ICMS, "FORMATO_ICMS_ST_RETIDO"}, {Tax::ICMS, "DIFAL_FORMA_CALCULO"},
      {Tax::IPI, "ID_CLASSIFICACAO_FISCAL"}, {Tax::IPI, "CODIGO_SITUACAO_TRIBUTARIA"},
      {Tax::PISCOFINS, "ENQUADRAMENTO_ESTABELECIMENTO"}, {Tax::PISCOFINS, "ID_CLASSIFICACAO_FISCAL"},
      {Tax::PISCOFINS, "CODIGO_BASE_CREDITO"}, {Tax::PISCOFINS, "CODIGO_TIPO_CREDITO"},
      {Tax::PISCOFINS, "CODIGO_SITUACAO_TRIBUTARIA"},
  };
  int n = 0;
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(taxrules::Profile(c.tax).suffix) + " " + c.field);
    ShowTab(c.tax);
    ClickButton("b_add_", c.tax);
    ClickCell(c.tax, c.field);
    // F4 opens the list; so does Down in the cell's editor.
    if (n++ % 2 == 0) {
      Key(Qt::Key_F4);
    } else {
      Key(Qt::Key_F2);
      Key(Qt::Key_Down);
    }
    ASSERT_TRUE(ListShown(c.tax));
    widgets::ListCombo* combo = OpenList(c.tax);
    const int rows = combo->model()->rowCount();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(static_cast<int>(combo->VisibleRows().size()), std::min(rows, combo->maxVisibleItems()));
    const QWidget* popup = combo->view()->window();
    EXPECT_LE(popup->width(), combo->screen()->availableGeometry().width());
    Key(Qt::Key_Escape);  // the list
    Key(Qt::Key_Escape);  // the editor
    Key(Qt::Key_Escape);  // the new rule
    EXPECT_EQ(Q(c.tax).State(), db::DatasetState::Browse);
  }
}

// ---- PIS/COFINS regime: Tab takes the highlighted entry ------------------------------------------

TEST_F(KeyboardTest, TabInTheRegimeListTakesTheHighlightedEntry) {
  ShowTab(Tax::PISCOFINS);
  ClickButton("b_add_", Tax::PISCOFINS);
  // Selection waits for the edit: its buttons say so.
  for (const char* b : {"b_SelecionarTodos_", "b_DesmarcarTodos_", "b_InverterSelecao_"})
    EXPECT_FALSE(Button(b, Tax::PISCOFINS)->isEnabled()) << b;
  ClickCell(Tax::PISCOFINS, "ENQUADRAMENTO_ESTABELECIMENTO");
  Key(Qt::Key_F4);
  ASSERT_TRUE(ListShown(Tax::PISCOFINS));
  widgets::ListCombo* combo = OpenList(Tax::PISCOFINS);
  Key(Qt::Key_Down);
  const QModelIndex highlighted = combo->view()->currentIndex();
  ASSERT_TRUE(highlighted.isValid());
  const QString key = combo->model()->index(highlighted.row(), 0).data().toString();
  Key(Qt::Key_Tab);
  EXPECT_EQ(QString::fromStdString(Text(Tax::PISCOFINS, "ENQUADRAMENTO_ESTABELECIMENTO")), key);
  EXPECT_EQ(Focused(Tax::PISCOFINS), "ID_CLASSIFICACAO_FISCAL");
  ClickButton("b_cancela_", Tax::PISCOFINS);
  for (const char* b : {"b_SelecionarTodos_", "b_DesmarcarTodos_", "b_InverterSelecao_"})
    EXPECT_TRUE(Button(b, Tax::PISCOFINS)->isEnabled()) << b;
}

// With DROPDOWN_SCREENSHOTS naming a folder, saves the whole screen with
// each grid drop-down open (run under a real X server: xvfb-run with
// QT_QPA_PLATFORM=xcb), for people to look at.
TEST_F(KeyboardTest, ScreenshotsOfEveryDropDownOpen) {
  const QByteArray dir = qgetenv("DROPDOWN_SCREENSHOTS");
  if (dir.isEmpty()) GTEST_SKIP() << "DROPDOWN_SCREENSHOTS is not set";
  for (Tax tax : taxrules::kTaxes) {
    ShowTab(tax);
    for (const taxrules::ColumnProfile& c : taxrules::Profile(tax).columns) {
      if (c.editor != widgets::EditorKind::DropDown) continue;
      ClickButton("b_add_", tax);
      ClickCell(tax, c.field);
      Key(Qt::Key_F4);
      QTest::qWait(300);
      EXPECT_TRUE(ListShown(tax)) << c.field;
      const QString file = QDir(QString::fromLocal8Bit(dir))
                               .filePath(QStringLiteral("lista_%1_%2.png")
                                             .arg(QString::fromLatin1(taxrules::Profile(tax).suffix),
                                                  QString::fromLatin1(c.field)));
      EXPECT_TRUE(w->screen()->grabWindow(0).save(file)) << file.toStdString();
      Key(Qt::Key_Escape);
      Key(Qt::Key_Escape);
      Key(Qt::Key_Escape);
    }
  }
}

// ---- no English reaches a Portuguese session -----------------------------------------------------

TEST_F(KeyboardTest, NoEnglishReachesTheUserInLanguageOne) {
  ASSERT_EQ(Language(), 1);
  // Qt's own texts: a cell's context menu, a text box's, standard buttons.
  auto texts = [](QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) out << a->text().remove(QLatin1Char('&')).remove(QRegularExpression("\t.*"));
    delete menu;
    return out;
  };
  QLineEdit line;
  line.setText("x");
  const QStringList line_menu = texts(line.createStandardContextMenu());
  EXPECT_EQ(line_menu, (QStringList{"Desfazer", "Refazer", "Recortar", "Copiar", "Colar", "Excluir",
                                    "Selecionar tudo"}));
  QPlainTextEdit plain;
  const QStringList plain_menu = texts(plain.createStandardContextMenu());
  EXPECT_EQ(plain_menu, (QStringList{"Desfazer", "Refazer", "Recortar", "Copiar", "Colar", "Excluir",
                                     "Selecionar tudo"}));
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                       QDialogButtonBox::No | QDialogButtonBox::Close);
  QStringList buttons;
  for (QAbstractButton* b : box.buttons()) buttons << b->text().remove(QLatin1Char('&'));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Cancelar", "Fechar", "Não", "OK", "Sim"}));

  // The data layer's texts, as the error window shows them.
  auto error_window = [this](QString* shown) {
    script.ExpectModal("F_Erro")
        .Run([shown](QWidget* window) { *shown = window->findChild<QPlainTextEdit*>("Memo1")->toPlainText(); })
        .Close(ui::Result::Ok);
  };
  QString shown;
  ShowTab(Tax::IPI);
  ClickButton("b_add_", Tax::IPI);
  ClickCell(Tax::IPI, "CGC");
  Type("12.345.678/0001-90");
  error_window(&shown);
  Key(Qt::Key_Tab);
  EXPECT_EQ(shown, "'12.345.678/0001-90' não é um número válido");
  Activate();
  ClickCell(Tax::IPI, "SEQUENCIAL_CATEGORIA_ENTRADA");
  Type("8'");
  error_window(&shown);
  Key(Qt::Key_Return);
  EXPECT_EQ(shown, "'8'' não é um valor válido para o campo \"Categoria\"");
  Activate();
  Key(Qt::Key_Escape);
  ClickButton("b_cancela_", Tax::IPI);

  // A rule deleted by another session while it was being edited (rule 27
  // of the demo governs no posted item: the save asks nothing about an impact).
  ShowTab(Tax::ICMS);
  db::Query& icms = Q(Tax::ICMS);
  ASSERT_TRUE(icms.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(std::int64_t{27})));
  ClickCell(Tax::ICMS, "ALIQUOTA");
  Type("2");
  host.Exec("delete from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where id_parametro_imp_ent_icms = 27");
  script.ExpectWarning(
      "A regra foi excluída por outro usuário e não pode ser gravada.\n"
      "Suas alterações continuam na tela; clique em \"Localiza\" para atualizar as regras.",
      ui::Buttons::Ok, ui::Result::Ok);
  ClickButton("sb_grava_", Tax::ICMS);
  Activate();
  ClickButton("b_cancela_", Tax::ICMS);
}

// Every Oracle-shaped text the drivers, the host's routines and the data
// module raise, as the error window shows it: the host's translation where
// it has one, the library's own for the rest.
TEST_F(KeyboardTest, DriverTextsReachTheErrorWindowInPortuguese) {
  ASSERT_EQ(Language(), 1);
  auto shown_for = [this](const std::exception& error) {
    QString shown;
    script.ExpectModal("F_Erro")
        .Run([&shown](QWidget* window) { shown = window->findChild<QPlainTextEdit*>("Memo1")->toPlainText(); })
        .Close(ui::Result::Ok);
    F_Erro->Translate(nullptr, error);
    return shown;
  };
  // The raw texts as the drivers word them (one per code they raise).
  const char* const raw[] = {
      "ORA-00001: unique constraint (KOVRA_FIS.PK_X) violated",
      "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired",
      "ORA-00060: deadlock detected while waiting for resource",
      "ORA-00604: error occurred at recursive SQL level 1: disk I/O error",
      "ORA-00900: invalid SQL statement: empty text",
      "ORA-00903: invalid table name",
      "ORA-00904: \"VALORX\": invalid identifier",
      "ORA-00905: missing keyword END",
      "ORA-00907: missing right parenthesis",
      "ORA-00909: invalid number of arguments: NVL2",
      "ORA-00911: invalid character",
      "ORA-00918: column ambiguously defined: ID",
      "ORA-00932: inconsistent datatypes: expected NUMBER got DATE",
      "ORA-00933: SQL command not properly ended",
      "ORA-00936: missing expression",
      "ORA-00937: not a single-group group function",
      "ORA-00938: not enough arguments for function: DECODE",
      "ORA-00942: table or view does not exist",
      "ORA-00975: date + date not allowed",
      "ORA-00979: not a GROUP BY expression",
      "ORA-01008: not all variables bound: DATA",
      "ORA-01031: insufficient privileges",
      "ORA-01400: cannot insert NULL into (KOVRA_FIS.T.ALIQUOTA)",
      "ORA-01428: argument '-1' is out of range",
      "ORA-01438: value larger than specified precision allowed for this column",
      "ORA-01476: divisor is equal to zero",
      "ORA-01481: invalid number format model",
      "ORA-01722: invalid number",
      "ORA-01740: missing double quote in identifier",
      "ORA-01742: comment not terminated properly",
      "ORA-01756: quoted string not properly terminated",
      "ORA-01821: date format not recognized",
      "ORA-01830: date format picture ends before converting entire input string",
      "ORA-01840: input value not long enough for date format",
      "ORA-01841: (full) year must be between -4713 and +9999, and not be 0",
      "ORA-01843: not a valid month",
      "ORA-01847: day of month must be between 1 and last day of month",
      "ORA-01849: hour must be between 1 and 12",
      "ORA-01850: hour must be between 0 and 23",
      "ORA-01851: minutes must be between 0 and 59",
      "ORA-01852: seconds must be between 0 and 59",
      "ORA-01855: AM/A.M. or PM/P.M. required",
      "ORA-01858: a non-numeric character was found where a numeric was expected",
      "ORA-01861: literal does not match format string",
      "ORA-01898: too many precision specifiers",
      "ORA-01919: role 'X' does not exist",
      "ORA-01979: missing or invalid password for role 'X'",
      "ORA-02289: sequence does not exist",
      "ORA-02290: check constraint (CK_X) violated",
      "ORA-02291: integrity constraint (KOVRA_FIS.T) violated - parent key not found",
      "ORA-02292: integrity constraint (KOVRA_FIS.T) violated - child record found",
      "ORA-03001: unimplemented feature: several statements in one text",
      "ORA-03113: end-of-file on communication channel: server closed the connection",
      "ORA-06502: PL/SQL: numeric or value error: character to number conversion error",
      "ORA-06550: PLS-00103: block without END;",
      "ORA-08002: sequence S.CURRVAL is not yet defined in this session",
      "ORA-08177: can't serialize access for this transaction",
      "ORA-12154: TNS:could not resolve the connect identifier specified: x",
      "ORA-12705: Cannot access NLS data files or invalid environment specified: the language",
      "ORA-12726: unmatched bracket in regular expression",
      "ORA-12899: value too large for column",
      "ORA-16000: database open for read-only access",
      "ORA-30001: trim set should have only one character",
      "ORA-30005: missing or invalid WAIT interval",
      "ORA-30076: invalid extract field for extract source",
      "PLS-00201: identifier 'KOVRA.PKG_X.Y' must be declared",
      "PLS-00306: wrong number or types of arguments in call to 'KOVRA.PKG_X.Y'",
      "ORA-99999: an error no table knows",
  };
  const QRegularExpression english(
      "\\b(not|invalid|must|the|error|missing|value|does|exist|failed|found|between|allowed|"
      "identifier|statement|expected|violated)\\b",
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression code("\\b(ORA|PLS)-[0-9]{5}\\b");
  for (const char* text : raw) {
    const QString shown = shown_for(db::DatabaseError(text));
    if (std::string(text).rfind("ORA-99999", 0) != 0) {
      EXPECT_FALSE(code.match(shown).hasMatch()) << text << " -> " << shown.toStdString();
    }
    EXPECT_FALSE(english.match(shown).hasMatch()) << text << " -> " << shown.toStdString();
    EXPECT_TRUE(shown.endsWith('.')) << text << " -> " << shown.toStdString();
  }
  // The detail the code names is kept; a code no table knows is named.
  EXPECT_EQ(shown_for(db::DatabaseError(raw[0])),
            "Registro duplicado: já existe um registro com a mesma chave (KOVRA_FIS.PK_X).");
  EXPECT_EQ(shown_for(db::DatabaseError("PLS-00306: wrong number or types of arguments in call to 'KOVRA.F'")),
            "Número ou tipos de argumentos inválidos na chamada da rotina (KOVRA.F).");
  EXPECT_EQ(shown_for(db::DatabaseError("ORA-99999: x")),
            "O banco de dados recusou a operação (ORA-99999). Use \"Copiar informações técnicas\" para ver os "
            "detalhes.");
  // A real one from the driver: a month 13.
  try {
    db::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL().Add("select to_date('25/13/2030', 'dd/mm/yyyy') d from dual");
    q.Open();
    ADD_FAILURE() << "month 13 read as a date";
  } catch (const db::DatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 9), "ORA-01843");
    EXPECT_EQ(shown_for(e), "Mês inválido na data informada.");
    // The technical text keeps what the driver said.
    EXPECT_EQ(F_Erro->sMensagemTecnica.substr(0, 9), "ORA-01843");
  }
}

}  // namespace
