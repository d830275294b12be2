// The script runner against real windows: the grid toolkit in a window of
// the test's own (typing through the in-place editor, drop-downs with their
// re-read, check boxes, picker buttons opening the lookup dialog), plain
// controls, message boxes answered from the queue, the error window, and
// bad scripts that must end with the line and the reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/C_DetailGrid5.h"
#include "framework/C_PesquisaGlobal.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "platform/ui/named_datasets.h"
#include "platform/ui/script/script_runner.h"
#include "platform/widgets/banded_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/record_grid.h"
#include "support/library_fixture.h"

namespace {

using widgets::EditorKind;
using widgets::GridColumn;

// Builds a column whose object name is "view_Regra" plus the field and whose caption is the field
// itself. The transcripts' grid headers therefore read as field names, and scripts can name a
// column by its field (for example "cell view_Regra ALIQUOTA").
GridColumn Col(const char* field, EditorKind editor = EditorKind::Text) {
  GridColumn c;
  c.name = QStringLiteral("view_Regra%1").arg(QString::fromLatin1(field));
  c.field = field;
  c.caption = QString::fromLatin1(field);
  c.editor = editor;
  return c;
}

// A small rule window built from the toolkit, shaped as the editor's.
class RuleWindow : public ui::Guarded<QDialog> {
 public:
  // Every failure case builds a new window, so the constructor must leave a known state: Q_Regra
  // on its first record, B_Exclui disabled, R_A checked and the third tab disabled.
  RuleWindow() {
    setObjectName("F_Regras");
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName("PageControl");
    layout->addWidget(tabs);
    auto* regras = new QWidget;
    regras->setObjectName("TS_Regras");
    auto* gerais = new QWidget;
    gerais->setObjectName("TS_Gerais");
    auto* fechada = new QWidget;
    fechada->setObjectName("TS_Fechada");
    tabs->addTab(regras, "Regras");
    tabs->addTab(gerais, "Gerais");
    tabs->addTab(fechada, "Fechada");
    // Tab index 2 is TS_Fechada. Disabling it makes "tab TS_Fechada" end with "tab 'TS_Fechada' is
    // disabled".
    tabs->setTabEnabled(2, false);

    // Q_Uf holds only RJ and SP. Three things read it: the UF_ORIGEM drop-down, the LC_Uf combo
    // and the vg_Uf record grid. "choose ... MG" fails because MG is not in it.
    Q_Uf.SetName("Q_Uf");
    Q_Uf.AddFieldDef("UF", db::FieldType::String, 2);
    Q_Uf.AddFieldDef("NOME", db::FieldType::String, 40);
    Q_Uf.CreateDataSet();
    for (const auto& [uf, nome] : {std::pair{"RJ", "Rio de Janeiro"}, std::pair{"SP", "São Paulo"}}) {
      Q_Uf.Append();
      Q_Uf.FieldByName("UF").SetAsString(uf);
      Q_Uf.FieldByName("NOME").SetAsString(nome);
      Q_Uf.Post();
    }

    Q_Regra.SetName("Q_Regra");
    Q_Regra.AddFieldDef("SELECIONADO", db::FieldType::Integer);
    Q_Regra.AddFieldDef("CODIGO", db::FieldType::Integer);
    Q_Regra.AddFieldDef("DESCRICAO", db::FieldType::String, 40);
    Q_Regra.AddFieldDef("UF_ORIGEM", db::FieldType::String, 2);
    Q_Regra.AddFieldDef("UF_DESTINO", db::FieldType::String, 2);
    Q_Regra.AddFieldDef("ALIQUOTA", db::FieldType::Float);
    // USUARIO has no column, yet "row view_Regra USUARIO=BIA" finds the row by it. The grid
    // command also prints it when it is named in the field list.
    Q_Regra.AddFieldDef("USUARIO", db::FieldType::String, 30);  // no column shows it
    Q_Regra.CreateDataSet();
    const struct {
      int codigo;
      const char* descricao;
      const char* uf;
      double aliquota;
      const char* usuario;
    } rows[] = {{20, "Revenda", "SP", 18, "ANA"}, {10, "Uso e consumo", "RJ", 12, "BIA"}};
    for (const auto& r : rows) {
      Q_Regra.Append();
      Q_Regra.FieldByName("SELECIONADO").SetAsInteger(0);
      Q_Regra.FieldByName("CODIGO").SetAsInteger(r.codigo);
      Q_Regra.FieldByName("DESCRICAO").SetAsString(r.descricao);
      Q_Regra.FieldByName("UF_ORIGEM").SetAsString(r.uf);
      Q_Regra.FieldByName("UF_DESTINO").SetAsString(r.uf);
      Q_Regra.FieldByName("ALIQUOTA").SetAsFloat(r.aliquota);
      Q_Regra.FieldByName("USUARIO").SetAsString(r.usuario);
      Q_Regra.Post();
    }
    // The dataset starts on record 1 (code 20), which is display row 2 in the grid's order.
    Q_Regra.First();

    view = new widgets::BandedGrid(regras, "view_Regra");
    std::vector<GridColumn> cols;
    cols.push_back(Col("SELECIONADO", EditorKind::CheckBox));
    cols.push_back(Col("CODIGO", EditorKind::Number));
    // With sort_rank 1 on CODIGO, display row 1 is code 10 and row 2 is code 20. That is why "row
    // view_Regra 2" lands on code 20 and "row view_Regra 3" reports only 2 rows.
    cols.back().sort_rank = 1;
    cols.push_back(Col("DESCRICAO"));
    // Read-only, so "type view_Regra DESCRICAO x" must end with "is read-only".
    cols.back().read_only = true;
    cols.push_back(Col("UF_ORIGEM", EditorKind::DropDown));
    cols.back().list = &Q_Uf;
    cols.back().list_key = "UF";
    cols.back().list_columns = {{"UF", "UF"}, {"NOME", "Nome"}};
    // A text cell with a picker button. The script's "picker" command presses it, and that fires
    // the ButtonClick handler below.
    cols.push_back(Col("UF_DESTINO", EditorKind::ButtonText));
    cols.push_back(Col("ALIQUOTA", EditorKind::Number));
    view->SetColumns(std::move(cols));
    view->SetDataset(&Q_Regra);
    // Without immediate posting, "type" and "tick" leave Q_Regra in edit. The transcript shows
    // "edit" until "row view_Regra 2" leaves the record, then "browse".
    view->SetImmediatePost(false);
    (new QVBoxLayout(regras))->addWidget(view);

    // Records side by side, as the comparison windows show them.
    auto* records = new widgets::RecordGrid(regras, "vg_Uf");
    // Each entry pairs a row label with the fields it shows. "row vg_Uf 2" and "row vg_Uf
    // NOME=..." move Q_Uf, as the following "value Q_Uf UF" lines show.
    records->SetRows({{"UF", {{"UF"}}}, {"Nome", {{"NOME"}}}});
    records->SetDataset(&Q_Uf);
    regras->layout()->addWidget(records);

    L_Foco = new QLabel(regras);
    L_Foco->setObjectName("L_Foco");
    // Writes "previous -> current" as field names, with "-" for a negative index (no column).
    // After "cell ... ALIQUOTA" it reads "SELECIONADO -> ALIQUOTA". After "type" it reads
    // "ALIQUOTA -> SELECIONADO".
    ui::Connect(view, &widgets::BandedGrid::FocusedColumnChanged, this, [this](int previous, int current) {
      auto field = [this](int c) { return c < 0 ? QString("-") : QString::fromStdString(view->Column(c).field); };
      L_Foco->setText(field(previous) + " -> " + field(current));
    });
    // Counts each DropDownOpening. The first test expects exactly one after its single "choose".
    ui::Connect(view, &widgets::BandedGrid::DropDownOpening, this, [this](int) { ++rereads; });
    // The picker: the lookup dialog over the host's states, as the editor's.
    ui::Connect(view, &widgets::BandedGrid::ButtonClick, this, [this](int) {
      // The SQL is rebuilt on every click because the dialog's query is shared. The first line
      // selects nome then uf.
      db::SqlLines& sql = F_PesquisaGlobal->Query.SQL();
      sql.Clear();
      sql.Add("select nome \"Nome\", uf \"UF\" from kovra_mat.estado");
      sql.Add("where upper(nome) like :WordSearch order by uf");
      // Picks the second selected column (uf) as the result. In the picker test, choosing the row
      // with UF=RS returns "RS", not the state's name.
      F_PesquisaGlobal->ResultField = 2;
      // Turns on word search, so the text typed in Word_Search filters through :WordSearch. "rio
      // grande" lists the RN and RS rows.
      F_PesquisaGlobal->WordSearch = true;
      const db::Variant uf = F_PesquisaGlobal->Open();
      // A null result (the dialog left without a choice) changes nothing. Only a value puts
      // Q_Regra into edit and writes UF_DESTINO.
      if (uf.IsNull()) return;
      Q_Regra.Edit();
      Q_Regra.FieldByName("UF_DESTINO").SetValue(uf);
    });

    auto* buttons = new QVBoxLayout(gerais);
    // Makes a button on the Gerais tab whose object name is also its text, and connects its
    // clicked signal to the handler with the window as context. The pointer is returned for the
    // one caller that needs it (B_Exclui).
    auto button = [&](const char* name, auto handler) {
      auto* b = new QPushButton(name, gerais);
      b->setObjectName(name);
      buttons->addWidget(b);
      ui::Connect(b, &QPushButton::clicked, this, handler);
      return b;
    };
    button("B_Grava", [this] {
      Q_Regra.CheckBrowseMode();
      // An information box, so a script must queue "answer OK" before clicking B_Grava. Otherwise
      // the click ends with "unexpected message box".
      ui::MessageInformation("Regras gravadas.");
    });
    QPushButton* exclui = button("B_Exclui", [] {});
    // Starts disabled. "click B_Exclui" fails with "is disabled", and "enabled B_Exclui" prints
    // "disabled" until B_Liga's timer runs.
    exclui->setEnabled(false);
    // Work that ends later, on a timer, as the reprocessing window's.
    button("B_Liga", [this, exclui] { ui::SingleShot(50, this, [exclui] { exclui->setEnabled(true); }); });
    // The exception reaches the error window, which the transcript shows as "error-window". It
    // takes only OK; a queued Yes is refused.
    button("B_Falha", [] { throw std::runtime_error("Falha ao gravar a regra."); });
    button("B_Pergunta", [this] {
      // Offers Yes/No/Cancel, so a queued OK is refused. The chosen result's name ("Yes") is
      // copied into L_Resposta for "text?" to read.
      const ui::Result r = ui::MessageConfirmation("Confirma a exclusão\nda regra?", ui::Buttons::YesNoCancel);
      L_Resposta->setText(ui::Name(r));
    });
    // A dialog run past ui::ShowModal: nobody would ever answer it.
    button("B_Exec", [this] {
      // Runs through QDialog::exec rather than ui::ShowModal. The runner reports D_Avulso as run
      // modally outside the library's modal show and closes it, so the case does not hang.
      QDialog stray(this);
      stray.setObjectName("D_Avulso");
      stray.exec();
    });
    L_Resposta = new QLabel(gerais);
    L_Resposta->setObjectName("L_Resposta");
    auto* nome = new QLineEdit(gerais);
    nome->setObjectName("E_Nome");
    auto* ativo = new QCheckBox("Ativo", gerais);
    ativo->setObjectName("C_Ativo");
    auto* ra = new QRadioButton("A", gerais);
    ra->setObjectName("R_A");
    // R_A starts checked. "check R_B" moves the check. "uncheck R_A" is refused, since a radio
    // button is unchecked only by checking another.
    ra->setChecked(true);
    auto* rb = new QRadioButton("B", gerais);
    rb->setObjectName("R_B");
    combo = new widgets::LookupCombo(gerais, "LC_Uf");
    combo->SetListDataset(&Q_Uf);
    combo->SetKeyField("UF");
    // The combo's key is UF, while its displayed text reads "São Paulo" after "combo LC_Uf SP".
    // The test then checks KeyValue() is "SP".
    combo->SetListColumns({{"NOME", "Nome"}, {"UF", "UF"}});
    date = new widgets::DateEdit(gerais, "D_Inicio");
    for (QWidget* w : std::initializer_list<QWidget*>{L_Resposta, nome, ativo, ra, rb, combo, date})
      buttons->addWidget(w);

    MemOriginal.SetName("MemOriginal");
    MemOriginal.AddFieldDef("CODIGO", db::FieldType::Integer);
    MemOriginal.CreateDataSet();
    // MemOriginal has one field and no rows, and is exposed by name. "dataset MemOriginal"
    // therefore prints only its header "CODIGO".
    ui::ExposeDataset(this, MemOriginal);
    resize(900, 500);
  }

