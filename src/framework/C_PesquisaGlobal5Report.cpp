/*
 * Extends the word-search lookup for lists. The caller fills parametrosPesquisa, and Open prepares
 * that statement and picks the active-flag column: the named one, or "ATIVO" when the SQL mentions
 * it. Open shows the active/inactive and multiple-selection panels as needed and runs the dialog
 * modally. ExtraConditions turns the two check boxes into a filter on the active column.
 * QueryAfterOpen records that column's index, which RowInactive and the row delegate use to paint
 * inactive rows red, and limits the visible columns. With multiple selection, the SEL column is
 * drawn as a check box and edited in the query's cached log, and Chosen returns every marked row.
 */
#include "framework/C_PesquisaGlobal5Report.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "framework/lookup_result.h"
#include "platform/db/errors.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

constinit TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Any visible column past the tenth is hidden after each open.
constexpr int kMaxDataColumns = 10;
constexpr const char* kSelField = "SEL";

// Example: integer 1, real 1.0 and text "1" count as set. Null, 2, 0 and the text "1.0" count as
// unset.
bool IsOne(const db::Variant& v) {
  if (const auto* i = v.integer()) return *i == 1;
  if (const auto* d = v.real()) return *d == 1.0;
  if (const auto* t = v.text()) return *t == "1";
  return false;
}

// Inactive rows in red, the current row in white on dark blue, SEL as a
// check box.
class RowDelegate : public QStyledItemDelegate {
 public:
  explicit RowDelegate(TF_PesquisaGlobal5Report* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* model = dialog_->DBGrid1->Model();
    // The model's current row, not the view's selection, decides the highlight. State_Selected is
    // cleared so the style does not paint its own selection over these colours.
    const bool current = index.row() == model->CurrentRow();
    QColor text = dialog_->RowInactive(index.row()) ? QColor(Qt::red) : QColor(Qt::black);
    if (current) {
      text = Qt::white;
      option->backgroundBrush = TF_PesquisaGlobal5Report::SelectedRowColor();
    }
    option->state &= ~QStyle::State_Selected;
    option->palette.setColor(QPalette::Text, text);
    if (dialog_->parametrosPesquisa.utilizaMultiplasSelecao &&
        db::SameName(model->FieldName(index.column()).toStdString(), kSelField)) {
      option->features |= QStyleOptionViewItem::HasCheckIndicator;
      // The displayed text decides the check state: "1" is checked and anything else unchecked.
      // The text is cleared so only the indicator is drawn.
      option->checkState = option->text == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked;
      option->text.clear();
    }
  }

 private:
  TF_PesquisaGlobal5Report* dialog_;
};

