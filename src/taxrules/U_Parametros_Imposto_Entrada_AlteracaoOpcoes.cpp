/*
 * Implements the dialog shown after a tax rule for incoming documents is edited. It shows the
 * rule's original and changed values side by side and lists the entry items the rule currently
 * covers, then records which of three actions the user picks. The constructor builds one item
 * query per tax and the tabs. On show, FormShow keeps only the tab of the dialog's tax, and
 * AbreItens loads the items with that tax's query, bound to the rule's number, period and key
 * fields. The option buttons switch the date field and the item checkboxes through Opcao, ticking
 * an item posts it and the AfterPost handler extends the selection by date, and btn_ProcessarClick
 * validates the choice and stores it in decisao_ before closing with Ok.
 */
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/text.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/header_bar.h"
#include "platform/db/memtable.h"
#include "taxrules/rule_reprocessing.h"
#include "taxrules/comparison_rows.h"
#include "taxrules/existing_rule.h"
#include "taxrules/rule_period.h"
#include "taxrules/rule_versioning.h"

using taxrules::Tax;

namespace taxrules {

// Builds the query that lists the entry items whose id_field column holds the rule number bound to
// :SEQUENCIAL. It joins each item to its invoice, material, warehouse, supplier and the rule table
// of the given tax, that table joined on the same id column on both sides. The key conditions come
// from KeyConditionsTemplate with aliases P and MATERIAL, and the last condition from
// PeriodoSobreposto with P and CFG.
std::string ItensRelacionadosSQL(Tax tax) {
  const std::string id = Profile(tax).id_field;
  // Every row starts with Selecionado 0, so no item is ticked when the query opens. NOME_MATERIAL
  // takes the largest description among the invoice's return-bulletin rows for the material: the
  // export description when TIPO is 'E', the billing one otherwise. It falls back to MATERIAL.NOME
  // when there is none. The left-joined views give zeros through NVL when an item has no row in
  // them, and POSSUI_COMPOSICAO is 1 when the material has any composition row, else 0.
  std::string s =
      "SELECT 0 Selecionado\n"
      ", NVL(I.LIBERADO_VALOR_ICMS_NFE,0) LIBERADO_VALOR_ICMS_NFE1\n"
      ", NVL(I.LIBERADO_VALOR_IPI_NFE,0) LIBERADO_VALOR_IPI_NFE1\n"
      ", NVL(I.LIBERADO_VALOR_PIS_NFE,0) LIBERADO_VALOR_PIS_NFE1\n"
      ", NVL(I.LIBERADO_VALOR_COFINS_NFE,0) LIBERADO_VALOR_COFINS_NFE1\n"
      ", NVL(I.LIBERADO_VALOR_ISS,0) LIBERADO_VALOR_ISS1\n"
      ", I.*\n"
      ", NVL((SELECT MAX(DECODE(B.TIPO,'E',PRD.DESCRICAO_EXPORTACAO,PRD.DESCRICAO_FATURAMENTO))"
      " FROM KOVRA_MAT.BOLETIM_RETORNO B"
      " INNER JOIN KOVRA_VEN.PRODUTO PRD ON PRD.CODIGO_MATERIAL = B.CODIGO_MATERIAL"
      " WHERE B.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
      " AND B.CODIGO_MATERIAL = I.CODIGO_MATERIAL), MATERIAL.NOME) NOME_MATERIAL\n"
      ", (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM KOVRA_MAT.MATERIAL_FORNECEDOR MF"
      " WHERE MF.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
      " AND MF.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR) CODIGO_MATERIAL_FORNECEDOR\n"
      ", NVL(VI.VALOR_ICMS_ISENTAS,0) VALOR_ICMS_ISENTAS, NVL(VI.VALOR_ICMS_OUTRAS,0) "
      "VALOR_ICMS_OUTRAS\n"
      ", NVL(VI.VALOR_IPI_ISENTAS,0) VALOR_IPI_ISENTAS, NVL(VI.VALOR_IPI_OUTRAS,0) "
      "VALOR_IPI_OUTRAS\n"
      ", NVL(VP.BASE_PIS_MI,0) BASE_PIS_MI, NVL(VP.BASE_PIS_NT,0) BASE_PIS_NT"
      ", NVL(VP.BASE_PIS_EX,0) BASE_PIS_EX\n"
      ", NVL(VP.BASE_CREDITO_PIS,0) BASE_CREDITO_PIS, NVL(VP.VALOR_CREDITO_PIS,0) "
      "VALOR_CREDITO_PIS\n"
      ", NVL(VP.BASE_COFINS_MI,0) BASE_COFINS_MI, NVL(VP.BASE_COFINS_NT,0) BASE_COFINS_NT"
      ", NVL(VP.BASE_COFINS_EX,0) BASE_COFINS_EX\n"
      ", NVL(VP.BASE_CREDITO_COFINS,0) BASE_CREDITO_COFINS, NVL(VP.VALOR_CREDITO_COFINS,0) "
      "VALOR_CREDITO_COFINS\n"
      ", NC.CODIGO_CONTA_CONTABIL\n"
      ", N.DATA_ENTRADA, N.NOTA_ENTRADA, N.SERIE, N.SEQUENCIAL_CATEGORIA_ENTRADA, "
      "N.CODIGO_FORNECEDOR\n"
      ", F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR\n"
      ", CASE WHEN EXISTS (SELECT 1 FROM KOVRA_VEN.PRODUTO_COMPOSICAO PC"
      " WHERE PC.CODIGO_MATERIAL = I.CODIGO_MATERIAL) THEN 1 ELSE 0 END POSSUI_COMPOSICAO\n"
      "FROM KOVRA_MAT.ITEM_ENTRADA I\n"
      "INNER JOIN KOVRA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
      "INNER JOIN KOVRA_MAT.MATERIAL MATERIAL ON MATERIAL.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
      "INNER JOIN KOVRA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO\n"
      "INNER JOIN KOVRA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
      "INNER JOIN " + db::AsciiUpper(Profile(tax).table) + " P ON P." + id + " = I." + id + "\n"
      "CROSS JOIN KOVRA.CONFIG_KOVRA CFG\n"
      "LEFT OUTER JOIN KOVRA_FIS.V_NOTA_ENTRADA_ICMS VI"
      " ON VI.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA\n"
      "LEFT OUTER JOIN KOVRA_FIS.V_NOTA_ENTRADA_PIS_COFINS VP"
      " ON VP.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA\n"
      "LEFT OUTER JOIN KOVRA_MAT.NOTA_ENTRADA_CUSTO NC"
      " ON NC.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
      "WHERE I.CODIGO_ALMOXARIFADO > 0 AND I.CODIGO_MATERIAL > 0 AND I.SEQUENCIAL_NOTA_ENTRADA > 0\n"
      "AND I." + id + " = :SEQUENCIAL\n";
  s += KeyConditionsTemplate(tax, "P", "MATERIAL");
  return s + "AND " + PeriodoSobreposto("P", "CFG");
}

// Writes text to temp_folder/kovra-uid/file_name so that only the current user can read it,
// returning false on any failure. For example, temp_folder "/tmp" and uid 1000 give
// "/tmp/kovra-1000/Q_Item_Entrada.SQL". An empty temp_folder makes the folder relative to the
// working directory.
bool GravaArquivoPrivado(const std::string& temp_folder, const std::string& file_name,
                         const std::string& text) {
  // A name with a slash could place the file outside the private folder, so it is refused.
  if (file_name.find('/') != std::string::npos) return false;
  std::string folder = temp_folder;
  // The separator is added only when missing, so "/tmp" and "/tmp/" give the same path.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += "kovra-" + std::to_string(::getuid());
  // An existing folder is accepted here and checked below; any other mkdir error ends the call.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // An existing entry must be our own directory, private, not a link.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return false;
  const std::string path = folder + "/" + file_name;
  // O_NOFOLLOW refuses to open through a symbolic link at that name, O_TRUNC drops any older
  // content, and mode 0600 keeps a new file owner-only. O_CLOEXEC keeps the descriptor out of
  // child processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // write may take only part of the buffer, so the loop resumes from the count already written. An
  // interrupted call is retried, and any other error stops the loop with ok false. Empty text
  // leaves an empty file.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The descriptor is closed on every path past open, and a failing close also makes the result
  // false.
  return ::close(fd) == 0 && ok;
}

}  // namespace taxrules