  db::MemTable Q_Uf;
  db::MemTable Q_Regra;
  db::MemTable MemOriginal;
  QTabWidget* tabs;
  widgets::BandedGrid* view;
  QLabel* L_Foco;
  QLabel* L_Resposta;
  widgets::LookupCombo* combo;
  widgets::DateEdit* date;
  // Incremented by the DropDownOpening handler; read after the run.
  int rereads = 0;
};

class ScriptRunnerTest : public testhost::LibraryFixture {
 protected:
  // Runs `script` with `open` showing the rule window; returns the transcript.
  std::string Run(const std::string& script) {
    ui::script::Host host;
    // Modal opens go through ui::ShowModal so the runner can keep driving the script inside it.
    // The empty string returned means the open succeeded.
    host.open = [this](bool modal) {
      if (modal) {
        ui::ShowModal(window.get());
      } else {
        window->show();
      }
      return std::string();
    };
    host.command = [](const std::vector<std::string>& words, std::string& output) {
      output = "host ran " + words[0] + "\n";
      return words.size() > 1 && words[1] == "fail" ? std::string("the host refused") : std::string();
    };
    std::string transcript;
    // Every piece of text the runner emits is appended to the transcript. That includes the echoed
    // "> " lines, results, window events and the final error line.
    ui::script::Runner runner(host, [&](const std::string& text) { transcript += text; });
    ran = runner.Run(QString::fromStdString(script));
    // Run's result and an empty Error() must agree on every script, passing or failing.
    EXPECT_EQ(ran, runner.Error().empty());
    return transcript;
  }

