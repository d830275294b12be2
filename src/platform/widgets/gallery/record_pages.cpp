// Gallery pages of the comparison widgets: the vertical record grid under
// its header bar, header bars as the windows set them, lookup combos over
// small lists, and date editors in each of their modes.
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

#include "gallery.h"
#include "platform/db/memtable.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/header_bar.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/record_grid.h"

namespace {

using widgets::HeaderBar;
using widgets::RecordGrid;

// Appends one record per inner vector and assigns value i to field i by position, then posts it. A
// shorter vector leaves its trailing fields unassigned. The cursor ends on the first record.
void Fill(db::MemTable& table, const std::vector<std::vector<db::Variant>>& rows) {
  for (const auto& values : rows) {
    table.Append();
    for (std::size_t i = 0; i < values.size(); ++i) table.Fields(static_cast<int>(i)).SetValue(values[i]);
    table.Post();
  }
  table.First();
}

// The conflict and duplicate bars on the header bar page both start from this one section list.
// The duplicate bar then changes its copy.
std::vector<HeaderBar::Section> ComparisonSections() {
  return {{"Campos", 182, 182, 182, true},
          {"Registro Origem", 201, 50, 0, true},
          {"", 26, 26, 30, true},
          {"Registro Novo", 201, 50, 0, true},
          {"", 26, 26, 30, true},
          {QString::fromUtf8("Registro que houve conflito"), 201, 50, 0, true}};
}

// ---- vertical grid ----------------------------------------------------------

class RecordGridPage : public QWidget {
 public:
  explicit RecordGridPage(QWidget* parent) : QWidget(parent) {
    // Each pair is a caption and a base field name. The pairs drive both the field definitions and
    // the grid rows, so one more pair adds three fields and one grid row.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"Código Regra", "ID_PARAMETRO_IMP_ENT_ICMS"},
        {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
        {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"},
        {"UF Origem", "UF_ORIGEM"},
        {"UF Destino", "UF_DESTINO"},
        {"NCM", "CODIGO_NCM"},
        {"Data Inicial", "DATA_INICIAL"},
        {"Data Final", "DATA_FINAL"},
        {"CST", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"Alíquota", "ALIQUOTA"},
        {"Redução", "ALIQUOTA_REDUCAO"}};
    for (const auto& [caption, field] : rows) {
      // Each base field gets a plain, a _NEW and a _LOC field, declared in that order. The field
      // index is therefore 3 × row + side, so UF_ORIGEM (row 3) owns fields 9, 10 and 11.
      for (const char* side : {"", "_NEW", "_LOC"}) {
        const std::string name = std::string(field) + side;
        const std::string f = field;
        // The type is chosen from the base name. DATA_ gives DateTime, and ALIQUOTA gives Float,
        // which also covers ALIQUOTA_REDUCAO. The two states, DESCRICAO… and CODIGO_NCM give
        // String. Anything else, such as CODIGO_SITUACAO_TRIBUTARIA, is Integer.
        const db::FieldType type = f.starts_with("DATA_")                     ? db::FieldType::DateTime
                                   : f.starts_with("ALIQUOTA")                ? db::FieldType::Float
                                   : f == "UF_ORIGEM" || f == "UF_DESTINO" ||
                                           f.starts_with("DESCRICAO") || f == "CODIGO_NCM"
                                       ? db::FieldType::String
                                       : db::FieldType::Integer;
        // Every field gets 60 as its size argument. Float fields also get the "#0.00" format, and
        // the others an empty one.
        mem_.AddFieldDef(name, type, 60, type == db::FieldType::Float ? "#0.00" : "");
      }
    }
    mem_.SetName("MemOriginal_ICMS");
    mem_.CreateDataSet();
    // day wraps a date in a Variant so that it can sit in one list with ints and strings. none is
    // a default Variant and marks a value left empty.
    const auto day = [](int y, int m, int d) { return db::Variant(db::DateTime::FromParts(y, m, d)); };
    const db::Variant none;
    // Plain, new and located side of each row, record after record.
    const std::vector<std::vector<db::Variant>> records = {
        {101, none, 101, 12, 12, 12, "Revenda", "Revenda", "Revenda", "SP", "SP", "SP", "PR", "RJ", "RJ",
         "84713012", "84713012", "84713012",
         day(2025, 1, 1), day(2026, 1, 1), day(2024, 6, 1), none, none, day(2025, 12, 31), 0, 0, 0, 18.0, 18.0,
         18.0, 0.0, 0.0, 0.0},
        {102, none, 107, 12, 12, 12, "Revenda", "Revenda", "Revenda", "MG", "MG", "MG", "SP", "SC", "SC",
         "", "", "", day(2025, 3, 1),
         day(2025, 3, 1), day(2025, 1, 1), none, none, none, 20, 20, 20, 12.0, 12.0, 7.0, 33.33, 33.33, 0.0},
    };
    // Each record holds 11 rows × 3 sides = 33 values. In the first record UF_ORIGEM reads "SP" on
    // all three sides, which is the case the draw hook below marks.
    for (const auto& values : records) {
      // Values are listed field by field in declaration order.
      mem_.Append();
      for (std::size_t i = 0; i < values.size(); ++i) mem_.Fields(static_cast<int>(i)).SetValue(values[i]);
      mem_.Post();
    }
    mem_.First();

    // The sections here keep the comparison captions but use their own widths, unlike
    // ComparisonSections.
    header_ = new HeaderBar(this, QStringLiteral("cxHeader1"));
    // Narrower than the comparison window so two records fit the page.
    header_->SetSections({{"Campos", 182, 182, 182, true},
                          {"Registro Origem", 151, 50, 0, true},
                          {"", 15, 1, 30, true},
                          {"Registro Novo", 151, 50, 0, true},
                          {"", 15, 1, 30, true},
                          {QString::fromUtf8("Registro que houve conflito"), 200, 50, 0, true}});
    // Unlike the conflict bar on the header bar page, this bar cannot be dragged.
    header_->SetAllowResizing(false);
    grid_ = new RecordGrid(this, QStringLiteral("grd_ICMS"));
    grid_->SetRowHeaderWidth(180);
    // 480 is the sum of the five cells of each row below: 150 + 15 + 150 + 15 + 150.
    grid_->SetValueWidth(480);
    grid_->SetOddRecordColor(QColor(244, 244, 244));
    std::vector<RecordGrid::Row> grid_rows;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Each grid row has five cells: plain, spacer, _NEW, spacer, _LOC. The spacers have no field.
    // Cell indices 2 and 4 are therefore the _NEW and _LOC cells that the draw hook tests.
    for (const auto& [caption, field] : rows) {
      const std::string b = field;
      grid_rows.push_back({QString::fromUtf8(caption),
                           {{b, 150, left, true}, {"", 15, left, false}, {b + "_NEW", 150, left, true},
                            {"", 15, left, false}, {b + "_LOC", 150, left, true}}});
    }
    grid_->SetRows(std::move(grid_rows));
    grid_->SetDataset(&mem_);
    // Conflict on the origin state: new and located cells of that row are
    // marked when they agree.
    grid_->SetDrawHook([this](const RecordGrid::DrawCell& c) {
      const std::string& name = c.def->field;
      // Only record 0 and cells 2 and 4 can qualify. The hook returns true only after it has
      // painted the cell itself.
      if (c.record != 0 || (c.cell != 2 && c.cell != 4)) return false;
      if (name != "UF_ORIGEM_NEW" && name != "UF_ORIGEM_LOC") return false;
      // Compares the two texts of record 0 after trimming. In the sample both are "SP", so both
      // cells get the fill and the border.
      if (grid_->Text(0, "UF_ORIGEM_NEW").trimmed() != grid_->Text(0, "UF_ORIGEM_LOC").trimmed()) return false;
      c.painter->fillRect(c.bounds, QColor(255, 179, 179));
      c.painter->setPen(Qt::black);
      c.painter->drawText(c.text_rect, Qt::AlignLeft | Qt::AlignVCenter, c.text);
      c.painter->setPen(Qt::red);
      // Shrinking the rectangle by one pixel keeps the right and bottom edges of the outline
      // inside the cell.
      c.painter->drawRect(c.bounds.adjusted(0, 0, -1, -1));
      return true;
    });

    auto* caption = new QLabel(
        QString::fromUtf8("Registro em conflito: campos à esquerda, um bloco por registro (registros ímpares em cinza)."),
        this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(header_);
    // Stretch factor 1 gives all spare height to the grid, while the label and the header keep
    // their own heights.
    layout->addWidget(grid_, 1);
  }

 private:
  db::MemTable mem_;
  HeaderBar* header_;
  RecordGrid* grid_;
};

QWidget* MakeRecordGridPage(QWidget* parent) { return new RecordGridPage(parent); }

// ---- header bar -------------------------------------------------------------

QWidget* MakeHeaderBarPage(QWidget* parent) {
  // Stacks three header bars, each under its label, with 12 pixels after each one. add captures
  // the layout and the page by reference and is used only inside this function.
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  auto add = [&](const QString& text, HeaderBar* bar) {
    layout->addWidget(new QLabel(text, page));
    layout->addWidget(bar);
    layout->addSpacing(12);
  };

  auto* conflict = new HeaderBar(page, QStringLiteral("cxHeaderConflito"));
  conflict->SetSections(ComparisonSections());
  add(QStringLiteral("Conflict mode (the spacers and value sections can be dragged):"), conflict);

  auto* duplicate = new HeaderBar(page, QStringLiteral("cxHeaderDuplicidade"));
  duplicate->SetSections(ComparisonSections());
  // Only the caption of section 1 differs from the conflict bar.
  duplicate->SetText(1, QStringLiteral("Registro Existente"));
  for (int section : {4, 5}) {
    // The minimum is lowered before the width is set to 1.
    duplicate->SetMinWidth(section, 1);
    duplicate->SetWidth(section, 1);
  }
  add(QStringLiteral("Duplicate mode (sections 4 and 5 narrowed to one pixel):"), duplicate);

  auto* impact = new HeaderBar(page, QStringLiteral("cxHeaderImpacto"));
  impact->SetSections({{"Registro", 180, 50, 0, true}, {"Original", 250, 50, 0, true},
                       {"Alterado", 250, 50, 0, true}});
  add(QStringLiteral("Impact dialog:"), impact);
  // The stretch keeps the bars at the top when the page is taller than they need.
  layout->addStretch();
  return page;
}

// ---- lookup combo -----------------------------------------------------------

class LookupComboPage : public QWidget {
 public:
  explicit LookupComboPage(QWidget* parent) : QWidget(parent) {
    categoria_.SetName("Q_Categoria");
    categoria_.AddFieldDef("DESCRICAO", db::FieldType::String, 60);
    categoria_.AddFieldDef("SEQUENCIAL_CATEGORIA_ENTRADA", db::FieldType::Integer);
    categoria_.CreateDataSet();
    // Fill assigns by position, so each row lists the description first and then the code, in
    // declaration order.
    Fill(categoria_, {{"Compra para comercialização", 12}, {"Compra para industrialização", 10},
                      {"Aquisição de ativo imobilizado", 31}, {"Material de uso e consumo", 40}});
    uf_.SetName("Q_Uf");
    uf_.AddFieldDef("UF", db::FieldType::String, 2);
    uf_.AddFieldDef("NOME", db::FieldType::String, 40);
    uf_.CreateDataSet();
    // The first state row is empty in both fields.
    Fill(uf_, {{"", ""}, {"SP", "São Paulo"}, {"RJ", "Rio de Janeiro"}, {"MG", "Minas Gerais"},
               {"PR", "Paraná"}, {"SC", "Santa Catarina"}});
    natureza_.SetName("Q_Natureza");
    natureza_.AddFieldDef("ID", db::FieldType::Integer);
    natureza_.AddFieldDef("DESCRICAO", db::FieldType::String, 40);
    natureza_.CreateDataSet();
    // Row 0 has a nullptr description, which is the entry that key value 0 selects below.
    Fill(natureza_, {{0, nullptr}, {1, "Distribuidor"}, {2, "Fabricante"}, {3, "Operador Logístico"},
                     {4, "Importador"}});

    auto* group = new QGroupBox(QStringLiteral(" Copiar os registros selecionados para o seguinte DESTINO "), this);
    auto* form = new QFormLayout(group);
    // Puts a checked box, with the given object name, beside each combo in the form, and gives
    // each combo a minimum width of 260.
    auto add = [&](const char* box, const QString& caption, widgets::LookupCombo* combo) {
      auto* check = new QCheckBox(caption, group);
      check->setObjectName(QString::fromLatin1(box));
      check->setChecked(true);
      combo->setMinimumWidth(260);
      form->addRow(check, combo);
    };

    auto* categoria = new widgets::LookupCombo(group, QStringLiteral("comboCategoria"));
    categoria->SetListDataset(&categoria_);
    categoria->SetKeyField("SEQUENCIAL_CATEGORIA_ENTRADA");
    categoria->SetListColumns({{"DESCRICAO", QString::fromUtf8("Descrição")},
                               {"SEQUENCIAL_CATEGORIA_ENTRADA", QString::fromUtf8("Código")}});
    categoria->SetSortedColumn(0);
    // Key 12 selects the row "Compra para comercialização".
    categoria->SetKeyValue(12);
    add("cbCategoria", QStringLiteral(" Categoria"), categoria);

    auto* origem = new widgets::LookupCombo(group, QStringLiteral("comboUFOrigem"));
    origem->SetListDataset(&uf_);
    origem->SetKeyField("UF");
    // The name is listed first, and the UF column has an empty caption. The list is sorted by
    // column 1, and search is case-sensitive. Key "PR" selects "Paraná".
    origem->SetListColumns({{"NOME", QStringLiteral("Nome")}, {"UF", QString()}});
    origem->SetSortedColumn(1);
    origem->SetCaseSensitiveSearch(true);
    origem->SetKeyValue("PR");
    add("cbUFOrigem", QStringLiteral(" UF Origem"), origem);

    auto* natureza = new widgets::LookupCombo(group, QStringLiteral("comboNatureza"));
    natureza->SetListDataset(&natureza_);
    natureza->SetKeyField("ID");
    natureza->SetListColumns({{"DESCRICAO", QString::fromUtf8("Descrição")}, {"ID", QString::fromUtf8("Código")}});
    natureza->SetSortedColumn(0);
    natureza->SetKeyValue(0);  // the entry without description: empty text
    add("cbNatureza", QStringLiteral(" Natureza"), natureza);

    // The drop-down's table, shown in place so a screenshot holds it.
    auto* list = new QTableView(this);
    // The table shares the combo's model, so it shows the same rows as the drop-down. selectRow
    // highlights the entry that key 12 chose.
    list->setModel(categoria->model());
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->resizeColumnsToContents();
    list->selectRow(categoria->currentIndex());
    // The width comes from the combo's drop-down. The height is the header, plus room for five
    // rows at the height of row 0, plus two frame widths. The four categories therefore leave one
    // row slot empty.
    list->setFixedSize(categoria->DropDownWidth(), list->horizontalHeader()->height() +
                                                      5 * list->rowHeight(0) + 2 * list->frameWidth());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QString::fromUtf8("Drop-down of comboCategoria (sorted by Descrição):"), this));
    layout->addWidget(list);
    layout->addWidget(new QLabel(QString::fromUtf8(
        "Natureza shows the entry whose description is null: its text is empty. "
        "Typing searches the shown column; the drop-down lists every column."), this));
    layout->addStretch();
  }

