// Saving rules in the editor: the values a new rule starts with, the checks
// and their messages in order, the start date and period, the edit's
// snapshot and stamp, the write and re-read, cancel, deletion, the DIFAL
// differential, and what a failed write leaves behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "editor_fixture.h"
#include "platform/db/errors.h"
#include "platform/widgets/banded_grid.h"

namespace {

using taxrules::Profile;
using taxrules::Tax;

// A category of its own, so the conflict and overlap checks of a new rule
// meet no demo rule.
constexpr int kCategoria = 90;

// A valid value for each field a test fills in.
db::Variant Valor(Tax tax, const std::string& field) {
  static const std::map<std::string, db::Variant> values = {
      {"SEQUENCIAL_CATEGORIA_ENTRADA", db::Variant(std::int64_t{kCategoria})},
      {"UF_ORIGEM", db::Variant("AC")},
      {"UF_DESTINO", db::Variant("AM")},
      {"CODIGO_NATUREZA_OPERACAO", db::Variant(std::int64_t{1102})},
      {"ALIQUOTA", db::Variant(12.0)},
      {"ENQUADRAMENTO_ESTABELECIMENTO", db::Variant(std::int64_t{0})},
      {"CODIGO_BASE_CREDITO", db::Variant(std::int64_t{1})},
      {"CODIGO_TIPO_CREDITO", db::Variant(std::int64_t{1})},
      {"ALIQUOTA_PIS", db::Variant(1.65)},
      {"ALIQUOTA_COFINS", db::Variant(7.6)}};
  if (field == "CODIGO_SITUACAO_TRIBUTARIA")
    return db::Variant(tax == Tax::ICMS ? "00" : tax == Tax::IPI ? "00" : "50");
  const auto it = values.find(field);
  return it == values.end() ? db::Variant(0.0) : it->second;
}

class SavingTest : public taxrules_test::EditorFixture {
 protected:
  explicit SavingTest(const std::string& database = ":memory:") : EditorFixture(database) {}

  void BeforeEditor() override {
    host.Exec("insert into \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (sequencial_categoria_entrada, "
              "descricao) values (" + std::to_string(kCategoria) + ", 'Categoria de Teste')");
  }
  // The first record number of the tax's grid whose rule is open (no end
  // date) and governs no posted item: editing it touches no invoice, so the
  // impact check stays silent.
  int RegistroSemItens(Tax tax) {
    db::Query& q = Q(tax);
    const std::string id = Profile(tax).id_field;
    for (int r = 1; r <= q.RecordCount(); ++r) {
      q.SetRecNo(r);
      // No posted item of the rule's category at all, so no impact check
      // runs (it counts the items of every rule of the key).
      if (q.FieldByName("DATA_FINAL").IsNull() &&
          Count("from \"KOVRA_MAT.ITEM_ENTRADA\" i join \"" + db::AsciiUpper(Profile(tax).table) +
                "\" p using (" + id + ") where p.sequencial_categoria_entrada = " +
                q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString()) == 0)
        return r;
    }
    ADD_FAILURE() << "every rule governs posted items";
    return 1;
  }

  QString FocusedCaption(Tax tax) {
    const int c = View(tax).FocusedColumn();
    return c < 0 ? QString() : View(tax).Column(c).caption;
  }
  std::string Table(Tax tax) {
    std::string t = Profile(tax).table;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "\"" + t + "\"";
  }
  int Rules(Tax tax) { return Count("from " + Table(tax)); }

