/*
 * Turns what a banded grid shows into a CSV byte array or a printed report. Both outputs list the
 * same columns in the same order, from ColunasListadas, and use the same cell texts, from
 * TextoListado. TextosListados sits in front of TextoListado for whole runs of rows. It caches
 * repeated numbers and reads each drop-down's list once. ListaCsv writes the grid's visible rows
 * through CampoCsv, which quotes and guards each field. ListaImpressa lays out the report once,
 * when it is built. Its row source reads cells through its own TextosListados. The filter, order
 * and row count in its header are read from the grid only when the report prints.
 */
#include "taxrules/rule_list.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/report/document.h"
#include "platform/widgets/banded_grid.h"

namespace taxrules {

using widgets::BandedGrid;
using widgets::BandedModel;
using widgets::EditorKind;
using widgets::GridColumn;

namespace {

// A cell counts as numeric only when the value holds an integer or a real and the column's editor
// is not a date, date-time, drop-down or check box. Drop-downs show list text, and dates and check
// boxes have their own texts.
bool NumericCell(const db::Variant& v, const GridColumn& col) {
  return (v.integer() != nullptr || v.real() != nullptr) && col.editor != EditorKind::Date &&
         col.editor != EditorKind::DateTime && col.editor != EditorKind::DropDown &&
         col.editor != EditorKind::CheckBox;
}

// Text columns get the formula guard in the CSV; numbers and dates do not.
bool TextColumn(const BandedGrid& grid, int column) {
  // Number, date, date-time and check-box editors are never text. A drop-down always is. Any other
  // column is text unless it is bound to a numeric dataset field.
  const GridColumn& col = grid.Column(column);
  switch (col.editor) {
    case EditorKind::Number:
    case EditorKind::Date:
    case EditorKind::DateTime:
    case EditorKind::CheckBox:
      return false;
    default:
      break;
  }
  const BandedModel& m = *grid.Model();
  const int f = m.FieldIndex(column);
  return col.editor == EditorKind::DropDown || f < 0 || m.Dataset() == nullptr ||
         !m.Dataset()->Fields(f).IsNumeric();
}

}  // namespace

// The number of bands is at least 1, so a grid without bands still lists its columns. A column's
// band is clamped into range: band -1 counts as band 0, and a band past the end counts as the last
// one. The result is every qualifying column of band 0 by column index, then band 1, and so on.
std::vector<int> ColunasListadas(const BandedGrid& grid) {
  std::vector<int> out;
  const int bands = std::max<int>(1, static_cast<int>(grid.Bands().size()));
  for (int band = 0; band < bands; ++band) {
    for (int c = 0; c < grid.ColumnCount(); ++c) {
      const GridColumn& col = grid.Column(c);
      const int b = std::clamp(col.band, 0, bands - 1);
      if (b == band && col.visible && !col.caption.isEmpty()) out.push_back(c);
    }
  }
  return out;
}

// A null check box reads "Não", while other null cells are empty. Numbers use the column's display
// format, or else the field's. Without a mask, an integer prints plainly and a real prints with up
// to 15 significant digits and a comma, so 1234.5 becomes "1234,5". Anything else uses the model's
// own cell text.
QString TextoListado(const BandedGrid& grid, int display_row, int column) {
  const BandedModel& m = *grid.Model();
  const GridColumn& col = m.Column(column);
  const db::Variant v = m.CellValue(display_row, column);
  if (col.editor == EditorKind::CheckBox)
    return !v.IsNull() && v.AsBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não");
  if (v.IsNull()) return {};
  if (col.editor == EditorKind::DropDown)
    return m.data(m.index(display_row, column), Qt::DisplayRole).toString();
  if (NumericCell(v, col)) {
    std::string mask = col.display_format;
    const int f = m.FieldIndex(column);
    if (mask.empty() && f >= 0) mask = m.Dataset()->Fields(f).DisplayFormat();
    if (!mask.empty()) return QString::fromStdString(db::FormatNumberMask(v.AsFloat(), mask));
    if (const std::int64_t* i = v.integer()) return QString::number(*i);
    return QString::number(*v.real(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
  }
  return m.CellText(display_row, column);
}

namespace {

// A list key as text, numbers by value (2 and 2.0 are one key).
QString ChaveLista(const db::Variant& v) {
  // Numbers are keyed through their float value with 17 significant digits, so an integer 2 and a
  // real 2.0 both give "2". This lets a grid value and a list key of different numeric types meet.
  if (v.integer() != nullptr || v.real() != nullptr) return QString::number(v.AsFloat(), 'g', 17);
  return QString::fromStdString(v.AsString());
}

}  // namespace

// Per-column caches that are kept as long as the TextosListados lives. por_coluna maps a
// drop-down's list key to its shown text.
struct TextosListados::Listas {
  std::unordered_map<int, QHash<QString, QString>> por_coluna;
  // A number's text per column and value: a list repeats its rates, codes and dates on
  // most rows, and formatting each again cost most of a CSV's time.
  struct Numeros {
    std::unordered_map<std::int64_t, QString> inteiros;
    // A double's bit pattern is the key, so -0 and 0 are separate entries.
    std::unordered_map<std::uint64_t, QString> reais;  // by bits: -0 and 0 may read apart
    std::unordered_map<std::uint64_t, QString> datas;
  };
  std::unordered_map<int, Numeros> numeros;
};

TextosListados::TextosListados(const BandedGrid& grid) : grid_(grid), listas_(std::make_unique<Listas>()) {}

TextosListados::~TextosListados() = default;

// Integers, reals and dates are cached per column and per value. A value seen before skips
// formatting. Each of the three maps stops growing at kMaxNumeros entries, after which new values
// are formatted on every call. Other values, such as strings, are never cached.
QString TextosListados::Texto(int display_row, int column) const {
  // Bounds the memory of columns whose every value differs (ids, stamps).
  constexpr std::size_t kMaxNumeros = 20000;
  const db::Variant v = grid_.Model()->CellValue(display_row, column);
  if (const std::int64_t* i = v.integer()) {
    auto& cache = listas_->numeros[column].inteiros;
    const auto found = cache.find(*i);
    if (found != cache.end()) return found->second;
    QString text = TextoDoValor(display_row, column);
    if (cache.size() < kMaxNumeros) cache.emplace(*i, text);
    return text;
  }
  if (const double* r = v.real()) {
    auto& cache = listas_->numeros[column].reais;
    const auto bits = std::bit_cast<std::uint64_t>(*r);
    const auto found = cache.find(bits);
    if (found != cache.end()) return found->second;
    QString text = TextoDoValor(display_row, column);
    if (cache.size() < kMaxNumeros) cache.emplace(bits, text);
    return text;
  }
  if (const db::DateTime* d = v.date()) {
    auto& cache = listas_->numeros[column].datas;
    // A date is keyed by the bits of its day count, so two times on different days never share an
    // entry.
    const auto bits = std::bit_cast<std::uint64_t>(d->days);
    const auto found = cache.find(bits);
    if (found != cache.end()) return found->second;
    QString text = TextoDoValor(display_row, column);
    if (cache.size() < kMaxNumeros) cache.emplace(bits, text);
    return text;
  }
  return TextoDoValor(display_row, column);
}

// Only drop-downs with an active list and at least one list column use the map. Every other column
// goes straight to TextoListado. The map is built on the first call for a column. If the key field
// or the shown field is missing, the map stays empty and every lookup falls back to TextoListado.
QString TextosListados::TextoDoValor(int display_row, int column) const {
  const GridColumn& col = grid_.Column(column);
  if (col.editor != EditorKind::DropDown || col.list == nullptr || !col.list->Active() ||
      col.list_columns.empty())
    return TextoListado(grid_, display_row, column);
  auto it = listas_->por_coluna.find(column);
  if (it == listas_->por_coluna.end()) {
    QHash<QString, QString> mapa;
    const db::Field* key = col.list->FindField(col.list_key);
    const db::Field* shown = col.list->FindField(col.list_columns.front().field);
    if (key != nullptr && shown != nullptr) {
      // The first row of a key wins, as the grid's own search finds it.
      for (int r = col.list->RecordCount() - 1; r >= 0; --r)
        mapa.insert(ChaveLista(col.list->CellValue(r, key->Index())),
                    QString::fromStdString(col.list->CellText(r, shown->Index())));
    }
    it = listas_->por_coluna.emplace(column, std::move(mapa)).first;
  }
  const db::Variant v = grid_.Model()->CellValue(display_row, column);
  if (v.IsNull()) return {};
  const auto found = it->second.constFind(ChaveLista(v));
  // A key that is not in the list falls back to the grid's own text for the cell.
  return found != it->second.cend() ? *found : TextoListado(grid_, display_row, column);
}

// Counts the listed columns whose caption equals this one, itself included. Two "Data" columns in
// bands "Criação" and "Alteração" read "Data (Criação)" and "Data (Alteração)". A column with no
// band caption, or a band out of range, keeps its bare caption even when duplicated.
QString TituloColuna(const BandedGrid& grid, int column) {
  const GridColumn& col = grid.Column(column);
  int same = 0;
  for (int c : ColunasListadas(grid))
    if (grid.Column(c).caption == col.caption) ++same;
  if (same < 2) return col.caption;
  const auto& bands = grid.Bands();
  const QString band = col.band >= 0 && col.band < static_cast<int>(bands.size())
                           ? bands[static_cast<std::size_t>(col.band)].caption
                           : QString();
  return band.isEmpty() ? col.caption : QStringLiteral("%1 (%2)").arg(col.caption, band);
}

// The user's clicked sort keys take precedence and are joined in click order. Otherwise the
// columns with a positive sort rank are listed by ascending rank. When two columns share a rank,
// only the lower column index is kept. With no ranked column the result reads "padrão ()".
QString DescricaoOrdem(const BandedGrid& grid) {
  QStringList keys;
  const auto& user = grid.Model()->UserSort();
  for (const auto& key : user) {
    const QString caption = TituloColuna(grid, key.column);
    keys << (key.descending ? QStringLiteral("%1 (decrescente)").arg(caption) : caption);
  }
  if (!keys.isEmpty()) return keys.join(QStringLiteral(", "));
  std::map<int, int> ranks;  // rank -> column
  for (int c = 0; c < grid.ColumnCount(); ++c)
    if (grid.Column(c).sort_rank > 0) ranks.emplace(grid.Column(c).sort_rank, c);
  for (const auto& [rank, c] : ranks) keys << TituloColuna(grid, c);
  return QStringLiteral("padrão (%1)").arg(keys.join(QStringLiteral(", ")));
}

// Only text fields are guarded. A text starting with "=", "+", "-", "@", a tab or a carriage
// return gets a leading apostrophe.
QByteArray CampoCsv(const QString& text, bool texto) {
  // A spreadsheet would run these as formulas.
  const bool guard = texto && !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
  // Blanks at an end would be lost on reading (a guarded field starts with the quote mark).
  bool quote = !text.isEmpty() && ((!guard && text.front().isSpace()) || text.back().isSpace());
  // The scan stops at the first ";", double quote or line break, since one of them is enough to
  // quote the field.
  for (qsizetype i = 0; !quote && i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    quote = c == u';' || c == u'"' || c == u'\n' || c == u'\r';
  }
  if (!guard && !quote) return text.toUtf8();
  QString t = text;
  if (guard) t.prepend(QLatin1Char('\''));
  if (quote) {
    // Inner quotes are doubled before wrapping, so a"b becomes "a""b". A guarded field that also
    // needs quotes reads "'=x;y".
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    t = QLatin1Char('"') + t + QLatin1Char('"');
  }
  return t.toUtf8();
}

// The texto and numero flags are computed once per listed column. numero covers the non-text
// columns that are neither dates nor check boxes, and only those lose their thousands separator
// dots.
QByteArray ListaCsv(const BandedGrid& grid) {
  const std::vector<int> cols = ColunasListadas(grid);
  std::vector<bool> texto, numero;
  for (int c : cols) {
    texto.push_back(TextColumn(grid, c));
    const EditorKind e = grid.Column(c).editor;
    numero.push_back(!texto.back() && e != EditorKind::Date && e != EditorKind::DateTime &&
                     e != EditorKind::CheckBox);
  }
  // The output begins with the byte order mark, then the caption line, then one line per visible
  // row, each ending in CR LF.
  QByteArray out("\xEF\xBB\xBF");
  const auto line = [&](const auto& field) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (i > 0) out += ';';
      out += field(i);
    }
    out += "\r\n";
  };
  // Captions are always treated as text, so a caption starting with "-" is guarded too.
  line([&](std::size_t i) { return CampoCsv(TituloColuna(grid, cols[i]), true); });
  // One TextosListados serves the whole export, so each drop-down list is read once and repeated
  // numbers are formatted once.
  const TextosListados textos(grid);
  for (int row = 0, n = grid.ViewRowCount(); row < n; ++row) {
    line([&](std::size_t i) {
      const int c = cols[i];
      QString text = textos.Texto(row, c);
      // Numbers without the thousands' dots: spreadsheets read "1234,5".
      if (numero[i]) text.remove(QLatin1Char('.'));
      return CampoCsv(text, texto[i]);
    });
  }
  return out;
}

// ---- the printed list -----------------------------------------------------------

class ListaImpressa::Rows : public report::RowSource {
 public:
  explicit Rows(const BandedGrid& grid) : grid_(grid), textos_(grid) {}
  int rowCount() const override { return grid_.ViewRowCount(); }
  // The report names each detail field with the grid column's number, so the column text is parsed
  // back into that number here.
  QString value(int row, const QString& column) const override { return textos_.Texto(row, column.toInt()); }

