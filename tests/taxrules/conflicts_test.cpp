// The checks run before a new rule is stored, driven on the editor as the
// save would drive them: the period test on its own (a table of stored and
// new periods), the conflict check per tax and key (a table of stored and
// new rules), key values that would break a statement if written into it,
// what the comparison record holds afterwards, and the overlap check over
// the demo's posted items.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/errors.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/editor_fixture.h"
#include "taxrules/rule_rows.h"
#include "taxrules/rule_period.h"

namespace {

using taxrules::Tax;
using taxtest::Values;

constexpr int kCategoria = 50;  // a category of the tests' own, without demo rules
constexpr const char* kHoje = "2026-06-15 12:00:00";
const char* const kPergunta =
    "Esta regra está em conflito com uma regra já existente.\n"
    "Deseja visualizar os detalhes do conflito?";

using taxtest::Data;

QString ImpactoPergunta(const char* imposto, const char* n) {
  return QString::fromUtf8("A regra de ") + imposto + " possui " + n +
         QString::fromUtf8(" documentos relacionados.\n\nDeseja revisar o impacto dessas "
                           "alterações e definir as ações desejadas?");
}

class ConflictTest : public testhost::EditorFixture {
 protected:
  void BeforeEditor() override {
    host.PinServerClock(kHoje);
    host.Exec("insert into \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (sequencial_categoria_entrada, "
              "descricao) values (" + std::to_string(kCategoria) + ", 'Categoria de Teste')");
  }

  // A stored rule of `tax` in the test category with `values` (id given).
  void Guarda(Tax tax, Values values) {
    values.insert(values.begin(), {"SEQUENCIAL_CATEGORIA_ENTRADA", kCategoria});
    host.Exec(taxtest::InsertRule(tax, values));
  }

  // The rule being saved: a new record of the tax's query with `values`.
  db::Query& Nova(Tax tax, Values values) {
    w->pgImpostos->setCurrentIndex(static_cast<int>(tax));
    db::Query& q = w->Dados().Regras(tax);
    q.Insert();
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(kCategoria);
    q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString("Categoria de Teste");
    for (const auto& [field, v] : values) q.FieldByName(field).SetValue(v);
    return q;
  }

