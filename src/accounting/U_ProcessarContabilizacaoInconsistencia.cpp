/*
 * Lists recorded accounting inconsistencies in a read-only grid with a row-count footer, and
 * prints or previews them as a banded report. The constructor builds the tool strip, query, grid,
 * footer and report in that order. It then opens the query and runs FormCreate, which fills the
 * company and period strings. The report's BeforePrint hook copies those strings into its header
 * labels. The report reads its rows through the nested Rows adapter over the same query.
 * InstallAccountingRefusalHandler registers a callback that creates the window, reruns the query
 * and shows the window modally only when there are rows. The callback releases the window on every
 * exit path.
 */
#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "data/U_Funcoes_Banco.h"
#include "errors/U_Erro.h"
#include "platform/db/field.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

// Set by the refusal handler; the destructor clears it only while it still points at the instance
// being destroyed.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

// The report's rows: the window's dataset as display text, read by row
// without moving the dataset.
class TF_ProcessarContabilizacaoInconsistencia::Rows : public report::RowSource {
 public:
  explicit Rows(const db::Query& query) : query_(query) {}
  // A closed query counts as zero rows, so the report prints nothing rather than reading an
  // inactive dataset.
  int rowCount() const override { return query_.Active() ? query_.RecordCount() : 0; }
  QString value(int row, const QString& column) const override {
    const db::Field* field = query_.FindField(column.toStdString());
    // An unknown column name gives empty text instead of failing, so a report field with no
    // matching query field prints blank.
    if (field == nullptr) return {};
    return QString::fromStdString(query_.CellText(row, field->Index()));
  }

 private:
  // Held by reference, so the query must outlive the adapter; both belong to the window.
  const db::Query& query_;
};

