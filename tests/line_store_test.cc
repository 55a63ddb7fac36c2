#include "services/line_store.h"

#include <gtest/gtest.h>

#include <string>

#include "raises.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;

class LineStoreTest : public ::testing::Test {
 protected:
  LineStoreTest() { clearLineStore(); }
  ~LineStoreTest() override { clearLineStore(); }
};

TEST_F(LineStoreTest, SlotsHoldTheirLinesAndEverySlotPastThemIsEmpty) {
  storeLine(1, "first");
  storeLine(2, "");
  storeLine(3, std::string("\0\xff", 2));
  EXPECT_EQ(linesStored(), 3);
  EXPECT_EQ(lineAt(1), "first");
  EXPECT_EQ(lineAt(2), "");
  EXPECT_EQ(lineAt(3), std::string("\0\xff", 2));
  for (int slot : {4, 7, 100, 101, 100000, 0, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(lineAt(slot), "");
  }
}

TEST_F(LineStoreTest, AnEmptyStoreGivesTheEmptyTextForAllHundredSlots) {
  for (int slot = 1; slot <= 100; ++slot) EXPECT_EQ(lineAt(slot), "") << slot;
  EXPECT_EQ(linesStored(), 0);
}

TEST_F(LineStoreTest, HoldsMoreThanAHundredLines) {
  for (int slot = 1; slot <= 250; ++slot) storeLine(slot, std::to_string(slot));
  EXPECT_EQ(lineAt(100), "100");
  EXPECT_EQ(lineAt(250), "250");
  EXPECT_EQ(lineAt(251), "");
}

TEST_F(LineStoreTest, SlotsAreFilledInOrderOnly) {
  EXPECT_EQ(errorRaisedBy([] { storeLine(2, "x"); }), 5);
  storeLine(1, "a");
  EXPECT_EQ(errorRaisedBy([] { storeLine(1, "again"); }), 5);
  EXPECT_EQ(errorRaisedBy([] { storeLine(3, "gap"); }), 5);
  EXPECT_EQ(linesStored(), 1);
}

TEST_F(LineStoreTest, StoringPastTheBudgetRaises14AndKeepsWhatWasStored) {
  const std::string longest(32766, 'x');
  int slot = 0;
  int raised = 0;
  // The budget holds a little under 2048 lines of the longest length.
  while (raised == 0 && slot < 3000) {
    ++slot;
    raised = errorRaisedBy([&] { storeLine(slot, longest); });
  }
  EXPECT_EQ(raised, 14);
  const int stored = linesStored();
  EXPECT_EQ(stored, slot - 1);
  EXPECT_GT(static_cast<std::size_t>(stored) * longest.size(), lineStoreBudget - 2 * longest.size() - 100000);
  EXPECT_LE(static_cast<std::size_t>(stored) * longest.size(), lineStoreBudget);
  EXPECT_EQ(lineAt(stored), longest);
  EXPECT_EQ(lineAt(stored + 1), "");

  // Once cleared, the budget is whole again.
  clearLineStore();
  EXPECT_EQ(errorRaisedBy([&] { storeLine(1, longest); }), 0);
}

}  // namespace
}  // namespace kelvndr
