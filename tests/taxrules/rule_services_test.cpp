// The rule services without a window: a new version of a stored rule,
// driven from a rule query as the editor drives it, and read back from the
// database with plain SQL.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/db/text.h"
#include "support/library_fixture.h"
#include "platform/db/transaction.h"
#include "taxrules/rule_copying.h"
#include "taxrules/existing_rule.h"
#include "taxrules/rule_data.h"
#include "taxrules/rule_impact.h"
#include "taxrules/rule_reprocessing.h"
#include "taxrules/rule_schema.h"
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

// The key's conditions as every search writes them: required keys always,
// optional ones when present, 0 (the PIS/COFINS general regime) also
// matching a stored null, the NCM left to the items when asked.
TEST(RuleKeyTest, ConditionsNameTheGivenKeysWithBoundValues) {
  struct Caso {
    const char* nome;
    taxrules::RuleKey chave;
    bool com_ncm;
    const char* sql;
    std::size_t valores;
  };
  taxrules::RuleKey icms{Tax::ICMS, 2, "SC", "PE", 3, std::nullopt, 42, std::nullopt};
  taxrules::RuleKey pis{Tax::PISCOFINS, 1, "", "", std::nullopt, 0, std::nullopt, 5003};
  taxrules::RuleKey ipi{Tax::IPI, 4, "", "", std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt};
  const Caso casos[] = {
      {"ICMS", icms, true,
       "p.sequencial_categoria_entrada = :sequencial_categoria_entrada\n"
       "and p.uf_origem = :uf_origem\nand p.uf_destino = :uf_destino\n"
       "and p.natureza_estabelecimento = :natureza_estabelecimento\n"
       "and p.id_classificacao_fiscal = :id_classificacao_fiscal",
       5},
      {"ICMS, NCM on the items", icms, false,
       "p.sequencial_categoria_entrada = :sequencial_categoria_entrada\n"
       "and p.uf_origem = :uf_origem\nand p.uf_destino = :uf_destino\n"
       "and p.natureza_estabelecimento = :natureza_estabelecimento",
       4},
      {"PIS/COFINS general regime", pis, true,
       "p.sequencial_categoria_entrada = :sequencial_categoria_entrada\n"
       "and p.id_entidade = :id_entidade\n"
       "and nvl(p.enquadramento_estabelecimento,0) = :enquadramento_estabelecimento",
       3},
      {"IPI category only", ipi, true,
       "p.sequencial_categoria_entrada = :sequencial_categoria_entrada", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    taxrules::BoundValues valores;
    EXPECT_EQ(taxrules::KeyConditions(valores, c.chave, "p", c.com_ncm), c.sql);
    EXPECT_EQ(valores.size(), c.valores);
  }
  taxrules::BoundValues valores;
  EXPECT_EQ(taxrules::ItemNcmCondition(valores, icms, "pr"),
            "pr.id_classificacao_fiscal = :ncm_item");
  ASSERT_EQ(valores.size(), 1u);
  EXPECT_EQ(valores[0].second, db::Variant(42.0));
  EXPECT_EQ(taxrules::ItemNcmCondition(valores, pis, "pr"), "");
}

// The items statement's template: the wildcard form on the optional keys,
// the NCM on the item's material; the PIS/COFINS regime (0 is the general
// regime, not "any") is not filtered there.
TEST(RuleKeyTest, TemplateConditionsTakeZeroAsAnyAndLeaveTheRegimeOut) {
  const std::string ncm =
      "AND NVL(M.ID_CLASSIFICACAO_FISCAL,0)= DECODE(:ID_CLASSIFICACAO_FISCAL,0,"
      "NVL(M.ID_CLASSIFICACAO_FISCAL,0),:ID_CLASSIFICACAO_FISCAL)\n";
  const std::string entidade =
      "AND NVL(P.ID_ENTIDADE,0)= DECODE(:ID_ENTIDADE,0,NVL(P.ID_ENTIDADE,0),:ID_ENTIDADE)\n";
  const std::string categoria = "AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA\n";
  EXPECT_EQ(taxrules::KeyConditionsTemplate(Tax::IPI, "P", "M"), categoria + ncm + entidade);
  EXPECT_EQ(taxrules::KeyConditionsTemplate(Tax::PISCOFINS, "P", "M"), categoria + ncm + entidade);
  const std::string icms = taxrules::KeyConditionsTemplate(Tax::ICMS, "P", "M");
  for (const char* parte :
       {"AND P.UF_ORIGEM = :UF_ORIGEM\n", "AND P.UF_DESTINO = :UF_DESTINO\n",
        "AND NVL(P.NATUREZA_ESTABELECIMENTO,0)= DECODE(:NATUREZA_ESTABELECIMENTO,0,",
        "AND NVL(P.ENQUADRAMENTO_ESTABELECIMENTO,0)= DECODE(:ENQUADRAMENTO_ESTABELECIMENTO,0,"})
    EXPECT_NE(icms.find(parte), std::string::npos) << parte;
  EXPECT_NE(icms.find(ncm), std::string::npos);
}


// A rule's key reads 0 as absent, the PIS/COFINS regime too (the posting's
// choice: it does not restrict); the searches before a save keep a given
// PIS/COFINS regime of 0 as the value they compare.
TEST_F(RuleServicesTest, RuleKeyReadsZeroAsAbsentTheSearchesKeepTheGeneralRegime) {
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" set id_entidade = 0, "
            "id_classificacao_fiscal = null, enquadramento_estabelecimento = 0 "
            "where id_parametro_imp_ent_piscofins = 1");
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" set "
            "enquadramento_estabelecimento = null where id_parametro_imp_ent_piscofins = 2");
  db::Query& q = data.Q_PISCOFINS;
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Variant(1)));
  const taxrules::RuleKey k = taxrules::ReadRuleKey(Tax::PISCOFINS, q);
  EXPECT_EQ(k.categoria, 1);
  EXPECT_FALSE(k.fornecedor.has_value());
  EXPECT_FALSE(k.ncm.has_value());
  EXPECT_FALSE(k.enquadramento.has_value());
  EXPECT_EQ(taxrules::LeRegraNova(Tax::PISCOFINS, q).chave.enquadramento,
            std::optional<std::int64_t>(0));
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Variant(2)));
  EXPECT_FALSE(taxrules::ReadRuleKey(Tax::PISCOFINS, q).enquadramento.has_value());
  EXPECT_FALSE(taxrules::LeRegraNova(Tax::PISCOFINS, q).chave.enquadramento.has_value());
  db::Query& icms = data.Q_ICMS;
  icms.Open();
  ASSERT_TRUE(icms.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(17)));
  const taxrules::RuleKey i = taxrules::ReadRuleKey(Tax::ICMS, icms);
  EXPECT_EQ(i.uf_origem, Valor(Tax::ICMS, "uf_origem", 17));
  const std::string natureza = Valor(Tax::ICMS, "natureza_estabelecimento", 17);
  EXPECT_EQ(i.natureza.has_value(), natureza != "NULL" && natureza != "0");
}

