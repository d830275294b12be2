// Two sessions on one database file: the editor's (the library attached to
// the host's connection) and another connection that commits rule changes
// at chosen moments of the editor's work: between a check and the write it
// guards, while a dialog is open, or when a transaction starts. Each case
// ends with one session's change stored and the other refused with its
// message, the user's edit kept.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "data/rule_lock.h"
#include "editor_fixture.h"
#include "statement_hook.h"
#include "platform/db/errors.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/lookup_combo.h"
#include "rule_rows.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"
#include "taxrules/stored_rule_check.h"

namespace {

using taxrules::RegraRecusada;
using taxrules::Tax;
using M = RegraRecusada::Motivo;

constexpr const char* kIcms = "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"";

std::string NewDatabaseFile() {
  static QTemporaryDir dir;
  static int n = 0;
  return QDir(dir.path()).filePath(QString("sessions_%1.db").arg(++n)).toStdString();
}

QString Texto(M motivo, bool exclusao = false) {
  return QString::fromStdString(taxrules::TextoRecusa(motivo, exclusao));
}


class OtherSessionTest : public taxrules_test::EditorFixture {
 protected:
  OtherSessionTest() : EditorFixture(NewDatabaseFile()) {}

  // Category 90 has no invoices: its IPI and PIS/COFINS rules 900 govern
  // no posted item, so their saves ask nothing.
  void BeforeEditor() override {
    host.Exec("insert into \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (sequencial_categoria_entrada, "
              "descricao) values (90, 'Categoria de Teste')");
    const db::Variant inicio = taxtest::Data("01/01/2026");
    host.Exec(taxtest::InsertRule(Tax::IPI, {{"ID_PARAMETRO_IMP_ENT_IPI", 900},
                                             {"SEQUENCIAL_CATEGORIA_ENTRADA", 90},
                                             {"DATA_INICIAL", inicio},
                                             {"CODIGO_SITUACAO_TRIBUTARIA", "00"},
                                             {"ALIQUOTA", 5}}));
    host.Exec(taxtest::InsertRule(Tax::PISCOFINS, {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", 900},
                                                   {"SEQUENCIAL_CATEGORIA_ENTRADA", 90},
                                                   {"ENQUADRAMENTO_ESTABELECIMENTO", 0},
                                                   {"DATA_INICIAL", inicio},
                                                   {"CODIGO_BASE_CREDITO", 1},
                                                   {"CODIGO_TIPO_CREDITO", 101},
                                                   {"CODIGO_SITUACAO_TRIBUTARIA", "50"},
                                                   {"ALIQUOTA_PIS", 1.65},
                                                   {"ALIQUOTA_COFINS", 7.6},
                                                   {"CREDITO_PRESUMIDO", 0}}));
  }
  void SetUp() override {
    EditorFixture::SetUp();
    other = std::make_unique<testhost::HostDb>(sqlite3_db_filename(host.handle(), "main"));
    sqlite3_busy_timeout(other->handle(), 0);
  }
  void TearDown() override {
    other.reset();
    EditorFixture::TearDown();
  }

  // The other session's statement; its SQLite result code.
  int Other(const std::string& sql) {
    return sqlite3_exec(other->handle(), sql.c_str(), nullptr, nullptr, nullptr);
  }
  void OtherOk(const std::string& sql) { ASSERT_EQ(Other(sql), SQLITE_OK) << sql; }

