// The rule list on paper and in a spreadsheet, over a small grid with a
// filter and a clicked sort: only the rows shown, in the grid's order, the
// columns grouped by band, and the CSV a Brazilian spreadsheet reads.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>

#include "platform/db/memtable.h"
#include "platform/report/document.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"
#include "taxrules/rule_list.h"

namespace {

using widgets::BandedGrid;
using widgets::EditorKind;
using widgets::GridColumn;

// Builds one grid column whose name is "view_" plus the field and whose caption is decoded from
// UTF-8. The band index picks the caption group; INICIO and CRIADO both have the caption "Data",
// and the expected outputs tell them apart as "Data (Vigência)" and "Data (Criação)".
GridColumn Col(const char* field, const char* caption, int band, EditorKind editor = EditorKind::Text) {
  GridColumn c;
  c.name = QStringLiteral("view_%1").arg(QString::fromLatin1(field));
  c.field = field;
  c.caption = QString::fromUtf8(caption);
  c.band = band;
  c.editor = editor;
  return c;
}

// One rule row to append; inicio_mes and inicio_dia give a day of 2025, and a month of 0 leaves
// INICIO null.
struct Row {
  int cod;
  const char* nome;
  const char* uf;
  double valor;
  int inicio_mes;  // of 2025; 0: none
  int inicio_dia;
  int ativo;
};

class RuleListTest : public ::testing::Test {
 protected:
  // Builds the Q_Regra rows and the Q_Uf list that the UF drop-down reads. The four rows go in as
  // codes 30, 10, 20 and 40, so any other order in the outputs comes from the grid's sort. Their
  // names carry a semicolon and quotes, a leading "=", and an accented letter for the CSV and
  // print checks.
  void SetUp() override {
    table.SetName("Q_Regra");
    table.AddFieldDef("SEL", db::FieldType::Integer);
    table.AddFieldDef("COD", db::FieldType::Integer);
    table.AddFieldDef("NOME", db::FieldType::String, 40);
    table.AddFieldDef("UF", db::FieldType::String, 2);
    table.AddFieldDef("VALOR", db::FieldType::Float);
    table.AddFieldDef("INICIO", db::FieldType::DateTime);
    table.AddFieldDef("ATIVO", db::FieldType::Integer);
    table.AddFieldDef("CRIADO", db::FieldType::DateTime);
    table.CreateDataSet();
    ufs.SetName("Q_Uf");
    ufs.AddFieldDef("UF", db::FieldType::String, 2);
    ufs.AddFieldDef("NOME", db::FieldType::String, 30);
    ufs.CreateDataSet();
    // The drop-down shows the list's NOME, so the outputs read "São Paulo" where the row holds
    // "SP".
    for (const auto& [uf, nome] : {std::pair{"SP", "São Paulo"}, std::pair{"RJ", "Rio de Janeiro"}}) {
      ufs.Append();
      ufs.FieldByName("UF").SetAsString(uf);
      ufs.FieldByName("NOME").SetAsString(nome);
      ufs.Post();
    }
    Add({30, "Uso e consumo", "SP", 1234.5, 2, 1, 1});
    // Value 12 with ATIVO 0: the outputs show "12,00" and "Não".
    Add({10, "Revenda; \"especial\"", "RJ", 12, 3, 15, 0});
    // Month 0 leaves INICIO empty, so this row's date is an empty CSV field and no printed text.
    Add({20, "=HYPERLINK(1)", "SP", 7.25, 0, 0, 1});
    // Value 3 falls below the ">= 7" filter, so "Ágora" is the row the filtered outputs never
    // show.
    Add({40, "Ágora", "SP", 3, 1, 1, 1});
    table.First();

    // Band 0 has no caption, and the expected CSV header adds no band suffix to its columns.
    grid.SetBands({{QString(), true}, {QStringLiteral("Regra")}, {QString::fromUtf8("Vigência")},
                   {QString::fromUtf8("Criação")}});
    std::vector<GridColumn> cols;
    // The SEL check box has no caption, and neither the CSV nor the printed rows have a column for
    // it.
    cols.push_back(Col("SEL", "", 0, EditorKind::CheckBox));
    cols.push_back(Col("COD", "Código", 0));
    cols.back().sort_rank = 1;
    cols.push_back(Col("NOME", "Nome", 1));
    cols.push_back(Col("UF", "UF", 1, EditorKind::DropDown));
    cols.back().list = &ufs;
    cols.back().list_key = "UF";
    cols.back().list_columns = {{"NOME", QStringLiteral("Nome")}};
    cols.push_back(Col("VALOR", "Valor", 1, EditorKind::Number));
    // With ",0.00" the printout shows 1234.5 as "1.234,50", while the CSV writes "1234,50" with no
    // thousands separator.
    cols.back().display_format = ",0.00";
    cols.push_back(Col("INICIO", "Data", 2, EditorKind::Date));
    cols.push_back(Col("ATIVO", "Ativo", 2, EditorKind::CheckBox));
    cols.push_back(Col("CRIADO", "Data", 3, EditorKind::Date));
    grid.SetColumns(std::move(cols));
    grid.SetDataset(&table);
    ufs.Open();
  }

