#pragma once
// Settings of the library that must not be built into it: the password of
// the database role and the connection defaults used when the library
// opens a connection of its own.
//
// Each value comes from an environment variable or, when that is not set,
// from the file impostos_entrada.conf beside the library (name=value lines):
//   IMPOSTOS_ENTRADA_ROLE_PASSWORD / role_password
//   IMPOSTOS_ENTRADA_SERVER_NAME   / server_name   (the database file)
//   IMPOSTOS_ENTRADA_USER_NAME     / user_name
#include <string>

namespace data {

struct LibrarySettings {
  std::string role_password;
  std::string server_name;
  std::string user_name;

  // Reads the environment and the configuration file (a missing file is
  // fine; an unreadable one is an error).
  static LibrarySettings Load();
  // Folder of the library binary with a trailing '/', empty when unknown.
  static std::string LibraryFolder();
};

}  // namespace data
