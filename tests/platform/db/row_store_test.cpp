// The record store: values read back exactly across block and page
// boundaries, with nulls and values of another kind in between.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/row_store.h"

namespace db {
namespace {

// Text of row r: lengths cycle through 0..299 so that values end exactly
// on, and straddle, the arena's page boundaries.
std::string TextOf(std::uint32_t r) {
  return std::string(r % 300, static_cast<char>('a' + r % 26)) + (r % 300 ? std::to_string(r) : "");
}

TEST(RowStore, ManyRowsReadBackAcrossBlocksAndPages) {
  RowStore s;
  s.Reset({FieldType::Float, FieldType::String, FieldType::DateTime, FieldType::Integer});
  constexpr std::uint32_t kRows = 40'000;  // several number blocks and text pages
  for (std::uint32_t r = 0; r < kRows; ++r) {
    s.BeginRow();
    if (r % 7 != 3) s.SetFloat(0, r * 0.5);
    if (r % 11 != 5) s.SetText(1, TextOf(r));
    s.SetDate(2, DateTime(45000 + r));
    if (r % 13 == 0) s.SetText(3, "not a number");  // kept as an odd value
    else s.SetInteger(3, -static_cast<std::int64_t>(r));
  }
  s.Finish();
  ASSERT_EQ(s.Rows(), kRows);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    SCOPED_TRACE(r);
    if (r % 7 == 3) EXPECT_TRUE(s.IsNull(r, 0));
    else ASSERT_EQ(s.Get(r, 0), Variant(r * 0.5));
    if (r % 11 == 5) EXPECT_TRUE(s.Get(r, 1).IsNull());
    else ASSERT_EQ(s.Get(r, 1).AsString(), TextOf(r));
    ASSERT_EQ(s.Get(r, 2).AsDateTime().days, 45000 + r);
    if (r % 13 == 0) ASSERT_EQ(s.Get(r, 3).AsString(), "not a number");
    else ASSERT_EQ(s.Get(r, 3).AsInteger(), -static_cast<std::int64_t>(r));
  }
}

TEST(RowStore, TextsLongerThanAPageAndEmptyTexts) {
  RowStore s;
  s.Reset({FieldType::String});
  const std::vector<std::string> values = {
      "", "first", std::string(70'000, 'x'), "", "after the long one", std::string(65'536, 'y'),
      std::string(200'000, 'z'), "", "tail"};
  for (const auto& v : values) {
    s.BeginRow();
    s.SetText(0, v);
  }
  s.Finish();
  for (std::uint32_t r = 0; r < values.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_FALSE(s.IsNull(r, 0));
    EXPECT_EQ(s.Get(r, 0).AsString(), values[r]);
  }
}

TEST(RowStore, SmallResultHoldsLittleAndAppendsAfterFinish) {
  RowStore s;
  s.Reset({FieldType::String, FieldType::Float});
  s.BeginRow();
  s.SetText(0, "one");
  s.SetFloat(1, 1);
  s.Finish();
  EXPECT_LT(s.BytesUsed(), 4096u) << "no whole block for one row";
  // A large value after the store was trimmed lands in a page of its own.
  s.BeginRow();
  s.SetText(0, std::string(100'000, 'q'));
  s.BeginRow();
  s.SetText(0, "three");
  EXPECT_EQ(s.Get(0, 0).AsString(), "one");
  EXPECT_EQ(s.Get(1, 0).AsString(), std::string(100'000, 'q'));
  EXPECT_EQ(s.Get(2, 0).AsString(), "three");
  EXPECT_TRUE(s.IsNull(2, 1));
}

}  // namespace
}  // namespace db
