// The impact check of a rule change over the demo's posted items, driven as
// the save drives it: a stored rule in edit (or a new one in insert) with
// its comparison record filled, the question, the options dialog and the
// reprocessing window answered by the scripted interaction. What the rule
// table and the items hold afterwards is read back from the database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/header_bar.h"
#include "platform/widgets/tool_strip.h"
#include "support/library_fixture.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Reprocesso.h"

namespace {

using taxrules::Tax;
using Dialog = TF_Parametros_Imposto_Entrada_AlteracaoOpcoes;

const char* const kDialogo = "F_Parametros_Imposto_Entrada_AlteracaoOpcoes";
const char* const kReprocesso = "F_Parametros_Imposto_Entrada_Reprocesso";

QString Pergunta(const char* imposto, const std::string& n) {
  return QString::fromUtf8("A regra de ") + imposto + " possui " +
         QString::fromStdString(n.size() < 2 ? "0" + n : n) +
         QString::fromUtf8(" documentos relacionados.\n\nDeseja revisar o impacto dessas "
                           "alterações e definir as ações desejadas?");
}

class ImpactTest : public testhost::LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    w.reset(new TF_Parametros_Imposto_Entrada());
    w->show();
  }
  void TearDown() override {
    w.reset();
    LibraryFixture::TearDown();
  }

  std::string Um(const std::string& sql) {
    const std::vector<std::string> c = host.Column(sql);
    return c.empty() ? std::string("<none>") : c[0];
  }
  std::string Regra(Tax tax, const std::string& coluna, const std::string& id) {
    return Um("select " + coluna + " from \"" + db::AsciiUpper(taxrules::Spec(tax).table) +
              "\" where " + taxrules::Spec(tax).id_field + " = " + id);
  }
  std::string Itens(Tax tax, int regra) {
    return Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where " +
              std::string(taxrules::Spec(tax).id_field) + " = " + std::to_string(regra));
  }
  // Entry date (dd/mm/yyyy) of the latest item the rule governs.
  db::DateTime UltimaEntrada(Tax tax, int regra) {
    return *db::DateTime::ParseCanonical(
        Um("select max(n.data_entrada) from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
           "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) where i." +
           std::string(taxrules::Spec(tax).id_field) + " = " + std::to_string(regra)));
  }

  // Stored rule `id` of `tax` in edit, its comparison record filled as the
  // before-edit and before-post steps fill it, after `altera` ran.
  db::Query& Edita(Tax tax, int id, const std::function<void(db::Query&)>& altera) {
    w->pgImpostos->setCurrentIndex(static_cast<int>(tax));
    db::Query& q = w->Regras(tax);
    if (!q.Active()) q.Open();
    EXPECT_TRUE(q.Locate(taxrules::Spec(tax).id_field, db::Variant(id)));
    db::MemTable& mem = w->MemOriginal(tax);
    mem.Close();
    mem.Open();
    mem.Insert();
    mem.CopyFieldsFrom(q);
    mem.Post();
    q.Edit();
    altera(q);
    PreencheNovo(tax);
    return q;
  }
  void PreencheNovo(Tax tax) {
    const std::string v;
    if (tax == Tax::ICMS) w->PreencheRegraNova_ICMS(v, v, v, v, v, v, v);
    else if (tax == Tax::IPI) w->PreencheRegraNova_IPI(v, v, v, v, v, v);
    else w->PreencheRegraNova_PISCOFINS(v, v, v, v, v, v, v);
  }

  // Runs the check; true when it ended the save silently.
  bool Verifica(Tax tax) {
    try {
      w->VerificaImpactoAlteracao(tax);
      return false;
    } catch (const db::Abort&) {
      return true;
    }
  }

  static Dialog* Opcoes(QWidget* window) { return static_cast<Dialog*>(window); }

  std::unique_ptr<TF_Parametros_Imposto_Entrada> w;
};

// ---- question and discard --------------------------------------------------------------------

TEST_F(ImpactTest, RuleWithoutPostedItemsIsSavedWithoutQuestion) {
  db::Query& q = Edita(Tax::ICMS, 32, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(17); });
  EXPECT_FALSE(Verifica(Tax::ICMS));
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(w->vSequencial_ICMS, 0);
  q.Cancel();
}

