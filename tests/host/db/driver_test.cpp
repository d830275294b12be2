// The library's own Oracle-shaped statements, run through the embedded
// driver against the host database.
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/sqlite/translator.h"
#include "tests/host/db/host_db_fixture.h"

namespace hostdb_test {
namespace {

// Keeps the rows as text (null as "NULL").
class Rows : public db::RowSink {
 public:
  // Keeps the column descriptions so BeginRow knows how many cells each row needs.
  void BeginColumns(const std::vector<db::ColumnDesc>& columns) override { columns_ = columns; }
  // Each row starts as one empty string per column. The value callbacks then fill cells by index
  // in the last row, so they rely on BeginRow having run first.
  void BeginRow() override { rows_.emplace_back(columns_.size()); }
  void Null(int c) override { rows_.back()[c] = testsql::kNull; }
  void Integer(int c, std::int64_t v) override { rows_.back()[c] = std::to_string(v); }
  // Floats go through db::Variant::FormatNumber and dates through ToCanonical, so expected strings
  // must use those forms.
  void Float(int c, double v) override { rows_.back()[c] = db::Variant::FormatNumber(v); }
  void Text(int c, std::string_view v) override { rows_.back()[c] = std::string(v); }
  void Date(int c, db::DateTime v) override { rows_.back()[c] = v.ToCanonical(); }
  void EndRow() override {}
  // Both indexes are checked with at(), so a row or column that is not there throws
  // std::out_of_range and fails the test instead of reading out of bounds.
  const std::string& At(size_t row, size_t col) const { return rows_.at(row).at(col); }
  const std::vector<db::ColumnDesc>& columns() const { return columns_; }