  // Runs the conflict check; true when it refused the rule (answering No).
  bool Conflito(Tax tax) {
    try {
      w->VerificaConflitoRegra(tax);
      return false;
    } catch (const db::Abort&) {
      return true;
    }
  }
};

// ---- the period test ----------------------------------------------------------------------

struct PeriodCase {
  const char* name;
  const char *stored_ini, *stored_fim;  // null: activation date / no end
  const char *new_ini, *new_fim;
  bool meets;
};

// Activation date 01/12/2024; today 15/06/2026.
const PeriodCase kPeriods[] = {
    {"new start inside", "01/03/2026", "31/03/2026", "10/03/2026", "30/04/2026", true},
    {"new end inside", "01/03/2026", "31/03/2026", "01/02/2026", "10/03/2026", true},
    {"inside both ends", "01/03/2026", "31/03/2026", "10/03/2026", "20/03/2026", true},
    {"containing the stored period", "01/03/2026", "31/03/2026", "01/01/2026", "31/12/2026", true},
    {"containing, open-ended new", "01/03/2026", "31/03/2026", "01/01/2026", nullptr, true},
    {"containing from the activation date", "01/03/2026", "31/03/2026", nullptr, "31/12/2026", true},
    {"touching the stored start", "01/03/2026", "31/03/2026", "01/02/2026", "01/03/2026", true},
    {"touching the stored end", "01/03/2026", "31/03/2026", "31/03/2026", "30/04/2026", true},
    {"day after the stored end", "01/03/2026", "31/03/2026", "01/04/2026", "30/04/2026", false},
    {"day before the stored start", "01/03/2026", "31/03/2026", "01/02/2026", "28/02/2026", false},
    {"after, open-ended new", "01/03/2026", "31/03/2026", "01/04/2026", nullptr, false},
    {"stored open-ended, new inside", "01/03/2026", nullptr, "01/05/2026", "31/05/2026", true},
    // An open end is no end, not today: a rule after today meets an open-ended one.
    {"stored open-ended, new later than today", "01/03/2026", nullptr, "01/07/2026", "31/07/2026", true},
    {"stored open-ended, new open from next year", "01/03/2026", nullptr, "01/01/2027", nullptr, true},
    {"stored open-ended containing", "01/03/2026", nullptr, "01/01/2026", "31/12/2026", true},
    {"stored starting after today, new open", "01/07/2026", nullptr, "01/01/2026", nullptr, true},
    {"stored starting next year, new open from today", "01/01/2027", nullptr, "15/06/2026", nullptr, true},
    {"stored starting next year, new ending before it", "01/01/2027", nullptr, "15/06/2026", "31/12/2026",
     false},
    {"stored from the activation date", nullptr, "31/01/2025", "31/01/2025", nullptr, true},
    {"stored from the activation date, new after", nullptr, "31/01/2025", "01/02/2025", nullptr, false},
    {"times of day are ignored", "01/03/2026 00:00:00", "31/03/2026 18:30:00", "31/03/2026 23:00:00",
     nullptr, true},
    {"new start with a time, day after", "01/03/2026", "31/03/2026 18:30:00", "01/04/2026 08:00:00",
     "30/04/2026", false},
};

TEST_F(ConflictTest, PeriodTestFindsEveryMeetingPeriodIncludingContainedOnes) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select count(*) n from kovra_fis.parametro_imp_ent_icms p\n"
                  "cross join kovra.config_kovra f\n"
                  "where p.id_parametro_imp_ent_icms = 900\nand " +
                  taxrules::PeriodoSobreposto("p", "f"));
  for (const PeriodCase& c : kPeriods) {
    SCOPED_TRACE(c.name);
    host.Exec("delete from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where id_parametro_imp_ent_icms = 900");
    Guarda(Tax::ICMS, {{"ID_PARAMETRO_IMP_ENT_ICMS", 900}, {"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"},
                       {"DATA_INICIAL", Data(c.stored_ini)}, {"DATA_FINAL", Data(c.stored_fim)}});
    q.Close();
    taxrules::DefinePeriodo(q, Data(c.new_ini), Data(c.new_fim));
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), c.meets ? 1 : 0);
  }
}

TEST_F(ConflictTest, PeriodTestTakesOtherAliasesAndRefusesBadOnes) {
  const std::string g = taxrules::PeriodoSobreposto("r", "g");
  EXPECT_NE(g.find("trunc(nvl(r.data_inicial,g.inicio_imposto_entrada_auto))"), std::string::npos);
  EXPECT_EQ(g.find("p."), std::string::npos);
  EXPECT_THROW(taxrules::PeriodoSobreposto("p;drop", "f"), std::invalid_argument);
  EXPECT_THROW(taxrules::PeriodoSobreposto("p", ""), std::invalid_argument);
}

// ---- the conflict check, per key -----------------------------------------------------------

struct KeyCase {
  const char* name;
  Tax tax;
  Values stored;  // besides the test category, id and period 01/01/2026 onwards
  Values novo;    // besides the test category and the start 01/03/2026
  bool conflict;
};

