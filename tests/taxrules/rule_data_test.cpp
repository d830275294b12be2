// The rule editor's data: what the rule queries read (joins, computed
// descriptions, defaults), what their write statements store, the lookup
// lists and the in-memory records.
#include "taxrules/rule_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/library_fixture.h"

namespace {

using taxrules::RuleData;
using taxrules::Tax;

// `data` is a RuleData opened directly, with no editor window, against the host database.
class RuleDataTest : public testhost::LibraryFixture {
 protected:
  // Rules whose values show the computed columns; category 99 does not exist.
  void AddIcmsRules() {
    // Replaces every ICMS rule with three. Rule 1 has no NCM and null aliquota_origem,
    // aliquota_icms_interno and difal_forma_calculo. Rule 2 has the lowest classification id and
    // DIFAL form 'D'. Rule 3 points at the missing category 99.
    host.Exec(
        "delete from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\";"
        "insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (id_parametro_imp_ent_icms, "
        "sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento, "
        "enquadramento_estabelecimento, id_classificacao_fiscal, data_inicial, aliquota, "
        "aliquota_origem, aliquota_icms_interno, difal_forma_calculo) values "
        "(1, 1, 'SP', 'PR', 3, 2, null, '2024-01-01 00:00:00', 12, null, null, null),"
        "(2, 3, 'MG', 'PR', 7, 1, (select min(id_classificacao_fiscal) from "
        "\"KOVRA_FIS.CLASSIFICACAO_FISCAL\"), '2024-01-01 00:00:00', 12, 12, 19.5, 'D'),"
        "(3, 99, 'SP', 'SP', 0, 0, null, '2024-01-01 00:00:00', 18, 0, 0, 'U')");
  }
  // Returns the single column of every result row of `sql`, as text.
  std::vector<std::string> Read(const std::string& sql) { return host.Column(sql); }

  RuleData data;
};

TEST_F(RuleDataTest, IcmsQueryJoinsCategoryAndNcmAndComputesDescriptions) {
  AddIcmsRules();
  db::Query& q = data.Q_ICMS;
  q.Open();
  // The category is joined with an inner join, so rule 3, whose category 99 has no row, drops out:
  // 2 of the 3 rules are read.
  ASSERT_EQ(q.RecordCount(), 2);  // the rule of the missing category is not listed
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(1.0)));
  // SELECIONADO is computed by the query and starts at 0 for each row read.
  EXPECT_EQ(q.FieldByName("SELECIONADO").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").AsString(), "Compra para Revenda");
  // The descriptions are computed from the codes: natureza 3 gives "Operador Logístico" and
  // enquadramento 2 gives "Simples Nacional".
  EXPECT_EQ(q.FieldByName("DESCRICAO_NATUREZA").AsString(), "Operador Logístico");
  EXPECT_EQ(q.FieldByName("DESCRICAO_ENQUADRAMENTO").AsString(), "Simples Nacional");
  EXPECT_TRUE(q.FieldByName("CODIGO_NCM").IsNull());
  // Rule 1's null rates read as 0.0. Its null DIFAL form is described as "Base Única (Por Fora)",
  // the description of form U.
  EXPECT_EQ(q.FieldByName("ALIQUOTA_ORIGEM").Value(), db::Variant(0.0));  // empty reads as 0
  EXPECT_EQ(q.FieldByName("ALIQUOTA_ICMS_INTERNO").Value(), db::Variant(0.0));
  EXPECT_EQ(q.FieldByName("DESCRICAO_DIFAL_FORMA_CALCULO").AsString(), "Base Única (Por Fora)");
  // The display format uses a comma with two decimals, so 12 shows as "12,00".
  EXPECT_EQ(q.FieldByName("ALIQUOTA").DisplayText(), "12,00");

  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(2.0)));
  // Natureza 7 has no description and reads as an empty string, not as null.
  EXPECT_EQ(q.FieldByName("DESCRICAO_NATUREZA").AsString(), "");  // outside code list A
  EXPECT_EQ(q.FieldByName("DESCRICAO_ENQUADRAMENTO").AsString(), "Consumidor");
  // Rule 2's classification id matches a row, so the left join fills its NCM code, while rule 1
  // keeps a null one.
  EXPECT_FALSE(q.FieldByName("CODIGO_NCM").IsNull());
  EXPECT_EQ(q.FieldByName("DESCRICAO_DIFAL_FORMA_CALCULO").AsString(), "Base Dupla (Por Dentro)");
}

