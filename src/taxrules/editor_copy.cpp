// Copying the selected rules of a tax tab to another value of one key
// attribute. Each copy is looked up first: a stored rule with the copy's key
// and a meeting period blocks it, and from the first blocked or failed rule
// on nothing more is copied; the rules not copied are collected in the
// comparison record and shown in the conflict review.
//
// The run owns its transaction, which takes the rule-change lock first; each
// rule's insert and unselection run under a savepoint, so a failing rule
// undoes only its own work: the copies made before it stay and are
// committed with the rest (PIS/COFINS commits each row's work at its end).
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"
#include "taxrules/U_Parametros_Imposto_Entrada_CopiaICMS.h"
#include "taxrules/U_Parametros_Imposto_Entrada_CopiaIPI.h"
#include "taxrules/U_Parametros_Imposto_Entrada_CopiaPISCOFINS.h"
#include "taxrules/existing_rule.h"
#include "taxrules/rule_schema.h"

using taxrules::Destino;
using taxrules::EscolhaCopia;
using taxrules::RegraNova;
using taxrules::Tax;

namespace {

const char* const kAviso =
    "Ocorreram conflitos de regras durante o processo de cópia e alguns registros não puderam "
    "ser copiados.\nOs Registros conflitantes serão descartados.\n\n"
    "Clique em \"OK\" para verificar os casos.";

// ---- the destination ----

struct DestinoInfo {
  const char* nome;   // of the caption text
  const char* campo;  // base field marked in the review
};

DestinoInfo InfoDe(Destino d) {
  switch (d) {
    case Destino::Categoria: return {"Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"};
    case Destino::UFOrigem: return {"UF Origem", "UF_ORIGEM"};
    case Destino::UFDestino: return {"UF Destino", "UF_DESTINO"};
    case Destino::NCM: return {"NCM", "CODIGO_NCM"};
    case Destino::Natureza: return {"Natureza", "DESCRICAO_NATUREZA"};
    case Destino::Enquadramento: return {"Enquadramento", "DESCRICAO_ENQUADRAMENTO"};
    case Destino::Fornecedor:
    case Destino::Nenhum: break;
  }
  return {"Fornecedor", "ID_ENTIDADE"};
}

std::unique_ptr<TF_Parametros_Imposto_Entrada_Copia> CriaDialogo(Tax tax, QWidget* owner) {
  switch (tax) {
    case Tax::ICMS: return std::make_unique<TF_Parametros_Imposto_Entrada_CopiaICMS>(owner);
    case Tax::IPI: return std::make_unique<TF_Parametros_Imposto_Entrada_CopiaIPI>(owner);
    case Tax::PISCOFINS: break;
  }
  return std::make_unique<TF_Parametros_Imposto_Entrada_CopiaPISCOFINS>(owner);
}

// The selection flag "reads 1": a number 1 or the text "1".
bool Marcado(const db::Variant& v) {
  if (const double* d = v.real()) return *d == 1;
  if (const std::int64_t* i = v.integer()) return *i == 1;
  return !v.IsNull() && v.AsString() == "1";
}

// ---- the comparison record ----

// The new side shows the destination as the dialog's list names it, so the
// review compares it with the located rule's description.
void DestinoNoLadoNovo(db::MemTable& mem, const EscolhaCopia& e) {
  std::vector<std::pair<const char*, std::string>> campos;
  switch (e.destino) {
    case Destino::Categoria:
      campos = {{"DESCRICAO_CATEGORIA_ENTRADA_NEW", e.descricao}};
      break;
    case Destino::NCM: campos = {{"ID_CLASSIFICACAO_FISCAL_NEW", e.valor}}; break;
    case Destino::Natureza:
      campos = {{"NATUREZA_ESTABELECIMENTO_NEW", e.valor}, {"DESCRICAO_NATUREZA_NEW", e.descricao}};
      break;
    case Destino::Enquadramento:
      campos = {{"ENQUADRAMENTO_ESTABELECIMENTO_NEW", e.valor},
                {"DESCRICAO_ENQUADRAMENTO_NEW", e.descricao}};
      break;
    default: return;
  }
  mem.Edit();
  for (const auto& [campo, valor] : campos)
    if (db::Field* f = mem.FindField(campo)) f->SetAsString(valor);
  mem.Post();
}

// Writes the copy run's cached changes, which commits the run's transaction
// with them, and ends the transaction.
void Conclui(TF_Parametros_Imposto_Entrada& w, db::Query& q,
             std::optional<db::Transaction>& transacao) {
  w.AplicaAtualizacoes(q);
  if (transacao) transacao->Commit();
  transacao.reset();
}

}  // namespace

void TF_Parametros_Imposto_Entrada::PreencheRegraLocalizada(Tax tax) {
  db::MemTable& mem = dados_.MemOriginal(tax);
  const db::Query& existente = dados_.RegraExistente(tax);
  // Every _LOC field of the record, from the namesake of the stored rule.
  static const std::string kSufixo = "_LOC";
  mem.Edit();
  for (int i = 0; i < mem.FieldCount(); ++i) {
    db::Field& destino = mem.Fields(i);
    const std::string& nome = destino.FieldName();
    if (nome.size() <= kSufixo.size() ||
        nome.compare(nome.size() - kSufixo.size(), kSufixo.size(), kSufixo) != 0)
      continue;
    const std::string base = nome == "DESCRICAO_DIFAL_FORMA_CALC_LOC"
                                 ? std::string("DESCRICAO_DIFAL_FORMA_CALCULO")
                                 : nome.substr(0, nome.size() - kSufixo.size());
    const db::Field& origem = existente.FieldByName(base);
    if (!origem.IsNull()) destino.SetValue(origem.Value());
  }
  mem.Post();
}