  // A new rule with every required field filled.
  void NewValidRule(Tax tax) {
    ShowTab(tax);
    Button("b_add_", tax)->click();
    for (const taxrules::RequiredField& r : Profile(tax).required)
      if (r.field != nullptr) Q(tax).FieldByName(r.field).SetValue(Valor(tax, r.field));
  }
  int DisplayRowOfId(Tax tax, int id) {
    for (int r = 0; r < View(tax).ViewRowCount(); ++r)
      if (View(tax).RowValue(r, Profile(tax).id_field).AsInteger() == id) return r;
    return -1;
  }
  // Saves with the save button; the error window is expected: returns its text.
  QString SaveRefused(Tax tax) {
    QString shown;
    ExpectErrorWindow(&shown);
    Button("sb_grava_", tax)->click();
    return shown;
  }
  // The next modal is the error window: answers it and returns its text.
  void ExpectErrorWindow(QString* text) {
    script.ExpectModal("F_Erro")
        .Run([text](QWidget* window) {
          *text = window->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        })
        .Close(ui::Result::Ok);
  }

};

// ---- new rules -------------------------------------------------------------------------

TEST_F(SavingTest, NewRuleStartsWithItsTaxDefaults) {
  struct Default {
    Tax tax;
    const char* field;
    const char* value;  // as text; "NULL" for none
  };
  const Default cases[] = {
      {Tax::ICMS, "NATUREZA_ESTABELECIMENTO", "0"}, {Tax::ICMS, "ENQUADRAMENTO_ESTABELECIMENTO", "0"},
      {Tax::ICMS, "CREDITA_DIFERENCIAL_ALIQUOTA", "0"}, {Tax::ICMS, "ALIQUOTA_DIFERIMENTO", "0"},
      {Tax::ICMS, "ALIQUOTA_DIFERENCIAL", "0"}, {Tax::ICMS, "DIFAL_FORMA_CALCULO", "U"},
      {Tax::ICMS, "ALIQUOTA_ORIGEM", "0"}, {Tax::ICMS, "ALIQUOTA_ICMS_INTERNO", "0"},
      {Tax::ICMS, "ALIQUOTA", "NULL"}, {Tax::ICMS, "CODIGO_SITUACAO_TRIBUTARIA", "NULL"},
      {Tax::ICMS, "FORMATO_ICMS_ST_RETIDO", "NULL"}, {Tax::ICMS, "ID_PARAMETRO_IMP_ENT_ICMS", "NULL"},
      {Tax::IPI, "CREDITA_IPI", "0"}, {Tax::IPI, "DEBITA_IPI", "0"}, {Tax::IPI, "ALIQUOTA", "NULL"},
      {Tax::PISCOFINS, "ENQUADRAMENTO_ESTABELECIMENTO", "0"}, {Tax::PISCOFINS, "CREDITA_PIS", "0"},
      {Tax::PISCOFINS, "CREDITA_COFINS", "0"}, {Tax::PISCOFINS, "CODIGO_BASE_CREDITO", "NULL"},
  };
  for (Tax tax : taxrules::kTaxes) {
    SCOPED_TRACE(Profile(tax).suffix);
    ShowTab(tax);
    Button("b_add_", tax)->click();
    db::Query& q = Q(tax);
    EXPECT_EQ(q.FieldByName("USUARIO_CRIACAO").AsString(), UsuarioAtual());
    EXPECT_EQ(q.FieldByName("DATA_CRIACAO").AsDateTime().ToDateString(), DataServidor().ToDateString());
    EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull());
    EXPECT_TRUE(q.FieldByName("DATA_INICIAL").IsNull());
    for (const Default& d : cases) {
      if (d.tax != tax) continue;
      const db::Field& f = q.FieldByName(d.field);
      EXPECT_EQ(f.IsNull() ? std::string("NULL") : f.AsString(), d.value) << d.field;
    }
    EXPECT_EQ(Focused(tax), "SEQUENCIAL_CATEGORIA_ENTRADA");
    EXPECT_FALSE(View(tax).ImmediatePost());
    Button("b_cancela_", tax)->click();
  }
}

