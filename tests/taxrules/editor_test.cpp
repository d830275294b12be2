// The rule editor window driven as a user would: opening on the demo data,
// the tabs and their refresh, new and edited rules, buttons and column
// editability per state, pickers and the lookups run when leaving a column,
// drop-downs, and selection.
#include "taxrules/U_Parametros_Imposto_Entrada.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "framework/lookup_dialog.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/grid_editors.h"
#include "platform/widgets/tool_strip.h"

namespace {

using taxrules::Tax;

// Each test gets a fresh window on a fresh demo database from the fixture's SetUp, so rule edits,
// ticks and filters never carry from one test to the next.
class EditorTest : public taxrules_test::EditorFixture {
 protected:
  // Types `text` into the focused row's cell of `field` and moves the focus
  // to the next cell, as Tab does.
  void TypeAndLeave(Tax tax, const char* field, const QString& text) {
    // The column is focused before the commit because FocusNextCell moves on from the focused
    // cell, and leaving that column is what runs the lookups and messages the tests below expect.
    widgets::BandedGrid& v = View(tax);
    v.SetFocusedColumn(Col(tax, field));
    // An ASSERT inside a void helper returns only from the helper, so a refused commit fails the
    // test but the caller's later lines still run.
    ASSERT_TRUE(v.CommitValue(v.FocusedRow(), Col(tax, field), text)) << field;
    v.FocusNextCell();
  }
};

// Titles, captions, tooltips and sizes are compared verbatim, spelling included, so any text or
// geometry change in the window has to be copied here as it stands.
TEST_F(EditorTest, OpensOnTheIcmsTabWithTheDemoRules) {
  EXPECT_EQ(w->windowTitle(), "Parâmetros dos Impostos de Entrada");
  // An exact pixel size, not a minimum: a change to the form's layout breaks this line.
  EXPECT_EQ(w->size(), QSize(1187, 553));
  EXPECT_EQ(w->pgImpostos->currentIndex(), 0);
  const QStringList tabs{w->pgImpostos->tabText(0), w->pgImpostos->tabText(1),
                         w->pgImpostos->tabText(2), w->pgImpostos->tabText(3)};
  // The ICMS and IPI tab texts carry a space on each side, the other two do not; the comparison is
  // exact.
  EXPECT_EQ(tabs, (QStringList{" ICMS ", " IPI ", "PIS/COFINS", "Parâmetros Gerais"}));
  EXPECT_EQ(w->pgImpostos->widget(2)->objectName(), "ts_PIS_COFINS");

  // Only the active tab's rules are read; the missing category's rule is not listed.
  ASSERT_TRUE(Q(Tax::ICMS).Active());
  EXPECT_FALSE(Q(Tax::IPI).Active());
  EXPECT_FALSE(Q(Tax::PISCOFINS).Active());
  // The inner join with the category table drops any rule whose category row is absent, so the
  // count matches the grid only if the window leaves those rules out too.
  EXPECT_EQ(View(Tax::ICMS).ViewRowCount(),
            Count("from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" p join "
                  "\"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" c using (sequencial_categoria_entrada)"));
  // Sorted by category, then UF origin.
  EXPECT_LE(View(Tax::ICMS).RowValue(0, "SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat(),
            View(Tax::ICMS).RowValue(1, "SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat());

  // B_Novo carries the re-read caption and tooltip, and the tests below click it to refresh the
  // active tab; B_Grava carries the print ones.
  EXPECT_EQ(w->B_Novo->text(), "&Localiza");
  EXPECT_EQ(w->B_Novo->toolTip(), "Ler novamente as regras gravadas");
  EXPECT_EQ(w->B_Grava->toolTip(), "Imprimir as regras da aba atual");
  EXPECT_EQ(w->B_Grava->text(), "&Imprime");
  EXPECT_EQ(w->b_Copiar->text(), "&Copiar");
  EXPECT_EQ(w->b_Copiar->toolTip(), "Fazer uma cópia das Regas selecionadas");
  EXPECT_FALSE(w->Sair1->isEnabled());
  EXPECT_EQ(w->b_add_IPI->toolTip(), "Adiciona registro ");
  // Only the start is checked, because the tooltip goes on past these two lines.
  EXPECT_TRUE(w->b_InverterSelecao_PISCOFINS->toolTip().startsWith("Inverter Seleção\nCom filtro, age só nas regras mostradas"));

  widgets::BandedGrid& icms = View(Tax::ICMS);
  // The same field has a different caption on the ICMS grid and on the IPI grid, and each is
  // checked as shown.
  EXPECT_EQ(icms.Column(Col(Tax::ICMS, "USUARIO_CRIACAO")).caption, "Uusário");
  EXPECT_EQ(View(Tax::IPI).Column(Col(Tax::IPI, "USUARIO_CRIACAO")).caption, "Usuário");
  EXPECT_FALSE(icms.Column(Col(Tax::ICMS, "ID_PARAMETRO_IMP_ENT_ICMS")).visible);
  EXPECT_FALSE(icms.Column(Col(Tax::ICMS, "DESCRICAO_CATEGORIA_ENTRADA")).focusable);
  // Sort rank 3 for the destination state follows the category and origin ranks that the opening
  // sort uses.
  EXPECT_EQ(icms.Column(Col(Tax::ICMS, "UF_DESTINO")).sort_rank, 3);
  EXPECT_EQ(icms.Column(Col(Tax::ICMS, "UF_ORIGEM")).name, "view_ICMSUF_ORIGEM");
  EXPECT_EQ(icms.Column(Col(Tax::ICMS, "SEQUENCIAL_CATEGORIA_ENTRADA")).hint, "Localizar Categoria");
  // The display format only changes how the rate is shown; the stored value keeps its full
  // precision.
  EXPECT_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA_ORIGEM").DisplayFormat(), "#,0.00");

  // The general tab shows the activation date, read-only.
  EXPECT_EQ(w->de_DataAtivacao->Text().toStdString(),
            db::Variant(One("select inicio_imposto_entrada_auto from \"KOVRA.CONFIG_KOVRA\""))
                .AsDateTime()
                .ToDateString());
  // Both are checked: a disabled editor and a read-only editor are separate properties, and the
  // date must be both.
  EXPECT_FALSE(w->de_DataAtivacao->isEnabled());
  EXPECT_TRUE(w->de_DataAtivacao->ReadOnly());
}

// With EDITOR_SCREENSHOTS naming a folder, saves each tab as a PNG there
// for people to look at (the fixture's database holds the demo data).
TEST_F(EditorTest, ScreenshotsOfEveryTab) {
  // qgetenv gives an empty array when the variable is unset, so runs without it skip this test.
  const QByteArray dir = qgetenv("EDITOR_SCREENSHOTS");
  if (dir.isEmpty()) GTEST_SKIP() << "EDITOR_SCREENSHOTS is not set";
  const char* names[] = {"icms", "ipi", "piscofins", "gerais"};
  for (int tab = 0; tab < 4; ++tab) {
    w->pgImpostos->setCurrentIndex(tab);
    // Without processing events the grab would capture the layout as it stood before the tab
    // switch.
    QApplication::processEvents();  // layouts follow the texts set meanwhile
    EXPECT_TRUE(w->grab().toImage().save(
        QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("editor_%1.png").arg(names[tab]))));
    // Tab 3 has no grid, so the cast to Tax below only ever sees 0 to 2, the three tax tabs.
    if (tab == 3) continue;
    // The bands on the right, scrolled into view.
    QScrollBar* bar = View(static_cast<Tax>(tab)).View()->horizontalScrollBar();
    // Setting the bar to its maximum scrolls to the right end, so the second shot shows the bands
    // the first one cuts off.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().toImage().save(QDir(QString::fromLocal8Bit(dir))
                                             .filePath(QStringLiteral("editor_%1_direita.png")
                                                           .arg(names[tab]))));
  }
}

// The exact confirmation text that ExpectConfirmation matches; it is shared by every test that
// drops an edit.
const QString kDescartar = "Existem alterações não gravadas. Deseja realmente descartá-las?";

// Each tax's query keeps its own state: showing or refreshing another tab leaves a pending ICMS
// edit alone, while re-reading ICMS itself asks first.
TEST_F(EditorTest, TabChangeReadsOnlyTheNewTabAndAsksBeforeDroppingAnEdit) {
  db::Query& icms = Q(Tax::ICMS);
  w->b_modifica_ICMS->click();
  ASSERT_EQ(icms.State(), db::DatasetState::Edit);
  const double aliquota = icms.FieldByName("ALIQUOTA").AsFloat();
  icms.FieldByName("ALIQUOTA").SetAsFloat(aliquota + 1);

  // Showing IPI opens only the IPI query; PIS/COFINS stays closed.
  ShowTab(Tax::IPI);
  EXPECT_TRUE(Q(Tax::IPI).Active());
  EXPECT_FALSE(Q(Tax::PISCOFINS).Active());
  EXPECT_EQ(icms.State(), db::DatasetState::Edit);  // the ICMS edit survives
  // On the IPI tab the refresh re-reads IPI only, so the ICMS edit is not asked about and
  // survives.
  w->B_Novo->click();
  EXPECT_EQ(icms.State(), db::DatasetState::Edit);

  // Re-reading ICMS would drop its edit: the user is asked first, and No keeps it.
  script.ExpectConfirmation(kDescartar, ui::Buttons::YesNo, ui::Result::No);
  // Coming back to ICMS triggers its re-read, which asks; the scripted No keeps both the Edit
  // state and the changed rate.
  ShowTab(Tax::ICMS);
  EXPECT_EQ(icms.State(), db::DatasetState::Edit);
  EXPECT_DOUBLE_EQ(icms.FieldByName("ALIQUOTA").AsFloat(), aliquota + 1);
  script.ExpectConfirmation(kDescartar, ui::Buttons::YesNo, ui::Result::Yes);
  // The scripted Yes drops the edit, so the query returns to Browse with the stored rate.
  w->B_Novo->click();
  EXPECT_EQ(icms.State(), db::DatasetState::Browse);
  EXPECT_DOUBLE_EQ(icms.FieldByName("ALIQUOTA").AsFloat(), aliquota);

  // This relies on the demo data holding at least five ICMS rules.
  icms.SetRecNo(5);
  w->B_Novo->click();
  EXPECT_EQ(icms.RecNo(), 5);  // the refresh keeps the record number
  ShowTab(Tax::PISCOFINS);
  EXPECT_TRUE(Q(Tax::PISCOFINS).Active());
  w->pgImpostos->setCurrentIndex(3);
  // The general tab has no rule query, so the click must pass with no dialog and no failure.
  w->B_Novo->click();  // nothing to refresh on the general tab
}

// For every tax the buttons are read in the order add, modify, delete, save, cancel: "11100" while
// browsing, "00011" while a rule is being inserted or edited.
TEST_F(EditorTest, ButtonsFollowTheStateOfTheRuleQuery) {
  for (Tax tax : taxrules::kTaxes) {
    SCOPED_TRACE(taxrules::Profile(tax).suffix);
    ShowTab(tax);
    auto enabled = [&] {
      std::string s;
      for (const char* b : {"b_add_", "b_modifica_", "b_exclui_", "sb_grava_", "b_cancela_"})
        s += Button(b, tax)->isEnabled() ? '1' : '0';
      return s;
    };
    EXPECT_EQ(enabled(), "11100");
    Button("b_add_", tax)->click();
    EXPECT_EQ(Q(tax).State(), db::DatasetState::Insert);
    // A new rule starts with the focus on its category, the first key column.
    EXPECT_EQ(Focused(tax), "SEQUENCIAL_CATEGORIA_ENTRADA");
    EXPECT_EQ(enabled(), "00011");
    // A second click while inserting is ignored rather than starting another record.
    Button("b_add_", tax)->click();  // nothing while inserting
    EXPECT_EQ(Q(tax).State(), db::DatasetState::Insert);
    Button("b_cancela_", tax)->click();
    EXPECT_EQ(enabled(), "11100");
    Button("b_modifica_", tax)->click();
    EXPECT_EQ(Q(tax).State(), db::DatasetState::Edit);
    EXPECT_EQ(enabled(), "00011");
    Button("b_cancela_", tax)->click();
    EXPECT_EQ(Q(tax).State(), db::DatasetState::Browse);
  }
}

// Read-only columns by state: browse / edit / insert.
struct Editability {
  Tax tax;
  const char* field;
  // One character per state, in the order browse, edit, insert: "1" is read-only. For example
  // "110" means the column can be typed into only while a new rule is inserted.
  const char* read_only;  // "B E I"
};

TEST_F(EditorTest, ColumnEditabilityFollowsTheState) {
  // Key columns such as the category read "110" and can be set only on a new rule, SELECIONADO
  // reads "011" and is tickable only in browse, and derived columns such as DATA_ALTERACAO read
  // "111".
  const Editability cases[] = {
      {Tax::ICMS, "SELECIONADO", "011"},
      {Tax::ICMS, "SEQUENCIAL_CATEGORIA_ENTRADA", "110"},
      {Tax::ICMS, "UF_ORIGEM", "100"},
      {Tax::ICMS, "NATUREZA_ESTABELECIMENTO", "100"},
      {Tax::ICMS, "ID_CLASSIFICACAO_FISCAL", "100"},
      {Tax::ICMS, "CREDITA_DIFERENCIAL_ALIQUOTA", "100"},
      {Tax::ICMS, "ALIQUOTA", "000"},
      {Tax::ICMS, "ALIQUOTA_DIFERENCIAL", "111"},
      {Tax::ICMS, "DATA_ALTERACAO", "111"},
      {Tax::IPI, "SELECIONADO", "011"},
      {Tax::IPI, "ID_ENTIDADE", "110"},
      {Tax::IPI, "ID_CLASSIFICACAO_FISCAL", "110"},
      {Tax::IPI, "CGC", "000"},
      {Tax::IPI, "CREDITA_IPI", "111"},
      {Tax::IPI, "DEBITA_IPI", "111"},
      {Tax::PISCOFINS, "ENQUADRAMENTO_ESTABELECIMENTO", "110"},
      {Tax::PISCOFINS, "ID_ENTIDADE", "110"},
      {Tax::PISCOFINS, "SEQUENCIAL_CATEGORIA_ENTRADA", "110"},
      {Tax::PISCOFINS, "CREDITA_COFINS", "111"},
      {Tax::PISCOFINS, "CODIGO_BASE_CREDITO", "000"},
  };
  // The cases of every tax share one table, and only those matching the current tab are read and
  // checked in each pass.
  for (Tax tax : taxrules::kTaxes) {
    ShowTab(tax);
    // Rebuilt for each tax, so each entry ends up with exactly three characters, one per state.
    std::vector<std::string> seen(std::size(cases));
    for (int state = 0; state < 3; ++state) {
      if (state == 1) Button("b_modifica_", tax)->click();
      if (state == 2) {
        // Cancelling the edit first is needed because add does nothing while another edit is open,
        // as the button test shows.
        Button("b_cancela_", tax)->click();
        Button("b_add_", tax)->click();
      }
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].tax != tax) continue;
        seen[i] += View(tax).Column(Col(tax, cases[i].field)).read_only ? '1' : '0';
      }
    }
    // Back to Browse before the next tab, so that tax's pass starts from the same state.
    Button("b_cancela_", tax)->click();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].tax != tax) continue;
      EXPECT_EQ(seen[i], cases[i].read_only) << taxrules::Profile(tax).suffix << " " << cases[i].field;
    }
  }
}

