// Checks run before a new rule is stored: a stored rule of the same key
// and period refuses it (conflict); a stored rule already governing posted
// items the new rule would cover hands over to the impact check (overlap).
// Both fill the comparison record, whose new side is written here too, and
// the conflict can be reviewed in the conflict window.
#include <QLabel>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_ConflitosCopia.h"
#include "taxrules/rule_period.h"

using taxrules::Tax;

namespace {

// The key of the rule being saved, read from its rule query. Optional keys
// travel as text, "0" meaning none.
struct RegraNova {
  std::string categoria, uf_origem, uf_destino;
  std::string id_ncm = "0", codigo_ncm;
  std::string natureza = "0", enquadramento = "0";  // ICMS; PIS/COFINS: see below
  bool com_enquadramento = false;  // PIS/COFINS: the regime restricts (0 included)
  std::string fornecedor = "0", razao_social, cgc;
  db::Variant data_ini, data_fim;
};

std::string Texto(const db::Field& f, const char* vazio) {
  return f.IsNull() ? std::string(vazio) : f.AsString();
}

RegraNova LeRegraNova(Tax tax, const db::Query& q) {
  RegraNova r;
  r.categoria = q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString();
  if (tax == Tax::ICMS) {
    r.uf_origem = q.FieldByName("UF_ORIGEM").AsString();
    r.uf_destino = q.FieldByName("UF_DESTINO").AsString();
  }
  const db::Field& ncm = q.FieldByName("ID_CLASSIFICACAO_FISCAL");
  if (!ncm.IsNull()) {
    r.id_ncm = ncm.AsString();
    r.codigo_ncm = BuscaValorCampo("kovra_fis.classificacao_fiscal", "codigo_ncm",
                                   "id_classificacao_fiscal", "", ncm.Value())
                       .AsString();
  }
  if (tax == Tax::ICMS) {
    r.natureza = Texto(q.FieldByName("NATUREZA_ESTABELECIMENTO"), "0");
    r.enquadramento = Texto(q.FieldByName("ENQUADRAMENTO_ESTABELECIMENTO"), "0");
  } else {
    const db::Field& entidade = q.FieldByName("ID_ENTIDADE");
    r.fornecedor = Texto(entidade, "0");
    if (!entidade.IsNull()) {
      r.razao_social = q.FieldByName("RAZAO_SOCIAL").AsString();
      r.cgc = q.FieldByName("CGC").AsString();
    }
  }
  if (tax == Tax::PISCOFINS) {
    const db::Field& enq = q.FieldByName("ENQUADRAMENTO_ESTABELECIMENTO");
    r.com_enquadramento = !enq.IsNull();
    r.enquadramento = Texto(enq, "");
  }
  r.data_ini = q.FieldByName("DATA_INICIAL").Value();
  r.data_fim = q.FieldByName("DATA_FINAL").Value();
  return r;
}

// ---- the existing-rule statements ----

enum class Busca { Conflito, Sobreposicao };

// Text of the statement and the values of its key parameters (bound, never
// written into the text: which conditions appear depends on the keys given).
struct Consulta {
  std::string sql;
  std::vector<std::pair<std::string, db::Variant>> valores;

