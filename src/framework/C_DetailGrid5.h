#pragma once
// TF_DetailGrid5: the framework window from which record-editing windows
// derive. Tool strip with New, Save and Exit, their shortcuts and texts in
// three languages, Enter-as-Tab, and a small record-editing protocol over a
// cached-update query (MainTable): insert, edit, delete or only view one
// record, save in a transaction with a commit hook, ask before losing
// changes, and a read-only mode that disables the window's controls and
// later restores them.
//
// Class names: read-only mode compares the classic class names of the
// window's components ("TSpeedButton", "TMenuItem", "TDBGrid"), read from
// the dynamic property "vclClass" (widgets::ClassName, see
// platform/widgets/vcl_class.h). widgets::SpeedButton and widgets::DBGrid
// set it themselves; a QAction standing for a menu item gets it with
// widgets::SetClassName(action, "TMenuItem").
//
// Handlers are virtual: a descendant replaces one by overriding it and may
// call the base version first. The show handler is the replaceable slot
// OnShow (it calls FormShow unless replaced or held by read-only mode).
//
// Creation: as with TF_Single_Form5, the public constructor runs
// FormCreate; a descendant uses the protected constructor with
// kDeferCreate, builds its components, sets ActiveControl (the control
// focused on show) and calls FormCreate() last.
//
// Exit handlers (a control's OnExit) are kept by the window: SetOnExit.
// They run when the focus leaves the control for another control of the
// window, and once from ExecutaOnExit.
#include <QChar>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "platform/ui/language.h"

class QAction;

namespace db {
class Query;
}
namespace widgets {
class Bevel;
class DBGrid;
class Panel;
class SpeedButton;
class ToolBar;
}  // namespace widgets

using TNotifyEvent = std::function<void()>;
using TExitEvent = std::function<void(QWidget* Sender)>;
using TKeyEvent = std::function<void(QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

struct TSavedObject {
  QPointer<QObject> SavedObject;
  QString SavedClass;
  bool Enabled = false;
  bool ReadOnly = false;
  TNotifyEvent OnShow;
  TExitEvent OnEnter;
  TExitEvent OnExit;
  TKeyEvent OnKeyDown;
};

// Entry 0 holds the window's show handler; entries 1 to 512 hold controls.
inline constexpr int kMaxSavedObjects = 512;

// What a close handler decides.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TF_DetailGrid5 : public ui::Guarded<QDialog> {
 public:
  explicit TF_DetailGrid5(QWidget* parent = nullptr);
  ~TF_DetailGrid5() override;

  // Components.
  widgets::Panel* Panel_ToolBar;
  widgets::Panel* Panel_TopToolBar;
  widgets::ToolBar* ToolBar1;
  QWidget* Template_Separator1;
  widgets::SpeedButton* B_Novo;
  widgets::SpeedButton* B_Grava;
  QWidget* Template_Separator2;
  widgets::SpeedButton* B_Sair;
  widgets::Bevel* Bevel_Panel;
  QMenu* PopupMenu1;
  QAction* Novo1;
  QAction* Grava1;
  QAction* N1;
  QAction* Sair1;
  // For descendants' grids; its shortcuts work once added to a widget.
  QMenu* PopupMenu2;
  QAction* Adiciona1;
  QAction* Modifica1;
  QAction* Exclui1;
  ui::Translator siLang_F_DetailGrid5{this, QStringLiteral("siLang_F_DetailGrid5")};

  // Fields.
  QString LogKovra;
  // Empty when nothing is saved.
  std::vector<TSavedObject> SavedObjects;
  std::int32_t SavedObjectsCount() const { return static_cast<std::int32_t>(SavedObjects.size()); }
  bool SaveObjectsNow = false;
  db::Query* MainTable = nullptr;
  ui::Result ButtonResult = ui::Result::None;
  QPointer<QWidget> FirstTabField;
  std::function<void(bool Deleting)> OnCommit = [](bool) {};
  TNotifyEvent OnCancel = [] {};
  bool NO_Insert = false;
  bool NO_Update = false;
  bool NO_Delete = false;

  // The window's show handler (FormShow unless replaced).
  TNotifyEvent OnShow;
  // The control focused on show, as the layout marks it (set before
  // FormCreate runs).
  QPointer<QWidget> ActiveControl;

  // The window's vertical layout; the tool strip is its first item.
  QVBoxLayout* ClientLayout() const { return client_layout_; }

  // Exit handlers of controls (nullptr detaches).
  void SetOnExit(QWidget* control, TExitEvent handler);
  TExitEvent OnExit(QWidget* control) const;

  // Record-editing entry points.
  virtual void NovoRegistro(db::Query* MTable);
  virtual void AlteraRegistro(db::Query* MTable);
  virtual void ExcluiRegistro(db::Query* MTable, bool Pergunta, ui::Result Retorno);
  virtual void ConsultaRegistro(db::Query* MTable);

  // Building blocks.
  virtual void Novo();
  virtual void Altera();
  virtual void Grava();
  virtual void Cancela();
  virtual void ExecutaOnExit();
  // Re-sorts the query behind `Grid` by the field of its column `Column`.
  virtual void CliqueTitulo(widgets::DBGrid* Grid, int Column);

  // Event handlers.
  virtual void FormCreate();
  virtual void FormShow();
  virtual void FormActivate();
  virtual void FormClose(TCloseAction& Action);
  virtual void FormKeyPress(QChar& Key);
  virtual void B_NovoClick();
  virtual void B_GravaClick();
  virtual void B_SairClick();
  virtual void Novo1Click();
  virtual void Grava1Click();
  virtual void Sair1Click();

 protected:
  struct DeferCreate {};
  static constexpr DeferCreate kDeferCreate{};
  TF_DetailGrid5(QWidget* parent, DeferCreate);

  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LeDireitos(db::Query* MTable);
  void RestoreSavedObjects();
  db::Query& Table() const;
  void BuildTexts();

  QVBoxLayout* client_layout_;
  QHash<QWidget*, TExitEvent> on_exit_;
  std::vector<QMetaObject::Connection> exit_watch_;
};
