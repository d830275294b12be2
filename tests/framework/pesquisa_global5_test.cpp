// The word-search lookup used by the rule editor: what the user finds with
// each operator and case mode, the automatic confirmation of a single row,
// the statement's marker lines, keys, and what persists between lookups.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <regex>

#include "framework/C_PesquisaGlobal5.h"
#include "lookup_test_support.h"
#include "platform/db/errors.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

namespace lookups_test {
namespace {

using Codes = QStringList;

// Fixture whose Search helper drives one whole modal lookup and reduces its outcome to a list of
// codes, so each table-driven case compares a single list.
class PesquisaGlobal5Test : public LookupTest {
 protected:
  // One lookup over the products (or the rows of `sql`, with a column
  // "Código") ordered by code: chooses column, operator and case mode, types
  // `text` and searches. Returns the codes the user ends with: the grid's
  // rows, or the one row confirmed at once.
  Codes Search(const QString& column, const QString& op, const QString& mode, const QString& text,
               const char* sql = kProdutos) {
    Codes shown;
    // The steps are queued before Open, which shows the dialog modally and plays them in order:
    // column, operator, case radio button, text, then the Localiza button.
    script.ExpectModal("F_PesquisaGlobal5")
        .Type("ComboBox1", column)
        .Type("ComboBox2", op)
        .Click(mode)
        .Type("Word_Search", text)
        .Click("B_Localiza")
        .Run([&](QWidget* w) {
          // A dialog that is no longer visible has already ended the lookup, as when a single
          // found row is confirmed at once. There is then no grid to read, and the code comes from
          // Open's result instead.
          if (!w->isVisible()) return;
          shown = GridColumn(w, "Código");
          // Cancelling makes Open return null, so the codes read from the grid become Search's
          // answer.
          ui::SetModalResult(w, ui::Result::Cancel);
        });
    // Result column 2 is Código in kProdutos. The search column and operator given here are
    // replaced by the typed steps. Ordering by Código makes every expected list run in code order.
    const db::Variant result = F_PesquisaGlobal5->Open(sql, 2, 1, 1, framework::LookupStyle::WordSearch, "Código");
    // A non-null result is one confirmed row, so its code alone is returned, e.g. {"3"} for
    // "arruela" with Iniciado.
    if (!result.IsNull()) return {QString::fromStdString(result.AsString())};
    return shown;
  }
};

// One row of a search table: column, operator and case radio button by their dialog texts and
// object names, the typed text, and the codes expected in code order.
struct SearchCase {
  const char* column;
  const char* op;
  const char* mode;
  const char* text;
  Codes codes;
};

TEST_F(PesquisaGlobal5Test, EachOperatorAndCaseModeFindsItsRows) {
  // Maiuscula folds case, so "para" finds rows 1 and 9; Identico with "Para" finds only 1;
  // Minuscula with "PARAFUSO F" finds only 9. The < and > rows expect capitals to sort before
  // lowercase, which puts "parafuso fenda" (9) above "Porca".
  const SearchCase cases[] = {
      {"Descrição", "Iniciado", "RadioMaiuscula", "para", {"1", "9"}},
      {"Descrição", "Iniciado", "RadioIdentico", "Para", {"1"}},
      {"Descrição", "Iniciado", "RadioMinuscula", "PARAFUSO F", {"9"}},
      {"Descrição", "Finalizado", "RadioMaiuscula", "especial", {"5", "6"}},
      {"Descrição", "Finalizado", "RadioMinuscula", "SEXTAVADA", {"2"}},
      {"Descrição", "Contendo", "RadioMaiuscula", "sextavad", {"1", "2", "10"}},
      {"Descrição", "Contendo", "RadioIdentico", "sext", {}},
      {"Descrição", "=", "RadioIdentico", "Arruela Lisa", {"3"}},
      {"Descrição", "=", "RadioIdentico", "arruela lisa", {}},
      {"Descrição", "<", "RadioIdentico", "B", {"3", "10"}},
      {"Descrição", "<=", "RadioMaiuscula", "arruela lisa", {"3", "10"}},
      {"Descrição", ">", "RadioIdentico", "Porca", {"2", "9"}},
      {"Descrição", ">=", "RadioIdentico", "parafuso fenda", {"9"}},
      {"Código", "<>", "RadioIdentico", "1", {"2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"Descrição", "Contendo", "RadioMaiuscula", "  lisa  ", {"3"}},  // the text is trimmed
  };
  // Each case is a separate modal lookup on the same dialog instance.
  for (const SearchCase& c : cases) {
    // The trace names operator, mode and text, so a failing case can be told apart in the output.
    SCOPED_TRACE(std::string(c.op) + " " + c.mode + " «" + c.text + "»");
    EXPECT_EQ(Search(c.column, c.op, c.mode, c.text), c.codes);
  }
}

// The case modes fold the typed text as the database folds the column,
// accented letters included.
TEST_F(PesquisaGlobal5Test, CaseModesFoldAccentedLettersAsTheDatabaseDoes) {
  // The names mix upper- and lowercase accented letters, so each fold direction has a row written
  // the other way.
  host.Exec(
      "create table cidade_teste (codigo integer primary key, nome varchar(40));"
      "insert into cidade_teste values (1, 'SÃO PAULO'), (2, 'são josé'), (3, 'SANTOS'),"
      " (4, 'Ésquina Ímpar'), (5, 'ÁGUA FRIA');");
  // Same shape as kProdutos, with the name first and Código second, so result column 2 still
  // yields the code.
  const char* cidades = "select nome \"Nome\", codigo \"Código\" from cidade_teste";
  // Maiuscula with "são" must find both SÃO PAULO and são josé. Identico with "São" finds neither,
  // since no name has that exact capitalisation.
  const SearchCase cases[] = {
      {"Nome", "Iniciado", "RadioMaiuscula", "são", {"1", "2"}},
      {"Nome", "Iniciado", "RadioMinuscula", "SÃO", {"1", "2"}},
      {"Nome", "Contendo", "RadioMaiuscula", "josé", {"2"}},
      {"Nome", "=", "RadioMinuscula", "ÉSQUINA ÍMPAR", {"4"}},
      {"Nome", "Finalizado", "RadioMaiuscula", "água fria", {"5"}},
      {"Nome", "Iniciado", "RadioIdentico", "São", {}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.mode + " «" + c.text + "»");
    EXPECT_EQ(Search(c.column, c.op, c.mode, c.text, cidades), c.codes);
  }
}

// Checks that special characters typed by the user are matched literally and never become part of
// the statement's text.
TEST_F(PesquisaGlobal5Test, QuotesAndWildcardsAreSearchedForAndNeverEnterTheStatement) {
  // "M_A" finds ITEM_A (7) but not ITEMXA (8), so the underscore is no wildcard. "%" finds only
  // row 5. A text built to close the literal and comment out the rest finds nothing.
  const SearchCase cases[] = {
      {"Descrição", "Contendo", "RadioMaiuscula", "d'agua", {"4"}},
      {"Descrição", "Iniciado", "RadioIdentico", "D'", {"4"}},
      {"Descrição", "Contendo", "RadioIdentico", "10%", {"5"}},
      {"Descrição", "Contendo", "RadioIdentico", "%", {"5"}},
      {"Descrição", "Contendo", "RadioIdentico", "M_A", {"7"}},
      {"Descrição", "Finalizado", "RadioIdentico", "_", {}},
      {"Descrição", "=", "RadioIdentico", "D'Agua Filtro", {"4"}},
      {"Descrição", "Contendo", "RadioIdentico", "' or 1=1 --", {}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " «" + c.text + "»");
    EXPECT_EQ(Search(c.column, c.op, c.mode, c.text), c.codes);
    // The condition names the parameter and nothing typed.
    const std::string where = F_PesquisaGlobal5->Query.SQL()[4];
    // Index 4 is the line right after the WHERE marker. The pattern allows only the column,
    // optionally inside UPPER(...), compared with :VALOR_PESQUISA by LIKE with a backslash escape
    // or by =.
    EXPECT_TRUE(std::regex_match(
        where, std::regex(R"re(WHERE (UPPER\()?"Descrição"\)? (LIKE :VALOR_PESQUISA ESCAPE '\\'|= :VALOR_PESQUISA))re")))
        << where;
  }
}

// No search is run, so the statement and grid are checked as first shown.
TEST_F(PesquisaGlobal5Test, StatementIsWrappedWithMarkerLines) {
  script.ExpectModal("F_PesquisaGlobal5").Run([](QWidget* w) {
    const auto* dialog = static_cast<TF_PesquisaGlobal5*>(w);
    // The caller's statement sits in a subquery between fixed lines, with marker comment lines
    // where WHERE and ORDER BY are placed. The order column "  Descrição " arrives trimmed and
    // quoted.
    EXPECT_EQ(dialog->Query.SQL().Lines(),
              (std::vector<std::string>{"SELECT * FROM (", kProdutos, ")", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    // Ordered by description, Anel Sextavado comes first.
    EXPECT_EQ(GridColumn(w, "Descrição").front(), "Anel Sextavado");
    // Tag is 1 in the word-search style; the Single style test below expects 0.
    EXPECT_EQ(dialog->Tag(), 1);
    ui::SetModalResult(w, ui::Result::Cancel);
  });
  F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "  Descrição ");
}

TEST_F(PesquisaGlobal5Test, OneRowFoundIsConfirmedAtOnce) {
  // "arruela" with the default operator matches only row 3, and the dialog closes by itself, so no
  // OK step is queued.
  script.ExpectModal("F_PesquisaGlobal5").Type("Word_Search", "arruela").Click("B_Localiza");
  // An empty order column is accepted.
  const db::Variant code = F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "");
  EXPECT_EQ(code, db::Variant(3));
}

TEST_F(PesquisaGlobal5Test, SeveralRowsEndTheSearchSilentlyOnTheFirstRow) {
  // The cursor is moved to the last row first, to show that a new search puts it back on record 1.
  script.ExpectModal("F_PesquisaGlobal5")
      .Run([](QWidget* w) { static_cast<TF_PesquisaGlobal5*>(w)->Query.Last(); })
      .Type("Word_Search", "sextavad")
      .Type("ComboBox2", "Contendo")
      .Click("B_Localiza")
      .Run([](QWidget* w) {
        const auto* dialog = static_cast<TF_PesquisaGlobal5*>(w);
        EXPECT_TRUE(w->isVisible());
        // Contendo "sextavad" finds rows 1, 2 and 10, and the dialog stays open for the user to
        // choose.
        EXPECT_EQ(dialog->Query.RecordCount(), 3);
        EXPECT_EQ(dialog->Query.RecNo(), 1);
      })
      .Click("B_OK");
  // OK on record 1 returns its result column, code 1.
  EXPECT_EQ(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "Código"), db::Variant(1));
}

TEST_F(PesquisaGlobal5Test, CancelAndEscReturnNull) {
  script.ExpectModal("F_PesquisaGlobal5").Click("B_Cancela");
  EXPECT_TRUE(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "").IsNull());

  script.ExpectModal("F_PesquisaGlobal5").Run([](QWidget* w) {
    // Esc on the grid cancels just like the Cancela button.
    QTest::keyClick(w->findChild<QWidget*>("DBGrid1"), Qt::Key_Escape);
  });
  EXPECT_TRUE(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "").IsNull());

  // In the Single style the control named Cancela1 ends the lookup with null in the same way.
  script.ExpectModal("F_PesquisaGlobal5").Click("Cancela1");
  EXPECT_TRUE(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::Single, "").IsNull());
}

TEST_F(PesquisaGlobal5Test, SecondSearchReplacesTheFirstAndTitleClickKeepsTheCondition) {
  // Contendo "SEXTAVAD" gives 1, 2, 10. Clicking the Descrição title reorders them to Anel,
  // Parafuso, Porca: 10, 1, 2. Finalizado "O" then keeps the description order: 10, 4, 1.
  script.ExpectModal("F_PesquisaGlobal5")
      .Type("ComboBox2", "Contendo")
      .Type("Word_Search", "SEXTAVAD")
      .Click("B_Localiza")
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "2", "10"})); })
      .Run([](QWidget* w) { ClickTitle(w, "Descrição"); })
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"10", "1", "2"})); })
      .Type("ComboBox2", "Finalizado")
      .Type("Word_Search", "O")
      .Click("B_Localiza")
      .Run([](QWidget* w) {
        // Only the second condition, still in the clicked order.
        EXPECT_EQ(GridColumn(w, "Código"), (Codes{"10", "4", "1"}));
        const auto& lines = static_cast<TF_PesquisaGlobal5*>(w)->Query.SQL().Lines();
        // Exactly one WHERE line shows the second condition replaced the first instead of being
        // added to it.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with("WHERE"); }),
                  1);
        // The order clicked before the second search stays as the statement's last line.
        EXPECT_EQ(lines.back(), "ORDER BY \"Descrição\"");
      })
      .Run([](QWidget* w) { ClickTitle(w, "Código"); })
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "4", "10"})); })
      .Click("B_Cancela");
  // Cancel after all this still returns null.
  EXPECT_TRUE(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "Código").IsNull());
}

