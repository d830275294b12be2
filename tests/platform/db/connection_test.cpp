// The connection component: registry by alias, parameter list, adopting
// and releasing a handle, opening by itself, transactions and their guard.
#include <gtest/gtest.h>

#include "db_test_support.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

namespace db {
namespace {

using testing::DbFixture;

TEST_F(DbFixture, RegistryFindsTheAliasWithoutCase) {
  EXPECT_EQ(Connection::Find("DATA_BASE"), conn.get());
  EXPECT_EQ(Connection::Find("data_base"), conn.get());
  EXPECT_EQ(Connection::Find("Outra"), nullptr);
  EXPECT_THROW(Connection("Data_Base"), DatabaseError) << "one connection per alias";
}

TEST_F(DbFixture, ParameterListChangesOnlyWhileClosed) {
  EXPECT_THROW(conn->SetParams({"USER NAME=X"}), DatabaseError);
  conn->ReleaseHandle();
  conn->SetParamsText("USER NAME=kovra\r\nDEFAULT COMPANY=3\nLANGUAGE=1\nLANGUAGE=2");
  EXPECT_EQ(conn->ParamValue("user name"), "kovra");
  EXPECT_EQ(conn->ParamValue("LANGUAGE"), "1") << "the first line of a name wins";
  EXPECT_EQ(conn->ParamValue("PASSWORD"), "");
  EXPECT_FALSE(conn->HasParam("PASSWORD"));
  EXPECT_EQ(conn->Params().size(), 4u);
}

TEST_F(DbFixture, ReleasingClosesDatasetsButNeverTheHandle) {
  Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("SELECT ID FROM T");
  q.Open();
  EXPECT_EQ(conn->Handle(), handle);
  conn->ReleaseHandle();
  EXPECT_FALSE(conn->Connected());
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(Sql("SELECT count(*) FROM T"), "3") << "the host's handle is still usable";
  conn->AdoptHandle(handle);
  conn.reset();  // destroying the component releases as well
  EXPECT_EQ(Sql("SELECT count(*) FROM T"), "3");
}

TEST_F(DbFixture, QueryOpensAClosedConnectionFromItsParameters) {
  conn->ReleaseHandle();
  conn->SetParams({"SERVER NAME=:memory:", "DEFAULT COMPANY=7"});
  Connection::ParamList seen;
  int opened = 0;
  conn->SetOpener([&](const Connection::ParamList& params) -> std::unique_ptr<Engine> {
    seen = params;
    sqlite3* own = nullptr;
    sqlite3_open(params.at(0).second.c_str(), &own);
    db::sqlite::InstallCompat(own);
    // The second database is complete; the first lacks DUAL.
    if (++opened > 1) testing::Exec(own, "CREATE VIEW DUAL AS SELECT 'X' DUMMY");
    return std::make_unique<db::sqlite::SqliteEngine>(own, true);
  });
  std::vector<std::string> steps;
  conn->AfterConnect = [&](Connection& c) {
    steps.push_back("after connect " + c.ParamValue("DEFAULT COMPANY"));
    Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL().Add("SELECT 1 X FROM DUAL");
    q.Open();
  };
  Query q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("SELECT 42 X FROM DUAL");
  EXPECT_THROW(q.Open(), DatabaseError) << "no DUAL in a bare new database";
  EXPECT_FALSE(conn->Connected()) << "an error in the after-connect handler closes it";
  EXPECT_EQ(steps, std::vector<std::string>{"after connect 7"});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "SERVER NAME");
  q.Open();
  EXPECT_EQ(q.FieldByName("X").AsInteger(), 42);
  EXPECT_EQ(steps.size(), 2u) << "the retry prepared the new session";
  conn->Close();  // owned: the engine closes it
}

// A failed preparation (a refused role) must not leave a session that the
// next statement uses unprepared: every attempt runs the handler again.
TEST_F(DbFixture, AfterConnectFailureClosesSoEveryAttemptFails) {
  conn->ReleaseHandle();
  conn->SetOpener([&](const Connection::ParamList&) -> std::unique_ptr<Engine> {
    return std::make_unique<db::sqlite::SqliteEngine>(handle, false);
  });
  int attempts = 0;
  bool role_granted = false;
  conn->AfterConnect = [&](Connection&) {
    ++attempts;
    if (!role_granted) throw DatabaseError("ORA-01979: missing or invalid password for role");
  };
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      conn->Execute("SELECT count(*) FROM T");
      ADD_FAILURE() << "attempt " << attempt << " ran on an unprepared session";
    } catch (const DatabaseError& e) {
      EXPECT_STREQ(e.what(), "ORA-01979: missing or invalid password for role");
    }
    EXPECT_FALSE(conn->Connected()) << "attempt " << attempt;
    EXPECT_EQ(attempts, attempt);
  }
  role_granted = true;
  EXPECT_NO_THROW(conn->Execute("SELECT count(*) FROM T"));
  EXPECT_TRUE(conn->Connected());
  EXPECT_FALSE(conn->Adopted());
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(Sql("SELECT count(*) FROM T"), "3") << "the host's handle was never closed";
}

TEST_F(DbFixture, AdoptingRunsNoAfterConnect) {
  conn->ReleaseHandle();
  bool ran = false;
  conn->AfterConnect = [&](Connection&) { ran = true; };
  conn->AdoptHandle(handle);
  EXPECT_FALSE(ran);
  EXPECT_THROW(conn->AdoptHandle(handle), DatabaseError);
}

