// The box's lines held as one text: each line given back as it was added,
// and the lines kept between two places, ends and middle alike.

#include "message/message.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvndr {
namespace {

BoxLines linesOf(const std::vector<std::string_view>& given) {
  BoxLines lines;
  for (const std::string_view line : given) lines.add(line);
  return lines;
}

std::vector<std::string_view> asVector(const BoxLines& lines) {
  std::vector<std::string_view> out;
  for (const std::string_view line : lines) out.push_back(line);
  return out;
}

TEST(BoxLines, GiveBackEachLineAsAdded) {
  const std::vector<std::string_view> given = {"", "one", "", " two\t", std::string_view("n\0l", 3),
                                               ""};
  const BoxLines lines = linesOf(given);
  ASSERT_EQ(lines.size(), given.size());
  EXPECT_EQ(asVector(lines), given);
  EXPECT_EQ(lines[1], "one");
  EXPECT_EQ(lines.front(), "");
  EXPECT_EQ(lines.back(), "");
}

// Room reserved for a large text has its pages put in place at once; the
// lines of two parts and of one, added into it, are as given.
TEST(BoxLines, GiveBackEachLineAddedIntoLargeRoom) {
  BoxLines lines;
  lines.reserve(40000, std::size_t{1} << 20);
  std::vector<std::string> given;
  for (int i = 0; i < 40000; ++i) given.push_back("> line " + std::to_string(i));
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i % 2 == 0)
      lines.add(std::string_view(given[i]).substr(0, 2), std::string_view(given[i]).substr(2));
    else
      lines.add(given[i]);
  }
  ASSERT_EQ(lines.size(), given.size());
  for (std::size_t i = 0; i < given.size(); ++i) ASSERT_EQ(lines[i], given[i]) << i;
}

struct KeepCase {
  std::size_t first;
  std::size_t last;
  std::vector<std::string_view> kept;
};

class BoxLinesKeep : public ::testing::TestWithParam<KeepCase> {};

TEST_P(BoxLinesKeep, LeaveOnlyTheLinesBetween) {
  BoxLines lines = linesOf({"a", "", "bc", "def", ""});
  lines.keep(GetParam().first, GetParam().last);
  EXPECT_EQ(asVector(lines), GetParam().kept);
  // Lines added after the cut follow the kept ones.
  lines.add("z");
  std::vector<std::string_view> expected = GetParam().kept;
  expected.push_back("z");
  EXPECT_EQ(asVector(lines), expected);
}

INSTANTIATE_TEST_SUITE_P(Cuts, BoxLinesKeep,
                         ::testing::Values(KeepCase{0, 5, {"a", "", "bc", "def", ""}},
                                           KeepCase{0, 0, {}}, KeepCase{5, 5, {}},
                                           KeepCase{2, 4, {"bc", "def"}},
                                           KeepCase{1, 3, {"", "bc"}}, KeepCase{0, 1, {"a"}},
                                           KeepCase{4, 5, {""}}));

}  // namespace
}  // namespace kelvndr
