/*
 * Stores a result set column by column, keeping a non-null bitmap with a rank entry per 64 rows.
 * Regular values are packed in a BlockVector of 8-byte words or in a TextArena, while values not
 * of the column's kind go to a per-column map keyed by row. A lookup tests the row's bit, then
 * finds the value's slot as rank plus a popcount of the lower bits. TextArena maps 32-bit offsets
 * to pages and never splits a value across allocations.
 */
#include "platform/db/row_store.h"

#include <bit>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/db/errors.h"

namespace db {
namespace {

// Doubles and dates are kept as raw bit patterns in the uint64 words.
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
double Real(std::uint64_t u) { return std::bit_cast<double>(u); }

}  // namespace

// ---- TextArena ------------------------------------------------------------------

void TextArena::Grow(std::size_t need) {
  // The first allocation grows in place up to one page, like a vector, so
  // that a result of a few rows holds a few bytes.
  if (allocs_.size() == 1 && pages_.size() == 1 && pos_ + need <= kPage) {
    // Doubles until the value fits, capped at one page: e.g. capacity 256, pos_ 200, need 100
    // gives 512.
    std::size_t bytes = alloc_bytes_[0];
    while (bytes < pos_ + need) bytes *= 2;
    bytes = std::min<std::size_t>(bytes, kPage);
    auto grown = std::make_unique_for_overwrite<char[]>(bytes);
    std::memcpy(grown.get(), allocs_[0].get(), pos_);
    allocs_[0] = std::move(grown);
    alloc_bytes_[0] = bytes;
    write_ = pages_[0].base = allocs_[0].get();
    limit_ = static_cast<std::uint32_t>(bytes);
    return;
  }
  // The next unused page: every registered page lies at or below it.
  const std::uint64_t start = std::uint64_t{pages_.size()} << kPageShift;
  std::uint64_t bytes = allocs_.empty() ? std::max<std::size_t>(256, std::bit_ceil(need))
                                        : std::max<std::uint64_t>(kPage, need);
  // Rounds up to whole pages so the page table covers the allocation: a need of 100000 gets 131072
  // bytes, two pages.
  if (bytes > kPage) bytes = (bytes + kPage - 1) & ~std::uint64_t{kPage - 1};
  // Offsets are 32-bit, so text beyond that space is refused.
  if (start + bytes > UINT32_MAX) throw DatabaseError("Result set has too much text in one column");
  allocs_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
  alloc_bytes_.push_back(bytes);
  write_ = allocs_.back().get();
  for (std::uint64_t p = 0; p < bytes; p += kPage)
    pages_.push_back({write_ + p, static_cast<std::uint32_t>(start)});
  // pos_ jumps to the new start; the ends_ of earlier values are unchanged, and Get skips the gap.
  alloc_start_ = pos_ = static_cast<std::uint32_t>(start);
  limit_ = static_cast<std::uint32_t>(start + bytes);
}

// An empty value returns before touching pages, so end - 1 is never taken at 0.
std::string_view TextArena::Get(std::size_t slot) const {
  const std::uint32_t end = ends_[slot];
  std::uint32_t begin = slot == 0 ? 0 : ends_[slot - 1];
  if (end == begin) return {};
  // A value that did not fit its predecessor's allocation starts its own.
  const Page& last = pages_[(end - 1) >> kPageShift];
  // If the value began a new allocation, the previous end lies in an older one. E.g. previous end
  // 60000, value of 10000 bytes placed at 65536 with end 75536: byte 75535 is on page 1, whose
  // alloc_start 65536 becomes begin.
  begin = std::max(begin, last.alloc_start);
  const Page& first = pages_[begin >> kPageShift];
  return {first.base + (begin & (kPage - 1)), end - begin};
}

void TextArena::Trim() {
  ends_.Trim();
  // Only a single-page arena is shrunk to exact size; one already exact, or empty, is left alone.
  if (pages_.size() != 1 || alloc_bytes_[0] == pos_ || pos_ == 0) return;
  auto exact = std::make_unique_for_overwrite<char[]>(pos_);
  std::memcpy(exact.get(), allocs_[0].get(), pos_);
  allocs_[0] = std::move(exact);
  alloc_bytes_[0] = pos_;
  write_ = pages_[0].base = allocs_[0].get();
  limit_ = pos_;
}

std::size_t TextArena::CapacityBytes() const {
  std::size_t n = ends_.CapacityBytes() + pages_.capacity() * sizeof(Page) +
                  allocs_.capacity() * (sizeof(allocs_[0]) + sizeof(alloc_bytes_[0]));
  for (std::size_t b : alloc_bytes_) n += b;
  return n;
}

// ---- RowStore -------------------------------------------------------------------

RowStore::Kind RowStore::KindOf(FieldType t) {
  switch (t) {
    case FieldType::Float: return Kind::Float;
    case FieldType::Integer: return Kind::Integer;
    case FieldType::DateTime: return Kind::Date;
    default: return Kind::Text;
  }
}

void RowStore::Reset(const std::vector<FieldType>& types) {
  cols_.clear();
  cols_.resize(types.size());
  for (std::size_t i = 0; i < types.size(); ++i) cols_[i].kind = KindOf(types[i]);
  rows_ = 0;
}

void RowStore::Clear() {
  cols_.clear();
  cols_.shrink_to_fit();
  rows_ = 0;
}

// Runs once per 64 rows, from BeginRow. Adds a zero bitmap word and records how many regular
// values the column holds so far; odd values are not counted because they are never marked. The
// bound keeps rows_ from wrapping.
void RowStore::NewBlock() {
  if (rows_ > UINT32_MAX - 128) throw DatabaseError("Result set has too many rows");
  for (Column& col : cols_) {
    col.bits.push_back(0);
    col.rank.push_back(static_cast<std::uint32_t>(
        col.kind == Kind::Text ? col.text.size() : col.words.size()));
  }
}

// Keyed by the current row with its bitmap bit left clear, so Slot ignores it and Get finds it in
// odd.
void RowStore::PutOdd(Column& col, Variant v) const { col.odd[rows_ - 1] = std::move(v); }

void RowStore::SetInteger(std::size_t c, std::int64_t v) {
  Column& col = cols_[c];
  switch (col.kind) {
    case Kind::Integer: col.words.push_back(static_cast<std::uint64_t>(v)); Mark(col); break;
    case Kind::Float:
      // A double holds whole numbers exactly up to 2^53; larger ones keep
      // their integer form so every digit survives.
      if (v > (std::int64_t{1} << 53) || v < -(std::int64_t{1} << 53)) {
        PutOdd(col, Variant(v));
      } else {
        col.words.push_back(Bits(static_cast<double>(v)));
        Mark(col);
      }
      break;
    case Kind::Text: SetText(c, std::to_string(v)); break;
    // A Date column keeps an integer as an odd value.
    default: PutOdd(col, Variant(v)); break;
  }
}

void RowStore::SetFloatSlow(Column& col, double v) {
  // A whole double below 9.2e18 in magnitude fits int64, so it is stored as an integer: 3.0
  // becomes 3, while 3.5 goes to odd. A Date column also takes the odd branch.
  if (col.kind == Kind::Integer && std::trunc(v) == v && std::fabs(v) < 9.2e18) {
    col.words.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    Mark(col);
  } else if (col.kind == Kind::Text) {
    // A number read into a column declared as text keeps its text form.
    col.text.Append(Variant::FormatNumber(v));
    Mark(col);
  } else {
    PutOdd(col, Variant(v));
  }
}

void RowStore::Finish() {
  for (Column& col : cols_) {
    // The bitmap and rank table are 1/64 of the rows: a copy costs nothing.
    col.bits.shrink_to_fit();
    col.rank.shrink_to_fit();
    col.words.Trim();
    col.text.Trim();
  }
}

// E.g. row 70: word 1, bit 6. With rank[1] = 50 and 3 of rows 64..69 set, the slot is 53.
std::uint32_t RowStore::Slot(const Column& col, std::uint32_t row) const {
  const std::uint64_t word = col.bits[row >> 6];
  const std::uint64_t below = word & ((std::uint64_t{1} << (row & 63)) - 1);
  return col.rank[row >> 6] + static_cast<std::uint32_t>(std::popcount(below));
}

// No bounds check: row must be below Rows() and c below Columns().
bool RowStore::IsNull(std::uint32_t row, std::size_t c) const {
  const Column& col = cols_[c];
  if ((col.bits[row >> 6] >> (row & 63)) & 1) return false;
  return col.odd.empty() || !col.odd.count(row);
}

Variant RowStore::Get(std::uint32_t row, std::size_t c) const {
  const Column& col = cols_[c];
  if (!((col.bits[row >> 6] >> (row & 63)) & 1)) {
    if (!col.odd.empty()) {
      auto it = col.odd.find(row);
      if (it != col.odd.end()) return it->second;
    }
    return Variant();
  }
  const std::uint32_t s = Slot(col, row);
  switch (col.kind) {
    case Kind::Float: return Variant(Real(col.words[s]));
    case Kind::Integer: return Variant(static_cast<std::int64_t>(col.words[s]));
    case Kind::Date: return Variant(DateTime(Real(col.words[s])));
    case Kind::Text: return Variant(col.text.Get(s));
  }
  return Variant();
}

// An estimate: odd entries are charged a fixed allowance each on top of sizeof(Variant).
std::size_t RowStore::BytesUsed() const {
  std::size_t n = cols_.capacity() * sizeof(Column);
  for (const Column& col : cols_) {
    n += col.bits.capacity() * 8 + col.rank.capacity() * 4 + col.words.CapacityBytes() +
         col.text.CapacityBytes() + col.odd.size() * (sizeof(Variant) + 32);
  }
  return n;
}

}  // namespace db