// A column titled ROWID is hidden from the grid and left out of the column list.
TEST_F(PesquisaGlobal5Test, RowidIsHiddenAndMissingFromTheColumnList) {
  script.ExpectModal("F_PesquisaGlobal5").Run([](QWidget* w) {
    auto* columns = w->findChild<QComboBox*>("ComboBox1");
    QStringList items;
    for (int i = 0; i < columns->count(); ++i) items << columns->itemText(i);
    EXPECT_EQ(items, (QStringList{"Descrição", "Código"}));
    EXPECT_EQ(columns->currentText(), "Descrição");  // DefaultField 2 counted with ROWID
    EXPECT_EQ(GridTitles(w), (QStringList{"Descrição", "Código"}));
    ui::SetModalResult(w, ui::Result::Cancel);
  });
  // Result column 3 counts the ROWID column, so it is Código.
  F_PesquisaGlobal5->Open("select codigo \"ROWID\", descricao \"Descrição\", codigo \"Código\" from produto_teste",
                          3, 2, 1, framework::LookupStyle::WordSearch, "");
}

TEST_F(PesquisaGlobal5Test, EnterSearchesInTheSearchBoxAndConfirmsElsewhere) {
  script.ExpectModal("F_PesquisaGlobal5")
      .Type("ComboBox2", "Contendo")
      .Type("Word_Search", "sext")
      .Run([](QWidget* w) {
        auto* text = w->findChild<QLineEdit*>("Word_Search");
        text->setFocus();
        // Return in the search box searches instead of confirming.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "2", "10"}));
        EXPECT_EQ(w->focusWidget(), text);  // several rows: the focus stays
      })
      .Type("Word_Search", "zzz")
      .Run([](QWidget* w) {
        auto* text = w->findChild<QLineEdit*>("Word_Search");
        text->setFocus();
        // "zzz" finds nothing, and focus moves to the grid.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_TRUE(GridColumn(w, "Código").isEmpty());
        EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>("DBGrid1"));
      })
      .Type("Word_Search", "sext")
      .Run([](QWidget* w) {
        auto* grid = w->findChild<QWidget*>("DBGrid1");
        // F3 on the grid searches again with the same text.
        QTest::keyClick(grid, Qt::Key_F3);
        EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "2", "10"}));
        // Record 2 in code order is code 2. Return on the grid confirms it, so Open returns 2.
        static_cast<TF_PesquisaGlobal5*>(w)->Query.SetRecNo(2);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
      });
  EXPECT_EQ(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "Código"), db::Variant(2));
}

