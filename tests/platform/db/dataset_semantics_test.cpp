// The dataset behaviour the windows rely on, run the same way on a
// cached-updates query and on a memory table.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "platform/db/errors.h"
#include "platform/db/memtable.h"

namespace db {
namespace {

using testing::DbFixture;

// Builds a cached-updates query over table T with four columns. The empty flag swaps the second
// SQL line, so the same object gives either the fixture's three rows or none.
struct QueryKind {
  Query q;
  UpdateSQL upd;
  Dataset& Make(DbFixture&, bool empty) {
    q.SetName("Q_T");
    q.SetDatabaseName("Data_Base");
    q.SQL().Add("SELECT ID, NOME, VALOR, DATA FROM T");
    // WHERE ID < 0 opens an active result with no rows. ORDER BY ID fixes the row order that every
    // RecNo check below relies on.
    q.SQL().Add(empty ? "WHERE ID < 0" : "ORDER BY ID");
    // With cached updates, posts stay in the query until applied. The OldValue checks ("cached,
    // not yet applied") and CancelUpdates depend on this.
    q.SetCachedUpdates(true);
    return q;
  }
};

// Declares the same four columns in memory. The empty flag is ignored because the table opens with
// no rows, and OpenData fills it afterwards.
struct MemKind {
  MemTable m;
  Dataset& Make(DbFixture&, bool) {
    m.AddFieldDef("ID", FieldType::Float);
    m.AddFieldDef("NOME", FieldType::String, 30);
    m.AddFieldDef("VALOR", FieldType::Float);
    m.AddFieldDef("DATA", FieldType::DateTime);
    return m;
  }
};

// The same three rows, open and on the first record, whatever the kind.
// MemTable::Open empties the table, so it is filled after opening.
template <typename Kind>
class DatasetSemantics : public DbFixture {
 protected:
  // Opens the kind's dataset. For the memory kind it then appends three rows, so both kinds hold
  // the same data in the same order.
  Dataset& OpenData(bool empty = false) {
    Dataset& d = kind.Make(*this, empty);
    d.Open();
    // if constexpr compiles the filling only for MemKind. The query kind gets its rows from table
    // T when it opens.
    if constexpr (std::is_same_v<Kind, MemKind>) {
      if (!empty) {
        const char* names[] = {"Ana", "Bruno", "carla"};
        // The second row gets a null VALOR, which the null-key Locate expects at RecNo 2. The
        // first gets 10.5, which the field-conversion test reads back. DATA is left unset.
        const Variant valores[] = {10.5, Variant(), 30.0};
        for (int i = 0; i < 3; ++i) {
          d.Append();
          d.FieldByName("ID").SetAsInteger(i + 1);
          d.FieldByName("NOME").SetAsString(names[i]);
          d.FieldByName("VALOR").SetValue(valores[i]);
          d.Post();
        }
        // Returns to the first record, so the memory kind starts at RecNo 1 like the query does
        // after Open.
        d.First();
      }
    }
    return d;
  }
  // Attaches every event, recording its name.
  void Record(Dataset& d) {
    // rec returns one handler per event name. Each handler captures a string literal, so the
    // pointer stays valid, and appends the name to log in the order the events fire.
    auto rec = [this](const char* name) { return [this, name](Dataset&) { log.push_back(name); }; };
    d.OnNewRecord = rec("OnNewRecord");
    d.AfterInsert = rec("AfterInsert");
    d.BeforeEdit = rec("BeforeEdit");
    d.AfterEdit = rec("AfterEdit");
    d.BeforePost = rec("BeforePost");
    d.AfterPost = rec("AfterPost");
    d.AfterCancel = rec("AfterCancel");
    d.BeforeDelete = rec("BeforeDelete");
    d.AfterDelete = rec("AfterDelete");
  }
  // Reads NOME of the current record as text. Most checks identify the current row this way.
  std::string Nome(Dataset& d) { return d.FieldByName("NOME").AsString(); }

