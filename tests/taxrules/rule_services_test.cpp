// The rule services without a window: a new version of a stored rule,
// driven from a rule query as the editor drives it, and read back from the
// database with plain SQL.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/db/text.h"
#include "support/library_fixture.h"
#include "platform/db/transaction.h"
#include "taxrules/rule_copying.h"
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

// Rule 17 copied to destination UF RS, then again: the first copy is
// inserted with the source's values, a new id and no settings; the second
// is blocked by the first, which the same session sees before the commit.
TEST_F(RuleServicesTest, CopyIsLookedUpThenInsertedInTheCallersTransaction) {
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" set credita_icms = 1, "
            "data_final = null where id_parametro_imp_ent_icms = 17");
  host.Exec("delete from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" where uf_destino = 'RS'");
  db::Query& q = data.Q_ICMS;
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(17)));
  taxrules::EscolhaCopia escolha;
  escolha.destino = taxrules::Destino::UFDestino;
  escolha.valor = "RS";
  taxrules::CopiaDeRegras copia(Tax::ICMS, escolha);

  db::Transaction transacao(q.GetConnection());
  const taxrules::RegraNova chave = copia.Chave(q);
  EXPECT_EQ(chave.chave.uf_destino, "RS");
  EXPECT_EQ(chave.chave.uf_origem, Valor(Tax::ICMS, "uf_origem", 17));
  ASSERT_FALSE(copia.Bloqueada(data.RegraExistente(Tax::ICMS), chave));
  const double id = copia.Insere(q, chave.chave);
  EXPECT_TRUE(copia.Bloqueada(data.RegraExistente(Tax::ICMS), copia.Chave(q)));
  EXPECT_EQ(data.RegraExistente(Tax::ICMS).FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsFloat(), id);
  transacao.Commit();

  EXPECT_NE(id, 17);
  EXPECT_EQ(Valor(Tax::ICMS, "uf_destino", id), "RS");
  for (const char* coluna : {"sequencial_categoria_entrada", "uf_origem", "aliquota",
                             "codigo_situacao_tributaria", "data_inicial"}) {
    SCOPED_TRACE(coluna);
    EXPECT_EQ(Valor(Tax::ICMS, coluna, id), Valor(Tax::ICMS, coluna, 17));
  }
  EXPECT_EQ(Valor(Tax::ICMS, "credita_icms", id), "NULL");  // settings: the table's default
  EXPECT_EQ(Valor(Tax::ICMS, "usuario_criacao", id), UsuarioAtual());
  EXPECT_EQ(Valor(Tax::ICMS, "usuario_alteracao", id), "NULL");
}

// A savepoint per rule: a copy whose insert fails undoes only its own work.
TEST_F(RuleServicesTest, FailedCopyUndoesOnlyItsOwnInsert) {
  host.Exec("delete from \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" where sequencial_categoria_entrada = 3");
  host.Exec("create trigger trava before insert on \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" "
            "when new.aliquota = 99 begin select raise(abort, 'ORA-00001: unique constraint "
            "violated'); end");
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" set aliquota = 99 where "
            "id_parametro_imp_ent_ipi = 2");
  db::Query& q = data.Q_IPI;
  q.Open();
  taxrules::EscolhaCopia escolha;
  escolha.destino = taxrules::Destino::Categoria;
  escolha.valor = "3";
  taxrules::CopiaDeRegras copia(Tax::IPI, escolha);
  db::Connection& conexao = q.GetConnection();
  db::Transaction transacao(conexao);
  int copiadas = 0, falhas = 0;
  for (int id : {1, 2}) {
    ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_IPI", db::Variant(id)));
    try {
      db::Savepoint passo(conexao, "copia_regra");
      copia.Insere(q, copia.Chave(q).chave);
      passo.Release();
      ++copiadas;
    } catch (const db::DatabaseError&) {
      ++falhas;
    }
  }
  transacao.Commit();
  EXPECT_EQ(copiadas, 1);
  EXPECT_EQ(falhas, 1);
  EXPECT_EQ(host.Column("select aliquota from \"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" where "
                        "sequencial_categoria_entrada = 3"),
            (std::vector<std::string>{Valor(Tax::IPI, "aliquota", 1)}));
}

}  // namespace

// ---- the period of a version -----------------------------------------------------------