// An editable column in browse takes typing directly: committing a value starts the edit and the
// buttons switch to the editing set.
TEST_F(EditorTest, TypingIntoAnEditableCellStartsTheEdit) {
  widgets::BandedGrid& v = View(Tax::ICMS);
  ASSERT_TRUE(v.CommitValue(0, Col(Tax::ICMS, "ALIQUOTA"), "4"));
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  EXPECT_FALSE(w->b_add_ICMS->isEnabled());
  EXPECT_TRUE(w->sb_grava_ICMS->isEnabled());
  // A key column of a rule in browse takes no typing.
  w->b_cancela_ICMS->click();
  // The commit itself succeeds, but on a key column in browse it neither changes the rule nor
  // starts an edit.
  ASSERT_TRUE(v.CommitValue(0, Col(Tax::ICMS, "UF_ORIGEM"), "AC"));
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
}

// The category description is not typed; it appears after the save because the re-read fills it
// from the category table, along with the id the write assigned.
TEST_F(EditorTest, SavingANewRuleWritesItAndTheReReadShowsItsId) {
  db::Query& icms = Q(Tax::ICMS);
  w->b_add_ICMS->click();
  icms.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(8);
  icms.FieldByName("UF_ORIGEM").SetAsString("AC");
  icms.FieldByName("UF_DESTINO").SetAsString("AM");
  icms.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsInteger(1102);
  icms.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("00");
  icms.FieldByName("ALIQUOTA").SetAsFloat(12);
  w->sb_grava_ICMS->click();
  EXPECT_EQ(icms.State(), db::DatasetState::Browse);
  EXPECT_FALSE(icms.UpdatesPending());
  // This and the Locate below both rely on 'AC' being the origin state of no demo ICMS rule, so
  // the row found is the one just written.
  const std::string id = One(
      "select id_parametro_imp_ent_icms from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
      "where uf_origem = 'AC'");
  ASSERT_NE(id, "<none>");
  ASSERT_TRUE(icms.Locate("UF_ORIGEM", db::Variant("AC")));
  EXPECT_EQ(icms.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsString(), id);
  EXPECT_EQ(icms.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").AsString(),
            "Transferência entre Filiais");
}

