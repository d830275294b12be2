/*
 * Supplies Portuguese and Spanish wording for a fixed set of Qt's built-in strings through a
 * QTranslator subclass that searches a constant table by context and source text. UseQtTexts
 * removes and deletes any instance it installed before, then installs a new one only for language
 * 1 or 2. Any other value leaves none installed, so Qt shows its English source text. Without a
 * QCoreApplication it does nothing.
 */
#include "platform/ui/qt_texts.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstring>

namespace ui {
namespace {

// context is the Qt class context; source must match Qt's English text exactly, mnemonic ampersand
// included.
struct Text {
  const char* context;
  const char* source;
  const char* portuguese;
  const char* spanish;
};

// The source texts as Qt 6 writes them, with their mnemonics.
constexpr Text kTexts[] = {
    {"QLineEdit", "&Undo", "&Desfazer", "&Deshacer"},
    {"QLineEdit", "&Redo", "&Refazer", "&Rehacer"},
    {"QLineEdit", "Cu&t", "Recor&tar", "Cor&tar"},
    {"QLineEdit", "&Copy", "&Copiar", "&Copiar"},
    {"QLineEdit", "&Paste", "Co&lar", "&Pegar"},
    {"QLineEdit", "Delete", "Excluir", "Eliminar"},
    {"QLineEdit", "Select All", "Selecionar tudo", "Seleccionar todo"},
    {"QWidgetTextControl", "&Undo", "&Desfazer", "&Deshacer"},
    {"QWidgetTextControl", "&Redo", "&Refazer", "&Rehacer"},
    {"QWidgetTextControl", "Cu&t", "Recor&tar", "Cor&tar"},
    {"QWidgetTextControl", "&Copy", "&Copiar", "&Copiar"},
    {"QWidgetTextControl", "Copy &Link Location", "Copiar &endereço do link", "Copiar &dirección del enlace"},
    {"QWidgetTextControl", "&Paste", "Co&lar", "&Pegar"},
    {"QWidgetTextControl", "Delete", "Excluir", "Eliminar"},
    {"QWidgetTextControl", "Select All", "Selecionar tudo", "Seleccionar todo"},
    {"QAbstractSpinBox", "&Select All", "&Selecionar tudo", "&Seleccionar todo"},
    {"QAbstractSpinBox", "&Step up", "&Aumentar", "&Aumentar"},
    {"QAbstractSpinBox", "Step &down", "&Diminuir", "&Disminuir"},
    {"QUnicodeControlCharacterMenu", "Insert Unicode control character", "Inserir caractere de controle Unicode", "Insertar carácter de control Unicode"},
    {"QPlatformTheme", "OK", "OK", "Aceptar"},
    {"QPlatformTheme", "Save", "Salvar", "Guardar"},
    {"QPlatformTheme", "Save All", "Salvar todos", "Guardar todo"},
    {"QPlatformTheme", "Open", "Abrir", "Abrir"},
    {"QPlatformTheme", "&Yes", "&Sim", "&Sí"},
    {"QPlatformTheme", "Yes to &All", "Sim para &todos", "Sí a &todo"},
    {"QPlatformTheme", "&No", "&Não", "&No"},
    {"QPlatformTheme", "N&o to All", "Nã&o para todos", "N&o a todo"},
    {"QPlatformTheme", "Abort", "Abortar", "Abortar"},
    {"QPlatformTheme", "Retry", "Tentar novamente", "Reintentar"},
    {"QPlatformTheme", "Ignore", "Ignorar", "Ignorar"},
    {"QPlatformTheme", "Close", "Fechar", "Cerrar"},
    {"QPlatformTheme", "Cancel", "Cancelar", "Cancelar"},
    {"QPlatformTheme", "Discard", "Descartar", "Descartar"},
    {"QPlatformTheme", "Don't Save", "Não salvar", "No guardar"},
    {"QPlatformTheme", "Close without Saving", "Fechar sem salvar", "Cerrar sin guardar"},
    {"QPlatformTheme", "Help", "Ajuda", "Ayuda"},
    {"QPlatformTheme", "Apply", "Aplicar", "Aplicar"},
    {"QPlatformTheme", "Reset", "Redefinir", "Restablecer"},
    {"QPlatformTheme", "Restore Defaults", "Restaurar padrões", "Restaurar valores predeterminados"},
};

class Texts : public QTranslator {
 public:
  explicit Texts(bool spanish) : spanish_(spanish) {}
  // Reports non-empty because its texts come from the table rather than from a loaded file.
  bool isEmpty() const override { return false; }
  // Linear scan with an exact byte comparison; disambiguation and plural count are ignored. An
  // empty QString means no translation, so Qt keeps its source text.
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (context == nullptr || source == nullptr) return {};
    for (const Text& t : kTexts)
      if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, source) == 0)
        return QString::fromUtf8(spanish_ ? t.spanish : t.portuguese);
    return {};
  }

 private:
  bool spanish_;
};

// Owned here; created and deleted only by UseQtTexts.
Texts* g_installed = nullptr;

}  // namespace

void UseQtTexts(int language) {
  // With no application object, the earlier installation, if any, is left as it is.
  if (QCoreApplication::instance() == nullptr) return;
  if (g_installed != nullptr) {
    // Removed before deletion so the application never keeps a pointer to a deleted translator.
    QCoreApplication::removeTranslator(g_installed);
    delete g_installed;
    g_installed = nullptr;
  }
  // English is Qt's own source language.
  if (language == 1 || language == 2) {
    // Language 2 selects the Spanish column, language 1 the Portuguese one.
    g_installed = new Texts(language == 2);
    QCoreApplication::installTranslator(g_installed);
  }
}

}  // namespace ui
