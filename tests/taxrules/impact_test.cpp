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
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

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
#include "taxrules/rule_period.h"
#include "taxrules/rule_reprocessing.h"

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
  ImpactTest() = default;
  explicit ImpactTest(const std::string& base) : LibraryFixture(base) {}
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
    return Um("select " + coluna + " from \"" + db::AsciiUpper(taxrules::Profile(tax).table) +
              "\" where " + taxrules::Profile(tax).id_field + " = " + id);
  }
  std::string Itens(Tax tax, int regra) {
    return Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where " +
              std::string(taxrules::Profile(tax).id_field) + " = " + std::to_string(regra));
  }
  // Entry date (dd/mm/yyyy) of the latest item the rule governs.
  db::DateTime UltimaEntrada(Tax tax, int regra) {
    return *db::DateTime::ParseCanonical(
        Um("select max(n.data_entrada) from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
           "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) where i." +
           std::string(taxrules::Profile(tax).id_field) + " = " + std::to_string(regra)));
  }

  // Stored rule `id` of `tax` in edit, its comparison record filled as the
  // before-edit and before-post steps fill it, after `altera` ran.
  db::Query& Edita(Tax tax, int id, const std::function<void(db::Query&)>& altera) {
    w->pgImpostos->setCurrentIndex(static_cast<int>(tax));
    db::Query& q = w->Dados().Regras(tax);
    if (!q.Active()) q.Open();
    EXPECT_TRUE(q.Locate(taxrules::Profile(tax).id_field, db::Variant(id)));
    db::MemTable& mem = w->Dados().MemOriginal(tax);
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
    const db::Query& q = w->Dados().Regras(tax);
    if (tax == Tax::ICMS)
      w->PreencheRegraNova_ICMS(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(),
                                q.FieldByName("UF_ORIGEM").AsString(),
                                q.FieldByName("UF_DESTINO").AsString(), v, v, v, v);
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

  // The rest of the save once Verifica stood in for the before-post step:
  // the post writes the record without running the checks a second time.
  static void GravaVerificada(db::Query& q) {
    const auto antes = q.BeforePost;
    q.BeforePost = nullptr;
    try {
      q.Post();
    } catch (...) {
      q.BeforePost = antes;
      throw;
    }
    q.BeforePost = antes;
  }

  static Dialog* Opcoes(QWidget* window) { return static_cast<Dialog*>(window); }

  // The answers that version rule 17 of ICMS from `dia` (option 2);
  // `olha` runs in the dialog first.
  void VersaoFutura(const db::DateTime& dia, ui::ScriptedInteraction::Action olha = nullptr) {
    script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::Yes);
    auto& modal = script.ExpectModal(kDialogo);
    if (olha) modal.Run(olha);
    modal.Click("rbCriarCopiaDaRegraInicioFuturo")
        .Run([dia](QWidget* d) { Opcoes(d)->deDataInicioVigenciaFutura->SetValue(dia); })
        .Click("btn_Processar");
    script.ExpectConfirmation(
        QString::fromUtf8("Deseja criar cópia da regra com novo início de vigência?"),
        ui::Buttons::YesNo, ui::Result::Yes);
  }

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

// The count as one grouped statement over every rule of the key, read in
// full: the reference the count must agree with.
std::map<double, std::int64_t> GruposDaChave(Tax tax, const db::Query& regra) {
  const std::string id = db::AsciiLower(taxrules::Profile(tax).id_field);
  std::string s = "select count(*) N, i." + id + " ID from kovra_mat.item_entrada i" +
                  " inner join kovra_mat.material pr on pr.codigo_material = i.codigo_material" +
                  " inner join " + taxrules::Profile(tax).table + " p on p." + id + " = i." + id +
                  " cross join kovra.config_kovra f" +
                  " where p.sequencial_categoria_entrada = :sequencial_categoria_entrada";
  std::vector<const char*> curingas = {"ID_CLASSIFICACAO_FISCAL"};
  if (tax == Tax::ICMS) {
    s += " and p.uf_origem = :uf_origem and p.uf_destino = :uf_destino";
    curingas.push_back("NATUREZA_ESTABELECIMENTO");
    curingas.push_back("ENQUADRAMENTO_ESTABELECIMENTO");
  } else {
    curingas.push_back("ID_ENTIDADE");
  }
  for (const char* c : curingas) {
    const std::string campo = db::AsciiLower(c);
    const std::string coluna = (campo == "id_classificacao_fiscal" ? "pr." : "p.") + campo;
    s += " and nvl(" + coluna + ",0) = decode(:" + campo + ",0,nvl(" + coluna + ",0),:" + campo + ")";
  }
  s += " and " + taxrules::PeriodoSobreposto("p", "f") + " group by i." + id;
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(s);
  q.ParamByName("sequencial_categoria_entrada")
      .SetFloat(regra.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat());
  if (tax == Tax::ICMS) {
    q.ParamByName("uf_origem").SetString(regra.FieldByName("UF_ORIGEM").AsString());
    q.ParamByName("uf_destino").SetString(regra.FieldByName("UF_DESTINO").AsString());
  }
  for (const char* c : curingas)
    q.ParamByName(db::AsciiLower(c)).SetInteger(regra.FieldByName(c).AsInteger());
  taxrules::DefinePeriodo(q, regra.FieldByName("DATA_INICIAL").Value(),
                          regra.FieldByName("DATA_FINAL").Value());
  std::map<double, std::int64_t> grupos;
  for (q.Open(); !q.Eof(); q.Next())
    grupos[q.FieldByName("ID").AsFloat()] = q.FieldByName("N").AsInteger();
  return grupos;
}

// Every stored rule of the demo data, as edited (over several periods) and
// as the key of a new rule: the count is one of the key's groups, the edited
// rule's own when it has one, and nothing only when the key has no group.
TEST_F(ImpactTest, CountIsOneOfTheKeysGroupsTheEditedRulesOwnFirst) {
  int com_itens = 0;
  for (Tax tax : {Tax::ICMS, Tax::IPI, Tax::PISCOFINS}) {
    db::Query& q = w->Dados().Regras(tax);
    if (!q.Active()) q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const double id = q.FieldByName(taxrules::Profile(tax).id_field).AsFloat();
      SCOPED_TRACE(std::string(taxrules::Profile(tax).suffix) + " rule " + std::to_string(id));
      com_itens += GruposDaChave(tax, q).count(id) ? 1 : 0;
      // As stored, then as edited to other periods (closed ones take a
      // shortcut in the count): one day, years before and after any item.
      const db::Variant ini = q.FieldByName("DATA_INICIAL").Value();
      const std::vector<std::pair<db::Variant, db::Variant>> periodos = {
          {ini, q.FieldByName("DATA_FINAL").Value()},
          {ini, ini},
          {db::Variant(db::DateTime::FromParts(2001, 1, 1)),
           db::Variant(db::DateTime::FromParts(2001, 12, 31))},
          {db::Variant(db::DateTime::FromParts(2030, 1, 1)),
           db::Variant(db::DateTime::FromParts(2030, 12, 31))},
          {db::Variant(db::DateTime::FromParts(2025, 3, 1)),
           db::Variant(db::DateTime::FromParts(2025, 2, 1))},
      };
      for (const auto& [de, ate] : periodos) {
        SCOPED_TRACE(de.AsString() + " to " + ate.AsString());
        q.Edit();
        q.FieldByName("DATA_INICIAL").SetValue(de);
        q.FieldByName("DATA_FINAL").SetValue(ate);
        const std::map<double, std::int64_t> grupos = GruposDaChave(tax, q);
        for (const double preferida : {id, 0.0}) {
          const taxrules::ItensRelacionados r = taxrules::ContaItensRelacionados(tax, q, preferida);
          if (grupos.empty()) {
            EXPECT_EQ(r.itens, 0);
            continue;
          }
          ASSERT_TRUE(grupos.count(r.regra)) << "rule " << r.regra << " is no group of the key";
          EXPECT_EQ(r.itens, grupos.at(r.regra));
          if (preferida != 0 && grupos.count(preferida)) {
            EXPECT_EQ(r.regra, preferida);
          }
        }
        q.Cancel();
      }
    }
  }
  EXPECT_GE(com_itens, 3);  // the demo data gives the comparison something to compare
}