  // A new ICMS rule of category 90 (no demo rule), AC to AM, every required field.
  void NewIcmsRule() {
    Button("b_add_", Tax::ICMS)->click();
    db::Query& q = Q(Tax::ICMS);
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(90);
    q.FieldByName("UF_ORIGEM").SetAsString("AC");
    q.FieldByName("UF_DESTINO").SetAsString("AM");
    q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsInteger(1102);
    q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
    q.FieldByName("ALIQUOTA").SetAsFloat(12);
  }
  static std::string OtherIcmsRule() {
    return std::string("insert into ") + kIcms +
           " (sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento, "
           "enquadramento_estabelecimento, codigo_natureza_operacao, codigo_situacao_tributaria, "
           "aliquota, usuario_criacao) values (90, 'AC', 'AM', 0, 0, '1102', '000', 7, 'FISCAL')";
  }
  // Runs `action` once between the before-post checks and the write.
  void BetweenCheckAndWrite(Tax tax, std::function<void()> action) {
    db::Query& q = Q(tax);
    const db::Dataset::Event after = q.AfterPost;
    auto fired = std::make_shared<bool>(false);
    q.AfterPost = [after, fired, action](db::Dataset& d) {
      if (!*fired) {
        *fired = true;
        action();
      }
      after(d);
    };
  }
  void EditRule(int id) {
    ShowTab(Tax::ICMS);
    ASSERT_TRUE(Q(Tax::ICMS).Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(id)));
    w->b_modifica_ICMS->click();
    ASSERT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Edit);
  }
  std::string Stored(int id, const char* column) {
    return One(std::string("select ") + column + " from " + kIcms +
               " where id_parametro_imp_ent_icms = " + std::to_string(id));
  }

  std::unique_ptr<testhost::HostDb> other;
};

// ---- new rules -------------------------------------------------------------------------

// The other session stores a rule of the same key and period after this
// one's conflict check passed: the write finds it, shows the conflict and
// stores nothing; the new rule stays in the grid and is stored once the
// other rule is gone.
TEST_F(OtherSessionTest, NewRuleMeetsARuleCommittedAfterItsCheck) {
  NewIcmsRule();
  BetweenCheckAndWrite(Tax::ICMS, [&] { OtherOk(OtherIcmsRule()); });
  script.ExpectWarning(QString::fromUtf8("Esta regra está em conflito com uma regra já existente.\n"
                                         "Deseja visualizar os detalhes do conflito?"),
                       ui::Buttons::YesNo, ui::Result::No);
  w->sb_grava_ICMS->click();

  EXPECT_EQ(Count(std::string("from ") + kIcms + " where sequencial_categoria_entrada = 90"), 1);
  EXPECT_EQ(One(std::string("select usuario_criacao from ") + kIcms +
                " where sequencial_categoria_entrada = 90"),
            "FISCAL");
  db::Query& q = Q(Tax::ICMS);
  EXPECT_TRUE(q.Editing());
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 12);
  EXPECT_FALSE(Database().InTransaction());

  OtherOk(std::string("delete from ") + kIcms + " where sequencial_categoria_entrada = 90");
  w->sb_grava_ICMS->click();
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_EQ(One(std::string("select count(*) || '|' || aliquota from ") + kIcms +
                " where sequencial_categoria_entrada = 90"),
            "1|12");
}

// While the write's checks run, the rule lock is held: the other session
// cannot commit in between.
TEST_F(OtherSessionTest, NoOtherWriteBetweenTheWritesCheckAndTheWrite) {
  NewIcmsRule();
  int other_result = SQLITE_OK;
  std::unique_ptr<taxrules_test::StatementHook> hook;
  // Armed after the before-post checks: it fires at the write's own search.
  BetweenCheckAndWrite(Tax::ICMS, [&] {
    hook = std::make_unique<taxrules_test::StatementHook>(host.handle(), "select p.*",
                                           [&] { other_result = Other(OtherIcmsRule()); });
  });
  w->sb_grava_ICMS->click();
  ASSERT_TRUE(hook && hook->fired());
  EXPECT_EQ(other_result, SQLITE_BUSY);
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
  EXPECT_EQ(Count(std::string("from ") + kIcms + " where sequencial_categoria_entrada = 90"), 1);
}

// ---- edits and deletions ---------------------------------------------------------------

// A stored rule of each tax governing no posted item, and a rate of it.
struct TaxRule {
  Tax tax;
  int id;
  const char* rate;
};
const TaxRule kSemItens[] = {
    {Tax::ICMS, 25, "ALIQUOTA"}, {Tax::IPI, 900, "ALIQUOTA"}, {Tax::PISCOFINS, 900, "ALIQUOTA_PIS"}};