// The count of rule 17's items (7 in the demo), as edited and as a new rule
// of its key that ends before its first item.
TEST_F(RuleServicesTest, ImpactCountFindsTheGroupOfTheRuleOrNone) {
  const std::string itens = Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where "
                               "id_parametro_imp_ent_icms = 17");
  db::Query& q = data.Q_ICMS;
  q.Open();
  ASSERT_TRUE(q.Locate("ID_PARAMETRO_IMP_ENT_ICMS", db::Variant(17)));
  q.Edit();
  q.FieldByName("ALIQUOTA").SetAsFloat(9);
  const taxrules::ItensRelacionados r = taxrules::ContaItensRelacionados(Tax::ICMS, q, 17);
  EXPECT_EQ(r.regra, 17);
  EXPECT_EQ(std::to_string(r.itens), itens);
  q.FieldByName("DATA_INICIAL").SetValue(*db::DateTime::ParseBrazilian("01/01/1990"));
  q.FieldByName("DATA_FINAL").SetValue(*db::DateTime::ParseBrazilian("31/12/1990"));
  const taxrules::ItensRelacionados nenhum = taxrules::ContaItensRelacionados(Tax::ICMS, q, 17);
  EXPECT_EQ(nenhum.regra, 0);
  EXPECT_EQ(nenhum.itens, 0);
  q.Cancel();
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

