#pragma once
// An in-memory dataset with declared fields (comparison and change records,
// small lists). Posts stay in memory.
#include <string>
#include <vector>

#include "platform/db/dataset.h"

namespace db {

struct FieldDef {
  std::string name;
  FieldType type = FieldType::String;
  int size = 0;
  std::string display_format;
};

class MemTable : public Dataset {
 public:
  MemTable() = default;
  ~MemTable() override;

  std::vector<FieldDef>& FieldDefs() { return defs_; }
  void AddFieldDef(std::string name, FieldType type, int size = 0,
                   std::string display_format = {});

  // Creates the fields from the definitions and opens the table empty
  // (an open table is emptied).
  void CreateDataSet();
  // Opens empty; does nothing when already open.
  void Open() override;
  void Close() override;
  void EmptyDataSet();

  // "FIELD = value", value a number or a quoted text; empty for none.
  // Bad text is refused with an error and the previous filter stays.
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool on);

 protected:
  bool StoreRecord(std::uint32_t rec, bool inserted, const std::vector<Variant>& values) override;
  void RemoveRecord(std::uint32_t rec) override;
  void RecordAdded(std::size_t pos, std::uint32_t rec) override;
  void RecordDropped(std::uint32_t rec) override;

 private:
  struct Condition {
    std::string field;
    Variant value;
  };
  static Condition Parse(const std::string& text);
  // Rebuilds the visible order from `cond` (or all records).
  void ApplyFilter(const Condition* cond);

  std::vector<FieldDef> defs_;
  std::vector<std::uint32_t> all_;  // every record, in table order
  std::string filter_;
  bool filtered_ = false;
};

}  // namespace db