// One rule of each tax edited here; the other session changes or deletes it
// between the save's checks and its write: refused with the changed-rule
// (or deleted-rule) message, the edit kept; the refresh shows the stored
// rule, and read again the rule saves.
TEST_F(OtherSessionTest, EditOfARuleChangedOrDeletedMeanwhileIsRefusedAndKept) {
  for (const TaxRule& r : kSemItens) {
    for (const M motivo : {M::Alterada, M::Excluida}) {
      SCOPED_TRACE(std::string(taxrules::Profile(r.tax).suffix) +
                   (motivo == M::Alterada ? " changed" : " deleted"));
      const std::string table = "\"" + db::AsciiUpper(taxrules::Profile(r.tax).table) + "\"";
      const std::string id_col = taxrules::Profile(r.tax).id_field;
      const std::string where = " where " + id_col + " = " + std::to_string(r.id);
      const auto stored = [&](const std::string& column) {
        return One("select " + column + " from " + table + where);
      };
      ShowTab(r.tax);
      db::Query& q = Q(r.tax);
      ASSERT_TRUE(q.Locate(id_col, db::Variant(r.id)));
      Button("b_modifica_", r.tax)->click();
      ASSERT_EQ(q.State(), db::DatasetState::Edit);
      q.FieldByName(r.rate).SetAsFloat(9);
      const std::string other =
          motivo == M::Alterada ? "update " + table + " set " + r.rate +
                                      " = 3, usuario_alteracao = 'FISCAL'" + where
                                : "delete from " + table + where;
      BetweenCheckAndWrite(r.tax, [&] { OtherOk(other); });
      script.ExpectWarning(Texto(motivo), ui::Buttons::Ok, ui::Result::Ok);
      Button("sb_grava_", r.tax)->click();
      EXPECT_EQ(q.State(), db::DatasetState::Edit);
      EXPECT_EQ(q.FieldByName(r.rate).AsFloat(), 9);
      EXPECT_FALSE(Database().InTransaction());
      // "Localiza" drops the kept edit only when the user says so.
      script.ExpectConfirmation("Existem alterações não gravadas. Deseja realmente descartá-las?",
                                ui::Buttons::YesNo, ui::Result::Yes);
      w->B_NovoClick();
      if (motivo == M::Excluida) {
        EXPECT_EQ(stored("count(*)"), "0");
        EXPECT_FALSE(q.Locate(id_col, db::Variant(r.id)));
        continue;
      }
      EXPECT_EQ(stored(std::string(r.rate) + " || '|' || usuario_alteracao"), "3|FISCAL");
      ASSERT_TRUE(q.Locate(id_col, db::Variant(r.id)));
      EXPECT_EQ(q.FieldByName(r.rate).AsFloat(), 3);
      Button("b_modifica_", r.tax)->click();
      q.FieldByName(r.rate).SetAsFloat(9);
      Button("sb_grava_", r.tax)->click();
      EXPECT_EQ(q.State(), db::DatasetState::Browse);
      EXPECT_EQ(stored(r.rate), "9");
    }
  }
}

struct DeleteCase {
  const char* name;
  std::string other, undo;
  bool stored_after;  // rule 25 still stored
  M motivo;
};

