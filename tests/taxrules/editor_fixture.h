#pragma once
// The library attached to a fresh demo database (LibraryFixture) and the
// rule editor window shown on it, as the host opens it.
#include <memory>

#include "support/library_fixture.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace testhost {

class EditorFixture : public LibraryFixture {
 protected:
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
