// Queries: parameters, the cached change log and the update object.
#include <gtest/gtest.h>

#include "db_test_support.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

namespace db {
namespace {

using testing::DbFixture;

// Each name is returned once, in order of first appearance and spelled as first seen; the later :b
// is not added because :B is already present. Names inside quotes and comments are skipped, as are
// the :: casts and the := assignment. The numeric :1 and quoted :"Quoted" do count.
TEST(ParamNames, SkipsLiteralsCommentsAndAssignments) {
  EXPECT_EQ(ParamNames("select :a, :B, :a, ':x', \":y\", :1 from t -- :c\n"
                       "where x::int = 1 /* :d */ and y := 2 and z = :\"Quoted\" and w=:b"),
            (std::vector<std::string>{"a", "B", "1", "Quoted"}));
  // A doubled quote does not end the literal, so :no stays inside it.
  EXPECT_EQ(ParamNames("select 'it''s :no' from dual where a = :yes"),
            (std::vector<std::string>{"yes"}));
}

// Every test starts after the fixture's setup with q and upd already prepared by PrepareQuery. The
// tests rely on table T holding ids 1 to 3 (Ana, Bruno, carla) and on q caching updates unless
// told otherwise.
class QueryTest : public DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    PrepareQuery(q, upd);
  }
  Query q;
  UpdateSQL upd;
};

// Parameter lookup ignores case (:min is set as "MIN"). A numeric column such as ID is typed
// Float. AsString formats the datetime with the day first and no seconds.
TEST_F(QueryTest, ReadsTypedFieldsAndParams) {
  q.SQL().Clear();
  q.SQL().Add("SELECT ID, NOME, VALOR, DATA FROM T WHERE ID >= :min and NOME <> :Nome");
  q.ParamByName("MIN").SetFloat(2);
  q.ParamByName("nome").SetString("x");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("ID").DataType(), FieldType::Float);
  EXPECT_EQ(q.FieldByName("NOME").DataType(), FieldType::String);
  EXPECT_EQ(q.FieldByName("NOME").Size(), 30);
  EXPECT_EQ(q.FieldByName("DATA").DataType(), FieldType::DateTime);
  EXPECT_TRUE(q.FieldByName("VALOR").IsNull());
  q.Next();
  EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), DateTime::FromParts(2024, 3, 5, 10, 30));
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "05/03/2024 10:30");

  // Editing one line of the text closes the query and reparses the parameters. The new parameter
  // has no value, so Open fails with an error that names the query and the parameter.
  q.SQL().Set(0, "SELECT ID FROM T WHERE ID = :other");
  EXPECT_FALSE(q.Active()) << "changing the text closes the query";
  EXPECT_EQ(q.GetParams().size(), 1u);
  try {
    q.Open();
    FAIL() << "opened without a parameter value";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_T: No value for parameter 'other'");
  }
}

// Declared types and sizes replace what the engine reports, and declaring a name in lower case
// still matches the field DESCRICAO. Undeclared SELECIONADO keeps the engine's Float.
TEST_F(QueryTest, DeclaredFieldsOverrideTheEngine) {
  q.SQL().Clear();
  q.SQL().Add("SELECT ID, NOME, NULL DESCRICAO, 0 SELECIONADO FROM T");
  q.DeclareField("descricao", FieldType::String, 16);
  q.DeclareField("ID", FieldType::String, 10);  // numbers kept as read
  q.Open();
  EXPECT_EQ(q.FieldByName("DESCRICAO").Size(), 16);
  EXPECT_EQ(q.FieldByName("SELECIONADO").DataType(), FieldType::Float);
  EXPECT_EQ(q.FieldByName("ID").DataType(), FieldType::String);
  EXPECT_EQ(q.FieldByName("ID").AsString(), "1");
}

// The same Field object is reused across Close and Open, so its display format survives. The
// format "#,0.00" applied to 10.5 shows "10,50", with a comma as the decimal separator.
TEST_F(QueryTest, FieldObjectsAndDisplayFormatsSurviveReopen) {
  q.Open();
  Field* valor = &q.FieldByName("VALOR");
  valor->SetDisplayFormat("#,0.00");
  q.Close();
  q.Open();
  EXPECT_EQ(&q.FieldByName("VALOR"), valor);
  EXPECT_EQ(valor->DisplayText(), "10,50");
}

