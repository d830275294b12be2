// The rule services without a window: a new version of a stored rule,
// driven from a rule query as the editor drives it, and read back from the
// database with plain SQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/db/text.h"
#include "support/library_fixture.h"
#include "taxrules/rule_data.h"
#include "taxrules/rule_versioning.h"

namespace {

using taxrules::Tax;

class RuleServicesTest : public testhost::LibraryFixture {
 protected:
  std::string Tabela(Tax tax) {
    return "\"" + db::AsciiUpper(taxrules::Profile(tax).table) + "\"";
  }
  std::string Um(const std::string& sql) {
    const std::vector<std::string> c = host.Column(sql);
    return c.empty() ? std::string("<none>") : c[0];
  }
  std::string Valor(Tax tax, const std::string& coluna, double id) {
    return Um("select " + coluna + " from " + Tabela(tax) + " where " +
              taxrules::Profile(tax).id_field + " = " + db::Variant(id).AsString());
  }
  // The table's columns as the database declares them.
  std::vector<std::string> Colunas(Tax tax) {
    std::vector<std::string> out;
    for (const std::string& c : host.Column("select name from pragma_table_info('" +
                                            db::AsciiUpper(taxrules::Profile(tax).table) + "')"))
      out.push_back(db::AsciiUpper(c));
    return out;
  }

  taxrules::RuleData data;
};

struct Caso {
  Tax tax;
  int id;
  const char* ajustes;  // settings given to the stored rule first
  const char* campo;    // the value the edit changes
  int outras;           // columns besides the id, the edited value, the dates and the stamps
};
const Caso kCasos[] = {
    {Tax::ICMS, 17,
     "credita_icms = 1, credita_icms_st = 1, credita_diferencial_aliquota = 1, "
     "formato_icms_st_retido = 2, perc_st_mva = null",
     "ALIQUOTA", 21},
    {Tax::IPI, 1, "credita_ipi = 1, debita_ipi = 1", "ALIQUOTA", 6},
    {Tax::PISCOFINS, 4, "credita_pis = 1, credita_cofins = 1, enquadramento_estabelecimento = 2",
     "ALIQUOTA_PIS", 11},
};

TEST_F(RuleServicesTest, VersionCarriesEveryValueButIdPeriodAndAudit) {
  const db::DateTime inicio = *db::DateTime::ParseBrazilian("01/02/2031");
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(taxrules::Profile(c.tax).suffix);
    const std::string id_field = taxrules::Profile(c.tax).id_field;
    host.Exec("update " + Tabela(c.tax) + " set " + c.ajustes + ", data_inicial = null, " +
              "data_final = null where " + id_field + " = " + std::to_string(c.id));
    db::Query& q = data.Regras(c.tax);
    q.Open();
    ASSERT_TRUE(q.Locate(id_field, db::Variant(c.id)));
    q.Edit();
    q.FieldByName(c.campo).SetAsFloat(3.25);
    q.FieldByName("DATA_FINAL").SetValue(*db::DateTime::ParseBrazilian("31/12/2032"));
    const double nova = 90000 + c.id;
    taxrules::VersionaRegra(q.GetConnection(), c.tax,
                            {static_cast<double>(c.id), inicio, data.DataAtivacao()}, nova, q);
    q.Cancel();
    q.Close();

    // The stored rule ends the day before; its empty start became the
    // activation date.
    EXPECT_EQ(Valor(c.tax, "data_final", c.id), "2031-01-31 00:00:00");
    EXPECT_EQ(Valor(c.tax, "data_inicial", c.id),
              Um("select inicio_imposto_entrada_auto from \"KOVRA.CONFIG_KOVRA\""));
    // The version: every other column as the stored rule has it, the edited
    // value, its own period and creation stamp, no alteration stamp.
    EXPECT_EQ(db::Variant(Valor(c.tax, c.campo, nova)).AsFloat(), 3.25);
    EXPECT_EQ(Valor(c.tax, "data_inicial", nova), "2031-02-01 00:00:00");
    EXPECT_EQ(Valor(c.tax, "data_final", nova), "2032-12-31 00:00:00");
    EXPECT_EQ(Valor(c.tax, "usuario_criacao", nova), UsuarioAtual());
    EXPECT_NE(Valor(c.tax, "data_criacao", nova), "NULL");
    EXPECT_EQ(Valor(c.tax, "usuario_alteracao", nova), "NULL");
    EXPECT_EQ(Valor(c.tax, "data_alteracao", nova), "NULL");
    int comparadas = 0;
    for (const std::string& coluna : Colunas(c.tax)) {
      if (coluna == id_field || coluna == c.campo || coluna.rfind("DATA_", 0) == 0 ||
          coluna.rfind("USUARIO_", 0) == 0)
        continue;
      SCOPED_TRACE(coluna);
      const std::string antes = Valor(c.tax, coluna, c.id), depois = Valor(c.tax, coluna, nova);
      // An empty rate is stored as 0 by the version, as the rule reads it.
      if (antes == "NULL" && coluna == "PERC_ST_MVA") EXPECT_EQ(depois, "0");
      else EXPECT_EQ(depois, antes);
      ++comparadas;
    }
    EXPECT_EQ(comparadas, c.outras);
  }
}

TEST_F(RuleServicesTest, FailedVersionInsertLeavesTheStoredRuleOpen) {
  host.Exec("create trigger trava before insert on \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" "
            "begin select raise(abort, 'ORA-00001: unique constraint violated'); end");
  const std::string linhas = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\"");
  db::Query& q = data.Q_IPI;
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_IPI", db::Variant(1)));
  EXPECT_THROW(taxrules::VersionaRegra(q.GetConnection(), Tax::IPI,
                                       {1, *db::DateTime::ParseBrazilian("01/02/2031"), {}},
                                       91001, q),
               db::DatabaseError);
  EXPECT_FALSE(q.GetConnection().InTransaction());
  EXPECT_EQ(Valor(Tax::IPI, "data_final", 1), "NULL");
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\""), linhas);
}

}  // namespace