// Every required field of each tax in its order: the warning names the
// field's caption, the focus goes to its column, the rule stays in insert
// with what was typed; filled in, the next one is asked for, and at the
// end the rule is stored and shown with the id the database gave it.
TEST_F(SavingTest, RequiredFieldsAreAskedForInTheirOrder) {
  struct Expected {
    const char* message;  // caption X of the message
    const char* column;   // caption of the focused column
  };
  const std::map<Tax, std::vector<Expected>> order = {
      {Tax::ICMS,
       {{"Categoria", "Categoria"}, {"UF Origem", "UF Origem"}, {"UF Destino", "UF Destino"},
        {"CFOP", "CFOP"}, {"CST", "CST"}, {"Alíquota", "Alíquota"}, {"Redução", "Redução"},
        {"ST Interna", "ST Interna"}, {"ST MVA", "ST MVA"}, {"ST Redução", "ST Redução"},
        {"Aliquota Diferimento", "Alíquota Diferimento"},
        {"Diferencial Alíquota", "Diferencial Alíquota"}}},
      {Tax::IPI, {{"Categoria", "Categoria"}, {"CST", "CST"}, {"Alíquota", "Alíquota"}}},
      {Tax::PISCOFINS,
       {{"Categoria", "Categoria"}, {"Enquadramento", "Enquadramento"},
        {"Base de Crédito", "Base de Crédito"}, {"Tipo de Crédito", "Tipo de Crédito"},
        {"CST", "CST"}, {"Alíquota PIS", "Alíquota PIS"}, {"Alíquota COFINS", "Alíquota COFINS"},
        {"Crédito Presumido", "Crédito Presumido"}}},
  };
  for (Tax tax : taxrules::kTaxes) {
    SCOPED_TRACE(Profile(tax).suffix);
    ShowTab(tax);
    db::Query& q = Q(tax);
    const int before = Rules(tax);
    Button("b_add_", tax)->click();
    std::vector<const char*> fields;
    for (const taxrules::RequiredField& r : Profile(tax).required)
      if (r.field != nullptr) fields.push_back(r.field);
    for (const char* f : fields) q.FieldByName(f).Clear();  // the defaults too
    ASSERT_EQ(fields.size(), order.at(tax).size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      SCOPED_TRACE(fields[i]);
      View(tax).SetFocusedColumn(Col(tax, "DATA_FINAL"));
      script.ExpectWarning(QString("É obrigatório informar o campo \"%1\"")
                               .arg(QString::fromUtf8(order.at(tax)[i].message)),
                           ui::Buttons::Ok, ui::Result::Ok);
      Button("sb_grava_", tax)->click();
      EXPECT_EQ(q.State(), db::DatasetState::Insert);
      EXPECT_EQ(Focused(tax), fields[i]);
      EXPECT_EQ(FocusedCaption(tax), QString::fromUtf8(order.at(tax)[i].column));
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_EQ(q.FieldByName(fields[j]).AsString(), Valor(tax, fields[j]).AsString());
      q.FieldByName(fields[i]).SetValue(Valor(tax, fields[i]));
    }
    Button("sb_grava_", tax)->click();
    EXPECT_EQ(q.State(), db::DatasetState::Browse);
    EXPECT_EQ(Rules(tax), before + 1);
    const std::string id = One("select max(" + std::string(Profile(tax).id_field) + ") from " + Table(tax));
    ASSERT_TRUE(q.Locate(Profile(tax).id_field, db::Variant(std::stod(id))));  // the stored id shows
    EXPECT_EQ(q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").AsString(), "Categoria de Teste");
    EXPECT_TRUE(View(tax).ImmediatePost());
  }
}

TEST_F(SavingTest, ReturnCategoryIsRefusedOnSave) {
  for (Tax tax : taxrules::kTaxes) {
    SCOPED_TRACE(Profile(tax).suffix);
    NewValidRule(tax);
    db::Query& q = Q(tax);
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(5);
    q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString("Devolução de Venda");
    const int before = Rules(tax);
    script.ExpectWarning("A Categoria não pode ser do tipo \"DEVOLUÇÃO\"", ui::Buttons::Ok,
                         ui::Result::Ok);
    Button("sb_grava_", tax)->click();
    EXPECT_EQ(q.State(), db::DatasetState::Insert);
    EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull());
    EXPECT_TRUE(q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").IsNull());
    EXPECT_EQ(Focused(tax), "SEQUENCIAL_CATEGORIA_ENTRADA");
    EXPECT_EQ(Rules(tax), before);
    Button("b_cancela_", tax)->click();
  }
}

// ---- start date and period ---------------------------------------------------------------

TEST_F(SavingTest, EmptyStartDateIsTheActivationDate) {
  NewValidRule(Tax::IPI);
  Button("sb_grava_", Tax::IPI)->click();
  EXPECT_EQ(One("select data_inicial from " + Table(Tax::IPI) + " where id_parametro_imp_ent_ipi = "
                "(select max(id_parametro_imp_ent_ipi) from " + Table(Tax::IPI) + ")"),
            One("select inicio_imposto_entrada_auto from \"KOVRA.CONFIG_KOVRA\""));
}

TEST_F(SavingTest, PeriodCheckRefusesAnEndBeforeTheStartOnly) {
  struct Case {
    const char* inicial;
    const char* final;
    bool refused;
  };
  const Case cases[] = {{"10/01/2026", "09/01/2026", true},
                        {"10/01/2026", "10/01/2026", false},
                        {"10/01/2026", "11/01/2026", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inicial) + " - " + c.final);
    NewValidRule(Tax::PISCOFINS);
    db::Query& q = Q(Tax::PISCOFINS);
    q.FieldByName("DATA_INICIAL").SetValue(db::Variant(*db::DateTime::ParseBrazilian(c.inicial)));
    q.FieldByName("DATA_FINAL").SetValue(db::Variant(*db::DateTime::ParseBrazilian(c.final)));
    if (c.refused) {
      script.ExpectWarning("A \"Data Final\" da Vigência não pode ser maior que a \"Data Inicial\"",
                           ui::Buttons::Ok, ui::Result::Ok);
    }
    // The rule of the case before would be in conflict with this one.
    host.Exec("delete from " + Table(Tax::PISCOFINS) + " where sequencial_categoria_entrada = " +
              std::to_string(kCategoria));
    const int before = Rules(Tax::PISCOFINS);
    w->sb_grava_PISCOFINS->click();
    if (c.refused) {
      EXPECT_EQ(q.State(), db::DatasetState::Insert);
      EXPECT_EQ(Focused(Tax::PISCOFINS), "DATA_INICIAL");
      EXPECT_EQ(q.FieldByName("DATA_FINAL").AsDateTime().ToDateString(), c.final);
      w->b_cancela_PISCOFINS->click();
    }
    EXPECT_EQ(Rules(Tax::PISCOFINS), before + (c.refused ? 0 : 1));
  }
}