TEST_F(RuleDataTest, PisCofinsQueryDeclaresItsFieldsAndRegimeDescriptions) {
  host.Exec(
      "delete from \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\";"
      "insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (id_parametro_imp_ent_piscofins, "
      "sequencial_categoria_entrada, id_entidade, enquadramento_estabelecimento, aliquota_pis) "
      "values (1, 1, 5001, 3, 1.65), (2, 2, null, 2, 0), (3, 2, null, 0, 0)");
  db::Query& q = data.Q_PISCOFINS;
  q.Open();
  // All three rules are read, including the two without a supplier, so the supplier join keeps
  // rows that have no match.
  ASSERT_EQ(q.RecordCount(), 3);
  struct Expected {
    const char* field;
    db::FieldType type;
    int size;
  };
  // The size expected for each string field is its declared length. Float and DateTime fields have
  // size 0.
  const Expected fields[] = {
      {"SELECIONADO", db::FieldType::Float, 0},
      {"ID_ENTIDADE", db::FieldType::Float, 0},
      {"CODIGO_SITUACAO_TRIBUTARIA", db::FieldType::String, 3},
      {"USUARIO_ALTERACAO", db::FieldType::String, 30},
      {"DESCRICAO_ENQUADRAMENTO", db::FieldType::String, 16},
      {"DESCRICAO_CATEGORIA_ENTRADA", db::FieldType::String, 40},
      {"RAZAO_SOCIAL", db::FieldType::String, 100},
      {"CGC", db::FieldType::String, 19},
      {"CODIGO_NCM", db::FieldType::String, 20},
      {"DATA_INICIAL", db::FieldType::DateTime, 0},
  };
  for (const Expected& e : fields) {
    SCOPED_TRACE(e.field);
    EXPECT_EQ(q.FieldByName(e.field).DataType(), e.type);
    EXPECT_EQ(q.FieldByName(e.field).Size(), e.size);
  }
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Variant(1.0)));
  // In this list enquadramento 3 is "Consumidor Final" and 2 is "Pessoa Física", which differs
  // from the ICMS list, where 2 is "Simples Nacional".
  EXPECT_EQ(q.FieldByName("DESCRICAO_ENQUADRAMENTO").AsString(), "Consumidor Final");
  EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL").AsString(), "Laticínios Serra Verde Ltda");
  EXPECT_EQ(q.FieldByName("ALIQUOTA_PIS").DisplayText(), "1,65");
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Variant(2.0)));
  EXPECT_EQ(q.FieldByName("DESCRICAO_ENQUADRAMENTO").AsString(), "Pessoa Física");
  // Rule 2 has no supplier, so both the joined name and the CGC are null.
  EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL").IsNull());  // no supplier: empty name and CNPJ
  EXPECT_TRUE(q.FieldByName("CGC").IsNull());
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Variant(3.0)));
  // Unlike ICMS natureza 7, which reads as an empty string, an enquadramento with no description
  // (code 0) reads here as null.
  EXPECT_TRUE(q.FieldByName("DESCRICAO_ENQUADRAMENTO").IsNull());
}

