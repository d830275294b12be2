// The user's rights in the editor: for each missing right (and none, and
// all) every path that changes rules, reached by its button and by the
// routine itself, as a script or a key reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "host/db/erp_hostdb.h"
#include "platform/db/errors.h"
#include "platform/widgets/tool_strip.h"

namespace {

using taxrules::Direito;
using taxrules::Tax;

// Each flag set means the user lacks that right, and Run derives each path's `lacks` from the flag
// that matches the path's Direito. KOVRA, with every flag false, runs every path as allowed, and
// AUDITOR, with every flag true, runs each one as refused.
struct User {
  const char* name;
  bool no_insert, no_update, no_delete;
};

// Demo users and one per missing right.
const User kUsers[] = {
    {"KOVRA", false, false, false},       {"SEM_INCLUIR", true, false, false},
    {"SEM_ALTERAR", false, true, false},  {"SEM_EXCLUIR", false, false, true},
    {"AUDITOR", true, true, true},
};

// Gives the refusal text that taxrules::SemDireito returns for a right, as a QString, so that one
// value can be compared with the scripted warnings, the button tooltips and the text of the
// RegraRecusada exception.
QString Falta(Direito d) { return QString::fromStdString(taxrules::SemDireito(d)); }

class RightsTest : public taxrules_test::EditorFixture {
 protected:
  // Stores the flags of the three one-right users in KOVRA.USUARIO_DIREITO, matching their entries
  // in kUsers. No row is inserted here for KOVRA or AUDITOR.
  void BeforeEditor() override {
    host.Exec(
        "insert into \"KOVRA.USUARIO_DIREITO\" (usuario, no_insert, no_update, no_delete) "
        "values ('SEM_INCLUIR', 1, 0, 0), ('SEM_ALTERAR', 0, 1, 0), ('SEM_EXCLUIR', 0, 0, 1)");
  }
  // A new editor as `user` sees it.
  void OpenAs(const User& user) {
    // The previous editor is destroyed before the host user changes, and the new one is built only
    // after erp_hostdb_set_user succeeds. Whatever the editor reads about the user therefore comes
    // from `user`.
    w.reset();
    // ASSERT_EQ in a helper returns only from OpenAs, not from the test, so a failed switch still
    // leaves Run looping with no new editor.
    ASSERT_EQ(erp_hostdb_set_user(host.handle(), user.name), 0);
    w.reset(new TF_Parametros_Imposto_Entrada());
    w->show();
    // Every path expects the ICMS tab to be shown with rule 17 as the current record. Run locates
    // rule 17 again after each path.
    ShowTab(Tax::ICMS);
    ASSERT_TRUE(Q(Tax::ICMS).Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(17)));
  }
};

// One route by which a rule can change. `direito` picks which of the user's flags decides `lacks`
// for this route.
struct Path {
  const char* name;
  Direito direito;
  // Runs the path; `lacks`: the user lacks the right. Sets the
  // expectations for both outcomes.
  std::function<void(RightsTest&, TF_Parametros_Imposto_Entrada&, bool lacks)> run;
};

}  // namespace