void TF_Parametros_Imposto_Entrada::b_CopiarClick() {
  vSelecao = false;
  Tax tax;
  if (AbaAtiva(tax)) {
    CopiaRegras(tax);
  } else {
    B_NovoClick();
  }
}

void TF_Parametros_Imposto_Entrada::CopiaRegras(Tax tax) {
  vSelecao = false;
  ExigeDireito(taxrules::Direito::Incluir);
  if (ContaSelecionados(tax) == 0) {
    ui::MessageInformation(
        QString::fromUtf8("É necessário selecionar regra para a realização da cópia"));
    return;
  }
  bool nao_copiou = false, copiou = false;
  std::string legenda, campo;
  {
    // Released on every path, an error of the run included.
    const std::unique_ptr<TF_Parametros_Imposto_Entrada_Copia> dialogo = CriaDialogo(tax, this);
    if (ui::ShowModal(dialogo.get()) == ui::Result::Ok) {
      const EscolhaCopia escolha = dialogo->Escolha();
      const DestinoInfo info = InfoDe(escolha.destino);
      legenda = std::string("\"") + info.nome + "\" = " + escolha.valor;
      campo = info.campo;

      db::Query& q = dados_.Regras(tax);
      widgets::BandedGrid* view = View(tax);
      db::MemTable& mem = dados_.MemOriginal(tax);
      db::Connection& conexao = q.GetConnection();
      q.DisableControls();
      const int posicao = q.RecNo();
      struct Reposiciona {
        db::Query& q;
        int posicao;
        ~Reposiciona() {
          try {
            if (q.Active() && posicao > 0 && posicao <= q.RecordCount()) q.SetRecNo(posicao);
          } catch (...) {
          }
          q.EnableControls();
        }
      } reposiciona{q, posicao};

      const int linhas = view->ViewRowCount();
      if (linhas > 0) {
        mem.Close();
        mem.Open();
        taxrules::CopiaDeRegras copia(tax, escolha);
        std::optional<db::Transaction> transacao;
        const int selecionado = q.FieldByName("SELECIONADO").Index();
        // Rows as the grid shows them now: unselecting a copied rule must
        // not move the rows still to come.
        std::vector<int> registros;
        for (int row = 0; row < linhas; ++row) registros.push_back(view->RecNoOfRow(row));
        for (const int recno : registros) {
          if (recno > 0 && Marcado(q.CellValue(recno - 1, selecionado))) {
            q.SetRecNo(recno);
            mem.Append();  // grid order
            mem.CopyFieldsFrom(q);
            mem.Post();
            // The run's guard owns the transaction; the lock comes before
            // the check, so check and insert see the same stored rules.
            if (!transacao) transacao.emplace(conexao);
            taxrules::IniciaAlteracaoRegras(conexao);
            bool bloqueada = false;
            // The copy an interrupted earlier run already stored.
            std::optional<double> ja_copiada;
            // The source rule's key until the copy's is read.
            RegraNova chave{taxrules::ReadRuleKey(tax, q), {}, {}, {}, {}, {}};
            try {
              chave = copia.Chave(q);
              if (copia.Bloqueada(dados_.RegraExistente(tax), chave)) {
                if (copia.JaCopiada(dados_.RegraExistente(tax), q, chave.chave)) {
                  ja_copiada = dados_.RegraExistente(tax)
                                   .FieldByName(taxrules::Profile(tax).id_field)
                                   .AsFloat();
                } else {
                  bloqueada = true;
                  copia.MostraQuemBloqueia(dados_.RegraExistente(tax), q, chave.chave);
                  PreencheRegraLocalizada(tax);
                }
              }
            } catch (...) {
              nao_copiou = true;
            }
            if (bloqueada || nao_copiou) {
              nao_copiou = true;
              PreencheComChave(tax, chave);
              DestinoNoLadoNovo(mem, escolha);
            } else {
              const bool nada_pendente = !q.UpdatesPending();
              try {
                db::Savepoint passo(conexao, "copia_regra");
                vSequencial(tax) = ja_copiada ? *ja_copiada : copia.Insere(q, chave.chave);
                // Unselecting the source is a selection-only change: it
                // goes through the query without writing the rule.
                vSelecao = true;
                q.Edit();
                q.FieldByName("SELECIONADO").SetAsInteger(0);
                q.Post();
                vSelecao = false;
                if (nada_pendente) q.CommitUpdates();
                passo.Release();
                copiou = true;
              } catch (...) {
                vSelecao = false;
                if (q.Editing()) q.Cancel();
                nao_copiou = true;
              }
            }
            if (!nao_copiou && !mem.IsEmpty()) mem.Delete();
            // PIS/COFINS commits each rule's work at the end of its row (a row
            // not selected has nothing to write).
            if (tax == Tax::PISCOFINS) Conclui(*this, q, transacao);
          }
        }
        if (tax != Tax::PISCOFINS) Conclui(*this, q, transacao);
      }
    }
  }
  if (nao_copiou) {
    ui::MessageWarning(QString::fromUtf8(kAviso));
    MostraConflitos(tax, legenda, campo, false);
  } else if (copiou) {
    ui::MessageInformation(QString::fromUtf8("Cópia realizada com sucesso."));
  }
  B_NovoClick();
}