// Two stored rules of one key both govern posted items: the question and
// the dialog are about the rule being edited, not whichever comes first.
TEST_F(ImpactTest, EditedRuleCountsItsOwnItemsWhenItsKeyMatchesAnotherRuleWithItems) {
  host.Exec("CREATE TEMP TABLE COPIA AS SELECT * FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
            "WHERE ID_PARAMETRO_IMP_ENT_ICMS = 17;"
            "UPDATE COPIA SET ID_PARAMETRO_IMP_ENT_ICMS = 9917;"
            "INSERT INTO \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" SELECT * FROM COPIA;"
            "UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET ID_PARAMETRO_IMP_ENT_ICMS = 9917 "
            "WHERE SEQUENCIAL_ITEM_ENTRADA IN (SELECT SEQUENCIAL_ITEM_ENTRADA FROM "
            "\"KOVRA_MAT.ITEM_ENTRADA\" WHERE ID_PARAMETRO_IMP_ENT_ICMS = 17 "
            "ORDER BY SEQUENCIAL_ITEM_ENTRADA LIMIT 2)");
  w->Dados().Regras(Tax::ICMS).Close();
  struct Caso {
    int regra;
    const char* itens;
  };
  for (const Caso& c : {Caso{9917, "2"}, Caso{17, "5"}}) {
    SCOPED_TRACE(c.regra);
    Edita(Tax::ICMS, c.regra, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
    script.ExpectWarning(Pergunta("ICMS", c.itens), ui::Buttons::YesNo, ui::Result::No);
    EXPECT_TRUE(Verifica(Tax::ICMS));
    EXPECT_EQ(w->vSequencial_ICMS, c.regra);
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
    // Settings the version must carry although the edit did not touch them.
    const std::string tabela = "\"" + db::AsciiUpper(taxrules::Profile(c.tax).table) + "\"";
    const char* const ajustes = c.tax == Tax::ICMS ? "credita_icms = 1, credita_icms_st = 1, "
                                                     "credita_diferencial_aliquota = 1, "
                                                     "formato_icms_st_retido = 2"
                                : c.tax == Tax::IPI ? "credita_ipi = 1, debita_ipi = 1"
                                                    : "credita_pis = 1, credita_cofins = 1";
    host.Exec("update " + tabela + " set " + ajustes + " where " +
              taxrules::Profile(c.tax).id_field + " = " + id);
    w->Atualiza(c.tax);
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
    GravaVerificada(q);  // the after-post step writes it

    EXPECT_EQ(Regra(c.tax, "data_final", id), vespera);
    EXPECT_EQ(db::Variant(Regra(c.tax, c.campo, id)).AsFloat(), db::Variant(valor_antigo).AsFloat());
    EXPECT_EQ(Regra(c.tax, "data_inicial", nova), amanha.ToCanonical());
    EXPECT_EQ(Regra(c.tax, "data_final", nova), "2030-12-31 00:00:00");
    EXPECT_EQ(db::Variant(Regra(c.tax, c.campo, nova)).AsFloat(), 3.5);
    EXPECT_EQ(Regra(c.tax, "sequencial_categoria_entrada", nova),
              Regra(c.tax, "sequencial_categoria_entrada", id));
    EXPECT_EQ(Regra(c.tax, "usuario_alteracao", nova), "NULL");
    EXPECT_NE(Regra(c.tax, "usuario_criacao", nova), "");
    const std::vector<const char*> flags =
        c.tax == Tax::ICMS
            ? std::vector<const char*>{"credita_icms", "credita_icms_st",
                                       "credita_diferencial_aliquota", "formato_icms_st_retido"}
        : c.tax == Tax::IPI ? std::vector<const char*>{"credita_ipi", "debita_ipi"}
                            : std::vector<const char*>{"credita_pis", "credita_cofins"};
    for (const char* flag : flags) {
      SCOPED_TRACE(flag);
      EXPECT_EQ(db::Variant(Regra(c.tax, flag, nova)).AsFloat(),
                std::string(flag) == "formato_icms_st_retido" ? 2 : 1);
    }
    // No item changes.
    EXPECT_EQ(Um("select group_concat(sequencial_item_entrada || ':' || coalesce(icms,'') || ':' "
                 "|| coalesce(ipi,'')) from \"KOVRA_MAT.ITEM_ENTRADA\""),
              itens_antes);
    host.Exec("delete from \"" + db::AsciiUpper(taxrules::Profile(c.tax).table) + "\" where " +
              taxrules::Profile(c.tax).id_field + " = " + nova);
    host.Exec("update \"" + db::AsciiUpper(taxrules::Profile(c.tax).table) +
              "\" set data_final = null where " + taxrules::Profile(c.tax).id_field + " = " + id);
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
  VersaoFutura(amanha);
  EXPECT_THROW(w->VerificaImpactoAlteracao_ICMS(), db::DatabaseError);
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), "NULL");
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""), "33");
  // The user's change is still there to save again.
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsString(), "9");
  EXPECT_TRUE(q.FieldByName("DATA_FINAL").IsNull());
  q.Cancel();
}

TEST_F(ImpactTest, EditedRuleIsRestoredFromItsOwnValuesWhenTheComparisonHoldsAnother) {
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  db::MemTable& mem = w->Dados().MemOriginal_ICMS;
  mem.Edit();
  mem.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").SetAsInteger(5);
  mem.FieldByName("UF_ORIGEM").SetAsString("MG");
  mem.FieldByName("ALIQUOTA").SetAsFloat(99);
  mem.Post();
  const db::DateTime amanha(DataServidor().DateOnly().days + 1);
  VersaoFutura(amanha);
  EXPECT_FALSE(Verifica(Tax::ICMS));
  EXPECT_EQ(q.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsInteger(), 17);
  EXPECT_EQ(q.FieldByName("UF_ORIGEM").AsString(), "SC");
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 7);
  GravaVerificada(q);
  EXPECT_EQ(Regra(Tax::ICMS, "uf_origem", "17"), "SC");
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", "17")).AsFloat(), 7);
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "5"), "NULL");
}

// ---- action 3 ---------------------------------------------------------------------------------

// Rule 17 (category 2, SC to PE, 7 %) governs seven items in three invoices
// of open accounting periods.
class ReprocessTest : public ImpactTest {
 protected:
  using ImpactTest::ImpactTest;
  struct Item {
    std::string id, nota, regra, icms, ipi, valor_icms;
  };
  std::vector<Item> ItensDaNota(const std::string& condicao) {
    std::vector<Item> itens;
    for (const std::string& linha : host.Column(
             "select i.sequencial_item_entrada || '|' || i.sequencial_nota_entrada || '|' || "
             "coalesce(i.id_parametro_imp_ent_icms,'') || '|' || coalesce(i.icms,'') || '|' || "
             "coalesce(i.ipi,'') || '|' || coalesce(i.valor_icms_nfe,'') from "
             "\"KOVRA_MAT.ITEM_ENTRADA\" i join \"KOVRA_MAT.NOTA_ENTRADA\" n using "
             "(sequencial_nota_entrada) where " + condicao + " order by i.sequencial_item_entrada")) {
      const QStringList p = QString::fromStdString(linha).split('|');
      itens.push_back({p[0].toStdString(), p[1].toStdString(), p[2].toStdString(),
                       p[3].toStdString(), p[4].toStdString(), p[5].toStdString()});
    }
    return itens;
  }
  // Entry days of rule 17's invoices, in order.
  std::vector<std::string> Dias() {
    return host.Column(
        "select distinct substr(n.data_entrada,1,10) from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
        "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) "
        "where i.id_parametro_imp_ent_icms = 17 order by 1");
  }
  static db::DateTime Dia(const std::string& canonical) {
    return *db::DateTime::ParseCanonical(canonical + " 00:00:00");
  }
  // Rule 17's first invoice entered on `dia` refuses its items' writes
  // while the table `falha` holds a row; returns that invoice.
  std::string RecusaItensDaNota(const std::string& dia) {
    const std::string nota = Um("select min(sequencial_nota_entrada) from \"KOVRA_MAT.NOTA_ENTRADA\" "
                                "n where substr(data_entrada,1,10) = '" + dia + "' and exists "
                                "(select 1 from \"KOVRA_MAT.ITEM_ENTRADA\" i where "
                                "i.sequencial_nota_entrada = n.sequencial_nota_entrada and "
                                "i.id_parametro_imp_ent_icms = 17)");
    host.Exec("create table falha (x)");
    host.Exec("insert into falha values (1)");
    host.Exec("create trigger recusa_item before update on \"KOVRA_MAT.ITEM_ENTRADA\" when "
              "new.sequencial_nota_entrada = " + nota + " and exists (select 1 from falha) "
              "begin select raise(abort, 'ORA-00054: resource busy and acquire with NOWAIT "
              "specified'); end");
    return nota;
  }
  // Marks, in the dialog, the first listed item entered on `dia`.
  static void Marca(QWidget* d, const db::DateTime& dia) {
    widgets::BandedGrid* g = Opcoes(d)->view_ItensEntrada;
    for (int i = 0; i < g->ViewRowCount(); ++i) {
      if (g->RowValue(i, "DATA_ENTRADA").AsDateTime().DateOnly() == dia) {
        g->SetFocusedRow(i);
        g->ToggleCheck(i, g->ColumnOfField("SELECIONADO"));
        return;
      }
    }
    ADD_FAILURE() << "no item entered on " << dia.ToDateString();
  }
  // Questions up to the reprocessing window (rule 17 of ICMS unless told),
  // selecting from `dia`; `selecionados` items are expected.
  void Prepara(const db::DateTime& dia, int selecionados, const char* imposto = "ICMS",
               const std::string& relacionados = "7") {
    script.ExpectWarning(Pergunta(imposto, relacionados), ui::Buttons::YesNo, ui::Result::Yes);
    script.ExpectModal(kDialogo)
        .Click("rbAplicarAlteracaoPartirDocumento")
        .Click("btn_Processar")
        .Run([dia](QWidget* d) { Marca(d, dia); })
        .Click("btn_Processar");
    script.ExpectWarning(
        QString::fromUtf8("Nenhum documento foi selecionado para processar\"."), ui::Buttons::Ok,
        ui::Result::Ok);
    script.ExpectConfirmation(
        QString::fromUtf8("Deseja criar cópia da regra com início de vigência em ") +
            QString::fromStdString(dia.ToDateString()) + " e reprocessar os " +
            QString::number(selecionados) + " documentos selecionados aplicando a nova regra?",
        ui::Buttons::YesNo, ui::Result::Yes);
  }
};