  // One window per fixture. The failure test swaps in a new one before each case so no state
  // carries over.
  std::unique_ptr<RuleWindow> window = std::make_unique<RuleWindow>();
  bool ran = false;
};

TEST_F(ScriptRunnerTest, DrivesTheGridAsAUserWould) {
  const std::string transcript = Run(R"(open
grid view_Regra
row view_Regra USUARIO=BIA
cell view_Regra ALIQUOTA
text? L_Foco
type view_Regra ALIQUOTA 7,5
state Q_Regra
text? L_Foco
choose view_Regra UF_ORIGEM SP
tick view_Regra SELECIONADO
row view_Regra 2
grid view_Regra CODIGO,UF_ORIGEM,ALIQUOTA,SELECIONADO,USUARIO
state Q_Regra
value Q_Regra CODIGO
dataset Q_Uf
dataset MemOriginal
row vg_Uf 2
value Q_Uf UF
row vg_Uf "NOME=Rio de Janeiro"
value Q_Uf UF
grid vg_Uf
)");
  // The transcript is streamed on failure so the failing line can be seen.
  EXPECT_TRUE(ran) << transcript;
  EXPECT_EQ(transcript, R"(> open
window F_Regras opened
> grid view_Regra
SELECIONADO	CODIGO	DESCRICAO	UF_ORIGEM	UF_DESTINO	ALIQUOTA
0	10	Uso e consumo	RJ	RJ	12
0	20	Revenda	SP	SP	18
> row view_Regra USUARIO=BIA
> cell view_Regra ALIQUOTA
> text? L_Foco
L_Foco "SELECIONADO -> ALIQUOTA"
> type view_Regra ALIQUOTA 7,5
> state Q_Regra
Q_Regra edit
> text? L_Foco
L_Foco "ALIQUOTA -> SELECIONADO"
> choose view_Regra UF_ORIGEM SP
> tick view_Regra SELECIONADO
> row view_Regra 2
> grid view_Regra CODIGO,UF_ORIGEM,ALIQUOTA,SELECIONADO,USUARIO
CODIGO	UF_ORIGEM	ALIQUOTA	SELECIONADO	USUARIO
10	SP	7.5	1	BIA
20	SP	18	0	ANA
> state Q_Regra
Q_Regra browse
> value Q_Regra CODIGO
CODIGO=20
> dataset Q_Uf
UF	NOME
RJ	Rio de Janeiro
SP	São Paulo
> dataset MemOriginal
CODIGO
> row vg_Uf 2
> value Q_Uf UF
UF=SP
> row vg_Uf "NOME=Rio de Janeiro"
> value Q_Uf UF
UF=RJ
> grid vg_Uf
UF	NOME
RJ	Rio de Janeiro
SP	São Paulo
)");
  // One "choose" on UF_ORIGEM re-read the list exactly once.
  EXPECT_EQ(window->rereads, 1);  // the drop-down re-read its list once
}

TEST_F(ScriptRunnerTest, APickerOpensTheLookupDialogWhereTheLinesContinue) {
  // The picker opens the lookup dialog modally. The following lines (text, click, grid, pick) act
  // on that dialog until B_OK closes it, and then the script is back in F_Regras.
  const std::string transcript = Run(R"(open
pick CODIGO=20
picker view_Regra UF_DESTINO
text Word_Search "rio grande"
click B_Pesquisa
grid DBGrid1
pick UF=RS
click B_OK
value Q_Regra UF_DESTINO
close
)");
  EXPECT_TRUE(ran) << transcript;
  EXPECT_EQ(transcript, R"(> open
window F_Regras opened
> pick CODIGO=20
> picker view_Regra UF_DESTINO
window F_PesquisaGlobal opened
> text Word_Search "rio grande"
> click B_Pesquisa
> grid DBGrid1
Nome	UF
Rio Grande do Norte	RN
Rio Grande do Sul	RS
> pick UF=RS
> click B_OK
window F_PesquisaGlobal closed OK
> value Q_Regra UF_DESTINO
UF_DESTINO=RS
> close
window F_Regras closed Cancel
)");
}

TEST_F(ScriptRunnerTest, ControlsMessageBoxesAndTheErrorWindow) {
  // "open modal" goes through ui::ShowModal. "close" still reports the window closed with Cancel.
  const std::string transcript = Run(R"(open modal
tab TS_Gerais
text E_Nome "Nota \"fiscal\""
text? E_Nome
check C_Ativo
check R_B
combo LC_Uf SP
text? LC_Uf
date D_Inicio 31/01/2024
text? D_Inicio
enabled B_Exclui
visible B_Grava
answer Yes
click B_Pergunta
text? L_Resposta
answer OK
click B_Falha
answer OK
click B_Grava
sql select
click B_Liga
wait B_Exclui enabled 5
enabled B_Exclui
close
)");
  EXPECT_TRUE(ran) << transcript;
  EXPECT_EQ(transcript, R"(> open modal
window F_Regras opened
> tab TS_Gerais
> text E_Nome "Nota \"fiscal\""
> text? E_Nome
E_Nome "Nota \"fiscal\""
> check C_Ativo
> check R_B
> combo LC_Uf SP
> text? LC_Uf
LC_Uf "São Paulo"
> date D_Inicio 31/01/2024
> text? D_Inicio
D_Inicio "31/01/2024"
> enabled B_Exclui
B_Exclui disabled
> visible B_Grava
B_Grava visible
> answer Yes
> click B_Pergunta
message confirmation "Confirma a exclusão\nda regra?" -> Yes
> text? L_Resposta
L_Resposta "Yes"
> answer OK
> click B_Falha
error-window "Falha ao gravar a regra."
> answer OK
> click B_Grava
message information "Regras gravadas." -> OK
> sql select
host ran sql
> click B_Liga
> wait B_Exclui enabled 5
> enabled B_Exclui
B_Exclui enabled
> close
window F_Regras closed Cancel
)");
  // The values the script typed must have reached the widgets themselves, not just the printed
  // text.
  EXPECT_EQ(window->combo->KeyValue(), db::Variant("SP"));
  EXPECT_EQ(window->date->Value(), db::Variant(db::DateTime::FromParts(2024, 1, 31)));
  EXPECT_TRUE(window->findChild<QRadioButton*>("R_B")->isChecked());
}

// A record window of the framework: an exit handler runs when the focus
// leaves its edit box, and the close question is answered from the queue.
class TF_Script_Item : public TF_DetailGrid5 {
 public:
  // Creation is deferred so the query, edit boxes and grid exist before FormCreate runs at the
  // end. Running FormCreate earlier would find none of them.
  TF_Script_Item() : TF_DetailGrid5(nullptr, kDeferCreate) {
    setObjectName(QStringLiteral("F_Script_Item"));
    Q_Item.SetName("Q_Item");
    Q_Item.SetDatabaseName("Data_Base");
    Q_Item.SQL().Add("select ID, NOME from kovra.script_item order by ID");
    // Cached updates with an update object: changes are written back through ModifySQL, whose
    // :OLD_ID keys the row by the ID it was read with.
    Q_Item.SetCachedUpdates(true);
    Q_Item.SetUpdateObject(&Upd_Item);
    Upd_Item.ModifySQL.Add("update kovra.script_item set NOME = :NOME where ID = :OLD_ID");
    edt_Nome = new QLineEdit(this);
    edt_Nome->setObjectName(QStringLiteral("edt_Nome"));
    auto* obs = new QLineEdit(this);
    obs->setObjectName(QStringLiteral("edt_Obs"));
    auto* grid = new widgets::DBGrid(this, QStringLiteral("grd_Item"));
    grid->SetDataset(&Q_Item);
    ClientLayout()->insertWidget(1, edt_Nome);
    ClientLayout()->insertWidget(2, obs);
    ClientLayout()->insertWidget(3, grid, 1);
    // Fires when the focus leaves edt_Nome. "text edt_Obs" in the script moves the focus, which is
    // why the grid then shows "Charlie" in record 1.
    SetOnExit(edt_Nome, [this](QWidget*) {
      // Copies only while the query is editing and the box was changed. Clearing the modified flag
      // afterwards keeps a later exit from writing the same text again.
      if (Q_Item.Editing() && edt_Nome->isModified()) {
        Q_Item.FieldByName("NOME").SetAsString(edt_Nome->text().toStdString());
        edt_Nome->setModified(false);
      }
    });
    // Makes edt_Nome the control that starts with the focus.
    ActiveControl = edt_Nome;
    FormCreate();
  }

