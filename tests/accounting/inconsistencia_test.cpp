// The accounting inconsistency window: its grid and footer over the table,
// the report's pages, printing without a printer, and the preview.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QStyle>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"
#include "errors/U_Erro.h"
#include "platform/report/document.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"
#include "support/library_fixture.h"

namespace {

// A description longer than the grid's 250 characters, whose end shows
// whether it was printed whole.
std::string LongDescription() {
  // Appends "palavraN " until the text reaches at least 300 characters, then "FIM", so it passes
  // the grid's 250-character cut and ends with a marker.
  std::string text;
  for (int i = 1; text.size() < 300; ++i) text += "palavra" + std::to_string(i) + " ";
  return text + "FIM";
}

// Each test starts from three inserted rows and a pinned server clock; the window is built only on
// first use.
class InconsistenciaTest : public testhost::LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // The report's period line derives from this clock, giving "05/03/2024 a 05/03/2024".
    host.PinServerClock("2024-03-05 10:00:00");
    // Inserted out of order: the window orders by date, then species.
    Insert(2, "2024-02-10 00:00:00", 502, "NFE", "502/1", "Segunda do dia 10.");
    // The earliest date, so this row comes first in the grid and the report.
    Insert(1, "2024-01-15 00:00:00", 101, "NFE", "101/1", LongDescription());
    // Same date as 502 but species CTE sorts before NFE, so 501/2 is row 1 and 502/1 row 2.
    Insert(2, "2024-02-10 00:00:00", 501, "CTE", "501/2", "Primeira do dia 10.");
  }

  void TearDown() override {
    // The window is destroyed before the fixture's own teardown runs.
    window_.reset();
    LibraryFixture::TearDown();
  }

  void Insert(int empresa, const std::string& data, int chave, const std::string& especie,
              const std::string& documento, const std::string& descricao) {
    host.Exec("insert into \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, DATA, CHAVE, "
              "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) values (" + std::to_string(empresa) + ", '" + data +
              "', " + std::to_string(chave) + ", '" + especie + "', '" + documento + "', '" +
              descricao + "')");
  }

  // Built lazily, so a test can insert rows or set the session company before the window first
  // reads the table.
  TF_ProcessarContabilizacaoInconsistencia& Window() {
    if (!window_) window_ = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
    return *window_;
  }

  QString Cell(int row, int column) {
    // Reads the display text, so dates come back formatted, e.g. "15/01/2024".
    return Window().cxGrid1->Model()->index(row, column).data().toString();
  }

  // Texts of the named element on the first page.
  static QString Named(const report::Document& doc, const QString& name) {
    for (const report::TextItem& t : doc.page(0).texts)
      if (t.name == name) return t.text;
    // A marker instead of an empty string, so a missing element fails the comparison with a
    // readable value.
    return "<missing " + name + ">";
  }

  // Texts printed in the band of detail row `row`, in reading order.
  static std::vector<QString> RowTexts(const report::Document& doc, int row) {
    std::vector<QString> out;
    // Walks every page, so a row whose band repeats on later pages is collected whole. A text
    // belongs to the band when its top lies from just above the band's top up to its bottom.
    for (int p = 0; p < doc.pageCount(); ++p) {
      const report::Page& page = doc.page(p);
      for (const report::Placement& band : page.bands) {
        if (band.kind != report::BandKind::Detail || band.row != row) continue;
        for (const report::TextItem& t : page.texts)
          if (t.rect.top() >= band.top - 0.01 && t.rect.top() < band.top + band.height) out.push_back(t.text);
      }
    }
    return out;
  }

  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> window_;
};

