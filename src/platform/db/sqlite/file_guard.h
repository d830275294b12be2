#pragma once
// The database file under an open connection. SQLite keeps writing through
// the descriptor it opened: a file removed or replaced by another program
// would take the writes with it, unseen. Before a write transaction the
// engine asks SQLite whether the file at the path is still the one its
// descriptor holds (SQLITE_FCNTL_HAS_MOVED compares the inodes), checks that
// the process may write the file and its folder (the log and the
// shared-memory file live beside it), and says which of these is wrong.
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

struct sqlite3;

namespace db::sqlite {

class FileGuard {
 public:
  // Watches the main file of `db`; nothing for an in-memory or temporary one.
  explicit FileGuard(sqlite3* db);

  // Throws DatabaseError with the user's sentence when the file was
  // removed, replaced or may not be written.
  void CheckBeforeWrite() const;

 private:
  sqlite3* db_;
  std::string path_;  // empty: nothing to watch
};

// Whether the effective user may write `path` (whose status is `st`). The
// superuser, whom permission bits do not stop, is held to them all the
// same: a file or folder without any write bit was made read-only on
// purpose, and writing it would undo that.
bool MayWrite(const std::string& path, const struct stat& st);

}  // namespace db::sqlite
