/*
 * Scope guards over a Connection. Transaction opens a transaction only when none is open and rolls
 * back on destruction unless finished. Savepoint marks a point inside an open transaction and goes
 * back to it on destruction. Both destructors swallow errors.
 */
#include "platform/db/transaction.h"

#include <stdexcept>
#include <utility>

namespace db {

Transaction::Transaction(Connection& connection, Ends ends)
    : connection_(connection), ends_any_(ends == Ends::Any) {
  // An already open transaction is joined; only when this object opened it (or with Ends::Any) may
  // it commit or roll back.
  if (!connection_.InTransaction()) {
    connection_.StartTransaction();
    started_ = true;
  }
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    Rollback();
  } catch (...) {
  }
}

void Transaction::Commit() {
  if (done_) return;
  // Marked only after success: when the commit fails, the destructor rolls
  // back.
  if ((started_ || ends_any_) && connection_.InTransaction()) connection_.Commit();
  done_ = true;
}

void Transaction::Rollback() {
  // Set first, so the destructor does not retry a rollback that failed.
  done_ = true;
  if ((started_ || ends_any_) && connection_.InTransaction()) connection_.Rollback();
}

Savepoint::Savepoint(Connection& connection, std::string name)
    : connection_(connection), name_(std::move(name)) {
  if (!connection_.InTransaction())
    throw std::logic_error("savepoint " + name_ + " needs an open transaction");
  connection_.GetEngine().Savepoint(name_);
}

Savepoint::~Savepoint() {
  if (done_) return;
  try {
    Rollback();
  } catch (...) {
  }
}

void Savepoint::Release() {
  if (done_) return;
  if (connection_.InTransaction()) connection_.GetEngine().ReleaseSavepoint(name_);
  done_ = true;
}

void Savepoint::Rollback() {
  if (done_) return;
  done_ = true;
  // A failure that ended the whole transaction leaves nothing to go back to.
  if (!connection_.InTransaction()) return;
  Engine& engine = connection_.GetEngine();
  engine.RollbackToSavepoint(name_);
  // Rolling back to a savepoint leaves it in place, so it is released afterwards.
  engine.ReleaseSavepoint(name_);
}

}  // namespace db
