#include "platform/db/row_store.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/db/errors.h"

namespace db {
namespace {

std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
double Real(std::uint64_t u) { return std::bit_cast<double>(u); }

}  // namespace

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

void RowStore::NewBlock() {
  if (rows_ > UINT32_MAX - 128) throw DatabaseError("Result set has too many rows");
  for (Column& col : cols_) {
    col.bits.push_back(0);
    col.rank.push_back(static_cast<std::uint32_t>(
        col.kind == Kind::Text ? col.ends.size() : col.words.size()));
  }
}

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
    default: PutOdd(col, Variant(v)); break;
  }
}

void RowStore::SetFloatSlow(Column& col, double v) {
  if (col.kind == Kind::Integer && std::trunc(v) == v && std::fabs(v) < 9.2e18) {
    col.words.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    Mark(col);
  } else if (col.kind == Kind::Text) {
    // A number read into a column declared as text keeps its text form.
    col.arena.append(Variant::FormatNumber(v));
    col.ends.push_back(static_cast<std::uint32_t>(col.arena.size()));
    Mark(col);
  } else {
    PutOdd(col, Variant(v));
  }
}

void RowStore::Finish() {
  for (Column& col : cols_) {
    col.bits.shrink_to_fit();
    col.rank.shrink_to_fit();
    col.words.shrink_to_fit();
    col.ends.shrink_to_fit();
    col.arena.shrink_to_fit();
  }
}

std::uint32_t RowStore::Slot(const Column& col, std::uint32_t row) const {
  const std::uint64_t word = col.bits[row >> 6];
  const std::uint64_t below = word & ((std::uint64_t{1} << (row & 63)) - 1);
  return col.rank[row >> 6] + static_cast<std::uint32_t>(std::popcount(below));
}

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
    case Kind::Text: {
      const std::uint32_t begin = s == 0 ? 0 : col.ends[s - 1];
      return Variant(std::string_view(col.arena).substr(begin, col.ends[s] - begin));
    }
  }
  return Variant();
}

std::size_t RowStore::BytesUsed() const {
  std::size_t n = cols_.capacity() * sizeof(Column);
  for (const Column& col : cols_) {
    n += col.bits.capacity() * 8 + col.rank.capacity() * 4 + col.words.capacity() * 8 +
         col.ends.capacity() * 4 + col.arena.capacity() +
         col.odd.size() * (sizeof(Variant) + 32);
  }
  return n;
}

}  // namespace db
