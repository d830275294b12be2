// Memory tables and number masks.
#include <gtest/gtest.h>

#include "db_test_support.h"
#include "platform/db/errors.h"
#include "platform/db/memtable.h"

namespace db {
namespace {

using testing::DbFixture;

// Defines three fields and appends three rows in order. Two rows share CODIGO "U", which gives the
// later filters a count of 2.
void Fill(MemTable& m) {
  m.AddFieldDef("CODIGO", FieldType::String, 2);
  m.AddFieldDef("DESCRICAO", FieldType::String, 55);
  m.AddFieldDef("ORDEM", FieldType::Float);
  m.CreateDataSet();
  const char* rows[][2] = {{"U", "Base Única (Por Fora)"}, {"D", "Base Dupla (Por Dentro)"},
                           {"U", "Outra"}};
  int i = 0;
  for (auto& r : rows) {
    m.Append();
    m.FieldByName("CODIGO").SetAsString(r[0]);
    m.FieldByName("DESCRICAO").SetAsString(r[1]);
    // The pre-increment numbers the rows from 1, so the third row, "Outra", has ORDEM 3, the value
    // the "ordem = 3" filter looks for.
    m.FieldByName("ORDEM").SetAsFloat(++i);
    m.Post();
  }
}

// Setting the filter text alone changes nothing; RecordCount drops to the single "D" row only once
// SetFiltered(true) applies it.
TEST(MemTable, FilterByTextOrNumber) {
  MemTable m;
  Fill(m);
  m.SetFilter("CODIGO = 'D'");
  EXPECT_EQ(m.RecordCount(), 3) << "not filtered yet";
  m.SetFiltered(true);
  ASSERT_EQ(m.RecordCount(), 1);
  EXPECT_EQ(m.FieldByName("DESCRICAO").AsString(), "Base Dupla (Por Dentro)");
  // Changing the text while filtered applies it at once, and the lower-case "ordem" still finds
  // the field ORDEM.
  m.SetFilter("ordem = 3");
  ASSERT_EQ(m.RecordCount(), 1);
  EXPECT_EQ(m.FieldByName("DESCRICAO").AsString(), "Outra");
  m.Insert();  // a record inserted under a filter belongs to the table
  m.FieldByName("CODIGO").SetAsString("X");
  m.Post();
  m.SetFiltered(false);
  // The total is 4: the three filled rows plus the "X" row, which the filter hid while it was on.
  EXPECT_EQ(m.RecordCount(), 4);
  m.Last();
  EXPECT_EQ(m.FieldByName("CODIGO").AsString(), "U") << "inserted before the filtered record";
}

// Each bad text is refused with the same form message: no operator, an unquoted word, no field, an
// unclosed quote and a trailing extra clause.
TEST(MemTable, BadFilterIsRefusedAndLosesNothing) {
  MemTable m;
  Fill(m);
  m.SetFilter("CODIGO = 'U'");
  m.SetFiltered(true);
  for (const char* bad : {"CODIGO", "CODIGO = U", "= 'U'", "CODIGO = 'U", "CODIGO = 1 OR 1"}) {
    try {
      m.SetFilter(bad);
      ADD_FAILURE() << bad;
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Filter '") + bad +
                                           "' is not of the form FIELD = value (a number or a "
                                           "quoted text)");
    }
  }
  // An unknown field and a text value for a Float field are refused too; only the exception type
  // is checked here.
  EXPECT_THROW(m.SetFilter("NADA = 1"), DatabaseError);
  EXPECT_THROW(m.SetFilter("ORDEM = 'um'"), DatabaseError);
  // After every refusal the last accepted filter stays in force, still showing the two "U" rows.
  EXPECT_EQ(m.Filter(), "CODIGO = 'U'");
  EXPECT_EQ(m.RecordCount(), 2);
}

// EmptyDataSet drops the rows but keeps the table open. Close followed by Open also drops them but
// keeps the three field definitions.
TEST(MemTable, EmptyAndReopenClearRecords) {
  MemTable m;
  Fill(m);
  m.EmptyDataSet();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_TRUE(m.Active());
  m.Append();
  m.FieldByName("CODIGO").SetAsString("D");
  m.Post();
  EXPECT_EQ(m.RecordCount(), 1);
  m.Close();
  m.Open();
  EXPECT_TRUE(m.IsEmpty()) << "closing and reopening empties the table";
  EXPECT_EQ(m.FieldCount(), 3);
}

// A failed Post on a required field leaves the record in Insert state. Destroying the table, even
// with controls disabled, still ends with a Destroyed event.
TEST(MemTable, RequiredFieldsAndViewsLeavingWithTheTable) {
  std::vector<DataEvent> events;
  {
    MemTable m;
    Fill(m);
    // The observer appends to events, which outlives m, so the Destroyed event sent from the
    // destructor still has a place to land.
    m.AddObserver([&](DataEvent e, int) { events.push_back(e); });
    m.FieldByName("DESCRICAO").SetRequired(true);
    m.Append();
    m.FieldByName("CODIGO").SetAsString("Z");
    try {
      m.Post();
      FAIL();
    } catch (const DatabaseError& e) {
      // This message is pinned in Portuguese, while the filter message above is English; both
      // texts are checked word for word.
      EXPECT_STREQ(e.what(), "O campo 'DESCRICAO' deve ser informado.");
    }
    EXPECT_EQ(m.State(), DatasetState::Insert);
    m.DisableControls();
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), DataEvent::Destroyed);
}

