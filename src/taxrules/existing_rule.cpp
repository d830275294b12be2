// The search for stored rules that meet a rule about to be stored: by its
// key and its period, the key values bound.
#include "taxrules/existing_rule.h"

#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/rule_period.h"

namespace taxrules {

namespace {

std::string Texto(const db::Field& f, const char* vazio) {
  return f.IsNull() ? std::string(vazio) : f.AsString();
}

}  // namespace

RegraNova LeRegraNova(Tax tax, const db::Dataset& q) {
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

namespace {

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
  const TaxProfile& profile = Profile(tax);
  const bool fornecedor = tax != Tax::ICMS;
  Consulta c;
  std::string& s = c.sql;
  s = "select p.*\n, c.descricao descricao_categoria_entrada";
  if (tax == Tax::ICMS) {
    s +=
        "\n, decode(p.natureza_estabelecimento,1,'Distribuidor',2,'Fabricante',"
        "3,'Operador Logístico',4,'Importador','') descricao_natureza"
        "\n, decode(p.enquadramento_estabelecimento,1,'Consumidor',2,'Simples Nacional','') "
        "descricao_enquadramento"
        "\n, decode(p.difal_forma_calculo,'D','Base Dupla (Por Dentro)','Base Única (Por Fora)') "
        "descricao_difal_forma_calculo";
  } else if (tax == Tax::PISCOFINS) {
    s +=
        "\n, decode(p.enquadramento_estabelecimento,1,'Pessoa Jurídica',2,'Pessoa Física',"
        "3,'Consumidor Final',null) descricao_enquadramento";
  }
  if (fornecedor) s += "\n, fo.razao_social, fo.cgc";
  // The overlap, and a PIS/COFINS copy, show the new rule's NCM instead of
  // the stored rule's own.
  const bool ncm_novo =
      busca == Busca::Sobreposicao || (busca == Busca::Copia && tax == Tax::PISCOFINS);
  s += ncm_novo ? "\n, :codigo_ncm_novo codigo_ncm" : "\n, cf.codigo_ncm";
  if (ncm_novo) c.valores.emplace_back("codigo_ncm_novo", r.codigo_ncm);
  s += std::string("\nfrom ") + profile.table + " p" +
       "\ninner join kovra_mat.categoria_nota_entrada c"
       " on c.sequencial_categoria_entrada = p.sequencial_categoria_entrada";
  if (!ncm_novo)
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
  const bool ncm = busca != Busca::Sobreposicao && r.id_ncm != "0";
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
    const std::string coluna = db::AsciiLower(profile.id_field);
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
  c.Condicao(PeriodoSobreposto("p", "f"));
  // Every search uses the first rule found only (the overlap's is not
  // ordered either): the search stops there.
  c.Condicao("rownum <= 1");
  return c;
}

}  // namespace

void AbreRegraExistente(db::Query& q, Tax tax, Busca busca, const RegraNova& r) {
  const Consulta c = MontaConsulta(tax, busca, r);
  q.Close();
  q.SQL().SetText(c.sql);
  for (const auto& [nome, valor] : c.valores) {
    db::Param& p = q.ParamByName(nome);
    if (const std::string* texto = valor.text()) p.SetString(*texto);
    else p.SetFloat(valor.AsFloat());
  }
  DefinePeriodo(q, r.data_ini, r.data_fim);
  q.Open();
}

}  // namespace taxrules