  void Condicao(const std::string& texto) { sql += "\nand " + texto; }
  void Igual(const std::string& coluna, const std::string& parametro, db::Variant valor) {
    Condicao(coluna + " = :" + parametro);
    valores.emplace_back(parametro, std::move(valor));
  }
  // Optional key: the stored value, null read as 0, equals the given one.
  // For a value other than 0 that is plain equality, which the key index
  // can serve; only 0 needs the null reading.
  void Opcional(const char* coluna, const std::string& valor) {
    const double v = db::Variant(valor).AsFloat();
    const std::string c = std::string("p.") + coluna;
    Igual(v == 0 ? "nvl(" + c + ",0)" : c, coluna, v);
  }
};

Consulta MontaConsulta(Tax tax, Busca busca, const RegraNova& r) {
  const taxrules::TaxSpec& spec = taxrules::Spec(tax);
  const bool fornecedor = tax != Tax::ICMS;
  Consulta c;
  std::string& s = c.sql;
  s = "select p.*\n, c.descricao descricao_categoria_entrada";
  if (tax == Tax::ICMS) {
    s +=
        "\n, decode(p.natureza_estabelecimento,1,'Distribuidor',2,'Fabricante',"
        "3,'Operador Logístico',4,'Importador','') descricao_natureza"
        "\n, decode(p.enquadramento_estabelecimento,1,'Consumidor',2,'Simples Nacional','') "
        "descricao_enquadramento";
  } else if (tax == Tax::PISCOFINS) {
    s +=
        "\n, decode(p.enquadramento_estabelecimento,1,'Pessoa Jurídica',2,'Pessoa Física',"
        "3,'Consumidor Final',null) descricao_enquadramento";
  }
  if (fornecedor) s += "\n, fo.razao_social, fo.cgc";
  // The overlap shows the new rule's NCM: the stored rule's own is not compared.
  s += busca == Busca::Conflito ? "\n, cf.codigo_ncm" : "\n, :codigo_ncm_novo codigo_ncm";
  if (busca == Busca::Sobreposicao) c.valores.emplace_back("codigo_ncm_novo", r.codigo_ncm);
  s += std::string("\nfrom ") + spec.table + " p" +
       "\ninner join kovra_mat.categoria_nota_entrada c"
       " on c.sequencial_categoria_entrada = p.sequencial_categoria_entrada";
  if (busca == Busca::Conflito)
    s +=
        "\nleft outer join kovra_fis.classificacao_fiscal cf"
        " on cf.id_classificacao_fiscal = p.id_classificacao_fiscal";
  if (fornecedor) s += "\nleft outer join kovra_mat.fornecedor fo on fo.id_entidade = p.id_entidade";
  s += "\ncross join kovra.config_kovra f";
  s += "\nwhere p.sequencial_categoria_entrada = :sequencial_categoria_entrada";
  c.valores.emplace_back("sequencial_categoria_entrada", db::Variant(r.categoria).AsFloat());
  if (tax == Tax::ICMS) {
    c.Igual("p.uf_origem", "uf_origem", r.uf_origem);
    c.Igual("p.uf_destino", "uf_destino", r.uf_destino);
  }
  const bool ncm = busca == Busca::Conflito && r.id_ncm != "0";
  switch (tax) {
    case Tax::ICMS:
      if (r.natureza != "0") c.Opcional("natureza_estabelecimento", r.natureza);
      if (r.enquadramento != "0") c.Opcional("enquadramento_estabelecimento", r.enquadramento);
      if (ncm) c.Opcional("id_classificacao_fiscal", r.id_ncm);
      break;
    case Tax::IPI:
      if (ncm) c.Opcional("id_classificacao_fiscal", r.id_ncm);
      if (r.fornecedor != "0") c.Opcional("id_entidade", r.fornecedor);
      break;
    case Tax::PISCOFINS:
      if (ncm) c.Opcional("id_classificacao_fiscal", r.id_ncm);
      if (r.com_enquadramento) c.Opcional("enquadramento_estabelecimento", r.enquadramento);
      if (r.fornecedor != "0") c.Opcional("id_entidade", r.fornecedor);
      break;
  }
  if (busca == Busca::Sobreposicao) {
    const std::string coluna = db::AsciiLower(spec.id_field);
    std::string existe =
        "exists (select 1 from kovra_mat.item_entrada i"
        "\n  inner join kovra_ven.produto pr on pr.codigo_material = i.codigo_material"
        "\n  where i." + coluna + " = p." + coluna;
    if (r.id_ncm != "0") {
      existe += "\n  and nvl(pr.id_classificacao_fiscal,0) = :id_classificacao_fiscal";
      c.valores.emplace_back("id_classificacao_fiscal", db::Variant(r.id_ncm).AsFloat());
    }
    c.Condicao(existe + ")");
  }
  c.Condicao(taxrules::PeriodoSobreposto("p", "f"));
  // Both checks use the first row only (the overlap's is not ordered
  // either): the search stops there.
  c.Condicao("rownum <= 1");
  return c;
}

void Abre(db::Query& q, const Consulta& c, const RegraNova& r) {
  q.Close();
  q.SQL().SetText(c.sql);
  for (const auto& [nome, valor] : c.valores) {
    db::Param& p = q.ParamByName(nome);
    if (const std::string* texto = valor.text()) p.SetString(*texto);
    else p.SetFloat(valor.AsFloat());
  }
  taxrules::DefinePeriodo(q, r.data_ini, r.data_fim);
  q.Open();
}

// The comparison record emptied, holding one record with the current row of
// `origem` on its plain side (all empty when there is none).
void CarregaOriginal(db::MemTable& mem, const db::Query& origem) {
  mem.Close();
  mem.Open();
  mem.Insert();
  mem.CopyFieldsFrom(origem);
  mem.Post();
}

// Fields highlighted on the new side when a conflict is reviewed.
const char* CamposChave(Tax tax) {
  switch (tax) {
    case Tax::ICMS:
      return "SEQUENCIAL_CATEGORIA_ENTRADA_NEW,UF_ORIGEM_NEW,UF_DESTINO_NEW,"
             "ID_CLASSIFICACAO_FISCAL_NEW,NATUREZA_ESTABELECIMENTO_NEW,"
             "ENQUADRAMENTO_ESTABELECIMENTO_NEW,DESCRICAO_CATEGORIA_ENTRADA_NEW,CODIGO_NCM_NEW,"
             "DESCRICAO_NATUREZA_NEW,DESCRICAO_ENQUADRAMENTO_NEW";
    case Tax::IPI:
      return "SEQUENCIAL_CATEGORIA_ENTRADA_NEW,DESCRICAO_CATEGORIA_ENTRADA_NEW,"
             "ID_CLASSIFICACAO_FISCAL_NEW,ID_ENTIDADE_NEW,CGC_NEW,RAZAO_SOCIAL_NEW,CODIGO_NCM_NEW";
    case Tax::PISCOFINS:
      break;
  }
  return "SEQUENCIAL_CATEGORIA_ENTRADA_NEW,DESCRICAO_CATEGORIA_ENTRADA_NEW,"
         "ID_CLASSIFICACAO_FISCAL_NEW,ID_ENTIDADE_NEW,CGC_NEW,RAZAO_SOCIAL_NEW,"
         "ENQUADRAMENTO_ESTABELECIMENTO_NEW,CODIGO_NCM_NEW";
}

// Base fields the new side takes from the rule query, in order.
const std::vector<const char*>& CamposDaRegra(Tax tax) {
  static const std::vector<const char*> icms = {
      "DATA_INICIAL", "DATA_FINAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA",
      "ALIQUOTA", "ALIQUOTA_REDUCAO", "PERC_ST_INTERNO", "PERC_ST_MVA", "PERC_ST_REDUCAO",
      "ALIQUOTA_DIFERIMENTO", "ID_CLASSIFICACAO_FISCAL", "ALIQUOTA_DIFERENCIAL",
      "DESCRICAO_CATEGORIA_ENTRADA", "DESCRICAO_NATUREZA", "DESCRICAO_ENQUADRAMENTO",
      "DIFAL_FORMA_CALCULO", "ALIQUOTA_ORIGEM", "ALIQUOTA_ICMS_INTERNO"};
  static const std::vector<const char*> ipi = {"DATA_INICIAL", "DATA_FINAL",
                                               "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA",
                                               "DESCRICAO_CATEGORIA_ENTRADA"};
  static const std::vector<const char*> pis = {
      "DATA_INICIAL", "DATA_FINAL", "CODIGO_SITUACAO_TRIBUTARIA", "DESCRICAO_CATEGORIA_ENTRADA",
      "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "ALIQUOTA_PIS", "ALIQUOTA_COFINS",
      "CREDITO_PRESUMIDO", "DESCRICAO_ENQUADRAMENTO"};
  switch (tax) {
    case Tax::ICMS: return icms;
    case Tax::IPI: return ipi;
    case Tax::PISCOFINS: break;
  }
  return pis;
}

using Argumentos = std::vector<std::pair<const char*, const std::string*>>;

// One fill routine for the three taxes: the arguments into their fields,
// then the rule query's non-empty values into the _NEW side.
void PreencheRegraNova(taxrules::RuleData& dados, Tax tax, const Argumentos& argumentos) {
  db::MemTable& mem = dados.MemOriginal(tax);
  const db::Query& regra = dados.Regras(tax);
  mem.Edit();
  mem.FieldByName(std::string(taxrules::Spec(tax).id_field) + "_NEW").Clear();
  for (const auto& [campo, valor] : argumentos)
    if (!valor->empty()) mem.FieldByName(campo).SetAsString(*valor);
  for (const char* base : CamposDaRegra(tax)) {
    const db::Field& origem = regra.FieldByName(base);
    if (!origem.IsNull()) mem.FieldByName(std::string(base) + "_NEW").SetValue(origem.Value());
  }
  if (tax == Tax::ICMS) {
    db::MemTable& difal = dados.QR_FomaCalculoDIFAL;
    if (!regra.FieldByName("DESCRICAO_DIFAL_FORMA_CALCULO").IsNull() && difal.Active())
      difal.Locate("CODIGO", regra.FieldByName("DIFAL_FORMA_CALCULO").Value());
    // The list's current entry follows the picker: a new rule gets the
    // description of the method picked for it.
    if (difal.Active() && !difal.IsEmpty())
      mem.FieldByName("DESCRICAO_DIFAL_FORMA_CALC_NEW")
          .SetValue(difal.FieldByName("DESCRICAO").Value());
  }
  mem.Post();
}

}  // namespace