// ---- edit and cancel ------------------------------------------------------------------------

TEST_F(SavingTest, EditKeepsTheStoredRuleAsOriginalAndStampsTheChange) {
  db::Query& q = Q(Tax::ICMS);
  const int registro = RegistroSemItens(Tax::ICMS);
  q.SetRecNo(registro);
  const std::string id = q.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsString();
  const double aliquota = q.FieldByName("ALIQUOTA").AsFloat();
  w->b_modifica_ICMS->click();
  db::MemTable& original = w->Dados().MemOriginal_ICMS;
  ASSERT_EQ(original.RecordCount(), 1);
  EXPECT_EQ(original.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsString(), id);
  EXPECT_DOUBLE_EQ(original.FieldByName("ALIQUOTA").AsFloat(), aliquota);
  EXPECT_EQ(q.FieldByName("USUARIO_ALTERACAO").AsString(), UsuarioAtual());

  q.FieldByName("ALIQUOTA").SetAsFloat(aliquota + 1);
  q.FieldByName("DIFAL_FORMA_CALCULO").SetAsString("D");
  q.FieldByName("ID_CLASSIFICACAO_FISCAL").Clear();
  w->sb_grava_ICMS->click();
  ASSERT_EQ(q.State(), db::DatasetState::Browse);

  // The comparison record: stored values on the plain side, the edited
  // ones on the _NEW side (an emptied field is not copied).
  EXPECT_DOUBLE_EQ(original.FieldByName("ALIQUOTA").AsFloat(), aliquota);
  EXPECT_DOUBLE_EQ(original.FieldByName("ALIQUOTA_NEW").AsFloat(), aliquota + 1);
  EXPECT_EQ(original.FieldByName("DIFAL_FORMA_CALCULO_NEW").AsString(), "D");
  EXPECT_EQ(original.FieldByName("DESCRICAO_DIFAL_FORMA_CALC_NEW").AsString(),
            "Base Dupla (Por Dentro)");
  EXPECT_EQ(original.FieldByName("UF_ORIGEM_NEW").AsString(), q.FieldByName("UF_ORIGEM").AsString());
  EXPECT_TRUE(original.FieldByName("ID_CLASSIFICACAO_FISCAL_NEW").IsNull());
  EXPECT_TRUE(original.FieldByName("DATA_FINAL_NEW").IsNull());

  const std::string where = " from " + Table(Tax::ICMS) + " where id_parametro_imp_ent_icms = " + id;
  EXPECT_EQ(One("select usuario_alteracao || '|' || substr(data_alteracao, 1, 10)" + where),
            UsuarioAtual() + "|" + One("select date('now', 'localtime')"));
  EXPECT_EQ(std::stod(One("select aliquota" + where)), aliquota + 1);
  EXPECT_EQ(q.RecNo(), registro);  // back on the same record number after the re-read
  EXPECT_EQ(w->ContaSelecionados_ICMS(), 0);
}

