// Looking things up from the rule grids: the category and supplier pickers,
// the drop-down lists, and the lookups that run when the focus leaves the
// category, supplier or CNPJ column.
#include <cstring>

#include "data/U_Funcoes_Banco.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/errors.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Profile;
using taxrules::Tax;

namespace {

// The category picker's list: active categories that are not returns (a null DEVOLUCAO counts as
// 0). A category that uses per-user permission is listed only when a row links it to the session's
// database user. The list is sorted by description, and PesquisaCategoria stores the value the
// picker returns as the category code.
constexpr const char* kCategorias =
    "select t.descricao \"Descrição\", t.Sequencial_Categoria_Entrada \"Código\"\n"
    "from kovra_mat.Categoria_Nota_Entrada t\n"
    "where t.ATIVA = 1\n"
    "and nvl(T.DEVOLUCAO,0) = 0\n"
    "and (T.UTILIZA_PERMISSAO_USUARIO = 0\n"
    "     or (T.UTILIZA_PERMISSAO_USUARIO = 1\n"
    "         and exists (select 1 from KOVRA_MAT.CATEGORIA_ENTRADA_USUARIO u\n"
    "                     where u.sequencial_categoria_entrada = t.sequencial_categoria_entrada\n"
    "                     and u.USUARIO = user)))\n"
    "order by t.descricao";

// The supplier picker's list: the inner join keeps only suppliers with a matching entity in
// V_ENTIDADE, sorted by company name. PesquisaFornecedor stores the value the picker returns as
// ID_ENTIDADE.
constexpr const char* kFornecedores =
    "select F.Razao_Social \"Razão Social\", F.ID_ENTIDADE \"Código\", F.CGC \"CNPJ\"\n"
    "from kovra_mat.fornecedor F\n"
    "inner join KOVRA_VEN.V_ENTIDADE E on E.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "order by F.Razao_Social";

// Names the query, sets its connection and its SQL; callers bind the parameters and open it
// afterwards.
void Prepara(db::Query& q, const char* name, const std::string& sql) {
  q.SetName(name);
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(sql);
}

// A supplier as the rule shows it.
struct FornecedorLido {
  // When found is false, no supplier row matched and the three values stay default-constructed.
  bool found = false;
  db::Variant id_entidade, razao_social, cgc;
};

// The supplier by its code or by its CNPJ, both bound as numbers.
FornecedorLido LeFornecedor(bool por_cnpj, double value) {
  // A fresh local query on each call, so every lookup reads the table again.
  db::Query q;
  Prepara(q, "Q_Fornecedor",
          por_cnpj ? "select codigo_fornecedor, Razao_Social, CGC, ID_ENTIDADE\n"
                     "from kovra_mat.fornecedor where CGC = :CGC"
                   : "select codigo_fornecedor, Razao_Social, CGC, ID_ENTIDADE\n"
                     "from kovra_mat.fornecedor where ID_ENTIDADE = :ID_ENTIDADE");
  q.ParamByName(por_cnpj ? "CGC" : "ID_ENTIDADE").SetFloat(value);
  q.Open();
  FornecedorLido out;
  // With no row the result has found false. With several rows, only the first row's values are
  // taken.
  if (q.IsEmpty()) return out;
  out.found = true;
  out.id_entidade = q.FieldByName("ID_ENTIDADE").Value();
  out.razao_social = q.FieldByName("RAZAO_SOCIAL").Value();
  out.cgc = q.FieldByName("CGC").Value();
  return out;
}

}  // namespace