 private:
  std::vector<db::ColumnDesc> columns_;
  std::vector<std::vector<std::string>> rows_;
};

class DriverTest : public HostDbTest {
 protected:
  void SetUp() override {
    HostDbTest::SetUp();
    // The engine works on the fixture's open connection instead of opening one of its own.
    engine_ = std::make_unique<db::sqlite::SqliteEngine>(db_, false);
  }
  void TearDown() override {
    // The engine is dropped first, before the base TearDown closes db_, so it never outlives the
    // connection it uses.
    engine_.reset();
    HostDbTest::TearDown();
  }
  // Runs one statement through the engine and returns the collected rows. Statements with no
  // result set are run through Execute with a null sink instead.
  Rows Query(const std::string& sql, const db::Params& params = {}) {
    Rows rows;
    engine_->Execute(sql, params, &rows);
    return rows;
  }
  std::unique_ptr<db::sqlite::SqliteEngine> engine_;
};

TEST_F(DriverTest, SessionStatementsOfTheLibraryRun) {
  db::Params p;
  // The company is set and read back in the same session: the float 2 comes back from Get_Empresa
  // as the text "2", and the same number selects company 2's name.
  p.Add("empresa").SetFloat(2);
  engine_->Execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", p, nullptr);
  engine_->Execute("BEGIN KOVRA.SET_NLS_PARAMETERS; END;", {}, nullptr);
  EXPECT_EQ(Query("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual").At(0, 0), "2");
  db::Params q;
  q.Add("empresa").SetFloat(2);
  EXPECT_EQ(Query("select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
                  q)
                .At(0, 0),
            "Indústria Metalúrgica Paraná S.A.");
  // After switching to ESTAGIARIO the three rights read 1, 0, 0: that user may not insert but may
  // update and delete. NVL turns a missing right into 0.
  ASSERT_EQ(erp_hostdb_set_user(db_, "ESTAGIARIO"), 0);
  const Rows rights = Query(
      "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, NVL(kovra.pkg_kovra.get_NO_UPDATE,0) "
      "NO_UPDATE, NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL");
  EXPECT_EQ(rights.At(0, 0), "1");
  EXPECT_EQ(rights.At(0, 1), "0");
  EXPECT_EQ(rights.At(0, 2), "0");
}

TEST_F(DriverTest, ErrorTranslationAndAccountingBlocksRun) {
  db::Params p;
  // The bind name is "1", matching :1 in the statement; the Oracle error text must come back as
  // the library's message for it.
  p.Add("1").SetString("ORA-00942: table or view does not exist");
  EXPECT_EQ(Query("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual", p).At(0, 0),
            "Tabela ou visão inexistente, ou o usuário não tem acesso a ela.");
  engine_->Execute(
      "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {}, nullptr);
  // One block runs a package call and then a DELETE written without FROM; afterwards the table
  // must be empty.
  engine_->Execute(
      "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
      "KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
      {}, nullptr);
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO\""), 0);
}

TEST_F(DriverTest, RoleIsEnabledOnlyWithItsPassword) {
  const char* env = std::getenv("ERP_ROLE_PASSWORD");
  // The valid password comes from ERP_ROLE_PASSWORD when that is set and not empty, otherwise from
  // the built-in default; the first SET ROLE must succeed with it.
  const std::string good = env && *env ? env : "KOVRADEMOROLE2026PASSWORD0001";
  engine_->Execute("SET ROLE KOVRA_USER IDENTIFIED BY " + good, {}, nullptr);
  try {
    engine_->Execute("SET ROLE KOVRA_USER IDENTIFIED BY ERRADA123", {}, nullptr);
    // Reached only if the wrong password raised nothing.
    FAIL() << "a wrong password was accepted";
  } catch (const db::DatabaseError& e) {
    // The error must carry ORA-01979 and must not repeat the rejected password.
    EXPECT_NE(std::string(e.what()).find("ORA-01979"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("ERRADA123"), std::string::npos) << e.what();
  }
}

TEST_F(DriverTest, RecomputationBlockRunsAndCommits) {
  // The newest invoice, kept as text so it can be spliced into SQL and parsed with std::stod for
  // the float parameter.
  const std::string nota = Value("SELECT max(SEQUENCIAL_NOTA_ENTRADA) FROM \"KOVRA_MAT.NOTA_ENTRADA\"");
  engine_->StartTransaction();
  // The rate is changed with plain SQL on db_ inside the engine's transaction, so the block has a
  // new rate to recompute from.
  Exec("UPDATE \"KOVRA_MAT.ITEM_ENTRADA\" SET ICMS = 7 WHERE SEQUENCIAL_NOTA_ENTRADA = " + nota);
  db::Params p;
  p.Add("sequencial_nota").SetFloat(std::stod(nota));
  engine_->Execute("BEGIN\nkovra_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n"
                   "  COMMIT; \nEND;",
                   p, nullptr);
  // The COMMIT inside the block must end the transaction the engine started. Every item must then
  // hold round(base * 0.07, 2), for example 7.00 on a base of 100.00.
  EXPECT_FALSE(engine_->InTransaction());
  EXPECT_EQ(Count("SELECT count(*) FROM \"KOVRA_MAT.ITEM_ENTRADA\" WHERE SEQUENCIAL_NOTA_ENTRADA = " +
                  nota + " AND VALOR_ICMS_NFE <> round(BASE_CALCULO_ICMS * 0.07, 2)"),
            0);
}

TEST_F(DriverTest, TypedRuleGetsAnIdThatNextvalThenSkips) {
  // Inserting a NULL id typed as Float must still give the row an id. The highest id then belongs
  // to it, and the sequence must hand out the next number, not the one just used.
  engine_->Execute(
      "insert into kovra_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, "
      "sequencial_categoria_entrada, enquadramento_estabelecimento) values (:id, 1, 0)",
      [] {
        db::Params p;
        p.Add("id").SetNull(db::ParamType::Float);
        return p;
      }(),
      nullptr);
  const std::string typed = Value(
      "SELECT max(ID_PARAMETRO_IMP_ENT_PISCOFINS) FROM \"KOVRA_FIS.PARAMETRO_IMP_ENT_PISCOFINS\"");
  const Rows next = Query("SELECT KOVRA_FIS.SQ_PARAMETRO_ENT_PISCOFINS.NEXTVAL SEQUENCIAL FROM DUAL");
  EXPECT_EQ(std::stod(next.At(0, 0)), std::stod(typed) + 1);
}

// The plan SQLite picks for a translated statement, one line per step.
std::string PlanOf(sqlite3* db, const std::string& oracle_sql) {
  // Only the first translated step is planned, and at() throws if the translation produced no
  // steps.
  const db::sqlite::Translation tr = db::sqlite::Translate(oracle_sql, {});
  sqlite3_stmt* st = nullptr;
  const std::string sql = "EXPLAIN QUERY PLAN " + tr.steps.at(0).sql;
  // On a failed prepare the error message is returned in place of a plan, so the test's search
  // fails and prints it.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
  std::string plan;
  // Column 3 of EXPLAIN QUERY PLAN is the detail text, one line per plan step.
  while (sqlite3_step(st) == SQLITE_ROW)
    plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
  sqlite3_finalize(st);
  return plan;
}

// A key column under nvl() can serve as a key of the rule-key and item
// indexes; written so that the rewrite does not apply ("(nvl(...))"), the
// same statement searches by the columns before it only.
TEST_F(DriverTest, NvlOnAKeyColumnKeepsItsIndexInUse) {
  // Generated data and its statistics: on the demo rows alone a scan is cheapest.
  ASSERT_EQ(erp_hostdb_generate(db_, 3000, 3000, 1), 0) << erp_hostdb_last_error();
  // One statement with a {} slot, the nvl column and default, the right-hand side, and the index
  // search the rewritten form must show.
  struct Case {
    const char* sql;  // {} stands for nvl(<column>, <value>) = <compared>
    const char* column;
    const char* value;
    const char* compared;
    const char* search;  // what the plan must show
  };
  const Case cases[] = {
      {"select id_parametro_imp_ent_ipi from kovra_fis.parametro_imp_ent_ipi "
       "where sequencial_categoria_entrada = :cat and {}",
       "id_entidade", "0", "nvl(:e, 0)",
       "IX_PARAMETRO_IMP_ENT_IPI_CHAVE (SEQUENCIAL_CATEGORIA_ENTRADA=? AND ID_ENTIDADE=?)"},
      // the overlap check's shape: rules with items, the item's rule under nvl()
      {"select count(*) from kovra_fis.parametro_imp_ent_icms r where r.uf_origem = :uo and exists "
       "(select 1 from kovra_mat.item_entrada i where {})",
       "i.id_parametro_imp_ent_icms", "0", "r.id_parametro_imp_ent_icms",
       "IX_ITEM_ENTRADA_ICMS (ID_PARAMETRO_IMP_ENT_ICMS=?)"},
  };
  for (const Case& c : cases) {
    // For the first case this builds nvl(id_entidade, 0). rewritten gets nvl(id_entidade, 0) =
    // nvl(:e, 0), and kept gets (nvl(id_entidade, 0)) = nvl(:e, 0).
    const std::string nvl = std::string("nvl(") + c.column + ", " + c.value + ")";
    std::string rewritten = c.sql, kept = c.sql;
    rewritten.replace(rewritten.find("{}"), 2, nvl + " = " + c.compared);
    kept.replace(kept.find("{}"), 2, "(" + nvl + ") = " + c.compared);
    // The rewritten form must search the index on the key column, while the parenthesised form
    // must not show that same search.
    EXPECT_NE(PlanOf(db_, rewritten).find(c.search), std::string::npos) << PlanOf(db_, rewritten);
    EXPECT_EQ(PlanOf(db_, kept).find(c.search), std::string::npos) << PlanOf(db_, kept);
  }
}

}  // namespace
}  // namespace hostdb_test