  // Appends and posts one row with SEL at 0. Only code 30 gets a CRIADO day, so it is the only row
  // with a "Data (Criação)" value, 05/12/2024.
  void Add(const Row& r) {
    table.Append();
    table.FieldByName("SEL").SetAsInteger(0);
    table.FieldByName("COD").SetAsInteger(r.cod);
    table.FieldByName("NOME").SetAsString(r.nome);
    table.FieldByName("UF").SetAsString(r.uf);
    table.FieldByName("VALOR").SetAsFloat(r.valor);
      if (r.inicio_mes > 0)
      table.FieldByName("INICIO").SetAsDateTime(db::DateTime::FromParts(2025, r.inicio_mes, r.inicio_dia));
    table.FieldByName("ATIVO").SetAsInteger(r.ativo);
    if (r.cod == 30) table.FieldByName("CRIADO").SetAsDateTime(db::DateTime::FromParts(2024, 12, 5));
    table.Post();
  }

  // Shown: value >= 7 (code 40 hidden), highest value first.
  void FilterAndSort() {
    // ">= 7" keeps values 1234.5, 12 and 7.25 and hides 3, which gives the "3 de 4 regras" count
    // on paper.
    grid.SetColumnFilter(grid.ColumnOfField("VALOR"), QStringLiteral(">= 7"));
    // The tests expect the highest value first after two clicks on the same header: 30, then 10,
    // then 20. The printout labels this "Valor (decrescente)".
    grid.SortByHeader(grid.ColumnOfField("VALOR"), false);
    grid.SortByHeader(grid.ColumnOfField("VALOR"), false);
  }

  db::MemTable table;
  db::MemTable ufs;
  // A grid with no parent widget, named view_Regra.
  BandedGrid grid{nullptr, QStringLiteral("view_Regra")};
};

// The expected bytes start with a UTF-8 byte-order mark and end every line with CRLF. Fields are
// split by semicolons, with decimal commas, dd/mm/yyyy dates and Sim/Não for check boxes. A field
// holding a semicolon or quotes is quoted with its quotes doubled, and a text starting with "=" is
// prefixed by an apostrophe.
TEST_F(RuleListTest, CsvHoldsTheRowsShownInTheGridsOrderAsASpreadsheetReadsThem) {
  FilterAndSort();
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "C\xC3\xB3" "digo;Nome;UF;Valor;Data (Vig\xC3\xAA" "ncia);Ativo;Data (Cria\xC3\xA7\xC3\xA3o)\r\n"
      "30;Uso e consumo;S\xC3\xA3o Paulo;1234,50;01/02/2025;Sim;05/12/2024\r\n"
      "10;\"Revenda; \"\"especial\"\"\";Rio de Janeiro;12,00;15/03/2025;N\xC3\xA3o;\r\n"
      "20;'=HYPERLINK(1);S\xC3\xA3o Paulo;7,25;;Sim;\r\n";
  EXPECT_EQ(taxrules::ListaCsv(grid), expected);
}

TEST_F(RuleListTest, CsvFieldsAreQuotedOrGuardedOnlyWhereNeeded) {
  // texto marks a text field; it decides whether a leading sign gets the apostrophe guard.
  struct Case {
    const char* text;
    bool texto;
    const char* csv;
  } cases[] = {
      {"simples", true, "simples"},
      {"a;b", true, "\"a;b\""},
      {"diz \"x\"", true, "\"diz \"\"x\"\"\""},
      {"duas\nlinhas", true, "\"duas\nlinhas\""},
      {" margem", true, "\" margem\""},
      {"+55", true, "'+55"},
      {"@soma", true, "'@soma"},
      {"-3,5", false, "-3,5"},  // a number keeps its sign
      {"", true, ""},
  };
  // Quoting applies to a semicolon, a quote, a line break or a leading space. The apostrophe guard
  // applies to texts that start with "+" or "@". A number such as "-3,5" keeps its sign untouched,
  // and an empty field stays empty.
  for (const Case& c : cases)
    EXPECT_EQ(taxrules::CampoCsv(QString::fromUtf8(c.text), c.texto), QByteArray(c.csv)) << c.text;
}

// Texts of a page that lie within [top, bottom) mm, left to right.
QStringList TextsBetween(const report::Page& page, double top, double bottom) {
  // The 1e-6 slack keeps a text whose top lies exactly on a bound from being lost to rounding.
  // Empty texts are skipped, so a blank cell adds nothing to a row.
  std::vector<const report::TextItem*> items;
  for (const report::TextItem& t : page.texts)
    if (t.rect.top() >= top - 1e-6 && t.rect.top() < bottom - 1e-6 && !t.text.isEmpty()) items.push_back(&t);
  std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) {
    // Tops less than 0.5 mm apart count as one line and are ordered by left edge; otherwise the
    // higher text comes first.
    return std::abs(a->rect.top() - b->rect.top()) > 0.5 ? a->rect.top() < b->rect.top()
                                                          : a->rect.left() < b->rect.left();
  });
  QStringList out;
  for (const auto* t : items) out << t->text;
  return out;
}