namespace {

// Grid columns: field, caption, width.
struct GridColumn {
  const char* field;
  const char* caption;
  int width;
};
// Grid column i takes entry i; the date sits at index 1, which kDateColumn must name if the order
// changes.
constexpr GridColumn kColumns[] = {
    {"CODIGO_EMPRESA", "Empresa", 70}, {"DATA", "Data", 80},        {"CHAVE", "Chave", 80},
    {"ESPECIE", "Espécie", 60},        {"DOCUMENTO", "Documento", 100}, {"DESCRICAO", "Descrição", 400},
};

constexpr int kDateColumn = 1;
// Printable width: 210 less two margins of 6.35, i.e. 197.3. Every x position and width in
// BuildReport uses these units.
constexpr double kBodyWidth = 210.0 - 2 * 6.35;

// Width that shows a date with its time ("dd/mm/yyyy hh:mm") whole: the
// widest digit in every digit place, plus the margins item views keep (a
// focus-frame margin and one pixel on each side of the text).
int DateTimeColumnWidth(const QTableView& grid) {
  const QFontMetrics metrics = grid.fontMetrics();
  QChar widest = u'0';
  // Keeps the digit with the largest advance, so the width holds any digits in a proportional
  // font; a tie keeps the lower digit.
  for (char16_t d = u'1'; d <= u'9'; ++d) {
    if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = QChar(d);
  }
  QString sample = QStringLiteral("00/00/0000 00:00");
  sample.replace(u'0', widest);
  // E.g. a focus-frame margin of 2 gives 3 pixels per side, so the result is the sample's advance
  // plus 6.
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  return metrics.horizontalAdvance(sample) + 2 * margin;
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent, kDeferCreate) {
  setObjectName("F_ProcessarContabilizacaoInconsistencia");
  setWindowTitle(QString::fromUtf8("Inconsistências Contábeis"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(885, 560);

  ToolButton1 = ToolBar1->AddSeparator("ToolButton1", 8, true);
  B_Imprime = new widgets::SpeedButton(ToolBar1, "B_Imprime", "&Imprime",
                                       QString::fromUtf8("Imprimir o relatório"),
                                       widgets::Glyph::Print);
  ToolBar1->AddWidget(B_Imprime);
  B_Visualizar = new widgets::SpeedButton(ToolBar1, "B_Visualizar", "&Visualizar",
                                          QString::fromUtf8("Visualizar o relatório"),
                                          widgets::Glyph::Search);
  ToolBar1->AddWidget(B_Visualizar);

  Q_Inconsistencia.SetName("Q_Inconsistencia");
  Q_Inconsistencia.SetDatabaseName("Data_Base");
  // The grid's DESCRICAO is cut to 250 characters; the report's memo prints the full
  // DESCRICAO_ERRO instead.
  Q_Inconsistencia.SQL().Add("select i.*, substr(i.descricao_erro, 1, 250) descricao");
  Q_Inconsistencia.SQL().Add("  from kovra_fis.inconsistencia_contabilizacao i");
  Q_Inconsistencia.SQL().Add(" order by i.data, i.especie");

  // The grid fills the window below the tool strip; the base's trailing
  // stretch gives way to it.
  QVBoxLayout* layout = ClientLayout();
  // Only a trailing spacer is removed; if the base layout ends in a widget, nothing is taken out.
  if (QLayoutItem* last = layout->itemAt(layout->count() - 1); last && last->spacerItem()) {
    delete layout->takeAt(layout->count() - 1);
  }
  cxGrid1 = new widgets::DBGrid(this, "cxGrid1");
  cxGrid1->SetReadOnly(true);
  std::vector<widgets::DatasetModel::Column> columns;
  for (const GridColumn& c : kColumns) columns.push_back({c.field, QString::fromUtf8(c.caption)});
  cxGrid1->SetColumns(std::move(columns));
  cxGrid1->SetDataset(&Q_Inconsistencia);
  cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    cxGrid1->setColumnWidth(i, kColumns[i].width);
  }
  // Runs after the fixed widths, so the date column gets the larger of 80 and the width measured
  // for the grid's current font.
  cxGrid1->setColumnWidth(kDateColumn, std::max(kColumns[kDateColumn].width, DateTimeColumnWidth(*cxGrid1)));
  // Stretch 1 gives the grid all the leftover height, leaving the footer at its fixed 20.
  layout->addWidget(cxGrid1, 1);

  // Footer: the row count under the company column.
  auto* footer = new QWidget(this);
  footer->setObjectName("cxGrid1Footer");
  footer->setFixedHeight(20);
  footer->setAutoFillBackground(true);
  QPalette pal = footer->palette();
  pal.setColor(QPalette::Window, QColor(236, 236, 236));
  pal.setColor(QPalette::WindowText, Qt::black);
  footer->setPalette(pal);
  lbl_TotalEmpresa = new QLabel(footer);
  lbl_TotalEmpresa->setObjectName("lbl_TotalEmpresa");
  lbl_TotalEmpresa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbl_TotalEmpresa->setFrameShape(QFrame::Panel);
  lbl_TotalEmpresa->setFrameShadow(QFrame::Sunken);
  lbl_TotalEmpresa->setContentsMargins(0, 0, 3, 0);
  layout->addWidget(footer);
  // Places the total label over the first column: frame width plus the vertical header's width
  // plus the section's viewport position. That position turns negative when the grid is scrolled
  // right. The label is re-placed on section resize, header geometry change and horizontal scroll.
  auto place = [this] {
    QHeaderView* header = cxGrid1->horizontalHeader();
    const int x = cxGrid1->frameWidth() + cxGrid1->verticalHeader()->width() +
                  header->sectionViewportPosition(0);
    lbl_TotalEmpresa->setGeometry(x, 1, header->sectionSize(0), 18);
  };
  ui::Connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, place);
  ui::Connect(cxGrid1->horizontalHeader(), &QHeaderView::geometriesChanged, this, place);
  ui::Connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
  // The total follows model resets and row inserts or removals, so reopening the query updates it.
  ui::Connect(cxGrid1->Model(), &QAbstractItemModel::modelReset, this, [this] { UpdateFooter(); });
  ui::Connect(cxGrid1->Model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateFooter(); });
  ui::Connect(cxGrid1->Model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateFooter(); });

  // Rows must exist before BuildReport, which hands its pointer to the report.
  rows_ = std::make_unique<Rows>(Q_Inconsistencia);
  BuildReport();

  ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
  ui::Connect(B_Visualizar, &QToolButton::clicked, this, [this] { B_VisualizarClick(); });

  // Opened only after the grid has its dataset and the model signals are connected. UpdateFooter
  // is then called once directly as well.
  Q_Inconsistencia.Open();
  UpdateFooter();
  FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  if (F_ProcessarContabilizacaoInconsistencia == this) F_ProcessarContabilizacaoInconsistencia = nullptr;
  // rows_ is declared after Relatorio and so is destroyed first; detaching here keeps the report
  // from holding a dangling row source.
  Relatorio.setRowSource(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::BuildReport() {
  using report::Align;
  const report::Font title{"Arial", 14, true};
  const report::Font line{"Arial", 9, false, true};
  const report::Font small{"Arial", 8};
  const report::Font footer{"Arial", 9};

  Relatorio.setDocumentName(QString::fromUtf8("Inconsistências Contábeis"));

  report::Band& h = Relatorio.pageHeader();
  h.setHeight(25);
  h.addLabel(QString::fromUtf8("Relação Inconsistências Contabilização"), {0, 0, kBodyWidth}, title,
             Align::Right);
  h.addLabel("Empresa:", {0, 8, 18}, line);
  // Empty named labels are filled at print time by RelatorioBeforePrint through setCaption on
  // these names.
  h.addLabel("", {18, 8, 150}, line).name = "pplbEmpresa";
  h.addLabel(QString::fromUtf8("Período:"), {0, 12.5, 18}, line);
  h.addLabel("", {18, 12.5, 150}, line).name = "pplbPeriodo";
  h.addRule({0, 18, kBodyWidth});
  h.addLabel("Empresa", {0, 19, 14}, small, Align::Right);
  // "Data" holds "dd/mm/yyyy hh:mm" whole, also in fonts wider than Arial.
  h.addLabel("Data", {16, 19, 26}, small);
  h.addLabel("Chave", {43, 19, 15}, small, Align::Right);
  h.addLabel(QString::fromUtf8("Espécie"), {59, 19, 13}, small);
  h.addLabel("Documento", {73, 19, 23}, small);
  h.addLabel(QString::fromUtf8("Descrição"), {97, 19, kBodyWidth - 97}, small);
  h.addRule({0, 23.5, kBodyWidth});

  report::Band& d = Relatorio.detail();
  d.setHeight(4.5);
  d.addField("CODIGO_EMPRESA", {0, 0.5, 14}, small, Align::Right);
  d.addField("DATA", {16, 0.5, 26}, small);
  d.addField("CHAVE", {43, 0.5, 15}, small, Align::Right);
  d.addField("ESPECIE", {59, 0.5, 13}, small);
  d.addField("DOCUMENTO", {73, 0.5, 23}, small);
  // The description is a memo 3.5 high inside the 4.5 band, running from x 97 to the right edge of
  // the body.
  d.addMemo("DESCRICAO_ERRO", {97, 0.5, kBodyWidth - 97, 3.5}, small);

  report::Band& f = Relatorio.pageFooter();
  f.setHeight(6);
  f.addRule({0, 0.5, kBodyWidth});
  f.addLabel("Kovra - Sistemas Corporativos - RB", {0, 1.5, 80}, footer);
  f.addLabel(QString::fromUtf8("Emissão:"), {110, 1.5, 16}, footer);
  f.addVariable(report::Variable::PrintDate, {126, 1.5, 22}, footer);
  f.addLabel("Pag.:", {176, 1.5, 10}, footer);
  f.addVariable(report::Variable::PageNumber, {186, 1.5, kBodyWidth - 186}, footer, Align::Right);

  Relatorio.setRowSource(rows_.get());
  // The hook runs before each print, so the header always shows the current strings.
  Relatorio.BeforePrint = [this] { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
  TF_Single_Form5::FormCreate();
  sEmpresaContabil = NomeEmpresa(EmpresaAtual().AsFloat());
  const std::string from = DataServidor().ToDateString();
  // Both ends of the period use the server date as read here.
  const std::string to = DataServidor().ToDateString();
  sPeriodoContabil = from + " a " + to;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
  Relatorio.setCaption("pplbEmpresa", QString::fromStdString(sEmpresaContabil));
  Relatorio.setCaption("pplbPeriodo", QString::fromStdString(sPeriodoContabil));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  // Without a printer the report goes to a PDF in the user's temporary
  // folder, and the user is told where.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    Relatorio.setOutputFileName(QString::fromStdString(PastaTemporaria()) +
                                "Inconsistencias_Contabeis.pdf");
  } else {
    // An empty file name sends the report to a printer instead of a file.
    Relatorio.setOutputFileName(QString());
  }
  const report::OutputResult result = Relatorio.print();
  // The message appears only when the result says a PDF was written, naming the file the report
  // actually produced.
  if (result.destination == report::Destination::PdfFile) {
    ui::MessageInformation(QString::fromUtf8("Nenhuma impressora disponível. O relatório foi "
                                             "gravado no arquivo:\n") +
                           QDir::toNativeSeparators(result.fileName));
  }
}