// Rule 25 ticked and deleted here; between the deletion's item count and
// its write the other session changes the rule, deletes it, or posts an
// item under it.
TEST_F(OtherSessionTest, DeletionMeetsWhatTheOtherSessionCommitted) {
  const std::string where = " where id_parametro_imp_ent_icms = 25";
  // An item of an open accounting period (its invoice is the latest).
  const std::string item =
      One("select i.sequencial_item_entrada from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
          "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) "
          "order by n.data_entrada desc limit 1");
  const std::string regra_do_item =
      One("select id_parametro_imp_ent_icms from \"KOVRA_MAT.ITEM_ENTRADA\" "
          "where sequencial_item_entrada = " + item);
  const std::string move_item = "update \"KOVRA_MAT.ITEM_ENTRADA\" set id_parametro_imp_ent_icms = ";
  const std::string do_item = " where sequencial_item_entrada = " + item;
  const DeleteCase cases[] = {
      {"changed", std::string("update ") + kIcms + " set aliquota = 3" + where, "", true,
       M::Alterada},
      {"posted item", move_item + "25" + do_item, move_item + regra_do_item + do_item, true,
       M::ItensVinculados},
      {"deleted", std::string("delete from ") + kIcms + where, "", false, M::Excluida},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTab(Tax::ICMS);
    w->B_NovoClick();
    db::Query& q = Q(Tax::ICMS);
    ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(25)));
    for (int r = 0; r < View(Tax::ICMS).ViewRowCount(); ++r)
      if (View(Tax::ICMS).RowValue(r, "ID_PARAMETRO_IMP_ENT_ICMS").AsInteger() == 25)
        View(Tax::ICMS).ToggleCheck(r, Col(Tax::ICMS, "SELECIONADO"));
    ASSERT_EQ(w->ContaSelecionados_ICMS(), 1);
    const db::Dataset::Event after = q.AfterDelete;
    auto fired = std::make_shared<bool>(false);
    const std::string sql = c.other;
    q.AfterDelete = [this, after, fired, sql](db::Dataset& d) {
      if (!*fired) {
        *fired = true;
        OtherOk(sql);
      }
      after(d);
    };
    script.ExpectConfirmation("Deseja realmente excluir os registros selecionados?",
                              ui::Buttons::YesNo, ui::Result::Yes);
    if (c.motivo == M::Excluida)
      script.ExpectInformation(Texto(c.motivo, true));
    else
      script.ExpectWarning(Texto(c.motivo, true), ui::Buttons::Ok, ui::Result::Ok);
    w->b_exclui_ICMS->click();
    q.AfterDelete = after;
    EXPECT_TRUE(*fired) << "the other session never ran";
    EXPECT_EQ(Stored(25, "count(*)"), c.stored_after ? "1" : "0");
    EXPECT_EQ(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(25)), c.stored_after);
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_FALSE(Database().InTransaction());
    if (!c.undo.empty()) OtherOk(c.undo);
  }
}

// ---- versioning ------------------------------------------------------------------------