  // The fixture owns the kind, so the dataset that OpenData returns by reference lives for the
  // whole test body.
  Kind kind;
  // Shared by Record's handlers and by tests that replace one handler but still push the same
  // name, so the order checks keep working.
  std::vector<std::string> log;
};

using Kinds = ::testing::Types<QueryKind, MemKind>;
// Every TYPED_TEST below runs once with QueryKind and once with MemKind.
TYPED_TEST_SUITE(DatasetSemantics, Kinds);

TYPED_TEST(DatasetSemantics, OpenPositionsOnFirstRecordAndFiresAfterOpen) {
  {
    // Uses a fresh local kind instead of OpenData, so AfterOpen can be attached before Open runs.
    TypeParam k;
    int opened = 0;
    Dataset& d = k.Make(*this, false);
    d.AfterOpen = [&](Dataset& ds) {
      ++opened;
      EXPECT_EQ(ds.State(), DatasetState::Browse);
    };
    if constexpr (std::is_same_v<TypeParam, QueryKind>) {
      d.Open();
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(d.RecNo(), 1);
      EXPECT_EQ(d.RecordCount(), 3);
      EXPECT_TRUE(d.Bof());
      EXPECT_FALSE(d.Eof());
      EXPECT_EQ(d.FieldByName("nome").AsString(), "Ana");
    } else {
      d.Open();
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(d.RecordCount(), 0) << "a memory table opens empty";
    }
  }
  // The fixture's own kind is opened empty: RecNo is 0, and Bof and Eof are both true.
  Dataset& e = this->OpenData(true);
  EXPECT_TRUE(e.Active());
  EXPECT_EQ(e.RecNo(), 0);
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_TRUE(e.Eof());
  EXPECT_TRUE(e.Bof());
}

TYPED_TEST(DatasetSemantics, NavigationAndEofLoop) {
  Dataset& d = this->OpenData();
  std::vector<std::string> seen;
  // Next past the last record sets Eof without leaving it. RecNo is still 3 afterwards.
  for (d.First(); !d.Eof(); d.Next()) seen.push_back(this->Nome(d));
  EXPECT_EQ(seen, (std::vector<std::string>{"Ana", "Bruno", "carla"}));
  EXPECT_EQ(d.RecNo(), 3);
  d.Prior();
  EXPECT_EQ(d.RecNo(), 2);
  // From record 2, moving by -5 stops at record 1. MoveBy returns the steps actually taken, here
  // -1, and sets Bof.
  EXPECT_EQ(d.MoveBy(-5), -1);
  EXPECT_TRUE(d.Bof());
  d.SetRecNo(3);
  EXPECT_EQ(this->Nome(d), "carla");
  d.SetRecNo(99);  // clamped, like a re-read that lost rows
  EXPECT_EQ(d.RecNo(), 3);
  // Last also sets Eof, not only a Next past the end.
  d.Last();
  EXPECT_TRUE(d.Eof());
}

TYPED_TEST(DatasetSemantics, InsertRunsNewRecordThenAfterInsert) {
  Dataset& d = this->OpenData();
  this->Record(d);
  // Replaces the recorded OnNewRecord so it also sets a default. It pushes the same name, so the
  // log comparison still holds.
  d.OnNewRecord = [&](Dataset& ds) {
    this->log.push_back("OnNewRecord");
    EXPECT_EQ(ds.State(), DatasetState::Insert);
    ds.FieldByName("VALOR").SetAsFloat(7);
  };
  // Insert on record 2 makes the new record RecNo 2, and the old second row moves down.
  d.SetRecNo(2);
  d.Insert();
  EXPECT_EQ(this->log, (std::vector<std::string>{"OnNewRecord", "AfterInsert"}));
  EXPECT_EQ(d.State(), DatasetState::Insert);
  EXPECT_EQ(d.RecNo(), 2) << "Insert puts the new record at the current position";
  EXPECT_EQ(d.FieldByName("VALOR").AsFloat(), 7) << "defaults count as values of the record";
  EXPECT_FALSE(d.Modified()) << "defaults alone do not make the record modified";
  d.FieldByName("ID").SetAsInteger(9);
  d.FieldByName("NOME").SetAsString("Novo");
  d.Post();
  EXPECT_EQ(d.RecordCount(), 4);
  EXPECT_EQ(d.FieldByName("VALOR").AsFloat(), 7);
  // After the post there are 4 records, so Append makes the new record RecNo 5. Cancel drops it,
  // and the count is back to 4.
  d.Append();
  EXPECT_EQ(d.RecNo(), 5);
  d.Cancel();
  EXPECT_EQ(d.RecordCount(), 4);
}

TYPED_TEST(DatasetSemantics, InsertLeavesPendingEditFirst) {
  Dataset& d = this->OpenData();
  this->Record(d);
  d.Edit();
  d.FieldByName("NOME").SetAsString("Ana Maria");
  // Append from a modified Edit posts that edit first: BeforePost and AfterPost come before
  // OnNewRecord. The later Cancel drops only the appended record.
  d.Append();
  EXPECT_EQ(this->log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost",
                                                 "AfterPost", "OnNewRecord", "AfterInsert"}));
  d.Cancel();
  d.First();
  EXPECT_EQ(this->Nome(d), "Ana Maria");
}