TEST_F(PesquisaGlobal5Test, MenusCarryTheirShortcuts) {
  auto* dialog = F_PesquisaGlobal5;
  QStringList window;
  for (QAction* a : dialog->PopupMenu1->actions()) {
    // Separators show as "-", and other items as caption plus shortcut text, so captions and keys
    // are checked together.
    window << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
  }
  EXPECT_EQ(window, (QStringList{"&Localizar F3", "-", "OK Return", "Cancela Esc"}));
  EXPECT_EQ(dialog->Localizar1->text(), "Localizar");
  // Localizar1 carries Return, while the popup's Localizar item carries F3.
  EXPECT_EQ(dialog->Localizar1->shortcut(), QKeySequence(Qt::Key_Return));
  QStringList operators;
  for (int i = 0; i < dialog->ComboBox2->count(); ++i) operators << dialog->ComboBox2->itemText(i);
  // The operator numbers given to Open count from 1 in this order, so 1 is Iniciado and 2 is
  // Finalizado.
  EXPECT_EQ(operators, (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
}

TEST_F(PesquisaGlobal5Test, WithoutSearchPanelOnlyTheListIsOffered) {
  script.ExpectModal("F_PesquisaGlobal5").Run([](QWidget* w) {
    auto* dialog = static_cast<TF_PesquisaGlobal5*>(w);
    EXPECT_FALSE(dialog->Panel1->isVisible());
    EXPECT_FALSE(dialog->B_Localiza->isVisible());
    EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
    EXPECT_EQ(dialog->Tag(), 0);
    EXPECT_EQ(w->focusWidget(), dialog->DBGrid1);
    // Record 4 is D'Agua Filtro. Result column 1 is the description, so Open returns the text
    // rather than the code.
    dialog->Query.SetRecNo(4);
  }).Click("B_OK");
  EXPECT_EQ(F_PesquisaGlobal5->Open(kProdutos, 1, 1, 1, framework::LookupStyle::Single, "Código"), db::Variant("D'Agua Filtro"));
}

TEST_F(PesquisaGlobal5Test, SearchTextCaseModeAndOperatorPersistBetweenLookups) {
  script.ExpectModal("F_PesquisaGlobal5")
      .Type("Word_Search", "sext")
      .Click("RadioMinuscula")
      .Type("ComboBox2", "Contendo")
      .Click("B_Cancela");
  F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "");
  // Ending the lookup closes its query.
  EXPECT_FALSE(F_PesquisaGlobal5->Query.Active());

  // A list without the search panel leaves the panel as it was.
  script.ExpectModal("F_PesquisaGlobal5").Click("B_Cancela");
  // A Single style lookup does not touch the search panel's choices.
  F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::Single, "");
  // Contendo, chosen in the first lookup, survives the Single lookup.
  EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->currentText(), "Contendo");

  // A word search selects its operator; text and case mode are kept.
  script.ExpectModal("F_PesquisaGlobal5").Run([](QWidget* w) {
    auto* dialog = static_cast<TF_PesquisaGlobal5*>(w);
    EXPECT_EQ(dialog->Word_Search->text(), "sext");
    // The kept text is selected, so typing replaces it.
    EXPECT_EQ(dialog->Word_Search->selectedText(), "sext");
    EXPECT_EQ(w->focusWidget(), dialog->Word_Search);
    EXPECT_TRUE(dialog->RadioMinuscula->isChecked());
    // Operator 2 passed to Open selects Finalizado over the kept Contendo.
    EXPECT_EQ(dialog->ComboBox2->currentText(), "Finalizado");
    EXPECT_TRUE(dialog->B_Localiza->isEnabled());
  })
      .Click("B_Localiza")  // lower(descricao) like '%sext': nothing, the dialog stays
      .Click("B_Cancela");
  EXPECT_TRUE(F_PesquisaGlobal5->Open(kProdutos, 2, 1, 2, framework::LookupStyle::WordSearch, "").IsNull());
  EXPECT_FALSE(F_PesquisaGlobal5->Query.Active());
}

