// The detail-grid editing window over a small table of the host database:
// saving in a transaction, the close question, deletion, read-only mode,
// title clicks and languages.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "framework/C_DetailGrid5.h"
#include "platform/db/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"
#include "support/library_fixture.h"

namespace {

// A record window as descendants build it: a cached-update query with its
// update statements, a grid and an edit box bound by hand.
class TF_Teste_Item : public TF_DetailGrid5 {
 public:
  // Creation is deferred in the base: FormCreate is run by hand further down, once the query, its
  // update statements and the controls built here exist, and OnCommit is set only after it.
  TF_Teste_Item() : TF_DetailGrid5(nullptr, kDeferCreate) {
    setObjectName(QStringLiteral("F_Teste_Item"));
    Q_Item.SetName("Q_Item");
    Q_Item.SetDatabaseName("Data_Base");
    // This single select line is the text CliqueTitulo builds on; after a title click the SQL
    // holds it, the WHERE and ORDER BY marker comments and one ORDER BY line, as
    // CliqueTituloReplacesOnlyTheOrderBy checks.
    Q_Item.SQL().Add("select ID, NOME from kovra.teste_item");
    // With cached updates, edits stay pending in the query (UpdatesPending) until they are applied
    // through Upd_Item's statements; the tests check that nothing stays pending after a save, a
    // refusal or a failed delete.
    Q_Item.SetCachedUpdates(true);
    Q_Item.SetUpdateObject(&Upd_Item);
    Upd_Item.InsertSQL.Add("insert into kovra.teste_item (ID, NOME) values (:ID, :NOME)");
    // The key is bound through OLD_ID, the value the record had when it was read, so the statement
    // still finds the stored row.
    Upd_Item.ModifySQL.Add("update kovra.teste_item set NOME = :NOME where ID = :OLD_ID");
    Upd_Item.DeleteSQL.Add("delete from kovra.teste_item where ID = :OLD_ID");

    edt_Nome = new QLineEdit(this);
    edt_Nome->setObjectName(QStringLiteral("edt_Nome"));
    edt_Obs = new QLineEdit(this);
    edt_Obs->setObjectName(QStringLiteral("edt_Obs"));
    grd_Item = new widgets::DBGrid(this, QStringLiteral("grd_Item"));
    grd_Item->SetDataset(&Q_Item);
    // The edit boxes and grid go in at positions 1 to 3 of the client layout; stretch 1 gives the
    // grid the height the edit boxes leave.
    ClientLayout()->insertWidget(1, edt_Nome);
    ClientLayout()->insertWidget(2, edt_Obs);
    ClientLayout()->insertWidget(3, grd_Item, 1);
    // A title click on the grid reorders the query through the base's CliqueTitulo with that
    // column's index.
    ui::Connect(grd_Item, &widgets::DBGrid::TitleClick, this,
                [this](int column) { CliqueTitulo(grd_Item, column); });
    // The edit box hands a typed text to the field when it is left.
    SetOnExit(edt_Nome, [this](QWidget*) {
      // Counted on every exit, changed or not: a save and one Enter in the name box each leave
      // exactly 1.
      ++exits;
      // The text reaches NOME only while the query is editing and the box was changed; clearing
      // the flag afterwards keeps a second exit from writing it again.
      if (Q_Item.Editing() && edt_Nome->isModified()) {
        Q_Item.FieldByName("NOME").SetAsString(edt_Nome->text().toStdString());
        edt_Nome->setModified(false);
      }
    });
    // The name box is the control that gets focus when the window is shown, as the first and the
    // read-only tests check.
    ActiveControl = edt_Nome;
    FormCreate();
    // One entry per commit: false for a save, true for a delete; a failed or refused operation
    // adds nothing.
    OnCommit = [this](bool deleting) { commits.push_back(deleting); };
  }