TEST_F(RuleDataTest, IcmsWritesStoreDefaultsAndTheTriggerGivesTheId) {
  AddIcmsRules();
  db::Query& q = data.Q_ICMS;
  q.Open();
  // A new rule in RS, with aliquota_origem left null on purpose, is posted. Then rule 1 is edited,
  // and both changes are written by ApplyUpdates and then committed.
  q.Append();
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(2);
  q.FieldByName("UF_ORIGEM").SetAsString("RS");
  q.FieldByName("UF_DESTINO").SetAsString("SP");
  q.FieldByName("ALIQUOTA").SetAsFloat(12);
  q.FieldByName("ALIQUOTA_ORIGEM").Clear();
  q.Post();
  // The stored rule read as 0 gets 0 and U at its next save.
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(1.0)));
  q.Edit();
  q.FieldByName("ALIQUOTA").SetAsFloat(4);
  q.Post();
  q.ApplyUpdates();
  q.CommitUpdates();

  // The new row stores 0 for the cleared rate, 0 for the unset internal rate and U for the DIFAL
  // form. The trigger gives it an id above the three ids already there.
  EXPECT_EQ(Read("select aliquota_origem || '|' || aliquota_icms_interno || '|' || "
                 "difal_forma_calculo || '|' || (id_parametro_imp_ent_icms > 3) from "
                 "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where uf_origem = 'RS'"),
            std::vector<std::string>{"0|0|U|1"});
  // Rule 1 was read with 0 for its nulls, and saving stores those 0s and the U along with the new
  // rate 4.
  EXPECT_EQ(Read("select aliquota || '|' || aliquota_origem || '|' || difal_forma_calculo from "
                 "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where id_parametro_imp_ent_icms = 1"),
            std::vector<std::string>{"4|0|U"});
  q.Close();
  // The id given by the trigger is only seen after the query is closed and opened again.
  q.Open();
  ASSERT_TRUE(q.Locate("UF_ORIGEM", db::Variant("RS")));
  EXPECT_FALSE(q.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").IsNull());  // the re-read shows it

  // The delete goes through the remove statement, and afterwards no RS row is left.
  q.Delete();
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_TRUE(Read("select 1 from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where uf_origem = 'RS'")
                  .empty());
}

TEST_F(RuleDataTest, WriteStatementsNameEveryColumnOfTheirTable) {
  struct Case {
    Tax tax;
    int columns;
  };
  // Expected counts per tax: ICMS 29 columns, IPI 14, PIS/COFINS 19.
  for (const Case c : {Case{Tax::ICMS, 29}, Case{Tax::IPI, 14}, Case{Tax::PISCOFINS, 19}}) {
    const taxrules::WriteStatements w = taxrules::RuleWrites(c.tax);
    const auto count = [](const std::string& s, const std::string& part) {
      int n = 0;
      // Each search restarts one character after the last hit, so every occurrence is counted.
      for (auto p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) ++n;
      return n;
    };
    // Each column appears as one `:param` in the insert. The modify has one " = " per column plus
    // one in its where clause, so 30 for ICMS. The remove must select the row by the old id
    // parameter.
    EXPECT_EQ(count(w.insert, ":"), c.columns) << w.insert;
    EXPECT_EQ(count(w.modify, " = "), c.columns + 1) << w.modify;  // the where clause too
    EXPECT_NE(w.remove.find(":old_id_parametro_imp_ent_"), std::string::npos) << w.remove;
  }
}