// A selection-only post, as the copy of rules makes one: the rule keeps its
// alteration stamp and nothing is written.
TEST_F(SavingTest, SelectionOnlyPostKeepsTheStampAndWritesNothing) {
  db::Query& q = Q(Tax::ICMS);
  q.SetRecNo(2);
  const std::string id = q.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsString();
  auto stamp = [&] {
    return q.FieldByName("USUARIO_ALTERACAO").AsString() + "|" +
           q.FieldByName("DATA_ALTERACAO").AsString();
  };
  const std::string before = stamp();
  const std::string stored = One("select ifnull(usuario_alteracao, '-') || ifnull(data_alteracao, '-') from " +
                                 Table(Tax::ICMS) + " where id_parametro_imp_ent_icms = " + id);
  q.Edit();
  q.FieldByName("SELECIONADO").SetAsInteger(1);
  w->vSelecao = true;
  q.Post();
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_EQ(stamp(), before);
  EXPECT_EQ(q.FieldByName("SELECIONADO").AsInteger(), 1);
  EXPECT_FALSE(w->vSelecao);
  EXPECT_FALSE(w->vAtualiza);
  EXPECT_EQ(One("select ifnull(usuario_alteracao, '-') || ifnull(data_alteracao, '-') from " +
                Table(Tax::ICMS) + " where id_parametro_imp_ent_icms = " + id),
            stored);
  q.CancelUpdates();
}

TEST_F(SavingTest, CancelDropsTheEditAndWritesNothing) {
  db::Query& q = Q(Tax::ICMS);
  const int rows = q.RecordCount();
  const std::string before = One("select sum(aliquota) || '|' || count(*) from " + Table(Tax::ICMS));
  w->b_modifica_ICMS->click();
  const double aliquota = q.FieldByName("ALIQUOTA").AsFloat();
  q.FieldByName("ALIQUOTA").SetAsFloat(aliquota + 5);
  w->b_cancela_ICMS->click();
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA").AsFloat(), aliquota);
  EXPECT_FALSE(w->vAtualiza);
  NewValidRule(Tax::ICMS);
  w->b_cancela_ICMS->click();
  EXPECT_EQ(q.RecordCount(), rows);
  EXPECT_EQ(One("select sum(aliquota) || '|' || count(*) from " + Table(Tax::ICMS)), before);
  w->b_cancela_ICMS->click();  // nothing to cancel: nothing happens
  EXPECT_FALSE(View(Tax::ICMS).ImmediatePost());  // stays off until the next save
}

// ---- deletion ---------------------------------------------------------------------------------

TEST_F(SavingTest, DeletionStopsAtARuleThatGovernsPostedItems) {
  widgets::BandedGrid& v = View(Tax::ICMS);
  // 25, 26 and 30 govern no item; 17 does. In the grid's order (category,
  // then origin): 25, 26 (category 2, RJ), 17 (2, SC), 30 (8).
  for (int id : {30, 17, 26, 25}) v.ToggleCheck(DisplayRowOfId(Tax::ICMS, id), Col(Tax::ICMS, "SELECIONADO"));
  ASSERT_EQ(w->ContaSelecionados_ICMS(), 4);
  const int before = Rules(Tax::ICMS);
  const int shown = Q(Tax::ICMS).RecordCount();

  script.ExpectConfirmation("Deseja realmente excluir os registros selecionados?",
                            ui::Buttons::YesNo, ui::Result::No);
  w->b_exclui_ICMS->click();
  EXPECT_EQ(Rules(Tax::ICMS), before);

  script.ExpectConfirmation("Deseja realmente excluir os registros selecionados?",
                            ui::Buttons::YesNo, ui::Result::Yes);
  script.ExpectWarning(
      "A Regra não pode ser excluída porque já existe Notas Fiscais de Entrada vinculadas",
      ui::Buttons::Ok, ui::Result::Ok);
  w->b_exclui_ICMS->click();
  EXPECT_EQ(host.Column("select id_parametro_imp_ent_icms from " + Table(Tax::ICMS) +
                        " where id_parametro_imp_ent_icms in (17, 25, 26, 30) order by 1"),
            (std::vector<std::string>{"17", "30"}));
  EXPECT_EQ(Rules(Tax::ICMS), before - 2);
  EXPECT_EQ(Q(Tax::ICMS).RecordCount(), shown - 2);
  EXPECT_FALSE(Q(Tax::ICMS).UpdatesPending());
  EXPECT_EQ(Q(Tax::ICMS).State(), db::DatasetState::Browse);
}