TYPED_TEST(DatasetSemantics, EditFiresOnceAndOnlyFromBrowse) {
  Dataset& d = this->OpenData();
  this->Record(d);
  d.BeforeEdit = [&](Dataset& ds) {
    this->log.push_back("BeforeEdit");
    EXPECT_EQ(ds.State(), DatasetState::Browse);
  };
  d.Edit();
  // A second Edit while already in Edit fires no events.
  d.Edit();
  EXPECT_EQ(this->log, (std::vector<std::string>{"BeforeEdit", "AfterEdit"}));
  EXPECT_EQ(d.State(), DatasetState::Edit);
  d.Cancel();
  d.Insert();
  this->log.clear();
  // Edit in Insert state neither switches to Edit nor fires anything.
  d.Edit();
  EXPECT_TRUE(this->log.empty());
  EXPECT_EQ(d.State(), DatasetState::Insert);
}

TYPED_TEST(DatasetSemantics, BeforePostFailureKeepsRecordAndValues) {
  struct Case {
    const char* name;
    std::function<void()> fail;
  };
  // Two ways BeforePost can refuse: a silent Abort and a DatabaseError carrying a message. Both
  // must keep the record in its state with the typed values.
  const Case cases[] = {{"silent abort", [] { throw Abort(); }},
                        {"error", [] { throw DatabaseError("É obrigatório informar o campo"); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeParam k;
    Dataset& d = k.Make(*this, false);
    d.Open();
    // The memory table opens empty, so one row is appended to have something to edit.
    if constexpr (std::is_same_v<TypeParam, MemKind>) {
      d.Append();
      d.FieldByName("NOME").SetAsString("Ana");
      d.Post();
    }
    // Toggling refuse lets a later Post succeed without replacing the handler.
    bool refuse = true;
    int after_post = 0;
    d.BeforePost = [&](Dataset&) {
      if (refuse) c.fail();
    };
    d.AfterPost = [&](Dataset&) { ++after_post; };
    d.Edit();
    d.FieldByName("NOME").SetAsString("Outro");
    EXPECT_ANY_THROW(d.Post());
    EXPECT_EQ(d.State(), DatasetState::Edit);
    EXPECT_EQ(d.FieldByName("NOME").AsString(), "Outro");
    EXPECT_ANY_THROW(d.Next()) << "moving away posts, and the post is refused again";
    EXPECT_EQ(d.State(), DatasetState::Edit);
    // A refused post never reaches AfterPost.
    EXPECT_EQ(after_post, 0);
    refuse = false;
    d.Post();
    EXPECT_EQ(after_post, 1);
    EXPECT_EQ(d.FieldByName("NOME").AsString(), "Outro");
    // A new record whose post is refused stays in Insert, with its typed value kept.
    d.Insert();
    d.FieldByName("NOME").SetAsString("Nova");
    refuse = true;
    EXPECT_ANY_THROW(d.Post());
    EXPECT_EQ(d.State(), DatasetState::Insert);
    EXPECT_EQ(d.FieldByName("NOME").AsString(), "Nova");
  }
}

TYPED_TEST(DatasetSemantics, CancelRestoresAndDropsInsertedRecord) {
  Dataset& d = this->OpenData();
  this->Record(d);
  d.SetRecNo(2);
  d.Edit();
  d.FieldByName("NOME").SetAsString("X");
  // Cancel restores the value as read. Cancelling the insert at position 2 removes that record and
  // leaves the old second row current.
  d.Cancel();
  EXPECT_EQ(this->Nome(d), "Bruno");
  d.Insert();
  d.FieldByName("NOME").SetAsString("Y");
  d.Cancel();
  EXPECT_EQ(d.RecordCount(), 3);
  EXPECT_EQ(d.RecNo(), 2);
  EXPECT_EQ(this->Nome(d), "Bruno");
  EXPECT_EQ(d.State(), DatasetState::Browse);
  EXPECT_EQ(std::count(this->log.begin(), this->log.end(), "AfterCancel"), 2);
}

TYPED_TEST(DatasetSemantics, DeleteRules) {
  Dataset& d = this->OpenData();
  this->Record(d);
  d.Insert();
  d.Delete();  // a record in insert is only cancelled
  EXPECT_EQ(this->log, (std::vector<std::string>{"OnNewRecord", "AfterInsert", "AfterCancel"}));
  EXPECT_EQ(d.RecordCount(), 3);

  // A throwing BeforeDelete stops the delete, and the Abort reaches the caller.
  d.BeforeDelete = [](Dataset&) { throw Abort(); };
  EXPECT_THROW(d.Delete(), Abort);
  EXPECT_EQ(d.RecordCount(), 3);

  // Record replaces the throwing BeforeDelete with a logging one. It does not clear log, so the
  // test clears it.
  this->Record(d);
  this->log.clear();
  d.Last();
  d.Delete();
  EXPECT_EQ(this->log, (std::vector<std::string>{"BeforeDelete", "AfterDelete"}));
  EXPECT_EQ(d.RecordCount(), 2);
  EXPECT_EQ(d.RecNo(), 2) << "after deleting the last record the new last is current";
  EXPECT_EQ(this->Nome(d), "Bruno");
}

TYPED_TEST(DatasetSemantics, MovingAwayPostsModifiedAndCancelsUnmodified) {
  // Six ways of leaving record 2, each tried with and without a typed change. Every run uses a
  // fresh local kind, so posts from earlier runs do not carry over.
  struct Move {
    const char* name;
    std::function<void(Dataset&)> go;
  };
  const Move moves[] = {
      {"Next", [](Dataset& d) { d.Next(); }},
      {"Prior", [](Dataset& d) { d.Prior(); }},
      {"First", [](Dataset& d) { d.First(); }},
      {"Last", [](Dataset& d) { d.Last(); }},
      {"RecNo", [](Dataset& d) { d.SetRecNo(3); }},
      {"Locate", [](Dataset& d) { d.Locate("NOME", Variant("carla")); }},
  };
  for (const Move& m : moves) {
    for (bool typed : {true, false}) {
      SCOPED_TRACE(std::string(m.name) + (typed ? " after typing" : " without typing"));
      TypeParam k;
      Dataset& d = k.Make(*this, false);
      d.Open();
      if constexpr (std::is_same_v<TypeParam, MemKind>) {
        for (const char* n : {"Ana", "Bruno", "carla"}) {
          d.Append();
          d.FieldByName("NOME").SetAsString(n);
          d.Post();
        }
      }
      d.SetRecNo(2);
      int posts = 0, cancels = 0;
      d.AfterPost = [&](Dataset&) { ++posts; };
      d.AfterCancel = [&](Dataset&) { ++cancels; };
      d.Edit();
      if (typed) d.FieldByName("NOME").SetAsString("Beto");
      m.go(d);
      EXPECT_EQ(d.State(), DatasetState::Browse);
      // An edit with a typed value is posted on leaving. An edit without one is cancelled, so
      // exactly one of the two counters moves.
      EXPECT_EQ(posts, typed ? 1 : 0);
      EXPECT_EQ(cancels, typed ? 0 : 1);
      // Locate both checks which value was kept and moves the current record for the insert that
      // follows.
      EXPECT_TRUE(d.Locate("NOME", Variant(typed ? "Beto" : "Bruno")));
      // An inserted record that only got defaults is dropped when leaving it.
      d.OnNewRecord = [](Dataset& ds) { ds.FieldByName("VALOR").SetAsFloat(0); };
      // OnNewRecord sets only VALOR, and defaults do not mark the record modified. Leaving an
      // untyped insert therefore drops it (3 records), while a typed one is posted (4).
      d.Insert();
      if (typed) d.FieldByName("NOME").SetAsString("Nova");
      m.go(d);
      EXPECT_EQ(d.RecordCount(), typed ? 4 : 3);
    }
  }
}

TYPED_TEST(DatasetSemantics, FieldWritesNeedEditAndConvertValues) {
  Dataset& d = this->OpenData();
  try {
    d.FieldByName("NOME").SetAsString("x");
    FAIL() << "no error in browse";
  } catch (const DatabaseError& e) {
    // Writing in Browse state is refused with exactly this message.
    EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
  }
  d.Edit();
  try {
    // A comma decimal is refused. A dot with surrounding spaces is accepted, and an empty string
    // sets the field to null.
    d.FieldByName("VALOR").SetAsString("12,5");
    FAIL() << "no conversion error";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "'12,5' não é um número válido para o campo 'VALOR'");
  }
  EXPECT_EQ(d.FieldByName("VALOR").AsFloat(), 10.5) << "a refused value loses nothing";
  d.FieldByName("VALOR").SetAsString(" 12.5 ");
  EXPECT_EQ(d.FieldByName("VALOR").AsFloat(), 12.5);
  d.FieldByName("VALOR").SetAsString("");
  EXPECT_TRUE(d.FieldByName("VALOR").IsNull());
  // The text is read as day/month/year, so 05/03/2024 gives the 5th of March. 31/02/2024 is
  // refused.
  d.FieldByName("DATA").SetAsString("05/03/2024");
  EXPECT_EQ(d.FieldByName("DATA").AsDateTime(), DateTime::FromParts(2024, 3, 5));
  EXPECT_THROW(d.FieldByName("DATA").SetAsString("31/02/2024"), DatabaseError);
  // A read-only field refuses writes even in Edit.
  d.FieldByName("ID").SetReadOnly(true);
  EXPECT_THROW(d.FieldByName("ID").SetAsInteger(5), DatabaseError);
  try {
    // FieldByName throws for an unknown name, while FindField returns null.
    d.FieldByName("NAO_EXISTE");
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'NAO_EXISTE' not found");
  }
  EXPECT_EQ(d.FindField("nao_existe"), nullptr);
}

TYPED_TEST(DatasetSemantics, OldValueIsTheValueAsRead) {
  Dataset& d = this->OpenData();
  // Only the query kind is checked. For the memory kind this test does nothing.
  if constexpr (std::is_same_v<TypeParam, QueryKind>) {
    d.Edit();
    d.FieldByName("NOME").SetAsString("Outra");
    EXPECT_EQ(d.FieldByName("NOME").OldValue().AsString(), "Ana");
    d.Post();
    EXPECT_EQ(d.FieldByName("NOME").OldValue().AsString(), "Ana") << "cached, not yet applied";
    d.Insert();
    d.FieldByName("NOME").SetAsString("Nova");
    // A record in Insert has no value as read, so its OldValue is null.
    EXPECT_TRUE(d.FieldByName("NOME").OldValue().IsNull());
  }
}

// A posted record keeps only what differs from its row as read; reading it
// back must still give every value, through later posts and a cancel.
TYPED_TEST(DatasetSemantics, RepeatedPostsOfOneRecordKeepEveryValue) {
  Dataset& d = this->OpenData();
  // Keeps the first row's values as read, to compare after two posts that end with VALOR back at
  // its original value.
  const std::string nome = d.FieldByName("NOME").AsString();
  const Variant valor = d.FieldByName("VALOR").Value();
  d.Edit();
  d.FieldByName("VALOR").SetAsFloat(99);
  d.Post();
  d.Edit();
  d.FieldByName("NOME").SetAsString("Outra");
  d.FieldByName("VALOR").SetValue(valor);  // back to the value as read
  d.Post();
  // Moving away and back reads record 1 again from what was posted. NOME must be the new value,
  // and VALOR must still be present even though it no longer differs from the row as read.
  d.Next();
  d.Prior();
  EXPECT_EQ(d.FieldByName("NOME").AsString(), "Outra");
  EXPECT_EQ(d.FieldByName("VALOR").Value(), valor);
  EXPECT_EQ(d.FieldByName("ID").AsInteger(), 1);
  if constexpr (std::is_same_v<TypeParam, QueryKind>) {
    // After two posts, OldValue is still the value as read.
    EXPECT_EQ(d.FieldByName("NOME").OldValue().AsString(), nome);
    // CancelUpdates discards the cached posts, so the fields show the values as read again.
    this->kind.q.CancelUpdates();
    EXPECT_EQ(d.FieldByName("NOME").AsString(), nome);
    EXPECT_EQ(d.FieldByName("VALOR").Value(), valor);
  }
}

TYPED_TEST(DatasetSemantics, EventsCanBeDetachedAndReattached) {
  Dataset& d = this->OpenData();
  int posts = 0;
  d.AfterPost = [&](Dataset&) { ++posts; };
  // Events are copyable. Saving one and assigning nullptr detaches it, and assigning the copy back
  // reattaches it.
  const Dataset::Event saved = d.AfterPost;
  d.AfterPost = nullptr;
  d.Edit();
  d.FieldByName("VALOR").SetAsFloat(1);
  d.Post();
  EXPECT_EQ(posts, 0);
  d.AfterPost = saved;
  d.Edit();
  d.FieldByName("VALOR").SetAsFloat(2);
  d.Post();
  EXPECT_EQ(posts, 1);
}

// Views move one row for one record added or removed; the row is where the
// record is (or was) in the dataset's order.
TYPED_TEST(DatasetSemantics, OneRecordAddedOrRemovedIsReportedAsOneRow) {
  Dataset& d = this->OpenData();
  std::vector<std::pair<DataEvent, int>> rows;
  // Keeps only the row-level events. Rows are zero-based, so inserting at RecNo 2 reports row 1,
  // and appending to three records reports row 3.
  const int id = d.AddObserver([&](DataEvent e, int row) {
    if (e != DataEvent::StateChanged && e != DataEvent::Scrolled) rows.emplace_back(e, row);
  });
  using Events = std::vector<std::pair<DataEvent, int>>;
  struct Case {
    const char* what;
    std::function<void()> act;
    Events want;
  };
  const Case cases[] = {
      {"insert before the second", [&] { d.SetRecNo(2); d.Insert(); }, {{DataEvent::RowInserted, 1}}},
      {"cancel the insert", [&] { d.Cancel(); }, {{DataEvent::RowRemoved, 1}}},
      {"append", [&] { d.Append(); }, {{DataEvent::RowInserted, 3}}},
      {"post the appended", [&] {
         d.FieldByName("ID").SetAsInteger(9);
         d.Post();
       }, {{DataEvent::RecordChanged, 3}, {DataEvent::RecordChanged, 3}}},
      {"delete the third", [&] { d.SetRecNo(3); d.Delete(); }, {{DataEvent::RowRemoved, 2}}},
      {"cancel an edit", [&] {
         d.Edit();
         d.Cancel();
       }, {{DataEvent::RecordChanged, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rows.clear();
    c.act();
    EXPECT_EQ(rows, c.want);
  }
  // 3 rows, plus the appended one, minus the deleted one, leaves 3.
  EXPECT_EQ(d.RecordCount(), 3);
  d.RemoveObserver(id);  // `rows` goes before the dataset
}

TYPED_TEST(DatasetSemantics, DisabledControlsGetOneReloadAtTheEnd) {
  Dataset& d = this->OpenData();
  std::vector<DataEvent> events;
  const int id = d.AddObserver([&](DataEvent e, int) { events.push_back(e); });
  d.DisableControls();
  // The calls nest. The first EnableControls sends nothing, and only the second sends a single
  // DatasetChanged for the whole loop of posts.
  d.DisableControls();
  for (d.First(); !d.Eof(); d.Next()) {
    d.Edit();
    d.FieldByName("VALOR").SetAsFloat(1);
    d.Post();
  }
  d.EnableControls();
  EXPECT_TRUE(events.empty());
  d.EnableControls();
  EXPECT_EQ(events, std::vector<DataEvent>{DataEvent::DatasetChanged});
  events.clear();
  d.Edit();
  // With controls enabled again, Edit reports a state change and a field write reports
  // RecordChanged as its latest event.
  EXPECT_NE(std::find(events.begin(), events.end(), DataEvent::StateChanged), events.end());
  d.FieldByName("VALOR").SetAsFloat(3);
  EXPECT_EQ(events.back(), DataEvent::RecordChanged);
  // After RemoveObserver, Cancel reaches the callback no more.
  d.RemoveObserver(id);
  events.clear();
  d.Cancel();
  EXPECT_TRUE(events.empty());
}

TYPED_TEST(DatasetSemantics, LocateOptionsAndMisses) {
  Dataset& d = this->OpenData();
  // By default Locate matches case and the whole value, so the upper-case key misses and the
  // current record stays where it was.
  EXPECT_FALSE(d.Locate("NOME", Variant("CARLA")));
  EXPECT_EQ(d.RecNo(), 1) << "a miss does not move";
  EXPECT_TRUE(d.Locate("NOME", Variant("CARLA"), kLoCaseInsensitive));
  EXPECT_EQ(d.RecNo(), 3);
  // The field name matches without regard to case, and kLoPartialKey matches a prefix of the
  // value.
  EXPECT_TRUE(d.Locate("nome", Variant("Br"), kLoPartialKey));
  EXPECT_EQ(d.RecNo(), 2);
  // Several fields are separated by ';' and take one value each. A combination no row has returns
  // false.
  EXPECT_TRUE(d.Locate("ID;NOME", {Variant(3), Variant("carla")}));
  EXPECT_FALSE(d.Locate("ID;NOME", {Variant("1"), Variant("carla")}));
  EXPECT_TRUE(d.Locate("VALOR", Variant()));
  EXPECT_EQ(d.RecNo(), 2) << "a null key finds the record with a null value";
  // Text that is not a number for ID, or fewer values than fields, throws instead of returning
  // false.
  EXPECT_THROW(d.Locate("ID", Variant("um")), DatabaseError);
  EXPECT_THROW(d.Locate("ID;NOME", {Variant(1)}), DatabaseError);
}

TYPED_TEST(DatasetSemantics, BookmarksSurviveInsertsAndDeletes) {
  Dataset& d = this->OpenData();
  d.SetRecNo(3);
  const auto bm = d.GetBookmark();
  d.First();
  // Deleting the first record and inserting one before the new first shifts every position. The
  // bookmark must still find its record.
  d.Delete();
  d.Insert();
  d.FieldByName("NOME").SetAsString("Z");
  d.Post();
  d.GotoBookmark(bm);
  EXPECT_EQ(this->Nome(d), "carla");
  // Once its record is deleted, the bookmark is invalid and GotoBookmark throws.
  d.Delete();
  EXPECT_FALSE(d.BookmarkValid(bm));
  EXPECT_THROW(d.GotoBookmark(bm), DatabaseError);
}

}  // namespace
}  // namespace db
