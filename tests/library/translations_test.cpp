// The library in Spanish and English: the translators' catalogues agree with
// each other, and no window, hint, grid header or message of a session in
// language 2 or 3 still shows the Portuguese it was written in. Fiscal
// names and codes, and words that are the same in the language, are kept by
// the allow-lists below.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"
#include "errors/U_Erro.h"
#include "errors/driver_messages.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/script/script_runner.h"
#include "support/library_fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Names of taxes, codes and registers that no language translates.
const QRegularExpression kFiscal(
    QStringLiteral("\\b(ICMS|IPI|PIS|COFINS|PISCOFINS|CFOP|CST|NCM|CNPJ|UF|ST|DIFAL|CSV|ID|OK|MVA|DIF|MI|EX|NT|PASEP)\\b"));

// Portuguese texts that are written the same in Spanish.
const std::set<QString> kSameInSpanish = {
    "Aviso", "Cancelar", "Cancela", "Empresa", "Empresa:", "Documento", "Imprime", "Visualizar",
    "Período:", "Total:", "Modifica", "Iniciado por", "Iniciado", "Desmarcar Todos", "Localizar",
    "Localiza", "Minúsculas", "Registro anterior", "Próximo registro", "Último registro", "Copiar",
    "Cobertura", "Valor Total", "Cód. Fabricante", "Base Cálculo", "Base Crédito", "Valor Crédito",
    "Registro", "Original", "Documento de Entrada", "Ítem", "Calcular", "Entradas de", "a",
    "UF Destino", "Nota", "Entrada", "Exportar CSV", "Cálculo cancelado.", "Anterior", "Campos",
    "Registro Existente", "Código", "Nota Fiscal...", "Explicar", "Inicial", "Final",
    "ST Interna", "Base de Crédito", "Tipo de Crédito", "Crédito Presumido", "Forma Cálculo",
    "ST Formato", "Número inválido.", "Menos específica", "Distribuidor", "Fabricante",
    "Operador Logístico", "Importador", "Consumidor", "Consumidor Final", "Simples Nacional",
    "dd/mm/aaaa", "Serie", "UF Destino diferente", "NCM diferente", "Registro %1 de %2", "Modifica registro", "Total:%1",
    "Página", "Página anterior", "Última página", "1 página", "%1 páginas", "de", "de %1", "Imprimir", "Filtro:"};
// ... and in English.
const std::set<QString> kSameInEnglish = {"Original", "Item", "Item...", "Total:", "Total:%1",
                                          "Simples Nacional"};

// Whether a catalogue entry, equal to its Portuguese, may stay so in
// `language`: fiscal names, codes, numbers and punctuation only, or a text
// written the same in that language.
bool MayStay(QString text, int language) {
  text.remove(QLatin1Char('&'));
  const auto& same = language == ui::kSpanish ? kSameInSpanish : kSameInEnglish;
  if (same.count(text.trimmed()) != 0) return true;
  text.remove(kFiscal);
  return !text.contains(QRegularExpression(QStringLiteral("[[:alpha:]]{2,}")));
}

// Whether a shown text, equal to the Portuguese session's, is no missing
// translation: the lines the catalogue does not translate on purpose (its
// entry is the same text) or that hold only fiscal names and codes. Compared
// line by line, so that a hint translated but for one line is caught.
bool ShownMayStay(const QString& shown, const QString& portuguese, int language) {
  const QStringList lines = shown.split(QLatin1Char('\n'));
  const QStringList source = portuguese.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size() && i < source.size(); ++i) {
    if (lines[i] != source[i] || lines[i].trimmed().isEmpty()) continue;
    QString bare = lines[i];
    bare.remove(kFiscal);
    if (!bare.contains(QRegularExpression(QStringLiteral("[[:alpha:]]{2,}")))) continue;
    if (!ui::HasTranslation(lines[i], language)) return false;
  }
  return true;
}

// ---- the catalogues ---------------------------------------------------------

struct Entry {
  QString context, source, translation;
};

std::vector<Entry> ReadTs(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  std::vector<Entry> entries;
  QXmlStreamReader xml(&file);
  QString context;
  Entry entry;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    else if (xml.name() == QLatin1String("source")) entry = {context, xml.readElementText(), {}};
    else if (xml.name() == QLatin1String("translation")) {
      const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
      entry.translation = unfinished ? QString() : xml.readElementText();
      entries.push_back(entry);
    }
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return entries;
}

std::set<QString> Placeholders(const QString& text) {
  std::set<QString> found;
  auto it = QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text);
  while (it.hasNext()) found.insert(it.next().captured());
  return found;
}

