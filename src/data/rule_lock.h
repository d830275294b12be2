#pragma once
// Serialises rule changes between sessions. Every transaction that changes
// rules (save, delete, versioning, copy, the version a reprocessing makes)
// calls this first, then checks committed data, then writes: the check and
// the write it guards become one step against other sessions. On the
// embedded engine the lock is the database's write lock; on a server it is
// a row lock on the configuration row. Both are held until the transaction
// ends.
namespace db {
class Connection;
}

namespace data {

// Locks the configuration row for the open transaction on `connection`.
// Throws std::logic_error when no transaction is open (a lock outside one
// would end with its own statement); a lock another session holds past the
// wait surfaces as the engine's error (ORA-00054).
void LockRuleChanges(db::Connection& connection);

}  // namespace data