// The items of rule 17 read as the impact dialog reads them (the fields the
// item update writes), invoice by invoice.
class ReprocessingServiceTest : public RuleServicesTest {
 protected:
  void AbreItens() {
    itens.SetDatabaseName("Data_Base");
    itens.SQL().SetText(
        "select i.*, nvl(i.liberado_valor_icms_nfe,0) liberado_valor_icms_nfe1"
        ", nvl(i.liberado_valor_ipi_nfe,0) liberado_valor_ipi_nfe1"
        ", nvl(i.liberado_valor_pis_nfe,0) liberado_valor_pis_nfe1"
        ", nvl(i.liberado_valor_cofins_nfe,0) liberado_valor_cofins_nfe1"
        ", nvl(i.liberado_valor_iss,0) liberado_valor_iss1"
        " from kovra_mat.item_entrada i where i.id_parametro_imp_ent_icms = 17"
        " order by i.sequencial_nota_entrada, i.sequencial_item_entrada");
    itens.SetCachedUpdates(true);
    itens.SetUpdateObject(&atualizacao);
    atualizacao.ModifySQL.SetText(taxrules::ItemEntradaUpdateSQL());
    itens.Open();
  }
  // Rule 18000: rule 17 with ICMS 4 %.
  void NovaVersao() {
    const std::string colunas =
        "sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento, "
        "enquadramento_estabelecimento, id_classificacao_fiscal, codigo_natureza_operacao, "
        "codigo_situacao_tributaria, aliquota_reducao, perc_st_interno, perc_st_mva, "
        "perc_st_reducao, aliquota_diferimento, aliquota_diferencial, difal_forma_calculo";
    host.Exec("insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (id_parametro_imp_ent_icms, "
              "data_inicial, aliquota, " + colunas + ") select 18000, '2031-01-01 00:00:00', 4, " +
              colunas + " from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
              "where id_parametro_imp_ent_icms = 17");
  }
  std::vector<std::string> Itens(const std::string& onde) {
    return host.Column("select sequencial_nota_entrada || ':' || id_parametro_imp_ent_icms || "
                       "':' || icms from \"KOVRA_MAT.ITEM_ENTRADA\" where " + onde +
                       " order by sequencial_nota_entrada, sequencial_item_entrada");
  }

  db::Query itens;
  db::UpdateSQL atualizacao;
};

TEST_F(ReprocessingServiceTest, ItemsTakeTheNewRuleAndEachInvoiceIsRecomputed) {
  NovaVersao();
  const std::vector<std::string> notas = host.Column(
      "select distinct sequencial_nota_entrada from \"KOVRA_MAT.ITEM_ENTRADA\" where "
      "id_parametro_imp_ent_icms = 17 order by 1");
  ASSERT_GE(notas.size(), 2u);
  const std::vector<std::string> outros = Itens("id_parametro_imp_ent_icms <> 17");
  AbreItens();
  taxrules::ItensReprocesso r{&itens, &atualizacao, {}, {}};
  for (int i = 1; i <= itens.RecordCount(); ++i) r.registros.push_back(i);
  taxrules::ProgressoReprocesso progresso;
  int chamadas = 0;
  taxrules::ReprocessaItens({18000, 0, 0}, r, progresso, [&] { ++chamadas; });

  EXPECT_EQ(progresso.itens_gravados, static_cast<int>(r.registros.size()));
  EXPECT_EQ(chamadas, progresso.itens_gravados);
  EXPECT_EQ(progresso.notas_recalculadas, static_cast<int>(notas.size()));
  EXPECT_FALSE(itens.GetConnection().InTransaction());
  EXPECT_EQ(Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where "
               "id_parametro_imp_ent_icms = 17"), "0");
  for (const std::string& item : Itens("id_parametro_imp_ent_icms = 18000")) {
    SCOPED_TRACE(item);
    EXPECT_EQ(item.substr(item.find(':')), ":18000:4");
  }
  // The recomputation used the new rate: the invoices' ICMS amounts follow it.
  EXPECT_EQ(Um("select count(*) from \"KOVRA_MAT.ITEM_ENTRADA\" where "
               "id_parametro_imp_ent_icms = 18000 and aliquota_icms_nfe <> 4"), "0");
  EXPECT_EQ(Itens("id_parametro_imp_ent_icms <> 17 and id_parametro_imp_ent_icms <> 18000"),
            outros);
}

