#pragma once
// The printed rule list of one tax tab: its preview, with printing, a PDF
// file and the CSV export of the same rows. The list is laid out before
// the window opens, with a progress bar the user can cancel.
#include <QString>
#include <memory>

#include "platform/report/preview.h"

class QLineEdit;
class QPushButton;

namespace widgets {
class BandedGrid;
}
namespace taxrules {
class ListaImpressa;
}

class TF_Parametros_Imposto_Entrada_Impressao : public report::PreviewDialog {
 public:
  // Lays out the grid's list; nullptr when the user cancelled. A long list
  // is previewed a page at a time, laid out whole only to be printed.
  static std::unique_ptr<TF_Parametros_Imposto_Entrada_Impressao> Cria(
      QWidget* parent, const widgets::BandedGrid& grid, const QString& titulo,
      const QString& empresa, const QString& arquivo, const QString& linhas = QStringLiteral("regras"));
  ~TF_Parametros_Imposto_Entrada_Impressao() override;
  // The session's company as stored (accents and case as written), for the
  // header of a list.
  static QString Empresa();

  QLineEdit* edArquivo;
  QPushButton *btnImprimir, *btnSalvarPdf, *btnExportarCsv, *btnFechar;

  void btnImprimirClick();
  void btnSalvarPdfClick();
  void btnExportarCsvClick();
  // The whole list laid out (at the first call, with a progress bar);
  // nullptr when the user cancelled.
  std::shared_ptr<const report::Document> Completo();

 private:
  TF_Parametros_Imposto_Entrada_Impressao(QWidget* parent, const widgets::BandedGrid& grid,
                                          std::unique_ptr<taxrules::ListaImpressa> lista,
                                          std::shared_ptr<const report::Document> documento,
                                          PageSource paginas, int total,
                                          const QString& arquivo, const QString& linhas);
  // The file name typed, with `extensao` in place of whatever it ended in.
  QString Arquivo(const char* extensao) const;

  const widgets::BandedGrid& grid_;
  std::unique_ptr<taxrules::ListaImpressa> lista_;
  QString linhas_;
  std::shared_ptr<const report::Document> completo_;
};