const KeyCase kKeys[] = {
    {"ICMS same key", Tax::ICMS, {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}}, true},
    {"ICMS other destination", Tax::ICMS, {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AM"}}, false},
    {"ICMS stored ended the day before", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"DATA_FINAL", Data("28/02/2026")}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}}, false},
    {"ICMS new period contains the stored one", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"DATA_INICIAL", Data("01/04/2026")},
      {"DATA_FINAL", Data("30/04/2026")}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"DATA_FINAL", Data("31/12/2026")}}, true},
    // Stored from next year on (today is 15/06/2026): the new open rule reaches it.
    {"ICMS stored starting next year", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"DATA_INICIAL", Data("01/01/2027")}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}}, true},
    {"ICMS natureza given, stored empty", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"NATUREZA_ESTABELECIMENTO", 1}}, false},
    {"ICMS natureza given, stored 0", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"NATUREZA_ESTABELECIMENTO", 0}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"NATUREZA_ESTABELECIMENTO", 1}}, false},
    {"ICMS natureza empty, stored 2", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"NATUREZA_ESTABELECIMENTO", 2}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}}, true},
    {"ICMS natureza equal", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"NATUREZA_ESTABELECIMENTO", 2}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"NATUREZA_ESTABELECIMENTO", 2}}, true},
    {"ICMS enquadramento differs", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"ENQUADRAMENTO_ESTABELECIMENTO", 1}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"ENQUADRAMENTO_ESTABELECIMENTO", 2}}, false},
    {"ICMS NCM given, stored empty", Tax::ICMS, {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"ID_CLASSIFICACAO_FISCAL", 41}}, false},
    {"ICMS NCM equal", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"ID_CLASSIFICACAO_FISCAL", 41}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"ID_CLASSIFICACAO_FISCAL", 41}}, true},
    {"ICMS NCM empty, stored one", Tax::ICMS,
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}, {"ID_CLASSIFICACAO_FISCAL", 41}},
     {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"}}, true},
    {"IPI same category", Tax::IPI, {}, {}, true},
    {"IPI supplier given, stored empty", Tax::IPI, {}, {{"ID_ENTIDADE", 5003}}, false},
    {"IPI supplier equal", Tax::IPI, {{"ID_ENTIDADE", 5003}}, {{"ID_ENTIDADE", 5003}}, true},
    {"IPI supplier differs", Tax::IPI, {{"ID_ENTIDADE", 5004}}, {{"ID_ENTIDADE", 5003}}, false},
    {"IPI supplier empty, stored one", Tax::IPI, {{"ID_ENTIDADE", 5004}}, {}, true},
    {"IPI NCM differs", Tax::IPI, {{"ID_CLASSIFICACAO_FISCAL", 42}},
     {{"ID_CLASSIFICACAO_FISCAL", 41}}, false},
    {"PIS/COFINS regime 0 meets a stored empty regime", Tax::PISCOFINS, {},
     {{"ENQUADRAMENTO_ESTABELECIMENTO", 0}}, true},
    {"PIS/COFINS regime 0 against 1", Tax::PISCOFINS, {{"ENQUADRAMENTO_ESTABELECIMENTO", 1}},
     {{"ENQUADRAMENTO_ESTABELECIMENTO", 0}}, false},
    // A new rule starts with regime 0: cleared, it matches any (the save
    // itself asks for the regime before it gets here).
    {"PIS/COFINS regime empty matches any", Tax::PISCOFINS,
     {{"ENQUADRAMENTO_ESTABELECIMENTO", 1}}, {{"ENQUADRAMENTO_ESTABELECIMENTO", db::Variant()}},
     true},
    {"PIS/COFINS supplier differs", Tax::PISCOFINS,
     {{"ENQUADRAMENTO_ESTABELECIMENTO", 1}, {"ID_ENTIDADE", 5004}},
     {{"ENQUADRAMENTO_ESTABELECIMENTO", 1}, {"ID_ENTIDADE", 5003}}, false},
    {"PIS/COFINS NCM and supplier equal", Tax::PISCOFINS,
     {{"ID_CLASSIFICACAO_FISCAL", 41}, {"ID_ENTIDADE", 5003}},
     {{"ID_CLASSIFICACAO_FISCAL", 41}, {"ID_ENTIDADE", 5003}}, true},
};

TEST_F(ConflictTest, ConflictCheckMatchesKeysAndPeriodsPerTax) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.name);
    const std::string table = db::AsciiUpper(taxrules::Profile(c.tax).table);
    host.Exec("delete from \"" + table + "\" where sequencial_categoria_entrada = " +
              std::to_string(kCategoria));
    Values stored = {{taxrules::Profile(c.tax).id_field, 900}, {"DATA_INICIAL", Data("01/01/2026")}};
    stored.insert(stored.end(), c.stored.begin(), c.stored.end());
    Guarda(c.tax, stored);
    Values novo = {{"DATA_INICIAL", Data("01/03/2026")}};
    novo.insert(novo.end(), c.novo.begin(), c.novo.end());
    db::Query& q = Nova(c.tax, novo);
    if (c.conflict) script.ExpectWarning(QString::fromUtf8(kPergunta), ui::Buttons::YesNo, ui::Result::No);
    EXPECT_EQ(Conflito(c.tax), c.conflict);
    if (c.conflict) {
      EXPECT_EQ(
          w->Dados().MemOriginal(c.tax).FieldByName(taxrules::Profile(c.tax).id_field).AsInteger(),
          900);
    }
    EXPECT_EQ(q.State(), db::DatasetState::Insert);
    q.Cancel();
  }
}