// Closing with a pending edit asks with the same text as a re-read; No keeps the window and the
// edit, Yes closes without writing.
TEST_F(EditorTest, ClosingAsksBeforeDroppingAnEdit) {
  w->b_modifica_ICMS->click();
  Q(Tax::ICMS).FieldByName("ALIQUOTA").SetAsFloat(99);
  script.ExpectConfirmation(kDescartar, ui::Buttons::YesNo, ui::Result::No);
  w->B_Sair->click();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  EXPECT_DOUBLE_EQ(Q(Tax::ICMS).FieldByName("ALIQUOTA").AsFloat(), 99);
  script.ExpectConfirmation(kDescartar, ui::Buttons::YesNo, ui::Result::Yes);
  w->B_Sair->click();
  EXPECT_FALSE(w->isVisible());
  // No rule with rate 99 in the database confirms the dropped edit was never posted.
  EXPECT_EQ(Count("from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where aliquota = 99"), 0);
}

// Printing covers only the rows the active grid shows after its filter, and the filter text
// appears on the printed pages.
TEST_F(EditorTest, ImprimePreviewsTheRulesTheActiveGridShows) {
  ShowTab(Tax::IPI);
  View(Tax::IPI).SetColumnFilter(Col(Tax::IPI, "SEQUENCIAL_CATEGORIA_ENTRADA"), "2");
  const int shown = View(Tax::IPI).ViewRowCount();
  ASSERT_GT(shown, 0);
  // Both bounds make sure the filter really narrows the list; otherwise the row count below could
  // not tell filtered printing from full printing.
  ASSERT_LT(shown, View(Tax::IPI).Model()->TotalCount());
  // The handler is registered before the click, because the print window opens modally inside it.
  script.ExpectModal("F_Parametros_Imposto_Entrada_Impressao").Run([&](QWidget* window) {
    const auto& doc = *static_cast<TF_Parametros_Imposto_Entrada_Impressao*>(window)->Completo();
    EXPECT_EQ(doc.documentName(), QString::fromUtf8("Parâmetros dos Impostos de Entrada - IPI"));
    int rows = 0;
    QStringList texts;
    for (int p = 0; p < doc.pageCount(); ++p) {
      // Detail bands are counted over every page, so a report that spans several pages is counted
      // in full.
      for (const auto& b : doc.page(p).bands) rows += b.kind == report::BandKind::Detail;
      for (const auto& t : doc.page(p).texts) texts << t.text;
    }
    EXPECT_EQ(rows, shown);
    EXPECT_TRUE(texts.contains("Categoria = 2")) << texts.join(" | ").toStdString();
  }).Close(ui::Result::Cancel);
  w->B_Grava->click();
}

