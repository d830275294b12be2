// The shared table of statement cases on the server engine: Oracle's
// answer, or the documented difference the case names.
#include <gtest/gtest.h>

#include "pg_test_db.h"
#include "tests/platform/db/statement_cases.h"

namespace db::postgres {
namespace {

class StatementCases : public testing::EngineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(StatementCases, AnswerAsOracleOrTheDocumentedDifference) {
  const std::vector<cases::Case>& table = cases::GroupCases(GetParam());
  ASSERT_FALSE(table.empty());
  for (const cases::Case& c : table) {
    const std::string want = c.server ? c.server : c.expected;
    EXPECT_EQ(Run(c.sql, c.params), want) << c.sql << (c.why ? std::string("\n(differs: ") + c.why + ")" : "");
  }
}

std::vector<std::string> GroupNames() {
  std::vector<std::string> names;
  for (const cases::Group& g : cases::Groups()) names.emplace_back(g.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Groups, StatementCases, ::testing::ValuesIn(GroupNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace db::postgres