namespace {

constexpr const char* kMoeda = ",0.00;-,0.00";
constexpr const char* kTaxa = ",0.0000;-0.0000";

// Columns of the items grid: field, caption, band, width, display format.
struct Coluna {
  // Grid field name; BuildItemsGrid also appends it to "view_ItensEntrada" to name the column.
  const char* field;
  const char* caption;
  // Index into the band list given to SetBands in BuildItemsGrid: 0 document, 1 item, 2 ICMS, 3
  // ST, 4 IPI, 5 DIFAL, 6 PIS/PASEP, 7 COFINS.
  int band;
  int width = 80;
  // Null leaves the grid column without a display format.
  const char* format = nullptr;
  // False builds the column hidden.
  bool visible = true;
};

// The table is built once on first call and kept for the program's life. BuildItemsGrid turns each
// entry into a grid column in this order, and SELECIONADO, first here, is the only editable one.
const std::vector<Coluna>& ColunasItens() {
  static const std::vector<Coluna> c = {
      {"SELECIONADO", "", 0, 22},
      {"DATA_ENTRADA", "Data Entrada", 0, 86, "dd/mm/yyyy"},
      {"NOTA_ENTRADA", "Documento", 0, 70},
      {"SERIE", "Série", 0, 40},
      {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria", 0, 60},
      {"CODIGO_FORNECEDOR", "Fornecedor", 0, 66},
      {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 0, 180},
      {"CODIGO_MATERIAL", "Produto", 1, 60},
      {"NOME_MATERIAL", "Descrição", 1, 200},
      {"QUANTIDADE_CONVERSAO", "Quantidade", 1, 80},
      {"CODIGO_UNIDADE_MEDIDA", "Und", 1, 40},
      {"VALOR_UNITARIO_ITEM", "Unitário", 1, 90},
      {"VALOR_TOTAL", "Valor Total", 1, 86},
      {"ICMS", "ICMS", 1, 60},
      {"PERCENTUAL_DESCONTO", "% Desconto", 1, 70},
      {"VALOR_DESCONTO", "Desconto", 1, 70},
      {"PERCENTUAL_ACRESCIMO", "% Acréscimo", 1, 74},
      {"VALOR_ACRESCIMO", "Acréscimo", 1, 70},
      {"VALOR_UNITARIO", "Custo Médio", 1, 90},
      {"CODIGO_NATUREZA_OPERACAO", "CFOP", 1, 46},
      {"CODIGO_CONTA_CONTABIL", "Conta Contábil", 1, 90},
      {"CODIGO_MATERIAL_FORNECEDOR", "Cód. Fabricante", 1, 90, nullptr, false},
      {"CODIGO_ALMOXARIFADO", "Almox.", 1, 50, nullptr, false},
      {"NOTA_REMESSA", "Nota Remessa", 1, 80, nullptr, false},
      {"SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA", 1, 80, nullptr, false},
      {"CODIGO_SITUACAO_TRIBUTARIA", "CST", 2, 40},
      {"BASE_CALCULO_ICMS", "Base Cálculo", 2, 86, kMoeda},
      {"ICMS", "Alíquota", 2, 66, kTaxa},
      {"REDUCAO_ICMS", "Redução", 2, 66, kTaxa},
      {"VALOR_ICMS_NFE", "Valor Imposto", 2, 86, kMoeda},
      {"VALOR_ICMS_ISENTAS", "Isentas", 2, 80, kMoeda},
      {"VALOR_ICMS_OUTRAS", "Outras", 2, 80, kMoeda},
      {"BASE_CALCULO_ICMS_ST", "Base Cálculo", 3, 86, kMoeda},
      {"ALIQUOTA_ICMS_ST", "Alíquota Interna", 3, 90, kTaxa},
      {"ALIQUOTA_REDUCAO_ICMS_ST", "Redução", 3, 66, kTaxa},
      {"VALOR_ICMS_ST", "Valor Imposto", 3, 86, kMoeda},
      {"SITUACAO_TRIBUTARIA_IPI", "CST", 4, 40},
      {"BASE_CALCULO_IPI", "Base Cálculo", 4, 86, kMoeda},
      {"IPI", "Alíquota", 4, 66, kTaxa},
      {"VALOR_IPI_NFE", "Valor Imposto", 4, 86, kMoeda},
      {"VALOR_IPI_ISENTAS", "Isentas", 4, 80, kMoeda},
      {"VALOR_IPI_OUTRAS", "Outras", 4, 80, kMoeda},
      {"DIFAL_BASE_ICMS_DESTINO", "Base Cálculo", 5, 86, kMoeda},
      {"DIFAL_ALIQUOTA_ICMS_DESTINO", "Alíquota Interna", 5, 90, kTaxa},
      {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", "Redução", 5, 66, kTaxa},
      {"DIFAL_ALIQUOTA_INTERESTADUAL", "Alíquota ICMS", 5, 80, kTaxa},
      {"DIFAL_VALOR_ICMS_INICIO", "Valor Remetente", 5, 94, kMoeda},
      {"DIFAL_VALOR_ICMS_DESTINO", "Valor Destinatário", 5, 104, kMoeda},
      {"DIFAL_VALOR_COMBATE_POBREZA", "Fundo Combate Pobreza", 5, 128, kMoeda},
      {"SITUACAO_TRIBUTARIA_PIS", "CST", 6, 40},
      {"BASE_CALCULO_PIS", "Base Cálculo", 6, 86, kMoeda},
      {"ALIQUOTA_PERCENTUAL_PIS", "Alíquota", 6, 66, kTaxa},
      {"BASE_PIS_MI", "MI", 6, 70, kMoeda},
      {"BASE_PIS_NT", "NT", 6, 70, kMoeda},
      {"BASE_PIS_EX", "EX", 6, 70, kMoeda},
      {"BASE_CREDITO_PIS", "Base Crédito", 6, 86, kMoeda},
      {"VALOR_CREDITO_PIS", "Valor Crédito", 6, 86, kMoeda},
      {"SITUACAO_TRIBUTARIA_COFINS", "CST", 7, 40},
      {"BASE_CALCULO_COFINS", "Base Cálculo", 7, 86, kMoeda},
      {"ALIQUOTA_PERCENTUAL_COFINS", "Alíquota", 7, 66, kTaxa},
      {"BASE_COFINS_MI", "MI", 7, 70, kMoeda},
      {"BASE_COFINS_NT", "NT", 7, 70, kMoeda},
      {"BASE_COFINS_EX", "EX", 7, 70, kMoeda},
      {"BASE_CREDITO_COFINS", "Base Crédito", 7, 86, kMoeda},
      {"VALOR_CREDITO_COFINS", "Valor Crédito", 7, 86, kMoeda},
  };
  return c;
}

// Display formats of the items query's numeric fields, set after opening.
struct Formato {
  const char* format;
  std::vector<const char*> fields;
};

// FormataCampos gives each entry's format to every listed field the open items query has, and
// skips names the query lacks. The query selects I.*, so which fields exist follows the item
// table.
const std::vector<Formato>& Formatos() {
  static const std::vector<Formato> f = {
      {"###,###,##0.00",
       {"VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "ICMS", "IPI", "PERCENTUAL_DESCONTO",
        "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO", "VALOR_BASE_DEPRECIACAO_BEM",
        "VALOR_DEPRECIACAO_ACUMULADA", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS_NFE",
        "BASE_CALCULO_ICMS", "VALOR_FRETE", "VALOR_IPI_NFE", "BASE_CALCULO_IPI",
        "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS",
        "BASE_CALCULO_ISS", "VALOR_ISS", "DESPESAS_ACESSORIAS", "DESPESAS_ADUANEIRAS", "IOF",
        "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO", "BASE_CALCULO_ICMS_ST_RETIDO",
        "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_VALOR_ICMS",
        "IMPRIME_OBS_BASE_CALCULO_ICMS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
        "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA", "BASE_DIFERENCIAL_ALIQUOTA",
        "DIFERENCIAL_ALIQUOTA"}},
      {"#0.00",
       {"ALIQUOTA_ICMS_ST", "ALIQUOTA_ICMS_INTERNO", "CREDITO_PRESUMIDO_PIS_COFINS",
        "ALIQUOTA_ISS", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO",
        "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
        "IMPORT_VALOR_ADICIONAL_RENOV", "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA",
        "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL",
        "DIFAL_PERCENTUAL_POBREZA"}},
      {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
      {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
      {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO"}},
      {"###,##0.0000000", {"VALOR_UNITARIO"}},
      {"###,##0.000000", {"CUSTO_MEDIO"}},
      {",0.0000000", {"VALOR_UNITARIO_ITEM"}},
      {",0.00",
       {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM",
        "VALOR_ORIGINAL_CIAP_BEM"}},
      {",0.000", {"VALOR_BASE_CIAP_BEM"}},
  };
  return f;
}

// Returns a bold font of the given family and size; the family name is read as Latin-1.
QFont Negrito(const char* family, int points) {
  QFont f(QString::fromLatin1(family), points);
  f.setBold(true);
  return f;
}

// Creates a named label owned by parent; word wrap is on unless wrap is false.
QLabel* Rotulo(QWidget* parent, const char* name, const QString& text, bool wrap = true) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(wrap);
  return label;
}

// Builds a named option button in bold Tahoma 8, owned by parent.
QRadioButton* BotaoOpcao(QWidget* parent, const char* name, const char* text) {
  auto* rb = new QRadioButton(QString::fromUtf8(text), parent);
  rb->setObjectName(name);
  rb->setFont(Negrito("Tahoma", 8));
  // Each option unchecks the others itself.
  rb->setAutoExclusive(false);
  return rb;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::TF_Parametros_Imposto_Entrada_AlteracaoOpcoes(
    QWidget* parent, Tax tax, const db::Query& regra, db::MemTable& comparacao, double sequencial)
    : ui::Guarded<QDialog>(parent),
      tax_(tax),
      regra_(regra),
      comparacao_(comparacao),
      sequencial_(sequencial) {
  setObjectName("F_Parametros_Imposto_Entrada_AlteracaoOpcoes");
  setWindowTitle(QString::fromUtf8("Impacto das alterações da regra"));
  setFont(QFont("Tahoma", 8));
  resize(1280, 760);
  setWindowState(Qt::WindowMaximized);

  // The items query keeps edits in cached updates and writes them through Upd_Item_Entrada's
  // modify SQL. In the grid only SELECIONADO can be edited.
  Q_Item_Entrada.SetName("Q_Item_Entrada");
  Q_Item_Entrada.SetDatabaseName("Data_Base");
  Q_Item_Entrada.SetCachedUpdates(true);
  Q_Item_Entrada.SetUpdateObject(&Upd_Item_Entrada);
  Upd_Item_Entrada.ModifySQL.SetText(taxrules::ItemEntradaUpdateSQL());
  // One query per tax holds that tax's item SQL, named after the tax profile's suffix. AbreItens
  // later copies the text of the one matching the dialog's tax into Q_Item_Entrada; here they
  // serve only as text holders.
  const Tax taxes[] = {Tax::ICMS, Tax::IPI, Tax::PISCOFINS};
  db::Query* modelos[] = {&Q_SQL_ICMS, &Q_SQL_IPI, &Q_SQL_PISCOFINS};
  for (int i = 0; i < 3; ++i) {
    modelos[i]->SetName(("Q_SQL_" + std::string(taxrules::Profile(taxes[i]).suffix)).c_str());
    modelos[i]->SetDatabaseName("Data_Base");
    modelos[i]->SQL().SetText(taxrules::ItensRelacionadosSQL(taxes[i]));
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName("spDivisao");
  layout->addWidget(split, 1);

  pgTipoImposto = new QTabWidget(split);
  pgTipoImposto->setObjectName("pgTipoImposto");
  // BuildTab fills the header and grid pointers by reference, and Grade and Cabecalho read them
  // later by tax.
  tsICMS = BuildTab(Tax::ICMS, cxHeader1, grd_ICMS);
  tsIPI = BuildTab(Tax::IPI, cxHeader2, grd_IPI);
  tsPISCOFINS = BuildTab(Tax::PISCOFINS, cxHeader3, grd_PISCOFINS);
  pgTipoImposto->addTab(tsICMS, "ICMS");
  pgTipoImposto->addTab(tsIPI, "IPI");
  pgTipoImposto->addTab(tsPISCOFINS, "PIS/COFINS");
  split->addWidget(pgTipoImposto);

  auto* direita = new QWidget(split);
  direita->setObjectName("pnDireita");
  auto* coluna = new QVBoxLayout(direita);
  coluna->setContentsMargins(6, 6, 6, 6);
  coluna->addWidget(BuildOptions());
  BuildItemsGrid();
  grd_ItensEntrada->setParent(direita);
  coluna->addWidget(grd_ItensEntrada, 1);
  split->addWidget(direita);
  // Extra width goes to the right side with the options and items; the tab area keeps its share.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({560, 720});

  auto* rodape = new QWidget(this);
  rodape->setObjectName("pnRodape");
  auto* barra = new QHBoxLayout(rodape);
  barra->setContentsMargins(6, 4, 6, 4);
  btn_Processar = new QPushButton("Processar", rodape);
  btn_Processar->setObjectName("btn_Processar");
  btn_Processar->setToolTip(QString::fromUtf8("Processar ação escolhioda"));
  btn_Processar->setFont(Negrito("Tahoma", 9));
  btn_Processar->setStyleSheet(
      "QPushButton { background-color: rgb(220, 0, 0); color: white; padding: 4px 18px; }");
  btn_Processar->setMinimumWidth(110);
  barra->addStretch(1);
  barra->addWidget(btn_Processar);
  layout->addWidget(rodape);

  // Each option reacts only to being checked: toggled(false) from unchecking is ignored, and Opcao
  // unchecks the others with their signals blocked.
  ui::Connect(btn_Processar, &QPushButton::clicked, this,
              &TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::btn_ProcessarClick);
  ui::Connect(rbDescartarAlteracoes, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbDescartarAlteracoesClick();
  });
  ui::Connect(rbCriarCopiaDaRegraInicioFuturo, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbCriarCopiaDaRegraInicioFuturoClick();
  });
  ui::Connect(rbAplicarAlteracaoPartirDocumento, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbAplicarAlteracaoPartirDocumentoClick();
  });
  // Every tax's grid gets the highlight hook, though FormShow gives a dataset only to the current
  // tax's grid.
  for (Tax tax : taxrules::kTaxes) {
    widgets::RecordGrid* g = Grade(tax);
    g->SetDrawHook([this, g](const widgets::RecordGrid::DrawCell& c) { return DesenhaValor(*g, c); });
  }
}

// Detaches the query handlers and the grids' datasets first, so no callback into this dialog and
// no grid reading a dataset runs while the members are torn down.
TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::~TF_Parametros_Imposto_Entrada_AlteracaoOpcoes() {
  Q_Item_Entrada.AfterPost = nullptr;
  Q_Item_Entrada.AfterScroll = nullptr;
  view_ItensEntrada->SetDataset(nullptr);
  for (Tax tax : taxrules::kTaxes) Grade(tax)->SetDataset(nullptr);
}

// Creates one comparison tab for tax through CriaAbaComparacao, returns its page and hands back
// the tab's header bar and grid through the reference parameters. Each comparison line becomes two
// cells of width 190. The first shows the line's field as the original value. The second shows
// field_new, or the field name plus "_NEW" when field_new is null, so a field X is paired with
// X_NEW.
QWidget* TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::BuildTab(Tax tax,
                                                                 widgets::HeaderBar*& header,
                                                                 widgets::RecordGrid*& grid) {
  const taxrules::AbaComparacao aba = taxrules::CriaAbaComparacao(
      pgTipoImposto, tax,
      {{.text = "Registro", .width = 142, .min_width = 142, .max_width = 142, .bold = true},
       {.text = "Original", .width = 190, .min_width = 50, .bold = true},
       {.text = "Alterado", .width = 190, .min_width = 50, .bold = true}},
      140, 380, [](const taxrules::LinhaComparacao& l) -> std::vector<widgets::RecordGrid::Cell> {
        const std::string base = l.field;
        return {{base, 190}, {l.field_new ? std::string(l.field_new) : base + "_NEW", 190}};
      });
  header = aba.header;
  grid = aba.grid;
  return aba.ts;
}

// Builds the panel with the question, the three option buttons and their explanations. The date
// field starts disabled; Opcao enables it only for the future-copy option.
QWidget* TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::BuildOptions() {
  auto* painel = new QWidget(this);
  painel->setObjectName("pnOpcoes");
  auto* v = new QVBoxLayout(painel);
  v->setContentsMargins(0, 0, 0, 6);
  v->setSpacing(4);
  lblPergunta = Rotulo(painel, "lblPergunta", QString::fromUtf8("Qual ação deseja realizar?"), false);
  lblPergunta->setFont(Negrito("Tahoma", 10));
  v->addWidget(lblPergunta);

  rbDescartarAlteracoes = BotaoOpcao(painel, "rbDescartarAlteracoes", " Descartar alterações");
  v->addWidget(rbDescartarAlteracoes);

  auto* linha = new QHBoxLayout();
  rbCriarCopiaDaRegraInicioFuturo =
      BotaoOpcao(painel, "rbCriarCopiaDaRegraInicioFuturo",
            " Criar cópia da regra com início de vigência futuro a partir do dia");
  deDataInicioVigenciaFutura = new widgets::DateEdit(painel, "deDataInicioVigenciaFutura");
  deDataInicioVigenciaFutura->setEnabled(false);
  linha->addWidget(rbCriarCopiaDaRegraInicioFuturo);
  linha->addWidget(deDataInicioVigenciaFutura);
  linha->addStretch(1);
  v->addLayout(linha);
  lblExplicacaoFuturo = Rotulo(
      painel, "lblExplicacaoFuturo",
      QString::fromUtf8("Ao escolher essa opção:\n"
                        "  • Uma nova regra será adicionada com data de início de vigência a "
                        "partir da DATA SELECIONADA.\n"
                        "  • A regra anterior será mantida com \"data final de vigência\" com "
                        "base no dia anterior a data selecionda."));
  lblExplicacaoFuturo->setContentsMargins(22, 0, 0, 4);
  v->addWidget(lblExplicacaoFuturo);

  rbAplicarAlteracaoPartirDocumento =
      BotaoOpcao(painel, "rbAplicarAlteracaoPartirDocumento",
            " Aplicar a alteração da regra a partir do documento selecionado:");
  v->addWidget(rbAplicarAlteracaoPartirDocumento);
  lblExplicacaoDocumento = Rotulo(
      painel, "lblExplicacaoDocumento",
      QString::fromUtf8("Ao escolher essa opção:\n"
                        "  • Uma nova regra será adicionada com data de início de vigência a "
                        "partir da data de entrada do documento selecionado abaixo.\n"
                        "  • A nova regra será aplicada a todos documentos selecionados.\n"
                        "  • A regra anterior será mantida com \"data final de vigência\" no dia "
                        "anterior do início da nova regra."));
  lblExplicacaoDocumento->setContentsMargins(22, 0, 0, 0);
  v->addWidget(lblExplicacaoDocumento);
  return painel;
}

// Builds the banded items grid from ColunasItens; the band order set here fixes what each
// Coluna::band number means. Every column except SELECIONADO is read-only. SELECIONADO gets a
// checkbox editor and cannot be sorted, and DATA_ENTRADA gets a date editor.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::BuildItemsGrid() {
  grd_ItensEntrada = new QWidget(this);
  grd_ItensEntrada->setObjectName("grd_ItensEntrada");
  auto* l = new QVBoxLayout(grd_ItensEntrada);
  l->setContentsMargins(0, 0, 0, 0);
  view_ItensEntrada = new widgets::BandedGrid(grd_ItensEntrada, "view_ItensEntrada");
  l->addWidget(view_ItensEntrada);
  view_ItensEntrada->SetBands({{"Documento de Entrada", true},
                               {QString::fromUtf8("Ítem")},
                               {"ICMS"},
                               {"ST"},
                               {"IPI"},
                               {"DIFAL"},
                               {"PIS/PASEP"},
                               {"COFINS"}});
  std::vector<widgets::GridColumn> cols;
  for (const Coluna& c : ColunasItens()) {
    widgets::GridColumn g;
    g.name = "view_ItensEntrada" + QString::fromLatin1(c.field);
    g.field = c.field;
    g.caption = QString::fromUtf8(c.caption);
    g.band = c.band;
    g.width = c.width;
    g.visible = c.visible;
    g.read_only = std::string(c.field) != "SELECIONADO";
    if (c.format != nullptr) g.display_format = c.format;
    if (std::string(c.field) == "DATA_ENTRADA") g.editor = widgets::EditorKind::Date;
    if (std::string(c.field) == "SELECIONADO") {
      g.editor = widgets::EditorKind::CheckBox;
      g.sortable = false;
    }
    cols.push_back(std::move(g));
  }
  view_ItensEntrada->SetColumns(std::move(cols));
  // Immediate post writes a ticked checkbox to the query at once, which fires
  // Q_Item_EntradaAfterPost once AbreItens has attached it. Editing stays off until the document
  // option turns it on.
  view_ItensEntrada->SetImmediatePost(true);
  view_ItensEntrada->SetEditing(false);
  ui::Connect(view_ItensEntrada, &widgets::BandedGrid::FocusedRowChanged, this,
              [this](int) { view_ItensEntradaFocusedRecordChanged(); });
}

// Maps a tax to its comparison grid by the enum's integer value, so ICMS, IPI and PISCOFINS must
// be 0, 1 and 2 in this order. Cabecalho does the same for the header bars.
widgets::RecordGrid* TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::Grade(Tax tax) const {
  widgets::RecordGrid* const grades[] = {grd_ICMS, grd_IPI, grd_PISCOFINS};
  return grades[static_cast<int>(tax)];
}

widgets::HeaderBar* TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::Cabecalho(Tax tax) const {
  widgets::HeaderBar* const cabecalhos[] = {cxHeader1, cxHeader2, cxHeader3};
  return cabecalhos[static_cast<int>(tax)];
}

// ---- show ---------------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Only an explicit show runs FormShow, so restoring does not reload the items.
  if (!event->spontaneous()) FormShow();
}

// Sets up the view for the dialog's tax and loads the items. Only that tax's tab stays visible,
// and only its grid receives the comparison table. The SELECIONADO column stays hidden until the
// document option is chosen. Header cell 2 reads "Novo Registro" while the rule is being inserted
// and "Alterado" otherwise.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::FormShow() {
  const Tax tax = Imposto();
  QWidget* const abas[] = {tsICMS, tsIPI, tsPISCOFINS};
  Grade(tax)->SetDataset(&comparacao_);
  for (Tax t : taxrules::kTaxes) {
    QWidget* aba = abas[static_cast<int>(t)];
    pgTipoImposto->setTabVisible(pgTipoImposto->indexOf(aba), t == tax);
  }
  pgTipoImposto->setCurrentWidget(abas[static_cast<int>(tax)]);
  view_ItensEntrada->SetColumnVisible(view_ItensEntrada->ColumnOfField("SELECIONADO"), false);
  Cabecalho(tax)->SetText(
      2, regra_.State() == db::DatasetState::Insert ? "Novo Registro" : "Alterado");
  AbreItens();
}

// Reopens the items query with the current tax's SQL. It binds the rule number to :SEQUENCIAL and
// takes the period and key parameters from the rule's current values, so the list follows the rule
// as edited.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::AbreItens() {
  const Tax tax = Imposto();
  const db::Query& regra = regra_;
  db::Query* const modelos[] = {&Q_SQL_ICMS, &Q_SQL_IPI, &Q_SQL_PISCOFINS};
  Q_Item_Entrada.Close();
  Q_Item_Entrada.SQL().SetText(modelos[static_cast<int>(tax)]->SQL().Text());
  Q_Item_Entrada.ParamByName("SEQUENCIAL").SetFloat(sequencial_);
  taxrules::DefinePeriodo(Q_Item_Entrada, regra.FieldByName("DATA_INICIAL").Value(),
                          regra.FieldByName("DATA_FINAL").Value());
  taxrules::SetKeyTemplateParams(Q_Item_Entrada, tax, regra);
  // A copy for support; losing it must not stop the dialog.
  taxrules::GravaArquivoPrivado(PastaTemporaria(), "Q_Item_Entrada.SQL",
                                Q_Item_Entrada.SQL().Text());
  // The grid and the AfterPost handler are detached while opening and formatting, so FormataCampos
  // can move the cursor and loading runs no selection logic.
  view_ItensEntrada->SetDataset(nullptr);
  Q_Item_Entrada.AfterPost = nullptr;
  Q_Item_Entrada.Open();
  FormataCampos();
  view_ItensEntrada->SetDataset(&Q_Item_Entrada);
  // Shown in the order the items were posted, so an invoice's items stay
  // together (the reprocessing recomputes an invoice at each change of
  // invoice in display order) whichever index the database read them by;
  // the last sort key, after any the user sets. Sorted by the grid: an
  // ORDER BY would have the database sort the wide item rows themselves.
  constexpr int kUltimaOrdem = 1000;
  view_ItensEntrada->SetSortRank(view_ItensEntrada->ColumnOfField("SEQUENCIAL_ITEM_ENTRADA"),
                                 kUltimaOrdem);
  // After the sort, the first display row is focused when there is one, and only then is the
  // handler attached.
  if (view_ItensEntrada->ViewRowCount() > 0) view_ItensEntrada->SetFocusedRow(0);
  Q_Item_Entrada.AfterPost = [this](db::Dataset&) { Q_Item_EntradaAfterPost(); };
  // Called directly so DataInicialSelecao starts from the focused row's date whether or not the
  // focus change raised a signal.
  view_ItensEntradaFocusedRecordChanged();
}