TEST_F(SavingTest, DeletionTakesOnlyTickedRulesPassingTheFilter) {
  widgets::BandedGrid& v = View(Tax::ICMS);
  v.ToggleCheck(DisplayRowOfId(Tax::ICMS, 25), Col(Tax::ICMS, "SELECIONADO"));
  v.ToggleCheck(DisplayRowOfId(Tax::ICMS, 29), Col(Tax::ICMS, "SELECIONADO"));
  v.SetColumnFilter(Col(Tax::ICMS, "UF_ORIGEM"), "MG");  // neither is shown
  script.ExpectInformation("Não foi selecionado um registro para excluir");
  w->b_exclui_ICMS->click();

  v.SetColumnFilter(Col(Tax::ICMS, "UF_ORIGEM"), "RJ");  // 25 is shown, 29 is not
  script.ExpectConfirmation("Deseja realmente excluir os registros selecionados?",
                            ui::Buttons::YesNo, ui::Result::Yes);
  w->b_exclui_ICMS->click();
  EXPECT_EQ(host.Column("select id_parametro_imp_ent_icms from " + Table(Tax::ICMS) +
                        " where id_parametro_imp_ent_icms in (25, 29)"),
            (std::vector<std::string>{"29"}));
}

// A deletion the database refuses: the rule is shown again and no deletion
// stays cached for a later save to write.
TEST_F(SavingTest, RefusedDeletionWriteKeepsTheRule) {
  host.Exec("CREATE TRIGGER saving_test_refuse BEFORE DELETE ON " + Table(Tax::ICMS) +
            " WHEN OLD.id_parametro_imp_ent_icms = 26 BEGIN SELECT RAISE(ABORT, 'regra protegida'); END");
  widgets::BandedGrid& v = View(Tax::ICMS);
  db::Query& q = Q(Tax::ICMS);
  const int shown = q.RecordCount();
  for (int id : {25, 26, 30}) v.ToggleCheck(DisplayRowOfId(Tax::ICMS, id), Col(Tax::ICMS, "SELECIONADO"));
  script.ExpectConfirmation("Deseja realmente excluir os registros selecionados?",
                            ui::Buttons::YesNo, ui::Result::Yes);
  QString error;
  ExpectErrorWindow(&error);
  w->b_exclui_ICMS->click();
  EXPECT_TRUE(error.contains("regra protegida")) << error.toStdString();
  EXPECT_EQ(host.Column("select id_parametro_imp_ent_icms from " + Table(Tax::ICMS) +
                        " where id_parametro_imp_ent_icms in (25, 26, 30) order by 1"),
            (std::vector<std::string>{"26", "30"}));
  EXPECT_EQ(q.RecordCount(), shown - 1);
  EXPECT_GE(DisplayRowOfId(Tax::ICMS, 26), 0);
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_FALSE(Database().InTransaction());
}

// ---- DIFAL differential ---------------------------------------------------------------------

