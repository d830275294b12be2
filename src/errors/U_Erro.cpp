#include "errors/U_Erro.h"

#include "platform/ui/catalogue.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <memory>

#include "errors/driver_messages.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/interaction.h"

constinit TF_Erro* F_Erro = nullptr;

namespace {

AccountingRefusalHandler& RefusalHandler() {
  static AccountingRefusalHandler handler;
  return handler;
}

const QColor kNavy(0, 0, 128);

// The window's background: white, a navy band on the left with light
// rings, a frame (the window has no border of its own) and a separator
// above the button.
QPixmap DrawBackground(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF band(0, 0, 140, h);
  QLinearGradient gradient(band.topLeft(), band.bottomRight());
  gradient.setColorAt(0, QColor(18, 38, 102));
  gradient.setColorAt(1, QColor(52, 96, 170));
  p.fillRect(band, gradient);
  p.setPen(QPen(QColor(255, 255, 255, 28), 10));
  for (int x = -h; x < 140; x += 28) p.drawLine(QPointF(x, h), QPointF(x + h, 0));
  // Soft rings: artwork only, the icon beside the message says what it is.
  p.setBrush(Qt::NoBrush);
  for (int r = 18; r <= 90; r += 18) {
    p.setPen(QPen(QColor(255, 255, 255, 110 - r), 3));
    p.drawEllipse(QPointF(70, 104), r, r);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(QPointF(70, 104), 7, 7);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(210, 214, 226));
  p.drawLine(159, 164, w - 15, 164);
  p.setPen(QColor(18, 38, 102));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 1, h - 1);
  p.end();
  return pixmap;
}