// Applies the Formatos table to the fields the query has. QUANTIDADE_CAIXA, when present, shows
// two decimals if the first record has a composition and whole numbers otherwise, also when the
// query is empty; that one record decides for the whole column. This moves the cursor to the first
// record, which is why AbreItens runs it before attaching the grid.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::FormataCampos() {
  for (const Formato& f : Formatos())
    for (const char* campo : f.fields)
      if (db::Field* field = Q_Item_Entrada.FindField(campo)) field->SetDisplayFormat(f.format);
  if (db::Field* caixa = Q_Item_Entrada.FindField("QUANTIDADE_CAIXA")) {
    bool composicao = false;
    if (!Q_Item_Entrada.IsEmpty()) {
      Q_Item_Entrada.First();
      composicao = Q_Item_Entrada.FieldByName("POSSUI_COMPOSICAO").AsInteger() != 0;
    }
    caixa->SetDisplayFormat(composicao ? ",0.00" : ",0");
  }
}

// ---- highlighting --------------------------------------------------------------------------

bool TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::Destacado(const widgets::RecordGrid& grid,
                                                               int row, int cell) const {
  // Only the last cell of rows after the first is marked, and only in rows of at least two cells.
  // Both texts are read from the grid's record 0 and compared after trimming, so " 18" against
  // "18" is not marked while "18" against "12" is.
  if (row <= 0 || row >= static_cast<int>(grid.Rows().size())) return false;  // row 0: the id
  const auto& cells = grid.Rows()[static_cast<std::size_t>(row)].cells;
  if (cell != static_cast<int>(cells.size()) - 1 || cells.size() < 2) return false;
  const QString original = grid.Text(0, cells[0].field).trimmed();
  const QString novo = grid.Text(0, cells[1].field).trimmed();
  return original != novo;
}