TEST(Catalogues, EveryEntryIsTranslatedWithItsPlaceholders) {
  const std::vector<Entry> es = ReadTs(QStringLiteral(TRANSLATIONS_DIR "/impostos_entrada_es.ts"));
  const std::vector<Entry> en = ReadTs(QStringLiteral(TRANSLATIONS_DIR "/impostos_entrada_en.ts"));
  ASSERT_GT(es.size(), 300u);
  ASSERT_EQ(es.size(), en.size()) << "both languages translate the same texts";
  for (std::size_t i = 0; i < es.size(); ++i) {
    EXPECT_EQ(es[i].source, en[i].source) << "entry " << i;
    for (const auto& [entry, language] : {std::pair{es[i], ui::kSpanish}, std::pair{en[i], ui::kEnglish}}) {
      SCOPED_TRACE(entry.source.toStdString() + " (language " + std::to_string(language) + ")");
      EXPECT_FALSE(entry.translation.trimmed().isEmpty()) << "untranslated";
      // A translation may leave out a part (a Portuguese article), never invent one.
      const std::set<QString> used = Placeholders(entry.translation), given = Placeholders(entry.source);
      EXPECT_TRUE(std::includes(given.begin(), given.end(), used.begin(), used.end()));
      if (entry.translation == entry.source) {
        EXPECT_TRUE(MayStay(entry.source, language)) << "still Portuguese";
      }
    }
  }
}

// The compiled catalogue answers as the files say: exact texts, patterns with
// their arguments translated, line by line, values apart from texts.
TEST(Catalogues, LookUpTextsPatternsAndLines) {
  struct Case {
    const char* portuguese;
    int language;
    const char* expected;
  };
  const Case cases[] = {
      {"&Localiza", ui::kEnglish, "&Find"},
      {"É necessário selecionar a \"Categoria\" como destino.", ui::kEnglish,
       "\"Category\" must be selected as the destination."},
      {"Categoria não encontrada.", ui::kSpanish, "Categoría no encontrada."},
      {"É obrigatório informar o campo \"Alíquota\"", ui::kEnglish, "The field \"Rate\" is required"},
      {"É obrigatório informar o campo \"Alíquota\"", ui::kSpanish, "Es obligatorio informar el campo \"Alícuota\""},
      {"A regra de ICMS possui 05 documentos relacionados.\n\nDeseja revisar o impacto dessas alterações "
       "e definir as ações desejadas?",
       ui::kEnglish,
       "The ICMS rule has 05 related documents.\n\nDo you want to review the impact of these changes and "
       "choose what to do?"},
      {"A regra gravada no item (16) não corresponde mais ao item: UF Origem diferente; fora da vigência. "
       "Hoje se aplica a regra 20.",
       ui::kEnglish,
       "The rule stored on the item (16) no longer matches the item: different origin UF; out of its validity. "
       "Today rule 20 applies."},
      // The data layer's and the drivers' messages, a name or code they quote kept.
      {"O campo 'ALIQUOTA' deve ser informado.", ui::kSpanish, "El campo 'ALIQUOTA' debe ser informado."},
      {"Tipos de dados incompatíveis.", ui::kEnglish, "Inconsistent data types."},
      {"O registro não foi gravado: a alteração atingiu 0 registros em vez de 1. Ele pode ter sido alterado "
       "ou excluído por outro usuário.",
       ui::kEnglish,
       "The record was not saved: the change reached 0 records instead of 1. It may have been changed or "
       "deleted by another user."},
      // The editor's offer for items outside their rule's validity.
      {"Existem 03 itens de Notas Fiscais de Entrada gravados com uma regra de IPI cuja vigência não abrange "
       "a data de entrada deles.\n\nDeseja reprocessá-los agora pela regra vigente nessa data?",
       ui::kSpanish,
       "Existen 03 ítems de Notas Fiscales de Entrada grabados con una regla de IPI cuya vigencia no abarca su "
       "fecha de entrada.\n\n¿Desea reprocesarlos ahora con la regla vigente en esa fecha?"},
      {"Existem 03 itens de Notas Fiscais de Entrada gravados com uma regra de PIS/COFINS cuja vigência não "
       "abrange a data de entrada deles.\n\nDeseja reprocessá-los agora pela regra vigente nessa data?",
       ui::kEnglish,
       "There are 03 incoming invoice items saved with a PIS/COFINS rule whose validity does not cover their "
       "entry date.\n\nDo you want to reprocess them now under the rule in force on that date?"},
      // Printing and the coverage report's reprocessing.
      {"Relatório gravado em /tmp/regras_icms.pdf (3 páginas).", ui::kEnglish,
       "Report saved to /tmp/regras_icms.pdf (3 pages)."},
      {"12 regras exportadas para regras_ipi.csv.", ui::kSpanish, "12 reglas exportadas a regras_ipi.csv."},
      {"Deseja reprocessar os 05 itens de 02 notas fiscais de entrada aplicando as regras que se aplicam hoje?"
       "\n\nO período contábil 03/2026 está fechado. Seus 01 itens não serão reprocessados.",
       ui::kEnglish,
       "Do you want to reprocess the 05 items of 02 incoming invoices under the rules that apply today?\n\n"
       "The accounting period 03/2026 is closed. Its 01 items will not be reprocessed."},
      // The coverage chart's legend is painted, not a grid value.
      {"Sem regra", ui::kEnglish, "No rule"},
      {"Ambígua", ui::kSpanish, "Ambigua"},
      // A printed list's order: the names in the pattern's argument one by one.
      {"padrão (Categoria, UF Origem, Texto que ninguém traduziu)", ui::kEnglish,
       "default (Category, Origin UF, Texto que ninguém traduziu)"},
      {"Texto que ninguém traduziu", ui::kEnglish, "Texto que ninguém traduziu"},
      {"&Localiza", ui::kPortuguese, "&Localiza"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::Tr(QString::fromUtf8(c.portuguese), c.language).toStdString(), c.expected) << c.portuguese;
  }
  EXPECT_TRUE(ui::HasTranslation(QStringLiteral("Registro 3 de 7"), ui::kSpanish));
  // A driver's message as the error window gets it: the detail it quotes
  // stays, a code no table knows is named in every language.
  const struct {
    const char* raw;
    int language;
    const char* expected;
  } driver[] = {
      {"ORA-01400: cannot insert NULL into (\"KOVRA_FIS\".\"PARAMETRO_IMP_ENT_IPI\".\"ALIQUOTA\")", ui::kEnglish,
       "Required field not entered (\"KOVRA_FIS\".\"PARAMETRO_IMP_ENT_IPI\".\"ALIQUOTA\")."},
      {"ORA-01843: not a valid month", ui::kSpanish, "Mes inválido en la fecha informada."},
      {"ORA-24381: error(s) in array DML", ui::kEnglish,
       "The database refused the operation (ORA-24381). Use \"Copy technical details\" to see the details."},
  };
  for (const auto& d : driver) {
    EXPECT_EQ(ui::Tr(QString::fromStdString(MensagemDoBanco(d.raw)), d.language).toStdString(), d.expected) << d.raw;
  }
  ui::SetCatalogueLanguage(ui::kEnglish);
  EXPECT_EQ(ui::TrValue(QStringLiteral("Base Dupla (Por Dentro)")), "Double Base (Inside)");
  EXPECT_EQ(ui::TrValue(QStringLiteral("NCM diferente; fora da vigência")), "Different NCM; out of its validity");
  EXPECT_EQ(ui::TrValue(QStringLiteral("Compra para Revenda")), "Compra para Revenda") << "user data stays";
  ui::SetCatalogueLanguage(ui::kPortuguese);
  EXPECT_FALSE(ui::HasTranslation(QStringLiteral("Distribuidor"), ui::kEnglish))
      << "a grid value is no window text";
}

