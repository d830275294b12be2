#pragma once
// Named, typed statement parameters (":name", ":1").
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/text.h"
#include "platform/db/variant.h"

namespace db {

enum class ParamType { Unknown, Float, Integer, String, Date, DateTime };

struct Param {
  std::string name;  // without the colon, as written in the statement
  ParamType type = ParamType::Unknown;
  Variant value;     // null until set
  bool bound = false;  // a value (null included) was given

  void SetFloat(double v) { Set(ParamType::Float, v); }
  void SetInteger(std::int64_t v) { Set(ParamType::Integer, v); }
  void SetString(std::string v) { Set(ParamType::String, std::move(v)); }
  void SetDate(DateTime v) { Set(ParamType::Date, v.DateOnly()); }
  void SetDateTime(DateTime v) { Set(ParamType::DateTime, v); }
  // Null of a given type (e.g. a date parameter with no date).
  void SetNull(ParamType t) { Set(t, Variant()); }
  // Keeps the declared type; converts the value to it.
  void SetValue(const Variant& v);
  void Clear() { value = Variant(); bound = false; }

 private:
  void Set(ParamType t, Variant v) {
    type = t;
    value = std::move(v);
    bound = true;
  }
};

class Params {
 public:
  // Name match ignores case. ByName throws DatabaseError
  // "Parameter 'X' not found" when absent.
  Param& ByName(std::string_view name);
  const Param& ByName(std::string_view name) const;
  Param* Find(std::string_view name);
  const Param* Find(std::string_view name) const;
  // Adds a parameter (or returns the existing one of that name).
  Param& Add(std::string_view name, ParamType type = ParamType::Unknown);
  void Clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  Param& operator[](std::size_t i) { return items_[i]; }
  const Param& operator[](std::size_t i) const { return items_[i]; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Param> items_;
};

}  // namespace db
