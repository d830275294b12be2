// Widgets gallery: one tab per widget of the platform, over sample data.
//   widgets-gallery                    shows the window
//   widgets-gallery --screenshot DIR   writes one PNG per page and exits
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>

#include "gallery.h"

namespace gallery {
// The function-local static is built on its first call. Registrations running in other files'
// static initializers can therefore add pages whatever order those files are initialized in.
std::vector<Page>& Pages() {
  static std::vector<Page> pages;
  return pages;
}
}  // namespace gallery

namespace {

// Turns the title into a numbered file name. Any character that is not an ASCII letter or digit
// becomes '_', so index 0 with "Banded grid" gives "01_banded_grid.png".
QString FileName(int index, const QString& title) {
  QString slug;
  for (const QChar c : title.toLower()) slug += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
  return QStringLiteral("%1_%2.png").arg(index + 1, 2, 10, QLatin1Char('0')).arg(slug);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString shots;
  const QStringList args = QApplication::arguments();
  const auto at = args.indexOf(QStringLiteral("--screenshot"));
  if (at >= 0) {
    if (at + 1 >= args.size()) {
      std::fprintf(stderr, "widgets-gallery: --screenshot needs a folder\n");
      return 2;
    }
    shots = args[at + 1];
    if (!QDir().mkpath(shots)) {
      std::fprintf(stderr, "widgets-gallery: cannot create folder '%s'\n", qPrintable(shots));
      return 2;
    }
  }

  // Sorts a copy, so the shared registry keeps its order. stable_sort leaves pages with equal
  // order values in the order they registered.
  auto pages = gallery::Pages();
  std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  QTabWidget window;
  window.setObjectName(QStringLiteral("gallery"));
  window.setWindowTitle(QStringLiteral("Widgets gallery"));
  for (const auto& p : pages) window.addTab(p.make(&window), p.title);
  window.resize(1180, 560);

  if (shots.isEmpty()) {
    window.show();
    return QApplication::exec();
  }
  // In screenshot mode, processEvents lets pending layout and painting finish before each grab.
  // Each written path is printed, and the first failed write ends the program with code 1.
  window.show();
  QApplication::processEvents();
  for (int i = 0; i < window.count(); ++i) {
    window.setCurrentIndex(i);
    QApplication::processEvents();
    const QString file = QDir(shots).filePath(FileName(i, window.tabText(i)));
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "widgets-gallery: cannot write '%s'\n", qPrintable(file));
      return 1;
    }
    std::printf("%s\n", qPrintable(file));
  }
  return 0;
}