TEST_F(ConflictTest, OnlyOneOfSeveralConflictingRulesIsFetched) {
  for (int id : {901, 902, 903})
    Guarda(Tax::IPI, {{"ID_PARAMETRO_IMP_ENT_IPI", id}, {"DATA_INICIAL", Data("01/01/2026")}});
  Nova(Tax::IPI, {{"DATA_INICIAL", Data("01/03/2026")}});
  script.ExpectWarning(QString::fromUtf8(kPergunta), ui::Buttons::YesNo, ui::Result::No);
  EXPECT_TRUE(Conflito(Tax::IPI));
  EXPECT_EQ(w->Dados().RegraExistente(Tax::IPI).RecordCount(), 1);
  EXPECT_EQ(w->Dados().MemOriginal_IPI.RecordCount(), 1);
}

// Quotes and LIKE wildcards in the text keys reach the database as values:
// they neither break the statement nor match other rules.
TEST_F(ConflictTest, TextKeysAreBoundNotWrittenIntoTheStatement) {
  Guarda(Tax::ICMS, {{"ID_PARAMETRO_IMP_ENT_ICMS", 900}, {"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PR"},
                     {"DATA_INICIAL", Data("01/01/2026")}});
  Guarda(Tax::ICMS, {{"ID_PARAMETRO_IMP_ENT_ICMS", 901}, {"UF_ORIGEM", "'%"}, {"UF_DESTINO", "_'"},
                     {"DATA_INICIAL", Data("01/01/2026")}});
  struct Case {
    const char *origem, *destino;
    int conflict_id;  // 0: none
  } cases[] = {{"%", "%", 0}, {"S%", "P_", 0}, {"'", "PR", 0}, {"' or '1'='1", "PR", 0},
               {"'%", "_'", 901}, {"SP", "PR", 900}};
  std::string texto;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.origem) + " / " + c.destino);
    db::Query& q = Nova(Tax::ICMS, {{"UF_ORIGEM", c.origem}, {"UF_DESTINO", c.destino},
                                    {"DATA_INICIAL", Data("01/03/2026")}});
    if (c.conflict_id) script.ExpectWarning(QString::fromUtf8(kPergunta), ui::Buttons::YesNo, ui::Result::No);
    EXPECT_EQ(Conflito(Tax::ICMS), c.conflict_id != 0);
    // The same keys given, the same text, whatever their values.
    const std::string sql = w->Dados().RegraExistente(Tax::ICMS).SQL().Text();
    if (texto.empty()) texto = sql;
    EXPECT_EQ(sql, texto);
    if (c.conflict_id) {
      EXPECT_EQ(w->Dados().MemOriginal_ICMS.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsInteger(),
                c.conflict_id);
    }
    q.Cancel();
  }
}

