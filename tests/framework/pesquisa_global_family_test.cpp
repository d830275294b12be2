// The other members of the lookup family, by what makes them differ: the
// caller-prepared statement of F_PesquisaGlobal, the operator order and
// ROWID of F_PesquisaGlobal2, and the report lookup's active filter and
// multiple selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "lookup_test_support.h"
#include "platform/db/errors.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

namespace lookups_test {
namespace {

using Codes = QStringList;

// ---- F_PesquisaGlobal ------------------------------------------------------

class PesquisaGlobalTest : public LookupTest {
 protected:
  // Fills F_PesquisaGlobal's query with a complete statement containing the :WordSearch parameter.
  // extra is appended to the where line, and ordered=false leaves out the order by. ResultField 2
  // picks Código.
  void Prepare(const std::string& extra = {}, bool ordered = true) {
    db::SqlLines& sql = F_PesquisaGlobal->Query.SQL();
    sql.Clear();
    sql.Add("select descricao \"Descrição\", codigo \"Código\" from produto_teste");
    sql.Add("where upper(descricao) like :WordSearch" + extra);
    if (ordered) sql.Add("order by codigo");
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
  }
};

TEST_F(PesquisaGlobalTest, SearchModesBindTheUpperCasedText) {
  Prepare();
  // The dialog searches as it is shown, so all ten rows appear first. " sextavad " is trimmed, and
  // the statement compares it against upper(descricao).
  script.ExpectModal("F_PesquisaGlobal")
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código").size(), 10); })  // searched on show
      .Type("Word_Search", " sextavad ")
      .Click("B_Pesquisa")
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "2", "10"})); })
      .Click("RadioIniciado")
      .Type("Word_Search", "para")
      .Click("B_Pesquisa")
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "9"})); })
      .Click("RadioFinalizado")
      .Type("Word_Search", "lisa")
      .Click("B_Pesquisa")
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"3"})); })
      .Click("B_OK");
  // Finalizado "lisa" leaves only Arruela Lisa, and OK returns its column 2, code 3.
  EXPECT_EQ(F_PesquisaGlobal->Open(), db::Variant(3));
  // GetResults reads the confirmed row by column number from 1; column 3 is past the two columns
  // and throws.
  EXPECT_EQ(F_PesquisaGlobal->GetResults(1), db::Variant("Arruela Lisa"));
  EXPECT_EQ(F_PesquisaGlobal->GetResults(2), db::Variant(3));
  EXPECT_THROW(F_PesquisaGlobal->GetResults(3), std::invalid_argument);
  // The row's values stay readable after the query has closed.
  EXPECT_FALSE(F_PesquisaGlobal->Query.Active());
}

TEST_F(PesquisaGlobalTest, TitleClickOrdersAscendingThenDescendingKeepingTheCondition) {
  Prepare();
  // Repeated clicks on one title alternate ascending and descending, giving 10, 1, 2, then 2, 1,
  // 10, then back, while the sextavad condition holds throughout.
  script.ExpectModal("F_PesquisaGlobal")
      .Type("Word_Search", "sextavad")
      .Click("B_Pesquisa")
      .Run([](QWidget* w) { ClickTitle(w, "Descrição"); })
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"10", "1", "2"})); })
      .Run([](QWidget* w) { ClickTitle(w, "Descrição"); })
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"2", "1", "10"})); })
      .Run([](QWidget* w) { ClickTitle(w, "Descrição"); })
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código"), (Codes{"10", "1", "2"})); })
      .Click("B_Cancela");
  EXPECT_TRUE(F_PesquisaGlobal->Open().IsNull());
  // Cancel leaves no kept results.
  EXPECT_TRUE(F_PesquisaGlobal->Results.empty());
}

TEST_F(PesquisaGlobalTest, FailedReorderSaysSoAndRestoresTheStatement) {
  // A row limit that ends the statement cannot be followed by an ORDER BY.
  Prepare(" fetch first 5 rows only", /*ordered=*/false);
  // The lines are captured before Open, to compare with the statement after the failed reorder.
  const std::vector<std::string> before = F_PesquisaGlobal->Query.SQL().Lines();
  script.ExpectModal("F_PesquisaGlobal")
      .Run([](QWidget* w) { ClickTitle(w, "Descrição"); })
      .Run([&](QWidget* w) {
        // The statement is restored and the five rows still show in their first order.
        EXPECT_EQ(static_cast<TF_PesquisaGlobal*>(w)->Query.SQL().Lines(), before);
        EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "2", "3", "4", "5"}));
      })
      .Click("B_Cancela");
  // The failed reorder raises the "Erro no filtro!" warning, which the script answers with Ok.
  script.ExpectWarning("Erro no filtro!", ui::Buttons::Ok, ui::Result::Ok);
  // The message comes while the dialog is open: queue it before the window.
  F_PesquisaGlobal->Open();
}

