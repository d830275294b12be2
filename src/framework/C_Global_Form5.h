#pragma once
// TF_Global_Form5: the layout of the window family, a window with the
// white tool strip at the top. Descendants add their tool bar buttons to
// ToolBar1 and their controls to ClientLayout() below the strip.
#include <QDialog>
#include <QVBoxLayout>

#include "platform/ui/application.h"

namespace widgets {
class Bevel;
class Panel;
class ToolBar;
}  // namespace widgets

class TF_Global_Form5 : public ui::Guarded<QDialog> {
 public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);
  ~TF_Global_Form5() override;

  widgets::Panel* Panel_ToolBar;
  widgets::Panel* Panel_TopToolBar;
  widgets::ToolBar* ToolBar1;
  widgets::Bevel* Bevel_Panel;
  widgets::Panel* Panel_Separator_1;

  // The window's vertical layout; the tool strip is its first item.
  QVBoxLayout* ClientLayout() const { return client_layout_; }

 private:
  QVBoxLayout* client_layout_;
};
