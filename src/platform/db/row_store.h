#pragma once
// Compact, append-only storage of a result set read from the database.
// Each column keeps only its non-null values (doubles, integers and dates
// in 8-byte words, text in one arena with end offsets) plus a null bitmap
// with a rank table, so a value is found in O(1) without a per-row object.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/variant.h"

namespace db {

class RowStore {
 public:
  enum class Kind : std::uint8_t { Float, Integer, Date, Text };
  static Kind KindOf(FieldType t);

  void Reset(const std::vector<FieldType>& types);
  void Clear();  // drops rows and columns

  std::uint32_t Rows() const { return rows_; }
  std::size_t Columns() const { return cols_.size(); }

  // Appending: BeginRow, then at most one value per column (missing = null).
  // Inline: this is the fetch path of every row read.
  void BeginRow() {
    if ((rows_ & 63) == 0) NewBlock();
    ++rows_;
  }
  void SetFloat(std::size_t c, double v) {
    Column& col = cols_[c];
    if (col.kind == Kind::Float) {
      col.words.push_back(std::bit_cast<std::uint64_t>(v));
      Mark(col);
    } else {
      SetFloatSlow(col, v);
    }
  }
  void SetText(std::size_t c, std::string_view v) {
    Column& col = cols_[c];
    if (col.kind == Kind::Text) {
      col.arena.append(v);
      col.ends.push_back(static_cast<std::uint32_t>(col.arena.size()));
      Mark(col);
    } else {
      PutOdd(col, Variant(v));
    }
  }
  void SetDate(std::size_t c, DateTime v) {
    Column& col = cols_[c];
    if (col.kind == Kind::Date) {
      col.words.push_back(std::bit_cast<std::uint64_t>(v.days));
      Mark(col);
    } else {
      PutOdd(col, Variant(v));
    }
  }
  void SetInteger(std::size_t c, std::int64_t v);
  // Releases the spare capacity left by growth.
  void Finish();

  Variant Get(std::uint32_t row, std::size_t c) const;
  bool IsNull(std::uint32_t row, std::size_t c) const;

  // Bytes held (capacity, not size), for memory checks.
  std::size_t BytesUsed() const;

 private:
  struct Column {
    Kind kind = Kind::Text;
    std::vector<std::uint64_t> bits;   // non-null bitmap, one word per 64 rows
    std::vector<std::uint32_t> rank;   // non-null values before each word
    std::vector<std::uint64_t> words;  // numbers and dates (bit patterns)
    std::vector<std::uint32_t> ends;   // text: end offset of each value
    std::string arena;                 // text bytes
    std::unordered_map<std::uint32_t, Variant> odd;  // values not of the column's kind
  };
  // Marks the current (last) row of the column as holding a regular value.
  void Mark(Column& col) const {
    const std::uint32_t r = rows_ - 1;
    col.bits[r >> 6] |= std::uint64_t{1} << (r & 63);
  }
  void NewBlock();
  void SetFloatSlow(Column& col, double v);
  void PutOdd(Column& col, Variant v) const;
  std::uint32_t Slot(const Column& col, std::uint32_t row) const;

  std::vector<Column> cols_;
  std::uint32_t rows_ = 0;
};

}  // namespace db