// ---- pickers ------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::PesquisaCategoria(Tax tax) {
  // The picker acts only while the rule is being edited or inserted; in browse the cell button
  // does nothing.
  db::Query& q = dados_.Regras(tax);
  if (!q.Editing()) return;
  const db::Variant codigo = F_PesquisaGlobal5->Open(kCategorias, 2, 1, 1, framework::LookupStyle::WordSearch, "");
  // A null result means the picker was closed without a choice, so the fields keep their values.
  if (codigo.IsNull()) return;
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetValue(codigo);
  // The description is read again by code from the category table, not taken from the picker's
  // row.
  q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA")
      .SetValue(BuscaValorCampo("kovra_mat.Categoria_Nota_Entrada", "descricao",
                                "Sequencial_Categoria_Entrada", "", codigo));
  // Focus moves on to the column this tax's profile names for after a category.
  FocaColuna(tax, Profile(tax).after_category);
}

void TF_Parametros_Imposto_Entrada::PesquisaFornecedor(Tax tax) {
  db::Query& q = dados_.Regras(tax);
  // A tax whose profile has no supplier columns ignores the button, as does a rule not in edit.
  if (!Profile(tax).has_supplier || !q.Editing()) return;
  const db::Variant codigo = F_PesquisaGlobal5->Open(kFornecedores, 2, 1, 1, framework::LookupStyle::WordSearch, "");
  if (codigo.IsNull()) return;
  // Name and CNPJ are both read from the supplier table by the chosen entity id, and the id itself
  // is stored last.
  q.FieldByName("RAZAO_SOCIAL")
      .SetValue(BuscaValorCampo("kovra_mat.fornecedor", "razao_social", "id_entidade", "", codigo));
  q.FieldByName("CGC").SetValue(
      BuscaValorCampo("kovra_mat.fornecedor", "cgc", "id_entidade", "", codigo));
  q.FieldByName("ID_ENTIDADE").SetValue(codigo);
  FocaColuna(tax, Profile(tax).after_supplier_picker);
}

// ---- drop-down lists ------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::AbreLista(Tax tax, int column) {
  // Only columns whose field is listed in the profile's reread_lists are reopened. Closing and
  // reopening the list dataset makes the drop-down show its current rows. A listed column with no
  // list dataset is skipped.
  const std::string& field = View(tax)->Column(column).field;
  for (const char* f : Profile(tax).reread_lists) {
    if (field != f) continue;
    db::Dataset* list = View(tax)->Column(column).list;
    if (list == nullptr) return;
    list->Close();
    list->Open();
  }
}

// Each close_up_moves entry whose source matches the field moves the focus, so when several match,
// the focus ends on the last one's target.
void TF_Parametros_Imposto_Entrada::FechaLista(Tax tax, int column) {
  const std::string& field = View(tax)->Column(column).field;
  for (const taxrules::CloseUpMove& move : Profile(tax).close_up_moves)
    if (field == move.from) FocaColuna(tax, move.to);
}

// ---- leaving a column -------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada::ValidaCategoriaDevolucao(Tax tax) {
  // Reads the chosen category's DEVOLUCAO flag. An unknown category, or a flag other than 1,
  // passes silently.
  db::Query& q = dados_.Regras(tax);
  db::Query devolucao;
  Prepara(devolucao, "Q_Devolucao",
      "select DEVOLUCAO from kovra_mat.categoria_nota_entrada\n"
      "where SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA");
  devolucao.ParamByName("CODIGO_CATEGORIA")
      .SetFloat(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat());
  devolucao.Open();
  if (devolucao.IsEmpty() || devolucao.FieldByName("DEVOLUCAO").AsFloat() != 1) return;
  // A return category is refused: the user is warned, the focus goes back to the category, and
  // code and description are emptied. db::Abort then stops the caller, so SaiuDaColuna never runs
  // its own description lookup.
  ui::MessageWarning(QString::fromUtf8("A Categoria não pode ser do tipo \"DEVOLUÇÃO\""));
  FocaColuna(tax, "SEQUENCIAL_CATEGORIA_ENTRADA");
  q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Clear();
  q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").Clear();
  throw db::Abort();
}

