// Copying rules: the destination dialogs on their own (boxes, lists,
// refusals), then the copy command driven through them: copies per tax and
// destination, blocked and failing rules, the selection it honours, and the
// review it opens.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <algorithm>
#include <QTabWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "support/library_fixture.h"
#include "taxrules/rule_rows.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_CopiaICMS.h"
#include "taxrules/U_Parametros_Imposto_Entrada_CopiaIPI.h"
#include "taxrules/U_Parametros_Imposto_Entrada_CopiaPISCOFINS.h"

namespace {

using taxrules::Tax;
using taxtest::Values;

constexpr int kCategoria = 50;  // the tests' own categories, without demo rules
constexpr int kOutraCategoria = 51;
const char* const kSucesso = "Cópia realizada com sucesso.";
const char* const kAviso =
    "Ocorreram conflitos de regras durante o processo de cópia e alguns registros não puderam "
    "ser copiados.\nOs Registros conflitantes serão descartados.\n\n"
    "Clique em \"OK\" para verificar os casos.";

QString Q(const char* text) { return QString::fromUtf8(text); }

using taxtest::Data;

std::string Tabela(Tax tax) { return "\"" + db::AsciiUpper(taxrules::Profile(tax).table) + "\""; }
std::string IdCol(Tax tax) { return taxrules::Profile(tax).id_field; }
QString Dialogo(Tax tax) {
  return QStringLiteral("F_Parametros_Imposto_Entrada_Copia") + taxrules::Profile(tax).suffix;
}

// ---- the dialogs alone ----------------------------------------------------------------------

class CopyDialogTest : public testhost::LibraryFixture {
 protected:
  std::unique_ptr<TF_Parametros_Imposto_Entrada_Copia> Cria(Tax tax) {
    switch (tax) {
      case Tax::ICMS: return std::make_unique<TF_Parametros_Imposto_Entrada_CopiaICMS>(nullptr);
      case Tax::IPI: return std::make_unique<TF_Parametros_Imposto_Entrada_CopiaIPI>(nullptr);
      case Tax::PISCOFINS: break;
    }
    return std::make_unique<TF_Parametros_Imposto_Entrada_CopiaPISCOFINS>(nullptr);
  }
};

struct DialogCase {
  Tax tax;
  std::vector<const char*> boxes;  // top to bottom
  std::vector<const char*> combos;
  const char* title;
};

const DialogCase kDialogs[] = {
    {Tax::ICMS,
     {"cbCategoria", "cbUFOrigem", "cbUfDestino", "cbNCM", "cbNatureza", "cbEnquadramento"},
     {"comboCategoria", "comboUFOrigem", "comboUFDestino", "comboNCM", "comboNatureza",
      "comboEnquadramento"},
     "Copiar Regras de Impostos de Entrada - ICMS"},
    {Tax::IPI, {"cbCategoria", "cbNCM", "cbFornecedor"},
     {"comboCategoria", "comboNCM", "comboFornecedor"},
     "Copiar Regras de Impostos de Entrada - IPI"},
    {Tax::PISCOFINS, {"cbCategoria", "cbEnquadramento", "cbNCM", "cbFornecedor"},
     {"comboCategoria", "comboEnquadramento", "comboNCM", "comboFornecedor"},
     "Copiar Regras de Impostos de Entrada - PIS/COFINS"},
};

// Shown: no box checked, no combo visible, boxes top to bottom; checking a
// box unchecks the others and shows only its combo, focused; unchecking
// hides it. Saved as pictures for a look at the layout.
TEST_F(CopyDialogTest, BoxesShowOneComboAtATime) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.title);
    auto d = Cria(c.tax);
    EXPECT_EQ(d->windowTitle(), Q(c.title));
    script.ExpectModal(Dialogo(c.tax)).Run([&](QWidget* win) {
      int y = -1;
      for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        auto* box = win->findChild<QCheckBox*>(c.boxes[i]);
        auto* combo = win->findChild<widgets::LookupCombo*>(c.combos[i]);
        ASSERT_TRUE(box && combo) << c.boxes[i];
        EXPECT_TRUE(box->text().startsWith(' '));
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(combo->isVisible());
        EXPECT_GT(box->y(), y) << "top to bottom";
        y = box->y();
        EXPECT_GT(combo->ListDataset()->RecordCount(), 0) << "lists opened on show";
      }
      auto* first = win->findChild<QCheckBox*>(c.boxes[0]);
      auto* last = win->findChild<QCheckBox*>(c.boxes.back());
      first->click();
      auto* first_combo = win->findChild<widgets::LookupCombo*>(c.combos[0]);
      auto* last_combo = win->findChild<widgets::LookupCombo*>(c.combos.back());
      EXPECT_TRUE(first_combo->isVisible());
      last->click();
      EXPECT_FALSE(first->isChecked());
      EXPECT_FALSE(first_combo->isVisible());
      EXPECT_TRUE(last_combo->isVisible());
      EXPECT_TRUE(last_combo->hasFocus());
      win->grab().save(QStringLiteral("/tmp/copia_%1.png").arg(taxrules::Profile(c.tax).suffix));
      last->click();
      EXPECT_FALSE(last_combo->isVisible());
    }).Click("B_Sair");
    EXPECT_EQ(ui::ShowModal(d.get()), ui::Result::Cancel);
  }
}