// The icon above the message: an amber warning sign.
QPixmap DrawIcon(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(w / 2.0, 4);
  triangle.lineTo(w - 3, h - 6);
  triangle.lineTo(3, h - 6);
  triangle.closeSubpath();
  QLinearGradient gradient(0, 0, 0, h);
  gradient.setColorAt(0, QColor(255, 204, 64));
  gradient.setColorAt(1, QColor(236, 150, 20));
  p.setPen(QPen(QColor(176, 104, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(gradient);
  p.drawPath(triangle);
  p.setPen(QPen(QColor(60, 40, 0), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(w / 2.0, 20), QPointF(w / 2.0, 38));
  p.drawPoint(QPointF(w / 2.0, 45));
  p.end();
  return pixmap;
}

void WriteToStderr(const char* what) { std::fprintf(stderr, "F_Erro: %s\n", what); }

const char* const kGravaBlock[] = {
    "BEGIN", "  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;", nullptr};
const char* const kZeraBlock[] = {"BEGIN",
                                  "  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                                  "  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;",
                                  nullptr};

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : Guarded(parent) {
  setObjectName("F_Erro");
  setWindowTitle("Mensagem");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(479, 208);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 479, 208);
  Image1->setPixmap(DrawBackground(479, 208));

  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(164, 14, 53, 57);
  Image2->setPixmap(DrawIcon(53, 57));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(159, 71, 305, 90);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setStyleSheet("QPlainTextEdit { background: white; color: navy; }");
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

  SpeedButton1 = new QPushButton("&OK", this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setGeometry(270, 169, 100, 25);
  SpeedButton1->setFlat(true);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setAutoDefault(false);
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  SpeedButton1->setStyleSheet(
      "QPushButton { color: navy; font-weight: bold; border: 1px solid #b8c0d8; "
      "border-radius: 3px; background: #f4f6fb; }"
      "QPushButton:hover { background: #e3e9f7; }"
      "QPushButton:pressed { background: #cfd9f0; }");

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Copiarinformaestcnicas1 = PopupMenu1->addAction(QString::fromUtf8("Copiar informações técnicas"));
  Copiarinformaestcnicas1->setObjectName("Copiarinformaestcnicas1");
  Fechar1 = PopupMenu1->addAction("Fechar");
  Fechar1->setObjectName("Fechar1");
  Fechar1->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
  // The shortcut works while the message has the focus, as a menu's
  // shortcut works for its control.
  Fechar1->setShortcutContext(Qt::WidgetShortcut);
  Memo1->addAction(Fechar1);

  ui::Connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);
  ui::Connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
  ui::Connect(Copiarinformaestcnicas1, &QAction::triggered, this,
              &TF_Erro::Copiarinformaestcnicas1Click);
  ui::Connect(Memo1, &QWidget::customContextMenuRequested, this,
              [this](const QPoint& pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
  Memo1->setFocus();
}

void TF_Erro::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  Memo1->setFocus();
}

void TF_Erro::SpeedButton1Click() { ui::SetModalResult(this, ui::Result::Ok); }

void TF_Erro::Copiarinformaestcnicas1Click() {
  // The memo's lines each end with a line break, so the shown message is
  // followed by an empty line before the empty item.
  QString memo = Memo1->toPlainText();
  if (!memo.isEmpty() && !memo.endsWith('\n')) memo += '\n';
  const QStringList items = {
      "****** Mensagem Exibida ******", memo, QString(),
      QString::fromUtf8("****** Mensagem Técnica ******"),
      QString::fromUtf8(sMensagemTecnica)};
  QString text;
  for (const QString& item : items) text += item + '\n';
  ui::Clipboard::SetText(text);
}

bool IsOnlineAccountingRefusal(std::string_view message) {
  return message.find("CTB_ONLINE") != std::string_view::npos;
}

void SetAccountingRefusalHandler(AccountingRefusalHandler handler) { RefusalHandler() = std::move(handler); }

void TF_Erro::Translate(QObject* /*sender*/, const std::exception& error) {
  try {
    const std::string message = error.what();
    if (IsOnlineAccountingRefusal(message) && RefusalHandler()) {
      ShowAccounting();
    } else {
      ShowOrdinary(message);
    }
  } catch (const std::exception& e) {
    WriteToStderr(e.what());
  } catch (...) {
    WriteToStderr("unknown error while reporting an error");
  }
}

void TF_Erro::ShowOrdinary(const std::string& message) {
  sMensagemTecnica = message;
  QString shown;
  try {
    db::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL().Add("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual");
    q.ParamByName("1").SetString(message);
    q.Open();
    std::string text = q.FieldByName("mensagem").AsString();
    // A code the host's list does not know comes back as it was, in English.
    if (TemCodigoDoBanco(text)) text = MensagemDoBanco(message);
    shown = QString::fromStdString(text);
  } catch (const std::exception&) {
    // No translation (the connection is gone, the function fails): the
    // library's own, and the second error must not escape.
    shown = QString::fromStdString(MensagemDoBanco(message));
  }
  // The host gives its text in Portuguese; the session's language is the
  // catalogue's (the technical text stays as the database wrote it).
  Memo1->setPlainText(ui::Tr(shown));
  if (showing_) {
    // An error raised while this window is up (by a handler of another
    // window still running): the open window shows the newest error.
    return;
  }
  showing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{showing_};
  Memo1->setFocus();
  ui::ShowModal(this);
}

void TF_Erro::RunBlock(const char* const* lines) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  std::string block;
  for (; *lines != nullptr; ++lines) block += *lines;
  q.SQL().Add(block);
  q.ExecSQL();
}

void TF_Erro::ShowAccounting() {
  std::exception_ptr failure;
  try {
    RunBlock(kGravaBlock);
    RefusalHandler()();
  } catch (...) {
    failure = std::current_exception();
  }
  // The package's record and the table are emptied on every path, so the
  // next report does not show these inconsistencies again.
  try {
    RunBlock(kZeraBlock);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!failure) return;
  // What went wrong while reporting is itself an ordinary error.
  try {
    std::rethrow_exception(failure);
  } catch (const db::Abort&) {
    // A cancel is never reported.
  } catch (const std::exception& e) {
    ShowOrdinary(e.what());
  }
}