  db::Query Q_Item;
  db::UpdateSQL Upd_Item;
  QLineEdit* edt_Nome;
  QLineEdit* edt_Obs;
  widgets::DBGrid* grd_Item;
  // The deleting flag of each commit, in order.
  std::vector<bool> commits;
  int exits = 0;
};

class DetailGridTest : public testhost::LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // NOT NULL on NOME is what makes a save without a name fail in
    // FailedSaveRollsBackAndKeepsTheRecordInEdit.
    host.Exec("create table \"KOVRA.TESTE_ITEM\" (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL)");
    // The names are out of alphabetical order by ID, so ordering by NOME puts Alfa first and
    // ordering by ID puts Bravo first.
    host.Exec("insert into \"KOVRA.TESTE_ITEM\" values (1, 'Bravo'), (2, 'Alfa'), (3, 'Charlie')");
    // The window is built after the table exists and its query opened on the first record, Bravo,
    // which AlteraRegistro then edits.
    window = std::make_unique<TF_Teste_Item>();
    window->Q_Item.Open();
  }
  void TearDown() override {
    // The window, and with it its query, goes before the fixture's own teardown.
    window.reset();
    LibraryFixture::TearDown();
  }

  std::vector<std::string> Names() {
    return host.Column("select NOME from \"KOVRA.TESTE_ITEM\" order by ID");
  }
  db::Query& Item() { return window->Q_Item; }
  // QLineEdit::setText clears the modified flag, so it is set again by hand; otherwise the exit
  // handler would not copy the text into NOME.
  void TypeName(const char* name) {
    window->edt_Nome->setFocus();
    window->edt_Nome->setText(QString::fromUtf8(name));
    window->edt_Nome->setModified(true);
  }
  // Switches the session to user consulta and gives CONSULTA a rights row; the window reads this
  // when it is shown and turns itself read-only.
  void DenyUpdates() {
    ASSERT_EQ(erp_hostdb_set_user(host.handle(), "consulta"), 0);
    host.Exec("insert into \"KOVRA.USUARIO_DIREITO\" values ('CONSULTA', 0, 1, 0)");
  }

  std::unique_ptr<TF_Teste_Item> window;
};

// The close question asked when a record with changes is left; several tests answer it.
const QString kIDS1 = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// NovoRegistro blocks while the window is modal; the script's steps run inside it, and the checks
// after the call see the state it left.
TEST_F(DetailGridTest, NovoRegistroSavesThroughGravaInOneTransaction) {
  script.ExpectModal("F_Teste_Item")
      .Run([&](QWidget*) {
        EXPECT_EQ(window->focusWidget(), window->edt_Nome);  // FirstTabField on show
        EXPECT_EQ(Item().State(), db::DatasetState::Insert);
        Item().FieldByName("ID").SetAsInteger(4);
        TypeName("Delta");
      })
      .Click("B_Grava");
  window->NovoRegistro(&Item());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bravo", "Alfa", "Charlie", "Delta"}));
  EXPECT_EQ(window->exits, 1);  // ExecutaOnExit ran the exit handler once
  EXPECT_EQ(window->commits, std::vector<bool>{false});
  EXPECT_FALSE(Item().UpdatesPending());
  EXPECT_FALSE(Database().InTransaction());
}

// Record 9 with no name breaks NOT NULL, so the save fails inside its transaction and is rolled
// back.
TEST_F(DetailGridTest, FailedSaveRollsBackAndKeepsTheRecordInEdit) {
  script.ExpectModal("F_Teste_Item")
      .Run([&](QWidget*) { Item().FieldByName("ID").SetAsInteger(9); })  // NOME missing
      .Click("B_Grava")
      .Run([&](QWidget* w) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(Item().State(), db::DatasetState::Edit);
        EXPECT_TRUE(Item().UpdatesPending());  // not marked committed
        EXPECT_FALSE(Database().InTransaction());
        EXPECT_TRUE(window->commits.empty());
      })
      .Click("B_Sair");
  // The expectations are queued in the order the dialogs appear: the error window for the failed
  // save first, then the close question, answered No to drop the insert.
  script.ExpectModal("F_Erro").Close(ui::Result::Ok);  // the error window reports the failure
  script.ExpectConfirmation(kIDS1, ui::Buttons::YesNoCancel, ui::Result::No);
  window->NovoRegistro(&Item());
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_FALSE(Item().UpdatesPending());
  EXPECT_EQ(Item().RecordCount(), 3);
}

struct CloseCase {
  ui::Result answer;
  const char* stored;   // NOME of record 1 in the database afterwards
  const char* shown;    // NOME of record 1 in the query afterwards
};