TEST_F(ImpactTest, AnsweringNoCancelsTheEditAndWritesNothing) {
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::No);
  EXPECT_TRUE(Verifica(Tax::ICMS));
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsString(), "7");
  EXPECT_EQ(w->vSequencial_ICMS, 17);
  EXPECT_EQ(Regra(Tax::ICMS, "aliquota", "17"), "7");
}

TEST_F(ImpactTest, DiscardOrClosingTheDialogCancelsTheEdit) {
  struct Caso {
    const char* nome;
    bool confirma;  // discard confirmed with Processar, else the window is closed
  };
  for (const Caso& c : {Caso{"discard confirmed", true}, Caso{"dialog closed", false}}) {
    SCOPED_TRACE(c.nome);
    db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
    script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::Yes);
    if (c.confirma) {
      script.ExpectModal(kDialogo).Click("btn_Processar");
      script.ExpectConfirmation(QString::fromUtf8("Deseja descartar as alterações?"),
                                ui::Buttons::YesNo, ui::Result::Yes);
    } else {
      script.ExpectModal(kDialogo).Run([](QWidget* d) { d->close(); });
    }
    script.ExpectInformation(QString::fromUtf8("As alterações foram descartadas."));
    EXPECT_TRUE(Verifica(Tax::ICMS));
    EXPECT_EQ(w->vAcaoEscolhida, c.confirma ? 1 : 0);
    EXPECT_EQ(q.State(), db::DatasetState::Browse);
    EXPECT_EQ(q.FieldByName("ALIQUOTA").AsString(), "7");
    EXPECT_EQ(Regra(Tax::ICMS, "count(*)", "17"), "1");
  }
}

// ---- action 2 ---------------------------------------------------------------------------------

struct VersaoCase {
  const char* name;
  Tax tax;
  int id;
  const char* imposto;
  const char* campo;  // the rate edited
};

const VersaoCase kVersoes[] = {
    {"ICMS", Tax::ICMS, 17, "ICMS", "ALIQUOTA"},
    {"ICMS DIFAL rate", Tax::ICMS, 17, "ICMS", "ALIQUOTA_DIFERENCIAL"},
    {"IPI", Tax::IPI, 1, "IPI", "ALIQUOTA"},
    {"PIS/COFINS", Tax::PISCOFINS, 4, "PISCOFINS", "ALIQUOTA_COFINS"},
};

