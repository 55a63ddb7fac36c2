// Console output on redirected standard output: fd 1 is pointed at a file
// while the console writes, and the bytes that reached it once written out
// are compared.
#include "console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "raises.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;

// Runs `write` with standard output going to `target`, writes out what the
// console gathered there, and puts the real standard output back.
void withStdoutOn(int target, const std::function<void()>& write) {
  flushConsole();
  const int saved = dup(1);
  dup2(target, 1);
  auto putBack = [&] {
    dup2(saved, 1);
    close(saved);
  };
  try {
    write();
    flushConsole();
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

enum class Start { atColumnOne, whereItIs };

// The bytes written by `write`, starting at column 1 (a line ended first,
// and not kept), or where the last output left the console.
std::string output(const std::function<void()>& write, Start start = Start::atColumnOne) {
  char path[] = "/tmp/kelvndr-console-XXXXXX";
  const int fd = mkstemp(path);
  unlink(path);
  withStdoutOn(fd, [&] {
    if (start == Start::atColumnOne) printLine("");
    flushConsole();
    ftruncate(fd, 0);
    lseek(fd, 0, SEEK_SET);
    write();
  });
  std::string bytes;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

std::string dots(int n) {
  return std::string(static_cast<std::size_t>(n), '.');
}

struct DotsCase {
  int dots;
  std::string expected;
};

class ProgressDots : public ::testing::TestWithParam<DotsCase> {};

TEST_P(ProgressDots, BreakTheLineBeforeTheDotThatDoesNotFit) {
  const DotsCase& c = GetParam();
  const std::string written = output([&] {
    printText("Reading File Information ");
    for (int i = 0; i < c.dots; ++i) printText(".");
    printLine("");
  });
  EXPECT_EQ(written, c.expected);
}

TEST_P(ProgressDots, TheDotOfProgressIsTheSameItem) {
  const DotsCase& c = GetParam();
  const std::string written = output([&] {
    printText("Reading File Information ");
    for (int i = 0; i < c.dots; ++i) printProgressDot();
    printLine("");
  });
  EXPECT_EQ(written, c.expected);
}

TEST(ProgressDot, AfterAnItemLongerThanTheLineStartsANewOne) {
  const std::string longer(100, 'x');
  EXPECT_EQ(output([&] {
              printText(longer);
              printProgressDot();
              printProgressDot();
            }),
            longer + "\r\n..");
}

const std::string head = "Reading File Information ";
INSTANTIATE_TEST_SUITE_P(Dots, ProgressDots,
                         ::testing::Values(DotsCase{54, head + dots(54) + "\r\n"},
                                           // The line is exactly full: one line end, no empty line.
                                           DotsCase{55, head + dots(55) + "\r\n"},
                                           DotsCase{56, head + dots(55) + "\r\n" + "." + "\r\n"},
                                           DotsCase{100,
                                                    head + dots(55) + "\r\n" + dots(45) + "\r\n"}));

struct FitCase {
  std::size_t tailLength;
  std::string expectedSeparator;  // what comes between the tail and the message
};

class ReadyMessage : public ::testing::TestWithParam<FitCase> {};

TEST_P(ReadyMessage, StaysOnTheLineOnlyWhenItFits) {
  const std::string tail(GetParam().tailLength, 'N');
  const std::string written = output([&] {
    printText(tail);
    printLine(" Is Ready To Be Quoted");
  });
  EXPECT_EQ(written, tail + GetParam().expectedSeparator + " Is Ready To Be Quoted\r\n");
}

INSTANTIATE_TEST_SUITE_P(Tails, ReadyMessage,
                         ::testing::Values(FitCase{58, ""}, FitCase{59, "\r\n"}));

TEST(ConsoleOutput, LongItemStaysWholeAndTheNextItemEndsTheLineFirst) {
  const std::string longItem(90, 'L');
  EXPECT_EQ(output([&] {
              printText(longItem);
              printLine("");
            }),
            longItem + "\r\n\r\n");
  EXPECT_EQ(output([&] {
              printText("ab");
              printText(longItem);
              printText("c");
            }),
            "ab\r\n" + longItem + "\r\nc");
}

TEST(ConsoleOutput, ControlBytesGoOutUnchangedWhenRedirected) {
  const std::string name = "A\x1b[2J\x07\x9b\xc9\xff";
  EXPECT_EQ(output([&] { printLine(name); }), name + "\r\n");
}

struct NumberCase {
  std::int16_t value;
  std::string item;
};

class NumberItem : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberItem, HasItsSignPlaceAndATrailingBlank) {
  EXPECT_EQ(output([&] {
              printText("Error Number");
              printNumber(GetParam().value);
            }),
            "Error Number" + GetParam().item);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberItem,
                         ::testing::Values(NumberCase{53, " 53 "}, NumberCase{0, " 0 "},
                                           NumberCase{-5, "-5 "}, NumberCase{32767, " 32767 "},
                                           NumberCase{-32768, "-32768 "}));

TEST(ConsoleOutput, NumberItemThatDoesNotFitStartsTheNextLine) {
  EXPECT_EQ(output([] {
              printText(std::string(77, 'x'));
              printNumber(-123);
            }),
            std::string(77, 'x') + "\r\n-123 ");
}

struct ColourCase {
  int foreground;
  int background;
  int raised;
};

class TextColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TextColours, RaiseFiveOutsideTheirRanges) {
  const ColourCase& c = GetParam();
  // What the colours look like is seen on a terminal (terminal_test.cc).
  EXPECT_EQ(errorRaisedBy([&] { setTextColours(c.foreground, c.background); }), c.raised);
}

INSTANTIATE_TEST_SUITE_P(Ranges, TextColours,
                         ::testing::Values(ColourCase{7, 0, 0}, ColourCase{0, 0, 0},
                                           ColourCase{31, 15, 0}, ColourCase{32, 0, 5},
                                           ColourCase{-1, 0, 5}, ColourCase{0, 16, 5},
                                           ColourCase{0, -1, 5}));

// The text lost still took its four columns: 76 more fit on the line, 77
// do not.
TEST(ConsoleOutput, FullDiskLosesTheBytesAndGoesOn) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const std::string fits(76, 'x');
  const std::string tooLong(77, 'x');
  for (const std::string& next : {fits, tooLong}) {
    output([] {});  // start at column 1
    int raised = -1;
    withStdoutOn(full, [&] { raised = errorRaisedBy([] { printText("lost"); }); });
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(output([&] { printText(next); }, Start::whereItIs),
              next.size() == 76 ? next : "\r\n" + next);
  }
  close(full);
}