// Returns true only after drawing the cell itself with DesenhaCelulaMarcada, for the cells
// Destacado marks.
bool TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::DesenhaValor(
    const widgets::RecordGrid& grid, const widgets::RecordGrid::DrawCell& c) {
  if (!Destacado(grid, c.row, c.cell)) return false;
  taxrules::DesenhaCelulaMarcada(grid, c);
  return true;
}

// ---- options -------------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::Opcao(int opcao) {
  // Option 0 discards, 1 makes a future copy and 2 applies from the selected documents. Since
  // auto-exclusivity is off, the other buttons are unchecked here with their signals blocked.
  QRadioButton* const botoes[] = {rbDescartarAlteracoes, rbCriarCopiaDaRegraInicioFuturo,
                                  rbAplicarAlteracaoPartirDocumento};
  for (int i = 0; i < 3; ++i)
    if (i != opcao) {
      const QSignalBlocker bloqueio(botoes[i]);
      botoes[i]->setChecked(false);
    }
  const bool futuro = opcao == 1, documento = opcao == 2;
  // Leaving the future option clears any date typed for it.
  if (!futuro) deDataInicioVigenciaFutura->SetValue({});
  deDataInicioVigenciaFutura->setEnabled(futuro);
  if (futuro) deDataInicioVigenciaFutura->setFocus();
  // Only the document option shows the checkbox column and allows editing. The other options hide
  // the column, but ticks already made stay in the query.
  view_ItensEntrada->SetColumnVisible(view_ItensEntrada->ColumnOfField("SELECIONADO"), documento);
  view_ItensEntrada->SetEditing(documento);
}