TEST_F(ImpactTest, FutureVersionClosesTheStoredRuleAndAddsTheEditedOne) {
  for (const VersaoCase& c : kVersoes) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(c.id);
    const std::string itens_antes = Um("select group_concat(sequencial_item_entrada || ':' || "
                                       "coalesce(icms,'') || ':' || coalesce(ipi,'')) from "
                                       "\"KOVRA_MAT.ITEM_ENTRADA\"");
    const std::string valor_antigo = Regra(c.tax, c.campo, id);
    db::Query& q = Edita(c.tax, c.id, [&](db::Query& r) {
      r.FieldByName(c.campo).SetAsFloat(3.5);
      r.FieldByName("DATA_FINAL").SetValue(*db::DateTime::ParseBrazilian("31/12/2030"));
    });
    const db::DateTime ultima = UltimaEntrada(c.tax, c.id).DateOnly();
    const db::DateTime amanha(DataServidor().DateOnly().days + 1);
    script.ExpectWarning(Pergunta(c.imposto, Itens(c.tax, c.id)), ui::Buttons::YesNo,
                         ui::Result::Yes);
    script.ExpectModal(kDialogo)
        .Click("rbCriarCopiaDaRegraInicioFuturo")
        .Click("btn_Processar")  // no date
        .Run([ultima](QWidget* d) { Opcoes(d)->deDataInicioVigenciaFutura->SetValue(ultima); })
        .Click("btn_Processar")  // on the last item's day
        .Run([amanha](QWidget* d) { Opcoes(d)->deDataInicioVigenciaFutura->SetValue(amanha); })
        .Click("btn_Processar");
    script.ExpectWarning(
        QString::fromUtf8("É necessário informar uma data para início da vigência da nova regra."),
        ui::Buttons::Ok, ui::Result::Ok);
    script.ExpectWarning(QString::fromUtf8("Existem documentos relacionados a data escolhida. "
                                           "Utilize a opção \"Aplicar a alteração a partir do "
                                           "documento selecionado\"."),
                         ui::Buttons::Ok, ui::Result::Ok);
    script.ExpectConfirmation(
        QString::fromUtf8("Deseja criar cópia da regra com novo início de vigência?"),
        ui::Buttons::YesNo, ui::Result::Yes);
    EXPECT_FALSE(Verifica(c.tax));
    ASSERT_EQ(w->vAcaoEscolhida, 2);
    const std::string nova = db::Variant(w->vSequencial(c.tax)).AsString();
    EXPECT_NE(nova, id);
    EXPECT_TRUE(w->vAtualiza);

    // The record being saved holds the stored values ending the day before.
    EXPECT_EQ(q.State(), db::DatasetState::Edit);
    EXPECT_EQ(q.FieldByName(c.campo).AsFloat(), db::Variant(valor_antigo).AsFloat());
    const std::string vespera = db::DateTime(amanha.days - 1).ToCanonical();
    EXPECT_EQ(q.FieldByName("DATA_FINAL").AsDateTime().ToCanonical(), vespera);
    q.Post();  // the after-post step writes it

    EXPECT_EQ(Regra(c.tax, "data_final", id), vespera);
    EXPECT_EQ(db::Variant(Regra(c.tax, c.campo, id)).AsFloat(), db::Variant(valor_antigo).AsFloat());
    EXPECT_EQ(Regra(c.tax, "data_inicial", nova), amanha.ToCanonical());
    EXPECT_EQ(Regra(c.tax, "data_final", nova), "2030-12-31 00:00:00");
    EXPECT_EQ(db::Variant(Regra(c.tax, c.campo, nova)).AsFloat(), 3.5);
    EXPECT_EQ(Regra(c.tax, "sequencial_categoria_entrada", nova),
              Regra(c.tax, "sequencial_categoria_entrada", id));
    EXPECT_EQ(Regra(c.tax, "usuario_alteracao", nova), "NULL");
    EXPECT_NE(Regra(c.tax, "usuario_criacao", nova), "");
    if (c.tax == Tax::ICMS) {
      EXPECT_EQ(Regra(c.tax, "credita_icms", nova), "NULL");
    }
    // No item changes.
    EXPECT_EQ(Um("select group_concat(sequencial_item_entrada || ':' || coalesce(icms,'') || ':' "
                 "|| coalesce(ipi,'')) from \"KOVRA_MAT.ITEM_ENTRADA\""),
              itens_antes);
    host.Exec("delete from \"" + db::AsciiUpper(taxrules::Spec(c.tax).table) + "\" where " +
              taxrules::Spec(c.tax).id_field + " = " + nova);
    host.Exec("update \"" + db::AsciiUpper(taxrules::Spec(c.tax).table) +
              "\" set data_final = null where " + taxrules::Spec(c.tax).id_field + " = " + id);
    w->Atualiza(c.tax);
  }
}

TEST_F(ImpactTest, FailedVersionInsertLeavesTheRuleTableAndTheEditAsTheyWere) {
  // The rule table refuses writes as a database locked by another session would.
  host.Exec("create trigger trava before insert on \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
            "begin select raise(abort, 'ORA-00054: resource busy and acquire with NOWAIT "
            "specified'); end");
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  const db::DateTime amanha(DataServidor().DateOnly().days + 1);
  script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal(kDialogo)
      .Click("rbCriarCopiaDaRegraInicioFuturo")
      .Run([amanha](QWidget* d) { Opcoes(d)->deDataInicioVigenciaFutura->SetValue(amanha); })
      .Click("btn_Processar");
  script.ExpectConfirmation(
      QString::fromUtf8("Deseja criar cópia da regra com novo início de vigência?"),
      ui::Buttons::YesNo, ui::Result::Yes);
  EXPECT_THROW(w->VerificaImpactoAlteracao_ICMS(), db::DatabaseError);
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), "NULL");
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""), "33");
  // The user's change is still there to save again.
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsString(), "9");
  EXPECT_TRUE(q.FieldByName("DATA_FINAL").IsNull());
  q.Cancel();
}

}  // namespace