// ---- fill routines ------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::PreencheRegraNova_ICMS(
    const std::string& categoria, const std::string& uf_origem, const std::string& uf_destino,
    const std::string& /*id_ncm: the ICMS side keeps the code only*/, const std::string& codigo_ncm,
    const std::string& natureza, const std::string& enquadramento) {
  PreencheRegraNova(*this, Tax::ICMS,
                    {{"SEQUENCIAL_CATEGORIA_ENTRADA_NEW", &categoria},
                     {"UF_ORIGEM_NEW", &uf_origem},
                     {"UF_DESTINO_NEW", &uf_destino},
                     {"CODIGO_NCM_NEW", &codigo_ncm},
                     {"NATUREZA_ESTABELECIMENTO_NEW", &natureza},
                     {"ENQUADRAMENTO_ESTABELECIMENTO_NEW", &enquadramento}});
}

void TF_Parametros_Imposto_Entrada::PreencheRegraNova_IPI(
    const std::string& categoria, const std::string& fornecedor, const std::string& razao_social,
    const std::string& cgc, const std::string& id_ncm, const std::string& codigo_ncm) {
  PreencheRegraNova(*this, Tax::IPI,
                    {{"SEQUENCIAL_CATEGORIA_ENTRADA_NEW", &categoria},
                     {"ID_ENTIDADE_NEW", &fornecedor},
                     {"RAZAO_SOCIAL_NEW", &razao_social},
                     {"CGC_NEW", &cgc},
                     {"ID_CLASSIFICACAO_FISCAL_NEW", &id_ncm},
                     {"CODIGO_NCM_NEW", &codigo_ncm}});
}