TEST_F(RuleListTest, PrintedListShowsTheFilterTheOrderAndTheRowsShownInLandscape) {
  FilterAndSort();
  taxrules::ListaImpressa lista(grid, QStringLiteral("Regras de teste"), QStringLiteral("Empresa Demo"));
  // A fixed print date lets the header text "14/12/2026" be checked.
  lista.Relatorio().setPrintDate(QDate(2026, 12, 14));
  const report::Document doc = lista.Relatorio().generate();
  ASSERT_EQ(doc.pageCount(), 1);
  // Width above height means landscape paper.
  EXPECT_GT(doc.pageSetup().paperWidth, doc.pageSetup().paperHeight);
  const report::Page& page = doc.page(0);
  const QStringList all = TextsBetween(page, 0, 1000);
  for (const char* shown : {"Regras de teste", "Empresa Demo", "Valor >= 7", "Valor (decrescente)",
                            "3 de 4 regras", "Regra", "Vigência", "Criação", "Data (Vigência)",
                            "Data (Criação)", "14/12/2026", "Página"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(shown))) << shown << "\n" << all.join(" | ").toStdString();
  EXPECT_FALSE(all.contains(QString::fromUtf8("Ágora")));  // filtered out

  std::vector<const report::Placement*> rows;
  for (const report::Placement& p : page.bands)
    if (p.kind == report::BandKind::Detail) rows.push_back(&p);
  ASSERT_EQ(rows.size(), 3u);
  const auto detail = [&](int i) { return TextsBetween(page, rows[i]->top, rows[i]->top + rows[i]->height); };
  // The printed value carries the thousands dot ("1.234,50"), unlike the CSV.
  EXPECT_EQ(detail(0), (QStringList{"30", "Uso e consumo", QString::fromUtf8("São Paulo"), "1.234,50", "01/02/2025",
                                    "Sim", "05/12/2024"}));
  EXPECT_EQ(detail(1), (QStringList{"10", "Revenda; \"especial\"", "Rio de Janeiro", "12,00", "15/03/2025",
                                    QString::fromUtf8("Não")}));
  // With neither date set this row prints five texts, against seven for code 30.
  EXPECT_EQ(detail(2), (QStringList{"20", "=HYPERLINK(1)", QString::fromUtf8("São Paulo"), "7,25", "Sim"}));
}

TEST_F(RuleListTest, LongListNumbersEveryPageOfTheTotal) {
  // 150 more rows make 154 in all, with no filter, so every row gets a detail band.
  for (int i = 0; i < 150; ++i) Add({100 + i, "Outra", "SP", 50, 1, 10, 0});
  taxrules::ListaImpressa lista(grid, QStringLiteral("Regras"), QStringLiteral("Empresa"));
  const report::Document doc = lista.Relatorio().generate();
  ASSERT_GT(doc.pageCount(), 2);
  const QString total = QString::number(doc.pageCount());
  for (int p : {0, doc.pageCount() - 1}) {
    // On these landscape pages the footer lies between 190 and 210 mm. Only the first and the last
    // page are read for "Página N de T".
    const QStringList texts = TextsBetween(doc.page(p), 190, 210);
    const int at = static_cast<int>(texts.indexOf(QString::fromUtf8("Página")));
    ASSERT_GE(at, 0) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.mid(at, 4), (QStringList{QString::fromUtf8("Página"), QString::number(p + 1), "de", total}));
  }
  int detail_rows = 0;
  for (int p = 0; p < doc.pageCount(); ++p)
    for (const report::Placement& b : doc.page(p).bands) detail_rows += b.kind == report::BandKind::Detail;
  EXPECT_EQ(detail_rows, 154);

  // The preview of a long list lays out one page at a time: every page alone
  // is the page of the whole layout, texts and places.
  ASSERT_EQ(lista.Relatorio().pageCount(), doc.pageCount());
  for (int p = 0; p < doc.pageCount(); ++p) {
    const report::Document alone = lista.Relatorio().generatePage(p);
    ASSERT_EQ(alone.pageCount(), 1);
    const report::Page& a = alone.page(0);
    const report::Page& b = doc.page(p);
    ASSERT_EQ(a.texts.size(), b.texts.size()) << "page " << p + 1;
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
      EXPECT_EQ(a.texts[i].text, b.texts[i].text) << "page " << p + 1;
      EXPECT_EQ(a.texts[i].rect, b.texts[i].rect) << "page " << p + 1;
    }
    EXPECT_EQ(a.rules.size(), b.rules.size());
  }
}