TEST_F(ReprocessTest, SelectedItemsAreRewrittenUnderTheNewVersionFromTheEarliestDate) {
  const std::vector<std::string> dias = Dias();
  ASSERT_EQ(dias.size(), 3u);
  const db::DateTime inicio = Dia(dias[1]);
  const std::string depois = "i.id_parametro_imp_ent_icms = 17 and n.data_entrada >= '" + dias[1] + "'";
  const std::string antes = "i.id_parametro_imp_ent_icms = 17 and n.data_entrada < '" + dias[1] + "'";
  const std::vector<Item> selecionados = ItensDaNota(depois), outros = ItensDaNota(antes);
  const int m = static_cast<int>(selecionados.size());
  ASSERT_GT(m, 0);
  ASSERT_FALSE(outros.empty());

  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  Prepara(inicio, m);
  int notas = -1;
  script.ExpectModal(kReprocesso)
      .Run([m](QWidget* r) {
        auto* janela = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        EXPECT_FALSE(janela->B_Sair->isEnabled());
        EXPECT_EQ(janela->lblTexto->text(),
                  QString::fromUtf8("Aguarde, reprocessando impostos de ") +
                      QString("%1").arg(m, 2, 10, QChar('0')) +
                      QString::fromUtf8(" ítens de Notas Fiscais de Entrada..."));
      })
      .WaitUntil("work done", [](QWidget* r) {
        return static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r)->B_Sair->isEnabled();
      })
      .Run([m, &notas](QWidget* r) {
        auto* janela = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        EXPECT_EQ(janela->ProgressBar->value(), m);
        EXPECT_EQ(janela->ProgressBar->maximum(), m);
        EXPECT_EQ(janela->ProgressBar->text(), QString::number(m));
        EXPECT_EQ(janela->lblTexto->text(),
                  QString::fromUtf8("Reprocessamento das Notas Fiscais de Entrada concluído."));
        EXPECT_EQ(janela->ItensGravados(), m);
        notas = janela->NotasRecalculadas();
        janela->grab().save("/tmp/impacto_reprocesso.png");
      })
      .Click("B_Sair");
  EXPECT_FALSE(Verifica(Tax::ICMS));
  ASSERT_EQ(w->vAcaoEscolhida, 3);
  const std::string nova = db::Variant(w->vSequencial_ICMS).AsString();
  GravaVerificada(q);

  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), db::DateTime(inicio.days - 1).ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", "17")).AsFloat(), 7);
  EXPECT_EQ(Regra(Tax::ICMS, "data_inicial", nova), inicio.ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", nova)).AsFloat(), 9);
  // Two invoices from the chosen day on, each recomputed once (display
  // order keeps an invoice's items together here).
  std::set<std::string> notas_selecionadas;
  for (const Item& i : selecionados) notas_selecionadas.insert(i.nota);
  EXPECT_EQ(notas, static_cast<int>(notas_selecionadas.size()));
  for (const Item& antes_item : selecionados) {
    SCOPED_TRACE("item " + antes_item.id);
    const Item agora = ItensDaNota("i.sequencial_item_entrada = " + antes_item.id)[0];
    EXPECT_EQ(agora.regra, nova);
    EXPECT_EQ(db::Variant(agora.icms).AsFloat(), 9);
    EXPECT_EQ(agora.ipi, antes_item.ipi);  // other taxes written back unchanged
    EXPECT_NE(agora.valor_icms, antes_item.valor_icms);  // recomputed
    EXPECT_EQ(Um("select aliquota_icms_nfe from \"KOVRA_MAT.ITEM_ENTRADA\" where "
                 "sequencial_item_entrada = " + antes_item.id),
              agora.icms);
  }
  for (const Item& antes_item : outros) {
    const Item agora = ItensDaNota("i.sequencial_item_entrada = " + antes_item.id)[0];
    EXPECT_EQ(agora.regra, "17");
    EXPECT_EQ(agora.icms, antes_item.icms);
    EXPECT_EQ(agora.valor_icms, antes_item.valor_icms);
  }
}

// A selected invoice of a closed accounting month: the dialog names the
// month and stays open before anything is written; closing it discards.
TEST_F(ReprocessTest, ClosedAccountingMonthIsRefusedBeforeAnythingIsWritten) {
  const std::vector<std::string> dias = Dias();
  ASSERT_EQ(dias.size(), 3u);
  // The accounting period of the last invoice is closed (on-line accounting
  // refuses any change of its items).
  host.Exec("update \"KOVRA_FIS.PERIODO_CONTABIL\" set situacao = 'F' where ano = " +
            dias[2].substr(0, 4) + " and mes = " + std::to_string(std::stoi(dias[2].substr(5, 2))));
  const std::vector<Item> todos = ItensDaNota("i.id_parametro_imp_ent_icms = 17");
  ASSERT_EQ(todos.size(), 7u);
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::Yes);
  const db::DateTime dia = Dia(dias[0]);
  script.ExpectModal(kDialogo)
      .Click("rbAplicarAlteracaoPartirDocumento")
      .Run([dia](QWidget* d) { Marca(d, dia); })
      .Click("btn_Processar")
      .Run([](QWidget* d) { EXPECT_TRUE(d->isVisible()); })
      .Run([](QWidget* d) { d->close(); });
  script.ExpectWarning(QString::fromStdString("O período contábil " + dias[2].substr(5, 2) + "/" +
                                              dias[2].substr(0, 4) +
                                              " está fechado.\nDesmarque os documentos desse "
                                              "período para reprocessar os demais."),
                       ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectInformation(QString::fromUtf8("As alterações foram descartadas."));
  EXPECT_TRUE(Verifica(Tax::ICMS));
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  // No version, rule 17 open as before, every item as it was.
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""), regras);
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), "NULL");
  for (const Item& i : todos) {
    const Item agora = ItensDaNota("i.sequencial_item_entrada = " + i.id)[0];
    EXPECT_EQ(agora.regra, "17");
    EXPECT_EQ(agora.icms, i.icms);
    EXPECT_EQ(agora.valor_icms, i.valor_icms);
  }
}

