// The error window as the exception hook: translated messages, the copy of
// the technical text, Enter, a failing translation, and the accounting path
// with real refusals of the host's on-line accounting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"
#include "errors/U_Erro.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/ui/application.h"
#include "platform/widgets/dbgrid.h"
#include "support/library_fixture.h"

namespace {

const char* const kCountInconsistencias =
    "select count(*) from \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\"";

class ErroTest : public testhost::LibraryFixture {
 protected:
  // Raises an error from a window handler: the guard hands it to the hook.
  static void RaiseInHandler(const std::string& message) {
    const bool completed = ui::Guard([&] { throw std::runtime_error(message); });
    EXPECT_FALSE(completed);
  }

  // Runs a statement as window logic would; its failure goes to the hook.
  static void ExecInHandler(const std::string& sql) {
    ui::Guard([&] {
      db::Query q;
      q.SetDatabaseName("Data_Base");
      q.SQL().Add(sql);
      q.ExecSQL();
    });
  }

  // The first posted item of an invoice in a closed accounting period.
  std::string ItemOfClosedPeriod() {
    const auto ids = host.Column(
        "select i.SEQUENCIAL_ITEM_ENTRADA from \"KOVRA_MAT.ITEM_ENTRADA\" i "
        "join \"KOVRA_MAT.NOTA_ENTRADA\" n on n.SEQUENCIAL_NOTA_ENTRADA = i.SEQUENCIAL_NOTA_ENTRADA "
        "join \"KOVRA_FIS.PERIODO_CONTABIL\" p on p.CODIGO_EMPRESA = n.CODIGO_EMPRESA "
        " and p.ANO = cast(strftime('%Y', n.DATA_ENTRADA) as integer) "
        " and p.MES = cast(strftime('%m', n.DATA_ENTRADA) as integer) "
        "where p.SITUACAO = 'F' order by i.SEQUENCIAL_ITEM_ENTRADA");
    if (ids.empty()) ADD_FAILURE() << "the demo data has no item in a closed period";
    return ids.empty() ? "0" : ids.front();
  }

  static QString MemoText(QWidget* w) { return static_cast<TF_Erro*>(w)->Memo1->toPlainText(); }
};

struct TranslationCase {
  const char* raw;
  const char* shown;
};

TEST_F(ErroTest, OrdinaryErrorsShowTheDatabaseTranslation) {
  const TranslationCase cases[] = {
      {"ORA-00001: unique constraint (KOVRA_FIS.PK_X) violated",
       "Registro duplicado: já existe um registro com a mesma chave (KOVRA_FIS.PK_X)."},
      // The marker only in lower case is no accounting error.
      {"ORA-20100: ctb_online - Período contábil fechado.", "ctb_online - Período contábil fechado."},
      {"Access violation at address 0040AB12", "Access violation at address 0040AB12"},
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.raw);
    QString seen;
    script.ExpectModal("F_Erro")
        .Run([&](QWidget* w) { seen = MemoText(w); })
        .Click("SpeedButton1");
    RaiseInHandler(c.raw);
    EXPECT_EQ(seen.toStdString(), c.shown);
    EXPECT_EQ(F_Erro->sMensagemTecnica, c.raw);
    EXPECT_FALSE(F_Erro->isVisible());
  }
  EXPECT_EQ(host.Column(kCountInconsistencias), std::vector<std::string>{"0"});
}

TEST_F(ErroTest, RealDatabaseErrorIsTranslatedAndCopiedWithItsRawText) {
  // Two errors in a row: the copy made while the second is shown holds only
  // the second's texts.
  script.ExpectModal("F_Erro").Click("SpeedButton1");
  RaiseInHandler("ORA-01722: invalid number");

  QString copied;
  script.ExpectModal("F_Erro")
      .Click("Copiarinformaestcnicas1")
      .Run([&](QWidget*) { copied = ui::Clipboard::Text(); })
      .Click("SpeedButton1");
  ExecInHandler("insert into kovra_fis.empresa (codigo_empresa, razao_social) values (1, 'X')");

  const std::string raw = F_Erro->sMensagemTecnica;
  EXPECT_NE(raw.find("ORA-00001"), std::string::npos) << raw;
  const QString shown = F_Erro->Memo1->toPlainText();
  EXPECT_TRUE(shown.startsWith("Registro duplicado: já existe um registro com a mesma chave"))
      << shown.toStdString();
  EXPECT_EQ(copied.toStdString(), "****** Mensagem Exibida ******\n" + shown.toStdString() +
                                      "\n\n\n****** Mensagem Técnica ******\n" + raw + "\n");
}

