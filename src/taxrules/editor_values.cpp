// What a rule cell takes: every value typed or picked into a rule grid is
// checked against its column's value rule (tax_table.h) before it reaches
// the rule, whatever the path; a refused value keeps the cell's editor open
// after a warning, as the other checks of the editor do.
#include <cmath>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/ui/interaction.h"
#include "platform/widgets/banded_grid.h"
#include "taxrules/U_Parametros_Imposto_Entrada.h"

using taxrules::Profile;
using taxrules::Tax;
using taxrules::ValueRule;

namespace {

// A number typed the Brazilian way ("1.234,5") or with a point ("12.5").
bool LeNumero(const QString& text, double& number) {
  QString t = text.trimmed();
  if (t.contains(QLatin1Char(','))) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  number = t.toDouble(&ok);
  return ok;
}

// The list's key for `typed`: the key itself, or the entry whose first
// shown column reads `typed` (a code or a description as the cell shows
// it). Null when the list has no such entry.
db::Variant ChaveDaLista(const widgets::GridColumn& col, const QString& typed) {
  db::Dataset* list = col.list;
  if (list == nullptr || !list->Active()) return {};
  const db::Field* key = list->FindField(col.list_key);
  if (key == nullptr) return {};
  const db::Field* shown =
      col.list_columns.empty() ? nullptr : list->FindField(col.list_columns.front().field);
  const QString wanted = typed.trimmed();
  double number = 0;
  const bool numeric = LeNumero(wanted, number) && std::isfinite(number);
  for (int r = 0, n = list->RecordCount(); r < n; ++r) {
    const db::Variant k = list->CellValue(r, key->Index());
    if (QString::fromStdString(list->CellText(r, key->Index())).compare(wanted, Qt::CaseInsensitive) == 0) return k;
    if (numeric && (k.integer() != nullptr || k.real() != nullptr) && k.AsFloat() == number) return k;
  }
  if (shown == nullptr) return {};
  for (int r = 0, n = list->RecordCount(); r < n; ++r) {
    if (QString::fromStdString(list->CellText(r, shown->Index())).compare(wanted, Qt::CaseInsensitive) == 0)
      return list->CellValue(r, key->Index());
  }
  return {};
}

}  // namespace

bool TF_Parametros_Imposto_Entrada::ValidaValor(Tax tax, int column, QString& value) {
  widgets::BandedGrid* view = View(tax);
  const widgets::GridColumn& col = view->Column(column);
  // Nothing reaches a column the state makes read-only.
  if (col.read_only) throw db::Abort();
  ValueRule rule = ValueRule::Any;
  for (const taxrules::ColumnProfile& c : Profile(tax).columns)
    if (col.field == c.field) rule = c.rule;
  if (rule == ValueRule::Any || value.trimmed().isEmpty()) return true;

  const QString campo = col.caption;
  if (rule == ValueRule::ListCode) {
    const db::Variant key = ChaveDaLista(col, value);
    if (key.IsNull()) {
      ui::MessageWarning(QString::fromUtf8("O código \"%1\" não existe na lista do campo \"%2\".")
                             .arg(value.trimmed(), campo));
      return false;
    }
    value = QString::fromStdString(key.AsString());
    return true;
  }
  double number = 0;
  // Text that is no number at all is left to the cell's own conversion.
  if (!LeNumero(value, number)) return true;
  const bool percent = rule == ValueRule::Percent;
  if (std::isfinite(number) && number >= 0 && (!percent || number <= 100)) return true;
  ui::MessageWarning(
      percent ? QString::fromUtf8("O valor do campo \"%1\" deve ser um número entre 0 e 100.").arg(campo)
              : QString::fromUtf8("O valor do campo \"%1\" deve ser um número maior ou igual a 0.").arg(campo));
  return false;
}