// The second invoice (entry-date order) refuses its items' update once: the
// first is done, the others stay under rule 17 outside its new validity,
// where one statement finds them; the window says which invoices were not
// done and its retry finishes them without a new version.
TEST_F(ReprocessTest, InterruptedReprocessingIsFinishedByItsRetry) {
  const std::vector<std::string> dias = Dias();
  ASSERT_EQ(dias.size(), 3u);
  const std::vector<Item> todos = ItensDaNota("i.id_parametro_imp_ent_icms = 17");
  ASSERT_EQ(todos.size(), 7u);
  std::set<std::string> notas;
  for (const Item& i : todos) notas.insert(i.nota);
  const std::string segunda = RecusaItensDaNota(dias[1]);
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  Prepara(Dia(dias[0]), static_cast<int>(todos.size()));
  std::set<double> fora;
  QString texto;
  auto* self = this;
  script.ExpectModal(kReprocesso)
      .WaitUntil("stopped", [](QWidget* r) {
        auto* j = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        return j->btnRepetir->isVisible() && j->B_Sair->isEnabled();
      })
      .Run([&](QWidget* r) {
        auto* j = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        texto = j->lblTexto->text();
        EXPECT_EQ(j->NotasConcluidas(), 1);
        for (const taxrules::ItemForaDaVigencia& i : taxrules::ItensForaDaVigencia(Tax::ICMS))
          fora.insert(i.item);
        self->host.Exec("delete from falha");
      })
      .Click("btnRepetir")
      .WaitUntil("finished", [](QWidget* r) {
        auto* j = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        return !j->btnRepetir->isVisible() && j->B_Sair->isEnabled();
      })
      .Run([&](QWidget* r) {
        auto* j = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        EXPECT_EQ(j->lblTexto->text(),
                  QString::fromUtf8("Reprocessamento das Notas Fiscais de Entrada concluído."));
        EXPECT_EQ(j->NotasConcluidas(), static_cast<int>(notas.size()));
        EXPECT_EQ(j->ProgressBar->value(), static_cast<int>(todos.size()));
      })
      .Click("B_Sair");
  script.ExpectModal("F_Erro").Close(ui::Result::Ok);
  EXPECT_FALSE(Verifica(Tax::ICMS));
  const std::string nova = db::Variant(w->vSequencial_ICMS).AsString();
  GravaVerificada(q);

  // The window named the invoices not done: all but the first.
  EXPECT_TRUE(texto.startsWith(QString::fromUtf8(
      "Reprocessamento interrompido por um erro.\nNotas Fiscais reprocessadas: 1 de ") +
      QString::number(notas.size()) + QString::fromUtf8(".\nNão reprocessadas: ")))
      << texto.toStdString();
  // While it stood, the items left on rule 17 were the ones outside its
  // validity: those of every invoice but the first.
  const std::string primeira = ItensDaNota("i.id_parametro_imp_ent_icms = " + nova +
                                           " and substr(n.data_entrada,1,10) = '" + dias[0] +
                                           "'")[0].nota;
  std::set<double> esperados;
  for (const Item& i : todos)
    if (i.nota != primeira) esperados.insert(db::Variant(i.id).AsFloat());
  EXPECT_EQ(fora, esperados);
  // Finished: one version, every item under it, none outside its rule.
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
            std::to_string(std::stoi(regras) + 1));
  for (const Item& i : todos) {
    SCOPED_TRACE("item " + i.id);
    EXPECT_EQ(ItensDaNota("i.sequencial_item_entrada = " + i.id)[0].regra, nova);
  }
  EXPECT_TRUE(taxrules::ItensForaDaVigencia(Tax::ICMS).empty());
}

// A run left stopped (Sair instead of "Tentar novamente"): the items of the
// invoices not done stay on rule 17 outside its validity. The next time the
// new version is opened for a change, the editor offers them; No leaves them
// and the edit goes on, Yes reprocesses them under the version without
// making another.
TEST_F(ReprocessTest, StrandedItemsAreOfferedWhenTheirRuleIsNextOpened) {
  const std::vector<std::string> dias = Dias();
  ASSERT_EQ(dias.size(), 3u);
  const std::vector<Item> todos = ItensDaNota("i.id_parametro_imp_ent_icms = 17");
  ASSERT_EQ(todos.size(), 7u);
  const std::string segunda = RecusaItensDaNota(dias[1]);
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  Prepara(Dia(dias[0]), static_cast<int>(todos.size()));
  script.ExpectModal(kReprocesso)
      .WaitUntil("stopped", [](QWidget* r) {
        auto* j = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        return j->btnRepetir->isVisible() && j->B_Sair->isEnabled();
      })
      .Click("B_Sair");
  script.ExpectModal("F_Erro").Close(ui::Result::Ok);
  EXPECT_FALSE(Verifica(Tax::ICMS));
  const std::string nova = db::Variant(w->vSequencial_ICMS).AsString();
  GravaVerificada(q);
  host.Exec("delete from falha");
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  std::set<std::string> fora;
  for (const Item& i : todos)
    if (ItensDaNota("i.sequencial_item_entrada = " + i.id)[0].regra == "17") fora.insert(i.id);
  ASSERT_FALSE(fora.empty());
  ASSERT_EQ(taxrules::ItensForaDaVigencia(Tax::ICMS).size(), fora.size());
  // Each stranded item is covered now by the version, no other.
  const taxrules::Pendencias pendencias = taxrules::PendenciasDeReprocesso(Tax::ICMS);
  EXPECT_EQ(pendencias.sem_regra, 0);
  ASSERT_EQ(pendencias.itens.size(), fora.size());
  for (const taxrules::ItemPendente& p : pendencias.itens) {
    EXPECT_EQ(p.gravada, 17);
    EXPECT_EQ(db::Variant(p.cobre).AsString(), nova);
  }

  const QString oferta = QString::fromUtf8("Existem ") +
                         QString("%1").arg(static_cast<int>(fora.size()), 2, 10, QChar('0')) +
                         QString::fromUtf8(" itens de Notas Fiscais de Entrada gravados com uma regra "
                                           "de ICMS cuja vigência não abrange a data de entrada "
                                           "deles.\n\nDeseja reprocessá-los agora pela regra "
                                           "vigente nessa data?");
  const auto abre = [&](const std::string& id) {
    q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(id)));
    w->EditaRegra(Tax::ICMS);
    EXPECT_EQ(q.State(), db::DatasetState::Edit) << "the change goes on";
    w->CancelaRegra(Tax::ICMS);
  };
  // A rule without stranded items asks nothing.
  abre(Um("select min(id_parametro_imp_ent_icms) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where "
          "id_parametro_imp_ent_icms not in (17, " + nova + ")"));
  // No: nothing is written.
  script.ExpectConfirmation(oferta, ui::Buttons::YesNo, ui::Result::No);
  abre(nova);
  EXPECT_EQ(taxrules::ItensForaDaVigencia(Tax::ICMS).size(), fora.size());
  // Yes, from the old rule's side this time: the items move to the version.
  int gravados = -1;
  script.ExpectConfirmation(oferta, ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal(kReprocesso)
      .WaitUntil("finished", [](QWidget* r) {
        return static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r)->B_Sair->isEnabled();
      })
      .Run([&gravados](QWidget* r) {
        auto* j = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r);
        EXPECT_EQ(j->lblTexto->text(),
                  QString::fromUtf8("Reprocessamento das Notas Fiscais de Entrada concluído."));
        gravados = j->ItensGravados();
      })
      .Click("B_Sair");
  abre("17");
  EXPECT_EQ(gravados, static_cast<int>(fora.size()));
  EXPECT_TRUE(taxrules::ItensForaDaVigencia(Tax::ICMS).empty());
  for (const Item& i : todos) {
    SCOPED_TRACE("item " + i.id);
    const Item agora = ItensDaNota("i.sequencial_item_entrada = " + i.id)[0];
    EXPECT_EQ(agora.regra, nova);
    EXPECT_EQ(db::Variant(agora.icms).AsFloat(), 9);
  }
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""), regras) << "no new version";
  // Nothing is left to offer.
  abre(nova);
}

