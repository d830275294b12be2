/*
 * Loads the library's connection settings. LibraryFolder finds the folder of the loaded library
 * binary, ReadConf parses name=value lines from impostos_entrada.conf in that folder, and Pick
 * prefers a non-empty environment variable over the file's entry. Load runs them in that order; a
 * value found in neither place stays empty.
 */
#include "data/library_settings.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/db/text.h"

namespace data {
namespace {

std::string Trim(const std::string& s) { return std::string(db::Trim(s)); }

std::map<std::string, std::string> ReadConf(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  // A file that does not open yields an empty map rather than an error, so Pick falls back to an
  // empty string for every key that has no environment variable.
  if (!in) return values;  // no file: every value comes from elsewhere
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Text after the first '=' is kept whole and a later line with the same name overwrites an
    // earlier one, so " user_name = a=b " stores user_name as "a=b".
    values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  if (in.bad()) throw std::runtime_error("Cannot read " + path);
  return values;
}

std::string Pick(const char* env, const std::map<std::string, std::string>& conf,
                 const char* key) {
  // An environment variable set to an empty string counts as unset, so the file's value is used
  // instead.
  if (const char* v = std::getenv(env); v && *v) return v;
  const auto it = conf.find(key);
  return it == conf.end() ? std::string() : it->second;
}

}  // namespace

std::string LibrarySettings::LibraryFolder() {
  Dl_info info{};
  // dladdr on one of this library's own functions gives the path of the library binary rather than
  // the host executable.
  if (dladdr(reinterpret_cast<void*>(&LibrarySettings::LibraryFolder), &info) == 0 ||
      !info.dli_fname)
    return {};
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

LibrarySettings LibrarySettings::Load() {
  const std::string folder = LibraryFolder();
  const auto conf = folder.empty() ? std::map<std::string, std::string>()
                                   : ReadConf(folder + "impostos_entrada.conf");
  LibrarySettings s;
  s.role_password = Pick("IMPOSTOS_ENTRADA_ROLE_PASSWORD", conf, "role_password");
  s.server_name = Pick("IMPOSTOS_ENTRADA_SERVER_NAME", conf, "server_name");
  s.user_name = Pick("IMPOSTOS_ENTRADA_USER_NAME", conf, "user_name");
  return s;
}

}  // namespace data
