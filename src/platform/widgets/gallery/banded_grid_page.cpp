// Gallery page of the banded grid: a few hundred rule-like rows under the
// bands of the incoming-tax editor, with a filter and sort ranks.
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "gallery.h"
#include "platform/db/memtable.h"
#include "platform/widgets/banded_grid.h"

namespace {

using widgets::EditorKind;
using widgets::GridColumn;

// Page widget that owns two in-memory tables and a banded grid over one of them. The grid reads
// rules_ as its dataset, and the state columns read ufs_ as their list by pointer.
class BandedGridPage : public QWidget {
 public:
  explicit BandedGridPage(QWidget* parent) : QWidget(parent) {
    // The six state rows serve as the drop-down list of both state columns. Their codes also feed
    // the rule rows built below.
    ufs_.SetName("Q_Uf");
    ufs_.AddFieldDef("UF", db::FieldType::String, 2);
    ufs_.AddFieldDef("NOME", db::FieldType::String, 40);
    ufs_.CreateDataSet();
    // Each pair is a code and a name. The rule loop takes only .first, through i % 6 for the
    // origin and (i / 6) % 6 for the destination.
    const std::array<std::pair<const char*, const char*>, 6> uf_names{{
        {"SP", "São Paulo"}, {"RJ", "Rio de Janeiro"}, {"MG", "Minas Gerais"},
        {"PR", "Paraná"}, {"SC", "Santa Catarina"}, {"RS", "Rio Grande do Sul"}}};
    for (const auto& [uf, nome] : uf_names) {
      ufs_.Append();
      ufs_.FieldByName("UF").SetAsString(uf);
      ufs_.FieldByName("NOME").SetAsString(nome);
      ufs_.Post();
    }

    rules_.SetName("Q_ICMS");
    rules_.AddFieldDef("SELECIONADO", db::FieldType::Integer);
    rules_.AddFieldDef("ID_PARAMETRO_IMP_ENT_ICMS", db::FieldType::Integer);
    rules_.AddFieldDef("SEQUENCIAL_CATEGORIA_ENTRADA", db::FieldType::Integer);
    rules_.AddFieldDef("DESCRICAO_CATEGORIA_ENTRADA", db::FieldType::String, 60);
    rules_.AddFieldDef("UF_ORIGEM", db::FieldType::String, 2);
    rules_.AddFieldDef("UF_DESTINO", db::FieldType::String, 2);
    rules_.AddFieldDef("ID_CLASSIFICACAO_FISCAL", db::FieldType::String, 10);
    rules_.AddFieldDef("DATA_INICIAL", db::FieldType::DateTime);
    rules_.AddFieldDef("DATA_FINAL", db::FieldType::DateTime);
    rules_.AddFieldDef("CODIGO_SITUACAO_TRIBUTARIA", db::FieldType::String, 3);
    rules_.AddFieldDef("ALIQUOTA", db::FieldType::Float);
    rules_.AddFieldDef("ALIQUOTA_REDUCAO", db::FieldType::Float);
    rules_.AddFieldDef("CREDITA_ICMS", db::FieldType::Integer);
    rules_.AddFieldDef("CREDITA_ICMS_ST", db::FieldType::Integer);
    rules_.CreateDataSet();
    const std::array<const char*, 5> categorias{"Compra para comercialização", "Compra para industrialização",
                                                "Uso e consumo", "Ativo imobilizado", "Transferência"};
    const std::array<const char*, 4> csts{"000", "020", "060", "090"};
    const std::array<double, 4> aliquotas{18.0, 12.0, 7.0, 4.0};
    // Every value comes from a residue of i, so the rows repeat in cycles. For example, i = 14
    // gives SELECIONADO 1, category 5 "Transferência", origin and destination "MG", NCM 84714910,
    // start month 3, CST "060", rate 7.0, reduction 0.0, CREDITA_ICMS 0 and CREDITA_ICMS_ST 0.
    for (int i = 0; i < 300; ++i) {
      rules_.Append();
      rules_.FieldByName("SELECIONADO").SetAsInteger(i % 7 == 0 ? 1 : 0);
      rules_.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").SetAsInteger(1000 + i);
      rules_.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(1 + i % 5);
      rules_.FieldByName("DESCRICAO_CATEGORIA_ENTRADA").SetAsString(categorias[static_cast<std::size_t>(i % 5)]);
      rules_.FieldByName("UF_ORIGEM").SetAsString(uf_names[static_cast<std::size_t>(i % 6)].first);
      rules_.FieldByName("UF_DESTINO").SetAsString(uf_names[static_cast<std::size_t>((i / 6) % 6)].first);
      rules_.FieldByName("ID_CLASSIFICACAO_FISCAL").SetAsString(std::to_string(84714900 + (i % 13) * 10));
      rules_.FieldByName("DATA_INICIAL").SetAsDateTime(db::DateTime::FromParts(2024, 1 + i % 12, 1));
      // Only every third row (i % 3 == 0) gets an end date. The other rows leave DATA_FINAL
      // unassigned.
      if (i % 3 == 0) rules_.FieldByName("DATA_FINAL").SetAsDateTime(db::DateTime::FromParts(2026, 12, 31));
      rules_.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString(csts[static_cast<std::size_t>(i % 4)]);
      rules_.FieldByName("ALIQUOTA").SetAsFloat(aliquotas[static_cast<std::size_t>(i % 4)]);
      rules_.FieldByName("ALIQUOTA_REDUCAO").SetAsFloat(i % 4 == 1 ? 33.33 : 0.0);
      rules_.FieldByName("CREDITA_ICMS").SetAsInteger(i % 2);
      // Every fifth row (i % 5 == 0) leaves CREDITA_ICMS_ST unassigned.
      if (i % 5 != 0) rules_.FieldByName("CREDITA_ICMS_ST").SetAsInteger(i % 3 == 0 ? 1 : 0);
      rules_.Post();
    }
    // The cursor goes back to the first record before the grid is bound to the table.
    rules_.First();

    grid_ = new widgets::BandedGrid(this, QStringLiteral("view_ICMS"));
    // The bands are numbered 0 to 4 in this order. The band value passed to col below refers to
    // that index.
    grid_->SetBands({{QString(), true}, {QStringLiteral("Regra")}, {QStringLiteral("Vigência")},
                     {QStringLiteral("ICMS")}, {QStringLiteral("Estoque")}});
    // Builds a column whose name is "view_ICMS" followed by the short name, so col("ID", ...) is
    // named "view_ICMSID". The caption is read as UTF-8 so that accented captions keep their
    // letters.
    const auto col = [](const char* name, const char* field, const char* caption, int band, int width) {
      GridColumn c;
      c.name = QStringLiteral("view_ICMS%1").arg(QString::fromLatin1(name));
      c.field = field;
      c.caption = QString::fromUtf8(caption);
      c.band = band;
      c.width = width;
      return c;
    };
    // The push_back order is the column order of the grid. Each cols.back() line changes the
    // column added just before it.
    std::vector<GridColumn> cols;
    cols.push_back(col("SELECIONADO", "SELECIONADO", "", 0, 24));
    cols.back().editor = EditorKind::CheckBox;
    cols.push_back(col("ID", "ID_PARAMETRO_IMP_ENT_ICMS", "ID", 0, 50));
    cols.back().visible = false;
    cols.push_back(col("SEQUENCIAL_CATEGORIA_ENTRADA", "SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria", 0, 70));
    cols.back().editor = EditorKind::ButtonText;
    cols.back().hint = QStringLiteral("Localizar Categoria");
    // Sort ranks run from 1 to 5 over Categoria, UF Origem, UF Destino, NCM and Inicial. The other
    // columns keep the default.
    cols.back().sort_rank = 1;
    cols.push_back(col("DESCRICAO_CATEGORIA_ENTRADA", "DESCRICAO_CATEGORIA_ENTRADA", "Descrição", 0, 190));
    cols.back().read_only = true;
    cols.back().focusable = false;
    // Both state columns get the same drop-down setup and differ only in field, caption and rank.
    // The list is ufs_, keyed by UF, and it shows UF and NOME.
    for (const auto& [field, caption, rank] :
         {std::tuple{"UF_ORIGEM", "UF Origem", 2}, std::tuple{"UF_DESTINO", "UF Destino", 3}}) {
      cols.push_back(col(field, field, caption, 0, 70));
      cols.back().editor = EditorKind::DropDown;
      cols.back().upper_case = true;
      cols.back().list = &ufs_;
      cols.back().list_key = "UF";
      cols.back().list_columns = {{"UF", QStringLiteral("UF")}, {"NOME", QStringLiteral("Nome")}};
      cols.back().sort_rank = rank;
    }
    cols.push_back(col("ID_CLASSIFICACAO_FISCAL", "ID_CLASSIFICACAO_FISCAL", "NCM", 1, 90));
    cols.back().sort_rank = 4;
    cols.push_back(col("DATA_INICIAL", "DATA_INICIAL", "Inicial", 2, 80));
    cols.back().editor = EditorKind::Date;
    cols.back().sort_rank = 5;
    cols.push_back(col("DATA_FINAL", "DATA_FINAL", "Final", 2, 80));
    cols.back().editor = EditorKind::Date;
    cols.push_back(col("CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA", "CST", 3, 50));
    cols.push_back(col("ALIQUOTA", "ALIQUOTA", "Alíquota", 3, 70));
    cols.back().editor = EditorKind::Number;
    cols.back().display_format = ",0.00";
    cols.push_back(col("ALIQUOTA_REDUCAO", "ALIQUOTA_REDUCAO", "Redução", 3, 70));
    cols.back().editor = EditorKind::Number;
    cols.back().display_format = ",0.00";
    cols.push_back(col("CREDITA_ICMS", "CREDITA_ICMS", "ICMS (-)", 4, 64));
    cols.back().editor = EditorKind::CheckBox;
    cols.push_back(col("CREDITA_ICMS_ST", "CREDITA_ICMS_ST", "ICMS ST (+)", 4, 76));
    cols.back().editor = EditorKind::CheckBox;
    // The columns are in place before the dataset is bound. ColumnOfField then finds the filter
    // and focus targets by field, so those calls still work if the columns are reordered.
    grid_->SetColumns(std::move(cols));
    grid_->SetAlternatingRowColors(true);
    grid_->SetFilterRowVisible(true);
    grid_->SetDataset(&rules_);
    grid_->SetColumnFilter(grid_->ColumnOfField("UF_ORIGEM"), QStringLiteral("S"));
    grid_->SetFocusedColumn(grid_->ColumnOfField("SEQUENCIAL_CATEGORIA_ENTRADA"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid_);
  }

 private:
  db::MemTable ufs_;
  db::MemTable rules_;
  widgets::BandedGrid* grid_ = nullptr;
};

// Has the PageFactory signature, so the registration below can store its address.
QWidget* MakePage(QWidget* parent) { return new BandedGridPage(parent); }

// The static object adds this page to gallery::Pages() when the program loads. Order 10 sorts it
// ahead of the record pages, which are numbered 20 to 23.
const gallery::Registration reg(10, "Banded grid", &MakePage);

}  // namespace
