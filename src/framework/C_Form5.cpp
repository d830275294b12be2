/*
 * Builds the single-window form on top of the tool-strip base. It adds an exit button to ToolBar1,
 * a popup menu whose Esc item clicks that button, and an application-wide key preview that turns
 * Enter into Tab. The public constructor delegates to the deferring one and then runs FormCreate.
 * The button and the menu item both end in B_SairClick, which closes the window. keyPressEvent
 * accepts plain Esc itself, so the dialog base never acts on it.
 */
#include "framework/C_Form5.h"

#include <QAction>
#include <QKeyEvent>

#include "framework/form_support.h"
#include "platform/ui/application.h"
#include "platform/widgets/tool_strip.h"
#include "platform/widgets/vcl_class.h"

// Because of the delegation, FormCreate runs only after this class is fully built. Called from
// here it resolves to this class's version, which is why descendants build through the deferring
// constructor instead.
TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Single_Form5(parent, kDeferCreate) {
  FormCreate();
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent, DeferCreate) : TF_Global_Form5(parent) {
  setObjectName(QStringLiteral("F_Single_Form5"));
  // Resizable, with the system menu and the minimise button only.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The base pinned both minimum and maximum to 398 by 210 with setFixedSize. Resetting both
  // limits makes the window resizable again.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // Restores the starting size once the size limits are lifted.
  resize(398, 210);
  framework::SetClassicFont(this, Qt::black);

  B_Sair = new widgets::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                    QStringLiteral("Fechar a tela"), widgets::Glyph::Exit);
  ToolBar1->AddWidget(B_Sair);

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  Sair1 = new QAction(QStringLiteral("&Sair"), this);
  Sair1->setObjectName(QStringLiteral("Sair1"));
  widgets::SetClassName(Sair1, "TMenuItem");
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  Sair1->setShortcutContext(Qt::WindowShortcut);
  PopupMenu3->addAction(Sair1);
  addAction(Sair1);  // the shortcut works without the menu open
  setContextMenuPolicy(Qt::CustomContextMenu);
  // popup takes screen coordinates, so the click point is mapped from window coordinates first.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });

  ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
  ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
  // The preview is parented to this window, so it is deleted with the window and removes its
  // application filter then.
  new framework::KeyPreview(this, [this](QChar& key) { FormKeyPress(key); });
}

TF_Single_Form5::~TF_Single_Form5() { TF_Single_Form5::FormDestroy(); }

void TF_Single_Form5::FormCreate() { ui::ProcessMessages(); }

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() {}

void TF_Single_Form5::FormKeyPress(QChar& Key) { framework::EnterAsTab(this, Key); }

void TF_Single_Form5::B_SairClick() { close(); }

// Goes through the button so the menu and the button share whatever a descendant's B_SairClick
// does.
void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

void TF_Single_Form5::showEvent(QShowEvent* event) {
  TF_Global_Form5::showEvent(event);
  // Only shows started by the program run FormShow, not spontaneous ones coming from the window
  // system, such as restoring from minimised.
  if (!event->spontaneous()) FormShow();
}

void TF_Single_Form5::keyPressEvent(QKeyEvent* event) {
  // Esc closes only through Sair1; the dialog's own Esc-rejects is off.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Accepting and returning keeps plain Esc from reaching QDialog::keyPressEvent, which would
    // call reject().
    event->accept();
    return;
  }
  TF_Global_Form5::keyPressEvent(event);
}