QPushButton* PanelButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // With autoDefault off, these buttons never become the dialog's default button and never take
  // Enter.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5Report"),
                       {framework::OperatorsIniciadoFirst(), /*hide_rowid=*/true,
                        /*confirm_single_row=*/true, /*table_alias=*/"T"}) {
  const QColor face = palette().color(QPalette::Window);
  pnlAtivo = new widgets::Panel(this, QStringLiteral("pnlAtivo"), face);
  auto* ativo = new QHBoxLayout(pnlAtivo);
  ativo->setContentsMargins(8, 2, 8, 2);
  chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
  chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
  chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
  chkInativos->setObjectName(QStringLiteral("chkInativos"));
  ativo->addWidget(chkAtivos);
  ativo->addWidget(chkInativos);
  ativo->addStretch(1);

  pnlMultiplasSelecao = new widgets::Panel(this, QStringLiteral("pnlMultiplasSelecao"), face);
  auto* multi = new QHBoxLayout(pnlMultiplasSelecao);
  multi->setContentsMargins(8, 2, 8, 2);
  b_SelecionarTodos = PanelButton(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"));
  b_DesmarcarTodos = PanelButton(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"));
  b_InverterSelecao = PanelButton(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"));
  multi->addWidget(b_SelecionarTodos);
  multi->addWidget(b_DesmarcarTodos);
  multi->addWidget(b_InverterSelecao);
  multi->addStretch(1);

  // Under the search panel, above the grid.
  ClientLayout()->insertWidget(2, pnlAtivo);
  ClientLayout()->insertWidget(3, pnlMultiplasSelecao);
  pnlAtivo->setVisible(false);
  pnlMultiplasSelecao->setVisible(false);

  DBGrid1->setItemDelegate(new RowDelegate(this));
  // Marks live only in the lookup: posts stay in the query's local log.
  Query.SetCachedUpdates(true);

  ui::Connect(b_SelecionarTodos, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
  ui::Connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
  ui::Connect(b_InverterSelecao, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
  ui::Connect(chkAtivos, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5Report::chkAtivosClick);
  ui::Connect(chkInativos, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5Report::chkInativosClick);
  ResetParametros();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
  bool ok = false;
  // ok is captured by reference, so the cleanup sees RunModal's result. If anything throws before
  // that point, ok is still false and the parameters are reset.
  framework::LookupEnd end([&] {
    in_lookup_ = false;
    Finish();
    active_column_.clear();
    active_field_ = -1;
    if (!ok) ResetParametros();
  });
  const TParametrosPesquisa& p = parametrosPesquisa;
  result_field_ = static_cast<int>(p.ResultField.AsInteger());
  std::string active = p.nomeCampoAtivo;
  // Example: with nomeCampoAtivo empty, "select codigo, nome, ativo from cliente" contains "ATIVO"
  // once upper-cased, so "ATIVO" is used. The test is a substring match, so "INATIVO" also
  // triggers it, and the column check below then requires a column named ATIVO.
  if (active.empty() && QString::fromStdString(p.Sql).toUpper().contains(QStringLiteral("ATIVO"))) {
    active = "ATIVO";
  }
  Prepare(p.Sql, static_cast<int>(p.DefaultField.AsInteger()), static_cast<int>(p.DefaultOperator.AsInteger()),
          p.Style, {});
  framework::CheckResultField(Query, result_field_);
  if (!active.empty()) framework::QuotedField(Query, active);  // names a column of the statement
  if (p.utilizaMultiplasSelecao) framework::QuotedField(Query, kSelField);
  active_column_ = active;
  // Runs after active_column_ is set, so active_field_ and the column limit are computed for this
  // statement.
  QueryAfterOpen();

  pnlAtivo->setVisible(!active_column_.empty());
  // The filter starts at active rows only. With active column ATIVO, the first search filters on
  // the quoted ATIVO column followed by " = 1".
  chkAtivos->setChecked(true);
  chkInativos->setChecked(false);
  pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);

  in_lookup_ = true;
  ok = RunModal();
  if (!ok) return std::nullopt;
  // Chosen runs while Query is still open; the cleanup, and so Finish, runs only after the return
  // value is built.
  return Chosen();
}

QStringList TF_PesquisaGlobal5Report::Chosen() {
  const auto text = [this] { return QString::fromStdString(Query.Fields(result_field_ - 1).AsString()); };
  // A single row is returned whatever its SEL mark, after moving to it.
  if (Query.RecordCount() == 1) {
    Query.First();
    return {text()};
  }
  if (!parametrosPesquisa.utilizaMultiplasSelecao) {
    // Without multiple selection the current row's value is returned. An empty result gives an
    // empty list, not nullopt.
    if (Query.IsEmpty()) return {};
    return {text()};
  }
  QStringList out;
  Query.DisableControls();
  for (Query.First(); !Query.Eof(); Query.Next()) {
    // Only rows whose SEL reads as one contribute, in query order, and the cursor is left past the
    // last row.
    if (IsOne(Query.FieldByName(kSelField).Value())) out << text();
  }
  Query.EnableControls();
  return out;
}

bool TF_PesquisaGlobal5Report::RowInactive(int row) const {
  // A closed query, no active column or an out-of-range row all draw as active.
  if (active_field_ < 0 || !Query.Active() || row < 0 || row >= Query.RecordCount()) return false;
  return !IsOne(Query.CellValue(row, active_field_));
}

std::vector<std::string> TF_PesquisaGlobal5Report::ExtraConditions() {
  if (active_column_.empty()) return {};
  const bool ativos = chkAtivos->isChecked();
  const bool inativos = chkInativos->isChecked();
  // With both boxes unchecked the warning is shown and db::Abort is thrown instead of returning a
  // condition.
  if (!ativos && !inativos) {
    ui::MessageWarning(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    throw db::Abort();
  }
  // Both checked means no condition. Ativos alone gives the quoted column with " = 1", and
  // Inativos alone gives " = 0".
  if (ativos && inativos) return {};
  return {framework::QuotedField(Query, active_column_) + (ativos ? " = 1" : " = 0")};
}

void TF_PesquisaGlobal5Report::QueryAfterOpen() {
  WordSearchDialog::QueryAfterOpen();
  const db::Field* active = active_column_.empty() ? nullptr : Query.FindField(active_column_);
  // Index -1 turns RowInactive off.
  active_field_ = active != nullptr ? active->Index() : -1;
  const int columns = DBGrid1->Model()->columnCount();
  int shown = 0;
  // Already hidden columns are not counted. Example: 13 visible columns keep the first ten and
  // hide three, so shown is 10 and the header switches to interactive widths.
  for (int c = 0; c < columns; ++c) {
    if (DBGrid1->isColumnHidden(c)) continue;
    if (shown >= kMaxDataColumns) DBGrid1->setColumnHidden(c, true);
    else ++shown;
  }
  // Up to three columns share the width; more keep their own widths.
  DBGrid1->horizontalHeader()->setSectionResizeMode(shown > 3 ? QHeaderView::Interactive
                                                              : QHeaderView::Stretch);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
  WordSearchDialog::showEvent(event);
  if (!in_lookup_) return;
  // After the show: a single row confirms and closes the dialog, which a
  // modal loop that has not started yet would miss.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Checked again because the lookup may have ended, or the dialog closed, before the queued
        // call runs.
        if (in_lookup_ && isVisible()) ui::Guard([this] { B_LocalizaClick(); });
      },
      Qt::QueuedConnection);
}

void TF_PesquisaGlobal5Report::MarkAll(const std::function<std::int64_t(std::int64_t)>& mark) {
  // There is nothing to mark on a closed or empty query.
  if (!Query.Active() || Query.IsEmpty()) return;
  // The record number is saved and restored, so the cursor returns to the user's row.
  const int current = Query.RecNo();
  Query.DisableControls();
  try {
    for (Query.First(); !Query.Eof(); Query.Next()) {
      db::Field& sel = Query.FieldByName(kSelField);
      // Example for invert: SEL 1 gives now 1, and mark returns 0. SEL null gives now 0, and mark
      // returns 1.
      const std::int64_t now = IsOne(sel.Value()) ? 1 : 0;
      Query.Edit();
      sel.SetAsInteger(mark(now));
      Query.Post();
    }
    Query.SetRecNo(current);
  } catch (...) {
    // Controls are re-enabled on the error path too, before the exception propagates.
    Query.EnableControls();
    throw;
  }
  Query.EnableControls();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
  MarkAll([](std::int64_t) { return std::int64_t{1}; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
  MarkAll([](std::int64_t) { return std::int64_t{0}; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
  MarkAll([](std::int64_t v) { return std::int64_t{1} - v; });
}

// Either box reruns the search with the new check state.
void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::DBGrid1DblClick() {
  // With multiple selection, a double-click also marks the current row before the base
  // double-click handling runs.
  if (parametrosPesquisa.utilizaMultiplasSelecao && Query.Active() && !Query.IsEmpty()) {
    Query.Edit();
    Query.FieldByName(kSelField).SetAsInteger(1);
    Query.Post();
  }
  WordSearchDialog::DBGrid1DblClick();
}