TEST_F(DbFixture, InTransactionIsAskedEveryTime) {
  EXPECT_FALSE(conn->InTransaction());
  conn->StartTransaction();
  EXPECT_TRUE(conn->InTransaction());
  EXPECT_THROW(conn->StartTransaction(), DatabaseError);
  conn->Execute("BEGIN UPDATE T SET VALOR = 1 WHERE ID = 1; COMMIT; END;");
  EXPECT_FALSE(conn->InTransaction()) << "a COMMIT inside a block ends the transaction";
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "1");
  conn->StartTransaction();
  conn->Execute("UPDATE T SET VALOR = 2 WHERE ID = 1");
  conn->Rollback();
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "1");
  testing::Exec(handle, "BEGIN");  // someone else on the same handle
  EXPECT_TRUE(conn->InTransaction());
  testing::Exec(handle, "COMMIT");
}

// The guard ends only what it started: alone it commits or rolls back its
// own transaction; inside a caller's transaction it leaves the end to the
// caller, whatever happens in its scope.
TEST_F(DbFixture, TransactionGuardEndsOnlyWhatItStarted) {
  struct Case {
    const char* name;
    bool outer;      // a transaction is open before the guard
    bool commit;     // the scope commits (else it is left by an exception)
    const char* after_scope;  // VALOR of ID 1 right after the scope
    bool open_after;          // still in a transaction after the scope
  };
  const Case cases[] = {
      {"own, committed", false, true, "99", false},
      {"own, left by an exception", false, false, "10.5", false},
      {"caller's, committed", true, true, "99", true},
      {"caller's, left by an exception", true, false, "99", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Exec(handle, "UPDATE T SET VALOR = 10.5 WHERE ID = 1");
    if (c.outer) conn->StartTransaction();
    try {
      Transaction transaction(*conn);
      EXPECT_EQ(transaction.Started(), !c.outer);
      conn->Execute("UPDATE T SET VALOR = 99 WHERE ID = 1");
      if (!c.commit) throw std::runtime_error("save failed");
      transaction.Commit();
      transaction.Commit();  // a second end is harmless
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), c.after_scope);
    EXPECT_EQ(conn->InTransaction(), c.open_after);
    if (c.outer) conn->Rollback();
  }
}

// Ends::Any commits or rolls back a caller's transaction too.
TEST_F(DbFixture, TransactionGuardEndingAnyEndsTheCallersTransaction) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "left by an exception");
    testing::Exec(handle, "UPDATE T SET VALOR = 10.5 WHERE ID = 1");
    conn->StartTransaction();
    try {
      Transaction transaction(*conn, Transaction::Ends::Any);
      EXPECT_FALSE(transaction.Started());
      conn->Execute("UPDATE T SET VALOR = 99 WHERE ID = 1");
      if (!commit) throw std::runtime_error("save failed");
      transaction.Commit();
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), commit ? "99" : "10.5");
  }
}

TEST_F(DbFixture, TransactionGuardRollsBackWhenItsCommitFails) {
  testing::Exec(handle, "CREATE TABLE P(ID NUMBER PRIMARY KEY);"
               "CREATE TABLE F(P_ID NUMBER REFERENCES P(ID) DEFERRABLE INITIALLY DEFERRED);"
               "PRAGMA foreign_keys = ON;");
  {
    Transaction transaction(*conn);
    conn->Execute("INSERT INTO F VALUES (7)");  // checked only at commit
    conn->Execute("UPDATE T SET VALOR = 99 WHERE ID = 1");
    EXPECT_THROW(transaction.Commit(), DatabaseError);
    EXPECT_TRUE(conn->InTransaction()) << "SQLite keeps a transaction whose commit failed";
  }
  EXPECT_FALSE(conn->InTransaction()) << "the guard rolled it back on leaving";
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "10.5");
  EXPECT_EQ(Sql("SELECT count(*) FROM F"), "0");
}

// A savepoint undoes only the work of its own step: earlier steps of the
// same transaction stay, and the transaction stays open for the caller.
TEST_F(DbFixture, SavepointUndoesOnlyItsOwnStep) {
  testing::Exec(handle, "UPDATE T SET VALOR = 10.5 WHERE ID IN (1, 2)");
  conn->StartTransaction();
  {
    Savepoint step(*conn, "passo");
    conn->Execute("UPDATE T SET VALOR = 1 WHERE ID = 1");
    step.Release();
  }
  try {
    Savepoint step(*conn, "passo");
    conn->Execute("UPDATE T SET VALOR = 2 WHERE ID = 2");
    throw std::runtime_error("step failed");
  } catch (const std::runtime_error&) {
  }
  {
    Savepoint step(*conn, "passo");
    conn->Execute("UPDATE T SET VALOR = 3 WHERE ID = 2");
    step.Rollback();
    step.Rollback();  // a second end is harmless
  }
  EXPECT_TRUE(conn->InTransaction());
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "1");
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 2"), "10.5");
  conn->Commit();
  EXPECT_EQ(Sql("SELECT VALOR FROM T WHERE ID = 1"), "1") << "the released step was committed";
}

TEST_F(DbFixture, SavepointNeedsATransactionAndAPlainName) {
  EXPECT_THROW(Savepoint(*conn, "passo"), std::logic_error);
  conn->StartTransaction();
  EXPECT_THROW(Savepoint(*conn, "passo; drop table t"), std::invalid_argument);
  EXPECT_TRUE(conn->InTransaction());
  conn->Rollback();
}

// A failure that ended the whole transaction: the guard has nothing to undo
// and does not fail on leaving its scope.
TEST_F(DbFixture, SavepointAfterTheTransactionEndedIsInert) {
  conn->StartTransaction();
  {
    Savepoint step(*conn, "passo");
    conn->Rollback();
    EXPECT_NO_THROW(step.Rollback());
  }
  EXPECT_FALSE(conn->InTransaction());
}

}  // namespace
}  // namespace db
