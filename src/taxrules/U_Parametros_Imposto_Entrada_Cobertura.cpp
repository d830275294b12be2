/*
 * Builds the rule coverage report dialog for the input taxes. Calcular checks the company and the
 * period, then runs CalculaCobertura with a progress callback that pumps events, so Cancelar can
 * stop it. Preenche copies the report into three memory tables: a summary per tax, detail lines,
 * and counts per category that GraficoCobertura paints. Reprocessar takes the report's
 * out-of-validity and divergent items and leaves out those in closed accounting periods and those
 * whose current single rule already matches. After confirmation it runs the reprocessing window,
 * reports the items it skipped and recalculates. The report can also be exported to CSV or
 * printed.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_Cobertura.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <QPainter>
#include <algorithm>
#include <memory>
#include <set>

#include "data/U_Funcoes_Banco.h"  // EmpresaAtual, BuscaValorCampo
#include "platform/db/query.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/interaction.h"
#include "platform/ui/named_datasets.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Reprocesso.h"
#include "taxrules/rule_reprocessing.h"
#include "taxrules/rule_rights.h"

using taxrules::Cobertura;
using taxrules::Tax;

namespace {

// Only decodes a UTF-8 literal and does no translation, unlike Pintado below.
QString Texto(const char* utf8) { return QString::fromUtf8(utf8); }
// A text the chart paints itself: no widget shows it, so it is put in the
// session's language here.
QString Pintado(const char* utf8) { return ui::Tr(QString::fromUtf8(utf8)); }

// The parent owns the button through Qt's object tree; the object name is set so the button can be
// found by name.
QPushButton* Botao(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// One field of a memory table together with the grid column that shows it.
struct Col {
  const char* field;
  const char* caption;
  db::FieldType type;
  int width;
};

// Field definitions must all be added before CreateDataSet, and the grid is bound only after the
// table is open; every column is read-only and editing is switched off, so both grids only
// display.
void Monta(db::MemTable& m, widgets::BandedGrid* grade, const std::vector<Col>& cols) {
  std::vector<widgets::GridColumn> g;
  for (const Col& c : cols) {
    // String fields get size 60; other types pass 0.
    m.AddFieldDef(c.field, c.type, c.type == db::FieldType::String ? 60 : 0);
    widgets::GridColumn col;
    // The grid's object name is prefixed, so "view_Resumo" + "IMPOSTO" gives "view_ResumoIMPOSTO".
    // Both grids have an IMPOSTO field, and this keeps their column names distinct.
    col.name = grade->objectName() + c.field;
    col.field = c.field;
    col.caption = Texto(c.caption);
    col.width = c.width;
    col.read_only = true;
    if (c.type == db::FieldType::DateTime) col.editor = widgets::EditorKind::Date;
    g.push_back(std::move(col));
  }
  m.CreateDataSet();
  m.Open();
  // One band without a caption: its empty row above the headers is left out.
  grade->SetBands({{"", true}});
  grade->SetBandHeaderVisible(false);
  grade->SetColumns(std::move(g));
  grade->SetEditing(false);
  grade->SetDataset(&m);
}

std::string Imposto(Tax tax) { return std::string(taxrules::TaxName(tax)); }

// The chart's states: covered, then one per Cobertura; field, legend, colour.
struct Estado {
  const char* campo;
  const char* legenda;
  QColor cor;
};
// The order is load-bearing. paintEvent loops e < 5 over these entries. Preenche stores
// por_categoria counts by this index. Entries 1 to 4 carry the same field names as Preenche's
// campos array, which is indexed by Cobertura value.
const Estado kEstados[] = {
    {"COBERTOS", "Coberto", QColor(120, 170, 120)},
    {"SEM_REGRA", "Sem regra", QColor(200, 60, 60)},
    {"AMBIGUA", "Ambígua", QColor(230, 150, 40)},
    {"FORA_VIGENCIA", "Fora da vigência", QColor(150, 90, 170)},
    {"DIVERGENTE", "Diferente da atual", QColor(70, 110, 200)},
};

// Pads to at least two digits: 7 gives "07", and 123 stays "123".
QString DoisDigitos(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace

// Only a reference to the dataset is kept, so the dataset must outlive the chart. The background
// is painted white through the palette because autofill is on.
GraficoCobertura::GraficoCobertura(QWidget* parent, const db::Dataset& dados)
    : QWidget(parent), dados_(dados) {
  setObjectName("grafico_Categorias");
  setAutoFillBackground(true);
  QPalette branco = palette();
  branco.setColor(QPalette::Window, Qt::white);
  setPalette(branco);
  setMinimumWidth(280);
}

// Paints the title at the top, then the legend anchored to the bottom, then the bars in the space
// left between them.
void GraficoCobertura::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QFontMetrics fm(font());
  const int linha = fm.height();
  p.setPen(QColor(0, 0, 128));
  QFont negrito = font();
  negrito.setBold(true);
  p.setFont(negrito);
  p.drawText(QRect(6, 2, width() - 12, linha), Qt::AlignLeft | Qt::AlignVCenter,
             Pintado("Itens por categoria"));
  p.setFont(font());

  // Legend along the bottom, on as many lines as the width needs.
  std::vector<std::vector<int>> linhas_legenda(1);
  // Each legend entry takes 11 px (an 8 px swatch plus a 3 px gap), then its text, then 10 px. An
  // entry wraps when it would pass width() - 6, but never onto an empty line, so an entry that is
  // too wide stands alone.
  for (int e = 0, x = 6; e < 5; ++e) {
    const int w = 11 + fm.horizontalAdvance(Pintado(kEstados[e].legenda)) + 10;
    if (x + w > width() - 6 && !linhas_legenda.back().empty()) {
      linhas_legenda.emplace_back();
      x = 6;
    }
    linhas_legenda.back().push_back(e);
    x += w;
  }
  // The legend is stacked up from the bottom. For example, height 170, line height 13 and two
  // legend lines give 170 - 26 - 2 = 142.
  const int legenda_y = height() - static_cast<int>(linhas_legenda.size()) * linha - 2;
  for (std::size_t l = 0; l < linhas_legenda.size(); ++l) {
    int x = 6;
    const int y = legenda_y + static_cast<int>(l) * linha;
    for (const int e : linhas_legenda[l]) {
      p.fillRect(QRect(x, y + (linha - 8) / 2, 8, 8), kEstados[e].cor);
      x += 11;
      const QString t = Pintado(kEstados[e].legenda);
      p.setPen(Qt::black);
      p.drawText(QRect(x, y, fm.horizontalAdvance(t) + 2, linha), Qt::AlignVCenter, t);
      x += fm.horizontalAdvance(t) + 10;
    }
  }

  // A closed dataset counts as empty.
  const int n = dados_.Active() ? dados_.RecordCount() : 0;
  // The bar area runs from below the title to above the legend. With legenda_y 142 and line height
  // 13, its height is 142 - 13 - 10 = 119.
  const QRect area(6, linha + 6, width() - 12, legenda_y - linha - 10);
  // With no rows, or no room left, a hint is drawn instead of bars.
  if (n == 0 || area.height() <= 0) {
    p.setPen(Qt::gray);
    p.drawText(area, Qt::AlignCenter, Pintado("Calcule o relatório para ver o gráfico."));
    return;
  }
  // One bar per category: its label, then its items stacked by state, the
  // widest category filling the width; the total at the end.
  struct Barra {
    QString rotulo;
    int valores[5];
    int total;
  };
  std::vector<Barra> barras;
  int maior = 1, rotulo_largura = 0;
  // Rows are counted from 1, but cells are read at r - 1. maior starts at 1, so an all-zero report
  // never divides by zero.
  for (int r = 1; r <= n; ++r) {
    // Value-initialising the bar zeroes total before the += below.
    Barra b{};
    b.rotulo = QString::fromStdString(dados_.CellValue(r - 1, dados_.FieldByName("CATEGORIA").Index()).AsString());
    const QString descricao = QString::fromStdString(
        dados_.CellValue(r - 1, dados_.FieldByName("DESCRICAO").Index()).AsString());
    if (!descricao.isEmpty()) b.rotulo += " " + descricao;
    // The category number and its description are elided to 140 px, which bounds the label column.
    b.rotulo = fm.elidedText(b.rotulo, Qt::ElideRight, 140);
    for (int e = 0; e < 5; ++e) {
      const db::Variant v = dados_.CellValue(r - 1, dados_.FieldByName(kEstados[e].campo).Index());
      // A null count is drawn as zero.
      b.valores[e] = v.IsNull() ? 0 : static_cast<int>(v.AsInteger());
      b.total += b.valores[e];
    }
    maior = std::max(maior, b.total);
    rotulo_largura = std::max(rotulo_largura, fm.horizontalAdvance(b.rotulo));
    barras.push_back(b);
  }
  // The row step is area height / n, clamped to between 3 and line height + 4. For example, 119 /
  // 20 = 5 gives a step of 5 and a bar height of 2. Labels and totals are drawn only when the step
  // is at least one line high.
  const int passo = std::max(3, std::min(linha + 4, area.height() / n));
  const int altura = std::max(2, passo - 3);
  const int x0 = area.left() + rotulo_largura + 6;
  // Leaves room at the right for a seven-digit total after the longest bar.
  const int largura = std::max(10, area.right() - x0 - fm.horizontalAdvance("0000000") - 4);
  int y = area.top();
  for (const Barra& b : barras) {
    // Bars that no longer fit are not drawn, so with many categories the last ones are left off.
    if (y + altura > area.bottom() + 1) break;
    if (passo >= linha) {
      p.setPen(Qt::black);
      p.drawText(QRect(area.left(), y, rotulo_largura, altura), Qt::AlignRight | Qt::AlignVCenter,
                 b.rotulo);
    }
    int bx = x0;
    int acumulado = 0;
    for (int e = 0; e < 5; ++e) {
      if (b.valores[e] == 0) continue;
      acumulado += b.valores[e];
      // Each segment ends at the rounded cumulative position, not at the sum of rounded widths, so
      // rounding never drifts. For example, width 150, maior 40 and accumulated 7 give 26.25 +
      // 0.5, which truncates to 26. Zero states are skipped, and each drawn segment is at least 1
      // px wide.
      const int fim = x0 + static_cast<int>(static_cast<double>(acumulado) * largura / maior + 0.5);
      p.fillRect(QRect(bx, y, std::max(1, fim - bx), altura), kEstados[e].cor);
      bx = fim;
    }
    if (passo >= linha) {
      p.setPen(Qt::black);
      p.drawText(QRect(bx + 4, y, area.right() - bx - 4, altura), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::number(b.total));
    }
    y += passo;
  }
}

// Top to bottom, the layout holds: the period with Calcular, the progress bar and Cancelar; the
// item count; a 170 px band with the summary grid and the chart; the detail grid, which takes the
// stretch; and the footer. Cancelar stays disabled until a calculation runs.
TF_Parametros_Imposto_Entrada_Cobertura::TF_Parametros_Imposto_Entrada_Cobertura(QWidget* owner)
    : ui::Guarded<QDialog>(owner) {
  setObjectName("F_Parametros_Imposto_Entrada_Cobertura");
  setWindowTitle(Texto("Parâmetros dos Impostos de Entrada - Cobertura das regras"));
  setFont(QFont("Tahoma", 8));
  resize(1000, 600);
  auto* layout = new QVBoxLayout(this);

  auto* topo = new QHBoxLayout;
  deDataInicial = new widgets::DateEdit(this, "deDataInicial");
  deDataFinal = new widgets::DateEdit(this, "deDataFinal");
  deDataInicial->setFixedWidth(100);
  deDataFinal->setFixedWidth(100);
  btnCalcular = Botao(this, "btnCalcular", "Calcular");
  btnCancelar = Botao(this, "btnCancelar", "Cancelar");
  btnCancelar->setEnabled(false);
  pbProgresso = new QProgressBar(this);
  pbProgresso->setObjectName("pbProgresso");
  pbProgresso->setValue(0);
  topo->addWidget(new QLabel(Texto("Entradas de"), this));
  topo->addWidget(deDataInicial);
  topo->addWidget(new QLabel(Texto("a"), this));
  topo->addWidget(deDataFinal);
  topo->addWidget(btnCalcular);
  topo->addWidget(pbProgresso, 1);
  topo->addWidget(btnCancelar);
  layout->addLayout(topo);

  lbItens = new QLabel(this);
  lbItens->setObjectName("lbItens");
  layout->addWidget(lbItens);

  view_Resumo = new widgets::BandedGrid(this, "view_Resumo");
  MemResumo.SetName("MemResumo");
  Monta(MemResumo, view_Resumo,
        {{"IMPOSTO", "Imposto", db::FieldType::String, 75},
         {"SEM_REGRA", "Chaves sem regra", db::FieldType::Float, 105},
         {"AMBIGUA", "Chaves ambíguas", db::FieldType::Float, 105},
         {"FORA_VIGENCIA", "Regra fora da vigência", db::FieldType::Float, 130},
         {"DIVERGENTE", "Regra diferente da atual", db::FieldType::Float, 140}});
  // Built by hand rather than with Monta because no grid shows this table. Its state fields carry
  // the kEstados names that paintEvent reads.
  MemGrafico.SetName("MemGrafico");
  MemGrafico.AddFieldDef("CATEGORIA", db::FieldType::Float);
  MemGrafico.AddFieldDef("DESCRICAO", db::FieldType::String, 40);
  for (const Estado& e : kEstados) MemGrafico.AddFieldDef(e.campo, db::FieldType::Float);
  MemGrafico.CreateDataSet();
  MemGrafico.Open();
  grafico_Categorias = new GraficoCobertura(this, MemGrafico);
  auto* meio = new QHBoxLayout;
  meio->addWidget(view_Resumo, 3);
  meio->addWidget(grafico_Categorias, 2);
  auto* faixa = new QWidget(this);
  faixa->setLayout(meio);
  meio->setContentsMargins(0, 0, 0, 0);
  faixa->setFixedHeight(170);
  layout->addWidget(faixa);

  view_Detalhe = new widgets::BandedGrid(this, "view_Detalhe");
  MemDetalhe.SetName("MemDetalhe");
  Monta(MemDetalhe, view_Detalhe,
        {{"IMPOSTO", "Imposto", db::FieldType::String, 75},
         {"SITUACAO", "Situação", db::FieldType::String, 190},
         {"CATEGORIA", "Categoria", db::FieldType::Float, 60},
         {"UF_ORIGEM", "UF Origem", db::FieldType::String, 65},
         {"UF_DESTINO", "UF Destino", db::FieldType::String, 68},
         {"NATUREZA", "Natureza", db::FieldType::Float, 60},
         {"ENQUADRAMENTO", "Enquadramento", db::FieldType::Float, 95},
         {"NCM", "NCM", db::FieldType::String, 80},
         {"FORNECEDOR", "Fornecedor", db::FieldType::Float, 70},
         {"ITENS", "Itens", db::FieldType::Float, 45},
         {"ITEM", "Item", db::FieldType::Float, 50},
         {"NOTA", "Nota", db::FieldType::String, 70},
         {"DATA_ENTRADA", "Entrada", db::FieldType::DateTime, 75},
         {"REGRA_GRAVADA", "Regra Gravada", db::FieldType::Float, 85},
         {"REGRAS_ATUAIS", "Regras Atuais", db::FieldType::String, 90}});
  layout->addWidget(view_Detalhe, 1);
  ui::ExposeDataset(this, MemResumo);
  ui::ExposeDataset(this, MemDetalhe);
  ui::ExposeDataset(this, MemGrafico);

  auto* rodape = new QHBoxLayout;
  edArquivo = new QLineEdit(this);
  edArquivo->setObjectName("edArquivo");
  edArquivo->setText("cobertura.csv");
  btnImprimir = Botao(this, "btnImprimir", "Imprimir");
  btnExportar = Botao(this, "btnExportar", "Exportar CSV");
  btnFechar = Botao(this, "btnFechar", "Fechar");
  btnReprocessar = Botao(this, "btnReprocessar", Texto("Reprocessar itens"));
  btnReprocessar->setEnabled(false);
  rodape->addWidget(btnReprocessar);
  rodape->addSpacing(20);
  rodape->addWidget(new QLabel(Texto("Arquivo"), this));
  rodape->addWidget(edArquivo, 1);
  rodape->addWidget(btnImprimir);
  rodape->addWidget(btnExportar);
  rodape->addWidget(btnFechar);
  layout->addLayout(rodape);

  ui::Connect(btnCalcular, &QPushButton::clicked, this, [this] { btnCalcularClick(); });
  ui::Connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  ui::Connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  ui::Connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
  ui::Connect(btnReprocessar, &QPushButton::clicked, this, [this] { btnReprocessarClick(); });
  // The right is read once here to set up the button; btnReprocessarClick reads it again.
  pode_alterar_ = taxrules::LeDireitos().alterar;
  HabilitaReprocessar();
  ui::Connect(btnFechar, &QPushButton::clicked, this,
              [this] { ui::SetModalResult(this, ui::Result::Cancel); });
}

// Members are destroyed before QDialog deletes its child widgets, so the grids are unbound first.
// Otherwise they would still point at destroyed tables.
TF_Parametros_Imposto_Entrada_Cobertura::~TF_Parametros_Imposto_Entrada_Cobertura() {
  view_Resumo->SetDataset(nullptr);
  view_Detalhe->SetDataset(nullptr);
}

// The callback pumps events so Cancelar can be clicked during the run; returning false asks the
// calculation to stop. Calcular is disabled meanwhile, so the run cannot be started again from
// inside itself.
void TF_Parametros_Imposto_Entrada_Cobertura::btnCalcularClick() {
  const db::Variant empresa = EmpresaAtual();
  if (empresa.IsNull()) {
    ui::MessageInformation(Texto("Empresa não definida na sessão."));
    return;
  }
  if (deDataInicial->Value().IsNull() || deDataFinal->Value().IsNull()) {
    ui::MessageInformation(Texto("Informe o período."));
    return;
  }
  taxrules::FiltroCobertura f{empresa.AsInteger(), deDataInicial->Value().AsDateTime(),
                              deDataFinal->Value().AsDateTime()};
  vCancelar = false;
  btnCalcular->setEnabled(false);
  btnCancelar->setEnabled(true);
  relatorio_ = taxrules::CalculaCobertura(f, [this](int feitos, int total) {
    // The maximum is kept at least 1; with total 0, a QProgressBar whose minimum and maximum are
    // both 0 would show a busy indicator.
    pbProgresso->setMaximum(std::max(1, total));
    pbProgresso->setValue(feitos);
    QCoreApplication::processEvents();
    return !vCancelar;
  });
  btnCalcular->setEnabled(true);
  btnCancelar->setEnabled(false);
  // The count is zero-padded to two digits, so 5 reads "05". Preenche still runs after a cancel
  // and shows whatever relatorio_ holds.
  lbItens->setText(vCancelar ? Texto("Cálculo cancelado.")
                             : Texto("%1 itens de notas fiscais de entrada analisados.")
                                   .arg(relatorio_.itens, 2, 10, QChar('0')));
  Preenche();
}

// DisableControls and EnableControls bracket each bulk refill, so the bound grid does not redraw
// on every Append. The summary gets one row per tax in kTaxes, and each count goes to the column
// of its Cobertura value.
void TF_Parametros_Imposto_Entrada_Cobertura::Preenche() {
  MemResumo.DisableControls();
  MemResumo.EmptyDataSet();
  const char* campos[] = {"SEM_REGRA", "AMBIGUA", "FORA_VIGENCIA", "DIVERGENTE"};
  for (Tax tax : taxrules::kTaxes) {
    MemResumo.Append();
    MemResumo.FieldByName("IMPOSTO").SetAsString(Imposto(tax));
    for (Cobertura c : taxrules::kCoberturas)
      MemResumo.FieldByName(campos[static_cast<int>(c)]).SetAsInteger(relatorio_.Conta(tax, c));
    MemResumo.Post();
  }
  MemResumo.First();
  MemResumo.EnableControls();

  MemDetalhe.DisableControls();
  MemDetalhe.EmptyDataSet();
  for (const taxrules::LinhaCobertura& l : relatorio_.linhas) {
    MemDetalhe.Append();
    // Zero values are left unset, so an absent key shows blank instead of 0.
    const auto num = [&](const char* campo, std::int64_t v) {
      if (v) MemDetalhe.FieldByName(campo).SetAsInteger(v);
    };
    MemDetalhe.FieldByName("IMPOSTO").SetAsString(Imposto(l.tax));
    MemDetalhe.FieldByName("SITUACAO").SetAsString(taxrules::NomeCobertura(l.tipo));
    num("CATEGORIA", l.chave.categoria);
    MemDetalhe.FieldByName("UF_ORIGEM").SetAsString(l.chave.uf_origem);
    MemDetalhe.FieldByName("UF_DESTINO").SetAsString(l.chave.uf_destino);
    num("NATUREZA", l.chave.natureza);
    num("ENQUADRAMENTO", l.chave.enquadramento);
    MemDetalhe.FieldByName("NCM").SetAsString(l.codigo_ncm);
    num("FORNECEDOR", l.chave.fornecedor);
    num("ITENS", l.itens);
    num("ITEM", l.item);
    MemDetalhe.FieldByName("NOTA").SetAsString(l.documento);
    // Only item lines (item non-zero) carry an entry date.
    if (l.item) MemDetalhe.FieldByName("DATA_ENTRADA").SetValue(l.chave.data);
    if (l.gravada) num("REGRA_GRAVADA", *l.gravada);
    std::string agora;
    // The current rule ids are joined with spaces: {12, 15} gives "12 15".
    for (std::int64_t id : l.agora) agora += (agora.empty() ? "" : " ") + std::to_string(id);
    MemDetalhe.FieldByName("REGRAS_ATUAIS").SetAsString(agora);
    MemDetalhe.Post();
  }
  MemDetalhe.First();
  MemDetalhe.EnableControls();

  // One row per category, with its description looked up by category number. The counts are placed
  // by kEstados index, so element 0 of a contagem goes to COBERTOS.
  MemGrafico.EmptyDataSet();
  for (const auto& [categoria, contagem] : relatorio_.por_categoria) {
    MemGrafico.Append();
    MemGrafico.FieldByName("CATEGORIA").SetAsInteger(categoria);
    MemGrafico.FieldByName("DESCRICAO").SetValue(
        BuscaValorCampo("kovra_mat.categoria_nota_entrada", "descricao",
                        "sequencial_categoria_entrada", "", db::Variant(categoria)));
    for (std::size_t e = 0; e < contagem.size(); ++e)
      MemGrafico.FieldByName(kEstados[e].campo).SetAsInteger(contagem[e]);
    MemGrafico.Post();
  }
  MemGrafico.First();
  grafico_Categorias->update();
  HabilitaReprocessar();
}

// Enabled only when some line names an item (item != 0) whose rule is out of validity or
// divergent, and the user has the change right. The constructor calls this on an empty report, so
// the button starts disabled.
void TF_Parametros_Imposto_Entrada_Cobertura::HabilitaReprocessar() {
  const bool ha_itens = std::any_of(
      relatorio_.linhas.begin(), relatorio_.linhas.end(), [](const taxrules::LinhaCobertura& l) {
        return l.item != 0 &&
               (l.tipo == Cobertura::ForaDaVigencia || l.tipo == Cobertura::Divergente);
      });
  btnReprocessar->setEnabled(ha_itens && pode_alterar_);
  QString dica = Texto("Reprocessar os itens com regra fora da vigência ou diferente da atual, "
                       "aplicando a regra atual");
  if (!pode_alterar_)
    dica += "\n" + QString::fromStdString(taxrules::SemDireito(taxrules::Direito::Alterar));
  btnReprocessar->setToolTip(dica);
}

void TF_Parametros_Imposto_Entrada_Cobertura::btnReprocessarClick() {
  // The right is asked again: the button may have been reached otherwise.
  if (!taxrules::LeDireitos().alterar) {
    ui::MessageWarning(QString::fromStdString(taxrules::SemDireito(taxrules::Direito::Alterar)));
    return;
  }
  // alvo.itens maps each item id to flags per tax, indexed by Tax value, that mark which taxes
  // need reprocessing. registros maps each item id to its record number in the opened query.
  const taxrules::ReprocessoCobertura alvo = taxrules::ItensParaReprocessar(relatorio_);
  std::vector<std::int64_t> ids;
  for (const auto& par : alvo.itens) ids.push_back(par.first);
  db::Query itens;
  itens.SetName("Q_Item_Entrada");
  db::UpdateSQL atualizacao;
  const std::map<std::int64_t, int> registros = taxrules::AbreItensReprocesso(itens, atualizacao, ids);
  std::set<double> notas;
  for (const auto& [item, registro] : registros) {
    itens.SetRecNo(registro);
    notas.insert(itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
  }
  // Items of a closed accounting period cannot be rewritten: they stay out.
  const std::map<double, std::string> fechadas = taxrules::NotasEmPeriodoFechado(notas);
  // The rules may have changed since the report was calculated: what the
  // question counts is the host's choice now. The run chooses again as it
  // writes each item.
  taxrules::EscolhaDoHost escolha;
  // Each item of an open invoice is kept only if, for some flagged tax, the host's single current
  // rule differs from the stored rule id. sem_regra_unica counts item and tax pairs with zero or
  // several current rules, so one item can add more than 1. An item can also be counted there and
  // still be kept for another tax.
  taxrules::ItensReprocesso trabalho{&itens, &atualizacao, {}, {}};
  std::set<double> notas_trabalho;
  int fora_periodo = 0, sem_regra_unica = 0;
  bool abertos = false;
  for (const auto& [item, registro] : registros) {
    itens.SetRecNo(registro);
    const double nota = itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    if (fechadas.count(nota)) {
      ++fora_periodo;
      continue;
    }
    // Set for any item of an open invoice, whether or not it is kept.
    abertos = true;
    const std::array<bool, 3>& impostos = alvo.itens.at(item);
    bool muda = false;
    for (Tax tax : taxrules::kTaxes) {
      if (!impostos[static_cast<int>(tax)]) continue;
      const std::vector<std::int64_t> agora = escolha.Regras(tax, static_cast<double>(item));
      if (agora.size() != 1)
        ++sem_regra_unica;
      else if (static_cast<double>(agora[0]) !=
               itens.FieldByName(taxrules::Profile(tax).id_field).AsFloat())
        muda = true;
    }
    if (!muda) continue;
    trabalho.registros.push_back(registro);
    trabalho.pela_escolha[registro] = impostos;
    notas_trabalho.insert(nota);
  }
  // Each closed month "mm/yyyy" is stored as (year, month), so sorting is chronological. Months
  // repeated across invoices are listed once.
  std::vector<std::pair<int, int>> meses;  // year, month of the closed periods met
  for (const auto& [nota, mes] : fechadas) {
    const std::pair<int, int> m{std::stoi(mes.substr(3)), std::stoi(mes.substr(0, 2))};
    if (std::find(meses.begin(), meses.end(), m) == meses.end()) meses.push_back(m);
  }
  std::sort(meses.begin(), meses.end());
  QString lista;
  // The months are joined as "A, B e C", with " e " before the last one.
  for (std::size_t i = 0; i < meses.size(); ++i)
    lista += (i == 0 ? "" : i + 1 == meses.size() ? " e " : ", ") + DoisDigitos(meses[i].second) +
             "/" + QString::number(meses[i].first);
  // Singular or plural text; it is used only when some item fell in a closed period.
  const QString periodos =
      meses.size() == 1 ? Texto("O período contábil %1 está fechado.").arg(lista)
                        : Texto("Os períodos contábeis %1 estão fechados.").arg(lista);
  // The run stops when every item found lies in a closed period. When no items were found at all,
  // the empty-work message below is shown instead.
  if (!abertos && fora_periodo > 0) {
    ui::MessageWarning(periodos + Texto("\nNenhum item pode ser reprocessado."));
    return;
  }
  if (trabalho.registros.empty()) {
    ui::MessageInformation(
        sem_regra_unica > 0
            ? Texto("Nenhum item pode ser reprocessado: não há uma única regra que se aplique "
                    "hoje aos itens listados.")
            : Texto("Os itens listados já têm as regras que se aplicam hoje. Calcule o "
                    "relatório novamente."));
    return;
  }
  // The question counts kept items and their distinct invoices, then adds the closed-period and
  // no-single-rule notes.
  QString pergunta = Texto("Deseja reprocessar os %1 itens de %2 notas fiscais de entrada "
                           "aplicando as regras que se aplicam hoje?")
                         .arg(DoisDigitos(static_cast<int>(trabalho.registros.size())),
                              DoisDigitos(static_cast<int>(notas_trabalho.size())));
  if (fora_periodo > 0)
    pergunta += "\n\n" + periodos +
                Texto(" Seus %1 itens não serão reprocessados.").arg(DoisDigitos(fora_periodo));
  if (sem_regra_unica > 0)
    pergunta += "\n\n" + Texto("%1 itens sem uma única regra que se aplique hoje não serão "
                                 "reprocessados.")
                               .arg(DoisDigitos(sem_regra_unica));
  if (ui::MessageConfirmation(pergunta, ui::Buttons::YesNo) != ui::Result::Yes) return;

  // Taken before trabalho is moved into the window.
  const int total = static_cast<int>(trabalho.registros.size());
  std::vector<taxrules::SemRegraUnica> deixados;
  {
    // The scope destroys the window before the skipped-items message and the recalculation.
    // SemRegraUnica lists the items the run itself skipped because no single rule applied when it
    // came to write them.
    const auto janela =
        std::make_unique<TF_Parametros_Imposto_Entrada_Reprocesso>(this, std::move(trabalho));
    janela->ChamaTela(Texto("Aguarde, reprocessando impostos de ") + DoisDigitos(total) +
                          Texto(" ítens de Notas Fiscais de Entrada..."),
                      Texto("Reprocessamento das Notas Fiscais de Entrada concluído."), true, 0,
                      0, 0, total);
    deixados = janela->SemRegraUnica();
  }
  if (!deixados.empty()) InformaSemRegraUnica(deixados);
  // What the report says now.
  btnCalcularClick();
}

// Lists at most 10 items, then "E mais N": 13 skipped items give 10 lines plus "E mais 3.".
void TF_Parametros_Imposto_Entrada_Cobertura::InformaSemRegraUnica(
    const std::vector<taxrules::SemRegraUnica>& deixados) {
  // One line per item and tax, the first few; each line a text of its own.
  constexpr std::size_t kMostrados = 10;
  QString texto = Texto("%1 itens não foram reprocessados: quando seriam gravados, não havia uma "
                        "única regra que se aplicasse a eles.")
                      .arg(DoisDigitos(static_cast<int>(deixados.size())));
  for (std::size_t i = 0; i < deixados.size() && i < kMostrados; ++i) {
    const taxrules::SemRegraUnica& d = deixados[i];
    const QString item = QString::number(static_cast<qint64>(d.item));
    const QString nota = QString::fromStdString(d.documento);
    const QString imposto = QString::fromStdString(Imposto(d.tax));
    if (d.regras.empty()) {
      texto += "\n" + Texto("Item %1 da nota %2, %3: nenhuma regra se aplica.").arg(item, nota, imposto);
      continue;
    }
    QString regras;
    for (std::size_t r = 0; r < d.regras.size(); ++r)
      regras += (r == 0 ? "" : ", ") + QString::number(static_cast<qint64>(d.regras[r]));
    texto += "\n" + Texto("Item %1 da nota %2, %3: as regras %4 se aplicam.")
                        .arg(item, nota, imposto, regras);
  }
  if (deixados.size() > kMostrados)
    texto += "\n" + Texto("E mais %1.").arg(static_cast<int>(deixados.size() - kMostrados));
  ui::MessageInformation(texto);
}

// A relative name resolves against the process's current directory, and an existing file is
// truncated. A failed open or a short write gives the same warning. Before any calculation, the
// CSV comes from an empty report.
void TF_Parametros_Imposto_Entrada_Cobertura::btnExportarClick() {
  const QString nome = edArquivo->text().trimmed();
  if (nome.isEmpty()) {
    ui::MessageInformation(Texto("Informe o arquivo."));
    return;
  }
  QFile arquivo(nome);
  const std::string csv = taxrules::CoberturaCsv(relatorio_);
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      arquivo.write(csv.data(), static_cast<qint64>(csv.size())) !=
          static_cast<qint64>(csv.size())) {
    ui::MessageWarning(Texto("Não foi possível gravar o arquivo %1.").arg(nome));
    return;
  }
  ui::MessageInformation(Texto("Relatório exportado para %1.").arg(nome));
}

// The period is added to the title only when both dates are set. Cria may return no window, and
// then nothing is shown.
void TF_Parametros_Imposto_Entrada_Cobertura::btnImprimirClick() {
  QString titulo = Texto("Cobertura das regras");
  if (!deDataInicial->Value().IsNull() && !deDataFinal->Value().IsNull())
    titulo += QStringLiteral(" - %1 a %2").arg(deDataInicial->Text(), deDataFinal->Text());
  auto janela = TF_Parametros_Imposto_Entrada_Impressao::Cria(this, *view_Detalhe, titulo,
                                                             TF_Parametros_Imposto_Entrada_Impressao::Empresa(),
                                                             "cobertura", Texto("linhas"));
  if (janela) ui::ShowModal(janela.get());
}
