#pragma once
// The library attached to a fresh demo database (LibraryFixture) and the
// rule editor window shown on it, as the host opens it; and the helpers the
// editor's own tests share: a tax's grid, query, columns and buttons, and
// plain SQL reads of what the database holds.
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/banded_grid.h"
#include "support/library_fixture.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace testhost {

class EditorFixture : public LibraryFixture {
 protected:
  explicit EditorFixture(const std::string& database = ":memory:") : LibraryFixture(database) {}
  void SetUp() override {
    LibraryFixture::SetUp();
    BeforeEditor();
    w.reset(new TF_Parametros_Imposto_Entrada());
    w->show();
  }
  void TearDown() override {
    w.reset();
    LibraryFixture::TearDown();
  }
  // Database set-up the window should already see when it opens.
  virtual void BeforeEditor() {}

  std::unique_ptr<TF_Parametros_Imposto_Entrada> w;
};

}  // namespace testhost

namespace taxrules_test {

using taxrules::Tax;

class EditorFixture : public testhost::EditorFixture {
 protected:
  explicit EditorFixture(const std::string& database = ":memory:")
      : testhost::EditorFixture(database) {}

  widgets::BandedGrid& View(Tax tax) { return *w->View(tax); }
  db::Query& Q(Tax tax) { return w->Dados().Regras(tax); }
  int Col(Tax tax, const char* field) { return View(tax).ColumnOfField(field); }
  std::string Focused(Tax tax) {
    const int c = View(tax).FocusedColumn();
    return c < 0 ? std::string() : View(tax).Column(c).field;
  }
  void ShowTab(Tax tax) { w->pgImpostos->setCurrentIndex(static_cast<int>(tax)); }
  QToolButton* Button(const char* prefix, Tax tax) {
    return w->findChild<QToolButton*>(taxrules::Named(prefix, tax));
  }
  std::string One(const std::string& sql) {
    const std::vector<std::string> rows = host.Column(sql);
    return rows.empty() ? std::string("<none>") : rows.front();
  }
  int Count(const std::string& sql) { return std::stoi(One("select count(*) " + sql)); }
};

}  // namespace taxrules_test
