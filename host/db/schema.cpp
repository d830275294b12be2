/*
 * Builds the SQLite schema that stands in for the Oracle objects the host routines use: DUAL
 * views, a sequence table, tables whose whole "SCHEMA.TABLE" name is one quoted identifier,
 * reporting views, id triggers, accounting check triggers and indexes. Schema() concatenates
 * everything into one script in dependency order. Table() turns "NAME TYPE" lines into CREATE
 * TABLE statements and adds a canonical-text check to each DATE column. CreateSchema runs the
 * script and then stamps the file with the application id and schema version. The wide item
 * table's columns live in kItem, which ItemEntradaColumns exposes.
 */
#include "host/db/schema.h"

#include <sstream>

#include "host/db/sql_util.h"

namespace hostdb {
namespace {

// Shorthand type texts for kItem. D matters beyond naming: Table recognises the word DATE after
// the first space and adds the date check to that column.
constexpr const char* N = "NUMBER";
constexpr const char* D = "DATE";

// The wide invoice item: every column the editor's item statement reads and
// its item update writes, plus the tax values the recomputation fills.
const std::vector<Column> kItem = {
    {"SEQUENCIAL_ITEM_ENTRADA", "INTEGER PRIMARY KEY"},
    {"SEQUENCIAL_NOTA_ENTRADA", "NUMBER NOT NULL"},
    {"CODIGO_ALMOXARIFADO", N},
    {"CODIGO_MATERIAL", N},
    {"UTILIZACAO", "VARCHAR2(1)"},
    {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2(6)"},
    {"QUANTIDADE", N},
    {"QUANTIDADE_CONFERIDA", N},
    {"QUANTIDADE_CONVERSAO", N},
    {"QUANTIDADE_UND", N},
    {"QUANTIDADE_CAIXA", N},
    {"QUANTIDADE_AUXILIAR", N},
    {"UNIDADE_ENTRADA", "VARCHAR2(6)"},
    {"VALOR_UNITARIO", N},
    {"VALOR_UNITARIO_ITEM", N},
    {"VALOR_TOTAL", N},
    {"VALOR_MERCADORIA", N},
    {"PERCENTUAL_DESCONTO", N},
    {"PERCENTUAL_ACRESCIMO", N},
    {"VALOR_DESCONTO", N},
    {"VALOR_ACRESCIMO", N},
    {"PERCENTUAL_DESCONTO_ITEM", N},
    {"VALOR_DESCONTO_ITEM", N},
    {"NAO_CONSIDERA_DESCONTO", N},
    {"VALOR_FRETE", N},
    {"DESPESAS_ACESSORIAS", N},
    {"APLICACAO_DIRETA", N},
    {"DETALHES", "VARCHAR2(2000)"},
    {"NOTA_REMESSA", N},
    {"NCM", "VARCHAR2(20)"},
    // ICMS
    {"ID_PARAMETRO_IMP_ENT_ICMS", N},
    {"CODIGO_NATUREZA_OPERACAO", N},
    {"CODIGO_SITUACAO_TRIBUTARIA", "VARCHAR2(3)"},
    {"SITUACAO_TRIBUTARIA_ICMS", "VARCHAR2(3)"},
    {"ICMS", N},
    {"ALIQUOTA_ICMS_NFE", N},
    {"REDUCAO_ICMS", N},
    {"BASE_CALCULO_ICMS", N},
    {"VALOR_ICMS_NFE", N},
    {"CREDITA_ICMS", N},
    {"ICMS_DIFERIDO", N},
    {"DESTACA_IPI_BASE_CALCULO_ICMS", N},
    {"LIBERADO_VALOR_ICMS_NFE", N},
    // ICMS-ST
    {"BASE_CALCULO_ICMS_ST", N},
    {"ALIQUOTA_ICMS_ST", N},
    {"ALIQUOTA_REDUCAO_ICMS_ST", N},
    {"VALOR_ICMS_ST", N},
    {"CREDITA_ICMS_ST", N},
    {"FORMATO_ICMS_ST_RETIDO", N},
    {"BASE_CALCULO_ICMS_ST_RETIDO", N},
    {"ALIQUOTA_ICMS_ST_RETIDO", N},
    {"ALIQUOTA_RED_ICMS_ST_RETIDO", N},
    {"VALOR_ICMS_ST_RETIDO", N},
    {"OPERACAO_ST_DIEF", N},
    // DIFAL
    {"ALIQUOTA_ESTADO_ORIGEM", N},
    {"ALIQUOTA_ICMS_INTERNO", N},
    {"DIFERENCIAL_ALIQUOTA", N},
    {"FORMA_CALCULO_DIFAL", "VARCHAR2(2)"},
    {"CREDITA_DIFERENCIAL_ALIQUOTA", N},
    {"LIBERA_BASE_DIF_ALIQUOTA", N},
    {"BASE_DIFERENCIAL_ALIQUOTA", N},
    {"DIFAL_BASE_ICMS_DESTINO", N},
    {"DIFAL_ALIQUOTA_ICMS_DESTINO", N},
    {"DIFAL_VALOR_ICMS_DESTINO", N},
    {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", N},
    {"DIFAL_PERCENTUAL_PARTILHA", N},
    {"DIFAL_PERCENTUAL_POBREZA", N},
    {"DIFAL_VALOR_COMBATE_POBREZA", N},
    {"DIFAL_VALOR_ICMS_INICIO", N},
    {"DIFAL_ALIQUOTA_INTERESTADUAL", N},
    // IPI
    {"ID_PARAMETRO_IMP_ENT_IPI", N},
    {"SITUACAO_TRIBUTARIA_IPI", "VARCHAR2(3)"},
    {"IPI", N},
    {"ALIQUOTA_IPI_NFE", N},
    {"BASE_CALCULO_IPI", N},
    {"VALOR_IPI", N},
    {"VALOR_IPI_NFE", N},
    {"CREDITA_IPI", N},
    {"LIBERADO_VALOR_IPI_NFE", N},
    // PIS/COFINS
    {"ID_PARAMETRO_IMP_ENT_PISCOFINS", N},
    {"CODIGO_BASE_CREDITO", N},
    {"CODIGO_TIPO_CREDITO", N},
    {"SITUACAO_TRIBUTARIA_PIS", "VARCHAR2(3)"},
    {"SITUACAO_TRIBUTARIA_COFINS", "VARCHAR2(3)"},
    {"ALIQUOTA_PIS", N},
    {"ALIQUOTA_COFINS", N},
    {"ALIQUOTA_PERCENTUAL_PIS", N},
    {"ALIQUOTA_PERCENTUAL_COFINS", N},
    {"CREDITO_PRESUMIDO_PIS_COFINS", N},
    {"BASE_CALCULO_PIS", N},
    {"BASE_CALCULO_COFINS", N},
    {"VALOR_PIS_NFE", N},
    {"VALOR_COFINS_NFE", N},
    {"CREDITA_PIS", N},
    {"CREDITA_COFINS", N},
    {"LIBERADO_VALOR_PIS_NFE", N},
    {"LIBERADO_VALOR_COFINS_NFE", N},
    // ISS and services
    {"VALOR_ISS", N},
    {"ALIQUOTA_ISS", N},
    {"BASE_CALCULO_ISS", N},
    {"LIBERADO_VALOR_ISS", N},
    {"CODIGO_TIPO_IMPOSTO", N},
    {"CODIGO_TIPO_SERVICO", N},
    // Fixed assets
    {"ID_BEM", N},
    {"DESCRICAO_BEM", "VARCHAR2(200)"},
    {"COMPLEMENTO_BEM", "VARCHAR2(200)"},
    {"ID_CATEGORIA_BEM", N},
    {"ID_MARCA_BEM", N},
    {"ID_MODELO_BEM", N},
    {"NUMERO_SERIE_BEM", "VARCHAR2(50)"},
    {"VALOR_BASE_DEPRECIACAO_BEM", N},
    {"VIDA_UTIL_BEM", N},
    {"TAXA_DEPRECIACAO_BEM", N},
    {"VALOR_DEPRECIACAO_ACUMULADA", N},
    {"CODIGO_OBJETO_CUSTO_BEM", N},
    {"ID_LOCAL_BEM", N},
    {"RESPONSAVEL_BEM", "VARCHAR2(100)"},
    {"OBSERVACAO_LOCAL_BEM", "VARCHAR2(500)"},
    {"CODIGO_BEM_INICIAL", "VARCHAR2(30)"},
    {"GERAR_CIAP_BEM", N},
    {"VALOR_BASE_CIAP_BEM", N},
    {"NUMERO_PARCELA_CIAP_BEM", N},
    {"VALOR_ORIGINAL_CIAP_BEM", N},
    {"ID_AGREGADO", N},
    {"NUMERO_PLACA_REGISTRO", "VARCHAR2(10)"},
    // Imports
    {"NUMERO_DI", "VARCHAR2(20)"},
    {"DATA_REGISTRO_DI", D},
    {"TIPO_DI", N},
    {"ID_ENTIDADE_EXPORTADOR", N},
    {"NUMERO_ACDRAW", "VARCHAR2(20)"},
    {"LOCAL_DESEMBARACO", "VARCHAR2(60)"},
    {"UF_DESEMBARACO", "VARCHAR2(2)"},
    {"DATA_DESEMBARACO", D},
    {"BASE_CALCULO_IMPORTACAO", N},
    {"DESPESAS_ADUANEIRAS", N},
    {"VALOR_IMPOSTO_IMPORTACAO", N},
    {"IOF", N},
    {"TPVIA_TRANSPORTE_INTERMEDIARIO", N},
    {"IMPORT_VALOR_ADICIONAL_RENOV", N},
    {"IMPORT_TIPO_INTERMEDIADOR", N},
    {"IMPORT_ID_ENTIDADE_INTER", N},
    // Fiscal book observations
    {"TRIBUTACAO_ALTERADA_MANUAL", N},
    {"IMPRIME_OBS_LIVROS", N},
    {"IMPRIME_OBS_ALIQUOTA_ICMS", N},
    {"IMPRIME_OBS_VALOR_ICMS", N},
    {"IMPRIME_OBS_BASE_CALCULO_ICMS", N},
    {"IMPRIME_OBS_CST_ICMS_NOTA", "VARCHAR2(3)"},
    {"IMPRIME_OBS_ALIQUOTA_REDUCAO", N},
    {"IVA_INCISO", N},
    {"IVA_CAIXA", N},
    // Social security withholding
    {"PREV_POSSUI_CONTRIBUICAO", N},
    {"PREV_BASE_CALCULO", N},
    {"PREV_ALIQUOTA", N},
    {"PREV_RETENCAO_SUBCONTRATADO", N},
    {"PREV_BASE_15_ANOS", N},
    {"PREV_BASE_20_ANOS", N},
    {"PREV_BASE_25_ANOS", N},
    {"PREV_ALIQUOTA_15_ANOS", N},
    {"PREV_ALIQUOTA_20_ANOS", N},
    {"PREV_ALIQUOTA_25_ANOS", N},
    {"PREV_RETENCAO_PRINCIPAL", N},
    {"PREV_RETENCAO_ADICIONAL", N},
    {"LIBERA_RETENCAO_PRINCIPAL", N},
    {"LIBERA_RETENCAO_ADICIONAL", N},
    {"SEQUENCIAL_NOTA_SAIDA", N},
};

// A DATE column holds NULL or text of exactly 19 characters that datetime() returns unchanged,
// i.e. "YYYY-MM-DD HH:MM:SS". A date without a time fails on length, and a number fails on typeof.
// IS is used rather than =: for unparsable text datetime() gives NULL, and "NULL = col" would be
// null, which a CHECK lets through, while "NULL IS col" is false.
std::string DateCheck(const std::string& col) {
  return " CHECK (" + col + " IS NULL OR (typeof(" + col + ")='text' AND length(" + col +
         ")=19 AND datetime(" + col + ", '+0 seconds') IS " + col + "))";
}

// CREATE TABLE from "NAME TYPE [constraints]" lines; DATE columns get the
// canonical-text check.
std::string Table(const std::string& name, const std::vector<std::string>& lines) {
  // Each entry of lines is written as given, so column types, constraints and table-level clauses
  // all pass straight through.
  std::ostringstream out;
  out << "CREATE TABLE \"" << name << "\" (\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    out << "  " << line;
    // The type is taken as the word after the first space. For "DATA_ENTRADA DATE NOT NULL", sp is
    // 12, the next four characters are DATE and character 17 is a space, so the check is appended
    // after NOT NULL. A type such as DATETIME fails the end-or-space test, and lines such as
    // "PRIMARY KEY (...)" or "FOREIGN KEY ..." never match.
    const auto sp = line.find(' ');
    if (sp != std::string::npos && line.compare(sp + 1, 4, "DATE") == 0 &&
        (line.size() == sp + 5 || line[sp + 5] == ' '))
      out << DateCheck(line.substr(0, sp));
    // A comma follows every line but the last, since SQLite rejects a trailing comma before the
    // closing parenthesis.
    out << (i + 1 < lines.size() ? ",\n" : "\n");
  }
  out << ");\n";
  return out.str();
}

// SEQUENCIAL_ITEM_ENTRADA is INTEGER PRIMARY KEY, so it is the rowid alias. The foreign key goes
// last because table constraints must follow the column definitions. SQLite enforces it only on
// connections that enable foreign keys.
std::string ItemTable() {
  std::vector<std::string> lines;
  for (const auto& c : kItem) lines.push_back(std::string(c.name) + " " + c.type);
  lines.push_back(
      "FOREIGN KEY (SEQUENCIAL_NOTA_ENTRADA) REFERENCES \"KOVRA_MAT.NOTA_ENTRADA\" "
      "(SEQUENCIAL_NOTA_ENTRADA)");
  return Table("KOVRA_MAT.ITEM_ENTRADA", lines);
}

// The audit columns shared by rule and invoice tables; both dates get the date check through
// Table.
const std::vector<std::string> kAudit = {"USUARIO_CRIACAO VARCHAR2(30)", "DATA_CRIACAO DATE",
                                         "USUARIO_ALTERACAO VARCHAR2(30)",
                                         "DATA_ALTERACAO DATE"};

// Takes the lines by value and appends to them, so the audit columns always come after the table's
// own columns.
std::vector<std::string> WithAudit(std::vector<std::string> lines) {
  lines.insert(lines.end(), kAudit.begin(), kAudit.end());
  return lines;
}

// Ids typed into the grids arrive empty: the row takes the next value of the
// tax's sequence, the same counter NEXTVAL draws from.
std::string IdTrigger(const std::string& table, const std::string& col, const std::string& seq) {
  // AFTER INSERT, because the row must already exist to be updated by rowid. WHEN NEW.col IS NULL
  // means an explicit id is kept and the sequence is not advanced. Example: with last_value 5 and
  // increment_by 1, an insert with a null id moves the sequence to 6 and sets the row's id to 6.
  return "CREATE TRIGGER \"" + table + ".TG_ID\" AFTER INSERT ON \"" + table +
         "\" WHEN NEW." + col +
         " IS NULL BEGIN\n"
         "  UPDATE ORA_SEQUENCES SET last_value = last_value + increment_by WHERE name = '" +
         seq + "';\n  UPDATE \"" + table + "\" SET " + col +
         " = (SELECT last_value FROM ORA_SEQUENCES WHERE name = '" + seq +
         "') WHERE rowid = NEW.rowid;\nEND;\n";
}

// The statement order matters: tables come before the views, triggers and indexes that name them,
// and the sequence rows are inserted before the triggers that update them.
std::string Schema() {
  std::string s;
  // Oracle emulation
  s += "CREATE VIEW DUAL AS SELECT 'X' AS DUMMY;\n";
  // Both the bare and the schema-qualified DUAL resolve to a single row, so "SELECT ... FROM DUAL"
  // works either way.
  s += "CREATE VIEW \"KOVRA.DUAL\" AS SELECT 'X' AS DUMMY;\n";
  // One row per sequence name. The id triggers add increment_by to last_value and read the new
  // value back, so the stored value is the last id handed out.
  s += "CREATE TABLE ORA_SEQUENCES (name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, "
       "increment_by INTEGER NOT NULL DEFAULT 1);\n";

  // kovra: configuration, session, host rights and role
  s += Table("KOVRA.CONFIG_KOVRA", {"ID_CONFIG NUMBER NOT NULL PRIMARY KEY",
                                     "INICIO_IMPOSTO_ENTRADA_AUTO DATE"});
  // NAME carries no key, so the table itself allows several rows for one name.
  s += Table("KOVRA.KOVRA_SESSION",
             {"NAME VARCHAR2(100) NOT NULL", "C_VALUE VARCHAR2(4000)", "N_VALUE NUMBER"});
  // One row of refusal flags per user; each flag defaults to 0.
  s += Table("KOVRA.USUARIO_DIREITO",
             {"USUARIO VARCHAR2(30) NOT NULL PRIMARY KEY", "NO_INSERT NUMBER DEFAULT 0",
              "NO_UPDATE NUMBER DEFAULT 0", "NO_DELETE NUMBER DEFAULT 0"});
  // Each role's salt and SHA-256 password hash are stored as text of at most 64 characters.
  s += Table("KOVRA.PAPEL_BANCO", {"PAPEL VARCHAR2(30) NOT NULL PRIMARY KEY",
                                    "SALT VARCHAR2(64) NOT NULL",
                                    "SENHA_SHA256 VARCHAR2(64) NOT NULL"});

  // kovra_fis
  s += Table("KOVRA_FIS.EMPRESA",
             {"CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY", "RAZAO_SOCIAL VARCHAR2(100) NOT NULL",
              "NOME_FANTASIA VARCHAR2(60)", "CNPJ VARCHAR2(19)", "UF VARCHAR2(2)",
              "CIDADE VARCHAR2(60)", "NATUREZA_ESTABELECIMENTO NUMBER",
              "ENQUADRAMENTO_ESTABELECIMENTO NUMBER"});
  // A log table with no key; one document may have several inconsistency rows.
  s += Table("KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO",
             {"CODIGO_EMPRESA NUMBER", "DATA DATE", "CHAVE NUMBER", "ESPECIE VARCHAR2(10)",
              "DOCUMENTO VARCHAR2(30)", "DESCRICAO_ERRO VARCHAR2(4000)"});
  // A period is identified by company, year and month, and its SITUACAO is limited to 'A' or 'F'.
  s += Table("KOVRA_FIS.PERIODO_CONTABIL",
             {"CODIGO_EMPRESA NUMBER NOT NULL", "ANO NUMBER NOT NULL", "MES NUMBER NOT NULL",
              "SITUACAO VARCHAR2(1) NOT NULL CHECK (SITUACAO IN ('A','F'))",
              "USUARIO_FECHAMENTO VARCHAR2(30)", "DATA_FECHAMENTO DATE",
              "PRIMARY KEY (CODIGO_EMPRESA, ANO, MES)"});
  // NCM classifications; ID_CLASSIFICACAO_FISCAL is the value the rule and material tables hold
  // and the rule choice compares.
  s += Table("KOVRA_FIS.CLASSIFICACAO_FISCAL",
             {"ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL PRIMARY KEY",
              "CODIGO_NCM VARCHAR2(20) NOT NULL", "DESCRICAO VARCHAR2(500)"});
  // ICMS tax situation codes, keyed by the same 3-character code the item and the ICMS rule store.
  s += Table("KOVRA_FIS.SITUACAO_TRIBUTARIA",
             {"CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3) NOT NULL PRIMARY KEY",
              "DESCRICAO VARCHAR2(200)"});
  // The IPI and PIS/COFINS situation tables mark each code as entry ('E') or exit ('S') through
  // OPERACAO.
  s += Table("KOVRA_FIS.SITUACAO_TRIBUTARIA_IPI",
             {"CODIGO_SITUACAO_IPI VARCHAR2(3) NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR2(200)",
              "OPERACAO VARCHAR2(1) NOT NULL CHECK (OPERACAO IN ('E','S'))"});
  s += Table("KOVRA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
             {"CODIGO_SITUACAO_PIS_COFINS VARCHAR2(3) NOT NULL PRIMARY KEY",
              "DESCRICAO VARCHAR2(200)",
              "OPERACAO VARCHAR2(1) NOT NULL CHECK (OPERACAO IN ('E','S'))"});
  // The PIS/COFINS credit base and credit type codes that the PIS/COFINS rule and the item both
  // store.
  s += Table("KOVRA_FIS.BASE_CREDITO_PIS_COFINS",
             {"CODIGO_CREDITO NUMBER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR2(300)"});
  s += Table("KOVRA_FIS.TIPO_CREDITO_PIS_COFINS",
             {"CODIGO_CREDITO NUMBER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR2(300)"});
  // The ID is UNIQUE rather than the primary key, so a row can be inserted with a null id and
  // filled by IdTrigger; SQLite's UNIQUE allows several NULLs. The key columns are the ones
  // ChoiceSql matches, and a null or 0 optional key leaves the rule open.
  s += Table("KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS",
             WithAudit({"ID_PARAMETRO_IMP_ENT_ICMS NUMBER UNIQUE",
                        "SEQUENCIAL_CATEGORIA_ENTRADA NUMBER NOT NULL",
                        "UF_ORIGEM VARCHAR2(2) NOT NULL", "UF_DESTINO VARCHAR2(2) NOT NULL",
                        "NATUREZA_ESTABELECIMENTO NUMBER", "ENQUADRAMENTO_ESTABELECIMENTO NUMBER",
                        "ID_CLASSIFICACAO_FISCAL NUMBER", "DATA_INICIAL DATE", "DATA_FINAL DATE",
                        "CODIGO_NATUREZA_OPERACAO NUMBER", "CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3)",
                        "ALIQUOTA NUMBER", "ALIQUOTA_REDUCAO NUMBER",
                        "FORMATO_ICMS_ST_RETIDO NUMBER", "PERC_ST_INTERNO NUMBER",
                        "PERC_ST_MVA NUMBER", "PERC_ST_REDUCAO NUMBER",
                        "ALIQUOTA_DIFERIMENTO NUMBER", "ALIQUOTA_ORIGEM NUMBER DEFAULT 0",
                        "ALIQUOTA_ICMS_INTERNO NUMBER DEFAULT 0", "ALIQUOTA_DIFERENCIAL NUMBER",
                        "DIFAL_FORMA_CALCULO VARCHAR2(2) DEFAULT 'U'", "CREDITA_ICMS NUMBER",
                        "CREDITA_ICMS_ST NUMBER", "CREDITA_DIFERENCIAL_ALIQUOTA NUMBER"}));
  // The IPI rules' optional keys are the NCM and the supplier's entity; ChoiceSql matches only
  // these two besides the category.
  s += Table("KOVRA_FIS.PARAMETRO_IMP_ENT_IPI",
             WithAudit({"ID_PARAMETRO_IMP_ENT_IPI NUMBER UNIQUE",
                        "SEQUENCIAL_CATEGORIA_ENTRADA NUMBER NOT NULL",
                        "ID_CLASSIFICACAO_FISCAL NUMBER", "ID_ENTIDADE NUMBER",
                        "DATA_INICIAL DATE", "DATA_FINAL DATE",
                        "CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3)", "ALIQUOTA NUMBER",
                        "CREDITA_IPI NUMBER", "DEBITA_IPI NUMBER"}));
  // The PIS/COFINS rules' optional keys are the regime, the NCM and the entity.
  s += Table("KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS",
             WithAudit({"ID_PARAMETRO_IMP_ENT_PISCOFINS NUMBER UNIQUE",
                        "SEQUENCIAL_CATEGORIA_ENTRADA NUMBER NOT NULL",
                        "ID_CLASSIFICACAO_FISCAL NUMBER", "ID_ENTIDADE NUMBER",
                        "ENQUADRAMENTO_ESTABELECIMENTO NUMBER", "DATA_INICIAL DATE",
                        "DATA_FINAL DATE", "CODIGO_BASE_CREDITO NUMBER",
                        "CODIGO_TIPO_CREDITO NUMBER", "CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3)",
                        "ALIQUOTA_PIS NUMBER", "ALIQUOTA_COFINS NUMBER",
                        "CREDITO_PRESUMIDO NUMBER", "CREDITA_PIS NUMBER",
                        "CREDITA_COFINS NUMBER"}));

  // kovra_ven
  s += Table("KOVRA_VEN.ENTIDADE",
             {"ID_ENTIDADE NUMBER NOT NULL PRIMARY KEY", "NOME VARCHAR2(100) NOT NULL",
              "CNPJ_CPF VARCHAR2(19)", "ATIVO NUMBER DEFAULT 1"});
  // Products and their compositions are keyed by material code; a composition's key pairs the
  // product with each component once.
  s += Table("KOVRA_VEN.PRODUTO",
             {"CODIGO_MATERIAL NUMBER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR2(120)",
              "DESCRICAO_FATURAMENTO VARCHAR2(120)", "DESCRICAO_EXPORTACAO VARCHAR2(120)",
              "ID_CLASSIFICACAO_FISCAL NUMBER"});
  s += Table("KOVRA_VEN.PRODUTO_COMPOSICAO",
             {"CODIGO_MATERIAL NUMBER NOT NULL", "CODIGO_MATERIAL_COMPONENTE NUMBER NOT NULL",
              "QUANTIDADE NUMBER", "PRIMARY KEY (CODIGO_MATERIAL, CODIGO_MATERIAL_COMPONENTE)"});

  // kovra_mat
  s += Table("KOVRA_MAT.ESTADO", {"UF VARCHAR2(2) NOT NULL PRIMARY KEY",
                                   "NOME VARCHAR2(40) NOT NULL", "CODIGO_IBGE NUMBER"});
  // Operation natures, keyed by the code the ICMS rule and the item carry.
  s += Table("KOVRA_MAT.NATUREZA_OPERACAO",
             {"CODIGO_NATUREZA_OPERACAO NUMBER NOT NULL PRIMARY KEY", "NOME VARCHAR2(300)"});
  // Entry categories; SEQUENCIAL_CATEGORIA_ENTRADA is the required key of every rule choice.
  s += Table("KOVRA_MAT.CATEGORIA_NOTA_ENTRADA",
             {"SEQUENCIAL_CATEGORIA_ENTRADA NUMBER NOT NULL PRIMARY KEY",
              "DESCRICAO VARCHAR2(40) NOT NULL", "DEVOLUCAO NUMBER DEFAULT 0",
              "ATIVA NUMBER DEFAULT 1", "UTILIZA_PERMISSAO_USUARIO NUMBER DEFAULT 0"});
  // The users allowed in a category, one row per category and user.
  s += Table("KOVRA_MAT.CATEGORIA_ENTRADA_USUARIO",
             {"SEQUENCIAL_CATEGORIA_ENTRADA NUMBER NOT NULL", "USUARIO VARCHAR2(30) NOT NULL",
              "PRIMARY KEY (SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO)"});
  // Each supplier has at most one entity through the UNIQUE constraint; its UF and entity feed
  // ItemChoiceKey.
  s += Table("KOVRA_MAT.FORNECEDOR",
             {"CODIGO_FORNECEDOR NUMBER NOT NULL PRIMARY KEY", "ID_ENTIDADE NUMBER UNIQUE",
              "RAZAO_SOCIAL VARCHAR2(100) NOT NULL", "NOME_FANTASIA VARCHAR2(60)",
              "CGC VARCHAR2(19)", "UF VARCHAR2(2)", "CIDADE VARCHAR2(60)"});
  // The material's ID_CLASSIFICACAO_FISCAL is the NCM the rule choice uses; CODIGO_MATERIAL is the
  // rowid alias.
  s += Table("KOVRA_MAT.MATERIAL",
             {"CODIGO_MATERIAL INTEGER PRIMARY KEY", "NOME VARCHAR2(120) NOT NULL",
              "CODIGO_UNIDADE_MEDIDA VARCHAR2(6)", "ID_CLASSIFICACAO_FISCAL NUMBER",
              "ATIVO NUMBER DEFAULT 1"});
  // Supplier part numbers per material; the three-column key allows several codes for one material
  // and supplier pair.
  s += Table("KOVRA_MAT.MATERIAL_FORNECEDOR",
             {"CODIGO_MATERIAL NUMBER NOT NULL", "CODIGO_FORNECEDOR NUMBER NOT NULL",
              "CODIGO_MATERIAL_FORNECEDOR VARCHAR2(30) NOT NULL",
              "PRIMARY KEY (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"});
  // Warehouses, each optionally tied to a company.
  s += Table("KOVRA_MAT.ALMOXARIFADO",
             {"CODIGO_ALMOXARIFADO NUMBER NOT NULL PRIMARY KEY", "NOME VARCHAR2(60) NOT NULL",
              "CODIGO_EMPRESA NUMBER"});
  // DATA_ENTRADA is NOT NULL and date-checked; ItemChoiceKey takes date() of it as the day of the
  // rule choice. The invoice's company and supplier give the item's states, nature, regime and
  // entity.
  s += Table("KOVRA_MAT.NOTA_ENTRADA",
             WithAudit({"SEQUENCIAL_NOTA_ENTRADA INTEGER PRIMARY KEY",
                        "CODIGO_EMPRESA NUMBER NOT NULL", "NOTA_ENTRADA NUMBER NOT NULL",
                        "SERIE VARCHAR2(3)", "ESPECIE VARCHAR2(10)",
                        "SEQUENCIAL_CATEGORIA_ENTRADA NUMBER NOT NULL",
                        "CODIGO_FORNECEDOR NUMBER NOT NULL", "DATA_EMISSAO DATE",
                        "DATA_ENTRADA DATE NOT NULL", "CHAVE_NFE VARCHAR2(44)",
                        "VALOR_PRODUTOS NUMBER", "VALOR_FRETE NUMBER", "DESCONTO_NOTA NUMBER",
                        "VALOR_ICMS NUMBER", "VALOR_ICMS_ST NUMBER", "VALOR_IPI NUMBER",
                        "VALOR_PIS NUMBER", "VALOR_COFINS NUMBER", "VALOR_TOTAL_NOTA NUMBER"}));
  // Created after NOTA_ENTRADA, which its foreign key references.
  s += ItemTable();
  // At most one cost allocation row per invoice, since the invoice id is the primary key.
  s += Table("KOVRA_MAT.NOTA_ENTRADA_CUSTO",
             {"SEQUENCIAL_NOTA_ENTRADA NUMBER NOT NULL PRIMARY KEY",
              "CODIGO_CONTA_CONTABIL VARCHAR2(30)", "CODIGO_OBJETO_CUSTO NUMBER",
              "VALOR NUMBER"});
  // TIPO, when set, is limited to 'E' or 'F' by the check.
  s += Table("KOVRA_MAT.BOLETIM_RETORNO",
             {"SEQUENCIAL_BOLETIM NUMBER NOT NULL PRIMARY KEY",
              "SEQUENCIAL_NOTA_ENTRADA NUMBER NOT NULL", "CODIGO_MATERIAL NUMBER NOT NULL",
              "TIPO VARCHAR2(1) CHECK (TIPO IN ('E','F'))"});

  // Views
  s += "CREATE VIEW \"KOVRA_VEN.V_ENTIDADE\" AS SELECT ID_ENTIDADE, NOME, CNPJ_CPF "
       "FROM \"KOVRA_VEN.ENTIDADE\" WHERE ATIVO = 1;\n";
  // Exempt and other values by the last two digits of the CSTs.
  s += "CREATE VIEW \"KOVRA_FIS.V_NOTA_ENTRADA_ICMS\" AS SELECT I.SEQUENCIAL_NOTA_ENTRADA, "
       "I.SEQUENCIAL_ITEM_ENTRADA,\n"
       " CASE WHEN substr(I.CODIGO_SITUACAO_TRIBUTARIA,2,2) IN ('30','40','41') "
       "THEN IFNULL(I.VALOR_TOTAL,0) ELSE 0 END AS VALOR_ICMS_ISENTAS,\n"
       " CASE WHEN substr(I.CODIGO_SITUACAO_TRIBUTARIA,2,2) IN ('50','51','60','90') "
       "THEN IFNULL(I.VALOR_TOTAL,0) WHEN substr(I.CODIGO_SITUACAO_TRIBUTARIA,2,2) IN ('20','70') "
       "THEN max(IFNULL(I.VALOR_TOTAL,0)-IFNULL(I.BASE_CALCULO_ICMS,0),0) ELSE 0 END "
       "AS VALOR_ICMS_OUTRAS,\n"
       " CASE WHEN I.SITUACAO_TRIBUTARIA_IPI IN ('01','02','03','04') "
       "THEN IFNULL(I.VALOR_TOTAL,0) ELSE 0 END AS VALOR_IPI_ISENTAS,\n"
       " CASE WHEN I.SITUACAO_TRIBUTARIA_IPI IN ('05','49') "
       "THEN IFNULL(I.VALOR_TOTAL,0) ELSE 0 END AS VALOR_IPI_OUTRAS\n"
       "FROM \"KOVRA_MAT.ITEM_ENTRADA\" I;\n";
  // Credit bases split by what revenue the purchase is tied to
  // (MI = taxed home market, NT = untaxed home market, EX = export).
  auto share = [](const std::string& kind) {
    // Weights the base by the second digit of the PIS CST, and only for CSTs whose first digit is
    // 5 or 6. Example: CST 53 gives MI 0.5, NT 0.5 and EX 0, so a base of 100 splits 50.00 and
    // 50.00. CST 56 gives a third to each, so 33.33 three times after rounding. The COFINS bases
    // use the same PIS CST.
    const char* cst = "substr(I.SITUACAO_TRIBUTARIA_PIS,2,1)";
    const char* fam = "substr(I.SITUACAO_TRIBUTARIA_PIS,1,1) IN ('5','6')";
    std::string w;
    if (kind == "MI") w = "CASE " + std::string(cst) + " WHEN '0' THEN 1.0 WHEN '3' THEN 0.5 WHEN '4' THEN 0.5 WHEN '6' THEN 1.0/3 ELSE 0 END";
    if (kind == "NT") w = "CASE " + std::string(cst) + " WHEN '1' THEN 1.0 WHEN '3' THEN 0.5 WHEN '5' THEN 0.5 WHEN '6' THEN 1.0/3 ELSE 0 END";
    if (kind == "EX") w = "CASE " + std::string(cst) + " WHEN '2' THEN 1.0 WHEN '4' THEN 0.5 WHEN '5' THEN 0.5 WHEN '6' THEN 1.0/3 ELSE 0 END";
    return "CASE WHEN " + std::string(fam) + " THEN round(%BASE% * (" + w + "), 2) ELSE 0 END";
  };
  // Replaces only the first "%BASE%"; share always produces exactly one.
  auto sub = [](std::string t, const std::string& base) {
    const auto p = t.find("%BASE%");
    t.replace(p, 6, base);
    return t;
  };
  const std::string bp = "IFNULL(I.BASE_CALCULO_PIS,0)", bc = "IFNULL(I.BASE_CALCULO_COFINS,0)";
  // The full credit base and credit value count only for PIS CSTs starting with 5 or 6; any other
  // item gives 0 in every column.
  const std::string cred = "CASE WHEN substr(I.SITUACAO_TRIBUTARIA_PIS,1,1) IN ('5','6') ";
  s += "CREATE VIEW \"KOVRA_FIS.V_NOTA_ENTRADA_PIS_COFINS\" AS SELECT I.SEQUENCIAL_NOTA_ENTRADA, "
       "I.SEQUENCIAL_ITEM_ENTRADA,\n " +
       sub(share("MI"), bp) + " AS BASE_PIS_MI,\n " + sub(share("NT"), bp) + " AS BASE_PIS_NT,\n " +
       sub(share("EX"), bp) + " AS BASE_PIS_EX,\n " + cred + "THEN " + bp +
       " ELSE 0 END AS BASE_CREDITO_PIS,\n " + cred + "THEN IFNULL(I.VALOR_PIS_NFE,0) ELSE 0 END "
       "AS VALOR_CREDITO_PIS,\n " +
       sub(share("MI"), bc) + " AS BASE_COFINS_MI,\n " + sub(share("NT"), bc) +
       " AS BASE_COFINS_NT,\n " + sub(share("EX"), bc) + " AS BASE_COFINS_EX,\n " + cred + "THEN " +
       bc + " ELSE 0 END AS BASE_CREDITO_COFINS,\n " + cred +
       "THEN IFNULL(I.VALOR_COFINS_NFE,0) ELSE 0 END AS VALOR_CREDITO_COFINS\n"
       "FROM \"KOVRA_MAT.ITEM_ENTRADA\" I;\n";
  // Service classification of the EFD-Reinf (table 06), by CODIGO_TIPO_SERVICO.
  s += "CREATE VIEW \"KOVRA_FIS.V_REINF_CLASSIFICACAO_SERVICOS\" "
       "(CODIGO_TIPO_SERVICO, DESCRICAO) AS VALUES\n"
       " (100000001, 'Limpeza, conservação ou zeladoria'),\n"
       " (100000002, 'Vigilância ou segurança patrimonial'),\n"
       " (100000003, 'Construção civil'),\n"
       " (100000004, 'Serviços de natureza rural'),\n"
       " (100000005, 'Digitação'),\n"
       " (100000006, 'Preparação de dados para processamento'),\n"
       " (100000007, 'Acabamento'),\n"
       " (100000008, 'Embalagem'),\n"
       " (100000009, 'Acondicionamento'),\n"
       " (100000010, 'Cobrança'),\n"
       " (100000011, 'Coleta ou reciclagem de lixo ou de resíduos'),\n"
       " (100000012, 'Copa'),\n"
       " (100000013, 'Hotelaria'),\n"
       " (100000014, 'Corte ou ligação de serviços públicos'),\n"
       " (100000015, 'Distribuição'),\n"
       " (100000016, 'Treinamento e ensino'),\n"
       " (100000017, 'Entrega de contas e de documentos'),\n"
       " (100000018, 'Ligação de medidores'),\n"
       " (100000019, 'Leitura de medidores'),\n"
       " (100000020, 'Manutenção de instalações, de máquinas ou de equipamentos'),\n"
       " (100000021, 'Montagem'),\n"
       " (100000022, 'Operação de máquinas, de equipamentos e de veículos'),\n"
       " (100000023, 'Operação de pedágio ou de terminal de transporte'),\n"
       " (100000024, 'Operação de transporte de passageiros'),\n"
       " (100000025, 'Portaria, recepção ou ascensorista'),\n"
       " (100000026, 'Recepção, triagem ou movimentação de materiais'),\n"
       " (100000027, 'Promoção de vendas ou de eventos'),\n"
       " (100000028, 'Secretaria e expediente'),\n"
       " (100000029, 'Saúde'),\n"
       " (100000030, 'Telefonia ou telemarketing'),\n"
       " (100000031, 'Trabalho temporário na forma da Lei nº 6.019, de janeiro de 1974');\n";

  // Sequences
  s += "INSERT INTO ORA_SEQUENCES (name, last_value) VALUES ('" + std::string(kSeqIcms) +
       "', 0), ('" + kSeqIpi + "', 0), ('" + kSeqPisCofins +
       "', 0), ('KOVRA_MAT.SQ_NOTA_ENTRADA', 0), ('KOVRA_MAT.SQ_ITEM_ENTRADA', 0);\n";
  // The sequences each start at 0 (inserted just above), so the first id a trigger draws is 1.
  s += IdTrigger("KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS", kSeqIcms);
  s += IdTrigger("KOVRA_FIS.PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_IPI", kSeqIpi);
  s += IdTrigger("KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", "ID_PARAMETRO_IMP_ENT_PISCOFINS",
                 kSeqPisCofins);

  // On-line accounting: posted items and invoices of a closed period are
  // refused by the host routine (it records the inconsistency first).
  const char* check = "\"KOVRA_FIS.PKG_CTB_ONLINE.VERIFICA_NOTA_ENTRADA\"";
  // Runs before every item update, including the rule copies of the posting, with the invoice the
  // row belonged to before the change; an error raised by the routine aborts the statement.
  s += std::string("CREATE TRIGGER \"KOVRA_MAT.ITEM_ENTRADA.TG_CTB_UPD\" BEFORE UPDATE ON "
                   "\"KOVRA_MAT.ITEM_ENTRADA\" BEGIN SELECT ") +
       check + "(OLD.SEQUENCIAL_NOTA_ENTRADA); END;\n";
  // The same check guards deleting an item, using the deleted row's invoice.
  s += std::string("CREATE TRIGGER \"KOVRA_MAT.ITEM_ENTRADA.TG_CTB_DEL\" BEFORE DELETE ON "
                   "\"KOVRA_MAT.ITEM_ENTRADA\" BEGIN SELECT ") +
       check + "(OLD.SEQUENCIAL_NOTA_ENTRADA); END;\n";
  // Invoice updates pass through the same check, with the invoice's own id.
  s += std::string("CREATE TRIGGER \"KOVRA_MAT.NOTA_ENTRADA.TG_CTB_UPD\" BEFORE UPDATE ON "
                   "\"KOVRA_MAT.NOTA_ENTRADA\" BEGIN SELECT ") +
       check + "(OLD.SEQUENCIAL_NOTA_ENTRADA); END;\n";

  // Indexes for the impact, overlap and cost searches. The item indexes by
  // rule carry the material too, so counting a rule's items (joined to the
  // material for its NCM) never reads the wide item rows; the rule key
  // indexes carry the period and the id, so walking the rules of a broad
  // key for the period test never reads the rule rows. The item index by
  // invoice carries what the coverage report reads of an item, so reading a
  // company's items walks it alone (on the server an index-only scan).
  s += "CREATE INDEX \"KOVRA_MAT.IX_ITEM_ENTRADA_ICMS\" ON \"KOVRA_MAT.ITEM_ENTRADA\" "
       "(ID_PARAMETRO_IMP_ENT_ICMS, CODIGO_MATERIAL);\n"
       "CREATE INDEX \"KOVRA_MAT.IX_ITEM_ENTRADA_IPI\" ON \"KOVRA_MAT.ITEM_ENTRADA\" "
       "(ID_PARAMETRO_IMP_ENT_IPI, CODIGO_MATERIAL);\n"
       "CREATE INDEX \"KOVRA_MAT.IX_ITEM_ENTRADA_PISCOFINS\" ON \"KOVRA_MAT.ITEM_ENTRADA\" "
       "(ID_PARAMETRO_IMP_ENT_PISCOFINS, CODIGO_MATERIAL);\n"
       // An invoice's items with their material and rules: the coverage
       // report reads a company's items from here without their wide rows.
       "CREATE INDEX \"KOVRA_MAT.IX_ITEM_ENTRADA_NOTA\" ON \"KOVRA_MAT.ITEM_ENTRADA\" "
       "(SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, ID_PARAMETRO_IMP_ENT_ICMS, "
       "ID_PARAMETRO_IMP_ENT_IPI, ID_PARAMETRO_IMP_ENT_PISCOFINS);\n"
       "CREATE INDEX \"KOVRA_MAT.IX_ITEM_ENTRADA_MATERIAL\" ON \"KOVRA_MAT.ITEM_ENTRADA\" "
       "(CODIGO_MATERIAL);\n"
       "CREATE INDEX \"KOVRA_MAT.IX_NOTA_ENTRADA_DATA\" ON \"KOVRA_MAT.NOTA_ENTRADA\" "
       "(DATA_ENTRADA);\n"
       "CREATE INDEX \"KOVRA_FIS.IX_PARAMETRO_IMP_ENT_ICMS_CHAVE\" ON "
       "\"KOVRA_FIS.PARAMETRO_IMP_ENT_ICMS\" (SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, "
       "UF_DESTINO, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, "
       "ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, DATA_FINAL, ID_PARAMETRO_IMP_ENT_ICMS);\n"
       "CREATE INDEX \"KOVRA_FIS.IX_PARAMETRO_IMP_ENT_IPI_CHAVE\" ON "
       "\"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" (SEQUENCIAL_CATEGORIA_ENTRADA, ID_ENTIDADE, "
       "ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, DATA_FINAL, ID_PARAMETRO_IMP_ENT_IPI);\n"
       "CREATE INDEX \"KOVRA_FIS.IX_PARAMETRO_IMP_ENT_PISCOFINS_CHAVE\" ON "
       "\"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (SEQUENCIAL_CATEGORIA_ENTRADA, "
       "ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL, "
       "DATA_FINAL, ID_PARAMETRO_IMP_ENT_PISCOFINS);\n"
       "CREATE INDEX \"KOVRA_MAT.IX_FORNECEDOR_CGC\" ON \"KOVRA_MAT.FORNECEDOR\" (CGC);\n";
  // A busy IPI or PIS/COFINS category holds tens of thousands of rules: the
  // rules that nearly apply to an item share its NCM or its supplier (or
  // leave it open), and these find them without the others. The IPI key
  // index already leads with the supplier. They lead with the NCM or the
  // supplier so that a search by category alone keeps walking the key index
  // (the searches that take the first rule found take it in that order).
  s += "CREATE INDEX \"KOVRA_FIS.IX_PARAMETRO_IMP_ENT_IPI_NCM\" ON "
       "\"KOVRA_FIS.PARAMETRO_IMP_ENT_IPI\" (ID_CLASSIFICACAO_FISCAL, SEQUENCIAL_CATEGORIA_ENTRADA);\n"
       "CREATE INDEX \"KOVRA_FIS.IX_PARAMETRO_IMP_ENT_PISCOFINS_NCM\" ON "
       "\"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (ID_CLASSIFICACAO_FISCAL, SEQUENCIAL_CATEGORIA_ENTRADA);\n"
       "CREATE INDEX \"KOVRA_FIS.IX_PARAMETRO_IMP_ENT_PISCOFINS_FORNECEDOR\" ON "
       "\"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\" (ID_ENTIDADE, SEQUENCIAL_CATEGORIA_ENTRADA);\n";
  // Covering indexes: the item indexes by rule and by invoice, and the rule key indexes, carry
  // every column their searches read, so those searches walk the index alone. A query reads the
  // covering index only while it reads no other column.
  return s;
}

}  // namespace

// Returns the static vector, so the reference stays valid for the life of the program.
const std::vector<Column>& ItemEntradaColumns() { return kItem; }

// Runs the whole script and then writes the application id and the schema version into the
// database header.
void CreateSchema(sqlite3* db) {
  Exec(db, Schema());
  Exec(db, "PRAGMA application_id = " + std::to_string(kApplicationId) +
               "; PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

}  // namespace hostdb