// Rule 17 of ICMS closed the day before its second entry day and version
// 9001 (rate 9) from then: the items of the later days are stranded and
// 9001 covers them. Once the offer is answered, before anything is
// written, another session on its own connection changes the rules; each
// item must take the rule that applies when it is written.
struct PendenteCaso {
  const char* nome;
  bool versiona;       // 9001 ended before its start and 9003 (rate 11) added; else 9002, a tie
  const char* regra;   // the stranded items' rule afterwards
  const char* icms;    // and their rate (null: as before)
  const char* empate;  // the rules named for each item left, if any
};

void PrintTo(const PendenteCaso& c, std::ostream* os) { *os << c.nome; }

std::string NewDatabaseFile() {
  static QTemporaryDir dir;
  static int n = 0;
  return QDir(dir.path()).filePath(QString("impact_%1.db").arg(++n)).toStdString();
}

// A copy of ICMS rule 17 as `id`, from `inicio` (canonical date), rate `aliquota`.
std::vector<std::string> CopiaDa17(int id, const std::string& inicio, double aliquota) {
  const std::string t = "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"";
  return {"drop table if exists temp.copia",
          "create temp table copia as select * from " + t + " where id_parametro_imp_ent_icms = 17",
          "update copia set id_parametro_imp_ent_icms = " + std::to_string(id) +
              ", data_inicial = '" + inicio + "', data_final = null, aliquota = " +
              std::to_string(aliquota),
          "insert into " + t + " select * from copia"};
}

class PendingSessionsCase : public ReprocessTest,
                            public ::testing::WithParamInterface<PendenteCaso> {
 protected:
  PendingSessionsCase() : ReprocessTest(NewDatabaseFile()) {}
  void SetUp() override {
    ReprocessTest::SetUp();
    other = std::make_unique<testhost::HostDb>(sqlite3_db_filename(host.handle(), "main"));
  }
  void TearDown() override {
    other.reset();
    ReprocessTest::TearDown();
  }
  std::unique_ptr<testhost::HostDb> other;
};

TEST_P(PendingSessionsCase, EachStrandedItemTakesTheRuleOfItsWrite) {
  const PendenteCaso& c = GetParam();
  const std::vector<std::string> dias = Dias();
  ASSERT_EQ(dias.size(), 3u);
  const std::string inicio = dias[1] + " 00:00:00";
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" set data_final = datetime('" + inicio +
            "', '-1 day') where id_parametro_imp_ent_icms = 17");
  for (const std::string& sql : CopiaDa17(9001, inicio, 9)) host.Exec(sql);
  // The stranded items, in the order they are worked, and their invoices.
  std::vector<std::string> itens, linhas;
  for (const std::string& l : host.Column(
           "select i.sequencial_item_entrada || '|' || n.nota_entrada || '/' || n.serie from "
           "\"KOVRA_MAT.ITEM_ENTRADA\" i join \"KOVRA_MAT.NOTA_ENTRADA\" n using "
           "(sequencial_nota_entrada) where i.id_parametro_imp_ent_icms = 17 and n.data_entrada >= '" +
           inicio + "' order by n.data_entrada, i.sequencial_nota_entrada, i.sequencial_item_entrada")) {
    const std::string item = l.substr(0, l.find('|'));
    itens.push_back(item);
    linhas.push_back("Item " + item + " da nota " + l.substr(l.find('|') + 1) + ", ICMS: as regras " +
                     (c.empate ? c.empate : "") + " se aplicam.");
  }
  ASSERT_GE(itens.size(), 2u);
  ASSERT_LE(itens.size(), 10u);
  std::vector<std::string> icms_antes;
  for (const std::string& item : itens)
    icms_antes.push_back(ItensDaNota("i.sequencial_item_entrada = " + item)[0].icms);
  std::vector<std::string> outra;
  if (c.versiona) {
    outra = CopiaDa17(9003, inicio, 11);
    outra.push_back("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" set data_final = datetime('" +
                    inicio + "', '-1 day') where id_parametro_imp_ent_icms = 9001");
  } else {
    outra = CopiaDa17(9002, inicio, 9);
  }
  const std::string antes = Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where "
                               "id_parametro_imp_ent_icms = 17");

  db::Query& q = w->Dados().Regras(Tax::ICMS);
  w->pgImpostos->setCurrentIndex(static_cast<int>(Tax::ICMS));
  q.Close();
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(17)));
  script.ExpectConfirmation(
      QString::fromUtf8("Existem ") + QString("%1").arg(static_cast<int>(itens.size()), 2, 10, QChar('0')) +
          QString::fromUtf8(" itens de Notas Fiscais de Entrada gravados com uma regra de ICMS cuja "
                            "vigência não abrange a data de entrada deles.\n\nDeseja reprocessá-los "
                            "agora pela regra vigente nessa data?"),
      ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal(kReprocesso)
      .Run([&](QWidget*) {
        for (const std::string& sql : outra) other->Exec(sql);
      })
      .WaitUntil("finished", [](QWidget* r) {
        return static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r)->B_Sair->isEnabled();
      })
      .Click("B_Sair");
  if (c.empate) {
    QString texto = QString("%1").arg(static_cast<int>(itens.size()), 2, 10, QChar('0')) +
                    QString::fromUtf8(" itens não foram reprocessados: quando seriam gravados, não "
                                      "havia uma única regra que se aplicasse a eles.");
    for (const std::string& l : linhas) texto += "\n" + QString::fromStdString(l);
    script.ExpectInformation(texto);
  }
  w->EditaRegra(Tax::ICMS);
  w->CancelaRegra(Tax::ICMS);
  EXPECT_TRUE(script.AllConsumed()) << script.Pending();

  for (std::size_t i = 0; i < itens.size(); ++i) {
    SCOPED_TRACE("item " + itens[i]);
    const Item agora = ItensDaNota("i.sequencial_item_entrada = " + itens[i])[0];
    EXPECT_EQ(agora.regra, c.regra);
    EXPECT_EQ(db::Variant(agora.icms).AsFloat(),
              db::Variant(std::string(c.icms ? c.icms : icms_antes[i].c_str())).AsFloat());
  }
  EXPECT_EQ(Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where id_parametro_imp_ent_icms = 9001"),
            "0");
  if (c.empate) {
    EXPECT_EQ(Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where id_parametro_imp_ent_icms = 17"),
              antes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PendingSessionsCase,
    ::testing::Values(
        PendenteCaso{"CoveringRuleReplaced", true, "9003", "11", nullptr},
        PendenteCaso{"TyingRuleAdded", false, "17", nullptr, "9001, 9002"}),
    [](const ::testing::TestParamInfo<PendenteCaso>& info) { return std::string(info.param.nome); });

// A change whose write failed is still cached when the user saves again;
// "No" to the impact question drops it through the cancel path, so no later
// write carries it unseen.
TEST_F(ImpactTest, NoToTheImpactQuestionDropsAFailedCachedChange) {
  host.Exec("create trigger recusa_regra before update on \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" when "
            "old.id_parametro_imp_ent_icms = 17 begin select raise(abort, 'ORA-00054: resource busy "
            "and acquire with NOWAIT specified'); end");
  const std::string aliquota = Regra(Tax::ICMS, "aliquota", "17");
  db::Query& q = Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  EXPECT_THROW(GravaVerificada(q), db::DatabaseError);
  ASSERT_TRUE(q.UpdatesPending()) << "the failed write stays cached";
  ASSERT_EQ(q.State(), db::DatasetState::Edit);
  host.Exec("drop trigger recusa_regra");

  script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::No);
  EXPECT_TRUE(Verifica(Tax::ICMS));
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), db::Variant(aliquota).AsFloat());
  // A later write of the query has nothing of it to carry.
  q.ApplyUpdates();
  EXPECT_EQ(Regra(Tax::ICMS, "aliquota", "17"), aliquota);
}