// Fixture members the paths reach.
class RightsPaths : public RightsTest {
 protected:
  // Queues the dialog that the scripted UI must see next. A user who lacks `d` gets the Falta(d)
  // warning, answered with Ok. A user who has the right instead reaches the check behind it, and
  // `otherwise` is the message that check shows: an information box when `information` is set, or
  // a warning otherwise. An empty `otherwise` queues nothing, so ExpectScriptDone then fails if
  // any dialog was queued and not shown.
  void Expect(bool lacks, Direito d, const QString& otherwise, bool information = false) {
    if (lacks) {
      script.ExpectWarning(Falta(d), ui::Buttons::Ok, ui::Result::Ok);
    } else if (!otherwise.isEmpty()) {
      if (information) script.ExpectInformation(otherwise);
      else script.ExpectWarning(otherwise, ui::Buttons::Ok, ui::Result::Ok);
    }
  }
  // The direct-post paths end in db::Abort both on a refusal and on the validation failure, so the
  // abort is swallowed and the caller checks the dataset state instead.
  static void PostQuietly(db::Query& q) {
    try {
      q.Post();
    } catch (const db::Abort&) {
    }
  }
  void Run() {
    // Fingerprint of the ICMS table: the row count, then every row's aliquota, data_final and
    // usuario_alteracao joined together. Any insert, delete or edit of those columns by a path
    // changes it, and it is compared for each user before and after all paths.
    const std::string stored =
        "select (select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\") || '|' || (select "
        "group_concat(aliquota || ifnull(data_final, '') || ifnull(usuario_alteracao, '')) from "
        "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\")";
    const std::vector<Path> paths = {
        {"Adiciona button", Direito::Incluir,
         [](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           // A missing right must both disable the button and put the refusal text into its
           // tooltip. A user with the right gets an enabled button whose tooltip lacks that text.
           EXPECT_EQ(w.b_add_ICMS->isEnabled(), !lacks);
           EXPECT_EQ(w.b_add_ICMS->toolTip().contains(Falta(Direito::Incluir)), lacks);
         }},
        {"Copiar button", Direito::Incluir,
         [](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           EXPECT_EQ(w.b_Copiar->isEnabled(), !lacks);
           EXPECT_EQ(w.b_Copiar->toolTip().contains(Falta(Direito::Incluir)), lacks);
         }},
        {"b_add_ICMSClick", Direito::Incluir,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           // With the right, no dialog is expected and the click must leave the query in Insert.
           // Without it, only the refusal warning appears and the query stays in Browse. The
           // cancel click afterwards returns to Browse so that the next path starts from rule 17.
           Expect(lacks, Direito::Incluir, {});
           w.b_add_ICMSClick();
           EXPECT_EQ(Q(Tax::ICMS).State(),
                     lacks ? db::DatasetState::Browse : db::DatasetState::Insert);
           w.b_cancela_ICMSClick();
         }},
        {"insert posted from the grid", Direito::Incluir,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada&, bool lacks) {
           // Inserting on the dataset itself skips the button's own check. The refusal must
           // therefore also come from the post.
           db::Query& q = Q(Tax::ICMS);
           q.Insert();
           // With the right, the post gets past the check and fails on the empty category instead,
           // so nothing is stored for any user.
           Expect(lacks, Direito::Incluir,
                  QString::fromUtf8("É obrigatório informar o campo \"Categoria\""));
           PostQuietly(q);
           // Either way the post aborts, so the record is still in Insert. The Cancel then drops
           // the unsaved row.
           EXPECT_EQ(q.State(), db::DatasetState::Insert);
           q.Cancel();
         }},
        {"b_CopiarClick", Direito::Incluir,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           // No rule is ticked, so a user with the right gets the information that a rule must be
           // selected for copying. The copy ends in an abort, which is swallowed here.
           Expect(lacks, Direito::Incluir,
                  QString::fromUtf8("É necessário selecionar regra para a realização da cópia"),
                  true);
           try {
             w.b_CopiarClick();
           } catch (const db::Abort&) {
           }
         }},
        {"Modifica button", Direito::Alterar,
         [](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           EXPECT_EQ(w.b_modifica_ICMS->isEnabled(), !lacks);
           EXPECT_EQ(w.b_modifica_ICMS->toolTip().contains(Falta(Direito::Alterar)), lacks);
         }},
        {"typing into cells", Direito::Alterar,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada&, bool lacks) {
           // A missing Alterar right makes the value columns read only. SELECIONADO stays editable
           // for every user, since ticking rows is how the copy and delete routines pick them.
           EXPECT_EQ(View(Tax::ICMS).Column(Col(Tax::ICMS, "ALIQUOTA")).read_only, lacks);
           EXPECT_EQ(View(Tax::ICMS).Column(Col(Tax::ICMS, "DATA_FINAL")).read_only, lacks);
           EXPECT_FALSE(View(Tax::ICMS).Column(Col(Tax::ICMS, "SELECIONADO")).read_only);
         }},
        {"b_modifica_ICMSClick", Direito::Alterar,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           Expect(lacks, Direito::Alterar, {});
           w.b_modifica_ICMSClick();
           EXPECT_EQ(Q(Tax::ICMS).State(),
                     lacks ? db::DatasetState::Browse : db::DatasetState::Edit);
           w.b_cancela_ICMSClick();
         }},
        {"edit posted from the grid", Direito::Alterar,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada&, bool lacks) {
           db::Query& q = Q(Tax::ICMS);
           q.Edit();
           // Clearing the category makes a user with the right fail validation at the post instead
           // of storing the edit. The Cancel afterwards restores rule 17's values.
           q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Clear();
           Expect(lacks, Direito::Alterar,
                  QString::fromUtf8("É obrigatório informar o campo \"Categoria\""));
           PostQuietly(q);
           EXPECT_EQ(q.State(), db::DatasetState::Edit);
           q.Cancel();
         }},
        {"versioning and reprocessing", Direito::Alterar,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           db::Connection& c = Database();
           // The transaction wraps the check so that anything it writes for an allowed user is
           // undone by the Rollback, and the fingerprint stays unchanged. A refusal must be a
           // RegraRecusada whose reason is SemDireito and whose text is the Alterar refusal.
           c.StartTransaction();
           try {
             w.ConfereRegraFechada(Tax::ICMS, 17);
             EXPECT_FALSE(lacks);
           } catch (const taxrules::RegraRecusada& e) {
             EXPECT_TRUE(lacks);
             EXPECT_EQ(e.motivo(), taxrules::RegraRecusada::Motivo::SemDireito);
             EXPECT_EQ(QString::fromUtf8(e.what()), Falta(Direito::Alterar));
           }
           c.Rollback();
         }},
        {"Exclui button", Direito::Excluir,
         [](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           EXPECT_EQ(w.b_exclui_ICMS->isEnabled(), !lacks);
           EXPECT_EQ(w.b_exclui_ICMS->toolTip().contains(Falta(Direito::Excluir)), lacks);
         }},
        {"b_exclui_ICMSClick", Direito::Excluir,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada& w, bool lacks) {
           // Nothing is ticked, so a user with the right is told that no record was selected for
           // deleting.
           Expect(lacks, Direito::Excluir,
                  QString::fromUtf8("Não foi selecionado um registro para excluir"), true);
           w.b_exclui_ICMSClick();
         }},
        {"delete from the dataset", Direito::Excluir,
         [this](RightsTest&, TF_Parametros_Imposto_Entrada&, bool lacks) {
           // Deleting on the dataset skips the button. With the right, the delete is refused
           // instead because entry invoices are linked to rule 17, so the rule survives.
           Expect(lacks, Direito::Excluir,
                  QString::fromUtf8("A Regra não pode ser excluída porque já existe Notas "
                                    "Fiscais de Entrada vinculadas"));
           try {
             Q(Tax::ICMS).Delete();
           } catch (const db::Abort&) {
           }
         }},
    };
    for (const User& user : kUsers) {
      SCOPED_TRACE(user.name);
      OpenAs(user);
      const std::string before = One(stored);
      for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Example: SEM_EXCLUIR has only no_delete set, so `lacks` is true only for the three
        // Excluir paths.
        const bool lacks = (p.direito == Direito::Incluir && user.no_insert) ||
                           (p.direito == Direito::Alterar && user.no_update) ||
                           (p.direito == Direito::Excluir && user.no_delete);
        // A path can end in the abort itself, outside its own try blocks. Catching it here lets
        // the checks below still run for that path.
        try {
          p.run(*this, *w, lacks);  // a refusal ends with the silent abort
        } catch (const db::Abort&) {
        }
        // Fails the current path if any dialog queued by Expect was not shown.
        ui::testing::ExpectScriptDone(script);
        // ASSERT stops the test if the cursor cannot be put back on rule 17, since every later
        // path depends on it.
        ASSERT_TRUE(Q(Tax::ICMS).Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(17)));
      }
      // Nothing any of them did was stored.
      EXPECT_EQ(One(stored), before);
    }
  }
};

TEST_F(RightsPaths, EveryRuleChangingPathFollowsTheUsersRights) { Run(); }
