// Impact of a saved change on posted invoice items: the items the rule
// being saved would govern are counted; when there are any the user
// chooses in the impact dialog to discard the change, to version the rule
// from a future date, or to version it from the earliest selected document
// and reprocess the selected items.
//
// The window gathers the choice and shows the results; the count
// (rule_impact.h), the version (rule_versioning.h: the stored rule closed
// and the new version inserted in one transaction, committed before any item
// is reprocessed) and the reprocessing (rule_reprocessing.h) are services.
#include <QRadioButton>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/date_edit.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Cobertura.h"
#include "taxrules/U_Parametros_Imposto_Entrada_Reprocesso.h"
#include "taxrules/rule_reprocessing.h"
#include "taxrules/rule_versioning.h"

using taxrules::Tax;


namespace {

// ChamaTela takes one rule id per tax: `id` for `tax`, 0 (left as it is) for
// the two others.
void ChamaReprocesso(TF_Parametros_Imposto_Entrada_Reprocesso& janela, const QString& mensagem,
                     Tax tax, double id, int maximo) {
  janela.ChamaTela(mensagem, QString::fromUtf8("Reprocessamento das Notas Fiscais de Entrada concluído."),
                   true, tax == Tax::ICMS ? id : 0, tax == Tax::IPI ? id : 0,
                   tax == Tax::PISCOFINS ? id : 0, maximo);
}

std::string Prefixo(Tax tax) {
  return std::string("A regra de ") + taxrules::Profile(tax).suffix + " possui ";
}

QString DoisDigitos(std::int64_t n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace

void TF_Parametros_Imposto_Entrada::VerificaImpactoAlteracao(Tax tax) {
  db::Query& regra = dados_.Regras(tax);
  vDataInicioCriacaoNovaRegra = {};

  // A new rule is one in every step, also when its first write failed and
  // it went back into edit.
  const bool inserindo = regra.State() == db::DatasetState::Insert ||
                         insercao_pendente_[static_cast<std::size_t>(tax)];
  // The group to show: the rule edited, or for a new rule only the stored
  // rule the overlap check found and the comparison shows; when it found
  // none, the new rule takes over no rule and nothing is asked.
  const taxrules::TaxProfile& perfil = taxrules::Profile(tax);
  taxrules::ItensRelacionados contagem;
  if (inserindo) {
    const db::Field& comparada = dados_.MemOriginal(tax).FieldByName(perfil.id_field);
    if (!comparada.IsNull())
      contagem = taxrules::ContaItensDaRegra(tax, regra, comparada.AsFloat());
  } else {
    const db::Field& editada = regra.FieldByName(perfil.id_field);
    contagem = taxrules::ContaItensRelacionados(tax, regra,
                                                editada.IsNull() ? 0 : editada.AsFloat());
  }
  const double regra_contada = contagem.regra;
  vSequencial(tax) = regra_contada;
  if (contagem.itens == 0) return;

  const QString pergunta = QString::fromStdString(Prefixo(tax)) + DoisDigitos(contagem.itens) +
                           QString::fromUtf8(" documentos relacionados.\n\n"
                                             "Deseja revisar o impacto dessas alterações e definir "
                                             "as ações desejadas?");
  if (ui::MessageWarning(pergunta, ui::Buttons::YesNo) != ui::Result::Yes) {
    // An edit is cancelled as its cancel button cancels it; a new rule stays.
    if (!inserindo) CancelaRegra(tax);
    throw db::Abort();
  }

  vAcaoEscolhida = 0;
  const std::unique_ptr<TF_Parametros_Imposto_Entrada_AlteracaoOpcoes> opcoes(
      new TF_Parametros_Imposto_Entrada_AlteracaoOpcoes(this, tax, regra, dados_.MemOriginal(tax),
                                                        regra_contada));
  // The stored rule that would end: the one edited, or for a new rule the
  // compared one, whose items were counted.
  const double fechada =
      inserindo ? regra_contada : regra.FieldByName(perfil.id_field).AsFloat();
  opcoes->DefineRegraFechada(fechada);
  opcoes->rbDescartarAlteracoes->setChecked(true);
  ui::ShowModal(opcoes.get());
  const taxrules::DecisaoImpacto decisao = opcoes->Decisao();
  vAcaoEscolhida = static_cast<int>(decisao.acao);
  if (decisao.acao == taxrules::AcaoImpacto::VersaoDoDocumento)
    vDataInicioCriacaoNovaRegra = decisao.inicio;

  if (decisao.acao != taxrules::AcaoImpacto::VersaoFutura &&
      decisao.acao != taxrules::AcaoImpacto::VersaoDoDocumento) {
    ui::MessageInformation(QString::fromUtf8("As alterações foram descartadas."));
    CancelaRegra(tax);
    throw db::Abort();
  }
  const db::DateTime inicio = decisao.inicio;
  const bool reprocessa = decisao.acao == taxrules::AcaoImpacto::VersaoDoDocumento;
  const taxrules::TaxProfile& profile = taxrules::Profile(tax);

  // The changed values, kept in the change record.
  db::MemTable& alteracao = dados_.MemAlteracao(tax);
  alteracao.Close();
  alteracao.Open();
  alteracao.Insert();
  alteracao.CopyFieldsFrom(regra);
  alteracao.Post();

  const db::DateTime fim_anterior(inicio.DateOnly().days - 1);
  const db::Variant ativacao = dados_.DataAtivacao();
  const double nova = ProximoSequencial(profile.sequence);

  {
    // One locked transaction: the stored rule is checked against what the
    // user read, then closed and followed by the version.
    db::Transaction transacao(regra.GetConnection());
    ConfereRegraFechada(tax, fechada);
    // The version carries the values being saved: the record itself, which
    // holds every column (the change record keeps the edited ones only).
    taxrules::VersionaRegra(regra.GetConnection(), tax, {fechada, inicio, ativacao}, nova, regra);
    transacao.Commit();
  }
  vSequencial(tax) = nova;
  vAtualiza = true;

  if (inserindo) {
    // The new version is stored: the grid's insert would be a second copy.
    // The editor shows the new version, by its id: a record number names
    // another rule in another row order.
    struct Encerra {
      TF_Parametros_Imposto_Entrada* w;
      Tax tax;
      double id;
      ~Encerra() {
        try {
          // Also drops the cached insert of a first write that failed.
          w->CancelaRegra(tax);
          w->Atualiza(tax);
          w->dados_.Regras(tax).Locate(taxrules::Profile(tax).id_field, db::Variant(id));
        } catch (...) {
        }
      }
    } encerra{this, tax, nova};
    if (reprocessa) Reprocessa(tax, *opcoes, decisao.selecionados, nova);
    throw db::Abort();
  }

  // The record being saved goes back to the stored values and ends the day
  // before the new version; the post writes what the update above wrote.
  // A comparison record of another rule would overwrite this one with a
  // stranger's values: then the values as read are the stored ones.
  db::MemTable& original = dados_.MemOriginal(tax);
  if (!original.IsEmpty() &&
      original.FieldByName(profile.id_field).Value() == regra.FieldByName(profile.id_field).Value()) {
    for (int i = 0; i < original.FieldCount(); ++i) {
      const db::Field& campo = original.Fields(i);
      if (db::Field* destino = regra.FindField(campo.FieldName())) destino->SetValue(campo.Value());
    }
  } else {
    for (int i = 0; i < regra.FieldCount(); ++i)
      if (regra.Fields(i).FieldName() != "SELECIONADO")
        regra.Fields(i).SetValue(regra.CurrentOldValue(i));
  }
  regra.FieldByName("DATA_FINAL").SetAsDateTime(fim_anterior);
  if (regra.FieldByName("DATA_INICIAL").IsNull()) regra.FieldByName("DATA_INICIAL").SetValue(ativacao);
  if (reprocessa) Reprocessa(tax, *opcoes, decisao.selecionados, nova);
}

void TF_Parametros_Imposto_Entrada::Reprocessa(Tax tax,
                                               TF_Parametros_Imposto_Entrada_AlteracaoOpcoes& opcoes,
                                               int selecionados, double nova) {
  const std::unique_ptr<TF_Parametros_Imposto_Entrada_Reprocesso> janela(
      new TF_Parametros_Imposto_Entrada_Reprocesso(
          this, {&opcoes.Q_Item_Entrada, &opcoes.Upd_Item_Entrada, opcoes.RegistrosSelecionados(), {}}));
  ChamaReprocesso(*janela,
                  QString::fromUtf8("Aguarde, reprocessando impostos de ") + DoisDigitos(selecionados) +
                      QString::fromUtf8(" ítens de Notas Fiscais de Entrada..."),
                  tax, nova, selecionados);
}

void TF_Parametros_Imposto_Entrada::OfereceReprocessoPendente(Tax tax) {
  db::Query& regra = dados_.Regras(tax);
  if (!regra.Active() || regra.IsEmpty()) return;
  const db::Field& id = regra.FieldByName(taxrules::Profile(tax).id_field);
  if (id.IsNull()) return;
  const std::vector<taxrules::ItemPendente> pendentes =
      taxrules::PendentesDaRegra(taxrules::PendenciasDeReprocesso(tax), id.AsFloat());
  if (pendentes.empty()) return;
  const QString imposto = QString::fromUtf8(taxrules::TaxName(tax));
  const QString pergunta =
      QString::fromUtf8("Existem ") + DoisDigitos(static_cast<std::int64_t>(pendentes.size())) +
      QString::fromUtf8(" itens de Notas Fiscais de Entrada gravados com uma regra de ") + imposto +
      QString::fromUtf8(" cuja vigência não abrange a data de entrada deles.\n\n"
                        "Deseja reprocessá-los agora pela regra vigente nessa data?");
  if (ui::MessageConfirmation(pergunta, ui::Buttons::YesNo) != ui::Result::Yes) return;

  db::Query itens;
  itens.SetName("Q_Item_Pendente");
  db::UpdateSQL atualizacao;
  // Each item takes the rule the host's choice gives it when it is
  // written, not the one counted above: another session may add or close a
  // rule before then. Items with no single rule then are left and named.
  taxrules::ItensReprocesso trabalho{&itens, &atualizacao, {}, {}};
  std::array<bool, 3> impostos{};
  impostos[static_cast<std::size_t>(tax)] = true;
  for (const taxrules::GrupoPendente& grupo :
       taxrules::AbreItensPendentes(tax, pendentes, itens, atualizacao))
    for (const int registro : grupo.registros) {
      trabalho.registros.push_back(registro);
      trabalho.pela_escolha[registro] = impostos;
    }
  const int quantos = static_cast<int>(trabalho.registros.size());
  if (quantos == 0) return;
  std::vector<taxrules::SemRegraUnica> deixados;
  {
    const std::unique_ptr<TF_Parametros_Imposto_Entrada_Reprocesso> janela(
        new TF_Parametros_Imposto_Entrada_Reprocesso(this, std::move(trabalho)));
    // What a stopped run left is offered again the next time.
    ChamaReprocesso(*janela,
                    QString::fromUtf8("Aguarde, reprocessando impostos de ") + DoisDigitos(quantos) +
                        QString::fromUtf8(" itens de Notas Fiscais de Entrada..."),
                    tax, 0, quantos);
    deixados = janela->SemRegraUnica();
  }
  if (!deixados.empty()) TF_Parametros_Imposto_Entrada_Cobertura::InformaSemRegraUnica(deixados);
}