// Numbers: decimal comma in Portuguese and Spanish, point in English (where
// the comma groups thousands), shown and typed alike.
TEST(Catalogues, NumbersAreWrittenAndReadInTheLanguagesWay) {
  const struct {
    int language;
    const char* brazilian;
    const char* shown;
    const char* typed;
    const char* parsed;
  } cases[] = {
      {ui::kPortuguese, "1.234,56", "1.234,56", "1.234,56", "1234.56"},
      {ui::kSpanish, "1.234,56", "1.234,56", "10,5", "10.5"},
      {ui::kEnglish, "1.234,56", "1,234.56", "1,234.56", "1234.56"},
      {ui::kEnglish, "-0,50", "-0.50", "8.5", "8.5"},
  };
  for (const auto& c : cases) {
    ui::SetCatalogueLanguage(c.language);
    EXPECT_EQ(ui::LocalNumber(QString::fromUtf8(c.brazilian)).toStdString(), c.shown) << c.language;
    EXPECT_EQ(ui::NumberForParsing(QString::fromUtf8(c.typed)).toStdString(), c.parsed) << c.language;
  }
  ui::SetCatalogueLanguage(ui::kPortuguese);
}

// ---- the windows, through scripted sessions -----------------------------------

struct Shown {
  std::vector<std::pair<std::string, QString>> texts;  // "path kind" -> text, in order
  std::vector<QString> messages;                       // message boxes and error windows
};

// A transcript's quoted text as shown: \n, \" and \\ undone.
QString Unquoted(const QString& quoted) {
  QString out;
  for (qsizetype i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == QLatin1Char('\\') && i + 1 < quoted.size()) {
      ++i;
      out += quoted[i] == QLatin1Char('n') ? QChar('\n') : quoted[i];
    } else {
      out += quoted[i];
    }
  }
  return out;
}

