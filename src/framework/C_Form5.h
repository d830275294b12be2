#pragma once
// TF_Single_Form5: the family window with an exit button, Esc to close and
// Enter moving to the next field.
//
// Handlers are virtual: a descendant that declares its own replaces the base
// one and may call TF_Single_Form5::X() first to keep the base behaviour.
//
// Creation: FormCreate runs once the whole window exists. The public
// constructor runs it; a descendant builds through the protected
// constructor with kDeferCreate and calls FormCreate() as the last step of
// its own constructor, so its own FormCreate is the one that runs:
//
//   TF_X::TF_X(QWidget* parent) : TF_Single_Form5(parent, kDeferCreate) {
//     ... components ...
//     FormCreate();
//   }
//
// Destruction: the destructor runs TF_Single_Form5::FormDestroy; a
// descendant that replaces FormDestroy calls its own from its destructor.
#include <QChar>
#include <QMenu>

#include "framework/C_Global_Form5.h"

class QAction;

namespace widgets {
class SpeedButton;
}

class TF_Single_Form5 : public TF_Global_Form5 {
 public:
  explicit TF_Single_Form5(QWidget* parent = nullptr);
  ~TF_Single_Form5() override;

  widgets::SpeedButton* B_Sair;
  QMenu* PopupMenu3;
  QAction* Sair1;  // class name "TMenuItem"

  virtual void FormCreate();
  virtual void FormShow();
  virtual void FormDestroy();
  // Every character key of the window before the focused control sees it
  // (Enter as '\r'); setting `Key` to QChar() swallows it.
  virtual void FormKeyPress(QChar& Key);
  virtual void B_SairClick();
  virtual void Sair1Click();

 protected:
  struct DeferCreate {};
  static constexpr DeferCreate kDeferCreate{};
  TF_Single_Form5(QWidget* parent, DeferCreate);

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
