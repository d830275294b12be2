#pragma once
// Exceptions of the data layer: database errors carry the engine's
// Oracle-shaped code; Abort is the silent cancel that nobody reports.
#include <stdexcept>
#include <string>

namespace db {

class DatabaseError : public std::runtime_error {
 public:
  // `message` is the full text shown to users, e.g.
  // "ORA-00001: unique constraint (KOVRA_FIS.PK_X) violated".
  // `code` is the leading code alone ("ORA-00001"), empty when none.
  explicit DatabaseError(const std::string& message, std::string code = {})
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// The silent abort: ends the current operation without any message.
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace db