  db::Query Q_Item;
  db::UpdateSQL Upd_Item;
  QLineEdit* edt_Nome;
};

TEST_F(ScriptRunnerTest, DrivesARecordWindowOfTheFramework) {
  host.Exec("create table \"KOVRA.SCRIPT_ITEM\" (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL)");
  host.Exec("insert into \"KOVRA.SCRIPT_ITEM\" values (1, 'Alfa'), (2, 'Bravo')");
  TF_Script_Item item;
  item.Q_Item.Open();
  ui::script::Host hooks;
  // The runner's "open" shows the record window through AlteraRegistro, using Q_Item.
  hooks.open = [&](bool) {
    item.AlteraRegistro(&item.Q_Item);
    return std::string();
  };
  std::string transcript;
  ui::script::Runner runner(hooks, [&](const std::string& text) { transcript += text; });
  EXPECT_TRUE(runner.Run(R"(open modal
text edt_Nome Charlie
text edt_Obs "the focus left edt_Nome"
state Q_Item
grid grd_Item
answer Cancel
click B_Sair
answer Yes
close
)")) << transcript;
  // The close question's text, with newlines written as "\n" the way the transcript prints message
  // text.
  const std::string question = item.siLang_F_DetailGrid5.Message("IDS_1").replace('\n', "\\n").toStdString();
  // B_Sair asks the question; Cancel keeps the window open. "close" asks again, and Yes lets it
  // close.
  EXPECT_EQ(transcript, R"(> open modal
window F_Script_Item opened
> text edt_Nome Charlie
> text edt_Obs "the focus left edt_Nome"
> state Q_Item
Q_Item edit
> grid grd_Item
ID	NOME
1	Charlie
2	Bravo
> answer Cancel
> click B_Sair
message confirmation ")" + question + R"(" -> Cancel
> answer Yes
> close
message confirmation ")" + question + R"(" -> Yes
window F_Script_Item closed Cancel
)");
  // The database itself now holds "Charlie" for ID 1 and still holds "Bravo" for ID 2.
  EXPECT_EQ(host.Column("select NOME from \"KOVRA.SCRIPT_ITEM\" order by ID"),
            (std::vector<std::string>{"Charlie", "Bravo"}));
}

// Bad scripts end with the line and the reason; nothing is left waiting.
TEST_F(ScriptRunnerTest, FailuresNameTheLineAndTheReason) {
  // Each script fails at the named line. Only the transcript's last line is compared, so earlier
  // output may vary.
  const struct {
    const char* script;
    const char* last;  // the transcript's last line
  } cases[] = {
      {"open\ntab TS_Gerais\nclick B_Exclui", "error: line 3: 'B_Exclui' is disabled"},
      {"open\nclick B_Grava", "error: line 2: 'B_Grava' is hidden"},
      {"open\nclick L_Foco", "error: line 2: 'L_Foco' is a QLabel (wanted: button or action)"},
      {"open\ntab TS_Fechada", "error: line 2: tab 'TS_Fechada' is disabled"},
      {"click B_Grava", "error: line 1: no window is open"},
      {"open\nrow view_Regra 3", "error: line 2: grid view_Regra has 2 rows, not 3"},
      {"open\nrow view_Regra UF_ORIGEM=MG", "error: line 2: no row of grid view_Regra has UF_ORIGEM = 'MG'"},
      {"open\nrow view_Regra NADA=1", "error: line 2: grid view_Regra has no field NADA"},
      {"open\ntype view_Regra DESCRICAO x", "error: line 2: cell DESCRICAO of view_Regra is read-only"},
      {"open\nchoose view_Regra UF_ORIGEM MG", "error: line 2: the list of UF_ORIGEM in view_Regra has no entry MG"},
      {"open\nchoose view_Regra ALIQUOTA 1", "error: line 2: column ALIQUOTA of view_Regra has no drop-down list"},
      {"open\ntick view_Regra CODIGO", "error: line 2: column CODIGO of view_Regra is not a check box"},
      {"open\ndataset Q_Nada", "error: line 2: no dataset 'Q_Nada' in window F_Regras"},
      {"open\ntab TS_Gerais\nuncheck R_A", "error: line 3: a radio button is unchecked by checking another ('R_A')"},
      {"open\ntab TS_Gerais\nclick B_Pergunta", "error: line 3: unexpected message box confirmation \"Confirma a exclusão\\nda regra?\" (no answer queued)"},
      {"open\ntab TS_Gerais\nanswer OK\nclick B_Pergunta", "error: line 4: the message box confirmation \"Confirma a exclusão\\nda regra?\" offers Yes/No/Cancel, not OK"},
      {"open\ntab TS_Gerais\nclick B_Falha", "error: line 3: unexpected error-window \"Falha ao gravar a regra.\" (no answer queued)"},
      {"open\ntab TS_Gerais\nanswer Yes\nclick B_Falha", "error: line 4: error-window \"Falha ao gravar a regra.\" takes OK, not Yes"},
      {"open\nanswer OK\nanswer Yes\n", "error: line 2: the answer OK was never used (no message box asked for it)"},
      {"open\nrow view_Regra 1\npicker view_Regra UF_DESTINO", "error: line 3: the script ended with the modal window F_PesquisaGlobal still open"},
      {"open modal\ntab TS_Gerais\nclick B_Falha\nclose", "error: line 3: unexpected error-window \"Falha ao gravar a regra.\" (no answer queued)"},
      {"sql fail", "error: line 1: the host refused"},
      {"open\ntab TS_Gerais\npick CODIGO=20", "error: line 3: window F_Regras shows no grid"},
      {"open\ntab TS_Gerais\nclick B_Exec\nclose", "error: line 3: window D_Avulso was run modally outside the library's modal show (closed)"},
      {"open\nwait B_Exclui enabled 0.1", "error: line 2: 'B_Exclui' was not enabled within 0.1 s"},
  };
  for (const auto& c : cases) {
    window = std::make_unique<RuleWindow>();
    std::string transcript = Run(c.script);
    EXPECT_FALSE(ran) << c.script;
    while (!transcript.empty() && transcript.back() == '\n') transcript.pop_back();
    EXPECT_EQ(transcript.substr(transcript.rfind('\n') + 1), c.last) << transcript;
    // After a failure, the rule window must not be left as the active modal widget. That matters
    // most for the "open modal" case that stops before its close.
    EXPECT_FALSE(window->isVisible() && QApplication::activeModalWidget() == window.get()) << c.script;
  }
}

}  // namespace
