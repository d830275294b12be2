/*
 * Checks, before a write transaction, that the file at the recorded path is still the one SQLite
 * holds open and that the process may write it and its folder, throwing DatabaseError with a
 * user-facing message otherwise. An empty path skips every check. The moved test runs first, then
 * the file's permissions, then the folder's.
 */
#include "platform/db/sqlite/file_guard.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/db/errors.h"

namespace db::sqlite {

namespace {

std::string Removido(const std::string& path) {
  return "O arquivo do banco de dados '" + path +
         "' foi removido depois de aberto: nada foi gravado. Feche o programa e abra o banco de "
         "dados novamente.";
}

std::string Substituido(const std::string& path) {
  return "O arquivo do banco de dados '" + path +
         "' foi substituído por outro depois de aberto: nada foi gravado. Feche o programa e "
         "abra o banco de dados novamente.";
}

// The host's own words for a file it may not write, in the user's language.
std::string SomenteLeitura(const std::string& path) {
  return "'" + path + "' está somente para leitura: o banco de dados precisa gravar no arquivo "
         "e na pasta dele (verifique as permissões).";
}

}  // namespace

bool MayWrite(const std::string& path, const struct stat& st) {
  if (access(path.c_str(), W_OK) != 0) return false;
  // Root passes access() regardless of the bits, so it also needs at least one write bit set.
  return geteuid() != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

FileGuard::FileGuard(sqlite3* db) : db_(db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (file != nullptr) path_ = file;
}

void FileGuard::CheckBeforeWrite() const {
  if (path_.empty()) return;
  int moved = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    struct stat st {};
    // A moved file that no longer exists at the path was removed; any other moved case counts as
    // replaced.
    if (stat(path_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
      throw DatabaseError(Removido(path_));
    throw DatabaseError(Substituido(path_));
  }
  struct stat st {};
  if (stat(path_.c_str(), &st) != 0) return;  // anything else SQLite reports itself
  if (!MayWrite(path_, st)) throw DatabaseError(SomenteLeitura(path_));
  std::string folder = std::filesystem::path(path_).parent_path().string();
  // A bare file name has an empty parent, which stands for the current directory.
  if (folder.empty()) folder = ".";
  struct stat dir {};
  if (stat(folder.c_str(), &dir) == 0 && !MayWrite(folder, dir))
    throw DatabaseError(SomenteLeitura(path_));
}

}  // namespace db::sqlite
