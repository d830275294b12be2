// Brazilian reference data: states, incoming CFOPs, CSTs, PIS/COFINS credit
// bases and types, NCM classifications.
#include <string>
#include <utility>
#include <vector>

#include "host/db/demo_data.h"
#include "host/db/sql_util.h"

namespace hostdb {
namespace {

// Each Uf entry becomes one row of KOVRA_MAT.ESTADO: the two-letter code, the name, and the IBGE
// code bound as an integer rather than as text.
struct Uf {
  const char* uf;
  const char* nome;
  int ibge;
};
// There are 27 entries, inserted in array order, one row each; nothing in LoadReferenceData sorts
// or deduplicates them.
const Uf kUfs[] = {
    {"AC", "Acre", 12},           {"AL", "Alagoas", 27},          {"AP", "Amapá", 16},
    {"AM", "Amazonas", 13},       {"BA", "Bahia", 29},            {"CE", "Ceará", 23},
    {"DF", "Distrito Federal", 53}, {"ES", "Espírito Santo", 32}, {"GO", "Goiás", 52},
    {"MA", "Maranhão", 21},       {"MT", "Mato Grosso", 51},      {"MS", "Mato Grosso do Sul", 50},
    {"MG", "Minas Gerais", 31},   {"PA", "Pará", 15},             {"PB", "Paraíba", 25},
    {"PR", "Paraná", 41},         {"PE", "Pernambuco", 26},       {"PI", "Piauí", 22},
    {"RJ", "Rio de Janeiro", 33}, {"RN", "Rio Grande do Norte", 24},
    {"RS", "Rio Grande do Sul", 43}, {"RO", "Rondônia", 11},      {"RR", "Roraima", 14},
    {"SC", "Santa Catarina", 42}, {"SP", "São Paulo", 35},        {"SE", "Sergipe", 28},
    {"TO", "Tocantins", 17},
};

// Incoming operations of the same nature exist within the state (1xxx), from
// other states (2xxx) and from abroad (3xxx).
const std::pair<int, const char*> kCfopBase[] = {
    {101, "Compra para industrialização ou produção rural"},
    {102, "Compra para comercialização"},
    {111, "Compra para industrialização de mercadoria recebida anteriormente em consignação "
          "industrial"},
    {113, "Compra para comercialização, de mercadoria recebida anteriormente em consignação "
          "mercantil"},
    {116, "Compra para industrialização ou produção rural originada de encomenda para "
          "recebimento futuro"},
    {117, "Compra para comercialização originada de encomenda para recebimento futuro"},
    {118, "Compra de mercadoria para comercialização pelo adquirente originário, entregue pelo "
          "vendedor remetente ao destinatário, em venda à ordem"},
    {120, "Compra para industrialização, em venda à ordem, já recebida do vendedor remetente"},
    {121, "Compra para comercialização, em venda à ordem, já recebida do vendedor remetente"},
    {124, "Industrialização efetuada por outra empresa"},
    {126, "Compra para utilização na prestação de serviço sujeita ao ICMS"},
    {151, "Transferência para industrialização ou produção rural"},
    {152, "Transferência para comercialização"},
    {201, "Devolução de venda de produção do estabelecimento"},
    {202, "Devolução de venda de mercadoria adquirida ou recebida de terceiros"},
    {252, "Compra de energia elétrica por estabelecimento industrial"},
    {253, "Compra de energia elétrica por estabelecimento comercial"},
    {303, "Aquisição de serviço de comunicação por estabelecimento comercial"},
    {352, "Aquisição de serviço de transporte por estabelecimento industrial"},
    {353, "Aquisição de serviço de transporte por estabelecimento comercial"},
    {401, "Compra para industrialização ou produção rural em operação com mercadoria sujeita ao "
          "regime de substituição tributária"},
    {403, "Compra para comercialização em operação com mercadoria sujeita ao regime de "
          "substituição tributária"},
    {406, "Compra de bem para o ativo imobilizado cuja mercadoria está sujeita ao regime de "
          "substituição tributária"},
    {407, "Compra de mercadoria para uso ou consumo cuja mercadoria está sujeita ao regime de "
          "substituição tributária"},
    {411, "Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com "
          "mercadoria sujeita ao regime de substituição tributária"},
    {551, "Compra de bem para o ativo imobilizado"},
    {552, "Transferência de bem do ativo imobilizado"},
    {556, "Compra de material para uso ou consumo"},
    {557, "Transferência de material para uso ou consumo"},
    {901, "Entrada para industrialização por encomenda"},
    {910, "Entrada de bonificação, doação ou brinde"},
    {911, "Entrada de amostra grátis"},
    {915, "Entrada de mercadoria ou bem recebido para conserto ou reparo"},
    {916, "Retorno de mercadoria ou bem remetido para conserto ou reparo"},
    {949, "Outra entrada de mercadoria ou prestação de serviço não especificada"},
};
// Operations that have no interstate or import version.
bool CfopExists(int group, int base) {
  // The group is the thousands digit of the final code. Group 3 keeps only eight bases. For
  // example, CfopExists(3, 403) is false, so 3403 is never inserted, while 3102 is.
  if (group == 3)
    return base == 101 || base == 102 || base == 126 || base == 201 || base == 202 ||
           base == 551 || base == 556 || base == 949;
  // Group 2 drops just four bases (111, 113, 252 and 253). For example, 2102 is inserted but 2252
  // is not.
  if (group == 2) return base != 111 && base != 113 && base != 252 && base != 253;
  // Group 1, and any group value other than 2 or 3, keeps every base in kCfopBase.
  return true;
}

// The origin digit becomes the first character of each ICMS situation code. Its 9 entries are
// crossed with the 11 entries of kCstIcms, giving 99 rows.
const std::pair<const char*, const char*> kOrigens[] = {
    {"0", "Nacional"},
    {"1", "Estrangeira - Importação direta"},
    {"2", "Estrangeira - Adquirida no mercado interno"},
    {"3", "Nacional, com Conteúdo de Importação superior a 40% e inferior ou igual a 70%"},
    {"4", "Nacional, produzida conforme processos produtivos básicos"},
    {"5", "Nacional, com Conteúdo de Importação inferior ou igual a 40%"},
    {"6", "Estrangeira - Importação direta, sem similar nacional, constante em lista CAMEX"},
    {"7", "Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista "
          "CAMEX"},
    {"8", "Nacional, com Conteúdo de Importação superior a 70%"},
};
// These are the two-digit ICMS codes that follow the origin digit. They are kept as text so that
// leading zeros like "00" survive.
const std::pair<const char*, const char*> kCstIcms[] = {
    {"00", "Tributada integralmente"},
    {"10", "Tributada e com cobrança do ICMS por substituição tributária"},
    {"20", "Com redução de base de cálculo"},
    {"30", "Isenta ou não tributada e com cobrança do ICMS por substituição tributária"},
    {"40", "Isenta"},
    {"41", "Não tributada"},
    {"50", "Suspensão"},
    {"51", "Diferimento"},
    {"60", "ICMS cobrado anteriormente por substituição tributária"},
    {"70", "Com redução de base de cálculo e cobrança do ICMS por substituição tributária"},
    {"90", "Outras"},
};

// This struct is shared by the IPI and PIS/COFINS tables. The operacao field holds "E" or "S" in
// every entry shown and is stored unchanged in the OPERACAO column.
struct Cst {
  const char* code;
  const char* descricao;
  const char* operacao;
};
// There are 14 IPI codes, inserted unchanged. Codes below 50 are marked "E" and codes from 50 up
// are marked "S".
const Cst kCstIpi[] = {
    {"00", "Entrada com Recuperação de Crédito", "E"},
    {"01", "Entrada Tributada com Alíquota Zero", "E"},
    {"02", "Entrada Isenta", "E"},
    {"03", "Entrada Não-Tributada", "E"},
    {"04", "Entrada Imune", "E"},
    {"05", "Entrada com Suspensão", "E"},
    {"49", "Outras Entradas", "E"},
    {"50", "Saída Tributada", "S"},
    {"51", "Saída Tributada com Alíquota Zero", "S"},
    {"52", "Saída Isenta", "S"},
    {"53", "Saída Não-Tributada", "S"},
    {"54", "Saída Imune", "S"},
    {"55", "Saída com Suspensão", "S"},
    {"99", "Outras Saídas", "S"},
};
// In this table, codes 01 to 49 are marked "S" and codes 50 to 99 are marked "E". That includes
// 99, "Outras Operações". The codes stay text, so "01" keeps its zero.
const Cst kCstPisCofins[] = {
    {"01", "Operação Tributável com Alíquota Básica", "S"},
    {"02", "Operação Tributável com Alíquota Diferenciada", "S"},
    {"03", "Operação Tributável com Alíquota por Unidade de Medida de Produto", "S"},
    {"04", "Operação Tributável Monofásica - Revenda a Alíquota Zero", "S"},
    {"05", "Operação Tributável por Substituição Tributária", "S"},
    {"06", "Operação Tributável a Alíquota Zero", "S"},
    {"07", "Operação Isenta da Contribuição", "S"},
    {"08", "Operação sem Incidência da Contribuição", "S"},
    {"09", "Operação com Suspensão da Contribuição", "S"},
    {"49", "Outras Operações de Saída", "S"},
    {"50", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no "
           "Mercado Interno", "E"},
    {"51", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no "
           "Mercado Interno", "E"},
    {"52", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
     "E"},
    {"53", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no "
           "Mercado Interno", "E"},
    {"54", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e "
           "de Exportação", "E"},
    {"55", "Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado "
           "Interno e de Exportação", "E"},
    {"56", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no "
           "Mercado Interno, e de Exportação", "E"},
    {"60", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita "
           "Tributada no Mercado Interno", "E"},
    {"61", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita "
           "Não-Tributada no Mercado Interno", "E"},
    {"62", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de "
           "Exportação", "E"},
    {"63", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e "
           "Não-Tributadas no Mercado Interno", "E"},
    {"64", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no "
           "Mercado Interno e de Exportação", "E"},
    {"65", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no "
           "Mercado Interno e de Exportação", "E"},
    {"66", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e "
           "Não-Tributadas no Mercado Interno, e de Exportação", "E"},
    {"67", "Crédito Presumido - Outras Operações", "E"},
    {"70", "Operação de Aquisição sem Direito a Crédito", "E"},
    {"71", "Operação de Aquisição com Isenção", "E"},
    {"72", "Operação de Aquisição com Suspensão", "E"},
    {"73", "Operação de Aquisição a Alíquota Zero", "E"},
    {"74", "Operação de Aquisição sem Incidência da Contribuição", "E"},
    {"75", "Operação de Aquisição por Substituição Tributária", "E"},
    {"98", "Outras Operações de Entrada", "E"},
    {"99", "Outras Operações", "E"},
};

// Credit base codes 1 to 18 are inserted as integers with their descriptions unchanged.
const std::pair<int, const char*> kBaseCredito[] = {
    {1, "Aquisição de bens para revenda"},
    {2, "Aquisição de bens utilizados como insumo"},
    {3, "Aquisição de serviços utilizados como insumo"},
    {4, "Energia elétrica e térmica, inclusive sob a forma de vapor"},
    {5, "Aluguéis de prédios"},
    {6, "Aluguéis de máquinas e equipamentos"},
    {7, "Armazenagem de mercadoria e frete na operação de venda"},
    {8, "Contraprestações de arrendamento mercantil"},
    {9, "Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito sobre "
        "encargos de depreciação)"},
    {10, "Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito com "
         "base no valor de aquisição)"},
    {11, "Amortização e Depreciação de edificações e benfeitorias em imóveis"},
    {12, "Devolução de Vendas Sujeitas à Incidência Não-Cumulativa"},
    {13, "Outras Operações com Direito a Crédito"},
    {14, "Atividade de Transporte de Cargas – Subcontratação"},
    {15, "Atividade Imobiliária – Custo Incorrido de Unidade Imobiliária"},
    {16, "Atividade Imobiliária – Custo Orçado de unidade não concluída"},
    {17, "Atividade de Prestação de Serviços de Limpeza, Conservação e Manutenção – "
         "vale-transporte, vale-refeição ou vale-alimentação, fardamento ou uniforme"},
    {18, "Estoque de abertura de bens"},
};

// The position of each group decides its hundreds digit in LoadReferenceData: index 0 gives 1xx,
// index 1 gives 2xx, and index 2 gives 3xx. The loop bound there is the literal 3, so it must
// match the size of this array.
const char* const kTipoCreditoGrupo[] = {
    "Crédito vinculado à receita tributada no mercado interno",
    "Crédito vinculado à receita não tributada no mercado interno",
    "Crédito vinculado à receita de exportação",
};
// Item codes are added to the group's hundreds. Item 99 therefore yields 199, 299 and 399. Items
// must stay below 100, or codes from neighbouring groups would collide.
const std::pair<int, const char*> kTipoCreditoItem[] = {
    {1, "Alíquota Básica"},
    {2, "Alíquotas Diferenciadas"},
    {3, "Alíquota por Unidade de Produto"},
    {4, "Estoque de Abertura"},
    {5, "Aquisição Embalagens para revenda"},
    {6, "Presumido da Agroindústria"},
    {7, "Outros Créditos Presumidos"},
    {8, "Importação"},
    {9, "Atividade Imobiliária"},
    {99, "Outros"},
};

}  // namespace

// This fills seven reference tables in a fixed order with INSERTs only; nothing is cleared first.
// Each table gets one prepared statement, whose parameters are rebound and run once per row.
void LoadReferenceData(sqlite3* db) {
  {
    // The braces end each statement's lifetime before the next table's statement is built.
    Stmt s(db, "INSERT INTO \"KOVRA_MAT.ESTADO\" (UF, NOME, CODIGO_IBGE) VALUES (?, ?, ?)");
    for (const auto& u : kUfs) {
      // Bind returns the statement, so the calls chain. Each Run uses whatever the three
      // parameters hold at that moment.
      s.Bind(1, u.uf).Bind(2, u.nome).Bind(3, u.ibge);
      s.Run();
    }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_MAT.NATUREZA_OPERACAO\" (CODIGO_NATUREZA_OPERACAO, NOME) "
               "VALUES (?, ?)");
    // Group is the outer loop, so all 1xxx codes are inserted first, then 2xxx, then 3xxx. Within
    // each group, the order follows kCfopBase.
    for (int group = 1; group <= 3; ++group)
      for (const auto& [base, nome] : kCfopBase) {
        if (!CfopExists(group, base)) continue;
        // The code is group × 1000 + base. For example, group 2 with base 102 gives 2102, and
        // group 3 with base 949 gives 3949. All three groups share the same name text.
        s.Bind(1, group * 1000 + base).Bind(2, nome);
        s.Run();
      }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_FIS.SITUACAO_TRIBUTARIA\" (CODIGO_SITUACAO_TRIBUTARIA, "
               "DESCRICAO) VALUES (?, ?)");
    // This is a Cartesian product with the origin as the outer loop: all eleven CSTs for origin
    // "0" come first, then origin "1", and so on.
    for (const auto& [origem, nome_origem] : kOrigens)
      for (const auto& [code, desc] : kCstIcms) {
        // The code is the origin followed by the CST. For example, "1" + "10" gives "110",
        // described as "Estrangeira - Importação direta - Tributada e com cobrança do ICMS por
        // substituição tributária".
        s.Bind(1, std::string(origem) + code).Bind(2, std::string(nome_origem) + " - " + desc);
        s.Run();
      }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_FIS.SITUACAO_TRIBUTARIA_IPI\" (CODIGO_SITUACAO_IPI, "
               "DESCRICAO, OPERACAO) VALUES (?, ?, ?)");
    for (const auto& c : kCstIpi) {
      // The operacao field is bound as text ("E" or "S") beside the code and description.
      s.Bind(1, c.code).Bind(2, c.descricao).Bind(3, c.operacao);
      s.Run();
    }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS\" "
               "(CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO) VALUES (?, ?, ?)");
    for (const auto& c : kCstPisCofins) {
      // This uses the same binding pattern as the IPI table, applied here to the 34 PIS/COFINS
      // codes.
      s.Bind(1, c.code).Bind(2, c.descricao).Bind(3, c.operacao);
      s.Run();
    }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_FIS.BASE_CREDITO_PIS_COFINS\" (CODIGO_CREDITO, DESCRICAO) "
               "VALUES (?, ?)");
    for (const auto& [code, desc] : kBaseCredito) {
      // The code is bound as an integer, unlike the text codes of the situation tables.
      s.Bind(1, code).Bind(2, desc);
      s.Run();
    }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_FIS.TIPO_CREDITO_PIS_COFINS\" (CODIGO_CREDITO, DESCRICAO) "
               "VALUES (?, ?)");
    // The variable g runs from 0 to 2 and indexes kTipoCreditoGrupo. Ten items per group give 30
    // rows.
    for (int g = 0; g < 3; ++g)
      for (const auto& [item, desc] : kTipoCreditoItem) {
        // The code is (g + 1) × 100 + item. For example, g = 1 with item 8 gives 208, described as
        // "Crédito vinculado à receita não tributada no mercado interno - Importação".
        s.Bind(1, (g + 1) * 100 + item).Bind(2, std::string(kTipoCreditoGrupo[g]) + " - " + desc);
        s.Run();
      }
  }
  {
    Stmt s(db, "INSERT INTO \"KOVRA_FIS.CLASSIFICACAO_FISCAL\" (ID_CLASSIFICACAO_FISCAL, "
               "CODIGO_NCM, DESCRICAO) VALUES (?, ?, ?)");
    // The id counter starts at 0 and is pre-incremented, so the classifications get IDs 1 to N in
    // the order Ncms() returns them.
    int id = 0;
    // Each element supplies codigo and descricao. The ID is not taken from the data; it is
    // generated here.
    for (const auto& n : Ncms()) {
      s.Bind(1, ++id).Bind(2, n.codigo).Bind(3, n.descricao);
      s.Run();
    }
  }
}

}  // namespace hostdb
