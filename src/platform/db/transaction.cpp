#include "platform/db/transaction.h"

namespace db {

Transaction::Transaction(Connection& connection, Ends ends)
    : connection_(connection), ends_any_(ends == Ends::Any) {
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
  done_ = true;
  if ((started_ || ends_any_) && connection_.InTransaction()) connection_.Rollback();
}

}  // namespace db
