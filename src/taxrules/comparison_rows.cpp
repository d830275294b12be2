/*
 * Builds, for each tax, the rows that comparison windows show, from the rule schema's review
 * columns. The rows are cached once per tax and indexed by the tax's value. CriaAbaComparacao
 * stacks a header bar over a RecordGrid and fills the grid with those rows, using cells from the
 * caller's callback. DesenhaCelulaMarcada paints a highlighted cell.
 */
#include "taxrules/comparison_rows.h"

#include <QPainter>
#include <QVBoxLayout>

#include "taxrules/rule_schema.h"

namespace taxrules {

namespace {

std::vector<LinhaComparacao> Linhas(Tax tax) {
  std::vector<LinhaComparacao> out;
  for (const RuleColumn* c : ReviewColumns(tax))
    out.push_back({c->caption, c->name, c->review_new, c->difal});
  return out;
}

}  // namespace

const std::vector<LinhaComparacao>& LinhasComparacao(Tax tax) {
  // Built at the first call. The array order ICMS, IPI, PISCOFINS has to follow Tax's values,
  // because the array is indexed by them.
  static const std::vector<LinhaComparacao> linhas[] = {Linhas(Tax::ICMS), Linhas(Tax::IPI),
                                                        Linhas(Tax::PISCOFINS)};
  return linhas[static_cast<int>(tax)];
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
    // A callback that returns no cells hides that row for this tab.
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
  // Text wider than the cell is cut with an ellipsis to fit text_rect.
  p.drawText(c.text_rect, Qt::AlignLeft | Qt::AlignVCenter,
             grid.fontMetrics().elidedText(c.text, Qt::ElideRight, c.text_rect.width()));
  p.setPen(QPen(moldura, 1));
  p.setBrush(Qt::NoBrush);
  // The bounds are shrunk by one pixel so the frame's right and bottom edges fall inside the cell.
  p.drawRect(c.bounds.adjusted(0, 0, -1, -1));
}

}  // namespace taxrules