// A device fault is reported once; after that the console writes nothing,
// so the report of the fault cannot fail again. In a child process, since
// the console stays silent for the rest of its life.
TEST(ConsoleOutputDeathTest, DeviceFaultRaises57OnceThenOutputStops) {
  EXPECT_EXIT(
      {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(10);
        close(master);  // writing to the slave now fails with EIO
        dup2(slave, 1);
        // The fault shows when the gathered item is written out.
        if (errorRaisedBy([] { printText("first"); }) != 0) _exit(11);
        if (errorRaisedBy([] { flushConsole(); }) != 57) _exit(12);
        if (errorRaisedBy([] {
              printLine("An Error Was Encountered");
              printNumber(57);
              flushConsole();
            }) != 0) {
          _exit(13);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Work that goes on between two items shows: an item that has waited a
// while goes out with the next one, before anything asks for it.
TEST(ConsoleOutput, ItemThatHasWaitedGoesOutWithTheNext) {
  char path[] = "/tmp/kelvndr-console-XXXXXX";
  const int fd = mkstemp(path);
  unlink(path);
  off_t sizeBeforeFlush = -1;
  withStdoutOn(fd, [&] {
    printLine("");  // at column 1, and the line not kept
    flushConsole();
    ftruncate(fd, 0);
    lseek(fd, 0, SEEK_SET);
    printText("a");
    const timespec pause{0, 300 * 1000 * 1000};  // far beyond the console's wait
    nanosleep(&pause, nullptr);
    printText("b");
    sizeBeforeFlush = lseek(fd, 0, SEEK_END);
  });
  close(fd);
  EXPECT_GE(sizeBeforeFlush, 2);
}

// Far more than the gathering holds: nothing lost, nothing twice, in order.
// Items of 10 characters: eight fill a line, the ninth starts the next.
TEST(ConsoleOutput, LongRunOfItemsArrivesWholeAndInOrder) {
  constexpr int items = 20000;
  std::string expected;
  const std::string written = output([&] {
    for (int i = 0; i < items; ++i) {
      char item[16];
      std::snprintf(item, sizeof item, "%09d ", i);
      if (i > 0 && i % 8 == 0) expected += "\r\n";
      expected += item;
      printText(item);
    }
  });
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace kelvndr
