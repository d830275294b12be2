/*
 * Builds the copy-destination dialog for one tax: a tool strip with copy and exit buttons and a
 * group box with one check box and lookup combo per destination that the tax's profile lists. The
 * constructor sets up each destination's list query, and every show reopens the lists and clears
 * the boxes. Clicking a box unchecks the others and shows only its combo, so one destination is
 * chosen. Copiar requires a checked box and, in the profile's check order, a non-empty combo text
 * before it ends the dialog with Ok; Escolha then reads the chosen destination's values from the
 * current record of its list.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_Copia.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "framework/form_support.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/tool_strip.h"

using taxrules::Destino;
using taxrules::Tax;

namespace {

// Field type of the numeric key fields declared on the list queries.
constexpr db::FieldType N = db::FieldType::Float;

struct Lista {
  db::Query& q;
  const char* name;
  const char* sql;
};

// What a destination shows: caption, component names, list columns.
struct Forma {
  // Object name of the destination's check box.
  const char* caixa;
  // Caption with a leading space; CriaLinha drops that space to get the name used in the warning.
  const char* legenda;
  const char* combo;
  // Key field the combo stores as its value.
  const char* chave;
  std::vector<widgets::LookupCombo::Column> colunas;
  // Index in colunas of the column the list is sorted on; the UF lists sort on the UF code.
  int ordenada;
  bool maiusculas;  // incremental search minds the case
};

// Fornecedor and Nenhum both get the supplier form.
const Forma& FormaDe(Destino d) {
  static const Forma categoria{"cbCategoria", " Categoria", "comboCategoria",
                               "SEQUENCIAL_CATEGORIA_ENTRADA",
                               {{"DESCRICAO", "Descrição"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código"}},
                               0, false};
  static const Forma uf_origem{"cbUFOrigem", " UF Origem", "comboUFOrigem", "UF",
                               {{"NOME", "Nome"}, {"UF", ""}}, 1, true};
  static const Forma uf_destino{"cbUfDestino", " UF Destino", "comboUFDestino", "UF",
                                {{"NOME", "Nome"}, {"UF", ""}}, 1, true};
  static const Forma ncm{"cbNCM", " NCM", "comboNCM", "ID_CLASSIFICACAO_FISCAL",
                         {{"CODIGO_NCM", "NCM"}, {"DESCRICAO", "Descrição"},
                          {"ID_CLASSIFICACAO_FISCAL", "Cód. Classificação"}},
                         0, false};
  static const Forma natureza{"cbNatureza", " Natureza", "comboNatureza", "ID",
                              {{"DESCRICAO", "Descrição"}, {"ID", "Código"}}, 0, false};
  static const Forma enquadramento{"cbEnquadramento", " Enquadramento", "comboEnquadramento",
                                   "ID", {{"DESCRICAO", "Descrição"}, {"ID", "Código"}}, 0, false};
  static const Forma fornecedor{"cbFornecedor", " Fornecedor", "comboFornecedor", "ID_ENTIDADE",
                                {{"RAZAO_SOCIAL", "Nome"}, {"CGC", "CNPJ"},
                                 {"ID_ENTIDADE", "Código"}},
                                0, true};
  switch (d) {
    case Destino::Categoria: return categoria;
    case Destino::UFOrigem: return uf_origem;
    case Destino::UFDestino: return uf_destino;
    case Destino::NCM: return ncm;
    case Destino::Natureza: return natureza;
    case Destino::Enquadramento: return enquadramento;
    case Destino::Fornecedor:
    case Destino::Nenhum: break;
  }
  return fornecedor;
}

// Empty string when the list has no such field or the field is null.
std::string Texto(const db::Dataset& lista, const char* campo) {
  const db::Field* f = lista.FindField(campo);
  return f == nullptr || f->IsNull() ? std::string() : f->AsString();
}

}  // namespace

TF_Parametros_Imposto_Entrada_Copia::TF_Parametros_Imposto_Entrada_Copia(QWidget* owner, Tax tax)
    : ui::Guarded<QDialog>(owner), tax_(tax) {
  setObjectName(QStringLiteral("F_Parametros_Imposto_Entrada_Copia") + taxrules::Profile(tax).suffix);
  setWindowTitle(QString::fromUtf8(taxrules::Profile(tax).copy_title));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  framework::SetClassicFont(this, Qt::black);

  // Name, database and SQL of each list. The UF list adds a row with an empty UF and name, and the
  // Natureza list has a row with ID 0 and a null description. The Enquadramento SQL comes from the
  // tax's rules.
  const struct {
    db::Query& q;
    const char* name;
    std::string sql;
  } listas[] = {
      {Q_Categoria, "Q_Categoria",
       "select t.descricao, t.Sequencial_Categoria_Entrada\n"
       "from kovra_mat.categoria_nota_entrada t\n"
       "where t.ATIVA = 1\n"
       "and nvl(T.DEVOLUCAO,0) = 0\n"
       "and (T.UTILIZA_PERMISSAO_USUARIO = 0\n"
       "     or (T.UTILIZA_PERMISSAO_USUARIO = 1\n"
       "         and exists (select 1 from kovra_mat.categoria_entrada_usuario u\n"
       "                     where u.SEQUENCIAL_CATEGORIA_ENTRADA = t.SEQUENCIAL_CATEGORIA_ENTRADA\n"
       "                     and u.USUARIO = user)))"},
      {Q_Uf, "Q_Uf",
       "select uf, nome from kovra_mat.estado\n"
       "union select '' uf, '' nome from dual"},
      {Q_NCM, "Q_NCM",
       "select codigo_ncm, id_classificacao_fiscal, substr(descricao,1,255) descricao\n"
       "from kovra_fis.classificacao_fiscal"},
      {Q_Natureza, "Q_Natureza",
       "select 0 ID, null descricao from dual\n"
       "union select 1 ID, 'Distribuidor' descricao from dual\n"
       "union select 2 ID, 'Fabricante' descricao from dual\n"
       "union select 3 ID, 'Operador Logístico' descricao from dual\n"
       "union select 4 ID, 'Importador' descricao from dual"},
      {Q_Enquadramento, "Q_Enquadramento", taxrules::ListaEnquadramentosSQL(tax, "null")},
      {Q_Fornecedor, "Q_Fornecedor",
       "select F.Razao_Social, F.ID_ENTIDADE, F.CGC\n"
       "from kovra_mat.fornecedor F\n"
       "inner join KOVRA_VEN.V_ENTIDADE E on E.ID_ENTIDADE = F.ID_ENTIDADE"},
  };
  for (const auto& l : listas) {
    l.q.SetName(l.name);
    l.q.SetDatabaseName("Data_Base");
    l.q.SQL().SetText(l.sql);
  }
  // Numeric keys are declared as Float fields; Texto reads them back through AsString.
  Q_Categoria.DeclareField("SEQUENCIAL_CATEGORIA_ENTRADA", N);
  Q_NCM.DeclareField("ID_CLASSIFICACAO_FISCAL", N);
  Q_Natureza.DeclareField("ID", N);
  Q_Enquadramento.DeclareField("ID", N);
  Q_Fornecedor.DeclareField("ID_ENTIDADE", N);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const framework::ToolStrip strip = framework::BuildToolStrip(this, layout);
  strip.ToolBar1->AddSeparator(QStringLiteral("Separator1"), 5);
  b_Copiar = new widgets::SpeedButton(strip.ToolBar1, QStringLiteral("b_Copiar"),
                                      QStringLiteral("&Copiar"),
                                      QString::fromUtf8("Fazer a cópia das Regras selecionadas"),
                                      widgets::Glyph::New);
  strip.ToolBar1->AddWidget(b_Copiar);
  strip.ToolBar1->AddSeparator(QStringLiteral("Separator2"), 8, true);
  B_Sair = new widgets::SpeedButton(strip.ToolBar1, QStringLiteral("B_Sair"),
                                    QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                    widgets::Glyph::Exit);
  strip.ToolBar1->AddWidget(B_Sair);
  ui::Connect(b_Copiar, &QToolButton::clicked, this, [this] { b_CopiarClick(); });
  ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

  auto* corpo = new QVBoxLayout;
  corpo->setContentsMargins(10, 10, 10, 10);
  gbDestino = new QGroupBox(
      QStringLiteral(" Copiar os registros selecionados para o seguinte DESTINO "), this);
  gbDestino->setObjectName(QStringLiteral("gbDestino"));
  corpo->addWidget(gbDestino);
  layout->addLayout(corpo, 1);
  auto* grade = new QGridLayout(gbDestino);
  grade->setContentsMargins(12, 8, 12, 8);
  grade->setHorizontalSpacing(12);
  grade->setColumnMinimumWidth(0, 130);
  grade->setColumnStretch(1, 1);

  // Rows follow the profile's destination order; each CriaLinha appends the row laid out just
  // below at the index it gets in linhas_.
  for (Destino d : taxrules::Profile(tax).copy_destinations) {
    switch (d) {
      case Destino::Categoria: CriaLinha(d, cbCategoria, comboCategoria); break;
      case Destino::UFOrigem: CriaLinha(d, cbUFOrigem, comboUFOrigem); break;
      case Destino::UFDestino: CriaLinha(d, cbUfDestino, comboUFDestino); break;
      case Destino::NCM: CriaLinha(d, cbNCM, comboNCM); break;
      case Destino::Natureza: CriaLinha(d, cbNatureza, comboNatureza); break;
      case Destino::Enquadramento: CriaLinha(d, cbEnquadramento, comboEnquadramento); break;
      case Destino::Fornecedor: CriaLinha(d, cbFornecedor, comboFornecedor); break;
      case Destino::Nenhum: break;
    }
    const Linha& linha = linhas_.back();
    const int row = static_cast<int>(linhas_.size()) - 1;
    grade->addWidget(linha.caixa, row, 0);
    grade->addWidget(linha.combo, row, 1);
    // A hidden combo keeps its row's height, so the boxes do not move.
    grade->setRowMinimumHeight(row, 24);
  }
  // A stretching row after the last one keeps the rows at the top of the box.
  grade->setRowStretch(static_cast<int>(linhas_.size()), 1);
  resize(taxrules::Profile(tax).copy_width, taxrules::Profile(tax).copy_height);
}

TF_Parametros_Imposto_Entrada_Copia::~TF_Parametros_Imposto_Entrada_Copia() {
  // The combos die with the widgets, after the lists they show: let go now.
  for (const Linha& l : linhas_) l.combo->SetListDataset(nullptr);
}

void TF_Parametros_Imposto_Entrada_Copia::CriaLinha(Destino destino, QCheckBox*& caixa,
                                                    widgets::LookupCombo*& combo) {
  const Forma& f = FormaDe(destino);
  caixa = new QCheckBox(QString::fromUtf8(f.legenda), gbDestino);
  caixa->setObjectName(QString::fromLatin1(f.caixa));
  combo = new widgets::LookupCombo(gbDestino, QString::fromLatin1(f.combo));
  // The warning in b_CopiarClick uses this article ("um", or "uma" for Categoria and Natureza) and
  // the caption without its leading space: " Categoria" becomes "Categoria".
  db::Query* lista = nullptr;
  const char* artigo = "um";
  const char* nome = f.legenda + 1;
  switch (destino) {
    case Destino::Categoria: lista = &Q_Categoria, artigo = "uma"; break;
    case Destino::UFOrigem:
    case Destino::UFDestino: lista = &Q_Uf; break;
    case Destino::NCM: lista = &Q_NCM; break;
    case Destino::Natureza: lista = &Q_Natureza, artigo = "uma"; break;
    case Destino::Enquadramento: lista = &Q_Enquadramento; break;
    case Destino::Fornecedor:
    // The supplier list serves both Fornecedor and Nenhum.
    case Destino::Nenhum: lista = &Q_Fornecedor; break;
  }
  combo->SetListDataset(lista);
  combo->SetKeyField(f.chave);
  combo->SetListColumns(f.colunas);
  combo->SetListFieldIndex(0);
  combo->SetSortedColumn(f.ordenada);
  combo->SetCaseSensitiveSearch(f.maiusculas);
  // Stays hidden until its box is checked.
  combo->setVisible(false);
  ui::Connect(caixa, &QCheckBox::clicked, this, [this, destino] { CaixaClicada(destino); });
  linhas_.push_back({destino, caixa, combo, lista, artigo, nome});
}

const TF_Parametros_Imposto_Entrada_Copia::Linha* TF_Parametros_Imposto_Entrada_Copia::LinhaDe(
    Destino destino) const {
  // First row for the destination, or nullptr when the tax's profile has none.
  for (const Linha& l : linhas_)
    if (l.destino == destino) return &l;
  return nullptr;
}

void TF_Parametros_Imposto_Entrada_Copia::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window is centred on the primary screen's available area at every show, before the lists
  // are reloaded.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  ui::Guard([this] { FormShow(); });
}

void TF_Parametros_Imposto_Entrada_Copia::FormShow() {
  // The lists in the order of their boxes; both UF boxes read one list.
  for (const Linha& l : linhas_) {
    if (l.destino == Destino::UFDestino) continue;  // shares the origin's list
    // Closing and reopening runs the query again on every show, and First puts each list on its
    // first record.
    l.lista->Close();
    l.lista->Open();
    l.lista->First();
  }
  // Every show starts with no destination chosen and all combos hidden.
  for (const Linha& l : linhas_) {
    l.caixa->setChecked(false);
    l.combo->setVisible(false);
  }
}

void TF_Parametros_Imposto_Entrada_Copia::CaixaClicada(Destino destino) {
  const Linha* clicada = LinhaDe(destino);
  if (clicada == nullptr) return;
  // Unchecking a box only hides its own combo; the other rows are already unchecked.
  if (!clicada->caixa->isChecked()) {
    clicada->combo->setVisible(false);
    return;
  }
  for (const Linha& l : linhas_) {
    if (&l == clicada) continue;
    l.caixa->setChecked(false);
    l.combo->setVisible(false);
  }
  clicada->combo->setVisible(true);
  // Focus moves to the combo only when it is enabled.
  if (clicada->combo->isEnabled()) clicada->combo->setFocus();
}

void TF_Parametros_Imposto_Entrada_Copia::b_CopiarClick() {
  bool marcada = false;
  // True once any box is checked.
  for (const Linha& l : linhas_) marcada = marcada || l.caixa->isChecked();
  if (!marcada) {
    ui::MessageWarning(
        QString::fromUtf8("é necessário selecionar um DESTINO para realização a cópia."));
    return;
  }
  // The first checked destination in the profile's check order whose combo text is empty gets the
  // warning and focus; for example, Categoria checked with an empty combo gives "É necessário
  // selecionar uma "Categoria" como destino."
  for (Destino d : taxrules::Profile(tax_).copy_check_order) {
    const Linha* l = LinhaDe(d);
    if (l == nullptr || !l->caixa->isChecked() || !l->combo->Text().isEmpty()) continue;
    ui::MessageWarning(QString::fromUtf8("É necessário selecionar %1 \"%2\" como destino.")
                           .arg(QString::fromLatin1(l->artigo), QString::fromUtf8(l->nome)));
    l->combo->setFocus();
    return;
  }
  // Ok is set only after both checks pass; B_SairClick sets Cancel.
  ui::SetModalResult(this, ui::Result::Ok);
}

void TF_Parametros_Imposto_Entrada_Copia::B_SairClick() {
  ui::SetModalResult(this, ui::Result::Cancel);
}

// Reads the first checked row's list at its current record, filling only the fields that
// destination uses; with no box checked, e is returned as default-constructed.
taxrules::EscolhaCopia TF_Parametros_Imposto_Entrada_Copia::Escolha() const {
  taxrules::EscolhaCopia e;
  for (const Linha& l : linhas_) {
    if (!l.caixa->isChecked()) continue;
    const db::Query& q = *l.lista;
    e.destino = l.destino;
    switch (l.destino) {
      case Destino::Categoria:
        e.valor = Texto(q, "SEQUENCIAL_CATEGORIA_ENTRADA");
        e.descricao = Texto(q, "DESCRICAO");
        break;
      case Destino::UFOrigem:
      case Destino::UFDestino: e.valor = Texto(q, "UF"); break;
      case Destino::NCM:
        e.valor = Texto(q, "ID_CLASSIFICACAO_FISCAL");
        e.codigo_ncm = Texto(q, "CODIGO_NCM");
        break;
      case Destino::Natureza:
      case Destino::Enquadramento:
        e.valor = Texto(q, "ID");
        e.descricao = Texto(q, "DESCRICAO");
        break;
      case Destino::Fornecedor:
        e.valor = Texto(q, "ID_ENTIDADE");
        e.razao_social = Texto(q, "RAZAO_SOCIAL");
        e.cgc = Texto(q, "CGC");
        break;
      case Destino::Nenhum: break;
    }
    // Only the first checked row is read.
    break;
  }
  return e;
}
