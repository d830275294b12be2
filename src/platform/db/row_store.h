#pragma once
// Compact, append-only storage of a result set read from the database.
// Each column keeps only its non-null values (doubles, integers and dates
// in 8-byte words, text in an arena with end offsets) plus a null bitmap
// with a rank table, so a value is found in O(1) without a per-row object.
// Values are appended in blocks that never move once full: reading a large
// result set copies nothing a second time.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/variant.h"

namespace db {

// Append-only sequence in blocks of kBlock values. The first block grows
// like a vector (a small result stays small); the later ones are allocated
// whole and never copied.
template <typename T>
class BlockVector {
 public:
  static constexpr unsigned kShift = 13;
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;

  void push_back(T v) {
    if (size_ == limit_) AddBlock();
    blocks_.back().push_back(v);
    ++size_;
  }
  T operator[](std::size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  std::size_t size() const { return size_; }
  // Gives back the first block's spare room when it is the only one.
  void Trim() {
    if (blocks_.size() == 1) blocks_.front().shrink_to_fit();
  }
  std::size_t CapacityBytes() const {
    std::size_t n = blocks_.capacity() * sizeof(std::vector<T>);
    for (const auto& b : blocks_) n += b.capacity() * sizeof(T);
    return n;
  }

 private:
  void AddBlock() {
    blocks_.emplace_back();
    if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
    limit_ += kBlock;
  }
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0, limit_ = 0;
};

// Text values of one column, end to end in pages of 64 KiB of a 32-bit
// offset space. A value never straddles two allocations: one that does not
// fit the current allocation starts the next at a page boundary, and one
// longer than a page gets an allocation of its own spanning several pages.
class TextArena {
 public:
  void Append(std::string_view v) {
    if (v.size() > limit_ - pos_) Grow(v.size());
    if (!v.empty()) std::memcpy(write_ + (pos_ - alloc_start_), v.data(), v.size());
    pos_ += static_cast<std::uint32_t>(v.size());
    ends_.push_back(pos_);
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view Get(std::size_t slot) const;
  void Trim();
  std::size_t CapacityBytes() const;

 private:
  static constexpr unsigned kPageShift = 16;
  static constexpr std::uint32_t kPage = std::uint32_t{1} << kPageShift;
  struct Page {
    char* base;               // address of the page's first byte
    std::uint32_t alloc_start;  // offset where the page's allocation starts
  };
  void Grow(std::size_t need);

  std::vector<std::unique_ptr<char[]>> allocs_;
  std::vector<std::size_t> alloc_bytes_;
  std::vector<Page> pages_;
  BlockVector<std::uint32_t> ends_;  // end offset of each value
  char* write_ = nullptr;           // current allocation
  std::uint32_t alloc_start_ = 0, pos_ = 0, limit_ = 0;
};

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
      col.text.Append(v);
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
  // Releases the spare room of small result sets (large ones keep at most
  // one partly filled block per column).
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
    BlockVector<std::uint64_t> words;  // numbers and dates (bit patterns)
    TextArena text;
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