void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::rbDescartarAlteracoesClick() { Opcao(0); }
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::rbCriarCopiaDaRegraInicioFuturoClick() {
  Opcao(1);
}
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::rbAplicarAlteracaoPartirDocumentoClick() {
  Opcao(2);
}

// ---- selection -----------------------------------------------------------------------------

void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::view_ItensEntradaFocusedRecordChanged() {
  // Nothing is read while the query is closed or empty. With no focused row (-1), the date comes
  // from the query's current record. A null date leaves DataInicialSelecao as it was.
  if (!Q_Item_Entrada.Active() || Q_Item_Entrada.IsEmpty()) return;
  const int linha = view_ItensEntrada->FocusedRow();
  const db::Variant data = linha >= 0 ? view_ItensEntrada->RowValue(linha, "DATA_ENTRADA")
                                      : Q_Item_Entrada.FieldByName("DATA_ENTRADA").Value();
  if (!data.IsNull()) DataInicialSelecao = data.AsDateTime();
}

// A posted tick carries over to the other items by date. Ticking an item entered on day D ticks
// every item from D on and leaves earlier ones as they are, and unticking any item unticks them
// all.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::Q_Item_EntradaAfterPost() {
  // The posted row is the one the user is on.
  const db::Variant data = Q_Item_Entrada.FieldByName("DATA_ENTRADA").Value();
  if (!data.IsNull()) DataInicialSelecao = data.AsDateTime();
  const int marca = static_cast<int>(Q_Item_Entrada.FieldByName("SELECIONADO").AsInteger());
  SelecionaItensAPartirData(marca, DataInicialSelecao);
}

