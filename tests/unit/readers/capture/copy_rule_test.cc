// The capture's reading as quote mode copies it: the copy rule's steps over
// the line store, and the header fields.

#include "readers/capture/copy_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "copy_steps.h"
#include "readers/capture/capture_header.h"
#include "readers/capture/line_store.h"

namespace kelvndr {
namespace {

class LineStoreFixture : public ::testing::Test {
 protected:
  // Lines 1 to `count`, each "L<k>", empty where listed.
  void fill(int count, std::initializer_list<int> empty = {}) {
    for (int k = 1; k <= count; ++k) {
      const bool isEmpty = std::find(empty.begin(), empty.end(), k) != empty.end();
      store.add(isEmpty ? Text() : "L" + std::to_string(k));
    }
  }
  LineStore store;
};

using CopySteps = LineStoreFixture;

TEST_F(CopySteps, StopStepWritesNothing) {
  fill(12, {10});
  EXPECT_EQ(testing::copySteps(store), (std::vector<int>{8, 9, 11, 0}));
}

TEST_F(CopySteps, RunPastTheLastLineReadsEmptySlotsBeyondTheStore) {
  // An 85-line message whose line 84 is its only empty line from line 8 on:
  // the last step reads slot 101, past the lines read.
  fill(85, {84});
  const std::vector<int> steps = testing::copySteps(store);
  ASSERT_EQ(steps.size(), 85u);
  EXPECT_EQ(steps[76], 85);
  EXPECT_EQ(steps.back(), 101);
  EXPECT_EQ(store.at(101), "");
}

TEST_F(CopySteps, MoreThanAHundredLinesFollowTheSameRules) {
  fill(130, {50, 51});
  const std::vector<int> steps = testing::copySteps(store);
  // Lines 8 to 129, less line 50 (dropped with its run halved), then the stop.
  ASSERT_EQ(steps.size(), 122u);
  EXPECT_EQ(steps[41], 49);
  EXPECT_EQ(steps[42], 51);
  EXPECT_EQ(steps[43], 52);
  EXPECT_EQ(steps[120], 129);
  EXPECT_EQ(steps[121], 0);
}

// Short messages, where the copy's two passes and its stop meet the dropped
// empty lines: each a message of `count` lines, empty where listed, and
// its steps.
struct StepsCase {
  int count;
  std::vector<int> empty;
  std::vector<int> steps;
};

TEST(CopyStepsOf, ShortMessagesWithEmptyLinesWhereThePassesMeet) {
  const std::vector<StepsCase> cases = {
      {0, {}, {9, 11, 13, 15}},
      {5, {}, {9, 11, 13, 15, 17, 19}},
      {8, {}, {0}},
      {9, {}, {8, 0}},
      {9, {8}, {9, 11, 13, 15, 17, 19, 21, 23, 25}},
      {10, {9}, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26}},
      {20, {}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0}},
      {20, {8, 10, 12, 14, 16, 18}, {9, 11, 13, 15, 17, 19, 0}},
      {20, {19}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36}},
      {20, {20}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0}},
      {21, {14, 15}, {8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 0}},
      {30, {8, 9, 10, 11}, {9,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                            21, 22, 23, 24, 25, 26, 27, 28, 29, 0}},
      {16, {12}, {8, 9, 10, 11, 13, 14, 15, 0}},
      {17, {12, 13}, {8, 9, 10, 11, 13, 14, 15, 16, 0}},
      {14, {8, 9, 10, 11, 12, 13}, {9, 11, 13, 0}},
  };
  for (const StepsCase& c : cases) {
    SCOPED_TRACE(c.count);
    LineStore store;
    for (int k = 1; k <= c.count; ++k) {
      const bool isEmpty = std::find(c.empty.begin(), c.empty.end(), k) != c.empty.end();
      store.add(isEmpty ? Text() : "L" + std::to_string(k));
    }
    EXPECT_EQ(testing::copySteps(store), c.steps);
  }
}

using HeaderFields = LineStoreFixture;

TEST_F(HeaderFields, ColumnsSevenToThirtyFiveTrimmed) {
  store.add("first");
  store.add("second");
  store.add("Date: 12-18-2026 21:47           more after column 35");
  store.add("From:   Ann Lee   ");
  store.add("To: All");
  store.add("Subj: re: lunch plan    ");
  const MessageFields fields = headerFields(store);
  EXPECT_EQ(fields.date, "12-18-2026 21:47           mo");
  EXPECT_EQ(fields.author, "  Ann Lee");
  EXPECT_EQ(fields.subject, "RE: LUNCH PLAN");
}

TEST_F(HeaderFields, MissingOrShortLinesGiveEmptyFields) {
  fill(5);
  store.add("Subj:");
  const MessageFields fields = headerFields(store);
  EXPECT_EQ(fields.date, "");  // "L3" is shorter than 7 characters
  EXPECT_EQ(fields.author, "");
  EXPECT_EQ(fields.subject, "");
}
}  // namespace
}  // namespace kelvndr