// ---- drop-downs ----------------------------------------------------------------------

struct CloseUp {
  // The column whose drop-down closes, and the column expected to hold the focus afterwards.
  Tax tax;
  const char* from;
  const char* to;
};

TEST_F(EditorTest, ClosingADropDownMovesTheFocusOn) {
  const CloseUp cases[] = {
      {Tax::ICMS, "UF_ORIGEM", "UF_DESTINO"},
      {Tax::ICMS, "ENQUADRAMENTO_ESTABELECIMENTO", "ID_CLASSIFICACAO_FISCAL"},
      {Tax::ICMS, "ID_CLASSIFICACAO_FISCAL", "DATA_INICIAL"},
      {Tax::ICMS, "DIFAL_FORMA_CALCULO", "CREDITA_ICMS"},
      {Tax::IPI, "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA"},
      {Tax::PISCOFINS, "CODIGO_TIPO_CREDITO", "CODIGO_SITUACAO_TRIBUTARIA"},
      {Tax::PISCOFINS, "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA_PIS"},
  };
  // The focus may jump over columns; for example, closing the ICMS regime drop-down lands on the
  // fiscal classification.
  for (const CloseUp& c : cases) {
    SCOPED_TRACE(c.from);
    ShowTab(c.tax);
    View(c.tax).SetFocusedColumn(Col(c.tax, c.from));
    View(c.tax).EmitDropDownCloseUp(Col(c.tax, c.from));
    EXPECT_EQ(Focused(c.tax), c.to);
  }
}

