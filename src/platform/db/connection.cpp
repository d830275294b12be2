/*
 * Keeps every Connection in a process-wide list so that Find can look one up by name, ignoring
 * case. A connection either adopts a native handle through the engine factory or opens an engine
 * of its own from its parsed NAME=VALUE lines through the opener. In the second case it then runs
 * AfterConnect. Having an engine is what counts as connected. Close closes the registered datasets
 * before dropping the engine, and the name and parameters can be changed only while closed.
 */
#include "platform/db/connection.h"

#include <algorithm>

#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/text.h"

namespace db {
namespace {

// A function-local static is created on first use, so a Connection constructed during static
// initialisation still finds the list ready.
std::vector<Connection*>& Registry() {
  static std::vector<Connection*> registry;
  return registry;
}

}  // namespace

// An empty name skips SetDatabaseName, so several unnamed connections can coexist; Find never
// returns them because it rejects an empty name.
Connection::Connection(std::string database_name) {
  if (!database_name.empty()) SetDatabaseName(std::move(database_name));
  Registry().push_back(this);  // only once nothing can throw any more
}

Connection::~Connection() {
  try {
    Close();
  } catch (...) {
    // Destruction never throws; the engine's own cleanup is best effort.
  }
  std::erase(Registry(), this);
}

// Linear scan in registration order; the first case-insensitive match wins.
Connection* Connection::Find(std::string_view database_name) {
  if (database_name.empty()) return nullptr;
  for (Connection* c : Registry())
    if (SameName(c->name_, database_name)) return c;
  return nullptr;
}

// Example: with name "Main" and message "not open", the error text is "Database 'Main': not open".
void Connection::Fail(const std::string& message) const {
  throw DatabaseError(name_.empty() ? message : "Database '" + name_ + "': " + message);
}

void Connection::CheckClosed(const char* what) const {
  if (Connected()) Fail(std::string("cannot change ") + what + " while the database is open");
}

void Connection::SetDatabaseName(std::string name) {
  CheckClosed("the database name");
  // Renaming to a name that differs only in case from this connection's own name passes, because
  // the match is this; another connection holding "DB" makes a rename to "db" throw.
  if (Connection* other = Find(name); other && other != this)
    throw DatabaseError("Duplicate database name '" + name + "'");
  name_ = std::move(name);
}

void Connection::SetParams(std::vector<std::string> lines) {
  CheckClosed("the parameter list");
  params_ = std::move(lines);
}

// Example: "A=1\r\n\r\nB=2" gives the lines "A=1" and "B=2"; a trailing CR is stripped and blank
// lines are dropped.
void Connection::SetParamsText(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  SetParams(std::move(lines));
}

// Names are trimmed but values are not, and a line without '=' yields its trimmed text with an
// empty value; example: " USER = bob" gives "USER" and " bob".
Connection::ParamList Connection::ParsedParams() const {
  ParamList out;
  for (const auto& line : params_) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) out.emplace_back(std::string(Trim(line)), std::string());
    else out.emplace_back(std::string(Trim(std::string_view(line).substr(0, eq))), line.substr(eq + 1));
  }
  return out;
}

// An absent name and an empty value both give an empty string; HasParam tells them apart.
std::string Connection::ParamValue(std::string_view name) const {
  for (const auto& [n, v] : ParsedParams())
    if (SameName(n, name)) return v;
  return {};
}

bool Connection::HasParam(std::string_view name) const {
  for (const auto& [n, v] : ParsedParams())
    if (SameName(n, name)) return true;
  return false;
}

// The checks run before engine_ is touched, and each Fail throws, so a refused handle leaves the
// connection as it was. adopted_ lets ReleaseHandle act only on this kind of engine.
void Connection::AdoptHandle(void* handle) {
  if (!handle) Fail("no handle to adopt");
  if (Connected()) Fail("already open");
  if (!factory_) Fail("no engine for a native handle");
  std::unique_ptr<Engine> e = factory_(handle);
  if (!e) Fail("the engine factory gave no engine");
  engine_ = std::move(e);
  adopted_ = true;
}

void Connection::ReleaseHandle() {
  // Does nothing for an engine opened from the parameters, so ReleaseHandle never closes a
  // connection this object opened itself.
  if (!adopted_) return;
  Close();
}

void* Connection::Handle() const { return engine_ ? engine_->NativeHandle() : nullptr; }

void Connection::Open() {
  if (Connected()) return;
  if (!opener_) Fail("not connected, and there is no way to open it from its parameters");
  std::unique_ptr<Engine> e = opener_(ParsedParams());
  if (!e) Fail("could not be opened");
  engine_ = std::move(e);
  adopted_ = false;
  if (!AfterConnect) return;
  try {
    AfterConnect(*this);
  } catch (...) {
    // A session whose preparation failed (a role refused, say) must not
    // serve the next statement as if it had been prepared.
    Close();
    throw;
  }
}

void Connection::EnsureConnected() {
  if (!Connected()) Open();
}

void Connection::Close() {
  CloseDatasets();
  // Destroying the engine closes only a connection it owns.
  engine_.reset();
  adopted_ = false;
}

bool Connection::InTransaction() { return engine_ && engine_->InTransaction(); }

// StartTransaction opens on demand, whereas Commit and Rollback go through GetEngine and throw
// when no engine exists.
void Connection::StartTransaction() {
  EnsureConnected();
  if (engine_->InTransaction()) Fail("a transaction is already active");
  engine_->StartTransaction();
}

void Connection::Commit() { GetEngine().Commit(); }
void Connection::Rollback() { GetEngine().Rollback(); }

Engine& Connection::GetEngine() {
  if (!engine_) Fail("not open");
  return *engine_;
}

std::int64_t Connection::Execute(std::string_view sql, const db::Params& params, RowSink* sink) {
  EnsureConnected();
  return engine_->Execute(sql, params, sink);
}

void Connection::RegisterDataset(Dataset* d) {
  if (std::find(datasets_.begin(), datasets_.end(), d) == datasets_.end()) datasets_.push_back(d);
}

void Connection::UnregisterDataset(Dataset* d) { std::erase(datasets_, d); }

void Connection::CloseDatasets() {
  // Closing unregisters, so work on a copy.
  const auto copy = datasets_;
  for (Dataset* d : copy) d->Close();
  // Clearing afterwards leaves the list empty even if some dataset's Close did not unregister it.
  datasets_.clear();
}

}  // namespace db
