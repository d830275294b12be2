// The data layer above the server driver, unchanged: a connection adopts
// the PGconn*, a cached-updates query reads, edits and applies its change
// log with its update object, and a failed apply inside a transaction
// leaves the log for a retry that writes once.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "pg_test_db.h"

namespace db::postgres {
namespace {

// The base fixture opens conn with an engine of its own. SetUp drops that engine, so the adopted
// handle is driven only by the engine the connection's factory builds.
class PgDatasetTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.reset();  // the connection gets its own engine below
    connection = std::make_unique<Connection>("Data_Base");
    connection->SetEngineFactory([](void* handle) -> std::unique_ptr<Engine> {
      return std::make_unique<PgEngine>(static_cast<PGconn*>(handle), false);
    });
    connection->AdoptHandle(conn);
    q.SetName("Q_ICMS");
    // The lower-case "data_base" still reaches the connection registered as "Data_Base", so the
    // name lookup ignores case.
    q.SetDatabaseName("data_base");
    q.SQL().Add("select sequencial, uf_origem, aliquota, data_inicial");
    q.SQL().Add("  from kovra_fis.parametro_imp_ent_icms where uf_origem = :uf");
    q.SQL().Add(" order by sequencial");
    q.SetCachedUpdates(true);
    upd.InsertSQL.Add("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem, aliquota, data_inicial)");
    upd.InsertSQL.Add("values (:sequencial, :uf_origem, :aliquota, :data_inicial)");
    upd.ModifySQL.Add("update kovra_fis.parametro_imp_ent_icms set uf_origem = :uf_origem, aliquota = :aliquota,");
    upd.ModifySQL.Add("  data_inicial = :data_inicial where sequencial = :old_sequencial");
    upd.DeleteSQL.Add("delete kovra_fis.parametro_imp_ent_icms where sequencial = :old_sequencial");
    q.SetUpdateObject(&upd);
  }
  // The order matters: the query closes, the connection lets go of the handle and is destroyed,
  // and only then does the base fixture's teardown run.
  void TearDown() override {
    q.Close();
    connection->ReleaseHandle();
    connection.reset();
    EngineTest::TearDown();
  }

  // Reads the table straight through SQL, one "seq:uf:aliquota:date" entry per row in sequencial
  // order, with '-' for nulls. It therefore sees only what has really been written.
  std::string Rows() {
    return Scalar("SELECT string_agg(sequencial || ':' || uf_origem || ':' || coalesce(aliquota::text, '-') || ':' || "
                  "coalesce(to_char(data_inicial, 'YYYY-MM-DD'), '-'), ' ' ORDER BY sequencial) "
                  "FROM kovra_fis.parametro_imp_ent_icms");
  }

  std::unique_ptr<Connection> connection;
  Query q;
  UpdateSQL upd;
};

TEST_F(PgDatasetTest, CachedUpdatesApplyThroughTheServerDriver) {
  q.ParamByName("uf").SetString("SP");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL").DataType(), FieldType::Float);
  EXPECT_EQ(q.FieldByName("UF_ORIGEM").Size(), 2);
  EXPECT_EQ(q.FieldByName("DATA_INICIAL").AsDateTime(), DateTime::FromParts(2024, 2, 1));
  q.Edit();
  q.FieldByName("ALIQUOTA").SetAsFloat(17.5);
  q.Post();
  q.Next();
  q.Delete();
  q.Append();
  q.FieldByName("SEQUENCIAL").SetAsInteger(20);
  q.FieldByName("UF_ORIGEM").SetAsString("SP");
  q.FieldByName("DATA_INICIAL").SetAsDateTime(DateTime::FromParts(2024, 6, 1));
  q.Post();
  // Before the apply the edit, the delete and the append live only in the query's change log.
  EXPECT_EQ(Rows(), "1:SP:18.00:2024-02-01 2:SP:12.00:2024-03-01 3:RJ:7.00:-") << "nothing written before the apply";
  {
    // ApplyUpdates writes the log inside the transaction. CommitUpdates runs after the commit and
    // clears the log.
    Transaction tx(*connection);
    q.ApplyUpdates();
    tx.Commit();
  }
  q.CommitUpdates();
  // Row 1 now has 17.50, row 2 is gone, and row 20 is inserted with no aliquota.
  EXPECT_EQ(Rows(), "1:SP:17.50:2024-02-01 3:RJ:7.00:- 20:SP:-:2024-06-01");
  EXPECT_FALSE(connection->InTransaction());
}

TEST_F(PgDatasetTest, FailedApplyKeepsTheLogAndTheTransaction) {
  q.ParamByName("uf").SetString("RJ");
  q.Open();
  q.Append();
  q.FieldByName("SEQUENCIAL").SetAsInteger(21);
  q.Post();  // no origin state: NOT NULL refuses the insert
  // Row 30 is written in the same transaction before the failing apply, and it must survive that
  // failure.
  connection->StartTransaction();
  Query insert;
  insert.SetDatabaseName("data_base");
  insert.SQL().Add("insert into kovra_fis.parametro_imp_ent_icms (sequencial, uf_origem) values (30, 'MG')");
  insert.ExecSQL();
  try {
    q.ApplyUpdates();
    ADD_FAILURE() << "the insert without an origin state was applied";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-01400") << e.what();
  }
  // The log is kept and the transaction stays open. After the pending record gets its state, the
  // second ApplyUpdates writes row 21 once, next to row 30.
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_TRUE(connection->InTransaction());
  q.Edit();
  q.FieldByName("UF_ORIGEM").SetAsString("RJ");
  q.Post();
  q.ApplyUpdates();
  connection->Commit();
  q.CommitUpdates();
  EXPECT_EQ(Rows(), "1:SP:18.00:2024-02-01 2:SP:12.00:2024-03-01 3:RJ:7.00:- 21:RJ:-:- 30:MG:-:-");
}

}  // namespace
}  // namespace db::postgres
