/*
 * Runs a word-search lookup over the statement the caller put in Query. A panel inserted under the
 * tool strip holds the search-mode radios, the text field and the search button. Open resets
 * state, requires the WordSearch parameter and runs the dialog modally. On confirmation it copies
 * every column of the current row into Results. showEvent runs the first search, but only for
 * shows started by Open, which in_lookup_ marks. Clicking a grid title rewrites the statement's
 * trailing ORDER BY and toggles descending when the same column is clicked twice.
 */
#include "framework/C_PesquisaGlobal.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <stdexcept>

#include "framework/lookup_result.h"
#include "platform/db/errors.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tool_strip.h"

// constinit makes the null value part of static initialisation, so it holds before any dynamic
// initialiser runs.
constinit TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

constexpr const char* kParam = "WordSearch";

// Index of the statement's last ORDER BY line, -1 when none.
int OrderLine(const db::SqlLines& sql) {
  // Scans from the end, so a statement with several ORDER BY lines yields the last one. Leading
  // spaces and case are ignored: "  order by NOME" at index 3 returns 3.
  for (int i = static_cast<int>(sql.Count()) - 1; i >= 0; --i) {
    if (QString::fromStdString(sql[static_cast<std::size_t>(i)]).trimmed().toUpper().startsWith(
            QStringLiteral("ORDER BY"))) {
      return i;
    }
  }
  return -1;
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : LookupDialog(parent, QStringLiteral("F_PesquisaGlobal")) {
  // The inherited locate button is hidden, and B_LocalizaClick is routed to the search anyway.
  B_Localiza->setVisible(false);

  Panel1 = new widgets::Panel(this, QStringLiteral("Panel1"), palette().color(QPalette::Window));
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(8, 4, 8, 4);
  auto* modes = new QVBoxLayout;
  modes->setSpacing(0);
  Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  auto* radios = new QHBoxLayout;
  auto radio = [&](const char* name, const QString& caption) {
    auto* r = new QRadioButton(caption, Panel1);
    r->setObjectName(QString::fromLatin1(name));
    radios->addWidget(r);
    return r;
  };
  RadioConteudo = radio("RadioConteudo", QStringLiteral("Conteúdo"));
  RadioIniciado = radio("RadioIniciado", QStringLiteral("Iniciado por"));
  RadioFinalizado = radio("RadioFinalizado", QStringLiteral("Finalizado por"));
  RadioConteudo->setChecked(true);
  modes->addWidget(Label1);
  modes->addLayout(radios);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  Word_Search->setFixedWidth(196);
  B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
  B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  B_Pesquisa->setAutoDefault(false);
  row->addLayout(modes);
  row->addWidget(Word_Search);
  row->addWidget(B_Pesquisa);
  row->addStretch(1);
  // Index 1 places the panel right after the tool strip, which is item 0 of the layout.
  ClientLayout()->insertWidget(1, Panel1);

  ui::Connect(B_Pesquisa, &QAbstractButton::clicked, this, &TF_PesquisaGlobal::B_PesquisaClick);
  ui::Connect(DBGrid1, &widgets::DBGrid::TitleClick, this, &TF_PesquisaGlobal::DBGrid1TitleClick);
}

db::Variant TF_PesquisaGlobal::Open() {
  // The closure clears in_lookup_ and closes Query. This keeps the reused instance from searching
  // on a later show or holding this lookup's result set.
  framework::LookupEnd end([this] {
    in_lookup_ = false;
    Query.Close();
  });
  Results.clear();
  Panel1->setVisible(WordSearch);
  Pesquisar1->setEnabled(WordSearch);
  Query.ParamByName(kParam);  // the caller's statement must have it
  Word_Search->clear();
  in_lookup_ = true;
  // A cancel returns a null Variant and leaves Results empty, since Results was cleared above.
  if (!RunModal()) return {};
  framework::CheckResultField(Query, ResultField);
  // Fields count from 1, so Results[0] holds field 1 and ResultField 2 reads index 1. Results ends
  // up with FieldCount entries.
  for (int i = 1; i <= Query.FieldCount(); ++i) Results.push_back(framework::CurrentValue(Query, i));
  return Results[static_cast<std::size_t>(ResultField - 1)];
}

db::Variant TF_PesquisaGlobal::GetResults(int position) const {
  // Also throws when no lookup has been confirmed since the last Open, because Results is then
  // empty.
  if (position < 1 || position > static_cast<int>(Results.size())) {
    throw std::invalid_argument("Result column " + std::to_string(position) + " was not kept (the row has " +
                                std::to_string(Results.size()) + " columns)");
  }
  return Results[static_cast<std::size_t>(position - 1)];
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
  LookupDialog::showEvent(event);
  if (!in_lookup_) return;
  ui::Guard([this] { B_PesquisaClick(); });
  if (WordSearch) {
    Word_Search->setFocus();
  } else {
    DBGrid1->setFocus();
  }
}

bool TF_PesquisaGlobal::EnterSearches() const { return Panel1->isVisible() && focusWidget() == Word_Search; }

void TF_PesquisaGlobal::B_PesquisaClick() {
  ui::HourGlass hourglass;
  const QString text = Word_Search->text().trimmed().toUpper();
  QString pattern = text;
  // Example: "  joão " becomes "JOÃO". Conteúdo gives "%JOÃO%", Iniciado por gives "JOÃO%" and
  // Finalizado por gives "%JOÃO". With the empty text of the first search, the pattern is "%%" or
  // "%".
  if (RadioConteudo->isChecked()) {
    pattern = QLatin1Char('%') + text + QLatin1Char('%');
  } else if (RadioIniciado->isChecked()) {
    pattern = text + QLatin1Char('%');
  } else {
    pattern = QLatin1Char('%') + text;
  }
  Query.Close();
  Query.ParamByName(kParam).SetString(pattern.toStdString());
  Query.Open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int /*column*/, const QString& field) {
  if (!Query.Active() || field.isEmpty()) return;
  const std::string order = "ORDER BY " + framework::QuotedField(Query, field.toStdString());
  // The lines and parameters are saved before the rewrite. run copies each saved bound value onto
  // the new parameter of the same name, so WordSearch keeps its pattern after Assign.
  const std::vector<std::string> previous = Query.SQL().Lines();
  const std::vector<db::Param> params(Query.GetParams().begin(), Query.GetParams().end());
  const auto run = [&](std::vector<std::string> lines) {
    Query.SQL().Assign(std::move(lines));
    for (db::Param& p : Query.GetParams()) {
      for (const db::Param& old : params) {
        if (db::SameName(p.name, old.name) && old.bound) p = old;
      }
    }
    Query.Open();
  };

  ui::HourGlass hourglass;
  std::vector<std::string> lines = previous;
  const int at = OrderLine(Query.SQL());
  bool descending = false;
  if (at >= 0) {
    // A last ORDER BY equal to the one this click builds means the column is already ascending.
    // Example: "ORDER BY NOME" clicked on NOME becomes "ORDER BY NOME DESC". A further click finds
    // the DESC line, which is not equal, and goes back to ascending.
    descending = QString::fromStdString(lines[static_cast<std::size_t>(at)]).trimmed() ==
                 QString::fromStdString(order);
    // Drops the ORDER BY line and every line after it.
    lines.resize(static_cast<std::size_t>(at));
  }
  lines.push_back(descending ? order + " DESC" : order);
  try {
    run(std::move(lines));
  } catch (const std::exception&) {
    ui::MessageWarning(QStringLiteral("Erro no filtro!"));
    run(previous);
    throw db::Abort();
  }
}