// The combo's model holds the descriptions in column 1; the list starts with an empty entry and
// then runs in description order.
TEST_F(EditorTest, NatureDropDownListsItsEntriesByDescription) {
  widgets::BandedGrid& v = View(Tax::ICMS);
  w->b_modifica_ICMS->click();
  const int col = Col(Tax::ICMS, "NATUREZA_ESTABELECIMENTO");
  v.SetFocusedColumn(col);
  v.View()->edit(v.Model()->index(v.FocusedRow(), col));
  auto* combo = qobject_cast<QComboBox*>(v.View()->OpenEditor());
  ASSERT_NE(combo, nullptr);
  QStringList shown;
  for (int r = 0; r < combo->count(); ++r) shown << combo->model()->index(r, 1).data().toString();
  EXPECT_EQ(shown, (QStringList{"", "Distribuidor", "Fabricante", "Importador", "Operador Logístico"}));
  // The editor is closed without committing, and cancel then leaves the edit that modify started.
  v.CloseEditor(false);
  w->b_cancela_ICMS->click();
}

// The nature list is read again each time its drop-down opens, so a row added after the window was
// shown appears at once.
TEST_F(EditorTest, OpeningADropDownReReadsItsList) {
  host.Exec("insert into \"KOVRA_MAT.NATUREZA_OPERACAO\" (codigo_natureza_operacao, nome) "
            "values (1999, 'Nova natureza')");
  const int before = w->Dados().Q_CFOP.RecordCount();
  View(Tax::ICMS).EmitDropDownOpening(Col(Tax::ICMS, "CODIGO_NATUREZA_OPERACAO"));
  EXPECT_EQ(w->Dados().Q_CFOP.RecordCount(), before + 1);
  // A list that is not re-read keeps what it read at show.
  host.Exec("insert into \"KOVRA_MAT.ESTADO\" (uf, nome) values ('ZZ', 'Teste')");
  const int ufs = w->Dados().Q_Uf.RecordCount();
  // The state list is not read again, so the added 'ZZ' state is not listed.
  View(Tax::ICMS).EmitDropDownOpening(Col(Tax::ICMS, "UF_ORIGEM"));
  EXPECT_EQ(w->Dados().Q_Uf.RecordCount(), ufs);
}