Shown RunSession(const fs::path& script, int language, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string db = (work / "demo.db").string();
  const auto init = testsupport::RunProgram(ERP_DB, {"init", db}, work);
  EXPECT_EQ(init.status, 0) << init.err;
  std::vector<std::string> args = {"--db", db, "--language", std::to_string(language), "--script",
                                   script.string()};
  testsupport::ProgramOptions options;
  options.env = {"QT_QPA_PLATFORM=offscreen"};
  // Screenshots of the script land in its own folder.
  const std::string folder = work.string();
  options.in_child = [folder] {
    if (chdir(folder.c_str()) != 0) _exit(126);
  };
  const auto outcome = testsupport::RunProgram(ERP_HOST, args, work, options);
  EXPECT_EQ(outcome.status, 0) << script << " in language " << language << ":\n" << outcome.out << outcome.err;
  static const QRegularExpression text(QStringLiteral("^(\\S+ (?:title|hint|caption|placeholder|tab|band|header|item)) \"(.*)\"$"));
  static const QRegularExpression message(QStringLiteral("^(?:message \\w+|error-window) \"(.*)\""));
  Shown shown;
  for (const QString& line : QString::fromStdString(outcome.out).split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("> "))) continue;
    if (auto m = text.match(line); m.hasMatch()) shown.texts.emplace_back(m.captured(1).toStdString(), Unquoted(m.captured(2)));
    else if (auto n = message.match(line); n.hasMatch()) shown.messages.push_back(Unquoted(n.captured(1)));
  }
  return shown;
}

class Sessions : public ::testing::TestWithParam<const char*> {};

TEST_P(Sessions, ShowNoPortugueseInSpanishOrEnglish) {
  const fs::path script = fs::path(SCENARIOS_DIR) / (std::string(GetParam()) + ".script");
  const fs::path work = fs::temp_directory_path() / ("ie_translations_" + std::to_string(::getpid()));
  const Shown portuguese = RunSession(script, ui::kPortuguese, work / "pt");
  ASSERT_FALSE(portuguese.texts.empty() && portuguese.messages.empty()) << "the session shows nothing";
  std::map<std::string, QString> source(portuguese.texts.begin(), portuguese.texts.end());
  for (int language : {ui::kSpanish, ui::kEnglish}) {
    SCOPED_TRACE("language " + std::to_string(language));
    const Shown shown = RunSession(script, language, work / std::to_string(language));
    EXPECT_EQ(shown.texts.size(), portuguese.texts.size()) << "the same widgets in every language";
    for (const auto& [key, text] : shown.texts) {
      const auto it = source.find(key);
      if (it == source.end()) continue;
      EXPECT_TRUE(ShownMayStay(text, it->second, language)) << key << " still shows \"" << text.toStdString() << "\"";
    }
    ASSERT_EQ(shown.messages.size(), portuguese.messages.size()) << "the same messages in every language";
    for (std::size_t i = 0; i < shown.messages.size(); ++i) {
      EXPECT_TRUE(ShownMayStay(shown.messages[i], portuguese.messages[i], language))
          << "message still \"" << shown.messages[i].toStdString() << "\"";
    }
  }
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, Sessions,
                         ::testing::Values("en_impact_reprocess", "en_copy_rules_conflict",
                                           "en_explain_posted_item", "en_coverage_report",
                                           "en_saving_new_rule"));

// ---- the windows no session opens from the editor -------------------------------

class OtherWindows : public testhost::LibraryFixture {};

TEST_F(OtherWindows, ErrorAndAccountingWindowsFollowTheLanguage) {
  auto walk = [&](int language) {
    SetLanguage(language);
    std::map<std::string, QString> texts;
    for (QWidget* w : {static_cast<QWidget*>(new TF_Erro), static_cast<QWidget*>(new TF_ProcessarContabilizacaoInconsistencia)}) {
      for (const QString& line : ui::script::ShownTexts(w)) {
        const qsizetype quote = line.indexOf(QLatin1Char('"'));
        texts[line.left(quote).toStdString()] = Unquoted(line.mid(quote + 1, line.size() - quote - 2));
      }
      delete w;
    }
    return texts;
  };
  const auto portuguese = walk(ui::kPortuguese);
  ASSERT_GT(portuguese.size(), 5u);
  for (int language : {ui::kSpanish, ui::kEnglish}) {
    SCOPED_TRACE("language " + std::to_string(language));
    const auto shown = walk(language);
    EXPECT_EQ(shown.size(), portuguese.size());
    for (const auto& [key, text] : shown) {
      EXPECT_TRUE(ShownMayStay(text, portuguese.at(key), language)) << key << text.toStdString();
    }
  }
  SetLanguage(ui::kPortuguese);
}

}  // namespace
