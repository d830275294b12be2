// The lookup combo over small in-memory lists: sorted drop-down with
// captions, incremental search with and without case, the list following
// every choice, null shown values, and refusing unknown keys.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "platform/db/memtable.h"
#include "platform/ui/testing/scripted_gtest.h"
#include "platform/widgets/lookup_combo.h"

namespace {

using widgets::LookupCombo;

// Fixture over five rows keyed by ID 0..4, added in key order so the description-sorted drop-down
// order differs from insertion order; row 0 has a null description.
class LookupComboTest : public ui::testing::ScriptedTest {
 protected:
  // First() leaves the cursor on record 1 before the combo is attached; the first test checks that
  // attaching does not move it.
  void SetUp() override {
    natureza.SetName("Q_Natureza");
    natureza.AddFieldDef("ID", db::FieldType::Integer);
    natureza.AddFieldDef("DESCRICAO", db::FieldType::String, 40);
    natureza.CreateDataSet();
    // This null description becomes the empty first entry in the drop-down;
    // EntryWithNullShownValueShowsEmptyText chooses it by key 0.
    AddRow(natureza, {0, nullptr});
    AddRow(natureza, {1, "Distribuidor"});
    AddRow(natureza, {2, "Fabricante"});
    AddRow(natureza, {3, "Operador Logístico"});
    AddRow(natureza, {4, "Importador"});
    natureza.First();

    combo.SetListDataset(&natureza);
    combo.SetKeyField("ID");
    // Each pair is field and caption; the captions become the model's horizontal header data.
    // DESCRICAO is column 0, which SetSortedColumn(0) sorts on.
    combo.SetListColumns({{"DESCRICAO", QString::fromUtf8("Descrição")}, {"ID", QString::fromUtf8("Código")}});
    combo.SetSortedColumn(0);
  }

  // Values are assigned by field position, so they must follow the field definition order (ID,
  // DESCRICAO); Post commits each row.
  static void AddRow(db::MemTable& t, const std::vector<db::Variant>& values) {
    t.Append();
    for (std::size_t i = 0; i < values.size(); ++i) t.Fields(static_cast<int>(i)).SetValue(values[i]);
    t.Post();
  }

  // Display text of every model row, in the combo's sorted order.
  QStringList Shown() const {
    QStringList rows;
    for (int r = 0; r < combo.count(); ++r) rows << combo.itemText(r);
    return rows;
  }