// The link detaches its observer when it goes, when it is reassigned and when
// it is reset; a link outliving its dataset lets go of it and stays harmless.
TEST(MemTable, ObserverLinkDetachesOnEveryEnd) {
  MemTable a, b;
  Fill(a);
  Fill(b);
  int heard_a = 0, heard_b = 0;
  // count makes an observer that bumps the counter it captured by reference, so the counter must
  // outlive any link that holds it.
  const auto count = [](int& n) { return [&n](DataEvent, int) { ++n; }; };
  const auto walk = [](MemTable& m) {  // moves the cursor, so observers hear
    m.First();
    m.Last();
  };
  {
    ObserverLink link(a, count(heard_a));
    EXPECT_EQ(link.Linked(), &a);
    walk(a);
    EXPECT_GT(heard_a, 0);
    // Move-assigning a new link first detaches the old observer from a, then listens to b.
    link = ObserverLink(b, count(heard_b));  // reassigned: a is no longer heard
    heard_a = 0;
    walk(a);
    walk(b);
    EXPECT_EQ(heard_a, 0);
    EXPECT_GT(heard_b, 0);
    // After the move only moved holds b's observer, so its Reset is what silences b; link is left
    // empty and is reassigned below.
    ObserverLink moved = std::move(link);
    EXPECT_EQ(moved.Linked(), &b);
    moved.Reset();
    heard_b = 0;
    walk(b);
    EXPECT_EQ(heard_b, 0);
    link = ObserverLink(a, count(heard_a));
  }  // destroyed
  heard_a = 0;
  walk(a);
  EXPECT_EQ(heard_a, 0);

  std::vector<DataEvent> events;
  ObserverLink outliving;
  {
    MemTable gone;
    Fill(gone);
    // Here the dataset dies first. It sends Destroyed, and the link drops its target, so Linked()
    // becomes null.
    outliving = ObserverLink(gone, [&](DataEvent e, int) { events.push_back(e); });
  }
  EXPECT_EQ(outliving.Linked(), nullptr) << "the dataset went first";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), DataEvent::Destroyed);
  outliving.Reset();  // touches nothing
}

// Names are compared without case, so "A" and "a" collide. The refusal comes from CreateDataSet,
// not from AddFieldDef.
TEST(MemTable, DuplicateDefinitionsAreRefused) {
  MemTable m;
  m.AddFieldDef("A", FieldType::Float);
  m.AddFieldDef("a", FieldType::Float);
  EXPECT_THROW(m.CreateDataSet(), DatabaseError);
}

// CopyFieldsFrom sets only the fields whose names exist in both datasets. ID has no counterpart in
// m and is skipped, and NOME_NEW keeps the value set before the copy.
TEST_F(DbFixture, CopyFieldsTakesNamesakesOnly) {
  Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("SELECT ID, NOME, VALOR, DATA FROM T WHERE ID = 3");
  q.Open();
  MemTable m;
  m.AddFieldDef("NOME", FieldType::String, 30);
  // The mask ",0.00" makes 30 display as "30,00", with a comma as the decimal sign.
  m.AddFieldDef("VALOR", FieldType::Float, 0, ",0.00");
  m.AddFieldDef("DATA", FieldType::DateTime);
  m.AddFieldDef("NOME_NEW", FieldType::String, 30);
  m.CreateDataSet();
  m.Append();
  m.FieldByName("NOME_NEW").SetAsString("fica");
  m.CopyFieldsFrom(q);
  m.Post();
  EXPECT_EQ(m.FieldByName("NOME").AsString(), "carla");
  EXPECT_EQ(m.FieldByName("VALOR").DisplayText(), "30,00");
  EXPECT_EQ(m.FieldByName("DATA").AsDateTime(), DateTime::FromParts(2024, 3, 5, 10, 30));
  EXPECT_EQ(m.FieldByName("NOME_NEW").AsString(), "fica");
  // After the Post, m is browsing again, so copying into it throws; the target must be in edit or
  // insert state.
  EXPECT_THROW(m.CopyFieldsFrom(q), DatabaseError) << "needs edit or insert";
  q.Close();
  q.Open();
  m.Edit();
  m.FieldByName("NOME").SetAsString("outra");
  m.Post();
  // The copy works in the other direction too, once q is in edit state.
  q.Edit();
  q.CopyFieldsFrom(m);  // and back into a query
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "outra");
}

// The output groups thousands with '.' and uses ',' for decimals. As the cases trace: 2.675 gives
// "2,68", 0.005 gives "0,01", -0.001 gives "0,00" with no sign, "00" pads 5 to "05" but keeps
// every digit of 123, and "0.##" drops zero digits, so 1.5 gives "1,5" and 2 gives "2".
TEST(FormatNumberMask, BrazilianMasks) {
  struct Case {
    double value;
    const char* mask;
    const char* text;
  };
  const Case cases[] = {
      {1234.5, "#,0.00", "1.234,50"},       {0, "#,0.00", "0,00"},
      {-1234567.891, ",0.00", "-1.234.567,89"}, {12.5, "###,##0.000000", "12,500000"},
      {1234567, "###,###,##0.00", "1.234.567,00"}, {5, "00", "05"},
      {123, "00", "123"},                   {12.6, "0", "13"},
      {2.675, "0.00", "2,68"},              {0.005, "#,0.00", "0,01"},
      {-0.001, "0.00", "0,00"},             {999.999, "#,0.00", "1.000,00"},
      {1.5, "0.##", "1,5"},                 {2, "0.##", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumberMask(c.value, c.mask), c.text) << c.mask;
}

}  // namespace
}  // namespace db