// Runs passo once per grid row in display order, with Q_Item_Entrada positioned on that row's
// record through RecNoOfRow. The AfterPost handler is taken out, so posts made inside passo do not
// re-enter Q_Item_EntradaAfterPost. Controls are disabled so the grid does not redraw for each
// record.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::PercorreItens(
    const std::function<void()>& passo) {
  db::Query& q = Q_Item_Entrada;
  if (!q.Active()) return;
  const int focada = view_ItensEntrada->FocusedRow();
  auto depois = std::move(q.AfterPost);
  q.AfterPost = nullptr;
  q.DisableControls();
  // Puts back the handler, re-enables the controls and refocuses the former row if it still
  // exists, also when passo throws.
  struct Restaura {
    TF_Parametros_Imposto_Entrada_AlteracaoOpcoes* w;
    db::Dataset::Event& after_post;
    db::Dataset::Event salvo;
    int focada;
    ~Restaura() {
      after_post = std::move(salvo);
      w->Q_Item_Entrada.EnableControls();
      if (focada >= 0 && focada < w->view_ItensEntrada->ViewRowCount())
        w->view_ItensEntrada->SetFocusedRow(focada);
    }
  } restaura{this, q.AfterPost, std::move(depois), focada};
  // Each display row names its record: no search per row (a search by the
  // item id made walking 30,000 items quadratic).
  const int linhas = view_ItensEntrada->ViewRowCount();
  // The row count is read once, so passo must not add or remove rows.
  for (int i = 0; i < linhas; ++i) {
    q.SetRecNo(view_ItensEntrada->RecNoOfRow(i));
    passo();
  }
}