TEST_F(ReprocessingServiceTest, FailureLeavesTheFailingInvoiceUntouchedAndTheEarlierDone) {
  NovaVersao();
  const std::vector<std::string> notas = host.Column(
      "select distinct sequencial_nota_entrada from \"KOVRA_MAT.ITEM_ENTRADA\" where "
      "id_parametro_imp_ent_icms = 17 order by 1");
  ASSERT_GE(notas.size(), 2u);
  // The second invoice's last item refuses the write.
  const std::string ultimo = Um("select max(sequencial_item_entrada) from "
                                "\"KOVRA_MAT.ITEM_ENTRADA\" where sequencial_nota_entrada = " +
                                notas[1] + " and id_parametro_imp_ent_icms = 17");
  host.Exec("create trigger trava before update on \"KOVRA_MAT.ITEM_ENTRADA\" when "
            "new.sequencial_item_entrada = " + ultimo +
            " begin select raise(abort, 'ORA-00054: resource busy'); end");
  const std::vector<std::string> segunda = Itens("sequencial_nota_entrada = " + notas[1]);
  AbreItens();
  taxrules::ItensReprocesso r{&itens, &atualizacao, {}, {}};
  for (int i = 1; i <= itens.RecordCount(); ++i) r.registros.push_back(i);
  taxrules::ProgressoReprocesso progresso;
  EXPECT_THROW(taxrules::ReprocessaItens({18000, 0, 0}, r, progresso, nullptr),
               db::DatabaseError);
  EXPECT_EQ(progresso.notas_recalculadas, 1);
  EXPECT_FALSE(itens.GetConnection().InTransaction());
  for (const std::string& item : Itens("sequencial_nota_entrada = " + notas[0] +
                                       " and id_parametro_imp_ent_icms in (17, 18000)")) {
    SCOPED_TRACE(item);
    EXPECT_EQ(item.substr(item.find(':')), ":18000:4");
  }
  EXPECT_EQ(Itens("sequencial_nota_entrada = " + notas[1]), segunda);
}

// A database file: a child process reprocesses on it through a connection
// of its own and is killed mid-run.
std::string ArquivoNovo() {
  static QTemporaryDir dir;
  static int n = 0;
  return QDir(dir.path()).filePath(QString("killed_%1.db").arg(++n)).toStdString();
}

// Rule 17 closed the day before its first invoice and followed by version
// 18000 (ICMS 4 %) from that day: every item of rule 17 is outside its
// validity. A child process reprocesses them invoice by invoice and is
// killed while the second invoice's items are being written. Each invoice is
// then wholly done or untouched; the rest is found as stranded and finished
// later under the rule that covers it, without a new version.
class KilledChildTest : public testhost::LibraryFixture {
 protected:
  KilledChildTest() : LibraryFixture(ArquivoNovo()) {}
  std::string Um(const std::string& sql) {
    const std::vector<std::string> c = host.Column(sql);
    return c.empty() ? std::string("<none>") : c[0];
  }
  // "invoice:rule:rate:item rate:ICMS value" of each item of the invoices of rule 17 or 18000.
  std::vector<std::string> Itens(const std::string& nota) {
    return host.Column("select sequencial_item_entrada || ':' || id_parametro_imp_ent_icms || ':' || "
                       "icms || ':' || coalesce(aliquota_icms_nfe,'') || ':' || "
                       "coalesce(valor_icms_nfe,'') from \"KOVRA_MAT.ITEM_ENTRADA\" where "
                       "sequencial_nota_entrada = " + nota + " and id_parametro_imp_ent_icms in "
                       "(17, 18000) order by sequencial_item_entrada");
  }
};