TEST_F(PesquisaGlobalTest, StatementWithoutTheParameterIsRefused) {
  // A statement lacking :WordSearch makes Open throw DatabaseError.
  F_PesquisaGlobal->Query.SQL().SetText("select codigo from produto_teste");
  EXPECT_THROW(F_PesquisaGlobal->Open(), db::DatabaseError);
}

// ---- F_PesquisaGlobal2 -----------------------------------------------------

using PesquisaGlobal2Test = LookupTest;

TEST_F(PesquisaGlobal2Test, ContendoFirstRowidKeptAndOneRowWaitsForTheUser) {
  script.ExpectModal("F_PesquisaGlobal2")
      .Run([](QWidget* w) {
        auto* dialog = static_cast<TF_PesquisaGlobal2*>(w);
        QStringList operators, columns;
        for (int i = 0; i < dialog->ComboBox2->count(); ++i) operators << dialog->ComboBox2->itemText(i);
        for (int i = 0; i < dialog->ComboBox1->count(); ++i) columns << dialog->ComboBox1->itemText(i);
        // The operator list starts with Contendo, unlike F_PesquisaGlobal5's list, and Contendo is
        // preselected.
        EXPECT_EQ(operators,
                  (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
        EXPECT_EQ(dialog->ComboBox2->currentText(), "Contendo");
        // Here ROWID is both listed and shown, unlike in F_PesquisaGlobal5.
        EXPECT_EQ(columns, (QStringList{"ROWID", "Descrição", "Código"}));
        EXPECT_EQ(GridTitles(w), (QStringList{"ROWID", "Descrição", "Código"}));
      })
      .Type("ComboBox1", "Descrição")
      .Type("Word_Search", "arruela")
      .Click("B_Localiza")
      .Run([](QWidget* w) {
        // A single row found leaves the dialog open; Return on the grid confirms it.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(GridColumn(w, "Código"), (Codes{"3"}));
        auto* grid = w->findChild<QWidget*>("DBGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
      });
  // Result column 3 counts the ROWID column, so it is Código.
  EXPECT_EQ(F_PesquisaGlobal2->Open(
                "select codigo \"ROWID\", descricao \"Descrição\", codigo \"Código\" from produto_teste", 3, 1, 1,
                framework::LookupStyle::WordSearch),
            db::Variant(3));
  EXPECT_FALSE(F_PesquisaGlobal2->Query.Active());
}

// ---- F_PesquisaGlobal5Report -----------------------------------------------

class PesquisaGlobal5ReportTest : public LookupTest {
 protected:
  // The ativo column is picked up as the active column, reported as ATIVO. SEL, zero on every row,
  // goes with the multiple-selection cases.
  static constexpr const char* kLista =
      "select codigo \"Código\", descricao \"Descrição\", ativo, 0 SEL from produto_teste order by codigo";
  // The report lookup reads its inputs from this member, so tests set its fields before calling
  // Open.
  TParametrosPesquisa& P() { return F_PesquisaGlobal5Report->parametrosPesquisa; }
};

TEST_F(PesquisaGlobal5ReportTest, ParametersStartAtTheirDefaults) {
  const TParametrosPesquisa& p = P();
  // These are the values a fresh dialog, or one reset by Cancel, holds.
  EXPECT_EQ(p.Sql, "");
  EXPECT_EQ(p.ResultField, db::Variant(1));
  EXPECT_EQ(p.DefaultField, db::Variant(2));
  EXPECT_EQ(p.DefaultOperator, db::Variant(3));
  EXPECT_EQ(p.nomeCampoAtivo, "");
  EXPECT_EQ(p.Style, framework::LookupStyle::WordSearch);
  EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

TEST_F(PesquisaGlobal5ReportTest, ActiveFilterShowsActiveRowsFirstAndDrawsInactiveOnesRed) {
  P().Sql = kLista;
  script.ExpectModal("F_PesquisaGlobal5Report")
      .Run([](QWidget* w) {
        auto* dialog = static_cast<TF_PesquisaGlobal5Report*>(w);
        EXPECT_TRUE(dialog->pnlAtivo->isVisible());
        EXPECT_EQ(dialog->ActiveColumn(), "ATIVO");
        EXPECT_TRUE(dialog->chkAtivos->isChecked());
        EXPECT_FALSE(dialog->chkInativos->isChecked());
        // Searched on show: Contendo on the description, active rows only.
        EXPECT_EQ(GridColumn(w, "Código"), (Codes{"1", "2", "4", "5", "6", "7", "8", "9"}));
      })
      .Click("chkInativos")
      .Run([](QWidget* w) {
        auto* dialog = static_cast<TF_PesquisaGlobal5Report*>(w);
        // With both boxes checked, all ten rows show.
        EXPECT_EQ(GridColumn(w, "Código").size(), 10);
        // RowInactive takes a zero-based grid row, so row 2 is the third row, code 3, whose ativo
        // is 0.
        EXPECT_TRUE(dialog->RowInactive(2));   // Arruela Lisa
        EXPECT_FALSE(dialog->RowInactive(0));
        SaveScreenshot(w, "F_PesquisaGlobal5Report");
      })
      .Type("Word_Search", "sextavad")
      .Click("chkAtivos")  // only inactive ones: a single row, confirmed
      ;
  // "sextavad" among inactive rows only leaves Anel Sextavado, code 10, which is confirmed without
  // OK.
  const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (QStringList{"10"}));
  EXPECT_EQ(P().Sql, kLista);  // ended with OK: the parameters stay
}

TEST_F(PesquisaGlobal5ReportTest, NeitherSituationIsRefusedAndCancelResetsTheParameters) {
  P().Sql = kLista;
  P().ResultField = 2;
  script.ExpectModal("F_PesquisaGlobal5Report")
      .Click("chkAtivos")
      .Run([](QWidget* w) { EXPECT_EQ(GridColumn(w, "Código").size(), 8); })  // nothing searched
      .Click("B_Cancela");
  script.ExpectWarning("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::Buttons::Ok, ui::Result::Ok);
  EXPECT_FALSE(F_PesquisaGlobal5Report->Open().has_value());
  // Cancel resets Sql and ResultField to their defaults.
  EXPECT_EQ(P().Sql, "");
  EXPECT_EQ(P().ResultField, db::Variant(1));
  EXPECT_FALSE(F_PesquisaGlobal5Report->Query.Active());
}

TEST_F(PesquisaGlobal5ReportTest, MultipleSelectionReturnsMarkedRowsInOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> buttons;
    Codes chosen;
  };
  // Inverting with nothing marked marks every row, and inverting twice returns to none.
  const Case cases[] = {
      {"all", {"b_SelecionarTodos"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"none", {"b_SelecionarTodos", "b_DesmarcarTodos"}, {}},
      {"inverted", {"b_InverterSelecao"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"inverted twice", {"b_InverterSelecao", "b_InverterSelecao"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parameters are set again on each pass, so every case starts from the same values.
    P().Sql = kLista;
    P().nomeCampoAtivo = "";
    P().utilizaMultiplasSelecao = true;
    auto& modal = script.ExpectModal("F_PesquisaGlobal5Report");
    // chkInativos adds the inactive rows, so all ten are listed before the buttons act.
    modal.Click("chkInativos").Run([](QWidget* w) { static_cast<TF_PesquisaGlobal5Report*>(w)->Query.SetRecNo(4); });
    for (const char* b : c.buttons) modal.Click(b);
    // The marking buttons leave the cursor on record 4.
    modal.Run([](QWidget* w) { EXPECT_EQ(static_cast<TF_PesquisaGlobal5Report*>(w)->Query.RecNo(), 4); });
    modal.Click("B_OK");
    const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
    ASSERT_TRUE(chosen.has_value());
    // The codes come back in row order.
    EXPECT_EQ(*chosen, c.chosen);
  }
}

TEST_F(PesquisaGlobal5ReportTest, DoubleClickMarksTheRowAndConfirms) {
  // Without an ativo column the active panel stays hidden. SEL is computed as zero for every row.
  P().Sql = "select codigo \"Código\", descricao \"Descrição\", codigo * 0 SEL from produto_teste order by codigo";
  P().utilizaMultiplasSelecao = true;
  P().DefaultField = 2;
  script.ExpectModal("F_PesquisaGlobal5Report")
      .Run([](QWidget* w) {
        auto* dialog = static_cast<TF_PesquisaGlobal5Report*>(w);
        EXPECT_FALSE(dialog->pnlAtivo->isVisible());
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->isVisible());
        dialog->Query.SetRecNo(2);
        dialog->b_SelecionarTodos->click();
        SaveScreenshot(w, "F_PesquisaGlobal5Report_SEL");
        // Selecting all and then clearing all leaves nothing marked before the double-click.
        dialog->b_DesmarcarTodos->click();
        dialog->Query.SetRecNo(5);
        // A double-click on record 5 marks that row and confirms, so the result is exactly {"5"}.
        emit dialog->DBGrid1->doubleClicked(dialog->DBGrid1->currentIndex());
      });
  const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (QStringList{"5"}));
}

TEST_F(PesquisaGlobal5ReportTest, SingleRowFoundOnShowIsConfirmed) {
  // The statement returns only code 3, so the lookup confirms without any step queued.
  P().Sql = "select codigo \"Código\", descricao \"Descrição\" from produto_teste where codigo = 3";
  script.ExpectModal("F_PesquisaGlobal5Report");
  const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (QStringList{"3"}));
}

TEST_F(PesquisaGlobal5ReportTest, WithoutMultipleSelectionTheCurrentRowIsChosen) {
  P().Sql = "select codigo \"Código\", descricao \"Descrição\" from produto_teste order by codigo";
  // DefaultOperator 1 preselects Iniciado.
  P().DefaultOperator = 1;
  script.ExpectModal("F_PesquisaGlobal5Report")
      .Run([](QWidget* w) {
        auto* dialog = static_cast<TF_PesquisaGlobal5Report*>(w);
        EXPECT_FALSE(dialog->pnlAtivo->isVisible());
        EXPECT_FALSE(dialog->pnlMultiplasSelecao->isVisible());
        EXPECT_EQ(dialog->ComboBox2->currentText(), "Iniciado");
        // Record 7 in code order is code 7, which OK returns.
        dialog->Query.SetRecNo(7);
      })
      .Click("B_OK");
  const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (QStringList{"7"}));
}

// ---- the whole family ------------------------------------------------------

// Every member sizes its columns to titles and contents within the dialog,
// the last column taking the width that is left (the supplier lookup of the
// rule editor, whose names are long and codes short).
TEST_F(LookupTest, ColumnsFitTheirContentsAndTheLastFillsTheDialog) {
  const std::string fornecedores =
      "select F.Razao_Social \"Razão Social\", F.ID_ENTIDADE \"Código\", F.CGC \"CNPJ\" "
      "from kovra_mat.fornecedor F join KOVRA_VEN.V_ENTIDADE E on E.ID_ENTIDADE = F.ID_ENTIDADE";
  auto check = [](QWidget* w) {
    // The dialog's object name in the message tells which member failed.
    EXPECT_EQ(ColumnFitProblem(w), "") << w->objectName().toStdString();
    EXPECT_GT(GridColumn(w, "Razão Social").size(), 5);
    ui::SetModalResult(w, ui::Result::Cancel);
  };
  for (int lookup = 0; lookup < 2; ++lookup) {  // sized anew once the dialog has been shown
    script.ExpectModal("F_PesquisaGlobal5").Run(check);
    // Result column 2 is Código for each member of the family.
    F_PesquisaGlobal5->Open(fornecedores, 2, 1, 1, framework::LookupStyle::WordSearch, "");
    script.ExpectModal("F_PesquisaGlobal2").Run(check);
    F_PesquisaGlobal2->Open(fornecedores, 2, 1, 1, framework::LookupStyle::Single);
    // F_PesquisaGlobal takes its statement prepared on its query, with the :WordSearch condition
    // on its own line.
    db::SqlLines& sql = F_PesquisaGlobal->Query.SQL();
    sql.Clear();
    sql.Add(fornecedores);
    sql.Add("where upper(F.Razao_Social) like :WordSearch");
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    script.ExpectModal("F_PesquisaGlobal").Run(check);
    F_PesquisaGlobal->Open();
  }
}

}  // namespace
}  // namespace lookups_test
