/*
 * Opens a print preview of a rule grid, with printing, a PDF file and a CSV export. Cria builds a
 * taxrules::ListaImpressa over the grid and then takes one of two paths. It either lays the whole
 * report out behind a cancellable progress bar, or, for a long list, gives the preview a page
 * source that lays out one page on demand. completo_ holds the whole laid-out document when there
 * is one; on the lazy path Completo() builds it at the first print or PDF request. The CSV export
 * reads the grid directly and never needs the report.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>

#include "data/U_Funcoes_Banco.h"  // EmpresaAtual
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/rule_list.h"

namespace {

QString Texto(const char* utf8) { return QString::fromUtf8(utf8); }

// A progress bar over the window while a long list is laid out or
// written; it shows only when the work lasts.
class Progresso {
 public:
  // The range starts at 0..100 and is replaced by the real total at the first call that reports
  // one. Auto reset and auto close are off, so reaching a temporary maximum does not reset or hide
  // the dialog mid-work. The 500 ms minimum duration keeps short jobs from flashing a window.
  Progresso(QWidget* parent, const QString& texto)
      : dialog_(texto, Texto("Cancelar"), 0, 100, parent) {
    dialog_.setObjectName("ProgressoImpressao");
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(500);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    dialog_.setValue(0);
  }
  // Returns false once the user has pressed Cancel. A total of 0 keeps the current maximum and
  // clamps the value to 1: feito 7 with total 0 shows 1. With total 250, feito 300 shows 250.
  bool operator()(int feito, int total) {
    if (total > 0 && dialog_.maximum() != total) dialog_.setMaximum(total);
    dialog_.setValue(std::min(feito, std::max(total, 1)));
    return !dialog_.wasCanceled();
  }
  bool Cancelado() const { return dialog_.wasCanceled(); }

 private:
  QProgressDialog dialog_;
};

QPushButton* Botao(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(Texto(text), parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// Returns nullptr only when the user cancels the whole-list layout. The lazy path lays nothing out
// here, so it has nothing to cancel.
std::unique_ptr<TF_Parametros_Imposto_Entrada_Impressao> TF_Parametros_Imposto_Entrada_Impressao::Cria(
    QWidget* parent, const widgets::BandedGrid& grid, const QString& titulo, const QString& empresa,
    const QString& arquivo, const QString& linhas) {
  auto lista = std::make_unique<taxrules::ListaImpressa>(grid, titulo, empresa, linhas);
  report::Report& relatorio = lista->Relatorio();
  // Past a few pages the preview lays out only the page it shows, so the
  // first page of 100,000 rules is there at once.
  constexpr int kPaginasDeUmaVez = 50;
  const int por_pagina = report::fixedRowsPerPage(relatorio);
  // A non-positive rows-per-page value rules out the lazy path. At 40 rows per page the limit is
  // 50 × 40 = 2000 rows, so 2001 shown rows are previewed page by page, while 2000 are laid out
  // whole.
  if (por_pagina > 0 && grid.ViewRowCount() > kPaginasDeUmaVez * por_pagina) {
    // The lazy path never calls generate(), so the BeforePrint hook runs here, before pageCount()
    // and any generatePage call.
    if (relatorio.BeforePrint) relatorio.BeforePrint();
    const int total = relatorio.pageCount();
    taxrules::ListaImpressa* l = lista.get();
    // The raw pointer stays valid because the dialog keeps the same list in lista_ for as long as
    // the preview can call this lambda.
    auto pagina = [l](int i) { return l->Relatorio().generatePage(i, false); };
    return std::unique_ptr<TF_Parametros_Imposto_Entrada_Impressao>(new TF_Parametros_Imposto_Entrada_Impressao(
        parent, grid, std::move(lista), nullptr, pagina, total, arquivo, linhas));
  }
  Progresso progresso(parent, Texto("Preparando a impressão das regras..."));
  relatorio.Progress = [&](report::Phase, int feito, int total) { return progresso(feito, total); };
  std::shared_ptr<const report::Document> documento;
  try {
    documento = std::make_shared<const report::Document>(relatorio.generate());
  } catch (const report::Cancelled&) {
    return nullptr;
  }
  relatorio.Progress = nullptr;
  // Each preview page is a one-page Document copied from the full layout, keeping its page setup
  // and name. The shared pointer keeps the layout alive for this lambda and for completo_.
  auto pagina = [documento](int i) {
    return report::Document(documento->pageSetup(), {documento->page(i)}, documento->documentName());
  };
  const int total = documento->pageCount();
  return std::unique_ptr<TF_Parametros_Imposto_Entrada_Impressao>(new TF_Parametros_Imposto_Entrada_Impressao(
      parent, grid, std::move(lista), documento, pagina, total, arquivo, linhas));
}

TF_Parametros_Imposto_Entrada_Impressao::TF_Parametros_Imposto_Entrada_Impressao(
    QWidget* parent, const widgets::BandedGrid& grid, std::unique_ptr<taxrules::ListaImpressa> lista,
    std::shared_ptr<const report::Document> documento, PageSource paginas, int total,
    const QString& arquivo, const QString& linhas)
    : report::PreviewDialog(std::move(paginas), total, lista->Relatorio().documentName(), parent),
      grid_(grid),
      lista_(std::move(lista)),
      linhas_(linhas),
      completo_(std::move(documento)) {
  setObjectName("F_Parametros_Imposto_Entrada_Impressao");
  QHBoxLayout* row = buttonRow();
  btnImprimir = Botao(this, "btnImprimir", "&Imprimir");
  btnImprimir->setToolTip(Texto("Imprimir na impressora padrão"));
  edArquivo = new QLineEdit(arquivo, this);
  edArquivo->setObjectName("edArquivo");
  btnSalvarPdf = Botao(this, "btnSalvarPdf", "Salvar &PDF");
  btnExportarCsv = Botao(this, "btnExportarCsv", "Exportar &CSV");
  btnExportarCsv->setToolTip(Texto("As linhas mostradas, na ordem da grade, para planilhas"));
  btnFechar = Botao(this, "btnFechar", "&Fechar");
  row->addWidget(btnImprimir);
  row->addSpacing(16);
  row->addWidget(new QLabel(Texto("Arquivo"), this));
  row->addWidget(edArquivo, 1);
  row->addWidget(btnSalvarPdf);
  row->addWidget(btnExportarCsv);
  row->addSpacing(16);
  row->addWidget(btnFechar);
  ui::Connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  ui::Connect(btnSalvarPdf, &QPushButton::clicked, this, [this] { btnSalvarPdfClick(); });
  ui::Connect(btnExportarCsv, &QPushButton::clicked, this, [this] { btnExportarCsvClick(); });
  ui::Connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

TF_Parametros_Imposto_Entrada_Impressao::~TF_Parametros_Imposto_Entrada_Impressao() = default;

QString TF_Parametros_Imposto_Entrada_Impressao::Empresa() {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("select CODIGO_EMPRESA, RAZAO_SOCIAL from KOVRA_FIS.EMPRESA where CODIGO_EMPRESA = :empresa");
  q.ParamByName("empresa").SetFloat(EmpresaAtual().AsFloat());
  q.Open();
  if (q.IsEmpty()) return {};
  return QString::fromStdString(q.FieldByName("CODIGO_EMPRESA").AsString() + " - " +
                                q.FieldByName("RAZAO_SOCIAL").AsString());
}

// A cancelled run leaves completo_ empty, so the next print or PDF request starts the layout
// again. Once completo_ is set, later calls return it without work.
std::shared_ptr<const report::Document> TF_Parametros_Imposto_Entrada_Impressao::Completo() {
  if (completo_) return completo_;
  Progresso progresso(this, Texto("Preparando a impressão das regras..."));
  report::Report& relatorio = lista_->Relatorio();
  relatorio.Progress = [&](report::Phase, int feito, int total) { return progresso(feito, total); };
  try {
    completo_ = std::make_shared<const report::Document>(relatorio.generate());
  } catch (const report::Cancelled&) {
  }
  relatorio.Progress = nullptr;
  return completo_;
}

// Only a pdf or csv ending is replaced, in any letter case. Asked for as csv, "regras.PDF" gives
// "regras.csv" and "lista" gives "lista.csv". Asked for as pdf, "regras.txt" becomes
// "regras.txt.pdf".
QString TF_Parametros_Imposto_Entrada_Impressao::Arquivo(const char* extensao) const {
  QString nome = edArquivo->text().trimmed();
  if (nome.isEmpty()) return {};
  const QFileInfo info(nome);
  const QString sufixo = info.suffix().toLower();
  if (sufixo == "pdf" || sufixo == "csv") nome.chop(sufixo.size() + 1);
  return nome + "." + extensao;
}

// Prints the whole list even when the preview was built page by page, running the full layout
// first if it has not run yet.
void TF_Parametros_Imposto_Entrada_Impressao::btnImprimirClick() {
  const auto documento = Completo();
  if (!documento) {
    ui::MessageInformation(Texto("Impressão cancelada."));
    return;
  }
  Progresso progresso(this, Texto("Imprimindo as regras..."));
  report::OutputResult result;
  try {
    result = report::printDocument(*documento, QString(), [&](int feito, int total) {
      return progresso(feito, total);
    });
  } catch (const report::Cancelled&) {
    ui::MessageInformation(Texto("Impressão cancelada."));
    return;
  }
  // A PdfFile destination means no printer was available, so the user is told where the file went.
  if (result.destination == report::Destination::PdfFile) {
    ui::MessageInformation(Texto("Nenhuma impressora disponível. O relatório foi gravado no arquivo:\n") +
                           QDir::toNativeSeparators(result.fileName));
  }
}

void TF_Parametros_Imposto_Entrada_Impressao::btnSalvarPdfClick() {
  // The file name is checked before Completo(), so a missing name never starts a long layout.
  const QString nome = Arquivo("pdf");
  if (nome.isEmpty()) {
    ui::MessageInformation(Texto("Informe o arquivo."));
    return;
  }
  const auto documento = Completo();
  if (!documento) {
    ui::MessageInformation(Texto("Gravação cancelada; o arquivo %1 não foi alterado.").arg(nome));
    return;
  }
  Progresso progresso(this, Texto("Gravando o PDF..."));
  int paginas = 0;
  try {
    // The page count returned is used in the message, with "1 página" for one page. A
    // std::runtime_error is reported as a failed write.
    paginas = report::writePdf(*documento, nome, [&](int feito, int total) { return progresso(feito, total); });
  } catch (const report::Cancelled&) {
    ui::MessageInformation(Texto("Gravação cancelada; o arquivo %1 não foi alterado.").arg(nome));
    return;
  } catch (const std::runtime_error&) {
    ui::MessageWarning(Texto("Não foi possível gravar o arquivo %1.").arg(nome));
    return;
  }
  ui::MessageInformation(Texto("Relatório gravado em %1 (%2).")
                             .arg(nome, paginas == 1 ? Texto("1 página") : Texto("%1 páginas").arg(paginas)));
}

void TF_Parametros_Imposto_Entrada_Impressao::btnExportarCsvClick() {
  const QString nome = Arquivo("csv");
  if (nome.isEmpty()) {
    ui::MessageInformation(Texto("Informe o arquivo."));
    return;
  }
  // The CSV holds the grid's shown rows in grid order, so it needs no layout and behaves the same
  // on both preview paths.
  const QByteArray csv = taxrules::ListaCsv(grid_);
  // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed or
  // short write leaves any existing file untouched.
  QSaveFile arquivo(nome);
  if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(csv) != csv.size() || !arquivo.commit()) {
    ui::MessageWarning(Texto("Não foi possível gravar o arquivo %1.").arg(nome));
    return;
  }
  // With 250 shown rows and the default linhas_, this reads "250 regras exportadas para ...".
  ui::MessageInformation(Texto("%1 %2 exportadas para %3.").arg(grid_.ViewRowCount()).arg(linhas_, nome));
}
