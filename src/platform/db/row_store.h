#pragma once
// Compact, append-only storage of a result set read from the database.
// Each column keeps only its non-null values (doubles, integers and dates
// in 8-byte words, text in an arena with end offsets) plus a null bitmap
// with a rank table, so a value is found in O(1) without a per-row object.
// Values are appended in blocks that never move once full: reading a large
// result set copies nothing a second time.
#include <algorithm>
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

  // Inline: one store per value read.
  void push_back(T v) {
    if (cur_ == end_) Grow();
    *cur_++ = v;
  }
  T operator[](std::size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  std::size_t size() const {
    return blocks_.empty() ? 0 : ((blocks_.size() - 1) << kShift) + static_cast<std::size_t>(cur_ - base_);
  }
  // Gives back the first block's spare room when it is the only one.
  void Trim() {
    if (blocks_.size() == 1 && cur_ != end_) Resize(static_cast<std::size_t>(cur_ - base_));
  }
  std::size_t CapacityBytes() const {
    if (blocks_.empty()) return 0;
    return blocks_.capacity() * sizeof(blocks_[0]) +
           (blocks_.size() == 1 ? first_capacity_ : blocks_.size() * kBlock) * sizeof(T);
  }

 private:
  void Grow() {
    if (blocks_.size() == 1 && first_capacity_ < kBlock) {
      Resize(std::min(kBlock, std::max<std::size_t>(16, first_capacity_ * 2)));
      return;
    }
    blocks_.push_back(std::make_unique_for_overwrite<T[]>(blocks_.empty() ? 16 : kBlock));
    if (blocks_.size() == 1) first_capacity_ = 16;
    base_ = cur_ = blocks_.back().get();
    end_ = base_ + (blocks_.size() == 1 ? first_capacity_ : kBlock);
  }
  // Reallocates the only block with room for `capacity` values.
  void Resize(std::size_t capacity) {
    const auto used = static_cast<std::size_t>(cur_ - base_);
    auto block = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy(base_, cur_, block.get());
    blocks_[0] = std::move(block);
    first_capacity_ = capacity;
    base_ = blocks_[0].get();
    cur_ = base_ + used;
    end_ = base_ + capacity;
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t first_capacity_ = 0;
  T* base_ = nullptr;  // current block
  T* cur_ = nullptr;   // next free slot
  T* end_ = nullptr;   // end of the current block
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