// Returns the record numbers of the ticked items, in display order.
std::vector<int> TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::RegistrosSelecionados() {
  std::vector<int> out;
  PercorreItens([&] {
    if (Q_Item_Entrada.FieldByName("SELECIONADO").AsInteger() == 1)
      out.push_back(Q_Item_Entrada.RecNo());
  });
  return out;
}

// With selecionado other than 1, every item is unticked. With 1, each item whose entry day is on
// or after data's day is ticked, and earlier items are left unchanged. Only the date part counts,
// so an item entered late in the day still matches. Rows already holding the wanted value are
// skipped, but a null SELECIONADO is always written.
void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::SelecionaItensAPartirData(int selecionado,
                                                                            db::DateTime data) {
  db::Query& q = Q_Item_Entrada;
  const db::DateTime dia = data.DateOnly();
  PercorreItens([&] {
    int marca;
    if (selecionado != 1) {
      marca = 0;
    } else if (q.FieldByName("DATA_ENTRADA").AsDateTime().DateOnly() >= dia) {
      marca = 1;
    } else {
      return;
    }
    if (q.FieldByName("SELECIONADO").AsInteger() == marca && !q.FieldByName("SELECIONADO").IsNull())
      return;
    q.Edit();
    q.FieldByName("SELECIONADO").SetAsInteger(marca);
    q.Post();
  });
}

// Counts the items whose SELECIONADO is exactly 1.
int TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::CountSelecaoItens() {
  int n = 0;
  PercorreItens([&] {
    if (Q_Item_Entrada.FieldByName("SELECIONADO").AsInteger() == 1) ++n;
  });
  return n;
}

// Returns the earliest entry day among the ticked items, starting from the server's value. With
// nothing ticked, or only later items ticked, the server's value comes back unchanged.
db::DateTime TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::MenorDataSelecaoItens() {
  db::DateTime menor = DataServidor();
  PercorreItens([&] {
    if (Q_Item_Entrada.FieldByName("SELECIONADO").AsInteger() != 1) return;
    const db::DateTime d = Q_Item_Entrada.FieldByName("DATA_ENTRADA").AsDateTime().DateOnly();
    if (d < menor) menor = d;
  });
  return menor;
}