TEST_F(PesquisaGlobal5Test, BadCallsFailClearlyAndLeaveTheQueryClosed) {
  try {
    // Result column 5 of a two-column statement is refused with invalid_argument, and the query is
    // left closed.
    F_PesquisaGlobal5->Open(kProdutos, 5, 1, 1, framework::LookupStyle::WordSearch, "");
    ADD_FAILURE() << "no error for result column 5";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Result column 5 is not a column of the lookup's statement (it has 2)");
  }
  EXPECT_FALSE(F_PesquisaGlobal5->Query.Active());

  // A statement the database rejects throws its DatabaseError and also leaves the query closed.
  EXPECT_THROW(F_PesquisaGlobal5->Open("select nada from produto_teste", 1, 1, 1, framework::LookupStyle::WordSearch, ""),
               db::DatabaseError);
  EXPECT_FALSE(F_PesquisaGlobal5->Query.Active());

  try {
    F_PesquisaGlobal5->Open(kProdutos, 1, 3, 1, framework::LookupStyle::WordSearch, "");
    ADD_FAILURE() << "no error for search column 3";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Search column 3 is not a column of the lookup's statement (it has 2)");
  }
  try {
    // Operators run from 1 to 9, so 10 is refused.
    F_PesquisaGlobal5->Open(kProdutos, 1, 1, 10, framework::LookupStyle::WordSearch, "");
    ADD_FAILURE() << "no error for operator 10";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Search operator 10 is not one of the 9 operators");
  }
  EXPECT_FALSE(F_PesquisaGlobal5->Query.Active());

  try {
    // An order column is accepted only when it equals a column name, so text with a quote and
    // extra ORDER BY terms is refused.
    F_PesquisaGlobal5->Open(kProdutos, 1, 1, 1, framework::LookupStyle::WordSearch, "Preço\" desc, \"x");
    ADD_FAILURE() << "no error for an order column that is not one";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "Column 'Preço\" desc, \"x' is not one of the columns of the lookup's statement");
  }
  EXPECT_FALSE(F_PesquisaGlobal5->Query.Active());
}

