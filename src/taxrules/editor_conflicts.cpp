// Checks run before a new rule is stored: a stored rule of the same key
// and period refuses it (conflict); a stored rule already governing posted
// items the new rule would cover hands over to the impact check (overlap).
// Both fill the comparison record, whose new side is written here too, and
// the conflict can be reviewed in the conflict window.
#include <QLabel>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_ConflitosCopia.h"
#include "taxrules/existing_rule.h"
#include "taxrules/rule_schema.h"

using taxrules::Busca;
using taxrules::RegraNova;
using taxrules::Tax;

namespace {

// The comparison record emptied, holding one record with the current row of
// `origem` on its plain side (all empty when there is none).
void CarregaOriginal(db::MemTable& mem, const db::Query& origem) {
  mem.Close();
  mem.Open();
  mem.Insert();
  mem.CopyFieldsFrom(origem);
  mem.Post();
}

using Argumentos = std::vector<std::pair<const char*, const std::string*>>;

// One fill routine for the three taxes: the arguments into their fields
// (a null value leaves the field empty), then the rule query's non-empty
// values into the rest of the _NEW side (the id stays empty; the DIFAL
// method's description follows the list).
void PreencheRegraNova(taxrules::RuleData& dados, Tax tax, const Argumentos& argumentos) {
  db::MemTable& mem = dados.MemOriginal(tax);
  const db::Query& regra = dados.Regras(tax);
  mem.Edit();
  mem.FieldByName(std::string(taxrules::Profile(tax).id_field) + "_NEW").Clear();
  for (const auto& [campo, valor] : argumentos)
    if (valor != nullptr && !valor->empty()) mem.FieldByName(campo).SetAsString(*valor);
  for (const taxrules::RecordField& f : taxrules::ComparisonRecord(tax)) {
    const taxrules::RuleColumn& c = *f.column;
    if (f.side != "_NEW" || c.role == taxrules::Role::Id || c.review_new != nullptr) continue;
    bool argumento = false;
    for (const auto& a : argumentos) argumento = argumento || f.name == a.first;
    if (argumento) continue;
    const db::Field& origem = regra.FieldByName(c.name);
    if (!origem.IsNull()) mem.FieldByName(f.name).SetValue(origem.Value());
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
  PreencheRegraNova(dados_, Tax::ICMS,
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
  PreencheRegraNova(dados_, Tax::IPI,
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
  const db::Field& propria = dados_.Regras(Tax::PISCOFINS).FieldByName("DESCRICAO_ENQUADRAMENTO");
  const std::string descricao = propria.IsNull() ? enquadramento : propria.AsString();
  PreencheRegraNova(dados_, Tax::PISCOFINS,
                    {{"SEQUENCIAL_CATEGORIA_ENTRADA_NEW", &categoria},
                     {"ID_ENTIDADE_NEW", &fornecedor},
                     {"RAZAO_SOCIAL_NEW", &razao_social},
                     {"CGC_NEW", &cgc},
                     {"ID_CLASSIFICACAO_FISCAL_NEW", &id_ncm},
                     {"CODIGO_NCM_NEW", &codigo_ncm},
                     {"DESCRICAO_ENQUADRAMENTO_NEW", &descricao},
                     {"ENQUADRAMENTO_ESTABELECIMENTO_NEW", nullptr}});
}

void TF_Parametros_Imposto_Entrada::PreencheComChave(Tax tax, const RegraNova& r) {
  TF_Parametros_Imposto_Entrada& w = *this;
  const taxrules::RuleKey& k = r.chave;
  const std::string categoria = std::to_string(k.categoria);
  if (tax == Tax::ICMS) {
    w.PreencheRegraNova_ICMS(categoria, k.uf_origem, k.uf_destino, taxrules::ChaveTexto(k.ncm),
                             r.codigo_ncm, taxrules::ChaveTexto(k.natureza),
                             taxrules::ChaveTexto(k.enquadramento));
    return;
  }
  const auto vazio = [](const std::optional<std::int64_t>& v) {
    return v ? std::to_string(*v) : std::string();
  };
  if (tax == Tax::IPI) {
    w.PreencheRegraNova_IPI(categoria, vazio(k.fornecedor), r.razao_social, r.cgc, vazio(k.ncm),
                            r.codigo_ncm);
  } else {
    w.PreencheRegraNova_PISCOFINS(categoria, vazio(k.fornecedor), r.razao_social, r.cgc,
                                  vazio(k.ncm), r.codigo_ncm, vazio(k.enquadramento));
  }
}

// ---- the checks -------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::VerificaConflitoRegra(Tax tax) {
  const RegraNova nova = taxrules::LeRegraNova(tax, dados_.Regras(tax));
  db::Query& existente = dados_.RegraExistente(tax);
  taxrules::AbreRegraExistente(existente, tax, Busca::Conflito, nova);
  if (existente.IsEmpty()) return;

  CarregaOriginal(dados_.MemOriginal(tax), existente);
  PreencheComChave(tax, nova);
  if (ui::MessageWarning(QString::fromUtf8("Esta regra está em conflito com uma regra já existente.\n"
                                           "Deseja visualizar os detalhes do conflito?"),
                         ui::Buttons::YesNo) == ui::Result::Yes)
    MostraConflitos(tax, "Registro Novo", taxrules::ConflictMarkedFields(tax), true);
  FocaColuna(tax, "SEQUENCIAL_CATEGORIA_ENTRADA");
  throw db::Abort();
}

void TF_Parametros_Imposto_Entrada::VerificaSobreposicaoRegra(Tax tax) {
  const RegraNova nova = taxrules::LeRegraNova(tax, dados_.Regras(tax));
  db::Query& existente = dados_.RegraExistente(tax);
  taxrules::AbreRegraExistente(existente, tax, Busca::Sobreposicao, nova);
  CarregaOriginal(dados_.MemOriginal(tax), existente);
  PreencheComChave(tax, nova);
  VerificaImpactoAlteracao(tax);
}

// ---- the review window ------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::MostraConflitos(const std::string& destino,
                                                    const std::string& campos, bool duplicidade) {
  Tax tax;
  MostraConflitos(AbaAtiva(tax) ? std::optional<Tax>(tax) : std::nullopt, destino, campos,
                  duplicidade);
}

void TF_Parametros_Imposto_Entrada::MostraConflitos(std::optional<Tax> tax,
                                                    const std::string& destino,
                                                    const std::string& campos, bool duplicidade) {
  // Owned by the editor, released on every path once it has closed.
  const std::unique_ptr<TF_Parametros_Imposto_Entrada_ConflitosCopia> janela(
      new TF_Parametros_Imposto_Entrada_ConflitosCopia(this, tax,
                                                       tax ? &dados_.MemOriginal(*tax) : nullptr));
  if (!destino.empty()) janela->lbDestinoEscolhido->setText(QString::fromStdString(destino));
  janela->vDestinoFieldName = campos;
  janela->vDuplicidade = duplicidade;
  ui::ShowModal(janela.get());
}
