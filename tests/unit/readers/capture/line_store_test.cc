/*
 * Checks a store that hands back lines by slot number, counted from 1, and gives the empty text
 * for a slot that holds nothing. Lines added from inside the bytes named with viewInto come back
 * as views of those bytes; others come back as copies. Tables of StoredLine describe such a mix,
 * addLines feeds them in order, and joinedRun walks the slots through withLineEnd to see which
 * neighbours form one unbroken stretch. The bytes are named before the first add and outlive the
 * store that views them.
 */
#include "readers/capture/line_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_bytes_of.h"
#include "files/file_bytes.h"
#include "raises.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;

TEST(LineStore, SlotsHoldTheirLinesAndEverySlotPastThemIsEmpty) {
  LineStore store;
  store.add("first");
  store.add("");
  // The length is given because a plain literal would end at the NUL; the store has to keep both
  // bytes.
  store.add(std::string("\0\xff", 2));
  EXPECT_EQ(store.count(), 3);
  EXPECT_EQ(store.at(1), "first");
  EXPECT_EQ(store.at(2), "");
  EXPECT_EQ(store.at(3), std::string("\0\xff", 2));
  // Slot 4 is the first past the three lines, 100 and 101 lie on either side of a hundred, and 0
  // and -1 lie below the first slot.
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
  // Each string is a temporary that dies with its statement, so a later read succeeds only if the
  // store took a copy.
  for (int slot = 1; slot <= 250; ++slot) store.add(std::to_string(slot));
  EXPECT_EQ(store.at(100), "100");
  EXPECT_EQ(store.at(250), "250");
  EXPECT_EQ(store.at(251), "");
}

TEST(LineStore, LinesInTheKeptBytesAreViewsOthersAreCopies) {
  const FileBytes bytes = testing::fileBytesOf("one\r\ntwo\r\n");
  LineStore store;
  store.viewInto(bytes.view());
  // "one" and its CR LF take bytes 0 to 4, so "two" is the three bytes from 5.
  store.add(bytes.view().substr(5, 3));
  std::string elsewhere = "three";
  store.add(elsewhere);
  // Changed after the add, so a store that had kept a view of this string would not read back
  // "three".
  elsewhere = "changed";
  EXPECT_EQ(store.at(1), "two");
  EXPECT_EQ(store.at(1).data(), bytes.data() + 5);  // a view, not a copy
  EXPECT_EQ(store.at(2), "three");
}

// How the lines of one store lie in its bytes: each a view at `offset` of
// `length` bytes, or, with offset -1, a copy of `copy`.
struct StoredLine {
  // Any negative offset selects the copy.
  int offset;
  // Not read for a copy, whose text runs to the NUL of `copy`.
  int length;
  // The default makes {-1, 0} an empty copy.
  const char* copy = "";
};

// The bytes a view line lies on.
std::string_view viewOf(const FileBytes& bytes, const StoredLine& line) {
  // substr throws when the offset lies past the end and cuts a length that reaches past it, so the
  // tables must keep their lines inside the bytes.
  return bytes.view().substr(static_cast<std::size_t>(line.offset),
                             static_cast<std::size_t>(line.length));
}

// Adds `lines` to `store` in order: views into `bytes`, or copies.
void addLines(LineStore& store, const FileBytes& bytes, const std::vector<StoredLine>& lines) {
  // The order matters: lines[k] becomes slot k + 1 of a new store, which is how the tests find it
  // again.
  for (const StoredLine& line : lines) {
    if (line.offset < 0) {
      // The temporary string lies outside `bytes`, so the store cannot treat it as a view line.
      store.add(std::string(line.copy));
    } else {
      store.add(viewOf(bytes, line));
    }
  }
}

struct LayoutCase {
  const char* name;
  std::vector<StoredLine> lines;
};

