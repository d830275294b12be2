#pragma once
// The accounting inconsistencies the database recorded when its on-line
// accounting refused an operation: a grid and a printed report. Created by
// the error window's accounting handler (installed at start-up) for one
// report only and released afterwards.
#include <QString>
#include <memory>
#include <string>

#include "framework/C_Form5.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

class QLabel;

namespace widgets {
class DBGrid;
class SpeedButton;
}  // namespace widgets

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  // Company and period lines of the report.
  std::string sEmpresaContabil;
  std::string sPeriodoContabil;

  db::Query Q_Inconsistencia;

  QWidget* ToolButton1 = nullptr;  // divider of the tool strip
  widgets::SpeedButton* B_Imprime = nullptr;
  widgets::SpeedButton* B_Visualizar = nullptr;
  widgets::DBGrid* cxGrid1 = nullptr;
  // Row count under the company column ("Total:,0").
  QLabel* lbl_TotalEmpresa = nullptr;

  report::Report Relatorio;

  void FormCreate() override;
  void FormShow() override;
  void B_ImprimeClick();
  void B_VisualizarClick();
  void RelatorioBeforePrint();

  // The text of the footer under the company column.
  QString TotalText() const;

 private:
  class Rows;

  void BuildReport();
  void UpdateFooter();

  std::unique_ptr<Rows> rows_;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

// Makes the error window show this window for an on-line accounting refusal.
void InstallAccountingRefusalHandler();
