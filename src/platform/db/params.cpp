/*
 * Keeps a statement's named parameters in insertion order and looks them up by name, ignoring
 * case; the setters keep each parameter's type, value and bound flag in step.
 */
#include "platform/db/params.h"

#include "platform/db/errors.h"

namespace db {

// A null binds without any conversion and keeps the declared type; an Unknown type takes the value
// exactly as given.
void Param::SetValue(const Variant& v) {
  if (v.IsNull()) {
    value = Variant();
    bound = true;
    return;
  }
  switch (type) {
    case ParamType::Float: SetFloat(v.AsFloat()); break;
    case ParamType::Integer: SetInteger(v.AsInteger()); break;
    case ParamType::String: SetString(v.AsString()); break;
    case ParamType::Date: SetDate(v.AsDateTime()); break;
    case ParamType::DateTime: SetDateTime(v.AsDateTime()); break;
    case ParamType::Unknown:
      value = v;
      bound = true;
      break;
  }
}

Param* Params::Find(std::string_view name) {
  for (auto& p : items_)
    if (SameName(p.name, name)) return &p;
  return nullptr;
}

const Param* Params::Find(std::string_view name) const {
  return const_cast<Params*>(this)->Find(name);
}

Param& Params::ByName(std::string_view name) {
  if (Param* p = Find(name)) return *p;
  throw DatabaseError("Parameter '" + std::string(name) + "' not found");
}

const Param& Params::ByName(std::string_view name) const {
  return const_cast<Params*>(this)->ByName(name);
}

// An existing name is returned with its type unchanged, even when another type is asked for;
// references from earlier lookups may be invalidated by the push_back.
Param& Params::Add(std::string_view name, ParamType type) {
  if (Param* p = Find(name)) return *p;
  Param p;
  p.name = std::string(name);
  p.type = type;
  items_.push_back(std::move(p));
  return items_.back();
}

}  // namespace db