TEST_F(PesquisaGlobal5Test, RendersWithRows) {
  script.ExpectModal("F_PesquisaGlobal5").Run([](QWidget* w) {
    // The grabbed image pins the dialog's size, so a layout change that resizes it fails here.
    EXPECT_EQ(w->grab().size(), QSize(540, 438));
    // A screenshot is saved only when LOOKUP_SCREENSHOTS is set.
    SaveScreenshot(w, "F_PesquisaGlobal5");
    ui::SetModalResult(w, ui::Result::Cancel);
  });
  F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "Descrição");
}

TEST_F(PesquisaGlobal5Test, OneInstanceCreatedAtLoadIsReused) {
  // The global instance exists before any lookup has been opened.
  ASSERT_NE(F_PesquisaGlobal5, nullptr);
  EXPECT_EQ(F_PesquisaGlobal5->objectName(), "F_PesquisaGlobal5");
  EXPECT_FALSE(F_PesquisaGlobal5->isVisible());
  TF_PesquisaGlobal5* before = F_PesquisaGlobal5;
  script.ExpectModal("F_PesquisaGlobal5").Click("B_Cancela");
  F_PesquisaGlobal5->Open(kProdutos, 2, 1, 1, framework::LookupStyle::WordSearch, "");
  // Open shows that same instance and hides it again afterwards.
  EXPECT_EQ(F_PesquisaGlobal5, before);
  EXPECT_FALSE(F_PesquisaGlobal5->isVisible());
}

}  // namespace
}  // namespace lookups_test