// Trace of the log: Ana's two edits give one update (id 1 to 10), Bruno gives one delete, and Davi
// gives one insert carrying VALOR 4, while Fantasma gives nothing. Davi reuses id 1, so the update
// must run before the insert. The result is "1:Davi:4 3:carla:30 10:Ana Maria:11".
TEST_F(QueryTest, CachedLogAppliesInOrderWithOldValues) {
  q.Open();
  q.Edit();  // Ana: the key changes, so OLD_ID must be the id as read
  q.FieldByName("ID").SetAsInteger(10);
  q.FieldByName("NOME").SetAsString("Ana Maria");
  q.Post();
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(11);
  q.Post();
  q.Next();
  q.Delete();  // Bruno
  q.Append();  // inserted, modified: one insert
  q.FieldByName("ID").SetAsInteger(1);  // takes Ana's old id: needs the update first
  q.FieldByName("NOME").SetAsString("Davi");
  q.Post();
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(4);
  q.Post();
  q.Append();  // inserted then deleted: nothing
  q.FieldByName("ID").SetAsInteger(77);
  q.FieldByName("NOME").SetAsString("Fantasma");
  q.Post();
  q.Delete();
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(Sql("SELECT count(*) FROM T"), "3") << "nothing written before ApplyUpdates";

  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Sql("SELECT group_concat(ID || ':' || NOME || ':' || ifnull(VALOR,'-'), ' ') "
                "FROM (SELECT * FROM T ORDER BY ID)"),
            "1:Davi:4 3:carla:30 10:Ana Maria:11");
  EXPECT_EQ(q.RecordCount(), 3);
  q.First();
  EXPECT_EQ(q.FieldByName("NOME").OldValue().AsString(), "Ana Maria")
      << "after commit the posted values are the values as read";
}

// The failed apply happens inside a rolled-back transaction and leaves the log intact. Editing the
// pending insert changes it in place, so the retry writes one row: 3 read rows plus 1 gives 4.
TEST_F(QueryTest, FailedApplyKeepsLogAndRetryWritesOnce) {
  q.Open();
  q.Append();
  q.FieldByName("ID").SetAsInteger(4);
  q.Post();  // NOME is NOT NULL in the table: the apply fails
  conn->StartTransaction();
  EXPECT_THROW(q.ApplyUpdates(), DatabaseError);
  conn->Rollback();
  EXPECT_TRUE(q.UpdatesPending());
  q.Edit();
  q.FieldByName("NOME").SetAsString("Duda");
  q.Post();
  conn->StartTransaction();
  q.ApplyUpdates();
  conn->Commit();
  q.CommitUpdates();
  EXPECT_EQ(Sql("SELECT count(*) FROM T WHERE ID = 4 AND NOME = 'Duda'"), "1");
  EXPECT_EQ(Sql("SELECT count(*) FROM T"), "4");
}