// Each answer to the close question: Yes stores the typed name, No drops it, Cancel keeps the
// window open until a second exit answered No.
class CloseQuestionTest : public DetailGridTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestionTest, ClosingWithChangesAsks) {
  const CloseCase c = GetParam();
  auto& modal = script.ExpectModal("F_Teste_Item");
  modal.Run([&](QWidget*) { TypeName("Bravíssimo"); }).Click("B_Sair");
  script.ExpectConfirmation(kIDS1, ui::Buttons::YesNoCancel, c.answer);
  if (c.answer == ui::Result::Cancel) {
    modal.Run([&](QWidget* w) {
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(Item().State(), db::DatasetState::Edit);
      EXPECT_EQ(Item().FieldByName("NOME").AsString(), "Bravíssimo");
    });
    modal.Click("B_Sair");
    script.ExpectConfirmation(kIDS1, ui::Buttons::YesNoCancel, ui::Result::No);
  }
  // AlteraRegistro edits the current record, ID 1, so Names().front() shows whether the change was
  // stored.
  window->AlteraRegistro(&Item());
  EXPECT_EQ(Names().front(), c.stored);
  EXPECT_EQ(Item().FieldByName("NOME").AsString(), c.shown);
  EXPECT_EQ(Item().State(), db::DatasetState::Browse);
  EXPECT_FALSE(Item().UpdatesPending());
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestionTest,
                         ::testing::Values(CloseCase{ui::Result::Yes, "Bravíssimo", "Bravíssimo"},
                                           CloseCase{ui::Result::No, "Bravo", "Bravo"},
                                           CloseCase{ui::Result::Cancel, "Bravo", "Bravo"}));

TEST_F(DetailGridTest, ClosingWithoutChangesDoesNotAsk) {
  script.ExpectModal("F_Teste_Item").Click("B_Sair");
  window->AlteraRegistro(&Item());
  EXPECT_EQ(Item().State(), db::DatasetState::Browse);
}

struct DeleteCase {
  const char* name;
  bool pergunta;
  // With pergunta false no dialog is shown and this value alone decides whether the record is
  // deleted.
  ui::Result retorno;     // the answer given, or assumed without asking
  bool deleted;
};

