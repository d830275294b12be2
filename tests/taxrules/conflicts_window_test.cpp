// The conflict review window over the editor's comparison records: opened
// by the conflict check in duplicate mode and directly in conflict mode (as
// the copy opens it), its layout, stepping through one and three records,
// the filter on the shown record and off again on close, and which cells it
// marks (a table of rows and modes), read back from the rendered image too.
#include "taxrules/U_Parametros_Imposto_Entrada_ConflitosCopia.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/errors.h"
#include "platform/widgets/header_bar.h"
#include "taxrules/editor_fixture.h"

namespace {

using taxrules::Tax;
using Janela = TF_Parametros_Imposto_Entrada_ConflitosCopia;
using Values = std::vector<std::pair<const char*, db::Variant>>;

// Object name the scripted host matches when the window opens modal; every window test waits for
// it.
const QString kJanela = "F_Parametros_Imposto_Entrada_ConflitosCopia";
// Fill colour of a marked cell; the drawing test reads it back from the rendered image and treats
// any other pixel inside a marked cell as text.
const QColor kMarca(255, 179, 179);

// Fills the editor's comparison records by hand, then lets MostraConflitos or a directly built
// window read them, so the window is tested apart from the checks that normally fill them.
class ConflictWindowTest : public testhost::EditorFixture {
 protected:
  // The tax's comparison record emptied and filled with one record per
  // entry, left on the last one (as the copy leaves it).
  db::MemTable& Registros(Tax tax, const std::vector<Values>& records) {
    // Close then Open empties the memory table, so records left by an earlier case or test never
    // reach the window.
    db::MemTable& m = w->Dados().MemOriginal(tax);
    m.Close();
    m.Open();
    for (const Values& r : records) {
      // Each Append and Post adds one record and leaves the cursor on it; after the loop the
      // cursor sits on the last record, which the window counts back from.
      m.Append();
      for (const auto& [field, v] : r) m.FieldByName(field).SetValue(v);
      m.Post();
    }
    return m;
  }