TEST_F(SavingTest, DifalRatesRecomputeTheDifferential) {
  widgets::BandedGrid& v = View(Tax::ICMS);
  db::Query& q = Q(Tax::ICMS);
  w->b_modifica_ICMS->click();
  ASSERT_TRUE(v.CommitValue(v.FocusedRow(), Col(Tax::ICMS, "ALIQUOTA_ICMS_INTERNO"), "18"));
  ASSERT_TRUE(v.CommitValue(v.FocusedRow(), Col(Tax::ICMS, "ALIQUOTA_ORIGEM"), "12"));
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_DIFERENCIAL").AsFloat(), 6);
  ASSERT_TRUE(v.CommitValue(v.FocusedRow(), Col(Tax::ICMS, "ALIQUOTA_ORIGEM"), "18"));
  ASSERT_TRUE(v.CommitValue(v.FocusedRow(), Col(Tax::ICMS, "ALIQUOTA_ICMS_INTERNO"), "12"));
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_DIFERENCIAL").AsFloat(), 6);
  ASSERT_TRUE(v.CommitValue(v.FocusedRow(), Col(Tax::ICMS, "ALIQUOTA_ORIGEM"), "4,5"));
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_ORIGEM").AsFloat(), 4.5);
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_DIFERENCIAL").AsFloat(), 7.5);

  // Not a number: refused with a message, the rate and the differential stay.
  for (const char* typed : {"doze", " "}) {
    SCOPED_TRACE(typed);
    QString shown;
    ExpectErrorWindow(&shown);
    EXPECT_FALSE(v.CommitValue(v.FocusedRow(), Col(Tax::ICMS, "ALIQUOTA_ORIGEM"), typed));
    EXPECT_TRUE(shown.contains(QString("'%1' não é um número válido").arg(typed))) << shown.toStdString();
    EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_ORIGEM").AsFloat(), 4.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_DIFERENCIAL").AsFloat(), 7.5);
  }
  w->b_cancela_ICMS->click();
}

// ---- failed writes ------------------------------------------------------------------------------

// Several cached changes written at once (as the copy of rules does); the
// second breaks a unique key: nothing is stored, every change stays cached
// and shown, and once mended the same write stores them all.
TEST_F(SavingTest, UniqueKeyFailureOnTheSecondChangeKeepsEverything) {
  db::Query& q = Q(Tax::ICMS);
  const int before = Rules(Tax::ICMS);
  const db::Dataset::Event after_post = q.AfterPost;
  q.AfterPost = nullptr;
  NewValidRule(Tax::ICMS);
  q.FieldByName("UF_ORIGEM").SetAsString("TO");
  q.Post();
  NewValidRule(Tax::ICMS);
  q.FieldByName("UF_ORIGEM").SetAsString("RR");
  q.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").SetAsInteger(3);  // already taken
  q.Post();
  q.AfterPost = after_post;

  EXPECT_THROW(w->AplicaAtualizacoes(q), db::DatabaseError);
  EXPECT_EQ(Rules(Tax::ICMS), before);
  EXPECT_FALSE(Database().InTransaction());
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(q.FieldByName("UF_ORIGEM").AsString(), "RR");
  EXPECT_TRUE(q.Locate("UF_ORIGEM", db::Variant("TO")));

  ASSERT_TRUE(q.Locate("UF_ORIGEM", db::Variant("RR")));
  q.Edit();
  q.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").Clear();
  w->sb_grava_ICMS->click();  // the save writes the whole cache
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Count("from " + Table(Tax::ICMS) + " where uf_origem in ('TO', 'RR')"), 2);
}

// A write refused by the database through the save button: the error
// window shows the database's translated text, the rule is back in edit
// with what the user typed, the database is as it was; saving again once
// the cause is gone stores it.
TEST_F(SavingTest, RefusedSaveKeepsTheUsersValuesAndRetries) {
  host.Exec("CREATE TRIGGER saving_test_refuse BEFORE UPDATE ON " + Table(Tax::IPI) +
            " WHEN NEW.aliquota = 77 BEGIN SELECT RAISE(ABORT, 'alíquota 77 recusada'); END");
  ShowTab(Tax::IPI);
  db::Query& q = Q(Tax::IPI);
  q.SetRecNo(RegistroSemItens(Tax::IPI));
  const std::string id = q.FieldByName("ID_PARAMETRO_IMP_ENT_IPI").AsString();
  const std::string stored = One("select aliquota || '|' || ifnull(usuario_alteracao, '-') from " +
                                 Table(Tax::IPI) + " where id_parametro_imp_ent_ipi = " + id);
  w->b_modifica_IPI->click();
  const double original = w->Dados().MemOriginal_IPI.FieldByName("ALIQUOTA").AsFloat();
  q.FieldByName("ALIQUOTA").SetAsFloat(77);
  const QString shown = SaveRefused(Tax::IPI);
  EXPECT_TRUE(shown.contains("alíquota 77 recusada")) << shown.toStdString();
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 77);
  EXPECT_DOUBLE_EQ(w->Dados().MemOriginal_IPI.FieldByName("ALIQUOTA").AsFloat(), original);
  EXPECT_FALSE(Database().InTransaction());
  EXPECT_EQ(One("select aliquota || '|' || ifnull(usuario_alteracao, '-') from " + Table(Tax::IPI) +
                " where id_parametro_imp_ent_ipi = " + id),
            stored);

  host.Exec("DROP TRIGGER saving_test_refuse");
  w->sb_grava_IPI->click();
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  EXPECT_EQ(One("select aliquota from " + Table(Tax::IPI) + " where id_parametro_imp_ent_ipi = " + id), "77");
}

