#pragma once
// A test's second session acting at a chosen moment: runs `action` once,
// when connection `db` starts a statement whose text contains `fragment`,
// before that statement runs (and before it takes any lock).
#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>

namespace taxrules_test {

class StatementHook {
 public:
  StatementHook(sqlite3* db, std::string fragment, std::function<void()> action)
      : db_(db), fragment_(std::move(fragment)), action_(std::move(action)) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementHook::Trace, this);
  }
  ~StatementHook() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  StatementHook(const StatementHook&) = delete;
  StatementHook& operator=(const StatementHook&) = delete;
  bool fired() const { return fired_; }

 private:
  static int Trace(unsigned, void* self, void*, void* text) {
    auto* h = static_cast<StatementHook*>(self);
    const char* sql = static_cast<const char*>(text);
    if (!h->fired_ && sql != nullptr && std::string(sql).find(h->fragment_) != std::string::npos) {
      h->fired_ = true;
      h->action_();
    }
    return 0;
  }
  sqlite3* db_;
  std::string fragment_;
  std::function<void()> action_;
  bool fired_ = false;
};

}  // namespace taxrules_test