  // The modal callback gets a plain QWidget, and kJanela names this window class, so the cast lets
  // the test reach its members.
  static Janela* Of(QWidget* window) { return static_cast<Janela*>(window); }
  // The marks test asserts this row is not negative before it uses it.
  static int Row(const Janela* j, Tax tax, const char* field) { return j->Grade(tax)->RowOfField(field); }
  // Id shown by the window (its grid holds the filtered record only).
  static std::string Mostrado(const Janela* j, Tax tax) {
    // The window filters the comparison record down to the record it shows, so its grid must hold
    // exactly one; otherwise the id read below could come from the wrong record.
    EXPECT_EQ(j->Grade(tax)->RecordCount(), 1);
    return j->Grade(tax)->Value(0, taxrules::Profile(tax).id_field).AsString();
  }
  // Three letters, one per button: A when Anterior is enabled, P when Próximo is visible, F when
  // Fechar is visible, and '-' otherwise. For example, the middle of three records gives "AP-".
  static std::string Botoes(const Janela* j) {
    return std::string(j->btnAnterior->isEnabled() ? "A" : "-") +
           (j->btnProximo->isVisible() ? "P" : "-") + (j->btnFechar->isVisible() ? "F" : "-");
  }
};

// The cursor is left on 13 and the window opens one step earlier, on 12. Fechar only appears once
// the last record is reached, and Próximo then hides.
TEST_F(ConflictWindowTest, StepsThroughThreeRecordsFromTheOneBeforeTheLast) {
  db::MemTable& m = Registros(Tax::ICMS, {{{"ID_PARAMETRO_IMP_ENT_ICMS", 11}},
                                          {{"ID_PARAMETRO_IMP_ENT_ICMS", 12}},
                                          {{"ID_PARAMETRO_IMP_ENT_ICMS", 13}}});
  // The expectation is registered before MostraConflitos opens the window. The callback runs
  // first, then the chained clicks in order: from 12, Próximo reaches 13, which shows Fechar, and
  // that click closes the window.
  script.ExpectModal(kJanela).Run([&](QWidget* window) {
    const Janela* j = Of(window);
    EXPECT_EQ(Mostrado(j, Tax::ICMS), "12");
    EXPECT_EQ(Botoes(j), "AP-");
    EXPECT_TRUE(m.Filtered());
    // The filter is written as id = value, so it follows the shown record.
    EXPECT_EQ(m.Filter(), "ID_PARAMETRO_IMP_ENT_ICMS = 12");
    j->btnProximo->click();
    EXPECT_EQ(Mostrado(j, Tax::ICMS), "13");
    EXPECT_EQ(Botoes(j), "A-F");
    j->btnAnterior->click();
    j->btnAnterior->click();
    EXPECT_EQ(Mostrado(j, Tax::ICMS), "11");
    EXPECT_EQ(Botoes(j), "-P-");
    j->btnProximo->click();
    EXPECT_EQ(Mostrado(j, Tax::ICMS), "12");
  }).Click("btnProximo").Click("btnFechar");
  // The caption, the destination field and false for conflict mode. The call returns when the
  // scripted clicks close the window, and closing takes the filter off without losing any record.
  w->MostraConflitos("\"UF Origem\" = SP", "UF_ORIGEM", false);
  EXPECT_FALSE(m.Filtered());
  EXPECT_EQ(m.RecordCount(), 3);
}

TEST_F(ConflictWindowTest, OneRecordOffersOnlyFecharAndAnEmptyCaptionKeepsTheDesignText) {
  // With a single record there is nothing to step through, so only Fechar shows.
  db::MemTable& m = Registros(Tax::ICMS, {{{"ID_PARAMETRO_IMP_ENT_ICMS", 7}}});
  script.ExpectModal(kJanela).Run([&](QWidget* window) {
    const Janela* j = Of(window);
    // An empty caption leaves the label's design text in place instead of blanking it.
    EXPECT_EQ(j->lbDestinoEscolhido->text(), "? = ?");
    EXPECT_EQ(Mostrado(j, Tax::ICMS), "7");
    EXPECT_EQ(Botoes(j), "--F");
  }).Close(ui::Result::Cancel);  // closed by its title bar: the filter goes off too
  // Closing through the title bar, with Cancel, must clear the filter just as Fechar does.
  w->MostraConflitos("", "UF_ORIGEM", false);
  EXPECT_FALSE(m.Filtered());
}

TEST_F(ConflictWindowTest, EscEndsTheWindowAsItsCloseButtonDoes) {
  db::MemTable& m = Registros(Tax::ICMS, {{{"ID_PARAMETRO_IMP_ENT_ICMS", 7}},
                                          {{"ID_PARAMETRO_IMP_ENT_ICMS", 8}}});
  script.ExpectModal(kJanela).Run([&](QWidget* window) {
    EXPECT_TRUE(m.Filtered());
    // The Escape key press sent to the window has to end the modal run; the filter is then off and
    // both records remain.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &esc);
  });
  w->MostraConflitos("", "UF_ORIGEM", false);
  EXPECT_FALSE(m.Filtered());
  EXPECT_EQ(m.RecordCount(), 2);
}

TEST_F(ConflictWindowTest, LayoutShowsOnlyTheActiveTaxInConflictMode) {
  // Index 1 is the IPI page, matching the Tax::IPI value used below. In conflict mode only the
  // active tax's tab is visible.
  w->pgImpostos->setCurrentIndex(1);
  Registros(Tax::IPI, {{{"ID_PARAMETRO_IMP_ENT_IPI", 5}}, {{"ID_PARAMETRO_IMP_ENT_IPI", 6}}});
  script.ExpectModal(kJanela).Run([&](QWidget* window) {
    const Janela* j = Of(window);
    EXPECT_EQ(j->windowTitle(), "Parâmetros dos Impostos de Entrada - Registros em conflito");
    EXPECT_EQ(j->size(), QSize(855, 493));
    EXPECT_EQ(j->lbDestinoEscolhido->text(), "\"Fornecedor\" = 5003");
    EXPECT_EQ(j->Panel_Topo->height(), 34);
    EXPECT_EQ(j->Panel_Rodape->height(), 28);
    QTabWidget* tabs = j->pgTipoImposto;
    EXPECT_FALSE(tabs->isTabVisible(0));
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_EQ(tabs->currentWidget(), j->tsIPI);
    // Two records, with the cursor on 6: the window shows 5.
    EXPECT_EQ(Mostrado(j, Tax::IPI), "5");  // one step before the last record
    const widgets::HeaderBar* h = j->Cabecalho(Tax::IPI);
    ASSERT_EQ(h->Count(), 6);
    // Sections 2 and 4 are left out of the text check; only their widths and those of the other
    // sections matter here.
    const QStringList texts{h->At(0).text, h->At(1).text, h->At(3).text, h->At(5).text};
    EXPECT_EQ(texts, (QStringList{"Campos", "Registro Origem", "Registro Novo",
                                  "Registro que houve conflito"}));
    EXPECT_EQ(h->At(4).width, 26);
    EXPECT_EQ(h->At(5).width, 201);
    const widgets::RecordGrid* g = j->Grade(Tax::IPI);
    EXPECT_EQ(g->RowHeaderWidth(), 180);
    EXPECT_EQ(g->ValueWidth(), 632);
    ASSERT_EQ(g->Rows().size(), 11u);
    EXPECT_EQ(g->Rows()[6].caption, "Razão Social");
    // Cell 4 of a row holds the _LOC field, the record that was in conflict.
    EXPECT_EQ(g->Rows()[6].cells[4].field, "RAZAO_SOCIAL_LOC");
    // Cell 1 of a row cannot take the focus.
    EXPECT_FALSE(g->Rows()[6].cells[1].focusable);
  }).Click("btnFechar");
  // The caption given here is the text the label shows.
  w->MostraConflitos("\"Fornecedor\" = 5003", "ID_ENTIDADE", false);
}

// ---- which cells are marked ----------------------------------------------------------------

struct Mark {
  const char* name;
  bool duplicate;
  // In conflict mode, a single plain field name, matched regardless of case. In duplicate mode, a
  // comma list of _NEW key fields.
  const char* destination;  // vDestinoFieldName
  Values record;            // one ICMS comparison record
  const char* field;        // row by its plain field
  // Only these two cells can be marked; the test also checks that cell 0 never is.
  bool new_cell, loc_cell;  // cells 2 and 4 marked
};

// The rules in conflict mode: both cells of the destination row are marked when the _NEW and _LOC
// values are equal, numbers and both-empty included; equal values in any other row are not marked.
// In duplicate mode, only cell 2 of a key row is marked, and only when its new value is not blank.
const Mark kMarks[] = {
    {"destination equal on both sides", false, "UF_ORIGEM",
     {{"UF_ORIGEM_NEW", "SP"}, {"UF_ORIGEM_LOC", "SP"}}, "UF_ORIGEM", true, true},
    {"destination differs", false, "UF_ORIGEM", {{"UF_ORIGEM_NEW", "SP"}, {"UF_ORIGEM_LOC", "RJ"}},
     "UF_ORIGEM", false, false},
    {"destination in another case", false, "uf_origem",
     {{"UF_ORIGEM_NEW", "SP"}, {"UF_ORIGEM_LOC", "SP"}}, "UF_ORIGEM", true, true},
    {"destination empty on both sides", false, "CODIGO_NCM", {}, "CODIGO_NCM", true, true},
    {"other row with equal values", false, "UF_ORIGEM",
     {{"ALIQUOTA_NEW", 18}, {"ALIQUOTA_LOC", 18}}, "ALIQUOTA", false, false},
    {"number destination equal", false, "SEQUENCIAL_CATEGORIA_ENTRADA",
     {{"SEQUENCIAL_CATEGORIA_ENTRADA_NEW", 4}, {"SEQUENCIAL_CATEGORIA_ENTRADA_LOC", 4}},
     "SEQUENCIAL_CATEGORIA_ENTRADA", true, true},
    {"duplicate key with a value", true, "SEQUENCIAL_CATEGORIA_ENTRADA_NEW,UF_ORIGEM_NEW",
     {{"UF_ORIGEM_NEW", "SP"}, {"UF_ORIGEM_LOC", "SP"}}, "UF_ORIGEM", true, false},
    {"duplicate key blank", true, "UF_ORIGEM_NEW,CODIGO_NCM_NEW", {{"CODIGO_NCM_NEW", "  "}},
     "CODIGO_NCM", false, false},
    {"duplicate key empty", true, "UF_ORIGEM_NEW,CODIGO_NCM_NEW", {}, "CODIGO_NCM", false, false},
    {"duplicate, not a key", true, "UF_ORIGEM_NEW", {{"ALIQUOTA_NEW", 18}}, "ALIQUOTA", false, false},
};

TEST_F(ConflictWindowTest, MarksTheDestinationOrTheKeyCellsByMode) {
  for (const Mark& c : kMarks) {
    SCOPED_TRACE(c.name);
    Values record = {{"ID_PARAMETRO_IMP_ENT_ICMS", 1}};
    record.insert(record.end(), c.record.begin(), c.record.end());
    Registros(Tax::ICMS, {record});
    // Built directly rather than shown modal, so the mode fields can be set by hand before
    // FormShow.
    Janela j(w.get(), Tax::ICMS, &w->Dados().MemOriginal_ICMS);
    j.vDuplicidade = c.duplicate;
    j.vDestinoFieldName = c.destination;
    j.FormShow();
    const int row = Row(&j, Tax::ICMS, c.field);
    ASSERT_GE(row, 0);
    EXPECT_EQ(j.Destacado(*j.Grade(Tax::ICMS), row, 2), c.new_cell);
    EXPECT_EQ(j.Destacado(*j.Grade(Tax::ICMS), row, 4), c.loc_cell);
    EXPECT_FALSE(j.Destacado(*j.Grade(Tax::ICMS), row, 0));
    // FormClose ends each pass, so the next case's Registros starts from an unfiltered table.
    j.FormClose();
  }
}

// The conflict check on saving, answered Yes: the duplicate mode over the
// new IPI rule without supplier.
TEST_F(ConflictWindowTest, ConflictOnSavingOpensTheDuplicateModeOnItsRecord) {
  w->pgImpostos->setCurrentIndex(1);
  db::Query& q = w->Dados().Regras(Tax::IPI);
  q.Insert();
  // Category 1 matches demo IPI rule 1, which has neither NCM nor supplier. The new rule, with
  // none either, therefore conflicts with it on the category alone.
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(1);  // demo IPI rule 1: no NCM, no supplier
  q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString("Compra para Revenda");
  q.FieldByName("DATA_INICIAL").SetValue(db::DateTime::FromParts(2026, 3, 1));
  q.FieldByName("ALIQUOTA").SetAsFloat(10);
  // Answering Yes opens the window in duplicate mode over this record. Both expectations fire from
  // the check on the save call further down.
  script.ExpectWarning(QString::fromUtf8("Esta regra está em conflito com uma regra já existente.\n"
                                         "Deseja visualizar os detalhes do conflito?"),
                       ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal(kJanela).Run([&](QWidget* window) {
    const Janela* j = Of(window);
    EXPECT_TRUE(j->vDuplicidade);
    EXPECT_EQ(j->lbDestinoEscolhido->text(), "Registro Novo");
    const widgets::HeaderBar* h = j->Cabecalho(Tax::IPI);
    EXPECT_EQ(h->At(1).text, "Registro Existente");
    // Duplicate mode shrinks the last two header sections to width 1, hiding the conflict column.
    EXPECT_EQ(h->At(4).width, 1);
    EXPECT_EQ(h->At(5).width, 1);
    EXPECT_EQ(Botoes(j), "--F");
    const widgets::RecordGrid& g = *j->Grade(Tax::IPI);
    EXPECT_EQ(g.Value(0, "ALIQUOTA_NEW").AsFloat(), 10);
    // Only the key rows with a new value, here the category and its description, get cell 2
    // marked. Empty supplier and NCM rows and the non-key rows stay plain, and cell 4 is never
    // marked.
    for (const auto& [field, marked] : {std::pair{"SEQUENCIAL_CATEGORIA_ENTRADA", true},
                                        {"DESCRICAO_CATEGORIA_ENTRADA", true},
                                        {"ID_ENTIDADE", false}, {"CGC", false},
                                        {"RAZAO_SOCIAL", false}, {"CODIGO_NCM", false},
                                        {"ALIQUOTA", false}, {"ID_PARAMETRO_IMP_ENT_IPI", false}}) {
      EXPECT_EQ(j->Destacado(g, Row(j, Tax::IPI, field), 2), marked) << field;
      EXPECT_FALSE(j->Destacado(g, Row(j, Tax::IPI, field), 4)) << field;
    }
  }).Click("btnFechar");
  // Even after the review, the check aborts the save. The rule stays in insert and the filter is
  // taken off.
  EXPECT_THROW(w->VerificaConflitoRegra_IPI(), db::Abort);
  EXPECT_EQ(q.State(), db::DatasetState::Insert);
  EXPECT_FALSE(w->Dados().MemOriginal_IPI.Filtered());
  q.Cancel();
}

// The marked cells as drawn: the fill, the red frame, the text kept; an
// unmarked cell keeps the grid's colours. With CONFLICT_SCREENSHOTS naming a
// folder the window is saved there in both modes for people to look at.
TEST_F(ConflictWindowTest, MarkedCellsAreFilledFramedAndKeepTheirText) {
  // The category is 4 on both the _NEW and the _LOC sides, so its row is marked in both modes.
  // Aliquota differs on the _LOC side and is not the destination, so it serves as the unmarked
  // control.
  Registros(Tax::ICMS,
            {{{"ID_PARAMETRO_IMP_ENT_ICMS", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 1},
              {"DESCRICAO_CATEGORIA_ENTRADA", "Compra para Revenda"}, {"UF_ORIGEM", "SP"},
              {"UF_DESTINO", "PR"}, {"ALIQUOTA", 12}, {"DATA_INICIAL", db::DateTime::FromParts(2024, 12, 1)},
              {"SEQUENCIAL_CATEGORIA_ENTRADA_NEW", 4}, {"DESCRICAO_CATEGORIA_ENTRADA_NEW", "Ativo Imobilizado"},
              {"UF_ORIGEM_NEW", "SP"}, {"UF_DESTINO_NEW", "PR"}, {"ALIQUOTA_NEW", 12},
              {"ID_PARAMETRO_IMP_ENT_ICMS_LOC", 7}, {"SEQUENCIAL_CATEGORIA_ENTRADA_LOC", 4},
              {"DESCRICAO_CATEGORIA_ENTRADA_LOC", "Ativo Imobilizado"}, {"UF_ORIGEM_LOC", "AM"},
              {"UF_DESTINO_LOC", "PR"}, {"ALIQUOTA_LOC", 18}}});
  const QByteArray dir = qgetenv("CONFLICT_SCREENSHOTS");
  for (const bool duplicate : {false, true}) {
    SCOPED_TRACE(duplicate ? "duplicate" : "conflict");
    script.ExpectModal(kJanela).Run([&](QWidget* window) {
      const Janela* j = Of(window);
      const QImage image = window->grab().toImage();
      const widgets::RecordGrid* g = j->Grade(Tax::ICMS);
      const QPoint origin = g->viewport()->mapTo(window, QPoint(0, 0));
      const int row = Row(j, Tax::ICMS, "SEQUENCIAL_CATEGORIA_ENTRADA");
      for (int cell : {2, 4}) {
        // Shrinking the rect by one pixel on the right and bottom puts both probed corners on the
        // frame. A marked cell must show red there; an unmarked one must not.
        const QRect r = g->CellRect(row, cell, 0).translated(origin).adjusted(0, 0, -1, -1);
        // Cell 2 is marked in both modes; cell 4 only in conflict mode.
        const bool marked = cell == 2 || !duplicate;
        EXPECT_EQ(image.pixelColor(r.topLeft()) == QColor(Qt::red), marked) << cell;
        EXPECT_EQ(image.pixelColor(r.bottomRight()) == QColor(Qt::red), marked) << cell;
        EXPECT_EQ(image.pixelColor(r.right() - 2, r.top() + 2) == kMarca, marked) << cell;
        if (marked) {  // the text is drawn too: some pixel is neither fill nor frame
          bool text = false;
          // Scans the first 38 columns inside the frame. A pixel that is not the fill colour shows
          // that the value was still drawn over the fill.
          for (int x = r.left() + 2; x < r.left() + 40 && !text; ++x)
            for (int y = r.top() + 2; y < r.bottom() - 1 && !text; ++y)
              text = image.pixelColor(x, y) != kMarca;
          EXPECT_TRUE(text) << cell;
        }
      }
      // The aliquota row's cell 2 is not marked, so a point near its corner must keep the grid's
      // own colour.
      const QRect plain = g->CellRect(Row(j, Tax::ICMS, "ALIQUOTA"), 2, 0).translated(origin);
      EXPECT_NE(image.pixelColor(plain.right() - 3, plain.top() + 3), kMarca);
      if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir))
                                   .filePath(duplicate ? "conflitos_duplicidade.png"
                                                       : "conflitos_copia.png")));
      }
    }).Click("btnFechar");
    // Conflict mode gets a caption and a plain destination field. Duplicate mode gets "Registro
    // Novo" and the _NEW key fields joined by a comma, matching what the marks table expects.
    w->MostraConflitos(duplicate ? "Registro Novo" : "\"Categoria\" = 4",
                       duplicate ? "SEQUENCIAL_CATEGORIA_ENTRADA_NEW,DESCRICAO_CATEGORIA_ENTRADA_NEW"
                                 : "SEQUENCIAL_CATEGORIA_ENTRADA",
                       duplicate);
  }
}

}  // namespace