// ---- pickers and leaving a column ---------------------------------------------------------

TEST_F(EditorTest, CategoryPickerStoresTheChosenCategory) {
  // The picker opens only while the rule is being edited; in browse its button does nothing.
  db::Query& icms = Q(Tax::ICMS);
  // Not in edit: the button does nothing (no dialog).
  View(Tax::ICMS).EmitButtonClick(Col(Tax::ICMS, "SEQUENCIAL_CATEGORIA_ENTRADA"));

  // Cancelling the picker leaves the category empty.
  w->b_add_ICMS->click();
  script.ExpectModal("F_PesquisaGlobal5").Close(ui::Result::Cancel);
  View(Tax::ICMS).EmitButtonClick(Col(Tax::ICMS, "SEQUENCIAL_CATEGORIA_ENTRADA"));
  EXPECT_TRUE(icms.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull());

  script.ExpectModal("F_PesquisaGlobal5")
      .Type("Word_Search", "Compra para Ind")
      .Click("B_Localiza");  // one row: confirmed at once
  // A search matching one row returns it without a second click, and the picker fills the
  // category, its description and moves the focus to the origin state.
  View(Tax::ICMS).EmitButtonClick(Col(Tax::ICMS, "SEQUENCIAL_CATEGORIA_ENTRADA"));
  EXPECT_EQ(icms.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsInteger(), 2);
  EXPECT_EQ(icms.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").AsString(),
            "Compra para Industrialização");
  EXPECT_EQ(Focused(Tax::ICMS), "UF_ORIGEM");
}

// The codes are read in the order the dialog lists them, which is not numeric order.
TEST_F(EditorTest, CategoryPickerListsNeitherReturnNorInactiveCategories) {
  QStringList shown;
  ShowTab(Tax::IPI);
  w->b_add_IPI->click();
  script.ExpectModal("F_PesquisaGlobal5").Run([&](QWidget* dialog) {
    auto* d = static_cast<framework::LookupDialog*>(dialog);
    // The column is looked up by its caption "Código", so renaming that caption breaks the test.
    const int codigo = d->Query.FieldByName("Código").Index();
    for (int r = 0; r < d->Query.RecordCount(); ++r)
      shown << QString::fromStdString(d->Query.CellText(r, codigo));
    // Closing from inside the handler lets the button click return so the list can be checked.
    ui::SetModalResult(dialog, ui::Result::Cancel);
  });
  View(Tax::IPI).EmitButtonClick(Col(Tax::IPI, "SEQUENCIAL_CATEGORIA_ENTRADA"));
  // 5 is a return category, 7 inactive, 6 only for its listed users.
  EXPECT_EQ(shown, (QStringList{"4", "2", "1", "8", "3"}));
}

// Picking a supplier fills its id, company name and CNPJ, and moves the focus to the fiscal
// classification.
TEST_F(EditorTest, SupplierPickerFillsNameAndCnpj) {
  ShowTab(Tax::IPI);
  db::Query& ipi = Q(Tax::IPI);
  w->b_add_IPI->click();
  script.ExpectModal("F_PesquisaGlobal5").Type("Word_Search", "Papelaria").Click("B_Localiza");
  View(Tax::IPI).EmitButtonClick(Col(Tax::IPI, "ID_ENTIDADE"));
  EXPECT_EQ(ipi.FieldByName("ID_ENTIDADE").AsInteger(), 5006);
  EXPECT_EQ(ipi.FieldByName("RAZAO_SOCIAL").AsString(), "Papelaria e Embalagens Curitiba Ltda");
  EXPECT_EQ(ipi.FieldByName("CGC").AsString(),
            One("select cgc from \"KOVRA_MAT.FORNECEDOR\" where id_entidade = 5006"));
  EXPECT_EQ(Focused(Tax::IPI), "ID_CLASSIFICACAO_FISCAL");
}