TEST_F(KilledChildTest, KilledMidInvoiceLeavesEachInvoiceWholeAndTheRestCanBeFinished) {
  const std::vector<std::string> notas = host.Column(
      "select i.sequencial_nota_entrada from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
      "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) where "
      "i.id_parametro_imp_ent_icms = 17 group by i.sequencial_nota_entrada "
      "order by min(n.data_entrada), i.sequencial_nota_entrada");
  ASSERT_GE(notas.size(), 3u);
  const std::string primeiro_dia = Um(
      "select min(substr(n.data_entrada,1,10)) from \"KOVRA_MAT.ITEM_ENTRADA\" i join "
      "\"KOVRA_MAT.NOTA_ENTRADA\" n using (sequencial_nota_entrada) where i.id_parametro_imp_ent_icms = 17");
  const std::string colunas =
      "sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento, "
      "enquadramento_estabelecimento, id_classificacao_fiscal, codigo_natureza_operacao, "
      "codigo_situacao_tributaria, aliquota_reducao, perc_st_interno, perc_st_mva, "
      "perc_st_reducao, aliquota_diferimento, aliquota_diferencial, difal_forma_calculo";
  host.Exec("insert into \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (id_parametro_imp_ent_icms, "
            "data_inicial, aliquota, " + colunas + ") select 18000, '" + primeiro_dia +
            " 00:00:00', 4, " + colunas + " from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" "
            "where id_parametro_imp_ent_icms = 17");
  host.Exec("update \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" set data_final = date('" + primeiro_dia +
            "', '-1 day') || ' 00:00:00' where id_parametro_imp_ent_icms = 17");
  std::map<std::string, std::vector<std::string>> antes;
  for (const std::string& n : notas) antes[n] = Itens(n);
  const std::size_t fora_antes = taxrules::ItensForaDaVigencia(Tax::ICMS).size();
  ASSERT_GT(fora_antes, 0u);
  const std::string regras = Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\"");
  const std::string arquivo = sqlite3_db_filename(host.handle(), "main");

  int canal[2];
  ASSERT_EQ(pipe(canal), 0);
  const pid_t filho = fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    // The child: its own connection to the file, the reprocessing, and a
    // stop once an item of the second invoice is written but not committed.
    close(canal[0]);
    alarm(30);
    testhost::HostDb proprio(arquivo);
    library::DBSync(proprio.handle());
    db::Query itens;
    db::UpdateSQL atualizacao;
    itens.SetDatabaseName("Data_Base");
    itens.SQL().SetText(
        "select i.*, nvl(i.liberado_valor_icms_nfe,0) liberado_valor_icms_nfe1"
        ", nvl(i.liberado_valor_ipi_nfe,0) liberado_valor_ipi_nfe1"
        ", nvl(i.liberado_valor_pis_nfe,0) liberado_valor_pis_nfe1"
        ", nvl(i.liberado_valor_cofins_nfe,0) liberado_valor_cofins_nfe1"
        ", nvl(i.liberado_valor_iss,0) liberado_valor_iss1, n.data_entrada, n.nota_entrada"
        " from kovra_mat.item_entrada i join kovra_mat.nota_entrada n"
        " on n.sequencial_nota_entrada = i.sequencial_nota_entrada"
        " where i.id_parametro_imp_ent_icms = 17"
        " order by n.data_entrada, i.sequencial_nota_entrada, i.sequencial_item_entrada");
    itens.SetCachedUpdates(true);
    itens.SetUpdateObject(&atualizacao);
    atualizacao.ModifySQL.SetText(taxrules::ItemEntradaUpdateSQL());
    itens.Open();
    taxrules::ItensReprocesso r{&itens, &atualizacao, {}, {}};
    for (int i = 1; i <= itens.RecordCount(); ++i) r.registros.push_back(i);
    taxrules::ProgressoReprocesso progresso;
    taxrules::ReprocessaItens({18000, 0, 0}, r, progresso, [&] {
      if (progresso.notas_recalculadas == 1) {
        const char pronto = 'k';
        if (write(canal[1], &pronto, 1) != 1) _exit(3);
        for (;;) pause();
      }
    });
    _exit(2);  // never reached: killed before the second invoice commits
  }
  close(canal[1]);
  pollfd espera{canal[0], POLLIN, 0};
  const bool parado = poll(&espera, 1, 30000) == 1;
  char sinal = 0;
  const bool pronto = parado && read(canal[0], &sinal, 1) == 1;
  close(canal[0]);
  kill(filho, SIGKILL);
  int estado = 0;
  waitpid(filho, &estado, 0);
  ASSERT_TRUE(pronto) << "the child did not reach the second invoice";
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);

  // The first invoice wholly done, the others untouched.
  for (const std::string& item : Itens(notas[0])) {
    SCOPED_TRACE(item);
    EXPECT_EQ(item.substr(item.find(':'), 10), ":18000:4:4");
  }
  for (std::size_t n = 1; n < notas.size(); ++n) EXPECT_EQ(Itens(notas[n]), antes[notas[n]]) << notas[n];

  // Finished later: the stranded items, each under the rule that covers it now.
  const taxrules::Pendencias pendencias = taxrules::PendenciasDeReprocesso(Tax::ICMS);
  EXPECT_EQ(pendencias.sem_regra, 0);
  EXPECT_EQ(pendencias.itens.size(), fora_antes - antes[notas[0]].size());
  db::Query itens;
  db::UpdateSQL atualizacao;
  const std::vector<taxrules::GrupoPendente> grupos =
      taxrules::AbreItensPendentes(Tax::ICMS, pendencias.itens, itens, atualizacao);
  ASSERT_EQ(grupos.size(), 1u);
  EXPECT_EQ(grupos[0].cobre, 18000);
  taxrules::ItensReprocesso r{&itens, &atualizacao, grupos[0].registros, {}};
  taxrules::ProgressoReprocesso progresso;
  taxrules::ReprocessaItens({grupos[0].cobre, 0, 0}, r, progresso, nullptr);
  EXPECT_EQ(progresso.notas_recalculadas, static_cast<int>(notas.size()) - 1);
  EXPECT_TRUE(taxrules::ItensForaDaVigencia(Tax::ICMS).empty());
  for (const std::string& n : notas)
    for (const std::string& item : Itens(n)) {
      SCOPED_TRACE(item);
      EXPECT_EQ(item.substr(item.find(':'), 10), ":18000:4:4");
    }
  EXPECT_EQ(Um("select count(*) from \"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\""), regras);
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
  // Without it and category 3's regime-2 rule (9), which the copy's search
  // also meets (regime 0 searches any), the first run's copy is what
  // blocks, and it is the copy.
  host.Exec("update " + Tabela(Tax::PISCOFINS) +
            " set sequencial_categoria_entrada = 98 where id_parametro_imp_ent_piscofins in (3, 9)");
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
  // Category 3's own rule back beside the stored copy: both block, so the
  // copy is not done, whichever of the two the search meets first (ids
  // swapped to change the order the engine reads them in).
  host.Exec("update " + Tabela(Tax::PISCOFINS) +
            " set sequencial_categoria_entrada = 3 where id_parametro_imp_ent_piscofins = 3");
  for (const char* id : {"3", "999999"}) {
    SCOPED_TRACE(std::string("category rule id ") + id);
    host.Exec("update " + Tabela(Tax::PISCOFINS) + " set id_parametro_imp_ent_piscofins = " + id +
              " where id_parametro_imp_ent_piscofins in (3, 999999)");
    ASSERT_TRUE(copia.Bloqueada(existente, chave));
    EXPECT_FALSE(copia.JaCopiada(existente, q, chave.chave));
    // The review shows the category's rule, not the earlier copy.
    copia.MostraQuemBloqueia(existente, q, chave.chave);
    EXPECT_EQ(existente.FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsString(), id);
  }
}