TEST_F(ReprocessTest, InvoicesAreWorkedInEntryDateOrderEachOnce) {
  // Rule 17's invoices A (2 items), B (2) and C (3) shown A B A B C C C:
  // worked A A B B C C C, each invoice's items together.
  const std::vector<Item> todos = ItensDaNota("i.id_parametro_imp_ent_icms = 17");
  ASSERT_EQ(todos.size(), 7u);
  std::map<std::string, std::vector<std::string>> por_nota;
  for (const Item& i : todos) por_nota[i.nota].push_back(i.id);
  ASSERT_EQ(por_nota.size(), 3u);
  auto nota = por_nota.begin();
  const std::vector<std::string>& a = nota->second;
  const std::vector<std::string>& b = (++nota)->second;
  const std::vector<std::string>& c = (++nota)->second;
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  const std::vector<std::string> ordem = {a[0], b[0], a[1], b[1], c[0], c[1], c[2]};
  for (std::size_t k = 0; k < ordem.size(); ++k)
    host.Exec("update \"KOVRA_MAT.ITEM_ENTRADA\" set quantidade_conversao = " +
              std::to_string(k + 1) + " where sequencial_item_entrada = " + ordem[k]);

  Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  const db::DateTime primeiro = Dia(Dias()[0]);
  script.ExpectWarning(Pergunta("ICMS", "7"), ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal(kDialogo)
      .Click("rbAplicarAlteracaoPartirDocumento")
      .Run([primeiro](QWidget* d) {
        widgets::BandedGrid* g = Opcoes(d)->view_ItensEntrada;
        g->SetSortRank(g->ColumnOfField("QUANTIDADE_CONVERSAO"), 1);
        Marca(d, primeiro);
      })
      .Click("btn_Processar");
  script.ExpectConfirmation(
      QString::fromUtf8("Deseja criar cópia da regra com início de vigência em ") +
          QString::fromStdString(primeiro.ToDateString()) +
          " e reprocessar os 7 documentos selecionados aplicando a nova regra?",
      ui::Buttons::YesNo, ui::Result::Yes);
  int notas = -1;
  script.ExpectModal(kReprocesso)
      .WaitUntil("work done", [](QWidget* r) {
        return static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r)->B_Sair->isEnabled();
      })
      .Run([&notas](QWidget* r) {
        notas = static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r)->NotasRecalculadas();
      })
      .Click("B_Sair");
  EXPECT_FALSE(Verifica(Tax::ICMS));
  EXPECT_EQ(notas, 3);
}

struct ReprocessaCase {
  const char* name;
  Tax tax;
  int id;
  const char* imposto;
  const char* campo_regra;  // the rate edited to 3.5
  const char* campo_item;   // where the item takes it
};

const ReprocessaCase kReprocessa[] = {
    {"IPI", Tax::IPI, 1, "IPI", "ALIQUOTA", "IPI"},
    {"PIS/COFINS", Tax::PISCOFINS, 4, "PISCOFINS", "ALIQUOTA_COFINS", "ALIQUOTA_PERCENTUAL_COFINS"},
};

TEST_F(ReprocessTest, OnlyTheChangedTaxIsTakenFromTheNewVersion) {
  for (const ReprocessaCase& c : kReprocessa) {
    SCOPED_TRACE(c.name);
    const std::string coluna = taxrules::Profile(c.tax).id_field;
    // From the first day of an open period on (the first six months are closed).
    const std::string desde = "i." + coluna + " = " + std::to_string(c.id) +
                              " and n.data_entrada >= (select date(inicio_imposto_entrada_auto, "
                              "'+7 months') from \"KOVRA.CONFIG_KOVRA\")";
    const std::string dia = Um("select min(substr(n.data_entrada,1,10)) from "
                               "\"KOVRA_MAT.ITEM_ENTRADA\" i join \"KOVRA_MAT.NOTA_ENTRADA\" n "
                               "using (sequencial_nota_entrada) where " + desde);
    const std::vector<Item> antes = ItensDaNota(desde);
    ASSERT_FALSE(antes.empty());
    // An item without an ICMS rate is written back with 0.
    host.Exec("update \"KOVRA_MAT.ITEM_ENTRADA\" set icms = null where sequencial_item_entrada = " +
              antes[0].id);
    const std::string nulo = antes[0].id;
    db::Query& q = Edita(c.tax, c.id, [&](db::Query& r) { r.FieldByName(c.campo_regra).SetAsFloat(3.5); });
    Prepara(Dia(dia), static_cast<int>(antes.size()), c.imposto, Itens(c.tax, c.id));
    script.ExpectModal(kReprocesso)
        .WaitUntil("work done", [](QWidget* r) {
          return static_cast<TF_Parametros_Imposto_Entrada_Reprocesso*>(r)->B_Sair->isEnabled();
        })
        .Click("B_Sair");
    EXPECT_FALSE(Verifica(c.tax));
    const std::string nova = db::Variant(w->vSequencial(c.tax)).AsString();
    GravaVerificada(q);
    for (const Item& item : antes) {
      SCOPED_TRACE("item " + item.id);
      const std::string onde = " from \"KOVRA_MAT.ITEM_ENTRADA\" where sequencial_item_entrada = " + item.id;
      EXPECT_EQ(Um("select " + coluna + onde), nova);
      EXPECT_EQ(db::Variant(Um(std::string("select ") + c.campo_item + onde)).AsFloat(), 3.5);
      const Item agora = ItensDaNota("i.sequencial_item_entrada = " + item.id)[0];
      EXPECT_EQ(agora.regra, item.regra);  // the ICMS rule stays
      if (item.id == nulo) {
        EXPECT_EQ(db::Variant(agora.icms).AsFloat(), 0);
      } else {
        EXPECT_EQ(agora.icms, item.icms);
      }
    }
    EXPECT_EQ(Regra(c.tax, "data_final", std::to_string(c.id)),
              db::DateTime(Dia(dia).days - 1).ToCanonical());
  }
}

// ---- a new rule taking over items ---------------------------------------------------------------

TEST_F(ImpactTest, NewRuleTakingOverItemsClosesTheStoredRuleAndIsStoredOnce) {
  w->pgImpostos->setCurrentIndex(0);
  db::Query& q = w->Dados().Regras(Tax::ICMS);
  const std::string regras_antes = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  const db::DateTime amanha(DataServidor().DateOnly().days + 1);
  q.Insert();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(2);
  q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString("Compra para Industrialização");
  q.FieldByName("UF_ORIGEM").SetAsString("SC");
  q.FieldByName("UF_DESTINO").SetAsString("PE");
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/2025"));
  q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
  q.FieldByName("ALIQUOTA").SetAsFloat(4);
  VersaoFutura(amanha, [](QWidget* d) {
    EXPECT_EQ(Opcoes(d)->cxHeader1->At(2).text, "Novo Registro");
    EXPECT_EQ(Opcoes(d)->view_ItensEntrada->ViewRowCount(), 7);
  });
  bool abortou = false;
  try {
    w->VerificaSobreposicaoRegra_ICMS();
  } catch (const db::Abort&) {
    abortou = true;
  }
  EXPECT_TRUE(abortou);  // the save ends silently: the version is stored already
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  const std::string nova = db::Variant(w->vSequencial_ICMS).AsString();
  EXPECT_NE(nova, "17");
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
            std::to_string(std::stoi(regras_antes) + 1));
  EXPECT_EQ(Regra(Tax::ICMS, "count(*)", "17"), "1");
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), db::DateTime(amanha.days - 1).ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", "17")).AsFloat(), 7);
  EXPECT_EQ(Regra(Tax::ICMS, "data_inicial", nova), amanha.ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", nova)).AsFloat(), 4);
  // The grid shows the stored rows, the new version among them.
  EXPECT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(nova)));
  EXPECT_EQ(q.RecordCount(), std::stoi(regras_antes) + 1 - 1 /* category 99 has no row */);
}

// A PIS/COFINS rule for category 1 and regime 1 where only the general rule
// of the category (rule 1, regime 0, 46 posted items) exists: the overlap
// check finds no stored rule of its key, so no rule is versioned or closed
// and the save goes on without a question.
TEST_F(ImpactTest, NewRuleOverlappingNoStoredRuleClosesNothingAndAsksNothing) {
  ASSERT_NE(Itens(Tax::PISCOFINS, 1), "0");
  w->pgImpostos->setCurrentIndex(static_cast<int>(Tax::PISCOFINS));
  db::Query& q = w->Dados().Regras(Tax::PISCOFINS);
  const std::string regras_antes =
      Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\"");
  q.Insert();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(1);
  q.FieldByName("ENQUADRAMENTO_ESTABELECIMENTO").SetAsInteger(1);
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/2025"));
  q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("50");
  q.FieldByName("ALIQUOTA_PIS").SetAsFloat(1.65);
  EXPECT_NO_THROW(w->VerificaSobreposicaoRegra_PISCOFINS());
  EXPECT_TRUE(
      w->Dados().MemOriginal_PISCOFINS.FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").IsNull());
  EXPECT_EQ(q.State(), db::DatasetState::Insert);
  EXPECT_EQ(w->vSequencial_PISCOFINS, 0);
  EXPECT_EQ(Regra(Tax::PISCOFINS, "data_final", "1"), "NULL");
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\""), regras_antes);
  q.Cancel();
}

