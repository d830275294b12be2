#pragma once
// A fresh in-memory database with a small table, attached to a connection
// registered as "Data_Base" the way the library attaches to the host.
#include <sqlite3.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "tests/support/sql_text.h"

namespace db::testing {

inline void Exec(sqlite3* h, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(msg + " in: " + sql);
  }
}

// Single value of a plain SQL query ("NULL" for null, "" for no row).
inline std::string Scalar(sqlite3* h, const std::string& sql) {
  const testsql::Result r = testsql::Run(h, sql);
  if (!r.ok) throw std::runtime_error(r.error + " in: " + sql);
  return testsql::Scalar(r);
}

class DbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
    db::sqlite::InstallCompat(handle);
    Exec(handle,
         "CREATE TABLE T(ID NUMBER PRIMARY KEY, NOME VARCHAR2(30) NOT NULL, VALOR NUMBER, "
         "DATA DATE);"
         "INSERT INTO T VALUES(1,'Ana',10.5,'2024-01-02 00:00:00');"
         "INSERT INTO T VALUES(2,'Bruno',NULL,NULL);"
         "INSERT INTO T VALUES(3,'carla',30,'2024-03-05 10:30:00');");
    conn = std::make_unique<Connection>("Data_Base");
    conn->SetEngineFactory([](void* h) -> std::unique_ptr<Engine> {
      return std::make_unique<db::sqlite::SqliteEngine>(static_cast<sqlite3*>(h), false);
    });
    conn->AdoptHandle(handle);
  }

  void TearDown() override {
    conn.reset();
    sqlite3_close(handle);
  }

  // A cached-updates query over T ordered by ID with its update object.
  void PrepareQuery(Query& q, UpdateSQL& upd) {
    q.SetName("Q_T");
    q.SetDatabaseName("data_base");
    q.SQL().Add("SELECT ID, NOME, VALOR, DATA FROM T");
    q.SQL().Add("ORDER BY ID");
    q.SetCachedUpdates(true);
    upd.InsertSQL.Add("INSERT INTO T(ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
    upd.ModifySQL.Add("UPDATE T SET ID = :ID, NOME = :NOME, VALOR = :VALOR, DATA = :DATA");
    upd.ModifySQL.Add("WHERE ID = :OLD_ID");
    upd.DeleteSQL.Add("DELETE FROM T WHERE ID = :old_id");
    q.SetUpdateObject(&upd);
  }

  std::string Sql(const std::string& s) { return Scalar(handle, s); }

  sqlite3* handle = nullptr;
  std::unique_ptr<Connection> conn;
};

}  // namespace db::testing