TEST(LineStore, EveryLineReadsBackAsStoredHoweverTheLinesLieInTheBytes) {
  std::string text;
  // The letters repeat every 26 bytes, so bytes 0 and 26 read alike. Comparing text alone could
  // miss a wrong offset, and the test compares addresses too.
  for (int k = 0; k < 300; ++k) text += static_cast<char>('a' + k % 26);
  // The gaps between lines are what varies. In "31 bytes between" the first line ends at 2 and the
  // next begins at 33; in "32 bytes between" it begins at 34. No line ends later than byte 275 of
  // the 300, so two bytes always follow for the line end check.
  const std::vector<LayoutCase> cases = {
      {"CR LF lines", {{0, 5}, {7, 3}, {12, 1}}},
      {"empty copies between", {{0, 5}, {-1, 0}, {-1, 0}, {11, 4}, {-1, 0}, {21, 2}}},
      {"empty copies first", {{-1, 0}, {-1, 0}, {3, 4}}},
      {"the first line not at the start", {{9, 4}, {15, 1}}},
      {"31 bytes between", {{0, 2}, {33, 2}, {35, 1}}},
      {"32 bytes between", {{0, 2}, {34, 2}, {36, 1}, {-1, 0}, {40, 5}}},
      {"a line far into the bytes", {{0, 2}, {250, 20}, {272, 3}}},
      {"a copy among views", {{0, 5}, {-1, 3, "xyz"}, {10, 4}, {-1, 0}, {16, 2}}},
      {"a line before the one before it", {{20, 5}, {2, 5}, {27, 3}}},
      {"the same bytes twice", {{4, 6}, {4, 6}, {12, 1}}},
  };
  for (const LayoutCase& layout : cases) {
    SCOPED_TRACE(layout.name);
    auto bytes = std::make_shared<const FileBytes>(testing::fileBytesOf(text));
    LineStore store;
    store.viewInto(bytes->view());
    store.reserve(layout.lines.size());
    addLines(store, *bytes, layout.lines);
    // Fatal, since the slots read below make sense only when each line took one.
    ASSERT_EQ(store.count(), static_cast<int>(layout.lines.size()));
    for (std::size_t k = 0; k < layout.lines.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const StoredLine& line = layout.lines[k];
      const int slot = static_cast<int>(k + 1);
      if (line.offset < 0) {
        EXPECT_EQ(store.at(slot), line.copy);
        // A copy has no bytes of the file after it, so even an empty line end gives the empty
        // text. Slot 2 of "a copy among views" reads "xyz" through at() but "" here.
        EXPECT_EQ(store.withLineEnd(slot, ""), "");
        continue;
      }
      const std::string_view expected = viewOf(*bytes, line);
      EXPECT_EQ(store.at(slot), expected);
      EXPECT_EQ(store.at(slot).data(), expected.data());
      // The line end asked for is whatever two bytes follow the line, so it is sure to match. For
      // {0, 5} that is "fg", and the result must be the seven bytes "abcdefg".
      const std::string_view end =
          bytes->view().substr(static_cast<std::size_t>(line.offset + line.length), 2);
      const std::string_view withEnd = store.withLineEnd(slot, end);
      // The same address shows that the line end was included by widening the view, not by
      // building a new string.
      EXPECT_EQ(withEnd.data(), expected.data());
      EXPECT_EQ(withEnd.size(), expected.size() + 2);
    }
  }
}

// A run of lines as the rewrite joins them (files/replacement.h): from
// slot `first`, at most `most` slots and `room` bytes, each slot's line
// with the line end `end` where it stands so (withLineEnd), as long as each
// begins where the one before it ends.
struct RunAsked {
  int first;
  int most;
  const char* end = "\r\n";
  // More than the bytes of any case below, so room is no limit unless a case sets it.
  std::size_t room = 100;
};

// A run asked of a store of `lines` in `bytes`: it holds `slots` slots,
// which are the bytes `run`.
struct RunCase {
  const char* name;
  std::string bytes;
  std::vector<StoredLine> lines;
  RunAsked asked;
  int slots;
  const char* run;
};

// The stretch joined so far, as one view over the store's bytes, and the number of slots it
// covers.
struct JoinedRun {
  std::string_view bytes;
  int slots = 0;
};

JoinedRun joinedRun(const LineStore& store, const RunAsked& asked) {
  JoinedRun run;
  // Stops at the first slot that cannot join and never skips one. With room 7, "ab\r\n" takes 4
  // bytes and the next line would make 8, so the run keeps one slot; with room 8 it keeps two.
  for (int slot = asked.first; slot < asked.first + asked.most; ++slot) {
    const std::string_view line = store.withLineEnd(slot, asked.end);
    // The first line has nothing to follow; a later one must begin at the very byte where the run
    // ends.
    const bool followsOn = run.slots == 0 || line.data() == run.bytes.data() + run.bytes.size();
    // An empty result covers several cases at once: a copy, a slot past the lines, and a line
    // whose line end is not the one asked for.
    if (line.empty() || !followsOn || run.bytes.size() + line.size() > asked.room) break;
    // The start stays at the first line and only the size grows, which is valid because the lines
    // touch.
    run.bytes = {run.slots == 0 ? line.data() : run.bytes.data(), run.bytes.size() + line.size()};
    ++run.slots;
  }
  return run;
}