TEST_F(ErroTest, NullTranslationShowsAnEmptyMessageButCopiesTheRawText) {
  // A host whose translation knows nothing of the error answers null.
  sqlite3_create_function(host.handle(), "KOVRA.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr,
                          [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); },
                          nullptr, nullptr);
  QString shown = "not read";
  script.ExpectModal("F_Erro")
      .Run([&](QWidget* w) { shown = MemoText(w); })
      .Click("Copiarinformaestcnicas1")
      .Click("Fechar1");
  RaiseInHandler("ORA-99999: sem tradução");
  EXPECT_EQ(shown, "");
  EXPECT_EQ(ui::Clipboard::Text().toStdString(),
            "****** Mensagem Exibida ******\n\n\n****** Mensagem Técnica ******\n"
            "ORA-99999: sem tradução\n");
}

TEST_F(ErroTest, EnterOnTheMessageClosesTheWindow) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    script.ExpectModal("F_Erro").Run([&](QWidget* w) {
      auto* erro = static_cast<TF_Erro*>(w);
      ASSERT_TRUE(erro->Memo1->hasFocus());
      QTest::keyClick(erro->Memo1, key);
      EXPECT_FALSE(erro->isVisible()) << "Enter did not close the window";
      EXPECT_EQ(ui::ModalResult(erro), ui::Result::Ok);
    });
    RaiseInHandler("ORA-01400: cannot insert NULL into (X)");
  }
}

// The library's own text then, not the driver's English; the raw text stays
// for the technical copy.
TEST_F(ErroTest, FailingTranslationShowsTheLibrarysOwnTextAndNothingEscapes) {
  // The translation itself fails, as after a lost connection.
  sqlite3_create_function(
      host.handle(), "KOVRA.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_error(ctx, "ORA-03113: end-of-file on communication channel", -1);
      },
      nullptr, nullptr);
  const std::string raw = "ORA-00942: table or view does not exist";
  QString shown;
  script.ExpectModal("F_Erro")
      .Run([&](QWidget* w) { shown = MemoText(w); })
      .Click("SpeedButton1");
  EXPECT_NO_THROW(F_Erro->Translate(nullptr, std::runtime_error(raw)));
  EXPECT_EQ(shown, QString::fromUtf8("Tabela ou visão inexistente, ou o usuário não tem acesso a ela."));
  EXPECT_EQ(F_Erro->sMensagemTecnica, raw);
}

