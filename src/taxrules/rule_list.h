#pragma once
// A rule grid as a list on paper or in a spreadsheet: the rows the grid
// shows (its filter), in its order, with its visible columns grouped by
// its bands. The report is A4 landscape with the company, the filter and
// the order in its header; a band's columns stay together on one line and
// a rule takes as many lines as its bands need. The CSV is what a
// Brazilian spreadsheet opens as it is: UTF-8 with BOM, ";" between
// fields, decimal comma, dates dd/mm/yyyy.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/report/report.h"

namespace widgets {
class BandedGrid;
}

namespace taxrules {

// Columns listed: the grid's visible columns that have a caption (the
// selection tick has none), in the grid's order (by band, then as given).
std::vector<int> ColunasListadas(const widgets::BandedGrid& grid);

// A cell of a listed column as the list shows it: a drop-down's shown
// text, "Sim"/"Não" for a check box, numbers with a decimal comma.
QString TextoListado(const widgets::BandedGrid& grid, int display_row, int column);

// The same for many rows: each drop-down's list is read once into a map
// of its keys (a list of thousands of NCMs is not searched once a row).
class TextosListados {
 public:
  explicit TextosListados(const widgets::BandedGrid& grid);
  ~TextosListados();
  QString Texto(int display_row, int column) const;

 private:
  QString TextoDoValor(int display_row, int column) const;
  struct Listas;
  const widgets::BandedGrid& grid_;
  std::unique_ptr<Listas> listas_;
};

// The caption of a listed column, with its band when another listed
// column has the same caption ("Data (Criação)").
QString TituloColuna(const widgets::BandedGrid& grid, int column);

// The grid's order as words: the clicked headers ("Alíquota
// (decrescente), UF Origem"), or its own ranks ("padrão: Categoria, ...").
QString DescricaoOrdem(const widgets::BandedGrid& grid);

// The rows the grid shows as CSV (see above); fields with ";", quotes,
// line breaks or blanks at an end are quoted, a text that a spreadsheet
// would run as a formula gets a leading apostrophe.
QByteArray ListaCsv(const widgets::BandedGrid& grid);
// One field as written in the CSV (quoted when needed).
QByteArray CampoCsv(const QString& text, bool texto);

// The printed list of a grid. Build it once per print; the grid must
// outlive it and not change while it generates.
class ListaImpressa {
 public:
  // `linhas`: what a row is, in the plural ("regras").
  ListaImpressa(const widgets::BandedGrid& grid, const QString& titulo, const QString& empresa,
                const QString& linhas = QStringLiteral("regras"));
  ~ListaImpressa();
  report::Report& Relatorio() { return relatorio_; }
  // Rule lines a record takes (1 when every band fits one line).
  int LinhasPorRegra() const { return linhas_; }

 private:
  class Rows;
  std::unique_ptr<Rows> rows_;
  report::Report relatorio_;
  int linhas_ = 1;
};

}  // namespace taxrules