void TF_ProcessarContabilizacaoInconsistencia::B_VisualizarClick() {
  std::unique_ptr<QPrintPreviewDialog> preview = Relatorio.createPreview(
      this, [](std::exception_ptr error) { ui::HandleException(error); });
  preview->setObjectName("PreviewRelatorio");
  preview->resize(900, 700);
  ui::ShowModal(preview.get());
}

QString TF_ProcessarContabilizacaoInconsistencia::TotalText() const {
  // Uses the same rule as Rows::rowCount: a closed query counts zero.
  const int count = Q_Inconsistencia.Active() ? Q_Inconsistencia.RecordCount() : 0;
  return "Total:" + QString::fromStdString(db::FormatNumberMask(count, ",0"));
}

void TF_ProcessarContabilizacaoInconsistencia::UpdateFooter() {
  lbl_TotalEmpresa->setText(TotalText());
}

void InstallAccountingRefusalHandler() {
  SetAccountingRefusalHandler([] {
    auto* window = new TF_ProcessarContabilizacaoInconsistencia();
    F_ProcessarContabilizacaoInconsistencia = window;
    // Released once pending messages are handled, whatever happens here.
    struct Release {
      TF_ProcessarContabilizacaoInconsistencia* w;
      ~Release() {
        if (ui::Application* app = ui::Application::Current()) {
          app->ReleaseLater(w);
        } else {
          delete w;
        }
      }
    } release{window};
    // Close then Open reruns the query, so rows recorded since the constructor's Open appear.
    window->Q_Inconsistencia.Close();
    window->Q_Inconsistencia.Open();
    // An empty result shows nothing, and the window is still released by release.
    if (!window->Q_Inconsistencia.IsEmpty()) ui::ShowModal(window);
  });
}
