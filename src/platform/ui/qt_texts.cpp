#include "platform/ui/qt_texts.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstring>

namespace ui {
namespace {

struct Text {
  const char* context;
  const char* source;
  const char* portuguese;
};

// The source texts as Qt 6 writes them, with their mnemonics.
constexpr Text kTexts[] = {
    {"QLineEdit", "&Undo", "&Desfazer"},
    {"QLineEdit", "&Redo", "&Refazer"},
    {"QLineEdit", "Cu&t", "Recor&tar"},
    {"QLineEdit", "&Copy", "&Copiar"},
    {"QLineEdit", "&Paste", "Co&lar"},
    {"QLineEdit", "Delete", "Excluir"},
    {"QLineEdit", "Select All", "Selecionar tudo"},
    {"QWidgetTextControl", "&Undo", "&Desfazer"},
    {"QWidgetTextControl", "&Redo", "&Refazer"},
    {"QWidgetTextControl", "Cu&t", "Recor&tar"},
    {"QWidgetTextControl", "&Copy", "&Copiar"},
    {"QWidgetTextControl", "Copy &Link Location", "Copiar &endereço do link"},
    {"QWidgetTextControl", "&Paste", "Co&lar"},
    {"QWidgetTextControl", "Delete", "Excluir"},
    {"QWidgetTextControl", "Select All", "Selecionar tudo"},
    {"QAbstractSpinBox", "&Select All", "&Selecionar tudo"},
    {"QAbstractSpinBox", "&Step up", "&Aumentar"},
    {"QAbstractSpinBox", "Step &down", "&Diminuir"},
    {"QUnicodeControlCharacterMenu", "Insert Unicode control character",
     "Inserir caractere de controle Unicode"},
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Salvar"},
    {"QPlatformTheme", "Save All", "Salvar todos"},
    {"QPlatformTheme", "Open", "Abrir"},
    {"QPlatformTheme", "&Yes", "&Sim"},
    {"QPlatformTheme", "Yes to &All", "Sim para &todos"},
    {"QPlatformTheme", "&No", "&Não"},
    {"QPlatformTheme", "N&o to All", "Nã&o para todos"},
    {"QPlatformTheme", "Abort", "Abortar"},
    {"QPlatformTheme", "Retry", "Tentar novamente"},
    {"QPlatformTheme", "Ignore", "Ignorar"},
    {"QPlatformTheme", "Close", "Fechar"},
    {"QPlatformTheme", "Cancel", "Cancelar"},
    {"QPlatformTheme", "Discard", "Descartar"},
    {"QPlatformTheme", "Don't Save", "Não salvar"},
    {"QPlatformTheme", "Close without Saving", "Fechar sem salvar"},
    {"QPlatformTheme", "Help", "Ajuda"},
    {"QPlatformTheme", "Apply", "Aplicar"},
    {"QPlatformTheme", "Reset", "Redefinir"},
    {"QPlatformTheme", "Restore Defaults", "Restaurar padrões"},
};

class Portuguese : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (context == nullptr || source == nullptr) return {};
    for (const Text& t : kTexts)
      if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, source) == 0)
        return QString::fromUtf8(t.portuguese);
    return {};
  }
};

Portuguese* g_installed = nullptr;

}  // namespace

void UseQtPortuguese(bool on) {
  if (QCoreApplication::instance() == nullptr) return;
  if (on && g_installed == nullptr) {
    g_installed = new Portuguese;
    QCoreApplication::installTranslator(g_installed);
  } else if (!on && g_installed != nullptr) {
    QCoreApplication::removeTranslator(g_installed);
    delete g_installed;
    g_installed = nullptr;
  }
}

}  // namespace ui