// A list too long to lay out before the preview opens is previewed a page at
// a time: the window counts the whole list's pages, and every page it
// navigates to is that page of the whole layout.
TEST_F(RuleListTest, LongListPreviewNavigatesPagesLaidOutOneAtATime) {
  // 1,947 more rows make 1,951. At 39 a page that is 50 full pages (1,950 rows) plus a 51st with
  // one row.
  for (int i = 0; i < 1947; ++i) Add({1000 + i, "Outra", "SP", 50, 1, 10, 0});
  // The code the grid shows on a display row.
  const auto code = [&](int row) { return QString::number(static_cast<int>(grid.RowValue(row, "COD").AsFloat())); };
  auto preview = TF_Parametros_Imposto_Entrada_Impressao::Cria(nullptr, grid, QStringLiteral("Regras"),
                                                               QStringLiteral("Empresa"), QStringLiteral("x"));
  ASSERT_TRUE(preview);
  // A null whole document means opening the preview laid out only the page shown.
  EXPECT_EQ(preview->wholeDocument(), nullptr);  // nothing laid out beyond the page shown

  // This fixture's page holds 39 rules of one line: 1,951 rules make 51 pages, the last with one.
  constexpr int kPerPage = 39;
  taxrules::ListaImpressa lista(grid, QStringLiteral("Regras"), QStringLiteral("Empresa"));
  const report::Document doc = lista.Relatorio().generate();
  ASSERT_EQ(doc.pageCount(), 51);
  EXPECT_EQ(preview->pageCount(), 51);
  EXPECT_EQ(preview->findChild<QLabel*>("lbPaginas")->text(), "de 51");
  for (int p : {0, 1, 50}) {
    const report::Page& page = doc.page(p);
    std::vector<const report::Placement*> rows;
    for (const report::Placement& b : page.bands)
      if (b.kind == report::BandKind::Detail) rows.push_back(&b);
    ASSERT_EQ(rows.size(), p < 50 ? 39u : 1u) << "page " << p + 1;
    const auto first = [&](const report::Placement* r) { return TextsBetween(page, r->top, r->top + r->height).value(0); };
    EXPECT_EQ(first(rows.front()), code(p * kPerPage));
    // The last row of page p is display row min(p·39 + 39, 1951) − 1. On page 51 (p = 50) that is
    // row 1950, the same as its first.
    EXPECT_EQ(first(rows.back()), code(std::min(p * kPerPage + kPerPage, 1951) - 1));
  }

  auto* zoom = preview->findChild<QComboBox*>("cbZoom");
  // At 100% zoom the shown pixmap must equal renderPage at the preview's logical DPI, pixel for
  // pixel.
  zoom->setCurrentIndex(zoom->findData(100));
  auto* number = preview->findChild<QSpinBox*>("sePagina");
  // The spin box is one-based and currentPage is zero-based, so page index p shows as p + 1.
  const auto shows = [&](int p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    EXPECT_EQ(preview->currentPage(), p);
    EXPECT_EQ(number->value(), p + 1);
    const QImage shown = preview->findChild<QLabel*>("lbPagina")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = doc.renderPage(p, preview->logicalDpiX()).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == expected);
  };
  shows(0);
  // Previous is disabled on the first page, and Next is disabled on the last.
  EXPECT_FALSE(preview->findChild<QToolButton*>("btnPaginaAnterior")->isEnabled());
  preview->findChild<QToolButton*>("btnProximaPagina")->click();
  shows(1);
  preview->findChild<QToolButton*>("btnUltimaPagina")->click();
  shows(50);
  EXPECT_FALSE(preview->findChild<QToolButton*>("btnProximaPagina")->isEnabled());
  // Typing 26 in the spin box goes to page index 25, away from the ends, before stepping back one
  // page.
  number->setValue(26);
  shows(25);
  preview->findChild<QToolButton*>("btnPaginaAnterior")->click();
  shows(24);
  preview->findChild<QToolButton*>("btnPrimeiraPagina")->click();
  shows(0);
}

}  // namespace
