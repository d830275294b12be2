#pragma once
// Scope guard for "do this in a transaction, unless the caller already has
// one". Construction starts a transaction only when none is open on the
// connection and remembers whether it did (Started()). Commit() and
// Rollback() end only a transaction this guard started; inside a caller's
// transaction they do nothing and leave commit or rollback to that caller.
// Leaving the scope without Commit() (an exception, an early return) rolls
// back what the guard started; errors of that rollback are swallowed so the
// original error is the one that travels.
//
// Ends::Any is for the few saves that own the session's unit of work (the
// detail-grid save and delete): they start a transaction when none is open
// but commit or roll back whatever transaction is open when they end, a
// caller's included.
#include <string>

#include "platform/db/connection.h"

namespace db {

class Transaction {
 public:
  enum class Ends { OwnOnly, Any };
  explicit Transaction(Connection& connection, Ends ends = Ends::OwnOnly);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // True when this guard began the transaction (and so owns its end).
  bool Started() const { return started_; }
  // Commits what this guard ends (see Ends); afterwards the guard is inert.
  void Commit();
  // Rolls back what this guard ends (see Ends); afterwards the guard is inert.
  void Rollback();

 private:
  Connection& connection_;
  bool started_ = false;
  bool ends_any_ = false;
  bool done_ = false;
};

// Scope guard for one step of a larger unit of work: marks a savepoint in
// the transaction open on the connection (std::logic_error when none is),
// so a failure of the step undoes only the step's own work. Release() keeps
// the work in the transaction; leaving the scope without it (an exception,
// an early return) or Rollback() undoes it. Either way the transaction
// stays open for the caller to commit or roll back. Errors of the rollback
// in the destructor are swallowed so the original error travels.
class Savepoint {
 public:
  Savepoint(Connection& connection, std::string name);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  void Release();
  void Rollback();

 private:
  Connection& connection_;
  std::string name_;
  bool done_ = false;
};

}  // namespace db
