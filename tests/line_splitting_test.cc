/*
 * Checks how the line end of a file is chosen: LF when the lone line feeds outnumber the carriage
 * returns, CR LF otherwise, ties and empty data included. A fixed table, long runs and
 * pseudo-random data go through LineEndCounter, which is fed blocks, or through lineEndsOf, which
 * takes the whole data at once. The random data is judged by countedOneByOne, a plain count that
 * shares no code with the counter.
 */
#include "files/line_splitting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvndr {
namespace {

struct CounterCase {
  const char* what;
  std::vector<std::string> blocks;  // fed in this order
  LineEnds ends;
};

TEST(LineEndCounter, MoreLoneLineFeedsThanCarriageReturnsMakeAnLfFile) {
  const CounterCase cases[] = {
      {"nothing fed", {}, LineEnds::crLf},
      {"an empty block", {""}, LineEnds::crLf},
      {"no line end at all", {"text"}, LineEnds::crLf},
      {"one LF", {"A\n"}, LineEnds::lf},
      {"CR LF lines", {"A\r\nB\r\n"}, LineEnds::crLf},
      {"as many CRs as lone LFs", {"A\rB\n"}, LineEnds::crLf},
      {"one lone LF more than CRs", {"A\nB\rC\n"}, LineEnds::lf},
      {"a CR before an LF makes it no lone LF", {"A\r\nB\nC\r\n"}, LineEnds::crLf},
      {"CR LF lines among more LF lines", {"A\r\nB\nC\nD\n"}, LineEnds::lf},
      {"lone CRs outnumber the LFs", {"A\rB\rC\n"}, LineEnds::crLf},
      {"an LF before a CR is lone", {"A\n\rB\n"}, LineEnds::lf},
      {"CR LF split between blocks", {"A\r", "\nB\n"}, LineEnds::crLf},
      {"a CR ending a block, no LF after it", {"A\r", "B\nC\n"}, LineEnds::lf},
      {"an empty block between a CR and its LF", {"A\r", "", "\nB\n"}, LineEnds::crLf},
      {"a block of one CR, then one LF", {"\r", "\n", "\n"}, LineEnds::crLf},
      {"LFs in many blocks", {"A\n", "B\n", "C\r\n"}, LineEnds::lf},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.what);
    LineEndCounter counter;
    std::string whole;
    for (const std::string& block : c.blocks) {
      counter.feed(block);
      // The joined blocks go to lineEndsOf below, so a pair split between blocks, such as "A\r"
      // and "\nB\n", must count the same as the unsplit "A\r\nB\n".
      whole += block;
    }
    EXPECT_EQ(counter.lineEnds(), c.ends);
    EXPECT_EQ(lineEndsOf(whole), c.ends);
  }
}

// The counts are kept in byte-wide sums over short runs: runs full of line
// ends, of every length, must add up exactly.
TEST(LineEndCounter, CountsLongRunsOfLineEndsExactly) {
  for (const std::size_t n : {1u, 239u, 240u, 241u, 255u, 256u, 257u, 1000u, 70000u}) {
    SCOPED_TRACE(n);
    const std::string lineFeeds(n, '\n');
    const std::string returns(n, '\r');
    EXPECT_EQ(lineEndsOf(lineFeeds + returns), LineEnds::crLf);  // n CRs, n lone LFs
    // One more line feed tips the tie: with n = 240 there are 241 lone line feeds against 240
    // returns, so being off by one in either sum would show.
    EXPECT_EQ(lineEndsOf(lineFeeds + "\n" + returns), LineEnds::lf);
    std::string crLf;
    for (std::size_t i = 0; i < n; ++i) crLf += "\r\n";
    EXPECT_EQ(lineEndsOf(crLf + lineFeeds), LineEnds::crLf);  // n CRs, n lone LFs
    EXPECT_EQ(lineEndsOf(crLf + lineFeeds + "\n"), LineEnds::lf);
  }
}

// The rule counted byte by byte, the plain way.
LineEnds countedOneByOne(const std::string& data) {
  std::size_t returns = 0;
  std::size_t loneLineFeeds = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r') ++returns;
    // The return of a CR LF pair still counts above, while its line feed does not. "A\r\nB\nC\r\n"
    // has two returns and one lone line feed, so it is CR LF.
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) ++loneLineFeeds;
  }
  return loneLineFeeds > returns ? LineEnds::lf : LineEnds::crLf;
}

TEST(LineEndCounter, BlocksCutAnywhereGiveTheAnswerOfTheWholeData) {
  std::uint32_t seed = 2026;
  const char bytes[] = {'\r', '\n', 'a', '\n', '\r', '\n', '\n'};
  for (int round = 0; round < 200; ++round) {
    std::string data;
    const std::size_t length = 1 + round * 7 % 600;
    for (std::size_t i = 0; i < length; ++i) {
      // The fixed seed and wrapping 32-bit arithmetic give the same data on every run, so a
      // failure can be repeated.
      seed = seed * 1103515245u + 12345u;
      data += bytes[(seed >> 16) % sizeof bytes];
    }
    // Blocks are cut + 1 bytes long. Cut 0 feeds single bytes and so splits every CR LF pair; 100
    // bytes of data step the cut by 12, giving blocks of 1, 13, 25 and so on up to 97.
    for (std::size_t cut = 0; cut <= data.size(); cut += 1 + data.size() / 9) {
      LineEndCounter counter;
      for (std::size_t at = 0; at < data.size(); at += cut + 1) {
        counter.feed(std::string_view(data).substr(at, cut + 1));
      }
      ASSERT_EQ(counter.lineEnds(), countedOneByOne(data))
          << "cut " << cut << " of " << data.size();
    }
  }
}

}  // namespace
}  // namespace kelvndr