 private:
  db::MemTable categoria_;
  db::MemTable uf_;
  db::MemTable natureza_;
};

QWidget* MakeLookupComboPage(QWidget* parent) { return new LookupComboPage(parent); }

// ---- date editor ------------------------------------------------------------

QWidget* MakeDateEditPage(QWidget* parent) {
  // The form is created without a parent and joins the page when it is added to the horizontal
  // layout below.
  auto* page = new QWidget(parent);
  auto* form = new QFormLayout;
  auto add = [&](const char* caption, const db::Variant& value, bool enabled, bool read_only) {
    auto* edit = new widgets::DateEdit(page);
    edit->SetValue(value);
    edit->setEnabled(enabled);
    edit->SetReadOnly(read_only);
    form->addRow(QString::fromUtf8(caption), edit);
    return edit;
  };
  // {} is a default Variant, so the first editor starts without a date.
  add("Empty:", {}, true, false);
  add("With a date:", db::DateTime::FromParts(2026, 12, 14), true, false);
  add("Disabled:", db::DateTime::FromParts(2026, 1, 5), false, false);
  add("Read-only:", db::DateTime::FromParts(2025, 7, 31), true, true);

  // The drop-down as it opens, shown in place so a screenshot holds it.
  auto* shown = new widgets::DateEdit(page, QStringLiteral("deDataInicioVigenciaFutura"));
  shown->SetValue(db::DateTime::FromParts(2026, 12, 14));
  form->addRow(QStringLiteral("Drop-down:"), shown);

  auto* layout = new QHBoxLayout(page);
  layout->addLayout(form);
  auto* column = new QVBoxLayout;
  column->addWidget(new QLabel(QStringLiteral("Drop-down of the date editor (Hoje / Limpar):"), page));
  // The popup is opened, hidden, and then reparented into the page as a plain child (Qt::Widget),
  // so that it shows in the page's own layout. If Popup() returns null, nothing is embedded.
  shown->ShowPopup();
  if (QFrame* popup = shown->Popup()) {
    popup->hide();
    popup->setParent(page, Qt::Widget);  // embedded copy for the picture
    column->addWidget(popup);
    popup->show();
  }
  column->addStretch();
  layout->addLayout(column);
  layout->addStretch();
  return page;
}

// Orders 20 to 23 place these four pages after the banded grid page (10), in the order listed
// here.
const gallery::Registration record_grid_reg(20, "Vertical grid", &MakeRecordGridPage);
const gallery::Registration header_bar_reg(21, "Header bar", &MakeHeaderBarPage);
const gallery::Registration lookup_combo_reg(22, "Lookup combo", &MakeLookupComboPage);
const gallery::Registration date_edit_reg(23, "Date editor", &MakeDateEditPage);

}  // namespace
