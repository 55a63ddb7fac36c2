/*
 * Checks LineStore as a list of lines with slots numbered from 1, where a slot that holds no line
 * reads as empty text. The tests also cover which lines may point into shared file bytes, and what
 * remains after the storage budget runs out.
 */
#include "quote/line_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "raises.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;

TEST(LineStore, SlotsHoldTheirLinesAndEverySlotPastThemIsEmpty) {
  LineStore store;
  store.add("first");
  store.add("");
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // before it.
  store.add(std::string("\0\xff", 2));
  EXPECT_EQ(store.count(), 3);
  EXPECT_EQ(store.at(1), "first");
  EXPECT_EQ(store.at(2), "");
  EXPECT_EQ(store.at(3), std::string("\0\xff", 2));
  for (int slot : {4, 7, 100, 101, 100000, 0, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(store.at(slot), "");
  }
}

TEST(LineStore, AnEmptyStoreGivesTheEmptyTextForAllHundredSlots) {
  const LineStore store;
  for (int slot = 1; slot <= 100; ++slot) EXPECT_EQ(store.at(slot), "") << slot;
  EXPECT_EQ(store.count(), 0);
}

TEST(LineStore, HoldsMoreThanAHundredLines) {
  LineStore store;
  for (int slot = 1; slot <= 250; ++slot) store.add(std::to_string(slot));
  EXPECT_EQ(store.at(100), "100");
  EXPECT_EQ(store.at(250), "250");
  EXPECT_EQ(store.at(251), "");
}

TEST(LineStore, LinesInTheKeptBytesAreViewsOthersAreCopies) {
  auto bytes = std::make_shared<const FileBytes>(FileBytes::of("one\r\ntwo\r\n"));
  LineStore store;
  store.keepAlive(bytes);
  // "one\r\n" takes five bytes, so offset 5 with length 3 is "two", inside the bytes handed to
  // keepAlive.
  store.add(bytes->view().substr(5, 3));
  std::string elsewhere = "three";
  store.add(elsewhere);
  elsewhere = "changed";
  bytes.reset();  // the store keeps them alive
  EXPECT_EQ(store.at(1), "two");
  EXPECT_EQ(store.at(2), "three");
}

TEST(LineStore, StoringPastTheBudgetRaises14AndKeepsWhatWasStored) {
  const std::string longest(32766, 'x');
  LineStore store;
  int slot = 0;
  int raised = 0;
  // The budget holds a little under 2048 lines of the longest length.
  while (raised == 0 && slot < 3000) {
    // The slot is counted before the attempt, so the line that raises is included and the stored
    // count must be slot - 1.
    ++slot;
    raised = errorRaisedBy([&] { store.add(longest); });
  }
  EXPECT_EQ(raised, 14);
  const int stored = store.count();
  EXPECT_EQ(stored, slot - 1);
  // Each line costs its length plus lineOverhead, and the whole-number division drops the part of
  // a line that no longer fits.
  EXPECT_EQ(static_cast<std::size_t>(stored), lineStoreBudget / (longest.size() + lineOverhead));
  EXPECT_EQ(store.at(stored), longest);
  EXPECT_EQ(store.at(stored + 1), "");
}

}  // namespace
}  // namespace kelvndr
