#include "taxrules/U_Parametros_Imposto_Entrada_Reprocesso.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/tool_strip.h"
#include "taxrules/U_Parametros_Imposto_Entrada_AlteracaoOpcoes.h"

namespace taxrules {

std::string ItemEntradaUpdateSQL() {
  static const char* const zero_se_nulo[] = {
      "VALOR_TOTAL", "ICMS", "IPI", "QUANTIDADE", "QUANTIDADE_CONFERIDA", "VALOR_UNITARIO",
      "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO",
      "REDUCAO_ICMS", "CREDITA_ICMS", "CREDITA_IPI", "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA",
      "VALOR_IPI", "QUANTIDADE_UND", "ALIQUOTA_ESTADO_ORIGEM"};
  static const char* const copias[][2] = {{"ALIQUOTA_ICMS_NFE", "ICMS"},
                                          {"ALIQUOTA_IPI_NFE", "IPI"},
                                          {"SITUACAO_TRIBUTARIA_ICMS", "CODIGO_SITUACAO_TRIBUTARIA"},
                                          {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_ICMS_NFE1"},
                                          {"LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_IPI_NFE1"},
                                          {"LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_PIS_NFE1"},
                                          {"LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_COFINS_NFE1"},
                                          {"LIBERADO_VALOR_ISS", "LIBERADO_VALOR_ISS1"}};
  static const char* const diretas[] = {
      "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "UTILIZACAO", "CODIGO_UNIDADE_MEDIDA",
      "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "UNIDADE_ENTRADA",
      "QUANTIDADE_CAIXA", "APLICACAO_DIRETA", "DETALHES", "CODIGO_SITUACAO_TRIBUTARIA",
      "CODIGO_NATUREZA_OPERACAO", "ID_BEM", "DESCRICAO_BEM", "COMPLEMENTO_BEM", "ID_CATEGORIA_BEM",
      "ID_MARCA_BEM", "ID_MODELO_BEM", "NUMERO_SERIE_BEM", "VALOR_BASE_DEPRECIACAO_BEM",
      "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
      "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM", "RESPONSAVEL_BEM", "CREDITA_PIS",
      "CREDITA_COFINS", "OBSERVACAO_LOCAL_BEM", "CODIGO_BEM_INICIAL", "GERAR_CIAP_BEM",
      "VALOR_BASE_CIAP_BEM", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ID_AGREGADO",
      "NUMERO_PLACA_REGISTRO", "SITUACAO_TRIBUTARIA_IPI", "BASE_CALCULO_ICMS_ST",
      "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "CREDITA_ICMS_ST",
      "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "DIFERENCIAL_ALIQUOTA", "VALOR_FRETE",
      "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "ALIQUOTA_ICMS_INTERNO", "CODIGO_TIPO_CREDITO",
      "CODIGO_BASE_CREDITO", "SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS",
      "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_ISS", "ALIQUOTA_ISS", "BASE_CALCULO_ISS",
      "ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE",
      "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "NUMERO_DI",
      "DATA_REGISTRO_DI", "TIPO_DI", "ID_ENTIDADE_EXPORTADOR", "NUMERO_ACDRAW",
      "LOCAL_DESEMBARACO", "UF_DESEMBARACO", "DATA_DESEMBARACO", "DESPESAS_ACESSORIAS",
      "TRIBUTACAO_ALTERADA_MANUAL", "NUMERO_PARCELA_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM",
      "DESTACA_IPI_BASE_CALCULO_ICMS", "BASE_CALCULO_IMPORTACAO", "DESPESAS_ADUANEIRAS",
      "VALOR_IMPOSTO_IMPORTACAO", "IOF", "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
      "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
      "IMPRIME_OBS_LIVROS", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS",
      "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
      "IVA_INCISO", "IVA_CAIXA", "TPVIA_TRANSPORTE_INTERMEDIARIO", "CREDITA_DIFERENCIAL_ALIQUOTA",
      "IMPORT_VALOR_ADICIONAL_RENOV", "IMPORT_TIPO_INTERMEDIADOR", "IMPORT_ID_ENTIDADE_INTER",
      "NCM", "QUANTIDADE_AUXILIAR", "NAO_CONSIDERA_DESCONTO", "DIFAL_BASE_ICMS_DESTINO",
      "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
      "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_PERCENTUAL_POBREZA", "DIFAL_VALOR_COMBATE_POBREZA",
      "DIFAL_VALOR_ICMS_INICIO", "DIFAL_ALIQUOTA_INTERESTADUAL", "PREV_POSSUI_CONTRIBUICAO",
      "CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_SERVICO", "PREV_BASE_CALCULO", "PREV_ALIQUOTA",
      "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
      "PREV_BASE_25_ANOS", "PREV_ALIQUOTA_15_ANOS", "PREV_ALIQUOTA_20_ANOS",
      "PREV_ALIQUOTA_25_ANOS", "PREV_RETENCAO_PRINCIPAL", "PREV_RETENCAO_ADICIONAL",
      "SEQUENCIAL_NOTA_SAIDA", "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL",
      "LIBERA_BASE_DIF_ALIQUOTA", "BASE_DIFERENCIAL_ALIQUOTA", "OPERACAO_ST_DIEF",
      "ICMS_DIFERIDO", "FORMA_CALCULO_DIFAL", "ID_PARAMETRO_IMP_ENT_ICMS",
      "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS"};
  std::string sets;
  const auto add = [&sets](const std::string& coluna, const std::string& valor) {
    sets += (sets.empty() ? "  " : ",\n  ") + coluna + " = " + valor;
  };
  for (const char* c : zero_se_nulo) add(c, std::string("NVL(:") + c + ",0)");
  for (const auto& c : copias) add(c[0], std::string(":") + c[1]);
  for (const char* c : diretas) add(c, std::string(":") + c);
  return "UPDATE KOVRA_MAT.ITEM_ENTRADA SET\n" + sets +
         "\nWHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA";
}

}  // namespace taxrules

namespace {

// Item field := rule column, per tax (the id is set apart).
struct Atribuicao {
  const char* item;
  const char* regra;
};

struct RegraImposto {
  const char* tabela;
  const char* id;
  const char* colunas;
  std::vector<Atribuicao> campos;
};

const RegraImposto& Regra(int imposto) {
  static const RegraImposto regras[] = {
      {"kovra_fis.parametro_imp_ent_icms", "ID_PARAMETRO_IMP_ENT_ICMS",
       "r.*, nvl(r.difal_forma_calculo,'U') forma_calculo_difal, "
       "nvl(r.aliquota_origem,0) aliquota_origem_, nvl(r.aliquota_icms_interno,0) "
       "aliquota_icms_interno_",
       {{"CODIGO_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO"},
        {"CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"ICMS", "ALIQUOTA"},
        {"REDUCAO_ICMS", "ALIQUOTA_REDUCAO"},
        {"ICMS_DIFERIDO", "ALIQUOTA_DIFERIMENTO"},
        {"DIFERENCIAL_ALIQUOTA", "ALIQUOTA_DIFERENCIAL"},
        {"ALIQUOTA_REDUCAO_ICMS_ST", "PERC_ST_REDUCAO"},
        {"ALIQUOTA_ICMS_ST", "PERC_ST_INTERNO"},
        {"FORMA_CALCULO_DIFAL", "FORMA_CALCULO_DIFAL"},
        {"ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ORIGEM_"},
        {"ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ICMS_INTERNO_"}}},
      {"kovra_fis.parametro_imp_ent_ipi", "ID_PARAMETRO_IMP_ENT_IPI", "r.*",
       {{"SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_TRIBUTARIA"}, {"IPI", "ALIQUOTA"}}},
      {"kovra_fis.parametro_imp_ent_piscofins", "ID_PARAMETRO_IMP_ENT_PISCOFINS", "r.*",
       {{"CODIGO_BASE_CREDITO", "CODIGO_BASE_CREDITO"},
        {"CODIGO_TIPO_CREDITO", "CODIGO_TIPO_CREDITO"},
        {"SITUACAO_TRIBUTARIA_PIS", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PIS"},
        {"ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_COFINS"},
        {"CREDITO_PRESUMIDO_PIS_COFINS", "CREDITO_PRESUMIDO"}}},
  };
  return regras[imposto];
}

}  // namespace

TF_Parametros_Imposto_Entrada_Reprocesso::TF_Parametros_Imposto_Entrada_Reprocesso(
    QWidget* owner, TF_Parametros_Imposto_Entrada_AlteracaoOpcoes* opcoes)
    : TF_Single_Form5(owner, kDeferCreate), opcoes_(opcoes) {
  setObjectName("F_Parametros_Imposto_Entrada_Reprocesso");
  setWindowTitle("Reprocessamento Impostos Notas Fiscais Entrada");
  // Fixed border, no title-bar buttons: only Sair closes it, once done.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(520, 190);

  pnGeral = new QWidget(this);
  pnGeral->setObjectName("pnGeral");
  pnGeral->setAutoFillBackground(true);
  QPalette branco = pnGeral->palette();
  branco.setColor(QPalette::Window, Qt::white);
  pnGeral->setPalette(branco);
  auto* v = new QVBoxLayout(pnGeral);
  v->setContentsMargins(12, 12, 12, 12);
  lblTexto = new QLabel(pnGeral);
  lblTexto->setObjectName("lblTexto");
  lblTexto->setAlignment(Qt::AlignCenter);
  lblTexto->setWordWrap(true);
  QFont arial("Arial", 10);
  arial.setBold(true);
  lblTexto->setFont(arial);
  QPalette azul = lblTexto->palette();
  azul.setColor(QPalette::WindowText, Qt::blue);
  lblTexto->setPalette(azul);
  v->addWidget(lblTexto, 1);
  ProgressBar = new QProgressBar(pnGeral);
  ProgressBar->setObjectName("ProgressBar");
  QFont negrito = ProgressBar->font();
  negrito.setBold(true);
  ProgressBar->setFont(negrito);
  ProgressBar->setStyleSheet("QProgressBar { color: navy; text-align: center; }");
  v->addWidget(ProgressBar);
  // The panel fills the window below the tool strip in place of the base's
  // trailing stretch.
  QVBoxLayout* layout = ClientLayout();
  if (QLayoutItem* last = layout->itemAt(layout->count() - 1); last && last->spacerItem())
    delete layout->takeAt(layout->count() - 1);
  layout->addWidget(pnGeral, 1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  ui::Connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  FormCreate();
}

TF_Parametros_Imposto_Entrada_Reprocesso::~TF_Parametros_Imposto_Entrada_Reprocesso() = default;

void TF_Parametros_Imposto_Entrada_Reprocesso::ChamaTela(const QString& mensagem,
                                                         const QString& mensagem_final,
                                                         bool mostra_posicao, double icms,
                                                         double ipi, double piscofins,
                                                         int maximo) {
  ProgressBar->setMinimum(0);
  ProgressBar->setMaximum(maximo);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(mostra_posicao);
  ProgressBar->setFormat("%v");
  lblTexto->setText(mensagem);
  sMsgFinal = mensagem_final;
  B_Sair->setEnabled(false);
  vSequencial_ICMS = icms;
  vSequencial_IPI = ipi;
  vSequencial_PISCOFINS = piscofins;
  ui::ShowModal(this);
}

void TF_Parametros_Imposto_Entrada_Reprocesso::FormShow() {
  TF_Single_Form5::FormShow();
  Timer1->start();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::Timer1Timer() {
  Timer1->stop();
  ReprocessaImpostoItemNotaFiscal();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::Avanca(bool sempre) {
  // A repaint per item (the bar repaints itself on every new value) cost
  // more than writing the item; every 40 ms the bar still moves smoothly.
  constexpr qint64 kIntervaloMs = 40;
  if (!sempre && pintura_.isValid() && pintura_.elapsed() < kIntervaloMs) return;
  ProgressBar->setValue(ProgressBar->minimum() + itens_gravados_);
  pnGeral->repaint();
  ui::ProcessMessages();
  pintura_.start();
}

void TF_Parametros_Imposto_Entrada_Reprocesso::RecalculaNota(double nota) {
  db::Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "BEGIN\n"
      "  kovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n"
      "END;");
  q.ParamByName("sequencial_nota").SetFloat(nota);
  q.ExecSQL();
  ++notas_recalculadas_;
}

void TF_Parametros_Imposto_Entrada_Reprocesso::ReprocessaImpostoItemNotaFiscal() {
  itens_gravados_ = notas_recalculadas_ = 0;
  pintura_.invalidate();
  db::Query& itens = opcoes_->Q_Item_Entrada;
  const double ids[] = {vSequencial_ICMS, vSequencial_IPI, vSequencial_PISCOFINS};

  // The new rules, read once: they do not change while the items are written.
  std::optional<db::Query> regras[3];
  for (int t = 0; t < 3; ++t) {
    if (ids[t] == 0) continue;
    const RegraImposto& r = Regra(t);
    db::Query& q = regras[t].emplace();
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("select ") + r.colunas + " from " + r.tabela + " r where r." +
                    r.id + " = :id");
    q.ParamByName("id").SetFloat(ids[t]);
    q.Open();
  }

  db::Connection& conexao = itens.GetConnection();
  // Each invoice's item writes and its recomputation end together: one
  // transaction per invoice, committed after the recomputation; a failure
  // before that rolls it back.
  std::optional<db::Transaction> nota_aberta;
  double ultima_nota = 0;
  try {
    opcoes_->PercorreItens([&] {
      if (itens.FieldByName("SELECIONADO").AsInteger() != 1) return;
      const double nota = itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
      if (ultima_nota > 0 && nota != ultima_nota) {
        RecalculaNota(ultima_nota);
        nota_aberta->Commit();
        nota_aberta.reset();
      }
      if (!nota_aberta) nota_aberta.emplace(conexao);
      itens.Edit();
      for (int t = 0; t < 3; ++t) {
        if (!regras[t] || regras[t]->IsEmpty()) continue;
        const RegraImposto& r = Regra(t);
        itens.FieldByName(r.id).SetAsFloat(ids[t]);
        for (const Atribuicao& a : r.campos)
          itens.FieldByName(a.item).SetValue(regras[t]->FieldByName(a.regra).Value());
      }
      itens.Post();
      opcoes_->Upd_Item_Entrada.Apply(db::UpdateKind::Modify);
      ++itens_gravados_;
      ultima_nota = nota;
      Avanca();
    });
    if (ultima_nota > 0) {
      RecalculaNota(ultima_nota);
      nota_aberta->Commit();
      nota_aberta.reset();
      Avanca(true);
      ProgressBar->setValue(ProgressBar->maximum());
    }
  } catch (...) {
    nota_aberta.reset();
    ProgressBar->setValue(ProgressBar->minimum() + itens_gravados_);
    // The window has no other way out; the rule table is already consistent
    // and the invoices recomputed before the failure stay.
    lblTexto->setText(QString::fromUtf8("Reprocessamento interrompido por um erro. Notas "
                                        "Fiscais já reprocessadas: ") +
                      QString::number(notas_recalculadas_) + ".");
    B_Sair->setEnabled(true);
    throw;
  }
  B_Sair->setEnabled(true);
  lblTexto->setText(sMsgFinal);
}
