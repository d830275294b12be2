#pragma once
// Pages of the widgets gallery. Each page file registers itself with a
// static Registration; main shows the pages as tabs in `order`.
//
//   namespace {
//   QWidget* MakePage(QWidget* parent) { ... }
//   const gallery::Registration reg(20, "Vertical grid", &MakePage);
//   }
#include <QString>
#include <QWidget>
#include <vector>

namespace gallery {

using PageFactory = QWidget* (*)(QWidget* parent);

struct Page {
  int order;
  QString title;
  PageFactory make;
};

std::vector<Page>& Pages();

struct Registration {
  Registration(int order, const char* title, PageFactory make) {
    Pages().push_back({order, QString::fromUtf8(title), make});
  }
};

}  // namespace gallery