TEST_F(ConflictTest, RefusedRuleKeepsItsValuesAndTheFocusGoesToTheCategory) {
  Guarda(Tax::ICMS, {{"ID_PARAMETRO_IMP_ENT_ICMS", 900}, {"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"},
                     {"NATUREZA_ESTABELECIMENTO", 2}, {"ID_CLASSIFICACAO_FISCAL", 41},
                     {"DATA_INICIAL", Data("01/01/2026")}, {"ALIQUOTA", 12}});
  db::Query& q = Nova(Tax::ICMS, {{"UF_ORIGEM", "AC"}, {"UF_DESTINO", "AP"},
                                  {"ID_CLASSIFICACAO_FISCAL", 41}, {"DATA_INICIAL", Data("01/03/2026")},
                                  {"ALIQUOTA", 18}, {"DIFAL_FORMA_CALCULO", "D"}});
  w->View(Tax::ICMS)->SetFocusedColumn(w->View(Tax::ICMS)->ColumnOfField("ALIQUOTA"));
  script.ExpectWarning(QString::fromUtf8(kPergunta), ui::Buttons::YesNo, ui::Result::No);
  EXPECT_TRUE(Conflito(Tax::ICMS));

  EXPECT_EQ(q.State(), db::DatasetState::Insert);
  EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 18);
  widgets::BandedGrid* view = w->View(Tax::ICMS);
  EXPECT_EQ(view->Column(view->FocusedColumn()).field, "SEQUENCIAL_CATEGORIA_ENTRADA");

  // The comparison record: the stored rule plain, the new one on _NEW.
  db::MemTable& m = w->Dados().MemOriginal_ICMS;
  ASSERT_EQ(m.RecordCount(), 1);
  auto s = [&](const char* f) { return m.FieldByName(f).AsString(); };
  EXPECT_EQ(s("ID_PARAMETRO_IMP_ENT_ICMS"), "900");
  EXPECT_EQ(s("DESCRICAO_CATEGORIA_ENTRADA"), "Categoria de Teste");
  EXPECT_EQ(s("DESCRICAO_NATUREZA"), "Fabricante");
  EXPECT_EQ(s("ALIQUOTA"), "12");
  EXPECT_FALSE(m.FieldByName("CODIGO_NCM").IsNull());
  EXPECT_EQ(s("ID_PARAMETRO_IMP_ENT_ICMS_NEW"), "");
  EXPECT_EQ(s("SEQUENCIAL_CATEGORIA_ENTRADA_NEW"), std::to_string(kCategoria));
  EXPECT_EQ(s("UF_ORIGEM_NEW"), "AC");
  EXPECT_EQ(s("CODIGO_NCM_NEW"), s("CODIGO_NCM"));
  EXPECT_EQ(s("ID_CLASSIFICACAO_FISCAL_NEW"), "41");  // from the rule, not the argument
  EXPECT_EQ(s("NATUREZA_ESTABELECIMENTO_NEW"), "0");
  EXPECT_EQ(s("ALIQUOTA_NEW"), "18");
  EXPECT_EQ(s("DATA_INICIAL_NEW"), "01/03/2026");
  EXPECT_EQ(s("DATA_FINAL_NEW"), "");
  EXPECT_EQ(s("DESCRICAO_CATEGORIA_ENTRADA_NEW"), "Categoria de Teste");
  // The method list follows the picker: here its first entry.
  EXPECT_EQ(s("DESCRICAO_DIFAL_FORMA_CALC_NEW"), "Base Única (Por Fora)");
  EXPECT_EQ(s("UF_ORIGEM_LOC"), "");
  q.Cancel();
}

TEST_F(ConflictTest, NoConflictLeavesTheComparisonRecordAlone) {
  Nova(Tax::PISCOFINS, {{"DATA_INICIAL", Data("01/03/2026")}, {"ENQUADRAMENTO_ESTABELECIMENTO", 1}});
  const int antes = w->Dados().MemOriginal_PISCOFINS.RecordCount();
  EXPECT_FALSE(Conflito(Tax::PISCOFINS));
  EXPECT_EQ(w->Dados().MemOriginal_PISCOFINS.RecordCount(), antes);
  w->Dados().Regras(Tax::PISCOFINS).Cancel();
}

// ---- the overlap check -----------------------------------------------------------------