// Leaving the category column looks the code up on every tax tab.
TEST_F(EditorTest, LeavingTheCategoryLooksItUp) {
  for (Tax tax : taxrules::kTaxes) {
    SCOPED_TRACE(taxrules::Profile(tax).suffix);
    ShowTab(tax);
    db::Query& q = Q(tax);
    Button("b_add_", tax)->click();

    script.ExpectInformation("Categoria não encontrada.");
    // An unknown code clears both the code and its description after the message.
    TypeAndLeave(tax, "SEQUENCIAL_CATEGORIA_ENTRADA", "99");
    EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull());
    EXPECT_TRUE(q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").IsNull());

    script.ExpectWarning("A Categoria não pode ser do tipo \"DEVOLUÇÃO\"", ui::Buttons::Ok,
                         ui::Result::Ok);
    // A return category is refused: the code is cleared and the focus stays on the column, so the
    // user types again.
    TypeAndLeave(tax, "SEQUENCIAL_CATEGORIA_ENTRADA", "5");
    EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull());
    EXPECT_EQ(Focused(tax), "SEQUENCIAL_CATEGORIA_ENTRADA");

    TypeAndLeave(tax, "SEQUENCIAL_CATEGORIA_ENTRADA", "3");
    EXPECT_EQ(q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").AsString(), "Uso e Consumo");
    // The next column differs per tax, so the focus is checked on ICMS only.
    if (tax == Tax::ICMS) {
      EXPECT_EQ(Focused(tax), "UF_ORIGEM");
    }
    Button("b_cancela_", tax)->click();
  }
}

// Only IPI and PIS/COFINS rules have a supplier column.
TEST_F(EditorTest, LeavingTheSupplierCodeFillsCnpjWithoutASecondLookup) {
  for (Tax tax : {Tax::IPI, Tax::PISCOFINS}) {
    SCOPED_TRACE(taxrules::Profile(tax).suffix);
    ShowTab(tax);
    db::Query& q = Q(tax);
    Button("b_add_", tax)->click();
    TypeAndLeave(tax, "ID_ENTIDADE", "5001");
    EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL").AsString(), "Laticínios Serra Verde Ltda");
    EXPECT_EQ(q.FieldByName("CGC").AsString(),
              One("select cgc from \"KOVRA_MAT.FORNECEDOR\" where id_entidade = 5001"));
    // The focus lands on a different next column on each tax's grid.
    EXPECT_EQ(Focused(tax), tax == Tax::IPI ? "DATA_INICIAL" : "ENQUADRAMENTO_ESTABELECIMENTO");
    // PulaCGC reads false once the focus has moved on.
    EXPECT_FALSE(w->PulaCGC);

    script.ExpectInformation("Fornecedor não encontrado.");
    // An unknown supplier code clears the code, CNPJ and name after the message.
    TypeAndLeave(tax, "ID_ENTIDADE", "9999");
    EXPECT_TRUE(q.FieldByName("ID_ENTIDADE").IsNull());
    EXPECT_TRUE(q.FieldByName("CGC").IsNull());
    EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL").IsNull());
    Button("b_cancela_", tax)->click();
  }
}

// Leaving the CNPJ column fills the supplier's id and name from the supplier table.
TEST_F(EditorTest, LeavingTheCnpjLooksTheSupplierUp) {
  ShowTab(Tax::PISCOFINS);
  db::Query& q = Q(Tax::PISCOFINS);
  w->b_add_PISCOFINS->click();
  const std::string cnpj = One("select cgc from \"KOVRA_MAT.FORNECEDOR\" where id_entidade = 5002");
  TypeAndLeave(Tax::PISCOFINS, "CGC", QString::fromStdString(cnpj));
  EXPECT_EQ(q.FieldByName("ID_ENTIDADE").AsInteger(), 5002);
  EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL").AsString(), "Café Bom Jesus Torrefação Ltda");
  EXPECT_EQ(Focused(Tax::PISCOFINS), "ENQUADRAMENTO_ESTABELECIMENTO");

  script.ExpectInformation("Fornecedor não encontrado.");
  // An unknown CNPJ clears the id and the name after the message.
  TypeAndLeave(Tax::PISCOFINS, "CGC", "11111111000111");
  EXPECT_TRUE(q.FieldByName("ID_ENTIDADE").IsNull());
  EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL").IsNull());

  // Not a number: the conversion error goes to the error window.
  script.ExpectModal("F_Erro").Close(ui::Result::Ok);
  // Dots, slash and dash make the text fail the numeric conversion; the error window opens and the
  // new rule stays in insert.
  TypeAndLeave(Tax::PISCOFINS, "CGC", "12.345.678/0001-90");
  EXPECT_EQ(q.State(), db::DatasetState::Insert);
}