// The editor's save cycle: the after-post step applies the cache in a
// transaction, re-reads the query and returns to the saved record number.
TEST_F(QueryTest, AfterPostCanApplyReopenAndReposition) {
  // On failure the record is put back into Edit before rethrowing, which is why Post's caller sees
  // state Edit. CommitUpdates runs only after the transaction commits, and the test expects no
  // transaction left open after a failure.
  auto apply = [&](Dataset&) {
    try {
      Transaction transaction(*conn);
      q.ApplyUpdates();
      transaction.Commit();
    } catch (...) {
      q.Edit();
      throw;
    }
    q.CommitUpdates();
  };
  int position = 0;
  // The position is saved before posting because AfterPost's Close and Open move back to the first
  // record.
  q.BeforePost = [&](Dataset& d) { position = d.RecNo(); };
  q.AfterPost = [&](Dataset& d) {
    apply(d);
    q.Close();
    q.Open();
    q.SetRecNo(position);
  };
  q.AfterDelete = apply;
  q.Open();
  q.SetRecNo(2);
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(20);
  q.Post();
  EXPECT_EQ(q.RecNo(), 2);
  EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 20);
  EXPECT_FALSE(q.UpdatesPending());

  // A failed write leaves the change cached and the record back in edit.
  q.Edit();
  q.FieldByName("NOME").Clear();  // NOT NULL in the table
  EXPECT_THROW(q.Post(), DatabaseError);
  EXPECT_EQ(q.State(), DatasetState::Edit);
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_FALSE(conn->InTransaction());
  q.FieldByName("NOME").SetAsString("Bruna");
  q.Post();
  EXPECT_EQ(Sql("SELECT NOME FROM T WHERE ID = 2"), "Bruna");

  // Deleting selected records one by one; a refused one ends the loop.
  q.BeforeDelete = [](Dataset& d) {
    if (d.FieldByName("ID").AsInteger() == 3) throw Abort();
  };
  q.DisableControls();
  try {
    // The row with id 1 is deleted and applied through AfterDelete. BeforeDelete then throws Abort
    // for id 3, so id 2 is never reached and rows 2 and 3 remain.
    for (int id : {1, 3, 2}) {
      ASSERT_TRUE(q.Locate("ID", Variant(id)));
      q.Delete();
    }
    FAIL() << "the refusal did not stop the loop";
  } catch (const Abort&) {
  }
  q.EnableControls();
  EXPECT_EQ(Sql("SELECT group_concat(ID, ',') FROM T"), "2,3");
}

// CancelUpdates brings back the edited and deleted rows as read and removes the appended one. The
// later ApplyUpdates therefore writes nothing.
TEST_F(QueryTest, CancelUpdatesRestoresWhatWasRead) {
  q.Open();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Mudou");
  q.Post();
  q.Next();
  q.Delete();
  q.Append();
  q.FieldByName("ID").SetAsInteger(8);
  q.FieldByName("NOME").SetAsString("Nova");
  q.Post();
  q.CancelUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  std::vector<std::string> names;
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("NOME").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Bruno", "carla"}));
  q.ApplyUpdates();
  EXPECT_EQ(Sql("SELECT group_concat(NOME, ',') FROM T"), "Ana,Bruno,carla");
}

// Closing the query drops the cached log, so reopening shows the stored "Ana" with nothing
// pending.
TEST_F(QueryTest, CloseDiscardsUnappliedChanges) {
  q.Open();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Mudou");
  q.Post();
  q.Close();
  q.Open();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana");
}

// With caching off, each Post and Delete writes at once. Once the update object is removed, Post
// has no statement to run, so it throws and leaves the record in Edit.
TEST_F(QueryTest, WithoutCachedUpdatesPostsWriteThrough) {
  q.SetCachedUpdates(false);
  q.Open();
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(99);
  q.Post();
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "99");
  q.Append();
  q.FieldByName("ID").SetAsInteger(5);
  q.FieldByName("NOME").SetAsString("Eva");
  q.FieldByName("DATA").SetAsDateTime(DateTime::FromParts(2025, 6, 7));
  q.Post();
  EXPECT_EQ(Sql("SELECT DATA FROM T WHERE ID = 5"), "2025-06-07 00:00:00");
  q.First();
  q.Delete();
  EXPECT_EQ(Sql("SELECT count(*) FROM T WHERE ID = 1"), "0");

  q.SetUpdateObject(nullptr);
  q.Edit();
  q.FieldByName("NOME").SetAsString("Sem");
  EXPECT_THROW(q.Post(), DatabaseError);
  EXPECT_EQ(q.State(), DatasetState::Edit);
}