TEST_F(RuleDataTest, RuleQueriesJoinTheTablesTheirColumnsRead) {
  const std::string categoria =
      "inner join kovra_mat.categoria_nota_entrada c"
      " on c.sequencial_categoria_entrada = i.sequencial_categoria_entrada";
  const std::string fornecedor =
      "left outer join kovra_mat.fornecedor f on f.id_entidade = i.id_entidade";
  const std::string ncm =
      "left outer join kovra_fis.classificacao_fiscal cf"
      " on cf.id_classificacao_fiscal = i.id_classificacao_fiscal";
  struct Case {
    Tax tax;
    std::vector<std::string> joins;
    std::vector<std::string> joined;  // items of the select list read from the joins
  };
  const std::vector<std::string> todos = {"c.descricao descricao_categoria_entrada",
                                          "f.razao_social", "f.cgc", "cf.codigo_ncm"};
  const Case cases[] = {
      {Tax::ICMS, {categoria, ncm}, {"c.descricao descricao_categoria_entrada", "cf.codigo_ncm"}},
      {Tax::IPI, {categoria, fornecedor, ncm}, todos},
      {Tax::PISCOFINS, {categoria, fornecedor, ncm}, todos},
  };
  for (const Case& c : cases) {
    // The select is read line by line. A line containing " join " is a join, and a line starting
    // with ", " is a select item, whose prefix is cut off.
    const std::string sql = taxrules::RuleSelect(c.tax);
    SCOPED_TRACE(sql);
    std::vector<std::string> joins, items;
    std::size_t from = 0;
    for (std::size_t end; from < sql.size(); from = end + 1) {
      // The last line has no newline: find returns npos, min clamps the end to the string's size,
      // and end + 1 then ends the loop.
      end = std::min(sql.find('\n', from), sql.size());
      const std::string line = sql.substr(from, end - from);
      if (line.find(" join ") != std::string::npos) joins.push_back(line);
      // rfind at position 0 tests whether the line starts with ", ".
      if (line.rfind(", ", 0) == 0) items.push_back(line.substr(2));
    }
    // The joins must match exactly and in order, so ICMS must not join the supplier at all.
    EXPECT_EQ(joins, c.joins);
    // Each of the four joined items must appear exactly as often as the case lists it, once or not
    // at all. ICMS must therefore never read f.razao_social or f.cgc.
    for (const std::string& item : todos)
      EXPECT_EQ(std::count(items.begin(), items.end(), item),
                std::count(c.joined.begin(), c.joined.end(), item))
          << item;
  }
}

TEST_F(RuleDataTest, LookupListsReadInTheirOrder) {
  for (db::Dataset* list : data.ShowLists()) {
    SCOPED_TRACE(list->Name());
    list->Open();
  }
  const auto column = [](db::Dataset& d, int field) {
    std::vector<std::string> out;
    for (int r = 0; r < d.RecordCount(); ++r) out.push_back(d.CellText(r, field));
    return out;
  };
  // 28 rows: "AC" first and the empty row last, after the 27 codes.
  EXPECT_EQ(data.Q_Uf.RecordCount(), 28);
  EXPECT_EQ(data.Q_Uf.CellText(0, 0), "AC");
  EXPECT_EQ(data.Q_Uf.CellText(27, 0), "");  // the empty row last
  EXPECT_EQ(data.Q_Natureza.RecordCount(), 5);
  EXPECT_EQ(data.Q_Enquadramento.RecordCount(), 3);
  // The ST format list starts with its empty choice, followed by its two descriptions.
  EXPECT_EQ(column(data.Q_FormatoST, data.Q_FormatoST.FieldByName("DESCRICAO").Index()),
            (std::vector<std::string>{"", "ICMS Retido por ST",
                                      "ICMS/ST Apurado no Momento da Entrada no Estabelecimento"}));
  // Only the incoming CSTs.
  std::vector<std::string> cst_ipi =
      Read("select descricao from \"KOVRA_FIS.SITUACAO_TRIBUTARIA_IPI\" where operacao = 'E'");
  std::vector<std::string> listed =
      column(data.Q_CST_IPI, data.Q_CST_IPI.FieldByName("DESCRICAO").Index());
  // Both sides are sorted, so only which incoming CSTs are listed is compared, not their order.
  std::sort(cst_ipi.begin(), cst_ipi.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, cst_ipi);
  EXPECT_FALSE(data.DataAtivacao().IsNull());

  data.ReabreFormaCalculoDIFAL();
  // The second call must replace the rows rather than add to them, leaving exactly U then D.
  data.ReabreFormaCalculoDIFAL();  // reopening loads the two rows again, not four
  EXPECT_EQ(column(data.QR_FomaCalculoDIFAL, 0), (std::vector<std::string>{"U", "D"}));
  EXPECT_EQ(data.DescricaoFormaCalculoDIFAL("D"), "Base Dupla (Por Dentro)");
}