TEST_F(EditorTest, CnpjWithALeadingZeroFindsItsSupplier) {
  // The supplier is inserted both as an entity and as a supplier, both with the zero-led CNPJ, so
  // only the number comparison decides the match.
  host.Exec(
      "insert into \"KOVRA_VEN.ENTIDADE\" (id_entidade, nome, cnpj_cpf) values "
      "(5100, 'Zero Inicial Ltda', '01234567000189');"
      "insert into \"KOVRA_MAT.FORNECEDOR\" (codigo_fornecedor, id_entidade, razao_social, cgc) "
      "values (200, 5100, 'Zero Inicial Ltda', '01234567000189')");
  // The CNPJ is bound as a number: as on Oracle, the text column is
  // converted to a number for the comparison, so the leading zero goes.
  ShowTab(Tax::IPI);
  w->b_add_IPI->click();
  // The text is typed with its leading zero and the lookup still returns entity 5100.
  TypeAndLeave(Tax::IPI, "CGC", "01234567000189");
  EXPECT_EQ(Q(Tax::IPI).FieldByName("ID_ENTIDADE").AsInteger(), 5100);
}

// ---- selection ---------------------------------------------------------------------------

TEST_F(EditorTest, TogglingOneRowMarksItAndWritesNothing) {
  // The row count and latest change date taken together show that a tick leaves the table
  // unwritten.
  db::Query& icms = Q(Tax::ICMS);
  const std::string stamp = One(
      "select count(*) || '|' || max(data_alteracao) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  widgets::BandedGrid& v = View(Tax::ICMS);
  v.ToggleCheck(2, Col(Tax::ICMS, "SELECIONADO"));
  EXPECT_EQ(v.RowValue(2, "SELECIONADO").AsString(), "1");
  EXPECT_EQ(icms.State(), db::DatasetState::Browse);
  EXPECT_FALSE(icms.UpdatesPending());
  // vSelecao reads false after a single tick.
  EXPECT_FALSE(w->vSelecao);
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 1);
  ASSERT_EQ(One("select count(*) || '|' || max(data_alteracao) from "
                "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
            stamp);
  // Steps that run when an edit starts leave no trace on a selection-only post.
  icms.AfterEdit = [](db::Dataset& ds) { ds.FieldByName("USUARIO_ALTERACAO").SetAsString("X"); };
  v.ToggleCheck(3, Col(Tax::ICMS, "SELECIONADO"));
  EXPECT_EQ(v.RowValue(3, "SELECIONADO").AsString(), "1");
  EXPECT_NE(v.RowValue(3, "USUARIO_ALTERACAO").AsString(), "X");
  // Cleared so the hook does not outlive this check.
  icms.AfterEdit = nullptr;
  // A refresh unticks every row.
  w->B_Novo->click();
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 0);
}

// The selection buttons and the count act on the rows that pass the current filter.
TEST_F(EditorTest, SelectionButtonsTouchOnlyTheRowsPassingTheFilter) {
  widgets::BandedGrid& v = View(Tax::ICMS);
  const int total = v.ViewRowCount();
  v.SetColumnFilter(Col(Tax::ICMS, "UF_DESTINO"), "SP");
  const int filtered = v.ViewRowCount();
  ASSERT_GT(filtered, 0);
  ASSERT_LT(filtered, total);

  w->b_SelecionarTodos_ICMS->click();
  // With the filter on, "select all" ticks just the rows whose destination is SP.
  EXPECT_EQ(w->ContaSelecionados_ICMS(), filtered);
  v.ClearFilter();
  EXPECT_EQ(w->ContaSelecionados_ICMS(), filtered);  // the hidden rows stayed unticked
  for (int r = 0; r < total; ++r) {
    const bool sp = v.RowValue(r, "UF_DESTINO").AsString() == "SP";
    EXPECT_EQ(v.RowValue(r, "SELECIONADO").AsString() == "1", sp) << r;
  }

  // With no filter, inverting flips every row, so the non-SP rows end up ticked and the SP rows
  // unticked.
  w->b_InverterSelecao_ICMS->click();
  EXPECT_EQ(w->ContaSelecionados_ICMS(), total - filtered);
  v.SetColumnFilter(Col(Tax::ICMS, "UF_DESTINO"), "SP");
  // The count goes by the filter too: with only SP rows shown, all of them unticked, it reads
  // zero.
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 0);
  v.ClearFilter();
  w->b_DesmarcarTodos_ICMS->click();
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 0);
  EXPECT_FALSE(Q(Tax::ICMS).UpdatesPending());

  // A filter that lets nothing through: nothing happens.
  v.SetColumnFilter(Col(Tax::ICMS, "UF_DESTINO"), "XX");
  // Called directly with 1 while the filter shows no row: nothing is ticked.
  w->MarcaSelecao_ICMS(1);
  v.ClearFilter();
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 0);
}

// While a rule is being inserted, "select all" is refused: the insert stays open and no row is
// ticked.
TEST_F(EditorTest, SelectionIsRefusedWhileARuleIsBeingEdited) {
  w->b_add_ICMS->click();
  w->b_SelecionarTodos_ICMS->click();
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Insert);
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 0);
  w->b_cancela_ICMS->click();
}

}  // namespace