// A new rule whose first write failed went back into edit; saved again over
// posted items of rule 17 it is still an insert: the stored rule 17 is the
// one that ends, the version carries the user's values, and the pending
// insert is dropped (the version is the rule's only copy).
TEST_F(ImpactTest, RetriedNewRuleIsAnInsertInEveryStep) {
  w->pgImpostos->setCurrentIndex(0);
  db::Query& q = w->Dados().Regras(Tax::ICMS);
  const std::string chave = Um("select sequencial_categoria_entrada || '|' || uf_origem || '|' || "
                               "uf_destino from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where "
                               "id_parametro_imp_ent_icms = 17");
  const std::string regras_antes = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  host.Exec("create trigger trava before insert on \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
            "begin select raise(abort, 'ORA-00054: resource busy and acquire with NOWAIT "
            "specified'); end");
  // A period years before the key's stored rules: nothing meets it, and its
  // write fails.
  q.Insert();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(2);
  q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString("Compra para Industrialização");
  q.FieldByName("UF_ORIGEM").SetAsString("SC");
  q.FieldByName("UF_DESTINO").SetAsString("PE");
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/2001"));
  q.FieldByName("DATA_FINAL").SetValue(*db::DateTime::ParseBrazilian("31/12/2001"));
  q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
  q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsInteger(2102);
  q.FieldByName("ALIQUOTA").SetAsFloat(4);
  EXPECT_THROW(q.Post(), db::DatabaseError);
  ASSERT_EQ(q.State(), db::DatasetState::Edit);
  host.Exec("drop trigger trava");

  // Saved again from a date posted items of rule 17 lie in.
  const db::DateTime amanha(DataServidor().DateOnly().days + 1);
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/2025"));
  q.FieldByName("DATA_FINAL").Clear();
  VersaoFutura(amanha);
  bool abortou = false;
  try {
    w->VerificaSobreposicaoRegra_ICMS();
  } catch (const db::Abort&) {
    abortou = true;
  }
  EXPECT_TRUE(abortou);
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_FALSE(q.UpdatesPending());
  const std::string nova = db::Variant(w->vSequencial_ICMS).AsString();
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), db::DateTime(amanha.days - 1).ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", "17")).AsFloat(), 7);
  EXPECT_EQ(Regra(Tax::ICMS, "data_inicial", nova), amanha.ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", nova)).AsFloat(), 4);
  EXPECT_EQ(Regra(Tax::ICMS, "sequencial_categoria_entrada || '|' || uf_origem || '|' || uf_destino",
                  nova),
            chave);
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
            std::to_string(std::stoi(regras_antes) + 1));
}

// ---- the dialog on its own --------------------------------------------------------------------

class DialogTest : public ReprocessTest {
 protected:
  // The dialog over rule 17 in edit with ICMS 9 %, shown without a modal loop.
  std::unique_ptr<Dialog> Abre() {
    Edita(Tax::ICMS, 17, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
    std::unique_ptr<Dialog> d(
        new Dialog(w.get(), Tax::ICMS, w->Dados().Q_ICMS, w->Dados().MemOriginal_ICMS, 17));
    d->show();
    return d;
  }
  static int Marcados(Dialog& d) {
    int n = 0;
    for (int i = 0; i < d.view_ItensEntrada->ViewRowCount(); ++i)
      n += d.view_ItensEntrada->RowValue(i, "SELECIONADO").AsInteger() == 1;
    return n;
  }
};

TEST_F(DialogTest, CheckingAnItemSelectsThatDayAndLaterUncheckingClearsAll) {
  const std::vector<std::string> dias = Dias();
  std::unique_ptr<Dialog> d = Abre();
  ASSERT_EQ(d->view_ItensEntrada->ViewRowCount(), 7);
  EXPECT_FALSE(d->view_ItensEntrada->Column(d->view_ItensEntrada->ColumnOfField("SELECIONADO")).visible);
  d->rbAplicarAlteracaoPartirDocumento->setChecked(true);
  EXPECT_TRUE(d->view_ItensEntrada->Column(d->view_ItensEntrada->ColumnOfField("SELECIONADO")).visible);
  EXPECT_FALSE(d->rbDescartarAlteracoes->isChecked());

  Marca(d.get(), Dia(dias[1]));
  const int depois = static_cast<int>(
      ItensDaNota("i.id_parametro_imp_ent_icms = 17 and n.data_entrada >= '" + dias[1] + "'").size());
  EXPECT_EQ(Marcados(*d), depois);
  EXPECT_EQ(d->CountSelecaoItens(), depois);
  EXPECT_EQ(d->MenorDataSelecaoItens(), Dia(dias[1]));
  // Checking an earlier one adds the earlier days.
  Marca(d.get(), Dia(dias[0]));
  EXPECT_EQ(Marcados(*d), 7);
  // Unchecking any item clears every mark.
  Marca(d.get(), Dia(dias[2]));
  EXPECT_EQ(Marcados(*d), 0);
  EXPECT_EQ(d->CountSelecaoItens(), 0);
  // The marks are kept across options but editing follows the option.
  d->rbCriarCopiaDaRegraInicioFuturo->setChecked(true);
  EXPECT_FALSE(d->view_ItensEntrada->EditingAllowed());
  EXPECT_TRUE(d->deDataInicioVigenciaFutura->isEnabled());
  EXPECT_FALSE(d->rbAplicarAlteracaoPartirDocumento->isChecked());
  d->rbDescartarAlteracoes->setChecked(true);
  EXPECT_FALSE(d->deDataInicioVigenciaFutura->isEnabled());
  EXPECT_TRUE(d->deDataInicioVigenciaFutura->IsNull());
}

TEST_F(DialogTest, OnlyChangedValuesAreHighlightedNeverTheRuleId) {
  std::unique_ptr<Dialog> d = Abre();
  db::MemTable& mem = w->Dados().MemOriginal_ICMS;
  mem.Edit();
  mem.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS_NEW").SetAsInteger(999);
  mem.FieldByName("UF_ORIGEM_NEW").SetAsString(" SC ");  // the same apart from blanks
  mem.Post();
  const widgets::RecordGrid& g = *d->grd_ICMS;
  struct Caso {
    const char* field;
    bool marcado;
  };
  for (const Caso& c : {Caso{"ID_PARAMETRO_IMP_ENT_ICMS", false}, Caso{"ALIQUOTA", true},
                        Caso{"UF_ORIGEM", false}, Caso{"UF_DESTINO", false},
                        Caso{"DATA_INICIAL", false}}) {
    SCOPED_TRACE(c.field);
    const int row = g.RowOfField(c.field);
    ASSERT_GE(row, 0);
    EXPECT_EQ(d->Destacado(g, row, 1), c.marcado);
    EXPECT_FALSE(d->Destacado(g, row, 0));  // the original side never
  }
  EXPECT_EQ(d->cxHeader1->At(2).text, "Alterado");
  EXPECT_FALSE(d->pgTipoImposto->isTabVisible(1));
  d->rbAplicarAlteracaoPartirDocumento->setChecked(true);
  d->resize(1280, 760);
  d->grab().save("/tmp/impacto_dialogo.png");
}

TEST_F(DialogTest, ItemsStatementGoesToThePrivateTemporaryFolder) {
  QTemporaryDir temp;
  script.SetTempFolder(temp.path() + "/");
  std::unique_ptr<Dialog> d = Abre();
  QFile f(temp.path() + "/kovra-" + QString::number(::getuid()) + "/Q_Item_Entrada.SQL");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), d->Q_Item_Entrada.SQL().Text());
  EXPECT_FALSE(QFile::exists(temp.path() + "/Q_Item_Entrada.SQL"));

  // A folder it may not use does not stop the dialog.
  QTemporaryDir outra;
  const std::string privada = outra.path().toStdString() + "/kovra-" + std::to_string(::getuid());
  ASSERT_EQ(::mkdir(privada.c_str(), 0755), 0);
  script.SetTempFolder(outra.path() + "/");
  d.reset();
  w->Dados().Regras(Tax::ICMS).Cancel();
  d = Abre();
  EXPECT_EQ(d->view_ItensEntrada->ViewRowCount(), 7);
}

