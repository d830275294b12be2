#pragma once
// The copy destination dialogs of the rule editor, one per tax: the user
// checks the one key attribute the selected rules are copied to and picks
// its new value from that attribute's list. The three dialogs differ only
// in which attributes they offer and in what order; this class holds them
// all and the named classes (U_Parametros_Imposto_Entrada_CopiaICMS.h ...)
// choose the tax. The dialog stores nothing: after OK the copy command
// reads the checked box and the current entry of its list (Escolha()).
#include <QDialog>
#include <string>
#include <vector>

#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "taxrules/rule_copying.h"
#include "taxrules/tax_table.h"

class QCheckBox;
class QGroupBox;

namespace widgets {
class LookupCombo;
class SpeedButton;
}  // namespace widgets


class TF_Parametros_Imposto_Entrada_Copia : public ui::Guarded<QDialog> {
  Q_OBJECT

 public:
  ~TF_Parametros_Imposto_Entrada_Copia() override;

  taxrules::Tax Imposto() const { return tax_; }

  // ---- components (null where the tax's dialog has none) ----
  widgets::SpeedButton *b_Copiar, *B_Sair;
  QGroupBox* gbDestino;
  QCheckBox *cbCategoria = nullptr, *cbUFOrigem = nullptr, *cbUfDestino = nullptr,
            *cbNCM = nullptr, *cbNatureza = nullptr, *cbEnquadramento = nullptr,
            *cbFornecedor = nullptr;
  widgets::LookupCombo *comboCategoria = nullptr, *comboUFOrigem = nullptr,
                       *comboUFDestino = nullptr, *comboNCM = nullptr, *comboNatureza = nullptr,
                       *comboEnquadramento = nullptr, *comboFornecedor = nullptr;

  // ---- list queries ----
  db::Query Q_Categoria, Q_Uf, Q_NCM, Q_Natureza, Q_Enquadramento, Q_Fornecedor;

  // ---- events ----
  void FormShow();
  void b_CopiarClick();
  void B_SairClick();
  void cbCategoriaClick() { CaixaClicada(taxrules::Destino::Categoria); }
  void cbUFOrigemClick() { CaixaClicada(taxrules::Destino::UFOrigem); }
  void cbUfDestinoClick() { CaixaClicada(taxrules::Destino::UFDestino); }
  void cbNCMClick() { CaixaClicada(taxrules::Destino::NCM); }
  void cbNaturezaClick() { CaixaClicada(taxrules::Destino::Natureza); }
  void cbEnquadramentoClick() { CaixaClicada(taxrules::Destino::Enquadramento); }
  void cbFornecedorClick() { CaixaClicada(taxrules::Destino::Fornecedor); }

  // The checked destination and the current entry of its list.
  taxrules::EscolhaCopia Escolha() const;

 protected:
  TF_Parametros_Imposto_Entrada_Copia(QWidget* owner, taxrules::Tax tax);
  void showEvent(QShowEvent* event) override;

 private:
  // One destination of this dialog.
  struct Linha {
    taxrules::Destino destino;
    QCheckBox* caixa;
    widgets::LookupCombo* combo;
    db::Query* lista;
    const char* artigo;  // of the "select a ..." message
    const char* nome;
  };
  void CriaLinha(taxrules::Destino destino, QCheckBox*& caixa, widgets::LookupCombo*& combo);
  void CaixaClicada(taxrules::Destino destino);
  const Linha* LinhaDe(taxrules::Destino destino) const;

  taxrules::Tax tax_;
  std::vector<Linha> linhas_;  // top to bottom
};