TEST(VersionStartTest, ClosingNeverLengthensNorInvertsAPeriod) {
  const auto d = [](const char* s) { return db::Variant(*db::DateTime::ParseBrazilian(s)); };
  const db::Variant nada;
  struct Caso {
    const char* nome;
    db::Variant ini, fim, fim_nova, ativacao;
    const char* inicio;
    std::string recusa;  // empty: accepted
  };
  const std::vector<Caso> casos = {
      {"open rule, next day", d("01/12/2024"), nada, nada, nada, "02/12/2024", ""},
      {"start on the stored start", d("01/12/2024"), nada, nada, nada, "01/12/2024",
       "A data de início da nova regra deve ser posterior ao início de vigência da regra atual "
       "(01/12/2024)."},
      {"empty start reads as the activation date", nada, nada, nada, d("01/06/2024"),
       "01/05/2024",
       "A data de início da nova regra deve ser posterior ao início de vigência da regra atual "
       "(01/06/2024)."},
      {"ended rule, the day after its end", d("01/12/2024"), d("30/11/2025"), nada, nada,
       "01/12/2025", ""},
      {"ended rule lengthened", d("01/12/2024"), d("30/11/2025"), nada, nada, "01/01/2027",
       "A vigência da regra atual termina em 30/11/2025 e não pode ser prorrogada.\n"
       "Informe uma data de início até 01/12/2025."},
      {"version ending before it starts", d("01/12/2024"), d("30/11/2025"), d("30/11/2025"),
       nada, "01/12/2025",
       "A data final da nova regra (30/11/2025) é anterior à data de início escolhida "
       "(01/12/2025)."},
      {"version of one day", d("01/12/2024"), nada, d("10/03/2025"), nada, "10/03/2025", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(taxrules::RecusaInicioVersao(c.ini, c.fim, c.fim_nova,
                                           *db::DateTime::ParseBrazilian(c.inicio), c.ativacao),
              c.recusa);
  }
}

// Rule 10 of ICMS ended on 30/11/2025 and has a successor: a version from
// 2027 is refused by the write itself, nothing written.
TEST_F(RuleServicesTest, VersionOfAnEndedRuleAfterItsEndIsRefusedBeforeAnyWrite) {
  const std::string linhas = Um("select count(*) from " + Tabela(Tax::ICMS));
  db::Query& q = data.Q_ICMS;
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(10)));
  q.Edit();
  q.FieldByName("DATA_FINAL").Clear();
  EXPECT_THROW(taxrules::VersionaRegra(q.GetConnection(), Tax::ICMS,
                                       {10, *db::DateTime::ParseBrazilian("01/01/2027"), {}},
                                       91002, q),
               std::invalid_argument);
  q.Cancel();
  EXPECT_FALSE(q.GetConnection().InTransaction());
  EXPECT_EQ(Valor(Tax::ICMS, "data_final", 10), "2025-11-30 00:00:00");
  EXPECT_EQ(Um("select count(*) from " + Tabela(Tax::ICMS)), linhas);
}

// A PIS/COFINS copy interrupted after its first rule, run again: the copy
// already stored counts as copied and the rest is copied.
TEST_F(RuleServicesTest, IdenticalStoredCopyCountsAsCopiedAnotherValueBlocks) {
  db::Query& q = data.Q_PISCOFINS;
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Variant(5)));
  taxrules::EscolhaCopia escolha;
  escolha.destino = taxrules::Destino::Categoria;
  escolha.valor = "3";
  taxrules::CopiaDeRegras copia(Tax::PISCOFINS, escolha);
  // Category 3's own general rule (3) blocks the copy and differs from it.
  db::Query existente;
  existente.SetDatabaseName("Data_Base");
  taxrules::RegraNova chave = copia.Chave(q);
  ASSERT_TRUE(copia.Bloqueada(existente, chave));
  EXPECT_FALSE(copia.JaCopiada(existente, q, chave.chave));
  // Without it, the first run's copy is what blocks, and it is the copy.
  host.Exec("update " + Tabela(Tax::PISCOFINS) +
            " set sequencial_categoria_entrada = 98 where id_parametro_imp_ent_piscofins = 3");
  {
    db::Transaction t(q.GetConnection());
    copia.Insere(q, chave.chave);
    t.Commit();
  }
  ASSERT_TRUE(copia.Bloqueada(existente, chave));
  EXPECT_TRUE(copia.JaCopiada(existente, q, chave.chave));
  // The source's rate changed since: the stored copy is another rule.
  q.Edit();
  q.FieldByName("ALIQUOTA_PIS").SetAsFloat(9.25);
  EXPECT_FALSE(copia.JaCopiada(existente, q, chave.chave));
  q.Cancel();
}