void TF_Parametros_Imposto_Entrada::PreencheRegraNova_PISCOFINS(
    const std::string& categoria, const std::string& fornecedor, const std::string& razao_social,
    const std::string& cgc, const std::string& id_ncm, const std::string& codigo_ncm,
    const std::string& enquadramento) {
  // The regime shows through its description; the rule's own description,
  // when it has one, replaces the argument.
  PreencheRegraNova(*this, Tax::PISCOFINS,
                    {{"SEQUENCIAL_CATEGORIA_ENTRADA_NEW", &categoria},
                     {"ID_ENTIDADE_NEW", &fornecedor},
                     {"RAZAO_SOCIAL_NEW", &razao_social},
                     {"CGC_NEW", &cgc},
                     {"ID_CLASSIFICACAO_FISCAL_NEW", &id_ncm},
                     {"CODIGO_NCM_NEW", &codigo_ncm},
                     {"DESCRICAO_ENQUADRAMENTO_NEW", &enquadramento}});
}

namespace {

// The fill routine of `tax` with the key values as the checks pass them.
void PreencheComChave(TF_Parametros_Imposto_Entrada& w, Tax tax, const RegraNova& r) {
  if (tax == Tax::ICMS) {
    w.PreencheRegraNova_ICMS(r.categoria, r.uf_origem, r.uf_destino, r.id_ncm, r.codigo_ncm,
                             r.natureza, r.enquadramento);
    return;
  }
  const auto vazio = [](const std::string& v) { return v == "0" ? std::string() : v; };
  if (tax == Tax::IPI) {
    w.PreencheRegraNova_IPI(r.categoria, vazio(r.fornecedor), r.razao_social, r.cgc,
                            vazio(r.id_ncm), r.codigo_ncm);
  } else {
    w.PreencheRegraNova_PISCOFINS(r.categoria, vazio(r.fornecedor), r.razao_social, r.cgc,
                                  vazio(r.id_ncm), r.codigo_ncm, r.enquadramento);
  }
}

}  // namespace

