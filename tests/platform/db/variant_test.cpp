/*
 * Checks DateTime's day-serial arithmetic, its canonical and Brazilian text forms, and Variant's
 * conversions, null behaviour and equality. Invalid text must fail, either as an empty result or
 * as a DatabaseError.
 */
#include "platform/db/variant.h"

#include <gtest/gtest.h>

#include "platform/db/errors.h"

namespace db {
namespace {

// A date is a count of days from a zero day, so the day before the zero day is -1.
TEST(DateTime, KnownSerials) {
  struct Case { int y, m, d; double serial; };
  for (const Case& c : {Case{1899, 12, 30, 0}, Case{1900, 1, 1, 2}, Case{2000, 2, 29, 36585},
                        Case{2024, 3, 5, 45356}, Case{1899, 12, 29, -1}}) {
    EXPECT_EQ(DateTime::FromParts(c.y, c.m, c.d).days, c.serial) << c.y << "-" << c.m << "-" << c.d;
  }
}

// Parsing accepts only the exact canonical layout with a valid calendar day and an hour below 24.
// A date without a time also parses.
TEST(DateTime, CanonicalRoundTripAndRejects) {
  auto d = DateTime::ParseCanonical("2024-03-05 13:07:09");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->ToCanonical(), "2024-03-05 13:07:09");
  EXPECT_EQ(d->ToDateString(), "05/03/2024");
  EXPECT_EQ(d->ToDateTimeString(), "05/03/2024 13:07");
  EXPECT_EQ(d->DateOnly().ToCanonical(), "2024-03-05 00:00:00");
  for (const char* bad : {"2024-02-30 00:00:00", "2024-3-05", "05/03/2024", "2024-03-05T13:07:09",
                          "2024-03-05 24:00:00", ""}) {
    EXPECT_FALSE(DateTime::ParseCanonical(bad)) << bad;
  }
  EXPECT_TRUE(DateTime::ParseCanonical("2024-02-29"));
}

TEST(DateTime, BrazilianFormats) {
  EXPECT_EQ(DateTime::ParseBrazilian("05/03/2024")->ToCanonical(), "2024-03-05 00:00:00");
  EXPECT_EQ(DateTime::ParseBrazilian("05/03/2024 10:30")->ToCanonical(), "2024-03-05 10:30:00");
  EXPECT_EQ(DateTime::ParseBrazilian("05/03/2024 10:30:15")->ToCanonical(), "2024-03-05 10:30:15");
  EXPECT_FALSE(DateTime::ParseBrazilian("31/04/2024"));
  EXPECT_FALSE(DateTime::ParseBrazilian("2024-03-05"));
}

// Three hours is 3/24 = 0.125 of a day, which is exact in binary, as are the noon and 15:00
// fractions. So noon plus 0.125 equals 15:00 exactly, and only one second later is strictly
// greater.
TEST(DateTime, ThreeHoursIsExactArithmetic) {
  const DateTime server = DateTime::FromParts(2024, 3, 5, 12, 0, 0);
  const DateTime local = DateTime::FromParts(2024, 3, 5, 15, 0, 0);
  EXPECT_FALSE(server.days + 0.125 < local.days);
  const DateTime later = DateTime::FromParts(2024, 3, 5, 15, 0, 1);
  EXPECT_TRUE(server.days + 0.125 < later.days);
}

TEST(Variant, ConversionsAndNull) {
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant().AsFloat(), 0.0);
  EXPECT_EQ(Variant(12.0).AsString(), "12");
  EXPECT_EQ(Variant(0.1).AsString(), "0.1");
  EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
  // Converting to an integer rounds, so 2.5 becomes 3 rather than 2.
  EXPECT_EQ(Variant(2.5).AsInteger(), 3);
  EXPECT_EQ(Variant(DateTime::FromParts(2024, 1, 2)).AsString(), "02/01/2024");
  EXPECT_EQ(Variant(DateTime::FromParts(2024, 1, 2, 8, 5)).AsString(), "02/01/2024 08:05");
  EXPECT_EQ(Variant("2024-01-02 00:00:00").AsDateTime(), DateTime::FromParts(2024, 1, 2));
  EXPECT_THROW(Variant("abc").AsFloat(), DatabaseError);
  EXPECT_THROW(Variant("32/01/2024").AsDateTime(), DatabaseError);
  EXPECT_TRUE(Variant(2) == Variant(2.0));
  EXPECT_FALSE(Variant(2) == Variant("2"));
  EXPECT_TRUE(Variant() == Variant());
}

}  // namespace
}  // namespace db