// Rule 17 governs seven posted items. This session versions it from
// tomorrow; while its options dialog is open, the other session versions
// the same rule (closes it and stores its own version). This session's
// version is refused: one open-ended version, the other's end date kept.
TEST_F(OtherSessionTest, TwoSessionsVersioningOneRule) {
  EditRule(17);
  db::Query& q = Q(Tax::ICMS);
  q.FieldByName("ALIQUOTA").SetAsFloat(3.5);
  // Ending before the other's version starts: only the changed rule 17
  // refuses this version.
  q.FieldByName("DATA_FINAL").SetValue(*db::DateTime::ParseBrazilian("31/12/2098"));
  const db::DateTime amanha(DataServidor().DateOnly().days + 1);
  const int regras = Count(std::string("from ") + kIcms);
  script.ExpectWarning(QString::fromUtf8("A regra de ICMS possui 07 documentos relacionados.\n\n"
                                         "Deseja revisar o impacto dessas alterações e definir "
                                         "as ações desejadas?"),
                       ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal("F_Parametros_Imposto_Entrada_AlteracaoOpcoes")
      .Run([&](QWidget*) {
        OtherOk(std::string("update ") + kIcms +
                " set data_final = '2099-01-31 00:00:00' where id_parametro_imp_ent_icms = 17");
        OtherOk(std::string("insert into ") + kIcms +
                " (sequencial_categoria_entrada, uf_origem, uf_destino, data_inicial, "
                "codigo_natureza_operacao, codigo_situacao_tributaria, aliquota) select "
                "sequencial_categoria_entrada, uf_origem, uf_destino, '2099-02-01 00:00:00', "
                "codigo_natureza_operacao, codigo_situacao_tributaria, 4 from " +
                kIcms + " where id_parametro_imp_ent_icms = 17");
      })
      .Click("rbCriarCopiaDaRegraInicioFuturo")
      .Run([amanha](QWidget* d) {
        static_cast<TF_Parametros_Imposto_Entrada_AlteracaoOpcoes*>(d)
            ->deDataInicioVigenciaFutura->SetValue(amanha);
      })
      .Click("btn_Processar");
  script.ExpectConfirmation(
      QString::fromUtf8("Deseja criar cópia da regra com novo início de vigência?"),
      ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectWarning(Texto(M::Alterada), ui::Buttons::Ok, ui::Result::Ok);
  w->sb_grava_ICMS->click();

  EXPECT_EQ(Count(std::string("from ") + kIcms), regras + 1);  // the other's version only
  EXPECT_EQ(Stored(17, "data_final"), "2099-01-31 00:00:00");
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 3.5);
  EXPECT_FALSE(Database().InTransaction());
}

// A new rule for NCM 9 takes over rule 5 (MG to PE, every NCM), which
// governs posted items of that NCM; while the options dialog is open the
// other session closes rule 5. The version is refused: rule 5 keeps the
// other's end date, no rule is added, the new rule stays being typed.
TEST_F(OtherSessionTest, NewRuleTakingOverARuleTheOtherSessionClosed) {
  Button("b_add_", Tax::ICMS)->click();
  db::Query& q = Q(Tax::ICMS);
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(1);
  q.FieldByName("UF_ORIGEM").SetAsString("MG");
  q.FieldByName("UF_DESTINO").SetAsString("PE");
  q.FieldByName("ID_CLASSIFICACAO_FISCAL").SetAsInteger(9);
  q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsInteger(2102);
  q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
  q.FieldByName("ALIQUOTA").SetAsFloat(4);
  const int regras = Count(std::string("from ") + kIcms);
  script.ExpectWarning(QString::fromUtf8("A regra de ICMS possui 06 documentos relacionados.\n\n"
                                         "Deseja revisar o impacto dessas alterações e definir "
                                         "as ações desejadas?"),
                       ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal("F_Parametros_Imposto_Entrada_AlteracaoOpcoes")
      .Run([&](QWidget*) {
        OtherOk(std::string("update ") + kIcms +
                " set data_final = '2098-12-31 00:00:00' where id_parametro_imp_ent_icms = 5");
      })
      .Click("rbCriarCopiaDaRegraInicioFuturo")
      .Run([](QWidget* d) {
        static_cast<TF_Parametros_Imposto_Entrada_AlteracaoOpcoes*>(d)
            ->deDataInicioVigenciaFutura->SetValue(*db::DateTime::ParseBrazilian("01/01/2099"));
      })
      .Click("btn_Processar");
  script.ExpectConfirmation(
      QString::fromUtf8("Deseja criar cópia da regra com novo início de vigência?"),
      ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectWarning(Texto(M::Alterada), ui::Buttons::Ok, ui::Result::Ok);
  w->sb_grava_ICMS->click();

  EXPECT_EQ(Count(std::string("from ") + kIcms), regras);
  EXPECT_EQ(Stored(5, "data_final"), "2098-12-31 00:00:00");
  EXPECT_EQ(q.State(), db::DatasetState::Insert);
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 4);
  EXPECT_FALSE(Database().InTransaction());
}

// ---- copying ---------------------------------------------------------------------------

// A rule of category 90 copied to destination UF RS; when the copy's
// transaction starts, the other session stores a rule of that key. The
// copy checks after the lock, finds it and refuses: one rule of the key.
TEST_F(OtherSessionTest, CopyMeetsARuleStoredWhenItsTransactionStarts) {
  host.Exec(taxtest::InsertRule(Tax::ICMS, {{"ID_PARAMETRO_IMP_ENT_ICMS", 900},
                                            {"SEQUENCIAL_CATEGORIA_ENTRADA", 90},
                                            {"UF_ORIGEM", "AC"},
                                            {"UF_DESTINO", "AM"},
                                            {"DATA_INICIAL", taxtest::Data("01/01/2026")}}));
  ShowTab(Tax::ICMS);
  w->B_NovoClick();
  db::Query& q = Q(Tax::ICMS);
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(900)));
  q.Edit();
  q.FieldByName("SELECIONADO").SetAsInteger(1);
  w->SelecaoAlterada(Tax::ICMS);

  std::unique_ptr<taxrules_test::StatementHook> hook;
  script.ExpectModal("F_Parametros_Imposto_Entrada_CopiaICMS")
      .Click("cbUfDestino")
      .Run([&](QWidget* win) {
        for (auto* combo : win->findChildren<widgets::LookupCombo*>())
          if (combo->isVisible()) combo->SetKeyValue(db::Variant("RS"));
        hook = std::make_unique<taxrules_test::StatementHook>(host.handle(), "BEGIN", [&] {
          OtherOk(std::string("insert into ") + kIcms +
                  " (sequencial_categoria_entrada, uf_origem, uf_destino, data_inicial, "
                  "usuario_criacao) values (90, 'AC', 'RS', '2026-01-01 00:00:00', 'FISCAL')");
        });
      })
      .Click("b_Copiar");
  script.ExpectWarning(
      QString::fromUtf8("Ocorreram conflitos de regras durante o processo de cópia e alguns "
                        "registros não puderam ser copiados.\nOs Registros conflitantes serão "
                        "descartados.\n\nClique em \"OK\" para verificar os casos."),
      ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectModal("F_Parametros_Imposto_Entrada_ConflitosCopia").Click("btnFechar");
  w->b_CopiarClick();
  ASSERT_TRUE(hook && hook->fired());
  EXPECT_EQ(One(std::string("select count(*) || '|' || max(usuario_criacao) from ") + kIcms +
                " where sequencial_categoria_entrada = 90 and uf_destino = 'RS'"),
            "1|FISCAL");
  EXPECT_FALSE(Database().InTransaction());
}

// ---- the database file under the open editor ---------------------------------------------

// The file is removed (with its log) while a change is being typed: the
// save says so instead of writing into the unlinked file, and the change
// stays in the grid.
TEST_F(OtherSessionTest, SaveIntoARemovedDatabaseFileIsRefusedAndTheEditStays) {
  EditRule(25);
  db::Query& q = Q(Tax::ICMS);
  q.FieldByName("ALIQUOTA").SetAsFloat(9);
  const std::string file = sqlite3_db_filename(host.handle(), "main");
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((file + suffix).c_str());
  QString shown;
  script.ExpectModal("F_Erro")
      .Run([&shown](QWidget* window) {
        shown = window->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
      })
      .Close(ui::Result::Ok);
  w->sb_grava_ICMS->click();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("foi removido depois de aberto"))) << shown.toStdString();
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 9);
  EXPECT_FALSE(Database().InTransaction());
}

// ---- the lock ----------------------------------------------------------------------------

// The lock needs a transaction; taken, it keeps every other writer out
// until the transaction ends, and is taken again in the next one.
TEST_F(OtherSessionTest, LockRuleChangesHoldsTheWriteLockUntilTheTransactionEnds) {
  db::Connection& c = Database();
  EXPECT_THROW(data::LockRuleChanges(c), std::logic_error);
  const std::string write = "update \"KOVRA.CONFIG_KOVRA\" set id_config = id_config";
  for (bool commit : {true, false}) {
    c.StartTransaction();
    data::LockRuleChanges(c);
    EXPECT_EQ(Other(write), SQLITE_BUSY);
    if (commit) c.Commit();
    else c.Rollback();
    EXPECT_EQ(Other(write), SQLITE_OK);
  }
  // Held by the other session: this one waits, then reports the lock.
  ASSERT_EQ(Other("BEGIN IMMEDIATE"), SQLITE_OK);
  sqlite3_busy_timeout(host.handle(), 20);
  EXPECT_THROW(c.StartTransaction(), db::DatabaseError);
  EXPECT_FALSE(c.InTransaction());
  OtherOk("ROLLBACK");
}

}  // namespace
