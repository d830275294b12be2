#include "taxrules/comparison_rows.h"

#include <QPainter>
#include <QVBoxLayout>

namespace taxrules {

const std::vector<LinhaComparacao>& LinhasComparacao(Tax tax) {
  static const std::vector<LinhaComparacao> icms = {
      {"Código Regra", "ID_PARAMETRO_IMP_ENT_ICMS"},
      {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
      {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"},
      {"UF Origem", "UF_ORIGEM"},
      {"UF Destino", "UF_DESTINO"},
      {"NCM", "CODIGO_NCM"},
      {"Natureza", "DESCRICAO_NATUREZA"},
      {"Enquadramento", "DESCRICAO_ENQUADRAMENTO"},
      {"Data Inicial", "DATA_INICIAL"},
      {"Data Final", "DATA_FINAL"},
      {"CFOP", "CODIGO_NATUREZA_OPERACAO"},
      {"CST", "CODIGO_SITUACAO_TRIBUTARIA"},
      {"Alíquota", "ALIQUOTA"},
      {"Redução", "ALIQUOTA_REDUCAO"},
      {"ST Interna", "PERC_ST_INTERNO"},
      {"ST MVA", "PERC_ST_MVA"},
      {"ST Redução", "PERC_ST_REDUCAO"},
      {"Alíquota Diferimento", "ALIQUOTA_DIFERIMENTO"},
      {"Alíquota Origem", "ALIQUOTA_ORIGEM", nullptr, true},
      {"Alíq. ICMS Interno", "ALIQUOTA_ICMS_INTERNO", nullptr, true},
      {"Diferencial Alíquota", "ALIQUOTA_DIFERENCIAL"},
      {"Forma Cálculo", "DESCRICAO_DIFAL_FORMA_CALCULO", "DESCRICAO_DIFAL_FORMA_CALC_NEW", true}};
  static const std::vector<LinhaComparacao> ipi = {
      {"Código Regra", "ID_PARAMETRO_IMP_ENT_IPI"},
      {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
      {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"},
      {"NCM", "CODIGO_NCM"},
      {"Fornecedor", "ID_ENTIDADE"},
      {"CNPJ", "CGC"},
      {"Razão Social", "RAZAO_SOCIAL"},
      {"Data Inicial", "DATA_INICIAL"},
      {"Data Final", "DATA_FINAL"},
      {"CST", "CODIGO_SITUACAO_TRIBUTARIA"},
      {"Alíquota", "ALIQUOTA"}};
  static const std::vector<LinhaComparacao> pis = {
      {"Código Regra", "ID_PARAMETRO_IMP_ENT_PISCOFINS"},
      {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
      {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"},
      {"NCM", "CODIGO_NCM"},
      {"Fornecedor", "ID_ENTIDADE"},
      {"CNPJ", "CGC"},
      {"Razão Social", "RAZAO_SOCIAL"},
      {"Enquadramento", "DESCRICAO_ENQUADRAMENTO"},
      {"Data Inicial", "DATA_INICIAL"},
      {"Data Final", "DATA_FINAL"},
      {"Base de Crédito", "CODIGO_BASE_CREDITO"},
      {"Tipo de Crédito", "CODIGO_TIPO_CREDITO"},
      {"CST", "CODIGO_SITUACAO_TRIBUTARIA"},
      {"Alíquota PIS", "ALIQUOTA_PIS"},
      {"Alíquota COFINS", "ALIQUOTA_COFINS"},
      {"Crédito Presumido", "CREDITO_PRESUMIDO"}};
  switch (tax) {
    case Tax::ICMS: return icms;
    case Tax::IPI: return ipi;
    case Tax::PISCOFINS: break;
  }
  return pis;
}

AbaComparacao CriaAbaComparacao(
    QWidget* parent, Tax tax, std::vector<widgets::HeaderBar::Section> sections, int row_header,
    int value_width,
    const std::function<std::vector<widgets::RecordGrid::Cell>(const LinhaComparacao&)>& celulas) {
  static const char* const tabs[] = {"tsICMS", "tsIPI", "tsPISCOFINS"};
  static const char* const headers[] = {"cxHeader1", "cxHeader2", "cxHeader3"};
  const auto i = static_cast<std::size_t>(tax);
  AbaComparacao aba{};
  aba.ts = new QWidget(parent);
  aba.ts->setObjectName(tabs[i]);
  auto* column = new QVBoxLayout(aba.ts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  aba.header = new widgets::HeaderBar(aba.ts, headers[i]);
  aba.header->SetSections(std::move(sections));
  column->addWidget(aba.header);
  aba.grid = new widgets::RecordGrid(aba.ts, Named("grd_", tax));
  aba.grid->SetRowHeaderWidth(row_header);
  aba.grid->SetValueWidth(value_width);
  aba.grid->SetOddRecordColor(kLinhaImpar);
  std::vector<widgets::RecordGrid::Row> rows;
  for (const LinhaComparacao& l : LinhasComparacao(tax)) {
    std::vector<widgets::RecordGrid::Cell> cells = celulas(l);
    if (!cells.empty()) rows.push_back({QString::fromUtf8(l.caption), std::move(cells)});
  }
  aba.grid->SetRows(std::move(rows));
  column->addWidget(aba.grid, 1);
  return aba;
}

void DesenhaCelulaMarcada(const widgets::RecordGrid& grid, const widgets::RecordGrid::DrawCell& c) {
  static const QColor marca(255, 179, 179);  // colour value 11777023
  static const QColor moldura(255, 0, 0);    // colour value 255
  QPainter& p = *c.painter;
  p.fillRect(c.bounds, marca);
  p.setPen(grid.palette().color(QPalette::Text));
  p.drawText(c.text_rect, Qt::AlignLeft | Qt::AlignVCenter,
             grid.fontMetrics().elidedText(c.text, Qt::ElideRight, c.text_rect.width()));
  p.setPen(QPen(moldura, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(c.bounds.adjusted(0, 0, -1, -1));
}

}  // namespace taxrules
