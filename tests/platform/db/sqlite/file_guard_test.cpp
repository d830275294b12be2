// The database file under an open engine: removed, replaced, made
// read-only, its folder made read-only. Each is reported before the write,
// in the user's words; reads go on, and once the cause is gone writes work
// again. The tests run as the superuser too: the engine holds it to the
// permission bits (see MayWrite), so a read-only file is refused here as
// it would be for anybody else.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/sqlite/file_guard.h"
#include "platform/db/sqlite/sqlite_engine.h"

namespace db::sqlite {
namespace {

class FileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_guard_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/base.db";
    engine_ = Open(path_);
    Raw(engine_->NativeHandle(), "create table t (x integer)");
  }
  void TearDown() override {
    chmod(folder_.c_str(), 0700);
    chmod(path_.c_str(), 0600);
    engine_.reset();
    for (const char* suffix : {"", "-wal", "-shm", ".novo", ".novo-wal", ".novo-shm"})
      std::remove((path_ + suffix).c_str());
    rmdir(folder_.c_str());
  }

  static void Raw(void* db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(static_cast<sqlite3*>(db), sql, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  static std::unique_ptr<SqliteEngine> Open(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return std::make_unique<SqliteEngine>(db, true);
  }
  void Write(const std::string& sql) { engine_->Execute(sql, Params{}, nullptr); }
  // The error of a write transaction and of a write of its own ("" when
  // both worked); neither may leave a transaction open.
  std::string Refusal() {
    std::string in_transaction, own;
    try {
      engine_->StartTransaction();
      engine_->Execute("insert into t values (1)", Params{}, nullptr);
      engine_->Commit();
    } catch (const DatabaseError& e) {
      in_transaction = e.what();
    }
    EXPECT_FALSE(engine_->InTransaction());
    try {
      Write("insert into t values (2)");
    } catch (const DatabaseError& e) {
      own = e.what();
    }
    EXPECT_EQ(in_transaction, own);
    return in_transaction;
  }
  std::int64_t Rows() {
    struct Count : RowSink {
      void BeginColumns(const std::vector<ColumnDesc>&) override {}
      void BeginRow() override {}
      void Null(int) override {}
      void Integer(int, std::int64_t v) override { n = v; }
      void Float(int, double v) override { n = static_cast<std::int64_t>(v); }
      void Text(int, std::string_view v) override { n = std::stoll(std::string(v)); }
      void Date(int, DateTime) override {}
      void EndRow() override {}
      std::int64_t n = -1;
    } sink;
    engine_->Execute("select count(*) from t", Params{}, &sink);
    return sink.n;
  }

  std::string folder_, path_;
  std::unique_ptr<SqliteEngine> engine_;
};

TEST_F(FileGuardTest, WritesWhileTheFileIsTheOneOpened) {
  EXPECT_EQ(Refusal(), "");
  EXPECT_EQ(Rows(), 2);
}

// Reads go through a memory map of the file; a second session on the same
// file, mapped too, still sees each write once it is committed.
TEST_F(FileGuardTest, MappedReadsSeeTheWritesOfAnotherSession) {
  sqlite3_stmt* st = nullptr;
  auto* db = static_cast<sqlite3*>(engine_->NativeHandle());
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA mmap_size", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_GE(sqlite3_column_int64(st, 0), 256 << 20);
  sqlite3_finalize(st);
  const std::unique_ptr<SqliteEngine> other = Open(path_);
  EXPECT_EQ(Rows(), 0);
  other->StartTransaction();
  other->Execute("insert into t values (7)", Params{}, nullptr);
  EXPECT_EQ(Rows(), 0);
  other->Commit();
  EXPECT_EQ(Rows(), 1);
  Write("insert into t values (8)");
  EXPECT_EQ(Rows(), 2);
}

TEST_F(FileGuardTest, RemovedFileIsReportedAndNothingIsWrittenIntoIt) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  EXPECT_EQ(Refusal(), "O arquivo do banco de dados '" + path_ +
                           "' foi removido depois de aberto: nada foi gravado. Feche o programa e "
                           "abra o banco de dados novamente.");
  EXPECT_EQ(Rows(), 0);  // reads go on from the file still open
}

TEST_F(FileGuardTest, ReplacedFileIsReported) {
  { Open(path_ + ".novo"); }
  ASSERT_EQ(std::rename((path_ + ".novo").c_str(), path_.c_str()), 0);
  const std::string expected = "O arquivo do banco de dados '" + path_ +
                               "' foi substituído por outro depois de aberto: nada foi gravado. "
                               "Feche o programa e abra o banco de dados novamente.";
  EXPECT_EQ(Refusal(), expected);
  // An engine made on the handle afterwards knows it as well: the check
  // compares the file the handle holds, not the one seen at its start.
  SqliteEngine later(static_cast<sqlite3*>(engine_->NativeHandle()), false);
  EXPECT_THROW(later.StartTransaction(), DatabaseError);
  EXPECT_FALSE(later.InTransaction());
}

struct ReadOnlyCase {
  const char* name;
  bool folder;  // else the file
};

TEST_F(FileGuardTest, ReadOnlyFileOrFolderIsAPermissionsProblem) {
  const std::string expected = "'" + path_ +
                               "' está somente para leitura: o banco de dados precisa gravar no "
                               "arquivo e na pasta dele (verifique as permissões).";
  for (const ReadOnlyCase& c : {ReadOnlyCase{"file", false}, ReadOnlyCase{"folder", true}}) {
    SCOPED_TRACE(c.name);
    const std::string& target = c.folder ? folder_ : path_;
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    ASSERT_EQ(chmod(target.c_str(), c.folder ? 0555 : 0444), 0);
    EXPECT_EQ(Refusal(), expected);
    ASSERT_EQ(chmod(target.c_str(), before.st_mode & 07777), 0);
    EXPECT_EQ(Refusal(), "") << "writable again";
  }
  EXPECT_EQ(Rows(), 4);
}

// In-memory databases have no file to watch.
TEST(FileGuardMemory, InMemoryDatabaseIsNotWatched) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  SqliteEngine engine(db, true);
  ASSERT_EQ(sqlite3_exec(db, "create table t (x integer)", nullptr, nullptr, nullptr), SQLITE_OK);
  engine.StartTransaction();
  engine.Execute("insert into t values (1)", Params{}, nullptr);
  engine.Commit();
  EXPECT_FALSE(engine.InTransaction());
}

}  // namespace
}  // namespace db::sqlite