// Any seeded sequence of versionings and copies over the demo rules: a step
// the guard refuses writes nothing, and afterwards no two rules of one key
// share a day and no rule ends before it starts (an open end runs on).
TEST_F(RuleServicesTest, VersionsAndCopiesKeepEachKeysPeriodsApart) {
  const auto problemas = [&](Tax tax) {
    std::string chave;
    for (const taxrules::RuleColumn& c : taxrules::RuleColumns(tax)) {
      if (c.role != taxrules::Role::Key) continue;
      const std::string col = db::AsciiLower(c.name);
      chave += c.type == db::FieldType::String ? " and ifnull(a." + col + ",' ') = ifnull(b." + col + ",' ')"
                                               : " and ifnull(a." + col + ",0) = ifnull(b." + col + ",0)";
    }
    const std::string id = taxrules::Profile(tax).id_field;
    const std::string ini = "substr(ifnull(%.data_inicial,(select inicio_imposto_entrada_auto from "
                            "\"KOVRA.CONFIG_KOVRA\")),1,10)";
    const auto de = [&](const char* alias) {
      std::string s = ini;
      s.replace(s.find('%'), 1, alias);
      return s;
    };
    std::vector<std::string> out = host.Column(
        "select 'inverted ' || a." + id + " from " + Tabela(tax) + " a where a.data_final is not "
        "null and substr(a.data_final,1,10) < " + de("a"));
    for (const std::string& s : host.Column(
             "select 'overlap ' || a." + id + " || '/' || b." + id + " from " + Tabela(tax) +
             " a join " + Tabela(tax) + " b on a." + id + " < b." + id + chave +
             " where (a.data_final is null or substr(a.data_final,1,10) >= " + de("b") +
             ") and (b.data_final is null or substr(b.data_final,1,10) >= " + de("a") + ")"))
      out.push_back(s);
    return out;
  };
  std::map<Tax, std::vector<std::string>> antes;
  for (Tax tax : taxrules::kTaxes) antes[tax] = problemas(tax);

  std::mt19937 rng(24);
  const auto sorteio = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const db::DateTime base = *db::DateTime::ParseBrazilian("01/06/2024");
  int versoes = 0, recusas = 0, copias = 0;
  double proxima = 95000;
  for (int passo = 0; passo < 80; ++passo) {
    const Tax tax = taxrules::kTaxes[sorteio(3)];
    db::Query& q = tax == Tax::ICMS ? data.Q_ICMS : tax == Tax::IPI ? data.Q_IPI : data.Q_PISCOFINS;
    if (q.Active()) q.Close();
    q.Open();
    // The rule drawn by its place among the ids, whatever order the list has.
    const std::vector<std::string> ids = host.Column(
        "select " + std::string(taxrules::Profile(tax).id_field) + " from " + Tabela(tax) + " order by 1");
    ASSERT_TRUE(q.Locate(taxrules::Profile(tax).id_field,
                         db::Variant(std::stod(ids[static_cast<std::size_t>(sorteio(q.RecordCount()))]))));
    const double id = q.FieldByName(taxrules::Profile(tax).id_field).AsFloat();
    SCOPED_TRACE("step " + std::to_string(passo) + " rule " + db::Variant(id).AsString());
    if (sorteio(3) < 2) {
      const db::DateTime inicio(base.days + sorteio(1700));
      q.Edit();
      if (sorteio(2) == 0) q.FieldByName("DATA_FINAL").Clear();
      else q.FieldByName("DATA_FINAL").SetAsDateTime(db::DateTime(inicio.days + sorteio(600) - 60));
      const std::string recusa = taxrules::RecusaInicioVersao(
          tax, id, q.FieldByName("DATA_FINAL").Value(), inicio);
      const std::string linhas = Um("select count(*) from " + Tabela(tax));
      if (recusa.empty()) {
        taxrules::VersionaRegra(q.GetConnection(), tax, {id, inicio, {}}, ++proxima, q);
        ++versoes;
      } else {
        EXPECT_THROW(taxrules::VersionaRegra(q.GetConnection(), tax, {id, inicio, {}}, ++proxima, q),
                     std::invalid_argument);
        EXPECT_EQ(Um("select count(*) from " + Tabela(tax)), linhas);
        ++recusas;
      }
      q.Cancel();
    } else {
      taxrules::EscolhaCopia escolha;
      escolha.destino = taxrules::Destino::Categoria;
      escolha.valor = std::to_string(1 + sorteio(6));
      taxrules::CopiaDeRegras copia(tax, escolha);
      db::Query existente;
      existente.SetDatabaseName("Data_Base");
      const taxrules::RegraNova chave = copia.Chave(q);
      db::Transaction t(q.GetConnection());
      if (!copia.Bloqueada(existente, chave)) {
        copia.Insere(q, chave.chave);
        ++copias;
      }
      t.Commit();
    }
    for (Tax t : taxrules::kTaxes) EXPECT_EQ(problemas(t), antes[t]);
  }
  EXPECT_GT(versoes, 0);
  EXPECT_GT(recusas, 0);
  EXPECT_GT(copias, 0);
}
