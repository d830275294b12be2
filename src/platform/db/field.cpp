/*
 * Implements Field on top of its owning Dataset plus the numeric mask formatter used for display.
 * A Field holds no value of its own: reads and writes go through the owner's current-record calls
 * by the field's index, so a value is always that of the dataset's current record or its edit
 * buffer. Convert turns incoming values into the field's type, and any conversion failure comes
 * back as a DatabaseError in users' language that names the field. FormatValue applies the display
 * mask only to numeric values.
 */
#include "platform/db/field.h"

#include <cmath>
#include <cstdio>

#include "platform/db/dataset.h"
#include "platform/db/errors.h"

namespace db {

// Only the part before the first ';' is used. Trace of "#,0.00" on 1234.5: one required integer
// digit, grouping on, two required decimals; the digit string is "123450000000000" with 4 integer
// digits, cut to "123450", giving "1.234,50".
std::string FormatNumberMask(double value, std::string_view mask) {
  if (const auto semi = mask.find(';'); semi != std::string_view::npos) mask = mask.substr(0, semi);
  if (!std::isfinite(value)) return Variant::FormatNumber(value);
  const auto dot = mask.find('.');
  const std::string_view int_mask = mask.substr(0, dot);
  const std::string_view dec_mask =
      dot == std::string_view::npos ? std::string_view() : mask.substr(dot + 1);
  int int_zeros = 0;
  bool grouping = false;
  for (char c : int_mask) {
    if (c == '0') ++int_zeros;
    if (c == ',') grouping = true;
  }
  int dec_required = 0, dec_max = 0;
  for (char c : dec_mask) {
    if (c == '0') dec_required = ++dec_max;
    else if (c == '#') ++dec_max;
  }

  // 15 significant digits, as the value was typed, then decimal rounding.
  char buf[40];
  // Scientific form gives a fixed layout: first digit at 0, 14 more from index 2, and the exponent
  // text from index 17 ("+03", "-05").
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  digits.push_back(buf[0]);
  digits.append(buf + 2, 14);
  const int exponent = std::atoi(buf + 17);
  int int_len = exponent + 1;  // digits before the decimal point
  // A value below 1 gets leading zeros so the digit string starts at the units place; 0.001 has
  // exponent -3, so two zeros are prefixed and int_len becomes 0.
  if (int_len < 0) {
    digits.insert(0, static_cast<std::size_t>(-int_len), '0');
    int_len = 0;
  }
  const int keep = int_len + dec_max;
  if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    // Carry propagation; 9.996 with "0.00" keeps "999", which rolls over to "000", so a '1' is
    // prefixed and the result is "10,00".
    if (up) {
      int i = keep - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] == '9') {
          digits[static_cast<std::size_t>(i)] = '0';
        } else {
          ++digits[static_cast<std::size_t>(i)];
          break;
        }
      }
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++int_len;
      }
    }
  }
  digits.resize(static_cast<std::size_t>(int_len + dec_max), '0');
  std::string int_part = digits.substr(0, static_cast<std::size_t>(int_len));
  std::string dec_part = digits.substr(static_cast<std::size_t>(int_len));
  const std::size_t nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? std::string() : int_part.substr(nz);
  // An empty integer part is padded to the number of required digits, so 0.5 with "0.00" shows
  // "0,50"; with "#.##" it shows ",5".
  if (static_cast<int>(int_part.size()) < int_zeros)
    int_part.insert(0, static_cast<std::size_t>(int_zeros) - int_part.size(), '0');
  while (static_cast<int>(dec_part.size()) > dec_required && dec_part.back() == '0')
    dec_part.pop_back();
  // Lets a negative value that rounds to all zeros print without a '-'.
  const bool zero = int_part.find_first_not_of('0') == std::string::npos &&
                    dec_part.find_first_not_of('0') == std::string::npos;

  std::string out;
  if (value < 0 && !zero) out.push_back('-');
  for (std::size_t i = 0; i < int_part.size(); ++i) {
    if (grouping && i > 0 && (int_part.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(int_part[i]);
  }
  if (!dec_part.empty()) {
    out.push_back(',');
    out += dec_part;
  }
  return out;
}

Field::Field(Dataset& owner, std::string name, FieldType type, int size)
    : owner_(&owner), name_(std::move(name)), type_(type), size_(size) {}

Variant Field::Value() const { return owner_->CurrentValue(index_); }
Variant Field::OldValue() const { return owner_->CurrentOldValue(index_); }

// Rethrows conversion errors with the field name appended; only the message is carried, the new
// error has no code.
double Field::AsFloat() const {
  try {
    return Value().AsFloat();
  } catch (const DatabaseError& e) {
    throw DatabaseError(std::string(e.what()) + " (campo '" + name_ + "')");
  }
}

std::int64_t Field::AsInteger() const {
  try {
    return Value().AsInteger();
  } catch (const DatabaseError& e) {
    throw DatabaseError(std::string(e.what()) + " (campo '" + name_ + "')");
  }
}

DateTime Field::AsDateTime() const {
  try {
    return Value().AsDateTime();
  } catch (const DatabaseError& e) {
    throw DatabaseError(std::string(e.what()) + " (campo '" + name_ + "')");
  }
}

bool Field::AsBoolean() const { return Value().AsBoolean(); }

std::string Field::FormatValue(const Variant& v) const {
  if (v.IsNull()) return {};
  // Text values are shown as they are even when a display format is set.
  if (!display_format_.empty() && (v.real() || v.integer()))
    return FormatNumberMask(v.AsFloat(), display_format_);
  return v.AsString();
}

std::string Field::DisplayText() const { return FormatValue(Value()); }

Variant Field::Convert(const Variant& v) const {
  if (v.IsNull()) return v;
  const std::string* text = v.text();
  // Blank means text of only spaces and tabs; for numeric and date fields that becomes null rather
  // than a conversion error.
  auto blank = [&] {
    return text && text->find_first_not_of(" \t") == std::string::npos;
  };
  try {
    switch (type_) {
      case FieldType::Float:
        if (blank()) return Variant();
        // A date stored in a Float field becomes its day count.
        if (v.date()) return Variant(v.date()->days);
        return Variant(v.AsFloat());
      case FieldType::Integer:
        if (blank()) return Variant();
        return Variant(v.AsInteger());
      case FieldType::DateTime:
        if (blank()) return Variant();
        if (text) {
          // Text must name a date; a bare number is not one.
          if (!DateTime::ParseCanonical(*text) && !DateTime::ParseBrazilian(*text))
            throw DatabaseError("'" + *text + "' não é uma data válida");
        }
        return Variant(v.AsDateTime());
      case FieldType::String:
      case FieldType::Memo:
      case FieldType::Blob:
      case FieldType::Unknown:
        // Empty text becomes null; Unknown fields keep non-text values unchanged, while other
        // character types turn them into text.
        if (text) return text->empty() ? Variant() : v;
        if (type_ == FieldType::Unknown) return v;
        return Variant(v.AsString());
    }
  } catch (const DatabaseError&) {
    // This also catches the date error thrown above, so every failure is reported with the field
    // name.
    const std::string shown = v.AsString();
    // Reaches users as typed: in their language, as the rest of the system.
    const char* what = type_ == FieldType::DateTime ? "uma data válida" : "um número válido";
    throw DatabaseError("'" + shown + "' não é " + what + " para o campo '" + name_ + "'");
  }
  return v;
}

void Field::SetValue(const Variant& v) { owner_->SetCurrentValue(index_, v); }

}  // namespace db
