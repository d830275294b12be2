#pragma once
// What the windows that show a comparison record side by side share: the
// rows of each tax (caption and plain field) and how a marked cell is drawn.
#include <QColor>
#include <functional>
#include <vector>

#include "platform/widgets/header_bar.h"
#include "platform/widgets/record_grid.h"
#include "taxrules/tax_table.h"

namespace taxrules {

struct LinhaComparacao {
  const char* caption;
  const char* field;
  const char* field_new = nullptr;  // the field + "_NEW" when null
  bool difal = false;               // the ICMS DIFAL method and rates
};

// Rows of `tax`, in order (the rule schema's review rows).
const std::vector<LinhaComparacao>& LinhasComparacao(Tax tax);

inline const QColor kLinhaImpar(244, 244, 244);

// The tab of `tax` inside `parent` (tsICMS, tsIPI or tsPISCOFINS): a header
// bar (cxHeader1, 2 or 3) with `sections` above the grid grd_<tax> with the
// tax's rows, whose cells `celulas` gives (no cells: the row is left out).
struct AbaComparacao {
  QWidget* ts;
  widgets::HeaderBar* header;
  widgets::RecordGrid* grid;
};
AbaComparacao CriaAbaComparacao(
    QWidget* parent, Tax tax, std::vector<widgets::HeaderBar::Section> sections, int row_header,
    int value_width,
    const std::function<std::vector<widgets::RecordGrid::Cell>(const LinhaComparacao&)>& celulas);

// Fills the cell pink, draws its text over it and frames it in red.
void DesenhaCelulaMarcada(const widgets::RecordGrid& grid, const widgets::RecordGrid::DrawCell& c);

}  // namespace taxrules
