#pragma once
// A data-layer query of the benchmark database, wired as the library wires
// its queries: a connection registered under a name adopts the handle
// through the embedded driver, and the query finds it by that name.
#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_engine.h"

struct sqlite3;

namespace bench {

class RuleQuery {
 public:
  RuleQuery(sqlite3* db, const std::string& statement) : conn_("Bench_Data") {
    conn_.SetEngineFactory([](void* handle) -> std::unique_ptr<db::Engine> {
      return std::make_unique<db::sqlite::SqliteEngine>(static_cast<sqlite3*>(handle), false);
    });
    conn_.AdoptHandle(db);
    query_.SetName("Q_ICMS");
    query_.SetDatabaseName("Bench_Data");
    query_.SQL().SetText(statement);
  }
  ~RuleQuery() {
    query_.Close();
    conn_.ReleaseHandle();
  }
  RuleQuery(const RuleQuery&) = delete;
  RuleQuery& operator=(const RuleQuery&) = delete;

  void Open() { query_.Open(); }
  void Close() { query_.Close(); }
  int RecordCount() const { return query_.RecordCount(); }
  db::Query& query() { return query_; }

 private:
  db::Connection conn_;
  db::Query query_;
};

}  // namespace bench