// ---- the checks -------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::VerificaConflitoRegra(Tax tax) {
  const RegraNova nova = LeRegraNova(tax, Regras(tax));
  db::Query& existente = RegraExistente(tax);
  Abre(existente, MontaConsulta(tax, Busca::Conflito, nova), nova);
  if (existente.IsEmpty()) return;

  CarregaOriginal(MemOriginal(tax), existente);
  PreencheComChave(*this, tax, nova);
  if (ui::MessageWarning(QString::fromUtf8("Esta regra está em conflito com uma regra já existente.\n"
                                           "Deseja visualizar os detalhes do conflito?"),
                         ui::Buttons::YesNo) == ui::Result::Yes)
    MostraConflitos("Registro Novo", CamposChave(tax), true);
  FocaColuna(tax, "SEQUENCIAL_CATEGORIA_ENTRADA");
  throw db::Abort();
}

void TF_Parametros_Imposto_Entrada::VerificaSobreposicaoRegra(Tax tax) {
  const RegraNova nova = LeRegraNova(tax, Regras(tax));
  db::Query& existente = RegraExistente(tax);
  Abre(existente, MontaConsulta(tax, Busca::Sobreposicao, nova), nova);
  CarregaOriginal(MemOriginal(tax), existente);
  PreencheComChave(*this, tax, nova);
  VerificaImpactoAlteracao(tax);
}

// ---- the review window ------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::MostraConflitos(const std::string& destino,
                                                    const std::string& campos, bool duplicidade) {
  // Owned by the editor, released on every path once it has closed.
  const std::unique_ptr<TF_Parametros_Imposto_Entrada_ConflitosCopia> janela(
      new TF_Parametros_Imposto_Entrada_ConflitosCopia(this));
  if (!destino.empty()) janela->lbDestinoEscolhido->setText(QString::fromStdString(destino));
  janela->vDestinoFieldName = campos;
  janela->vDuplicidade = duplicidade;
  ui::ShowModal(janela.get());
}