TEST_F(InconsistenciaTest, WindowHasItsCaptionToolStripAndColumns) {
  TF_ProcessarContabilizacaoInconsistencia& w = Window();
  EXPECT_EQ(w.windowTitle(), "Inconsistências Contábeis");
  EXPECT_EQ(w.size(), QSize(885, 560));
  EXPECT_EQ(w.B_Imprime->text(), "&Imprime");
  EXPECT_EQ(w.B_Imprime->toolTip(), "Imprimir o relatório");
  EXPECT_EQ(w.ToolButton1->objectName(), "ToolButton1");
  EXPECT_NE(w.B_Sair, nullptr);

  // One caption per column, in the order the grid shows them.
  const QStringList captions = {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
  widgets::DatasetModel* model = w.cxGrid1->Model();
  ASSERT_EQ(model->columnCount(), captions.size());
  for (int c = 0; c < captions.size(); ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
  }
  EXPECT_EQ(w.cxGrid1->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
}

TEST_F(InconsistenciaTest, GridListsTheRowsInOrderWithTheDescriptionCut) {
  TF_ProcessarContabilizacaoInconsistencia& w = Window();
  ASSERT_EQ(w.cxGrid1->Model()->rowCount(), 3);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "15/01/2024");
  EXPECT_EQ(Cell(0, 2), "101");
  EXPECT_EQ(Cell(1, 3), "CTE");
  EXPECT_EQ(Cell(1, 4), "501/2");
  EXPECT_EQ(Cell(2, 4), "502/1");
  EXPECT_EQ(Cell(2, 5), "Segunda do dia 10.");
  const QString cut = Cell(0, 5);
  // The grid cuts the description to 250 characters, keeping its start.
  EXPECT_EQ(cut.size(), 250);
  EXPECT_TRUE(QString::fromStdString(LongDescription()).startsWith(cut));
  EXPECT_EQ(w.lbl_TotalEmpresa->text(), "Total:3");
}

TEST_F(InconsistenciaTest, FooterCountUsesThousandsSeparator) {
  // The recursive CTE adds 1231 rows with keys 1 to 1231; with the fixture's 3 the footer counts
  // 1234, shown with a dot separator.
  host.Exec("with recursive n(x) as (select 1 union all select x + 1 from n where x < 1231) "
            "insert into \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, CHAVE) "
            "select 1, x from n");
  EXPECT_EQ(Window().lbl_TotalEmpresa->text(), "Total:1.234");
  // The count sits under the company column.
  Window().show();
  QHeaderView* header = Window().cxGrid1->horizontalHeader();
  // Maps the left edge of header section 0 into window coordinates to compare it with the label's
  // position.
  const int column_left = header->mapTo(&Window(), QPoint(header->sectionViewportPosition(0), 0)).x();
  const QRect label(Window().lbl_TotalEmpresa->mapTo(&Window(), QPoint(0, 0)),
                    Window().lbl_TotalEmpresa->size());
  EXPECT_EQ(label.left(), column_left);
  EXPECT_EQ(label.width(), header->sectionSize(0));
  Window().hide();
}

TEST_F(InconsistenciaTest, ReportPrintsHeaderRowsAndWholeDescriptions) {
  TF_ProcessarContabilizacaoInconsistencia& w = Window();
  const report::Document doc = w.Relatorio.generate();
  ASSERT_EQ(doc.pageCount(), 1);
  // "<Todas>" when no session company is set.
  EXPECT_EQ(Named(doc, "pplbEmpresa"), "<Todas>");
  EXPECT_EQ(Named(doc, "pplbPeriodo"), "05/03/2024 a 05/03/2024");

  std::vector<QString> all;
  for (const report::TextItem& t : doc.page(0).texts) all.push_back(t.text);
  for (const char* text : {"Relação Inconsistências Contabilização", "Empresa:", "Período:", "Espécie",
                           "Kovra - Sistemas Corporativos - RB", "Emissão:", "Pag.:"}) {
    EXPECT_NE(std::find(all.begin(), all.end(), QString::fromUtf8(text)), all.end()) << text;
  }

  // Row 0 carries the long description whole, over several lines.
  const std::vector<QString> first = RowTexts(doc, 0);
  // Five column texts plus at least one line of the description.
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first[0], "1");
  EXPECT_EQ(first[1], "15/01/2024");
  EXPECT_EQ(first[2], "101");
  QStringList memo;
  // Texts from index 5 on are the description's lines; joined with spaces they must give the full
  // text, so lines break only at spaces.
  for (std::size_t i = 5; i < first.size(); ++i) memo << first[i];
  EXPECT_GT(memo.size(), 1);
  EXPECT_EQ(memo.join(' ').toStdString(), LongDescription());
  EXPECT_EQ(RowTexts(doc, 1)[4], "501/2");
  EXPECT_EQ(RowTexts(doc, 2)[4], "502/1");

  const QImage page = doc.renderPage(0, 72);
  EXPECT_FALSE(page.isNull());
}