// Lists the closed accounting months of the invoices behind the ticked items. Each invoice enters
// the set once, however many of its items are ticked, before NotasEmPeriodoFechado is asked.
std::vector<std::string> TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::MesesFechadosSelecao() {
  std::set<double> notas;
  PercorreItens([&] {
    if (Q_Item_Entrada.FieldByName("SELECIONADO").AsInteger() == 1)
      notas.insert(Q_Item_Entrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
  });
  // Each closed month once, in time order ("MM/AAAA" keyed by "AAAAMM").
  std::map<std::string, std::string> meses;
  for (const auto& [nota, mes] : taxrules::NotasEmPeriodoFechado(notas))
    meses.emplace(mes.substr(3) + mes.substr(0, 2), mes);
  std::vector<std::string> textos;
  for (const auto& [ordem, mes] : meses) textos.push_back(mes);
  return textos;
}

// A zero fechada_ accepts any start without asking RecusaInicioVersao. Otherwise a non-empty
// refusal text is shown as a warning and the start is rejected.
bool TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::AceitaInicio(const db::DateTime& inicio) {
  if (fechada_ == 0) return true;
  const std::string recusa = taxrules::RecusaInicioVersao(
      tax_, fechada_, regra_.FieldByName("DATA_FINAL").Value(), inicio);
  if (recusa.empty()) return true;
  ui::MessageWarning(QString::fromStdString(recusa));
  return false;
}

// ---- processing the choice -----------------------------------------------------------------

void TF_Parametros_Imposto_Entrada_AlteracaoOpcoes::btn_ProcessarClick() {
  // decisao_ is cleared first, so a declined confirmation or a failed check leaves no earlier
  // choice behind. With no option checked, the click does nothing.
  decisao_ = {};
  const auto confirma = [](const QString& texto) {
    return ui::MessageConfirmation(texto, ui::Buttons::YesNo) == ui::Result::Yes;
  };
  if (rbDescartarAlteracoes->isChecked()) {
    if (!confirma(QString::fromUtf8("Deseja descartar as alterações?"))) return;
    decisao_.acao = taxrules::AcaoImpacto::Descartar;
    ui::SetModalResult(this, ui::Result::Ok);
    return;
  }
  if (rbCriarCopiaDaRegraInicioFuturo->isChecked()) {
    // A date still being typed counts as entered.
    if (!deDataInicioVigenciaFutura->CommitText()) return;
    if (deDataInicioVigenciaFutura->IsNull()) {
      ui::MessageWarning(
          QString::fromUtf8("É necessário informar uma data para início da vigência da nova regra."));
      deDataInicioVigenciaFutura->setFocus();
      return;
    }
    if (!AceitaInicio(deDataInicioVigenciaFutura->Value().AsDateTime())) {
      deDataInicioVigenciaFutura->setFocus();
      return;
    }
    const Tax tax = Imposto();
    const std::string coluna = taxrules::Profile(tax).id_field;
    db::Query q;
    q.SetDatabaseName("Data_Base");
    // Counts the rule's items entered on or after the chosen day; trunc drops the time from the
    // entry date before comparing.
    q.SQL().SetText(
        "select count(*) N from kovra_mat.item_entrada i\n"
        "inner join kovra_mat.nota_entrada n on n.sequencial_nota_entrada = i.sequencial_nota_entrada\n"
        "where trunc(n.data_entrada) >= :DATA_ENTRADA\n"
        "and i." + coluna + " = :SEQUENCIAL");
    q.ParamByName("DATA_ENTRADA").SetDate(deDataInicioVigenciaFutura->Value().AsDateTime());
    q.ParamByName("SEQUENCIAL").SetFloat(sequencial_);
    q.Open();
    // A future copy is refused when items already fall on or after its start, and the message
    // points to the document option instead.
    if (q.FieldByName("N").AsInteger() > 0) {
      ui::MessageWarning(QString::fromUtf8(
          "Existem documentos relacionados a data escolhida. Utilize a opção \"Aplicar a "
          "alteração a partir do documento selecionado\"."));
      deDataInicioVigenciaFutura->setFocus();
      return;
    }
    if (!confirma(QString::fromUtf8("Deseja criar cópia da regra com novo início de vigência?")))
      return;
    decisao_.acao = taxrules::AcaoImpacto::VersaoFutura;
    decisao_.inicio = deDataInicioVigenciaFutura->Value().AsDateTime();
    ui::SetModalResult(this, ui::Result::Ok);
    return;
  }
  if (rbAplicarAlteracaoPartirDocumento->isChecked()) {
    const int n = CountSelecaoItens();
    if (n == 0) {
      ui::MessageWarning(
          QString::fromUtf8("Nenhum documento foi selecionado para processar\"."));
      return;
    }
    // The new version starts on the earliest ticked entry day, which AceitaInicio checks the same
    // way as the future date.
    const db::DateTime menor = MenorDataSelecaoItens();
    if (!AceitaInicio(menor)) return;
    // Nothing is written while one selected invoice cannot be changed.
    if (const std::vector<std::string> meses = MesesFechadosSelecao(); !meses.empty()) {
      std::string lista;
      // Joins the months as "a", "a e b" or "a, b e c", with " e " only before the last one.
      for (std::size_t i = 0; i < meses.size(); ++i)
        lista += (i == 0 ? "" : i + 1 == meses.size() ? " e " : ", ") + meses[i];
      ui::MessageWarning(QString::fromStdString(
          meses.size() == 1
              ? "O período contábil " + lista + " está fechado.\nDesmarque os documentos desse "
                                                "período para reprocessar os demais."
              : "Os períodos contábeis " + lista + " estão fechados.\nDesmarque os documentos "
                                                   "desses períodos para reprocessar os demais."));
      return;
    }
    if (!confirma(QString::fromUtf8("Deseja criar cópia da regra com início de vigência em ") +
                  QString::fromStdString(menor.ToDateString()) + " e reprocessar os " +
                  QString::number(n) +
                  " documentos selecionados aplicando a nova regra?"))
      return;
    decisao_.acao = taxrules::AcaoImpacto::VersaoDoDocumento;
    decisao_.inicio = menor;
    // selecionados holds the same count shown in the confirmation text.
    decisao_.selecionados = n;
    ui::SetModalResult(this, ui::Result::Ok);
  }
}