void TF_Parametros_Imposto_Entrada::SaiuDaColuna(Tax tax, int previous) {
  const taxrules::TaxProfile& profile = Profile(tax);
  // Whatever happens below, the supplier taxes end the call with PulaCGC clear.
  struct ClearPulaCGC {
    TF_Parametros_Imposto_Entrada* w;
    bool on;
    ~ClearPulaCGC() {
      if (on) w->PulaCGC = false;
    }
  } clear{this, profile.has_supplier};

  db::Query& q = dados_.Regras(tax);
  widgets::BandedGrid* view = View(tax);
  // Nothing is looked up outside edit, or when the previous column index is out of range, for
  // example a negative one when no column had focus.
  if (!q.Editing() || previous < 0 || previous >= view->ColumnCount()) return;
  const std::string field = view->Column(previous).field;

  if (field == "SEQUENCIAL_CATEGORIA_ENTRADA") {
    // An empty category is left alone. A filled one must first pass the return check, which may
    // throw.
    if (q.FieldByName(field).IsNull()) return;
    ValidaCategoriaDevolucao(tax);
    db::Query categoria;
    // The description lookup also excludes return categories.
    Prepara(categoria, "Q_Categoria",
        "select descricao from kovra_mat.categoria_nota_entrada N\n"
        "where N.sequencial_categoria_entrada = :sequencial_categoria_entrada\n"
        "and nvl(N.DEVOLUCAO,0) = 0");
    categoria.ParamByName("sequencial_categoria_entrada").SetFloat(q.FieldByName(field).AsFloat());
    categoria.Open();
    if (!categoria.IsEmpty()) {
      q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetValue(categoria.FieldByName("descricao").Value());
      // A click on another cell left the category: the focus stays there.
      if (tax == Tax::ICMS && !view->Clicking()) FocaColuna(tax, "UF_ORIGEM");
    } else {
      // For an unknown code the user is told, and both code and description are emptied; focus
      // stays where the user put it.
      ui::MessageInformation(QString::fromUtf8("Categoria não encontrada."));
      q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Clear();
      q.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").Clear();
    }
    return;
  }
  // The rest handles the supplier columns, which only supplier taxes have.
  if (!profile.has_supplier) return;

  const bool por_codigo = field == "ID_ENTIDADE";
  const bool por_cnpj = field == "CGC";
  if (!por_codigo && !por_cnpj) return;
  // PulaCGC skips the CNPJ lookup when a code lookup in this same call has just filled CGC from
  // the table.
  if (q.FieldByName(field).IsNull() || (por_cnpj && PulaCGC)) return;
  // The CNPJ travels as a number: text that is none stops with a conversion error.
  const FornecedorLido f =
      por_codigo ? LeFornecedor(false, q.FieldByName("ID_ENTIDADE").AsFloat())
                 : LeFornecedor(true, db::Variant(q.FieldByName("CGC").AsString()).AsFloat());
  // On a miss all three supplier fields are emptied, whichever of code or CNPJ was typed.
  if (!f.found) {
    ui::MessageInformation(QString::fromUtf8("Fornecedor não encontrado."));
    q.FieldByName("ID_ENTIDADE").Clear();
    q.FieldByName("CGC").Clear();
    q.FieldByName("RAZAO_SOCIAL").Clear();
    return;
  }
  // A code lookup fills the CNPJ and name and raises PulaCGC. A CNPJ lookup fills the code and
  // name.
  if (por_codigo) {
    q.FieldByName("CGC").SetValue(f.cgc);
    q.FieldByName("RAZAO_SOCIAL").SetValue(f.razao_social);
    PulaCGC = true;
  } else {
    q.FieldByName("ID_ENTIDADE").SetValue(f.id_entidade);
    q.FieldByName("RAZAO_SOCIAL").SetValue(f.razao_social);
  }
  // Focus moves on only when the column was left without a click, as in the category branch.
  if (!view->Clicking()) FocaColuna(tax, profile.after_supplier_lookup);
}