// "Copiar" refuses nothing checked and a checked box with an empty choice,
// staying open; with a choice it closes with OK and hands over the entry.
TEST_F(CopyDialogTest, CopiarRefusesAMissingDestination) {
  auto d = Cria(Tax::ICMS);
  script.ExpectModal(Dialogo(Tax::ICMS))
      .Click("b_Copiar")
      .Run([](QWidget* win) { EXPECT_TRUE(win->isVisible()); })
      .Click("cbNatureza")
      .Run([&](QWidget*) { d->comboNatureza->SetKeyValue(0.0); })
      .Click("b_Copiar")
      .Run([&](QWidget* win) {
        EXPECT_TRUE(win->isVisible());
        EXPECT_TRUE(d->comboNatureza->hasFocus());
      })
      .Click("cbUfDestino")
      .Run([&](QWidget*) { d->comboUFDestino->SetKeyValue(db::Variant()); })
      .Click("b_Copiar")
      .Run([&](QWidget*) { d->comboUFDestino->SetKeyValue(std::string("RS")); })
      .Click("b_Copiar");
  script.ExpectWarning(Q("é necessário selecionar um DESTINO para realização a cópia."),
                       ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectWarning(Q("É necessário selecionar uma \"Natureza\" como destino."),
                       ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectWarning(Q("É necessário selecionar um \"UF Destino\" como destino."),
                       ui::Buttons::Ok, ui::Result::Ok);
  EXPECT_EQ(ui::ShowModal(d.get()), ui::Result::Ok);
  const taxrules::EscolhaCopia e = d->Escolha();
  EXPECT_EQ(e.destino, taxrules::Destino::UFDestino);
  EXPECT_EQ(e.valor, "RS");
}

// The category list offers neither inactive nor return categories, and a
// restricted one only to its users.
TEST_F(CopyDialogTest, CategoryListOffersOnlyUsableCategories) {
  auto d = Cria(Tax::IPI);
  script.ExpectModal(Dialogo(Tax::IPI)).Click("B_Sair");
  ui::ShowModal(d.get());
  std::vector<std::string> codes;
  for (d->Q_Categoria.First(); !d->Q_Categoria.Eof(); d->Q_Categoria.Next())
    codes.push_back(d->Q_Categoria.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString());
  const std::string user = UsuarioAtual();
  const bool restricted_allowed = user == "FISCAL" || user == "AUDITOR";
  for (const char* code : {"1", "2", "3", "4", "8"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  for (const char* code : {"5", "7"})
    EXPECT_EQ(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  EXPECT_EQ(std::find(codes.begin(), codes.end(), "6") != codes.end(), restricted_allowed)
      << "user " << user;
}

// ---- the copy command -----------------------------------------------------------------------

class CopyTest : public testhost::LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // The real clock: pinning it replaces the function that owns the
    // state NEXTVAL uses.
    host.Exec("insert into \"KOVRA_MAT.CATEGORIA_NOTA_ENTRADA\" (sequencial_categoria_entrada, "
              "descricao) values (50, 'Categoria de Teste'), (51, 'Categoria Destino')");
    w.reset(new TF_Parametros_Imposto_Entrada());
    w->show();
  }
  void TearDown() override {
    w.reset();
    LibraryFixture::TearDown();
  }

  // A stored rule of `tax` in the test category with `values` (id given),
  // from 01/01/2026 on unless told.
  void Guarda(Tax tax, int id, Values values) {
    values.insert(values.begin(), {{taxrules::Profile(tax).id_field, id},
                                   {"SEQUENCIAL_CATEGORIA_ENTRADA", kCategoria}});
    bool has_start = false;
    for (const auto& v : values) has_start = has_start || std::string(v.first) == "DATA_INICIAL";
    if (!has_start) values.push_back({"DATA_INICIAL", Data("01/01/2026")});
    host.Exec(taxtest::InsertRule(tax, values));
  }

  // Shows the tax's tab (re-reading its rules) and selects the rules `ids`.
  void Seleciona(Tax tax, const std::vector<int>& ids) {
    w->pgImpostos->setCurrentIndex(static_cast<int>(tax));
    w->B_NovoClick();
    db::Query& q = w->Dados().Regras(tax);
    for (int id : ids) {
      ASSERT_TRUE(q.Locate(IdCol(tax), db::Variant(id))) << id;
      q.Edit();
      q.FieldByName("SELECIONADO").SetAsInteger(1);
      w->SelecaoAlterada(tax);
    }
    ASSERT_EQ(w->ContaSelecionados(tax), static_cast<int>(ids.size()));
  }

  // Expects the tax's dialog: checks `box` and chooses `key` in its combo.
  void Escolhe(Tax tax, const char* box, db::Variant key) {
    script.ExpectModal(Dialogo(tax)).Click(box).Run([key](QWidget* win) {
      for (auto* combo : win->findChildren<widgets::LookupCombo*>())
        if (combo->isVisible()) combo->SetKeyValue(key);
    }).Click("b_Copiar");
  }

  // Ids of the copies in the tests' categories (the tests' own rules have
  // ids 900 to 999).
  std::vector<std::string> Copias(Tax tax, const std::string& where = "1 = 1") {
    return host.Column("select " + IdCol(tax) + " from " + Tabela(tax) +
                       " where sequencial_categoria_entrada in (50, 51) and " +
                       IdCol(tax) + " not between 900 and 999 and " + where + " order by 1");
  }
  std::string Um(const std::string& sql) {
    const std::vector<std::string> v = host.Column(sql);
    return v.empty() ? "<none>" : v.front();
  }

  std::unique_ptr<TF_Parametros_Imposto_Entrada> w;
};

// Two ICMS rules copied to destination UF RS: new ids from the sequence, the
// creator and time of the copy, the other columns from the source, the
// sources unselected and unchanged, the copies in the reloaded list.
TEST_F(CopyTest, TwoRulesCopiedToAnotherDestinationUf) {
  Guarda(Tax::ICMS, 900, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PE"}, {"ALIQUOTA", 12.0},
                          {"PERC_ST_MVA", db::Variant()}, {"CODIGO_SITUACAO_TRIBUTARIA", "00"},
                          {"CREDITA_ICMS", 1}, {"FORMATO_ICMS_ST_RETIDO", 2},
                          {"DIFAL_FORMA_CALCULO", "D"}, {"DATA_FINAL", Data("31/12/2026")}});
  Guarda(Tax::ICMS, 901, {{"UF_ORIGEM", "MG"}, {"UF_DESTINO", "PE"}, {"ALIQUOTA", 7.0},
                          {"NATUREZA_ESTABELECIMENTO", 2}});
  const std::vector<std::string> before = host.Column(
      "select usuario_alteracao || '|' || data_alteracao from " + Tabela(Tax::ICMS) +
      " where id_parametro_imp_ent_icms in (900, 901)");
  Seleciona(Tax::ICMS, {900, 901});
  Escolhe(Tax::ICMS, "cbUfDestino", std::string("RS"));
  script.ExpectInformation(Q(kSucesso));
  const std::string inicio = DataServidor().ToCanonical();
  w->b_CopiarClick();
  const std::string fim = DataServidor().ToCanonical();

  const std::vector<std::string> ids =
      host.Column("select id_parametro_imp_ent_icms from " + Tabela(Tax::ICMS) +
                  " where uf_destino = 'RS' and sequencial_categoria_entrada = 50 order by 1");
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(std::to_string(static_cast<long long>(w->vSequencial_ICMS)), ids.back());
  const std::string sp = "select %s from " + Tabela(Tax::ICMS) +
                         " where uf_destino = 'RS' and uf_origem = 'SP'";
  auto col = [&](const char* c) {
    std::string s = sp;
    s.replace(s.find("%s"), 2, c);
    return Um(s);
  };
  EXPECT_EQ(col("usuario_criacao"), UsuarioAtual());
  EXPECT_GE(col("data_criacao"), inicio);
  EXPECT_LE(col("data_criacao"), fim);
  EXPECT_EQ(col("aliquota"), "12");
  EXPECT_EQ(col("perc_st_mva"), "0") << "an empty rate is stored as 0";
  EXPECT_EQ(col("codigo_situacao_tributaria"), "00");
  EXPECT_EQ(col("difal_forma_calculo"), "D");
  EXPECT_EQ(col("data_final"), "2026-12-31 00:00:00");
  EXPECT_EQ(col("usuario_alteracao"), "NULL");
  EXPECT_EQ(col("ifnull(credita_icms,-1) || '/' || ifnull(formato_icms_st_retido,-1)"),
            Um("select ifnull(credita_icms,-1) || '/' || ifnull(formato_icms_st_retido,-1) from " +
               Tabela(Tax::ICMS) + " where id_parametro_imp_ent_icms = 901"))
      << "credit flags and ST format are not carried over";
  EXPECT_EQ(Um("select natureza_estabelecimento from " + Tabela(Tax::ICMS) +
               " where uf_destino = 'RS' and uf_origem = 'MG'"),
            "2");
  EXPECT_EQ(host.Column("select usuario_alteracao || '|' || data_alteracao from " +
                        Tabela(Tax::ICMS) + " where id_parametro_imp_ent_icms in (900, 901)"),
            before);
  EXPECT_EQ(w->ContaSelecionados(Tax::ICMS), 0);
  EXPECT_TRUE(w->Dados().Regras(Tax::ICMS).Locate("ID_PARAMETRO_IMP_ENT_ICMS",
                                                  db::Variant(ids.front()).AsFloat()));
  EXPECT_FALSE(Database().InTransaction()) << "committed";
  EXPECT_EQ(w->Dados().MemOriginal_ICMS.RecordCount(), 0);
}

// Selected A, B and C, B blocked: A is copied, B and C are not (C although
// nothing blocks it); the review lists B with the blocking rule and C.
TEST_F(CopyTest, ABlockedRuleStopsTheRestAndOpensTheReview) {
  // The grid shows them by origin UF: A (BA), B (MG), C (SP).
  Guarda(Tax::ICMS, 900, {{"UF_ORIGEM", "BA"}, {"UF_DESTINO", "PE"}});
  Guarda(Tax::ICMS, 901, {{"UF_ORIGEM", "MG"}, {"UF_DESTINO", "PE"}});
  Guarda(Tax::ICMS, 902, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PE"}});
  // Blocks B: its period lies wholly inside B's.
  Guarda(Tax::ICMS, 950, {{"UF_ORIGEM", "MG"}, {"UF_DESTINO", "RS"},
                          {"DATA_INICIAL", Data("01/03/2026")},
                          {"DATA_FINAL", Data("31/03/2026")}});
  Seleciona(Tax::ICMS, {900, 901, 902});
  Escolhe(Tax::ICMS, "cbUfDestino", std::string("RS"));
  script.ExpectWarning(Q(kAviso), ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectModal("F_Parametros_Imposto_Entrada_ConflitosCopia")
      .Run([&](QWidget* win) {
        EXPECT_EQ(
            w->Dados().MemOriginal_ICMS.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsInteger(), 901)
            << "opens on B";
        EXPECT_TRUE(win->findChild<QWidget*>("lbDestinoEscolhido") != nullptr);
      })
      .Click("btnFechar");
  w->b_CopiarClick();

  db::MemTable& mem = w->Dados().MemOriginal_ICMS;
  mem.First();
  EXPECT_EQ(mem.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsInteger(), 901);
  EXPECT_EQ(mem.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS_LOC").AsInteger(), 950);
  EXPECT_EQ(mem.FieldByName("UF_DESTINO_NEW").AsString(), "RS");
  mem.Next();
  EXPECT_EQ(mem.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsInteger(), 902);
  EXPECT_TRUE(mem.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS_LOC").IsNull());
  EXPECT_EQ(host.Column("select uf_origem from " + Tabela(Tax::ICMS) +
                        " where uf_destino = 'RS' order by uf_origem"),
            (std::vector<std::string>{"BA", "MG"}))
      << "A copied (BA), B's blocker stays (MG), C not copied";
  EXPECT_FALSE(Database().InTransaction());
}

// Two selected rules whose copies would collide with other rates: the
// first copy blocks the second.
TEST_F(CopyTest, ACopyOfTheSameRunBlocksTheNext) {
  Guarda(Tax::IPI, 900, {{"ID_ENTIDADE", 5003}, {"ID_CLASSIFICACAO_FISCAL", 41}});
  Guarda(Tax::IPI, 901,
         {{"ID_ENTIDADE", 5003}, {"ID_CLASSIFICACAO_FISCAL", 42}, {"ALIQUOTA", 3}});
  Seleciona(Tax::IPI, {900, 901});
  Escolhe(Tax::IPI, "cbNCM", 43);
  script.ExpectWarning(Q(kAviso), ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectModal("F_Parametros_Imposto_Entrada_ConflitosCopia").Click("btnFechar");
  w->b_CopiarClick();
  const std::vector<std::string> copias =
      host.Column("select id_entidade from " + Tabela(Tax::IPI) +
                  " where id_classificacao_fiscal = 43 and sequencial_categoria_entrada = 50");
  EXPECT_EQ(copias, (std::vector<std::string>{"5003"}));
  db::MemTable& mem = w->Dados().MemOriginal_IPI;
  ASSERT_EQ(mem.RecordCount(), 1);
  EXPECT_EQ(mem.FieldByName("ID_PARAMETRO_IMP_ENT_IPI_LOC").AsString(),
            std::to_string(static_cast<long long>(w->vSequencial_IPI)));
  EXPECT_EQ(mem.FieldByName("ID_CLASSIFICACAO_FISCAL_NEW").AsInteger(), 43);
  EXPECT_EQ(mem.FieldByName("CODIGO_NCM_NEW").AsString(),
            mem.FieldByName("CODIGO_NCM_LOC").AsString());
  EXPECT_EQ(mem.FieldByName("ID_ENTIDADE_NEW").AsInteger(), 5003);
}

// A selected rule hidden by the grid's filter is not copied; "&Sair" copies
// nothing and says nothing.
TEST_F(CopyTest, OnlyShownRulesAreCopiedAndSairCopiesNothing) {
  Guarda(Tax::ICMS, 900, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PE"}});
  Guarda(Tax::ICMS, 901, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "AM"}});
  Seleciona(Tax::ICMS, {900, 901});
  script.ExpectModal(Dialogo(Tax::ICMS)).Click("cbUFOrigem").Click("B_Sair");
  w->b_CopiarClick();
  EXPECT_TRUE(Copias(Tax::ICMS).empty());

  Seleciona(Tax::ICMS, {900, 901});

  widgets::BandedGrid& view = *w->view_ICMS;
  view.SetColumnFilter(view.ColumnOfField("UF_DESTINO"), "PE");
  ASSERT_EQ(w->ContaSelecionados(Tax::ICMS), 1);
  Escolhe(Tax::ICMS, "cbUFOrigem", std::string("RJ"));
  script.ExpectInformation(Q(kSucesso));
  w->b_CopiarClick();
  EXPECT_EQ(host.Column("select uf_destino from " + Tabela(Tax::ICMS) +
                        " where uf_origem = 'RJ' and sequencial_categoria_entrada = 50"),
            (std::vector<std::string>{"PE"}));
}

TEST_F(CopyTest, NothingSelectedIsRefusedBeforeTheDialog) {
  Guarda(Tax::PISCOFINS, 900, {});
  Seleciona(Tax::PISCOFINS, {});
  script.ExpectInformation(Q("É necessário selecionar regra para a realização da cópia"));
  w->b_CopiarClick();
}

// Each destination of each tax reaches its column; the other keys stay.
struct DestinationCase {
  Tax tax;
  const char* box;
  db::Variant key;
  const char* column;  // of the copy
  const char* stored;  // its value as read back
};

const DestinationCase kDestinations[] = {
    {Tax::ICMS, "cbCategoria", kOutraCategoria, "sequencial_categoria_entrada", "51"},
    {Tax::ICMS, "cbUFOrigem", std::string("RJ"), "uf_origem", "RJ"},
    {Tax::ICMS, "cbUfDestino", std::string("RS"), "uf_destino", "RS"},
    {Tax::ICMS, "cbNCM", 42, "id_classificacao_fiscal", "42"},
    {Tax::ICMS, "cbNatureza", 2, "natureza_estabelecimento", "2"},
    {Tax::ICMS, "cbEnquadramento", 1, "enquadramento_estabelecimento", "1"},
    {Tax::IPI, "cbCategoria", kOutraCategoria, "sequencial_categoria_entrada", "51"},
    {Tax::IPI, "cbNCM", 42, "id_classificacao_fiscal", "42"},
    {Tax::IPI, "cbFornecedor", 5004, "id_entidade", "5004"},
    {Tax::PISCOFINS, "cbCategoria", kOutraCategoria, "sequencial_categoria_entrada", "51"},
    {Tax::PISCOFINS, "cbEnquadramento", 2, "enquadramento_estabelecimento", "2"},
    {Tax::PISCOFINS, "cbNCM", 42, "id_classificacao_fiscal", "42"},
    {Tax::PISCOFINS, "cbFornecedor", 5004, "id_entidade", "5004"},
};

TEST_F(CopyTest, EachDestinationReachesItsColumn) {
  int id = 900;
  for (const DestinationCase& c : kDestinations) {
    SCOPED_TRACE(std::string(taxrules::Profile(c.tax).suffix) + " " + c.box);
    ++id;
    Values values = {{"ID_CLASSIFICACAO_FISCAL", 41}};
    if (c.tax == Tax::ICMS) {
      values.push_back({"UF_ORIGEM", "SP"});
      values.push_back({"UF_DESTINO", "PE"});
    } else {
      values.push_back({"ID_ENTIDADE", 5003});
    }
    Guarda(c.tax, id, values);
    Seleciona(c.tax, {id});
    Escolhe(c.tax, c.box, c.key);
    script.ExpectInformation(Q(kSucesso));
    w->b_CopiarClick();
    const std::string copia = std::to_string(static_cast<long long>(w->vSequencial(c.tax)));
    EXPECT_EQ(Um("select " + std::string(c.column) + " from " + Tabela(c.tax) + " where " +
                 IdCol(c.tax) + " = " + copia),
              c.stored);
    EXPECT_EQ(Um("select ifnull(id_classificacao_fiscal,0) from " + Tabela(c.tax) + " where " +
                 IdCol(c.tax) + " = " + copia),
              std::string(c.box) == "cbNCM" ? "42" : "41");
    // Remove both, so the next case starts alone.
    host.Exec("delete from " + Tabela(c.tax) + " where " + IdCol(c.tax) + " in (" +
              std::to_string(id) + ", " + copia + ")");
  }
}

// A rule without natureza copied to natureza 2: only natureza 2 blocks it;
// the review shows the destination's description on both sides.
TEST_F(CopyTest, NaturezaDestinationMatchesOnlyThatNatureza) {
  Guarda(Tax::ICMS, 900, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PE"}});
  Guarda(Tax::ICMS, 950, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "PE"},
                          {"NATUREZA_ESTABELECIMENTO", 1}, {"DATA_INICIAL", Data("01/02/2026")}});
  Seleciona(Tax::ICMS, {900});
  Escolhe(Tax::ICMS, "cbNatureza", 2);
  script.ExpectInformation(Q(kSucesso));
  w->b_CopiarClick();
  EXPECT_EQ(Um("select natureza_estabelecimento from " + Tabela(Tax::ICMS) +
               " where id_parametro_imp_ent_icms not in (900, 950) and sequencial_categoria_entrada = 50"),
            "2");

  // The source changed since: its copy is no longer the stored one.
  host.Exec("update " + Tabela(Tax::ICMS) + " set aliquota = 3 where id_parametro_imp_ent_icms = 900");
  Seleciona(Tax::ICMS, {900});
  Escolhe(Tax::ICMS, "cbNatureza", 2);
  script.ExpectWarning(Q(kAviso), ui::Buttons::Ok, ui::Result::Ok);
  script.ExpectModal("F_Parametros_Imposto_Entrada_ConflitosCopia").Click("btnFechar");
  w->b_CopiarClick();
  db::MemTable& mem = w->Dados().MemOriginal_ICMS;
  ASSERT_EQ(mem.RecordCount(), 1);
  EXPECT_EQ(mem.FieldByName("DESCRICAO_NATUREZA_NEW").AsString(), "Fabricante");
  EXPECT_EQ(mem.FieldByName("DESCRICAO_NATUREZA_LOC").AsString(), "Fabricante");
  EXPECT_TRUE(mem.FieldByName("DESCRICAO_NATUREZA").IsNull());
}

// Key values reach the lookup as values: a quote in a text key neither
// breaks the statement nor matches other rules.
TEST_F(CopyTest, KeyValuesAreBound) {
  Guarda(Tax::ICMS, 900, {{"UF_ORIGEM", "O'"}, {"UF_DESTINO", "PE"}});
  Guarda(Tax::ICMS, 950, {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", "RS"}});
  Seleciona(Tax::ICMS, {900});
  Escolhe(Tax::ICMS, "cbUfDestino", std::string("RS"));
  script.ExpectInformation(Q(kSucesso));
  w->b_CopiarClick();
  EXPECT_EQ(host.Column("select uf_origem from " + Tabela(Tax::ICMS) +
                        " where uf_destino = 'RS' order by 1"),
            (std::vector<std::string>{"O'", "SP"}));
}

// A rule whose copy fails undoes only its own work: the copies made before
// it in the same run stay and are committed (ICMS: one transaction for the
// run; PIS/COFINS: one per row).
TEST_F(CopyTest, AFailingCopyKeepsTheEarlierCopies) {
  for (Tax tax : {Tax::ICMS, Tax::PISCOFINS}) {
    SCOPED_TRACE(taxrules::Profile(tax).suffix);
    const std::string tabela = Tabela(tax);
    const char* cst = "CODIGO_SITUACAO_TRIBUTARIA";
    host.Exec("create trigger falha_copia before insert on " + tabela +
              " when new.codigo_situacao_tributaria = '99' and new.sequencial_categoria_entrada = 51"
              " begin select raise(abort, 'falha simulada'); end");
    // Keys that do not collide (other destination UFs, other suppliers), in
    // grid order.
    const auto chave = [tax](const char* uf, int fornecedor) -> Values {
      if (tax == Tax::ICMS) return {{"UF_ORIGEM", "SP"}, {"UF_DESTINO", uf}};
      return {{"ID_ENTIDADE", fornecedor}};
    };
    Values a = chave("AC", 5003), b = chave("AL", 5004), c = chave("AP", 5005);
    a.push_back({cst, "00"});
    b.push_back({cst, "01"});
    c.push_back({cst, "99"});
    Guarda(tax, 900, a);
    Guarda(tax, 901, b);
    Guarda(tax, 902, c);
    Seleciona(tax, {900, 901, 902});
    Escolhe(tax, "cbCategoria", kOutraCategoria);
    script.ExpectWarning(Q(kAviso), ui::Buttons::Ok, ui::Result::Ok);
    script.ExpectModal("F_Parametros_Imposto_Entrada_ConflitosCopia").Click("btnFechar");
    w->b_CopiarClick();
    EXPECT_EQ(host.Column("select codigo_situacao_tributaria from " + tabela +
                          " where sequencial_categoria_entrada = 51 order by 1"),
              (std::vector<std::string>{"00", "01"}));
    EXPECT_FALSE(Database().InTransaction()) << "the earlier copies were committed";
    db::MemTable& mem = w->Dados().MemOriginal(tax);
    ASSERT_EQ(mem.RecordCount(), 1);
    EXPECT_EQ(mem.FieldByName(IdCol(tax)).AsInteger(), 902);
    host.Exec("drop trigger falha_copia");
  }
}

}  // namespace