TEST_F(RuleDataTest, RecordsDeclareTheirFieldsInOrder) {
  const auto names = [](db::Dataset& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.FieldCount(); ++i) out.push_back(d.Fields(i).FieldName());
    return out;
  };
  const std::vector<std::string> icms = names(data.MemOriginal_ICMS);
  // The ASSERT guards the four-element slice below, which would run past the end of a shorter
  // list.
  ASSERT_GE(icms.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(icms.begin(), icms.begin() + 4)),
            (std::vector<std::string>{"ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS_LOC",
                                      "ID_PARAMETRO_IMP_ENT_ICMS_NEW",
                                      "SEQUENCIAL_CATEGORIA_ENTRADA"}));
  EXPECT_EQ(icms.back(), "ALIQUOTA_ICMS_INTERNO_LOC");
  // 3 ids, 25 plain fields, 21 _NEW and 21 _LOC fields (the 4 audit fields get neither), and 11
  // DIFAL and rate fields at the end make 81.
  EXPECT_EQ(icms.size(), 3u + 25 + 21 + 21 + 11);
  EXPECT_EQ(data.MemOriginal_ICMS.FieldByName("ALIQUOTA_NEW").DisplayFormat(), ",0.00");
  // Audit fields get no _NEW copy. The DIFAL form has a _NEW field but no _LOC one.
  EXPECT_EQ(data.MemOriginal_ICMS.FindField("USUARIO_CRIACAO_NEW"), nullptr);
  EXPECT_EQ(data.MemOriginal_ICMS.FindField("DIFAL_FORMA_CALCULO_LOC"), nullptr);
  // IPI has 16 plain fields, its id among them, and 12 of each side without the audit fields: 40.
  // PIS/COFINS has 3 ids, 21 plain fields and 17 of each side: 58.
  EXPECT_EQ(names(data.MemOriginal_IPI).size(), 16u + 12 + 12);
  EXPECT_EQ(names(data.MemOriginal_PISCOFINS).size(), 3u + 21 + 17 + 17);
  EXPECT_EQ(data.MemAlteracao_ICMS.FieldCount(), 29);
  EXPECT_EQ(data.MemAlteracao_ICMS.FieldByName("MSG").Size(), 500);

  // Filling from the rule query copies the namesakes only.
  AddIcmsRules();
  data.Q_ICMS.Open();
  ASSERT_TRUE(data.Q_ICMS.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(2.0)));
  db::MemTable& m = data.MemOriginal_ICMS;
  m.Append();
  // Only fields with the same name are copied from rule 2, so UF_ORIGEM and the DIFAL description
  // arrive while UF_ORIGEM_NEW stays null.
  m.CopyFieldsFrom(data.Q_ICMS);
  m.Post();
  EXPECT_EQ(m.FieldByName("UF_ORIGEM").AsString(), "MG");
  EXPECT_EQ(m.FieldByName("DESCRICAO_DIFAL_FORMA_CALCULO").AsString(), "Base Dupla (Por Dentro)");
  EXPECT_TRUE(m.FieldByName("UF_ORIGEM_NEW").IsNull());
}

