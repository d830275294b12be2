#pragma once
// The ICMS rule current in the editor put in edit with a raised rate, its
// comparison record and new-rule record filled as the save fills them
// before the impact check runs.
#include "taxrules/U_Parametros_Imposto_Entrada.h"

namespace bench {

inline db::Query& EditIcmsRate(TF_Parametros_Imposto_Entrada& w) {
  db::Query& q = w.Dados().Regras(taxrules::Tax::ICMS);
  db::MemTable& mem = w.Dados().MemOriginal_ICMS;
  mem.Close();
  mem.Open();
  mem.Insert();
  mem.CopyFieldsFrom(q);
  mem.Post();
  q.Edit();
  q.FieldByName("ALIQUOTA").SetAsFloat(q.FieldByName("ALIQUOTA").AsFloat() + 1);
  w.PreencheRegraNova_ICMS(q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(),
                           q.FieldByName("UF_ORIGEM").AsString(),
                           q.FieldByName("UF_DESTINO").AsString(), "", "", "", "");
  return q;
}

}  // namespace bench