// The modify statement's parameters are checked against the query's fields before anything runs.
// With OLD_ID + 100 the update matches no row, and that zero row count is reported as the system
// message without the query name, leaving the log pending.
TEST_F(QueryTest, UpdateStatementErrorsNameTheProblem) {
  upd.ModifySQL.Clear();
  upd.ModifySQL.Add("UPDATE T SET NOME = :NOME_ERRADO WHERE ID = :OLD_ID");
  q.Open();
  q.Edit();
  q.FieldByName("NOME").SetAsString("x");
  q.Post();
  try {
    q.ApplyUpdates();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "Q_T: Parameter 'NOME_ERRADO' of the modify statement names no field of the query");
  }
  upd.ModifySQL.Set(0, "UPDATE T SET NOME = :NOME WHERE ID = :OLD_ID + 100");
  // A row another user deleted meanwhile: said to the user as the system's
  // own message, without the query's name.
  try {
    q.ApplyUpdates();
    FAIL() << "a statement that changes no row fails";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "O registro não foi gravado: a alteração atingiu 0 registros em vez de 1. Ele pode ter "
                 "sido alterado ou excluído por outro usuário.");
  }
  EXPECT_TRUE(q.UpdatesPending());
}

// Apply runs the modify statement for the current record straight away, outside ApplyUpdates.
TEST_F(QueryTest, UpdateObjectAppliesTheCurrentRecordAtOnce) {
  q.Open();
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(5);
  q.Post();
  upd.Apply(UpdateKind::Modify);
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "5");
  EXPECT_EQ(upd.DataSet(), &q);
}

// Ids 2 and 3 are greater than 1, so 2 rows change.
TEST_F(QueryTest, ExecSqlReportsRowsAffected) {
  Query cmd;
  cmd.SetDatabaseName("DATA_BASE");
  cmd.SQL().Add("UPDATE T SET VALOR = :v WHERE ID > :id");
  cmd.ParamByName("v").SetFloat(1);
  cmd.ParamByName("id").SetFloat(1);
  cmd.ExecSQL();
  EXPECT_EQ(cmd.RowsAffected(), 2);
}

// The error names the database with the spelling it was given.
TEST_F(QueryTest, UnknownDatabaseNameIsAClearError) {
  Query other;
  other.SetDatabaseName("Outra_Base");
  other.SQL().Add("SELECT 1 X FROM DUAL");
  try {
    other.Open();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Database 'Outra_Base' not found");
  }
}

TEST_F(QueryTest, LargeResultStaysCompact) {
  // Rule-shaped rows: numbers (many null), short texts and dates.
  testing::Exec(handle,
       "CREATE TABLE R(A NUMBER, B NUMBER, C NUMBER, D NUMBER, E NUMBER, F NUMBER, "
       "G NUMBER, H NUMBER, UF VARCHAR2(2), CST VARCHAR2(3), USU VARCHAR2(30), DT DATE);"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 20000) "
       "INSERT INTO R SELECT i, i*0.5, CASE WHEN i%3=0 THEN NULL ELSE 12 END, NULL, NULL, 0, 1, "
       "i%7, 'SP', '000', 'KOVRA', '2024-01-02 00:00:00' FROM n;");
  // This uses "Data_Base" where others use "DATA_BASE", relying on the name being matched without
  // regard to case.
  Query r;
  r.SetDatabaseName("Data_Base");
  r.SQL().Add("SELECT A, B, C, D, E, F, G, H, UF, CST, USU, DT FROM R");
  r.Open();
  ASSERT_EQ(r.RecordCount(), 20000);
  // raw counts text bytes plus 8 for each non-null other value, so null cells cost nothing. The
  // store may use at most twice that.
  std::size_t raw = 0;
  for (int row = 0; row < r.RecordCount(); ++row) {
    for (int c = 0; c < r.FieldCount(); ++c) {
      const Variant v = r.CellValue(row, c);
      if (const std::string* t = v.text()) raw += t->size();
      else if (!v.IsNull()) raw += 8;
    }
  }
  EXPECT_LE(r.StoreBytes(), 2 * raw);
  // On the last row, A is 20000 and C is 12 because 20000 % 3 is 2, not 0, while D is null on
  // every row.
  r.Last();
  EXPECT_EQ(r.FieldByName("A").AsInteger(), 20000);
  EXPECT_TRUE(r.FieldByName("D").IsNull());
  EXPECT_EQ(r.FieldByName("C").AsFloat(), 12);
  EXPECT_EQ(r.FieldByName("USU").AsString(), "KOVRA");
}

}  // namespace
}  // namespace db
