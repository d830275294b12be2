#include "taxrules/comparison_rows.h"

#include <QPainter>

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
