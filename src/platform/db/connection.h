#pragma once
// The database connection component: found by its database name (alias)
// from every query, either adopting a native handle that someone else owns
// or opening a connection of its own from a name=value parameter list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/engine.h"

namespace db {

class Dataset;

class Connection {
 public:
  using ParamList = std::vector<std::pair<std::string, std::string>>;
  // Wraps a native handle in an engine that never closes it.
  using EngineFactory = std::function<std::unique_ptr<Engine>(void* handle)>;
  // Opens a connection of its own from the parameter list.
  using Opener = std::function<std::unique_ptr<Engine>(const ParamList& params)>;

  // Registers under `database_name` (may be empty and set later).
  explicit Connection(std::string database_name = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The registered connection of that name (matched without case), or null.
  static Connection* Find(std::string_view database_name);

  const std::string& DatabaseName() const { return name_; }
  // Only while closed; a name already registered is refused.
  void SetDatabaseName(std::string name);

  // Parameter list as "NAME=VALUE" lines; changes only while closed.
  const std::vector<std::string>& Params() const { return params_; }
  void SetParams(std::vector<std::string> lines);
  void SetParamsText(std::string_view text);  // lines separated by line breaks
  // Value of the first line whose name matches (without case); empty when absent.
  std::string ParamValue(std::string_view name) const;
  bool HasParam(std::string_view name) const;
  ParamList ParsedParams() const;

  void SetEngineFactory(EngineFactory f) { factory_ = std::move(f); }
  void SetOpener(Opener f) { opener_ = std::move(f); }
  // Runs after Open made a connection of its own (not after adopting);
  // its errors propagate and the connection is closed again, so the next
  // statement opens it anew and runs this again.
  std::function<void(Connection&)> AfterConnect;

  // Attaches to a native handle owned by someone else (no AfterConnect).
  void AdoptHandle(void* handle);
  // Detaches from the handle without closing it; datasets are closed.
  void ReleaseHandle();
  void* Handle() const;
  bool Adopted() const { return adopted_; }

  void Open();   // from the parameter list; no-op when connected
  void Close();  // closes the datasets first; an adopted handle is only released
  bool Connected() const { return engine_ != nullptr; }
  // Opens from the parameter list when closed (what a query does).
  void EnsureConnected();

  bool InTransaction();  // asks the engine every time
  void StartTransaction();
  void Commit();
  void Rollback();

  std::int64_t Execute(std::string_view sql, const db::Params& params = {},
                       RowSink* sink = nullptr);
  Engine& GetEngine();

  // Datasets that read through this connection register while open.
  void RegisterDataset(Dataset* d);
  void UnregisterDataset(Dataset* d);
  void CloseDatasets();
  std::size_t DatasetCount() const { return datasets_.size(); }

 private:
  [[noreturn]] void Fail(const std::string& message) const;
  void CheckClosed(const char* what) const;

  std::string name_;
  std::vector<std::string> params_;
  EngineFactory factory_;
  Opener opener_;
  std::unique_ptr<Engine> engine_;
  bool adopted_ = false;
  std::vector<Dataset*> datasets_;
};

}  // namespace db