 private:
  const BandedGrid& grid_;
  TextosListados textos_;
};

namespace {

// A4 landscape in millimetres: the body is 297 − 2·8 = 281 mm wide.
constexpr double kPaperWidth = 297.0, kPaperHeight = 210.0, kMargin = 8.0;
constexpr double kBody = kPaperWidth - 2 * kMargin;
constexpr double kMmPerPixel = 0.19;  // grid pixels to millimetres at the list's 7 points
constexpr double kColumnGap = 1.5, kBandGap = 3.0;
constexpr double kLine = 3.4;        // one detail line
constexpr double kHeaderLine = 7.5;  // band captions over column captions

struct Cell {
  int column;
  int line;
  double left, width;
};
struct Span {
  QString caption;
  int line;
  double left, width;
};

}  // namespace

ListaImpressa::ListaImpressa(const BandedGrid& grid, const QString& titulo, const QString& empresa,
                             const QString& linhas)
    : rows_(std::make_unique<Rows>(grid)) {
  using report::Align;
  const report::Font title{"Arial", 14, true};
  const report::Font info{"Arial", 9, false, true};
  const report::Font band{"Arial", 7, true};
  const report::Font small{"Arial", 7};
  const report::Font footer{"Arial", 8};

  relatorio_.setDocumentName(titulo);
  report::PageSetup& page = relatorio_.pageSetup();
  page.paperWidth = kPaperWidth;
  page.paperHeight = kPaperHeight;
  page.margins = {kMargin, kMargin, kMargin, kMargin};

  // Columns laid out band by band; a band goes on to the next line when
  // the rest of this one cannot hold it whole.
  std::vector<Cell> cells;
  std::vector<Span> spans;
  int line = 0;
  double x = 0;
  const std::vector<int> cols = ColunasListadas(grid);
  // The outer loop does not advance i. The inner loop consumes each run of consecutive listed
  // columns that share the same raw band value.
  for (std::size_t i = 0; i < cols.size();) {
    const int b = grid.Column(cols[i]).band;
    std::vector<std::pair<int, double>> group;
    for (; i < cols.size() && grid.Column(cols[i]).band == b; ++i) {
      const GridColumn& col = grid.Column(cols[i]);
      // A column is as wide as its grid width converted to millimetres, or as its caption plus 1
      // mm if that is wider. A 100-pixel column is 19 mm. Date columns are widened to fit a full
      // date, and no column exceeds the body width.
      double w = std::max(col.width * kMmPerPixel, report::textWidth(TituloColuna(grid, cols[i]), small) + 1);
      if (col.editor == EditorKind::Date) w = std::max(w, report::textWidth("00/00/0000", small) + 1);
      if (col.editor == EditorKind::DateTime)
        w = std::max(w, report::textWidth("00/00/0000 00:00", small) + 1);
      group.emplace_back(cols[i], std::min(w, kBody));
    }
    // The group width is the sum of its columns plus the gaps between them. Widths of 50 and 30
    // give 50 + 1.5 + 30 = 81.5.
    double width = -kColumnGap;
    for (const auto& [c, w] : group) width += w + kColumnGap;
    // A band that does not fit in the rest of the line starts a new line, unless it is already at
    // the line's start. At x = 210, a band of 81.5 reaches 291.5, which is past 281, so it wraps.
    if (x > 0 && x + width > kBody) ++line, x = 0;
    const QString caption =
        b >= 0 && b < static_cast<int>(grid.Bands().size()) ? grid.Bands()[static_cast<std::size_t>(b)].caption : QString();
    double start = x;
    for (const auto& [c, w] : group) {
      // Only a band wider than a whole line is split. Its caption spans are drawn separately on
      // each line it occupies.
      if (x > start && x + w > kBody) {  // a band wider than the page: split it
        spans.push_back({caption, line, start, x - kColumnGap - start});
        ++line, x = 0, start = 0;
      }
      cells.push_back({c, line, x, w});
      x += w + kColumnGap;
    }
    spans.push_back({caption, line, start, x - kColumnGap - start});
    // x already includes a trailing column gap of 1.5. Adding the difference makes the gap between
    // bands 3 mm.
    x += kBandGap - kColumnGap;
  }
  linhas_ = line + 1;

  report::Band& h = relatorio_.pageHeader();
  h.addLabel(titulo, {0, 0, kBody}, title, Align::Right);
  h.addLabel("Empresa:", {0, 8, 18}, info);
  h.addLabel(empresa, {18, 8, kBody - 18}, info);
  h.addLabel("Filtro:", {0, 12.5, 18}, info);
  // The labels named here are left blank and filled by BeforePrint under these names.
  h.addLabel("", {18, 12.5, kBody - 18}, info).name = "lbFiltro";
  h.addLabel("Ordem:", {0, 17, 18}, info);
  h.addLabel("", {18, 17, kBody - 18}, info).name = "lbOrdem";
  // The row word is capitalised, so "regras" becomes "Regras:".
  h.addLabel(linhas.left(1).toUpper() + linhas.mid(1) + ":", {0, 21.5, 18}, info);
  h.addLabel("", {18, 21.5, kBody - 18}, info).name = "lbRegras";
  h.addRule({0, 26.5, kBody});
  const double top = 27.5;
  for (const Span& s : spans) {
    const double y = top + s.line * kHeaderLine;
    // Spans with no caption, or with no width, leave no label and no rule, but their line still
    // counts toward linhas_.
    if (s.caption.isEmpty() || s.width <= 0) continue;
    h.addLabel(s.caption, {s.left, y, s.width}, band, Align::Center);
    h.addRule({s.left, y + 3.3, s.width}, 0.1);
  }
  for (const Cell& c : cells) {
    const GridColumn& col = grid.Column(c.column);
    const Align align = col.editor == EditorKind::Number ? Align::Right : Align::Left;
    h.addLabel(TituloColuna(grid, c.column), {c.left, top + c.line * kHeaderLine + 3.8, c.width}, small, align);
  }
  // The column headers end below the last layout line. With one line, bottom = 27.5 + 7.5 + 0.3 =
  // 35.3 and the header is 36.1 mm high.
  const double bottom = top + linhas_ * kHeaderLine + 0.3;
  h.addRule({0, bottom, kBody});
  h.setHeight(bottom + 0.8);

  report::Band& d = relatorio_.detail();
  for (const Cell& c : cells) {
    const GridColumn& col = grid.Column(c.column);
    const int f = grid.Model()->FieldIndex(c.column);
    // Detail cells are right-aligned for number editors and for numeric fields that are not
    // drop-downs, check boxes or button-text columns. Header captions are right-aligned only for
    // number editors.
    const bool right = col.editor == EditorKind::Number ||
                       (col.editor != EditorKind::DropDown && col.editor != EditorKind::CheckBox &&
                        f >= 0 && grid.Dataset() != nullptr && grid.Dataset()->Fields(f).IsNumeric() &&
                        col.editor != EditorKind::ButtonText);
    d.addField(QString::number(c.column), {c.left, c.line * kLine + 0.4, c.width}, small,
               right ? Align::Right : Align::Left);
  }
  // One line gives 3.4 + 0.4 = 3.8 mm. Two lines give 6.8 + 0.8 = 7.6 mm, leaving room for the
  // hairline 0.3 mm above the bottom.
  d.setHeight(linhas_ * kLine + (linhas_ > 1 ? 0.8 : 0.4));
  // Several lines a rule: a hairline between rules keeps them apart.
  if (linhas_ > 1) d.addRule({0, d.height() - 0.3, kBody}, 0.05);

  report::Band& f = relatorio_.pageFooter();
  f.setHeight(6);
  f.addRule({0, 0.5, kBody});
  f.addLabel("Kovra - Sistemas Corporativos - RB", {0, 1.5, 80}, footer);
  f.addLabel(QString::fromUtf8("Emissão:"), {170, 1.5, 14}, footer);
  f.addVariable(report::Variable::PrintDate, {184, 1.5, 22}, footer);
  f.addLabel(QString::fromUtf8("Página"), {kBody - 42, 1.5, 11}, footer);
  f.addVariable(report::Variable::PageNumber, {kBody - 31, 1.5, 12}, footer, Align::Right);
  f.addLabel("de", {kBody - 17.5, 1.5, 5}, footer);
  f.addVariable(report::Variable::PageCount, {kBody - 12, 1.5, 12}, footer, Align::Right);

  relatorio_.setRowSource(rows_.get());
  // Read when the list is generated: what the grid shows then.
  relatorio_.BeforePrint = [this, &grid, linhas] {
    const QString filtro = grid.FilterText();
    relatorio_.setCaption("lbFiltro", filtro.isEmpty() ? QStringLiteral("nenhum") : filtro);
    relatorio_.setCaption("lbOrdem", DescricaoOrdem(grid));
    relatorio_.setCaption("lbRegras", QStringLiteral("%1 de %2 %3")
                                          .arg(grid.ViewRowCount())
                                          .arg(grid.Model()->TotalCount())
                                          .arg(linhas));
  };
}

// The row source is cleared before the members are destroyed, so the report never points at rows_
// while it is being torn down.
ListaImpressa::~ListaImpressa() { relatorio_.setRowSource(nullptr); }

}  // namespace taxrules
