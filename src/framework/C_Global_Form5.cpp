/*
 * Builds the base dialog of the family: a vertical layout with zero margins whose first item is
 * the tool strip. A separator panel goes into ToolBar1, and a trailing stretch keeps widgets
 * inserted after the strip packed at the top. The window starts at a fixed 398 by 210.
 */
#include "framework/C_Global_Form5.h"

#include "framework/form_support.h"
#include "platform/widgets/tool_strip.h"

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : ui::Guarded<QDialog>(parent) {
  setObjectName(QStringLiteral("F_Global_Form5"));
  setWindowTitle(QStringLiteral("<Inserir um Título>"));
  setAutoFillBackground(true);
  framework::SetClassicFont(this, Qt::white);
  client_layout_ = new QVBoxLayout(this);
  client_layout_->setContentsMargins(0, 0, 0, 0);
  client_layout_->setSpacing(0);
  const framework::ToolStrip strip = framework::BuildToolStrip(this, client_layout_);
  Panel_ToolBar = strip.Panel_ToolBar;
  Panel_TopToolBar = strip.Panel_TopToolBar;
  ToolBar1 = strip.ToolBar1;
  Bevel_Panel = strip.Bevel_Panel;
  Panel_Separator_1 = ToolBar1->AddPanel(QStringLiteral("Panel_Separator_1"), 1);
  client_layout_->addStretch(1);
  // Single fixed border.
  setFixedSize(398, 210);
}

TF_Global_Form5::~TF_Global_Form5() = default;
