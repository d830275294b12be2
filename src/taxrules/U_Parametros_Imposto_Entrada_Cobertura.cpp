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

#include "data/U_Funcoes_Banco.h"  // EmpresaAtual
#include "platform/ui/interaction.h"
#include "platform/ui/named_datasets.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Impressao.h"

using taxrules::Cobertura;
using taxrules::Tax;

namespace {

QString Texto(const char* utf8) { return QString::fromUtf8(utf8); }

QPushButton* Botao(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

struct Col {
  const char* field;
  const char* caption;
  db::FieldType type;
  int width;
};

void Monta(db::MemTable& m, widgets::BandedGrid* grade, const std::vector<Col>& cols) {
  std::vector<widgets::GridColumn> g;
  for (const Col& c : cols) {
    m.AddFieldDef(c.field, c.type, c.type == db::FieldType::String ? 60 : 0);
    widgets::GridColumn col;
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
  grade->SetBands({{"", true}});
  grade->SetColumns(std::move(g));
  grade->SetEditing(false);
  grade->SetDataset(&m);
}

const char* Imposto(Tax tax) { return tax == Tax::PISCOFINS ? "PIS/COFINS" : taxrules::Profile(tax).suffix; }

}  // namespace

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
  view_Resumo->setFixedHeight(150);
  MemResumo.SetName("MemResumo");
  Monta(MemResumo, view_Resumo,
        {{"IMPOSTO", "Imposto", db::FieldType::String, 90},
         {"SEM_REGRA", "Chaves sem regra", db::FieldType::Float, 110},
         {"AMBIGUA", "Chaves ambíguas", db::FieldType::Float, 110},
         {"FORA_VIGENCIA", "Regra fora da vigência", db::FieldType::Float, 140},
         {"DIVERGENTE", "Regra diferente da atual", db::FieldType::Float, 150}});
  layout->addWidget(view_Resumo);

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

  auto* rodape = new QHBoxLayout;
  edArquivo = new QLineEdit(this);
  edArquivo->setObjectName("edArquivo");
  edArquivo->setText("cobertura.csv");
  btnImprimir = Botao(this, "btnImprimir", "Imprimir");
  btnExportar = Botao(this, "btnExportar", "Exportar CSV");
  btnFechar = Botao(this, "btnFechar", "Fechar");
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
  ui::Connect(btnFechar, &QPushButton::clicked, this,
              [this] { ui::SetModalResult(this, ui::Result::Cancel); });
}

TF_Parametros_Imposto_Entrada_Cobertura::~TF_Parametros_Imposto_Entrada_Cobertura() {
  view_Resumo->SetDataset(nullptr);
  view_Detalhe->SetDataset(nullptr);
}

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
    pbProgresso->setMaximum(std::max(1, total));
    pbProgresso->setValue(feitos);
    QCoreApplication::processEvents();
    return !vCancelar;
  });
  btnCalcular->setEnabled(true);
  btnCancelar->setEnabled(false);
  lbItens->setText(vCancelar ? Texto("Cálculo cancelado.")
                             : Texto("%1 itens de notas fiscais de entrada analisados.")
                                   .arg(relatorio_.itens, 2, 10, QChar('0')));
  Preenche();
}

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
    if (l.item) MemDetalhe.FieldByName("DATA_ENTRADA").SetValue(l.chave.data);
    if (l.gravada) num("REGRA_GRAVADA", *l.gravada);
    std::string agora;
    for (std::int64_t id : l.agora) agora += (agora.empty() ? "" : " ") + std::to_string(id);
    MemDetalhe.FieldByName("REGRAS_ATUAIS").SetAsString(agora);
    MemDetalhe.Post();
  }
  MemDetalhe.First();
  MemDetalhe.EnableControls();
}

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

void TF_Parametros_Imposto_Entrada_Cobertura::btnImprimirClick() {
  QString titulo = Texto("Cobertura das regras");
  if (!deDataInicial->Value().IsNull() && !deDataFinal->Value().IsNull())
    titulo += QStringLiteral(" - %1 a %2").arg(deDataInicial->Text(), deDataFinal->Text());
  auto janela = TF_Parametros_Imposto_Entrada_Impressao::Cria(this, *view_Detalhe, titulo,
                                                             TF_Parametros_Imposto_Entrada_Impressao::Empresa(),
                                                             "cobertura", Texto("linhas"));
  if (janela) ui::ShowModal(janela.get());
}
