#pragma once
// A column of a dataset as windows see it: name, type, display format and
// the value of the dataset's current record.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/engine.h"
#include "platform/db/variant.h"

namespace db {

class Dataset;

// Formats a number with a mask such as "#,0.00", ",0.00", "###,##0.000000",
// "00" or "0", in the Brazilian style: '.' groups thousands, ',' is the
// decimal separator. '0' is a required digit, '#' an optional one; a ','
// anywhere before the decimal point turns grouping on. Halves round away
// from zero.
std::string FormatNumberMask(double value, std::string_view mask);

class Field {
 public:
  Field(Dataset& owner, std::string name, FieldType type, int size);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  int Size() const { return size_; }
  int Index() const { return index_; }
  Dataset& DataSet() const { return *owner_; }
  bool IsBlob() const { return type_ == FieldType::Memo || type_ == FieldType::Blob; }
  bool IsNumeric() const { return type_ == FieldType::Float || type_ == FieldType::Integer; }

  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(std::string f) { display_format_ = std::move(f); }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v) { read_only_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  // Large-object fields: set when the contents were written in the current
  // edit; cleared when the record is posted or cancelled.
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  // Value of the current record (the edit buffer while editing).
  Variant Value() const;
  // Value as read from the database (or as last committed); null for a
  // record inserted since.
  Variant OldValue() const;
  bool IsNull() const { return Value().IsNull(); }
  std::string AsString() const { return Value().AsString(); }
  double AsFloat() const;
  std::int64_t AsInteger() const;
  DateTime AsDateTime() const;
  bool AsBoolean() const;
  // Text as shown: numbers through the display format when one is set.
  std::string DisplayText() const;

  // Setting requires the dataset in edit or insert state; the value is
  // converted to the field's type (empty text becomes null).
  void SetValue(const Variant& v);
  void SetAsString(std::string_view v) { SetValue(Variant(v)); }
  void SetAsFloat(double v) { SetValue(Variant(v)); }
  void SetAsInteger(std::int64_t v) { SetValue(Variant(v)); }
  void SetAsDateTime(DateTime v) { SetValue(Variant(v)); }
  void SetAsBoolean(bool v) { SetValue(Variant(std::int64_t{v ? 1 : 0})); }
  void Clear() { SetValue(Variant()); }

  // The value converted to this field's type; DatabaseError naming the field
  // when it cannot be.
  Variant Convert(const Variant& v) const;
  // Text of a value as this field shows it.
  std::string FormatValue(const Variant& v) const;

 private:
  friend class Dataset;
  Dataset* owner_;
  std::string name_;
  FieldType type_;
  int size_;
  int index_ = 0;
  std::string display_format_;
  bool read_only_ = false;
  bool required_ = false;
  bool modified_ = false;
};

}  // namespace db