// A new rule whose write failed, then cancelled: the failed change is not
// written later by another save.
TEST_F(SavingTest, CancelAfterAFailedWriteDropsTheChange) {
  host.Exec("CREATE TRIGGER saving_test_refuse BEFORE INSERT ON " + Table(Tax::ICMS) +
            " WHEN NEW.uf_origem = 'TO' BEGIN SELECT RAISE(ABORT, 'origem recusada'); END");
  db::Query& q = Q(Tax::ICMS);
  const int before = Rules(Tax::ICMS);
  NewValidRule(Tax::ICMS);
  q.FieldByName("UF_ORIGEM").SetAsString("TO");
  EXPECT_TRUE(SaveRefused(Tax::ICMS).contains("origem recusada"));
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  w->b_cancela_ICMS->click();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_FALSE(q.Locate("UF_ORIGEM", db::Variant("TO")));

  NewValidRule(Tax::ICMS);
  w->sb_grava_ICMS->click();
  EXPECT_EQ(Rules(Tax::ICMS), before + 1);
  EXPECT_EQ(Count("from " + Table(Tax::ICMS) + " where uf_origem = 'TO'"), 0);
}

// The save ends the session's unit of work: what another routine left
// pending on the shared connection is committed with the rule.
TEST_F(SavingTest, SaveCommitsWhatIsPendingOnTheConnection) {
  Database().StartTransaction();
  host.Exec("update \"KOVRA_MAT.ESTADO\" set nome = 'Pendente' where uf = 'AC'");
  NewValidRule(Tax::IPI);
  w->sb_grava_IPI->click();
  EXPECT_FALSE(Database().InTransaction());
  Database().StartTransaction();
  Database().Rollback();
  EXPECT_EQ(One("select nome from \"KOVRA_MAT.ESTADO\" where uf = 'AC'"), "Pendente");
}

// ---- a database locked by another program ------------------------------------------------

class LockedDatabaseTest : public SavingTest {
 protected:
  LockedDatabaseTest() : SavingTest(File()) {}
  static std::string File() {
    static QTemporaryDir dir;
    static int n = 0;
    return QDir(dir.path()).filePath(QString("locked_%1.db").arg(++n)).toStdString();
  }
};

TEST_F(LockedDatabaseTest, SaveWhileAnotherProgramHoldsTheWriteLock) {
  sqlite3_busy_timeout(host.handle(), 50);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(sqlite3_db_filename(host.handle(), "main"), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  db::Query& q = Q(Tax::ICMS);
  const int before = Rules(Tax::ICMS);
  NewValidRule(Tax::ICMS);
  q.FieldByName("UF_ORIGEM").SetAsString("TO");
  const QString shown = SaveRefused(Tax::ICMS);
  EXPECT_TRUE(shown.contains("Registro bloqueado por outro usuário")) << shown.toStdString();
  EXPECT_EQ(q.State(), db::DatasetState::Edit);
  EXPECT_EQ(q.FieldByName("UF_ORIGEM").AsString(), "TO");
  EXPECT_FALSE(Database().InTransaction());

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  w->sb_grava_ICMS->click();  // still a new rule: stored once, with its id
  EXPECT_EQ(q.State(), db::DatasetState::Browse);
  // Saved as an insert: no edit of a stored rule was compared.
  EXPECT_TRUE(!w->Dados().MemOriginal_ICMS.Active() || w->Dados().MemOriginal_ICMS.IsEmpty() ||
              w->Dados().MemOriginal_ICMS.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").IsNull());
  EXPECT_EQ(Rules(Tax::ICMS), before + 1);
  EXPECT_EQ(One("select count(*) || '|' || min(id_parametro_imp_ent_icms) from " + Table(Tax::ICMS) +
                " where uf_origem = 'TO'"),
            "1|" + One("select max(id_parametro_imp_ent_icms) from " + Table(Tax::ICMS)));
}

}  // namespace