// The records' layouts, field by field, as the windows and the transcripts
// know them (hand-written: the plain fields of the comparison record, then
// its _NEW and _LOC fields where noted).
TEST_F(RuleDataTest, RecordLayoutsKeepTheirFieldOrder) {
  const auto names = [](db::Dataset& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.FieldCount(); ++i) out.push_back(d.Fields(i).FieldName());
    return out;
  };
  // Builds a layout: the lead fields, the plain fields, then every plain field not in `audit` with
  // _NEW, then all of them again with _LOC, then the tail. Example: plain {A, USUARIO_CRIACAO}
  // with no lead or tail gives A, USUARIO_CRIACAO, A_NEW, A_LOC.
  const auto three = [](std::vector<std::string> lead, const std::vector<std::string>& plain,
                        const std::vector<std::string>& audit, std::vector<std::string> tail) {
    std::vector<std::string> out = std::move(lead);
    out.insert(out.end(), plain.begin(), plain.end());
    for (const char* side : {"_NEW", "_LOC"})
      for (const std::string& p : plain)
        if (std::find(audit.begin(), audit.end(), p) == audit.end()) out.push_back(p + side);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const std::vector<std::string> audit = {"USUARIO_CRIACAO", "DATA_CRIACAO", "USUARIO_ALTERACAO",
                                          "DATA_ALTERACAO"};
  // The ICMS lead puts _LOC before _NEW, while the PIS/COFINS lead has _NEW first. The tail uses
  // the shortened names DESCRICAO_DIFAL_FORMA_CALC_NEW and _LOC.
  EXPECT_EQ(names(data.MemOriginal_ICMS),
            three({"ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS_LOC",
                   "ID_PARAMETRO_IMP_ENT_ICMS_NEW"},
                  {"SEQUENCIAL_CATEGORIA_ENTRADA", "UF_ORIGEM", "UF_DESTINO",
                   "NATUREZA_ESTABELECIMENTO", "ENQUADRAMENTO_ESTABELECIMENTO", "DATA_INICIAL",
                   "DATA_FINAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA",
                   "ALIQUOTA", "ALIQUOTA_REDUCAO", "PERC_ST_INTERNO", "PERC_ST_MVA",
                   "PERC_ST_REDUCAO", "ALIQUOTA_DIFERIMENTO", "USUARIO_CRIACAO",
                   "USUARIO_ALTERACAO", "DATA_CRIACAO", "DATA_ALTERACAO",
                   "ID_CLASSIFICACAO_FISCAL", "ALIQUOTA_DIFERENCIAL",
                   "DESCRICAO_CATEGORIA_ENTRADA", "DESCRICAO_NATUREZA", "DESCRICAO_ENQUADRAMENTO",
                   "CODIGO_NCM"},
                  audit,
                  {"DIFAL_FORMA_CALCULO", "DIFAL_FORMA_CALCULO_NEW",
                   "DESCRICAO_DIFAL_FORMA_CALCULO", "DESCRICAO_DIFAL_FORMA_CALC_NEW",
                   "DESCRICAO_DIFAL_FORMA_CALC_LOC", "ALIQUOTA_ORIGEM", "ALIQUOTA_ORIGEM_NEW",
                   "ALIQUOTA_ORIGEM_LOC", "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ICMS_INTERNO_NEW",
                   "ALIQUOTA_ICMS_INTERNO_LOC"}));
  // IPI has no lead or tail, so its id is a plain field and gets _NEW and _LOC copies too.
  EXPECT_EQ(names(data.MemOriginal_IPI),
            three({},
                  {"ID_PARAMETRO_IMP_ENT_IPI", "SEQUENCIAL_CATEGORIA_ENTRADA", "ID_ENTIDADE",
                   "DATA_INICIAL", "DATA_FINAL", "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA",
                   "USUARIO_CRIACAO", "DATA_CRIACAO", "USUARIO_ALTERACAO", "DATA_ALTERACAO",
                   "ID_CLASSIFICACAO_FISCAL", "DESCRICAO_CATEGORIA_ENTRADA", "RAZAO_SOCIAL",
                   "CGC", "CODIGO_NCM"},
                  audit, {}));
  EXPECT_EQ(names(data.MemOriginal_PISCOFINS),
            three({"ID_PARAMETRO_IMP_ENT_PISCOFINS", "ID_PARAMETRO_IMP_ENT_PISCOFINS_NEW",
                   "ID_PARAMETRO_IMP_ENT_PISCOFINS_LOC"},
                  {"SEQUENCIAL_CATEGORIA_ENTRADA", "ENQUADRAMENTO_ESTABELECIMENTO", "ID_ENTIDADE",
                   "DATA_INICIAL", "DATA_FINAL", "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO",
                   "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA_PIS", "ALIQUOTA_COFINS",
                   "CREDITO_PRESUMIDO", "USUARIO_CRIACAO", "DATA_CRIACAO", "USUARIO_ALTERACAO",
                   "DATA_ALTERACAO", "ID_CLASSIFICACAO_FISCAL", "DESCRICAO_ENQUADRAMENTO",
                   "DESCRICAO_CATEGORIA_ENTRADA", "RAZAO_SOCIAL", "CGC", "CODIGO_NCM"},
                  audit, {}));
  // The change records are plain fields only, with no _NEW or _LOC. ICMS adds DESCRICAO_CFOP and
  // MSG and leaves out the natureza, enquadramento and DIFAL descriptions. IPI lists CODIGO_NCM
  // before CGC, unlike its comparison record.
  EXPECT_EQ(names(data.MemAlteracao_ICMS), (std::vector<std::string>{
          "ID_PARAMETRO_IMP_ENT_ICMS", "SEQUENCIAL_CATEGORIA_ENTRADA", "UF_ORIGEM", "UF_DESTINO",
          "NATUREZA_ESTABELECIMENTO", "ENQUADRAMENTO_ESTABELECIMENTO", "DATA_INICIAL",
          "DATA_FINAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA",
          "ALIQUOTA_REDUCAO", "PERC_ST_INTERNO", "PERC_ST_MVA", "PERC_ST_REDUCAO",
          "ALIQUOTA_DIFERIMENTO", "USUARIO_CRIACAO", "DATA_CRIACAO", "USUARIO_ALTERACAO",
          "DATA_ALTERACAO", "ID_CLASSIFICACAO_FISCAL", "ALIQUOTA_DIFERENCIAL",
          "DESCRICAO_CATEGORIA_ENTRADA", "DESCRICAO_CFOP", "CODIGO_NCM", "MSG",
          "DIFAL_FORMA_CALCULO", "ALIQUOTA_ORIGEM", "ALIQUOTA_ICMS_INTERNO"}));
  EXPECT_EQ(names(data.MemAlteracao_IPI), (std::vector<std::string>{
          "ID_PARAMETRO_IMP_ENT_IPI", "SEQUENCIAL_CATEGORIA_ENTRADA", "ID_ENTIDADE",
          "DATA_INICIAL", "DATA_FINAL", "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA",
          "USUARIO_CRIACAO", "DATA_CRIACAO", "USUARIO_ALTERACAO", "DATA_ALTERACAO",
          "ID_CLASSIFICACAO_FISCAL", "DESCRICAO_CATEGORIA_ENTRADA", "RAZAO_SOCIAL", "CODIGO_NCM",
          "CGC"}));
  EXPECT_EQ(names(data.MemAlteracao_PISCOFINS), (std::vector<std::string>{
          "ID_PARAMETRO_IMP_ENT_PISCOFINS", "SEQUENCIAL_CATEGORIA_ENTRADA",
          "ENQUADRAMENTO_ESTABELECIMENTO", "ID_ENTIDADE", "DATA_INICIAL", "DATA_FINAL",
          "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "CODIGO_SITUACAO_TRIBUTARIA",
          "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "CREDITO_PRESUMIDO", "USUARIO_CRIACAO",
          "DATA_CRIACAO", "USUARIO_ALTERACAO", "DATA_ALTERACAO", "ID_CLASSIFICACAO_FISCAL",
          "DESCRICAO_ENQUADRAMENTO", "DESCRICAO_CATEGORIA_ENTRADA", "RAZAO_SOCIAL", "CODIGO_NCM",
          "CGC"}));
  // Sizes and display formats checked per field: rate fields, including the _LOC ones, show two
  // decimals, while a code field such as CODIGO_BASE_CREDITO has no format.
  EXPECT_EQ(data.MemAlteracao_ICMS.FieldByName("DESCRICAO_CFOP").Size(), 40);
  EXPECT_EQ(data.MemOriginal_ICMS.FieldByName("DESCRICAO_DIFAL_FORMA_CALC_LOC").Size(), 50);
  EXPECT_EQ(data.MemOriginal_PISCOFINS.FieldByName("ALIQUOTA_COFINS_LOC").DisplayFormat(), ",0.00");
  EXPECT_EQ(data.MemOriginal_PISCOFINS.FieldByName("CODIGO_BASE_CREDITO").DisplayFormat(), "");
  EXPECT_EQ(data.MemAlteracao_ICMS.FieldByName("ALIQUOTA_ORIGEM").DisplayFormat(), ",0.00");
}

}  // namespace
