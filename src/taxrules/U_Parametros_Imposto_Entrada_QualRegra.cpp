/*
 * For one invoice item, or for a key typed by hand, shows which rule of each tax applies and why
 * the others do not. Choosing an invoice and then one of its items fills the key fields; a typed
 * key is read when the user presses Explicar. Either way, Mostra evaluates every tax, writes a
 * verdict on its tab and refills that tab's MemTable through Preenche. Labels, grid and table of a
 * tax sit at the index of its enum value. "Ir para a regra" stores the tax and the current row's
 * rule id in vImposto and vRegra, then closes with Ok.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_QualRegra.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

#include "data/U_Funcoes_Banco.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/query.h"
#include "platform/ui/named_datasets.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"

using taxrules::Tax;

namespace {

// Tabs are added in kTaxes order, and btnIrParaRegraClick casts the current tab index back to Tax.
// So kTaxes must list the taxes in enum order starting at 0.
int Indice(Tax tax) { return static_cast<int>(tax); }

QLineEdit* Campo(QWidget* parent, const char* name, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}

QPushButton* Botao(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QString Texto(const char* utf8) { return QString::fromUtf8(utf8); }

// {4} gives "4", {4, 9} gives "4 e 9" and {4, 9, 12} gives "4, 9 e 12". Only the last id gets " e
// "; an empty list gives "".
std::string Lista(const std::vector<taxrules::RegraAvaliada>& regras) {
  std::string s;
  for (std::size_t i = 0; i < regras.size(); ++i)
    s += (i == 0 ? "" : i + 1 == regras.size() ? " e " : ", ") + std::to_string(regras[i].id);
  return s;
}

// Invoices of the session's company, newest first.
constexpr const char* kNotas =
    "select n.nota_entrada \"Nota\", n.serie \"Serie\", n.data_entrada \"Entrada\",\n"
    " f.razao_social \"Fornecedor\", n.sequencial_nota_entrada \"Sequencial\"\n"
    "from kovra_mat.nota_entrada n\n"
    "left outer join kovra_mat.fornecedor f on f.codigo_fornecedor = n.codigo_fornecedor\n"
    "where n.codigo_empresa = nvl(kovra.pkg_kovra.get_empresa, n.codigo_empresa)\n"
    "order by n.data_entrada desc";

}  // namespace

// The buttons are connected only after BuildKey and BuildTab have created them. Fechar closes with
// Cancel and leaves vImposto and vRegra untouched.
TF_Parametros_Imposto_Entrada_QualRegra::TF_Parametros_Imposto_Entrada_QualRegra(QWidget* owner)
    : ui::Guarded<QDialog>(owner) {
  setObjectName("F_Parametros_Imposto_Entrada_QualRegra");
  setWindowTitle(Texto("Parâmetros dos Impostos de Entrada - Qual regra se aplica?"));
  setFont(QFont("Tahoma", 8));
  resize(980, 560);
  auto* layout = new QVBoxLayout(this);

  auto* chave = new QWidget(this);
  chave->setObjectName("Panel_Chave");
  BuildKey(chave);
  layout->addWidget(chave);

  pgImpostos = new QTabWidget(this);
  pgImpostos->setObjectName("pgImpostos");
  for (Tax tax : taxrules::kTaxes)
    pgImpostos->addTab(BuildTab(tax), QString::fromUtf8(taxrules::TaxName(tax)));
  layout->addWidget(pgImpostos, 1);

  auto* rodape = new QHBoxLayout;
  btnIrParaRegra = Botao(this, "btnIrParaRegra", Texto("Ir para a regra"));
  btnIrParaRegra->setToolTip(Texto("Mostrar a regra selecionada na grade do editor"));
  btnFechar = Botao(this, "btnFechar", "Fechar");
  rodape->addStretch(1);
  rodape->addWidget(btnIrParaRegra);
  rodape->addWidget(btnFechar);
  layout->addLayout(rodape);

  ui::Connect(btnPesquisarNota, &QPushButton::clicked, this, [this] { btnPesquisarNotaClick(); });
  ui::Connect(btnPesquisarItem, &QPushButton::clicked, this, [this] { btnPesquisarItemClick(); });
  ui::Connect(btnExplicar, &QPushButton::clicked, this, [this] { btnExplicarClick(); });
  ui::Connect(btnIrParaRegra, &QPushButton::clicked, this, [this] { btnIrParaRegraClick(); });
  ui::Connect(btnFechar, &QPushButton::clicked, this,
              [this] { ui::SetModalResult(this, ui::Result::Cancel); });
}

TF_Parametros_Imposto_Entrada_QualRegra::~TF_Parametros_Imposto_Entrada_QualRegra() {
  // Unhooks each grid from its table before the tables are destroyed, so no grid is left pointing
  // at a table that no longer exists.
  for (widgets::BandedGrid* v : view) v->SetDataset(nullptr);
}

void TF_Parametros_Imposto_Entrada_QualRegra::BuildKey(QWidget* panel) {
  auto* g = new QGridLayout(panel);
  g->setContentsMargins(4, 4, 4, 4);
  btnPesquisarNota = Botao(panel, "btnPesquisarNota", "Nota Fiscal...");
  btnPesquisarItem = Botao(panel, "btnPesquisarItem", Texto("Item..."));
  // The item lookup needs a chosen invoice; btnPesquisarNotaClick enables this button once it
  // stores one.
  btnPesquisarItem->setEnabled(false);
  lbItem = new QLabel(Texto("Escolha uma nota fiscal e um item, ou informe a chave."), panel);
  lbItem->setObjectName("lbItem");
  g->addWidget(btnPesquisarNota, 0, 0);
  g->addWidget(btnPesquisarItem, 0, 1);
  g->addWidget(lbItem, 0, 2, 1, 12);

  edCategoria = Campo(panel, "edCategoria", 50);
  edUFOrigem = Campo(panel, "edUFOrigem", 30);
  edUFDestino = Campo(panel, "edUFDestino", 30);
  edNatureza = Campo(panel, "edNatureza", 30);
  edEnquadramento = Campo(panel, "edEnquadramento", 30);
  edNCM = Campo(panel, "edNCM", 80);
  edFornecedor = Campo(panel, "edFornecedor", 60);
  deDataEntrada = new widgets::DateEdit(panel, "deDataEntrada");
  deDataEntrada->setFixedWidth(100);
  const std::pair<const char*, QWidget*> campos[] = {
      {"Categoria", edCategoria}, {"UF Origem", edUFOrigem},     {"UF Destino", edUFDestino},
      {"Natureza", edNatureza},   {"Enquadramento", edEnquadramento}, {"NCM", edNCM},
      {"Fornecedor", edFornecedor}, {"Data Entrada", deDataEntrada}};
  int coluna = 0;
  // The eight label/field pairs fill columns 0 to 7 of rows 1 and 2. Explicar takes column 8, and
  // column 9 stretches to keep the fields packed to the left.
  for (const auto& [rotulo, campo] : campos) {
    g->addWidget(new QLabel(Texto(rotulo), panel), 1, coluna);
    g->addWidget(campo, 2, coluna++);
  }
  btnExplicar = Botao(panel, "btnExplicar", "Explicar");
  g->addWidget(btnExplicar, 2, coluna);
  g->setColumnStretch(coluna + 1, 1);
}

QWidget* TF_Parametros_Imposto_Entrada_QualRegra::BuildTab(Tax tax) {
  const int i = Indice(tax);
  const QString sufixo = taxrules::Profile(tax).suffix;
  auto* tab = new QWidget(pgImpostos);
  tab->setObjectName("ts_" + sufixo);
  auto* l = new QVBoxLayout(tab);
  lbResultado[i] = new QLabel(tab);
  lbResultado[i]->setObjectName("lbResultado_" + sufixo);
  QFont negrito = lbResultado[i]->font();
  negrito.setBold(true);
  lbResultado[i]->setFont(negrito);
  lbConferencia[i] = new QLabel(tab);
  lbConferencia[i]->setObjectName("lbConferencia_" + sufixo);
  lbConferencia[i]->setWordWrap(true);
  l->addWidget(lbResultado[i]);
  l->addWidget(lbConferencia[i]);

  // Every tab's table has all fields, whatever the tax. Only the grid columns differ, and Preenche
  // leaves unused fields null.
  db::MemTable& m = Mem[i];
  m.SetName(("Mem_" + sufixo).toStdString());
  m.AddFieldDef("SITUACAO", db::FieldType::String, 20);
  m.AddFieldDef("ID", db::FieldType::Float);
  m.AddFieldDef("CATEGORIA", db::FieldType::Float);
  m.AddFieldDef("UF_ORIGEM", db::FieldType::String, 2);
  m.AddFieldDef("UF_DESTINO", db::FieldType::String, 2);
  m.AddFieldDef("NATUREZA", db::FieldType::Float);
  m.AddFieldDef("ENQUADRAMENTO", db::FieldType::Float);
  m.AddFieldDef("NCM", db::FieldType::String, 20);
  m.AddFieldDef("FORNECEDOR", db::FieldType::Float);
  m.AddFieldDef("DATA_INICIAL", db::FieldType::DateTime);
  m.AddFieldDef("DATA_FINAL", db::FieldType::DateTime);
  m.AddFieldDef("MOTIVO", db::FieldType::String, 100);
  m.CreateDataSet();
  m.Open();

  view[i] = new widgets::BandedGrid(tab, "view_" + sufixo);
  view[i]->SetBands({{"Regra", true}, {"Chave"}, {Texto("Vigência")}, {""}});
  struct Col {
    const char* field;
    const char* caption;
    int band, width;
  };
  std::vector<Col> cols = {{"SITUACAO", "Situação", 0, 112}, {"ID", "Código", 0, 55},
                           {"CATEGORIA", "Categoria", 1, 60}};
  // ICMS shows both UFs and natureza but no fornecedor. IPI shows fornecedor but no enquadramento.
  // Any other tax shows both enquadramento and fornecedor. Categoria, NCM and the dates appear for
  // every tax.
  if (tax == Tax::ICMS) {
    cols.push_back({"UF_ORIGEM", "UF Origem", 1, 65});
    cols.push_back({"UF_DESTINO", "UF Destino", 1, 68});
    cols.push_back({"NATUREZA", "Natureza", 1, 60});
  }
  if (tax != Tax::IPI) cols.push_back({"ENQUADRAMENTO", "Enquadramento", 1, 95});
  cols.push_back({"NCM", "NCM", 1, 80});
  if (tax != Tax::ICMS) cols.push_back({"FORNECEDOR", "Fornecedor", 1, 70});
  cols.push_back({"DATA_INICIAL", "Inicial", 2, 75});
  cols.push_back({"DATA_FINAL", "Final", 2, 75});
  cols.push_back({"MOTIVO", "Por que não se aplica", 3, 260});
  std::vector<widgets::GridColumn> grid;
  for (const Col& c : cols) {
    widgets::GridColumn g;
    g.name = "view_" + sufixo + c.field;
    g.field = c.field;
    g.caption = Texto(c.caption);
    g.band = c.band;
    g.width = c.width;
    g.read_only = true;
    // Band 2 holds the two validity dates, which get the date editor.
    if (c.band == 2) g.editor = widgets::EditorKind::Date;
    grid.push_back(std::move(g));
  }
  view[i]->SetColumns(std::move(grid));
  view[i]->SetEditing(false);
  view[i]->SetDataset(&m);
  l->addWidget(view[i], 1);
  ui::ExposeDataset(this, m);
  return tab;
}

void TF_Parametros_Imposto_Entrada_QualRegra::btnPesquisarNotaClick() {
  const db::Variant nota =
      F_PesquisaGlobal5->Open(kNotas, 5, 1, 1, framework::LookupStyle::WordSearch, "");
  // A null result means the lookup closed without a choice, so the current invoice and key fields
  // stay as they were.
  if (nota.IsNull()) return;
  vNota = nota.AsInteger();
  btnPesquisarItem->setEnabled(true);
  lbItem->setText(Texto("Nota fiscal escolhida; escolha o item."));
  // Opens the item lookup at once, so one click goes from invoice to item.
  btnPesquisarItemClick();
}

void TF_Parametros_Imposto_Entrada_QualRegra::btnPesquisarItemClick() {
  // vNota is empty until an invoice is chosen; this guard also covers a direct call.
  if (!vNota) return;
  // The invoice number comes from the lookup above, never from typing.
  const std::string sql =
      "select i.sequencial_item_entrada \"Item\", m.nome \"Material\", i.quantidade "
      "\"Quantidade\", i.valor_total \"Valor\"\nfrom kovra_mat.item_entrada i\n"
      "inner join kovra_mat.material m on m.codigo_material = i.codigo_material\n"
      "where i.sequencial_nota_entrada = " + std::to_string(*vNota) +
      "\norder by i.sequencial_item_entrada";
  const db::Variant item =
      F_PesquisaGlobal5->Open(sql, 1, 2, 1, framework::LookupStyle::WordSearch, "");
  if (item.IsNull()) return;
  ExplicaItem(item.AsInteger());
}

void TF_Parametros_Imposto_Entrada_QualRegra::ExplicaItem(std::int64_t id) {
  // A missing item stops here with a message and leaves the key fields unchanged.
  const std::optional<taxrules::ItemLancado> item = taxrules::LeItemLancado(id);
  if (!item) {
    ui::MessageInformation(Texto("Item de nota fiscal não encontrado."));
    return;
  }
  const taxrules::ChaveItem& k = item->chave;
  // Zero stands for an absent code and shows as an empty field. btnExplicarClick reads an empty
  // field back as 0.
  const auto numero = [](std::int64_t v) { return v ? QString::number(v) : QString(); };
  edCategoria->setText(numero(k.categoria));
  edUFOrigem->setText(QString::fromStdString(k.uf_origem));
  edUFDestino->setText(QString::fromStdString(k.uf_destino));
  edNatureza->setText(numero(k.natureza));
  edEnquadramento->setText(numero(k.enquadramento));
  // The item holds its NCM as a classification id, so the field shows the NCM code looked up from
  // that id. btnExplicarClick maps the code back to the id.
  edNCM->setText(k.ncm ? QString::fromStdString(
                             BuscaValorCampo("kovra_fis.classificacao_fiscal", "codigo_ncm",
                                             "id_classificacao_fiscal", "", db::Variant(k.ncm))
                                 .AsString())
                       : QString());
  edFornecedor->setText(numero(k.fornecedor));
  deDataEntrada->SetValue(k.data);
  lbItem->setText(Texto("Item %1 da nota %2: %3 (entrada %4)")
                      .arg(item->item)
                      .arg(QString::fromStdString(item->documento),
                           QString::fromStdString(item->nome_material),
                           QString::fromStdString(db::Variant(k.data).AsString())));
  // Passing the item makes Mostra run ConfereItem for each tax and show its situation text. A
  // typed key gets ExplicaEscolha only.
  Mostra(k, &*item);
}

void TF_Parametros_Imposto_Entrada_QualRegra::btnExplicarClick() {
  taxrules::ChaveItem k;
  bool ok = false;
  // Only categoria and the date are required; toLongLong sets ok to false for empty or non-numeric
  // text. The other numeric fields become 0 when empty or invalid, the same value ExplicaItem
  // shows as empty.
  k.categoria = edCategoria->text().trimmed().toLongLong(&ok);
  if (!ok) {
    ui::MessageInformation(Texto("Informe a categoria."));
    return;
  }
  if (deDataEntrada->Value().IsNull()) {
    ui::MessageInformation(Texto("Informe a data de entrada."));
    return;
  }
  k.data = deDataEntrada->Value().AsDateTime().DateOnly();
  // UFs are upper-cased, so typing sp gives SP.
  k.uf_origem = edUFOrigem->text().trimmed().toUpper().toStdString();
  k.uf_destino = edUFDestino->text().trimmed().toUpper().toStdString();
  k.natureza = edNatureza->text().trimmed().toLongLong();
  k.enquadramento = edEnquadramento->text().trimmed().toLongLong();
  k.fornecedor = edFornecedor->text().trimmed().toLongLong();
  const QString ncm = edNCM->text().trimmed();
  if (!ncm.isEmpty()) {
    // The typed NCM code is mapped to its classification id. An unknown code stops with a message
    // instead of searching without NCM.
    const db::Variant id = BuscaValorCampo("kovra_fis.classificacao_fiscal",
                                           "id_classificacao_fiscal", "codigo_ncm", "",
                                           db::Variant(ncm.toStdString()));
    if (id.IsNull()) {
      ui::MessageInformation(Texto("NCM não encontrado."));
      return;
    }
    k.ncm = id.AsInteger();
  }
  lbItem->setText(Texto("Chave informada."));
  Mostra(k, nullptr);
}

void TF_Parametros_Imposto_Entrada_QualRegra::Mostra(const taxrules::ChaveItem& chave,
                                                     const taxrules::ItemLancado* item) {
  for (Tax tax : taxrules::kTaxes) {
    const int i = Indice(tax);
    taxrules::EscolhaImposto e;
    if (item) {
      // With an item, the choice shown is c.agora, and the check's situation text fills the
      // conferência label. Without an item the label is cleared, so no text from an earlier item
      // remains.
      const taxrules::ConferenciaItem c = taxrules::ConfereItem(tax, *item);
      lbConferencia[i]->setText(QString::fromStdString(taxrules::TextoSituacao(c)));
      e = c.agora;
    } else {
      e = taxrules::ExplicaEscolha(tax, chave);
      lbConferencia[i]->clear();
    }
    // Ambiguity is tested first, listing every winner through Lista, e.g. "as regras 4 e 9".
    // Otherwise the result names the single rule or reports that none applies.
    if (e.Ambigua())
      lbResultado[i]->setText(Texto("Ambiguidade: as regras %1 se aplicam com a mesma "
                                    "especificidade.")
                                  .arg(QString::fromStdString(Lista(e.vencedoras))));
    else if (e.Regra())
      lbResultado[i]->setText(Texto("Aplica-se a regra %1.").arg(e.Regra()->id));
    else
      lbResultado[i]->setText(Texto("Nenhuma regra se aplica."));
    Preenche(tax, e);
  }
}

void TF_Parametros_Imposto_Entrada_QualRegra::Preenche(Tax tax, const taxrules::EscolhaImposto& e) {
  db::MemTable& m = Mem[Indice(tax)];
  // Caches NCM codes by id for this fill, so each distinct id is looked up once rather than once
  // per row.
  std::map<std::int64_t, std::string> ncms;
  const auto ncm = [&ncms](std::int64_t id) -> const std::string& {
    auto it = ncms.find(id);
    if (it == ncms.end())
      it = ncms.emplace(id, BuscaValorCampo("kovra_fis.classificacao_fiscal", "codigo_ncm",
                                            "id_classificacao_fiscal", "", db::Variant(id))
                                .AsString())
               .first;
    return it->second;
  };
  // Controls are disabled while the table is emptied and refilled, so the grid is not redrawn row
  // by row; EnableControls refreshes it once at the end.
  m.DisableControls();
  m.EmptyDataSet();
  const auto linha = [&](const taxrules::RegraAvaliada& r, const char* situacao) {
    m.Append();
    m.FieldByName("SITUACAO").SetAsString(situacao);
    m.FieldByName("ID").SetAsInteger(r.id);
    m.FieldByName("CATEGORIA").SetAsInteger(r.chave.categoria);
    if (tax == Tax::ICMS) {
      m.FieldByName("UF_ORIGEM").SetAsString(r.chave.uf_origem);
      m.FieldByName("UF_DESTINO").SetAsString(r.chave.uf_destino);
    }
    if (r.chave.natureza) m.FieldByName("NATUREZA").SetAsInteger(*r.chave.natureza);
    if (r.chave.enquadramento) m.FieldByName("ENQUADRAMENTO").SetAsInteger(*r.chave.enquadramento);
    if (r.chave.ncm) m.FieldByName("NCM").SetAsString(ncm(*r.chave.ncm));
    if (r.chave.fornecedor) m.FieldByName("FORNECEDOR").SetAsInteger(*r.chave.fornecedor);
    m.FieldByName("DATA_INICIAL").SetValue(r.inicio);
    m.FieldByName("DATA_FINAL").SetValue(r.fim);
    m.FieldByName("MOTIVO").SetAsString(r.Motivo());
    m.Post();
  };
  // Rows go in this order: winners, marked Ambígua when tied, then less specific matches, then
  // near misses. Each row carries r.Motivo().
  for (const auto& r : e.vencedoras) linha(r, e.Ambigua() ? "Ambígua" : "Aplica-se");
  for (const auto& r : e.menos_especificas) linha(r, "Menos específica");
  for (const auto& r : e.quase) linha(r, "Não se aplica");
  // First() makes the first winner, if any, the current row, which btnIrParaRegraClick takes
  // unless another row has become current.
  m.First();
  m.EnableControls();
}

void TF_Parametros_Imposto_Entrada_QualRegra::btnIrParaRegraClick() {
  const Tax tax = static_cast<Tax>(pgImpostos->currentIndex());
  db::MemTable& m = Mem[Indice(tax)];
  // The table is empty before any explanation, or when no rule won or came close. Then the dialog
  // only informs and stays open.
  if (m.IsEmpty()) {
    ui::MessageInformation(Texto("Nenhuma regra selecionada."));
    return;
  }
  vImposto = tax;
  // The rule id is read from the table's current row, so the caller gets the row selected on the
  // open tab.
  vRegra = m.FieldByName("ID").AsInteger();
  ui::SetModalResult(this, ui::Result::Ok);
}