// A date with its time of day ("dd/mm/yyyy hh:mm") shows whole in the grid
// and on paper, where no text is cut by the width of its place.
TEST_F(InconsistenciaTest, DateWithTimeShowsWholeInGridAndReport) {
  // Company 3 in late December sorts last, at row 3.
  Insert(3, "2024-12-28 18:48:00", 900, "NFE", "900/1", "Com hora.");
  TF_ProcessarContabilizacaoInconsistencia& w = Window();
  ASSERT_EQ(Cell(3, 1), "28/12/2024 18:48");
  // Item views keep a focus-frame margin and one pixel on each side of the text.
  const int margins = 2 * (w.cxGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.cxGrid1) + 1);
  EXPECT_GE(w.cxGrid1->columnWidth(1), w.cxGrid1->fontMetrics().horizontalAdvance(Cell(3, 1)) + margins);

  const report::Document doc = w.Relatorio.generate();
  bool date_printed = false;
  for (const report::TextItem& t : doc.page(0).texts) {
    date_printed = date_printed || t.text == "28/12/2024 18:48";
    // Every printed text must fit its rectangle, in millimetres, within a tiny tolerance.
    EXPECT_LE(report::textWidth(t.text, t.font), t.rect.width() + 1e-6)
        << t.text.toStdString() << " in " << t.rect.width() << " mm";
  }
  EXPECT_TRUE(date_printed);
}

TEST_F(InconsistenciaTest, CompanyLineNamesTheSessionCompany) {
  // Sets the session company through the package function; the report's company line reads it.
  host.Exec("select \"KOVRA.PKG_KOVRA.SET_EMPRESA\"(3)");
  const report::Document doc = Window().Relatorio.generate();
  EXPECT_EQ(Named(doc, "pplbEmpresa"), "DISTRIBUIDORA NORDESTE DE BEBIDAS LTDA");
}

TEST_F(InconsistenciaTest, PrintingWithoutPrinterWritesAPdfAndSaysWhere) {
  // Only runs without printers, since with one the button would print instead of writing a file.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  script.SetTempFolder(folder.path() + "/");
  const QString pdf = folder.filePath("Inconsistencias_Contabeis.pdf");
  // The message must name the file with native separators.
  script.ExpectInformation("Nenhuma impressora disponível. O relatório foi gravado no arquivo:\n" +
                           QDir::toNativeSeparators(pdf));
  Window().B_Imprime->click();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A written PDF starts with the "%PDF" signature.
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

TEST_F(InconsistenciaTest, PreviewShowsTheReport) {
  // The scripted preview is closed with Cancel, so the click returns.
  script.ExpectModal("PreviewRelatorio").Close(ui::Result::Cancel);
  Window().B_Visualizar->click();
}

TEST_F(InconsistenciaTest, RendersCleanly) {
  // Renders both windows; with SCREENSHOT_DIR set, also to PNG files there
  // for people to look at.
  TF_ProcessarContabilizacaoInconsistencia& w = Window();
  w.show();
  // Gives the error window a long message to show while it is grabbed.
  F_Erro->Memo1->setPlainText(
      "Registro duplicado: já existe um registro com a mesma chave (KOVRA_FIS.PK_EMPRESA).");
  F_Erro->show();
  for (QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(F_Erro)}) {
    const QImage image = window->grab().toImage();
    EXPECT_EQ(image.size(), window->size());
    if (const QByteArray dir = qgetenv("SCREENSHOT_DIR"); !dir.isEmpty()) {
      image.save(QString::fromLocal8Bit(dir) + "/" + window->objectName() + ".png");
    }
    // Only visible direct children are checked for lying wholly inside the window.
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (!child->isVisible() || child->parentWidget() != window) continue;
      EXPECT_TRUE(window->rect().contains(child->geometry()))
          << child->objectName().toStdString() << " is cut off";
    }
  }
  if (const QByteArray dir = qgetenv("SCREENSHOT_DIR"); !dir.isEmpty()) {
    // Saves the report's first page at 96 dpi beside the window images.
    w.Relatorio.generate().renderPage(0, 96).save(QString::fromLocal8Bit(dir) + "/Relatorio.png");
  }
  F_Erro->hide();
  w.hide();
}

}  // namespace