  db::MemTable natureza;
  // The object name appears in the error text checked by UnknownKeyIsRefusedAndTheChoiceStays.
  LookupCombo combo{nullptr, QStringLiteral("comboNatureza")};
};

// The null entry comes first, then the descriptions in alphabetical order, so ID 4 "Importador"
// comes before ID 3.
TEST_F(LookupComboTest, DropDownIsSortedHasCaptionsAndStartsWithNothingChosen) {
  EXPECT_EQ(Shown(), (QStringList{"", "Distribuidor", "Fabricante", "Importador",
                                  QString::fromUtf8("Operador Logístico")}));
  EXPECT_EQ(combo.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Descrição"));
  EXPECT_EQ(combo.model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Código"));
  EXPECT_EQ(combo.Text(), "");
  EXPECT_TRUE(combo.KeyValue().IsNull());
  EXPECT_EQ(natureza.RecNo(), 1);
}

// Lower-case "fa" finds "Fabricante" (ID 2), and the dataset cursor moves to it. Two Backspaces
// clear "fa", so "OP" starts a new search and reaches ID 3.
TEST_F(LookupComboTest, TypingSearchesWithoutCaseAndPositionsTheList) {
  combo.show();
  combo.setFocus();
  QTest::keyClicks(&combo, "fa");
  EXPECT_EQ(combo.Text(), "Fabricante");
  EXPECT_EQ(combo.KeyValue(), db::Variant(2));
  EXPECT_EQ(natureza.FieldByName("ID").AsInteger(), 2);
  // A character that matches nothing is ignored; Backspace takes one back.
  QTest::keyClicks(&combo, "x");
  EXPECT_EQ(combo.SearchText(), "fa");
  QTest::keyClick(&combo, Qt::Key_Backspace);
  QTest::keyClick(&combo, Qt::Key_Backspace);
  QTest::keyClicks(&combo, "OP");
  EXPECT_EQ(combo.KeyValue(), db::Variant(3));
  EXPECT_EQ(natureza.FieldByName("DESCRICAO").AsString(), "Operador Logístico");
}

// Sorted on the UF column, the order is Para (PA), Paraiba (PB), parana (PR), and the first match
// in that order wins. Case-sensitive "PARA" matches "Para" on "P", but the search ignores "A", "R"
// and "A", so it stays "P" with key PA. Case-sensitive "par" can only reach "parana". A key of "x"
// matches nothing, leaving both the key and the search empty.
TEST(LookupComboCase, CaseSensitiveSearchMatchesExactCaseOnly) {
  ui::testing::UseOffscreenPlatform();
  ui::Application app;
  db::MemTable uf;
  uf.AddFieldDef("NOME", db::FieldType::String, 30);
  uf.AddFieldDef("UF", db::FieldType::String, 2);
  uf.CreateDataSet();
  for (const auto& [nome, sigla] : {std::pair{"Para", "PA"}, {"parana", "PR"}, {"Paraiba", "PB"}}) {
    uf.Append();
    uf.FieldByName("NOME").SetAsString(nome);
    uf.FieldByName("UF").SetAsString(sigla);
    uf.Post();
  }
  struct Case {
    bool case_sensitive;
    const char* typed;
    const char* key;  // "" when nothing is chosen
    const char* search;
  };
  const Case cases[] = {
      {false, "PARAI", "PB", "PARAI"}, {false, "paran", "PR", "paran"}, {true, "par", "PR", "par"},
      {true, "Parai", "PB", "Parai"},  {true, "PARA", "PA", "P"},        {true, "x", "", ""},
  };
  for (const Case& c : cases) {
    // A new combo for each case, so no search text carries over from the previous case.
    LookupCombo combo;
    combo.SetListDataset(&uf);
    combo.SetKeyField("UF");
    combo.SetListColumns({{"NOME", "Nome"}, {"UF", ""}});
    combo.SetSortedColumn(1);
    combo.SetCaseSensitiveSearch(c.case_sensitive);
    QTest::keyClicks(&combo, c.typed);
    EXPECT_EQ(combo.KeyValue().AsString(), c.key) << c.typed;
    EXPECT_EQ(combo.SearchText(), c.search) << c.typed;
    // The cursor is checked only when a key was chosen; with no choice its position is not
    // asserted.
    if (*c.key != '\0') {
      EXPECT_EQ(uf.FieldByName("UF").AsString(), c.key) << c.typed;
    }
    // An empty caption stays empty in the header.
    EXPECT_EQ(combo.model()->headerData(1, Qt::Horizontal).toString(), "");
  }
}

// Moving from key 2 to key 0 chooses the null-description entry: the key is 0, not null, yet the
// text is empty. SetKeyValue(nullptr) clears the choice.
TEST_F(LookupComboTest, EntryWithNullShownValueShowsEmptyText) {
  combo.SetKeyValue(2);
  combo.SetKeyValue(0);
  EXPECT_EQ(combo.KeyValue(), db::Variant(0));
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(natureza.FieldByName("ID").AsInteger(), 0);
  combo.SetKeyValue(nullptr);
  EXPECT_TRUE(combo.KeyValue().IsNull());
}

// In sorted order the model rows are empty, Distribuidor, Fabricante, Importador, so row 3 is
// "Importador" (ID 4). Clicking it sets the key and moves the dataset cursor.
TEST_F(LookupComboTest, ChoosingFromTheDropDownPositionsTheList) {
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.showPopup();
  auto* view = qobject_cast<QTableView*>(combo.view());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  // The drop-down is as wide as its columns and shows their captions.
  int columns = 0;
  for (int c = 0; c < 2; ++c) columns += view->columnWidth(c);
  EXPECT_GE(view->width(), columns);
  EXPECT_FALSE(view->horizontalHeader()->isHidden());
  const QRect row = view->visualRect(combo.model()->index(3, 0));  // "Importador"
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(combo.Text(), "Importador");
  EXPECT_EQ(combo.KeyValue(), db::Variant(4));
  EXPECT_EQ(natureza.FieldByName("ID").AsInteger(), 4);
}

// Down moves from Distribuidor (ID 1) to the next sorted entry, Fabricante (ID 2). "Atacadista"
// sorts ahead of Fabricante and shifts its row, but the choice is kept by key.
TEST_F(LookupComboTest, ArrowKeysChooseAndAListChangeKeepsTheChoice) {
  combo.SetKeyValue(1);
  QTest::keyClick(&combo, Qt::Key_Down);
  EXPECT_EQ(combo.KeyValue(), db::Variant(2));
  EXPECT_EQ(natureza.FieldByName("ID").AsInteger(), 2);
  // A new entry sorted before the chosen one does not change the choice.
  AddRow(natureza, {5, "Atacadista"});
  EXPECT_EQ(combo.Text(), "Fabricante");
  EXPECT_EQ(combo.KeyValue(), db::Variant(2));
}

// Key 9 throws std::invalid_argument naming the combo, the key field and the value. The earlier
// choice and the cursor stay on ID 2.
TEST_F(LookupComboTest, UnknownKeyIsRefusedAndTheChoiceStays) {
  combo.SetKeyValue(2);
  try {
    combo.SetKeyValue(9);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Lookup 'comboNatureza': no entry with ID = '9'");
  }
  EXPECT_EQ(combo.Text(), "Fabricante");
  EXPECT_EQ(natureza.FieldByName("ID").AsInteger(), 2);
}

}  // namespace