TEST(LineStore, LinesWithTheirLineEndsJoinWhereTheyFollowOn) {
  const std::string crLf = "ab\r\ncd\r\nef\r\n";
  // Each line is two bytes and its CR LF two more, hence the offsets 0, 4 and 8.
  const std::vector<StoredLine> three = {{0, 2}, {4, 2}, {8, 2}};
  // A copy with bytes makes the table one of Lines.
  const StoredLine copy = {-1, 3, "xyz"};
  const std::vector<RunCase> cases = {
      {"every line follows on", crLf, three, {1, 3}, 3, "ab\r\ncd\r\nef\r\n"},
      {"no more than most", crLf, three, {1, 2}, 2, "ab\r\ncd\r\n"},
      {"from a later slot", crLf, three, {2, 5}, 2, "cd\r\nef\r\n"},
      {"room for 1.5 lines", crLf, three, {1, 3, "\r\n", 7}, 1, "ab\r\n"},
      {"room for two lines", crLf, three, {1, 3, "\r\n", 8}, 2, "ab\r\ncd\r\n"},
      {"no room for the first line", crLf, three, {1, 3, "\r\n", 3}, 0, ""},
      {"a byte after a line end", "ab\r\n_cd\r\n", {{0, 2}, {5, 2}}, {1, 2}, 1, "ab\r\n"},
      {"a lone CR after line 1", "ab\rcd\r\n", {{0, 2}, {3, 2}}, {1, 2}, 0, ""},
      {"a lone CR after line 2", "ab\r\ncd\ref\r\n", {{0, 2}, {4, 2}, {7, 2}}, {1, 3}, 1, "ab\r\n"},
      {"an LF where the CR should be", "ab\n\ncd\r\n", {{0, 2}, {4, 2}}, {1, 2}, 0, ""},
      {"LF ends", "ab\ncd\nef\n", {{0, 2}, {3, 2}, {6, 2}}, {1, 3, "\n"}, 3, "ab\ncd\nef\n"},
      {"a CR LF among LF", "ab\ncd\r\nef\n", {{0, 2}, {3, 2}, {7, 2}}, {1, 3, "\n"}, 1, "ab\n"},
      {"the last line without a line end", "ab\r\ncd", {{0, 2}, {4, 2}}, {1, 2}, 1, "ab\r\n"},
      {"half a line end at the end", "ab\r\ncd\r", {{0, 2}, {4, 2}}, {1, 2}, 1, "ab\r\n"},
      {"an empty copy between", "ab\r\n\r\ncd\r\n", {{0, 2}, {-1, 0}, {6, 2}}, {1, 3}, 1, "ab\r\n"},
      {"an empty copy first", "ab\r\n\r\ncd\r\n", {{0, 2}, {-1, 0}, {6, 2}}, {2, 2}, 0, ""},
      {"slots past the lines", "ab\r\n", {{0, 2}}, {1, 5}, 1, "ab\r\n"},
      {"a slot past the lines first", "ab\r\n", {{0, 2}}, {2, 5}, 0, ""},
      {"Lines: every line follows on", crLf, {copy, {0, 2}, {4, 2}}, {2, 2}, 2, "ab\r\ncd\r\n"},
      {"Lines: a byte between", "ab\r\n_cd\r\n", {copy, {0, 2}, {5, 2}}, {2, 2}, 1, "ab\r\n"},
      {"Lines: a lone CR", "ab\r\ncd\ref\r\n", {copy, {0, 2}, {4, 2}, {7, 2}}, {2, 3}, 1, "ab\r\n"},
      {"Lines: a copy first", crLf, {copy, {0, 2}}, {1, 2}, 0, ""},
      {"Lines: room for 1.5", crLf, {copy, {0, 2}, {4, 2}}, {2, 2, "\r\n", 7}, 1, "ab\r\n"},
      {"Lines: a line before the one before it", crLf, {{4, 2}, {0, 2}}, {1, 2}, 1, "cd\r\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = std::make_shared<const FileBytes>(testing::fileBytesOf(c.bytes));
    LineStore store;
    store.viewInto(bytes->view());
    addLines(store, *bytes, c.lines);
    const RunAsked& asked = c.asked;
    const JoinedRun run = joinedRun(store, asked);
    EXPECT_EQ(run.slots, c.slots);
    EXPECT_EQ(run.bytes, c.run);
    // An empty run has a null data pointer, so there is no address to compare.
    if (c.slots > 0) {
      EXPECT_EQ(run.bytes.data(), store.at(asked.first).data());
    }
  }
}

TEST(LineStore, StoringPastTheBudgetRaises14AndKeepsWhatWasStored) {
  const std::string longest(32766, 'x');
  LineStore store;
  // Counts the attempts, the refused one included; the limit of 3000 ends the loop if no error is
  // ever raised.
  int slot = 0;
  int raised = 0;
  // The budget holds a little under 2048 lines of the longest length.
  while (raised == 0 && slot < 3000) {
    ++slot;
    raised = errorRaisedBy([&] { store.add(longest); });
  }
  EXPECT_EQ(raised, 14);
  const int stored = store.count();
  // The add that raised must not have counted its line.
  EXPECT_EQ(stored, slot - 1);
  // Each line costs its own bytes plus lineOverhead, and the division rounds down to the whole
  // lines that fit.
  EXPECT_EQ(static_cast<std::size_t>(stored), lineStoreBudget / (longest.size() + lineOverhead));
  EXPECT_EQ(store.at(stored), longest);
  EXPECT_EQ(store.at(stored + 1), "");
}

}  // namespace
}  // namespace kelvndr