TEST(PrivateTempFile, WrittenOwnerOnlyAndNeverThroughALink) {
  QTemporaryDir base;
  const std::string pasta = base.path().toStdString() + "/";
  const std::string privada = pasta + "kovra-" + std::to_string(::getuid());
  ASSERT_TRUE(taxrules::GravaArquivoPrivado(pasta, "Q_Item_Entrada.SQL", "select 1"));
  struct stat st {};
  ASSERT_EQ(::stat(privada.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  QFile f(QString::fromStdString(privada + "/Q_Item_Entrada.SQL"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "select 1");
  f.close();
  // Rewritten whole.
  ASSERT_TRUE(taxrules::GravaArquivoPrivado(pasta, "Q_Item_Entrada.SQL", "x"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "x");
  f.close();

  // A planted link at the file's name is not followed.
  const std::string alvo = pasta + "alvo";
  { QFile a(QString::fromStdString(alvo)); ASSERT_TRUE(a.open(QIODevice::WriteOnly)); a.write("keep"); }
  QFile::remove(QString::fromStdString(privada + "/Q_Item_Entrada.SQL"));
  ASSERT_EQ(::symlink(alvo.c_str(), (privada + "/Q_Item_Entrada.SQL").c_str()), 0);
  EXPECT_FALSE(taxrules::GravaArquivoPrivado(pasta, "Q_Item_Entrada.SQL", "evil"));
  QFile a(QString::fromStdString(alvo));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), "keep");

  // A folder of that name that others may enter, or a link in its place, is refused.
  QTemporaryDir outra;
  const std::string pasta2 = outra.path().toStdString() + "/";
  const std::string privada2 = pasta2 + "kovra-" + std::to_string(::getuid());
  ASSERT_EQ(::mkdir(privada2.c_str(), 0777), 0);
  ::chmod(privada2.c_str(), 0777);
  EXPECT_FALSE(taxrules::GravaArquivoPrivado(pasta2, "Q_Item_Entrada.SQL", "x"));
  ::rmdir(privada2.c_str());
  ASSERT_EQ(::symlink(base.path().toStdString().c_str(), privada2.c_str()), 0);
  EXPECT_FALSE(taxrules::GravaArquivoPrivado(pasta2, "Q_Item_Entrada.SQL", "x"));
}

}  // namespace

namespace {

// ---- which rule a new one takes over ----------------------------------------------------------

// PIS/COFINS category 1 has only its general rule (regime none), which
// governs 46 items: a rule for regime 1 competes with no stored rule, so
// nothing is asked and nothing closed; the general rule keeps its period.
TEST_F(ImpactTest, RegimeRuleBesideTheGeneralRuleClosesNothing) {
  w->pgImpostos->setCurrentIndex(2);
  db::Query& q = w->Dados().Regras(Tax::PISCOFINS);
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\"");
  q.Insert();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(1);
  q.FieldByName("ENQUADRAMENTO_ESTABELECIMENTO").SetAsInteger(1);
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/2026"));
  q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("50");
  q.FieldByName("ALIQUOTA_PIS").SetAsFloat(1.65);
  q.FieldByName("ALIQUOTA_COFINS").SetAsFloat(7.6);
  bool abortou = false;
  try {
    w->VerificaSobreposicaoRegra_PISCOFINS();
  } catch (const db::Abort&) {
    abortou = true;
  }
  EXPECT_FALSE(abortou);
  EXPECT_EQ(w->vSequencial_PISCOFINS, 0);
  GravaVerificada(q);
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\""),
            std::to_string(std::stoi(regras) + 1));
  EXPECT_EQ(Regra(Tax::PISCOFINS, "data_final", "1"), "NULL");
  EXPECT_EQ(Itens(Tax::PISCOFINS, 1), "46");
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" where "
               "sequencial_categoria_entrada = 1 and enquadramento_estabelecimento = 1"),
            "1");
}

// A new rule whose first write failed, corrected to the key of rule 17 and
// saved again, is still an insert: the rule it now takes over (17) is the one closed, the user's
// values are the version, and the failed insert is not written as well.
TEST_F(ImpactTest, RetriedNewRuleVersionsTheRuleItTakesOver) {
  host.Exec("create trigger recusa before insert on \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
            "when new.uf_destino = 'AM' begin select raise(abort, 'ORA-00054: resource "
            "busy and acquire with NOWAIT specified'); end");
  w->pgImpostos->setCurrentIndex(0);
  db::Query& q = w->Dados().Regras(Tax::ICMS);
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  w->b_add_ICMS->click();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(2);
  q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString("Compra para Industrialização");
  q.FieldByName("UF_ORIGEM").SetAsString("SC");
  q.FieldByName("UF_DESTINO").SetAsString("AM");
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/2025"));
  q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("1102");
  q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
  q.FieldByName("ALIQUOTA").SetAsFloat(4);
  script.ExpectModal("F_Erro").Close(ui::Result::Ok);
  w->sb_grava_ICMS->click();
  ASSERT_EQ(q.State(), db::DatasetState::Edit);
  host.Exec("drop trigger recusa");

  q.FieldByName("UF_DESTINO").SetAsString("PE");
  const db::DateTime amanha(DataServidor().DateOnly().days + 1);
  VersaoFutura(amanha);
  // The overlap step of the second save (the conflict step, which a rule of
  // rule 17's very key meets, is left out as for a first insert above).
  bool abortou = false;
  try {
    w->VerificaSobreposicaoRegra_ICMS();
  } catch (const db::Abort&) {
    abortou = true;
  }
  EXPECT_TRUE(abortou);  // the version is stored: the grid's insert is dropped
  EXPECT_FALSE(q.Editing());
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""),
            std::to_string(std::stoi(regras) + 1));
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "17"), db::DateTime(amanha.days - 1).ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", "17")).AsFloat(), 7);
  const std::string nova = db::Variant(w->vSequencial_ICMS).AsString();
  EXPECT_EQ(Regra(Tax::ICMS, "data_inicial", nova), amanha.ToCanonical());
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", nova)).AsFloat(), 4);
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where "
               "uf_destino = 'AM'"),
            "0");
}

// Rule 10 ended on 30/11/2025 and has a successor: a version from 2027
// would lengthen it. The dialog refuses the date and stays open; nothing is
// written.
TEST_F(ImpactTest, EndedRuleIsNotLengthenedByAVersion) {
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  db::Query& q = Edita(Tax::ICMS, 10, [](db::Query& r) { r.FieldByName("ALIQUOTA").SetAsFloat(9); });
  script.ExpectWarning(Pergunta("ICMS", Itens(Tax::ICMS, 10)), ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectModal(kDialogo)
      .Click("rbCriarCopiaDaRegraInicioFuturo")
      .Run([](QWidget* d) {
        Opcoes(d)->deDataInicioVigenciaFutura->SetValue(*db::DateTime::ParseBrazilian("01/01/2027"));
      })
      .Click("btn_Processar")
      .Run([](QWidget* d) {
        EXPECT_TRUE(d->isVisible());
        // The day after its end: the version would end (30/11/2025) before it starts.
        Opcoes(d)->deDataInicioVigenciaFutura->SetValue(*db::DateTime::ParseBrazilian("01/12/2025"));
      })
      .Click("btn_Processar")
      .Run([](QWidget* d) { d->close(); });
  script.ExpectWarning(QString::fromUtf8("A vigência da regra atual termina em 30/11/2025 e não "
                                         "pode ser prorrogada.\nInforme uma data de início até "
                                         "01/12/2025."),
                       ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectWarning(QString::fromUtf8("A data final da nova regra (30/11/2025) é anterior à "
                                         "data de início escolhida (01/12/2025)."),
                       ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectInformation(QString::fromUtf8("As alterações foram descartadas."));
  EXPECT_TRUE(Verifica(Tax::ICMS));
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_EQ(Regra(Tax::ICMS, "data_final", "10"), "2025-11-30 00:00:00");
  EXPECT_EQ(db::Variant(Regra(Tax::ICMS, "aliquota", "10")).AsFloat(),
            db::Variant(q.FieldByName("ALIQUOTA").AsString()).AsFloat());
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""), regras);
}

}  // namespace