class DeleteTest : public DetailGridTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, ExcluiRegistro) {
  const DeleteCase c = GetParam();
  if (c.pergunta) {
    script.ExpectConfirmation(QStringLiteral("Deseja excluir registro?"), ui::Buttons::YesNo, c.retorno);
  }
  // Record 2 in the query's order is Alfa, the one expected gone when deleted.
  Item().SetRecNo(2);
  // When asking, No is passed as the default, so only the scripted answer can lead to a delete.
  window->ExcluiRegistro(&Item(), c.pergunta, c.pergunta ? ui::Result::No : c.retorno);
  const std::vector<std::string> expected =
      c.deleted ? std::vector<std::string>{"Bravo", "Charlie"}
                : std::vector<std::string>{"Bravo", "Alfa", "Charlie"};
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Item().RecordCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(window->commits, c.deleted ? std::vector<bool>{true} : std::vector<bool>{});
  EXPECT_FALSE(Database().InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest,
                         ::testing::Values(DeleteCase{"AskedYes", true, ui::Result::Yes, true},
                                           DeleteCase{"AskedNo", true, ui::Result::No, false},
                                           DeleteCase{"AssumedYes", false, ui::Result::Yes, true},
                                           DeleteCase{"AssumedNo", false, ui::Result::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A delete statement on a table that does not exist makes the apply fail; the exception leaves
// ExcluiRegistro, the transaction is rolled back and the cached delete is discarded.
TEST_F(DetailGridTest, FailedDeleteRollsBackAndDiscardsTheCache) {
  window->Upd_Item.DeleteSQL.Clear();
  window->Upd_Item.DeleteSQL.Add("delete from kovra.sem_tabela where ID = :OLD_ID");
  EXPECT_ANY_THROW(window->ExcluiRegistro(&Item(), false, ui::Result::Yes));
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_EQ(Item().RecordCount(), 3);  // the deleted record is back
  EXPECT_FALSE(Item().UpdatesPending());
  EXPECT_FALSE(Database().InTransaction());
}

// First showing: without the right, only exit stays enabled and the show handler is set aside with
// the controls; second showing with the right restores them.
TEST_F(DetailGridTest, ReadOnlyModeDisablesAllButExitAndNovoRegistroRestores) {
  DenyUpdates();
  script.ExpectModal("F_Teste_Item").Run([&](QWidget* w) {
    EXPECT_TRUE(window->NO_Update);
    EXPECT_FALSE(window->B_Novo->isEnabled());
    EXPECT_FALSE(window->B_Grava->isEnabled());
    EXPECT_FALSE(window->Novo1->isEnabled());
    EXPECT_FALSE(window->Grava1->isEnabled());
    EXPECT_FALSE(window->Exclui1->isEnabled());
    EXPECT_TRUE(window->B_Sair->isEnabled());
    EXPECT_TRUE(window->Sair1->isEnabled());
    EXPECT_TRUE(window->grd_Item->ReadOnly());
    // Entry 0 (the show handler), 2 buttons, 5 menu items and the grid.
    EXPECT_EQ(window->SavedObjectsCount(), 1 + 2 + 5 + 1);
    // The show handler is cleared while read-only and comes back in the second showing.
    EXPECT_FALSE(window->OnShow);
    Item().FieldByName("NOME").SetAsString("Outro");
    // A field changed in read-only mode is not offered for saving: Escape closes without the close
    // question.
    QTest::keyClick(window->edt_Nome, Qt::Key_Escape);  // no question: leaves without saving
    EXPECT_FALSE(w->isVisible());
  });
  window->AlteraRegistro(&Item());
  EXPECT_EQ(Names().front(), "Bravo");

  // Back with the right: NovoRegistro gives everything back.
  host.Exec("delete from \"KOVRA.USUARIO_DIREITO\"");
  script.ExpectModal("F_Teste_Item")
      .Run([&](QWidget*) {
        EXPECT_EQ(window->SavedObjectsCount(), 0);
        EXPECT_TRUE(window->B_Novo->isEnabled());
        EXPECT_TRUE(window->Grava1->isEnabled());
        EXPECT_FALSE(window->grd_Item->ReadOnly());
        EXPECT_TRUE(window->OnShow);
        EXPECT_EQ(window->focusWidget(), window->edt_Nome);  // the show handler ran again
      })
      .Click("B_Sair");
  // The insert started by NovoRegistro was never touched, so leaving cancels it without a
  // question.
  window->NovoRegistro(&Item());
  EXPECT_EQ(Item().RecordCount(), 3);  // the untouched insert was cancelled
}

// These buttons add to the window's own controls, so the count to save exceeds kMaxSavedObjects.
TEST_F(DetailGridTest, ReadOnlyModeRefusesMoreControlsThanItHolds) {
  for (int i = 0; i < kMaxSavedObjects; ++i) {
    new widgets::SpeedButton(window.get(), QStringLiteral("sb_%1").arg(i), QStringLiteral("x"), {},
                             widgets::Glyph::New);
  }
  // Forces FormActivate to save the controls now; it must fail with length_error and leave every
  // control, the saved count and OnShow as they were.
  window->SaveObjectsNow = true;
  try {
    window->FormActivate();
    FAIL() << "no error";
  } catch (const std::length_error& e) {
    EXPECT_NE(std::string(e.what()).find("at most 512 controls"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(window->B_Novo->isEnabled());  // nothing changed
  EXPECT_EQ(window->SavedObjectsCount(), 0);
  EXPECT_TRUE(window->OnShow);
}

// Grava1 is disabled beforehand to show that each control gets back its own earlier state, not
// simply enabled.
TEST_F(DetailGridTest, ConsultaRegistroDisablesNewAndSaveWhileShown) {
  window->Grava1->setEnabled(false);
  script.ExpectModal("F_Teste_Item")
      .Run([&](QWidget*) {
        EXPECT_FALSE(window->B_Novo->isEnabled());
        EXPECT_FALSE(window->B_Grava->isEnabled());
        EXPECT_FALSE(window->Novo1->isEnabled());
      })
      .Click("B_Sair");
  window->ConsultaRegistro(&Item());
  EXPECT_TRUE(window->B_Novo->isEnabled());
  EXPECT_TRUE(window->B_Grava->isEnabled());
  EXPECT_FALSE(window->Grava1->isEnabled());  // its own remembered state
}

TEST_F(DetailGridTest, CliqueTituloReplacesOnlyTheOrderBy) {
  window->show();
  const auto click_title = [&](int column) {
    QHeaderView* header = window->grd_Item->horizontalHeader();
    // The middle of the column's header section, in viewport coordinates, where the click lands.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  click_title(1);
  EXPECT_EQ(Item().SQL().Lines(),
            (std::vector<std::string>{"select ID, NOME from kovra.teste_item", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
  // Ordered by NOME the first row is Alfa; ordered by ID it is Bravo.
  EXPECT_EQ(window->grd_Item->model()->index(0, 1).data().toString(), "Alfa");
  click_title(0);
  EXPECT_EQ(Item().SQL().Lines(),
            (std::vector<std::string>{"select ID, NOME from kovra.teste_item", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */", "ORDER BY \"ID\""}));
  EXPECT_EQ(window->grd_Item->model()->index(0, 1).data().toString(), "Bravo");
  EXPECT_TRUE(Item().Active());
  window->hide();
}

TEST_F(DetailGridTest, EnterMovesToTheNextFieldAndRunsTheExitHandler) {
  window->show();
  // Focus changes take effect only in an active window, so the test waits for activation before
  // typing.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->edt_Nome->setFocus();
  QTest::keyClick(window->edt_Nome, Qt::Key_Return);
  // Enter moves on to the next control, edt_Obs, inserted right after the name box, and leaving
  // the name box runs its exit handler once.
  EXPECT_EQ(window->focusWidget(), window->edt_Obs);
  EXPECT_EQ(window->exits, 1);
  window->hide();
}

struct LanguageCase {
  int language;
  const char* novo;
  const char* sair;
  const char* adiciona;
  const char* ids0;
  const char* grava;  // the frame has no own translation: the catalogue's
  const char* dica;
};

class LanguageTest : public DetailGridTest, public ::testing::WithParamInterface<LanguageCase> {};

// Captions and the delete question follow the language; the question is answered No, so nothing is
// deleted.
TEST_P(LanguageTest, CaptionsAndMessagesFollowTheDispatcher) {
  const LanguageCase c = GetParam();
  SetLanguage(c.language);
  EXPECT_EQ(window->B_Novo->text(), QString::fromUtf8(c.novo));
  EXPECT_EQ(window->Novo1->text(), QString::fromUtf8(c.novo));
  EXPECT_EQ(window->B_Sair->text(), QString::fromUtf8(c.sair));
  EXPECT_EQ(window->Sair1->text(), QString::fromUtf8(c.sair));
  EXPECT_EQ(window->Adiciona1->text(), QString::fromUtf8(c.adiciona));
  EXPECT_EQ(window->B_Grava->text(), QString::fromUtf8(c.grava));
  EXPECT_EQ(window->B_Novo->toolTip(), QString::fromUtf8(c.dica));
  script.ExpectConfirmation(QString::fromUtf8(c.ids0), ui::Buttons::YesNo, ui::Result::No);
  window->ExcluiRegistro(&Item(), true, ui::Result::Yes);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest,
                         ::testing::Values(LanguageCase{1, "&Novo", "&Sair", "&Adiciona", "Deseja excluir registro?",
                                                        "&Grava", "Gravar e inserir um registro"},
                                           LanguageCase{2, "&Nuevo", "&Salir", "&Añade", "Desea borrar el registro?",
                                                        "&Graba", "Grabar e insertar un registro"},
                                           LanguageCase{3, "&New", "E&xit", "&Adds", "Do you delete record?",
                                                        "&Save", "Save and insert a record"}));

}  // namespace

namespace {

TEST_F(DetailGridTest, ToolStripButtonsFitAndTheStripIsWhite) {
  window->show();
  const QImage shot = window->grab().toImage();
  if (const QByteArray dir = qgetenv("FRAMEWORK_SCREENSHOTS"); !dir.isEmpty()) {
    shot.save(QString::fromLocal8Bit(dir) + "/F_DetailGrid5.png");
  }
  // A point 5 pixels short of the window's width and 10 down in the tool strip's coordinates,
  // mapped to the window; it is scaled by the device pixel ratio because the grabbed image is in
  // device pixels.
  const QPoint strip = window->Panel_ToolBar->mapTo(window.get(), QPoint(window->width() - 5, 10));
  EXPECT_EQ(shot.pixelColor(strip * shot.devicePixelRatio()), QColor(Qt::white));
  for (widgets::SpeedButton* b : {window->B_Novo, window->B_Grava, window->B_Sair}) {
    const QFontMetrics fm(b->font());
    // The mnemonic ampersand is not drawn, so it is left out of the measured width.
    EXPECT_LE(fm.horizontalAdvance(b->text().remove('&')), b->width()) << b->objectName().toStdString();
    // The icon and one line of text must fit in the button's height.
    EXPECT_LE(b->iconSize().height() + fm.height(), b->height()) << b->objectName().toStdString();
    EXPECT_GE(b->x() + b->width(), 0);
  }
  EXPECT_LT(window->B_Novo->x(), window->B_Grava->x());
  EXPECT_LT(window->B_Grava->x(), window->B_Sair->x());
  window->hide();
}

}  // namespace