// Demo IPI rule 3: category 2, supplier 5003, no NCM, governing posted items
// whose products have NCMs 79 to 81; rule 4, the same with NCM 83.
TEST_F(ConflictTest, OverlapLoadsTheStoredRuleGoverningItemsOfTheNewNcm) {
  w->pgImpostos->setCurrentIndex(1);
  db::Query& q = w->Dados().Regras(Tax::IPI);
  const std::string ncm_item = host.Column(
      "select min(pr.id_classificacao_fiscal) from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
      "\"KOVRA_VEN.PRODUTO\" pr using (codigo_material) where i.id_parametro_imp_ent_ipi = 3")[0];
  const std::string codigo = host.Column(
      "select codigo_ncm from \"KOVRA_FIS.CLASSIFICACAO_FISCAL\" where id_classificacao_fiscal = " +
      ncm_item)[0];
  q.Insert();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(2);
  q.FieldByName("ID_ENTIDADE").SetAsInteger(5003);
  q.FieldByName("RAZAO_SOCIAL").SetAsString("Fornecedor");
  q.FieldByName("CGC").SetAsString("11.222.333/0001-81");
  q.FieldByName("ID_CLASSIFICACAO_FISCAL").SetAsString(ncm_item);
  q.FieldByName("DATA_INICIAL").SetValue(Data("01/03/2026"));
  q.FieldByName("ALIQUOTA").SetAsFloat(5);

  EXPECT_FALSE(Conflito(Tax::IPI));  // the stored rule without NCM does not match a given one
  // The overlap hands over to the impact check, which asks first; No
  // leaves the new rule open.
  script.ExpectWarning(ImpactoPergunta("IPI", "01"), ui::Buttons::YesNo, ui::Result::No);
  EXPECT_THROW(w->VerificaSobreposicaoRegra_IPI(), db::Abort);
  db::MemTable& m = w->Dados().MemOriginal_IPI;
  ASSERT_EQ(m.RecordCount(), 1);
  EXPECT_EQ(m.FieldByName("ID_PARAMETRO_IMP_ENT_IPI").AsString(), "3");
  EXPECT_EQ(m.FieldByName("CODIGO_NCM").AsString(), codigo);  // the new rule's NCM
  EXPECT_EQ(m.FieldByName("ID_ENTIDADE_NEW").AsString(), "5003");
  EXPECT_EQ(m.FieldByName("CGC_NEW").AsString(), "11.222.333/0001-81");
  EXPECT_EQ(m.FieldByName("ID_CLASSIFICACAO_FISCAL_NEW").AsString(), ncm_item);
  EXPECT_EQ(m.FieldByName("CODIGO_NCM_NEW").AsString(), codigo);
  EXPECT_EQ(m.FieldByName("ALIQUOTA_NEW").AsString(), "5");
  EXPECT_EQ(q.State(), db::DatasetState::Insert);

  // An NCM none of the supplier's governed items has: no stored rule, the
  // comparison record holds the new side only.
  q.FieldByName("ID_CLASSIFICACAO_FISCAL").SetAsInteger(55);
  w->VerificaSobreposicaoRegra_IPI();
  ASSERT_EQ(m.RecordCount(), 1);
  EXPECT_TRUE(m.FieldByName("ID_PARAMETRO_IMP_ENT_IPI").IsNull());
  EXPECT_TRUE(m.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull());
  EXPECT_EQ(m.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA_NEW").AsString(), "2");
  EXPECT_EQ(m.FieldByName("ID_CLASSIFICACAO_FISCAL_NEW").AsString(), "55");
  q.Cancel();
}

TEST_F(ConflictTest, OverlapWithoutNcmComparesNoProductAndSkipsRulesWithoutItems) {
  // A stored rule of the same key without posted items is not the original.
  Guarda(Tax::ICMS, {{"ID_PARAMETRO_IMP_ENT_ICMS", 900}, {"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PR"},
                     {"DATA_INICIAL", Data("01/01/2026")}});
  db::Query& q = Nova(Tax::ICMS, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PR"},
                                  {"DATA_INICIAL", Data("01/03/2026")}});
  w->VerificaSobreposicaoRegra_ICMS();
  EXPECT_TRUE(w->Dados().MemOriginal_ICMS.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").IsNull());

  // Demo rule 1 (category 1, SP to PR) governs posted items.
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(1);
  // The overlap hands over to the impact check, which asks first; No
  // leaves the new rule open.
  script.ExpectWarning(ImpactoPergunta("ICMS", "04"), ui::Buttons::YesNo, ui::Result::No);
  EXPECT_THROW(w->VerificaSobreposicaoRegra_ICMS(), db::Abort);
  EXPECT_EQ(w->Dados().MemOriginal_ICMS.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsString(), "1");
  EXPECT_TRUE(w->Dados().MemOriginal_ICMS.FieldByName("CODIGO_NCM").IsNull());
  q.Cancel();
}

}  // namespace