TEST_F(ErroTest, AccountingErrorWithoutInconsistenciesShowsNothingAndEmptiesTheTable) {
  F_Erro->sMensagemTecnica = "anterior";
  // No window is expected: one shown would fail the script.
  RaiseInHandler("ORA-20100: CTB_ONLINE - sem inconsistências gravadas");
  EXPECT_EQ(host.Column(kCountInconsistencias), std::vector<std::string>{"0"});
  EXPECT_EQ(F_Erro->sMensagemTecnica, "anterior");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

// The error window knows only the handler installed at start-up: without one,
// a refusal is reported like any other error.
TEST_F(ErroTest, WithoutTheAccountingHandlerARefusalIsAnOrdinaryError) {
  const std::string raw = "ORA-20100: CTB_ONLINE - Período contábil fechado.";
  EXPECT_TRUE(IsOnlineAccountingRefusal(raw));
  SetAccountingRefusalHandler(nullptr);
  QString seen;
  script.ExpectModal("F_Erro")
      .Run([&](QWidget* w) { seen = MemoText(w); })
      .Click("SpeedButton1");
  RaiseInHandler(raw);
  InstallAccountingRefusalHandler();
  EXPECT_EQ(seen.toStdString(), "CTB_ONLINE - Período contábil fechado.");
  EXPECT_EQ(F_Erro->sMensagemTecnica, raw);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(ErroTest, RefusedAccountingShowsTheInconsistenciesThenForgetsThem) {
  host.PinServerClock("2024-03-05 10:00:00");
  const std::string item = ItemOfClosedPeriod();
  const auto expected = host.Column(
      "select n.NOTA_ENTRADA || '/' || n.SERIE from \"KOVRA_MAT.ITEM_ENTRADA\" i "
      "join \"KOVRA_MAT.NOTA_ENTRADA\" n on n.SEQUENCIAL_NOTA_ENTRADA = i.SEQUENCIAL_NOTA_ENTRADA "
      "where i.SEQUENCIAL_ITEM_ENTRADA = " + item);
  ASSERT_EQ(expected.size(), 1u);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  script.SetTempFolder(folder.path() + "/");
  const QString pdf = folder.filePath("Inconsistencias_Contabeis.pdf");
  const bool no_printer = QPrinterInfo::availablePrinters().isEmpty();

  int rows = -1;
  QString document, total;
  std::vector<QString> printed;
  auto& shown = script.ExpectModal("F_ProcessarContabilizacaoInconsistencia");
  shown.Run([&](QWidget* w) {
    auto* window = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    rows = window->cxGrid1->Model()->rowCount();
    document = window->cxGrid1->Model()->index(0, 4).data().toString();
    total = window->lbl_TotalEmpresa->text();
    const report::Document doc = window->Relatorio.generate();
    for (const report::TextItem& t : doc.page(0).texts) printed.push_back(t.text);
  });
  // Without a printer the report becomes a PDF and the user is told where.
  if (no_printer) shown.Click("B_Imprime");
  shown.Click("B_Sair");
  if (no_printer) {
    script.ExpectInformation("Nenhuma impressora disponível. O relatório foi gravado no arquivo:\n" +
                             QDir::toNativeSeparators(pdf));
  }
  ExecInHandler("update kovra_mat.item_entrada set quantidade = quantidade "
                "where sequencial_item_entrada = " + item);

  EXPECT_EQ(rows, 1);
  EXPECT_EQ(document.toStdString(), expected.front());
  EXPECT_EQ(total, "Total:1");
  auto has = [&](const QString& text) {
    return std::find(printed.begin(), printed.end(), text) != printed.end();
  };
  EXPECT_TRUE(has("<Todas>"));
  EXPECT_TRUE(has("05/03/2024 a 05/03/2024"));
  EXPECT_TRUE(has(QString::fromStdString(expected.front())));
  if (no_printer) {
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
  }
  // The table is emptied and the package forgot the refusal: recording
  // again writes nothing.
  EXPECT_EQ(host.Column(kCountInconsistencias), std::vector<std::string>{"0"});
  host.Exec("select \"KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()");
  EXPECT_EQ(host.Column(kCountInconsistencias), std::vector<std::string>{"0"});
  // The window is released once pending messages are handled.
  ASSERT_NE(F_ProcessarContabilizacaoInconsistencia, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(ErroTest, FailureOfTheAccountingWindowIsReportedAndTheTableStillEmptied) {
  // The window cannot read the server date: its creation fails.
  sqlite3_create_function(
      host.handle(), "ora_sysdate", 0, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_error(ctx, "ORA-03114: not connected to ORACLE", -1);
      },
      nullptr, nullptr);
  const std::string item = ItemOfClosedPeriod();
  QString shown;
  script.ExpectModal("F_Erro")
      .Run([&](QWidget* w) { shown = MemoText(w); })
      .Click("SpeedButton1");
  ExecInHandler("update kovra_mat.item_entrada set quantidade = quantidade "
                "where sequencial_item_entrada = " + item);
  EXPECT_TRUE(shown.contains("ORA-03114")) << shown.toStdString();
  EXPECT_EQ(host.Column(kCountInconsistencias), std::vector<std::string>{"0"});
}

}  // namespace
