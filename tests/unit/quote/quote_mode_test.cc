#include "quote/quote_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <utility>

#include "console/console.h"
#include "expected_texts.h"
#include "failing_file_system.h"
#include "file_access_for_tests.h"
#include "quote_halves.h"
#include "raises.h"
#include "stamp/signature_stamp.h"
#include "test_files.h"

namespace kelvndr {
namespace {

// Lines joined, each with a CR LF after it, as a capture has them.
std::string crLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Quote mode's two halves in this process: what readMessage took from the
// file is what writeQuotedMessage puts back, laid out by the copy rules.
TEST(QuoteModeInProcess, ReadsAMessageAndRewritesItAsLaidOut) {
  testing::ScratchDir dir;
  testing::writeFile(
      "MSG.TXT",
      "Msg\r\n--\r\nDate: 12-18-2026\r\nFrom: Ann Lee\r\nTo: All\r\nSubj: meet\r\n--\r\n"
      "Hello,\r\n\r\nsee you.\r\nAnn\r\n");
  testing::ReadMessage read = testing::readMessageFile(testing::hostAccess(), "MSG.TXT", "msg.txt");
  ASSERT_EQ(testing::captureStoreOf(read.message).count(), 11);
  EXPECT_EQ(read.message.fields.subject, "MEET");
  writeQuotedMessage(testing::hostAccess(), std::move(read.file), std::move(read.message));
  EXPECT_EQ(testing::readFile("MSG.TXT"),
            crLfLines({
                testing::marker,
                std::string(23, ' ') + "In A Message Written On 12-18-2026",
                std::string(32, ' ') + "Regarding (MEET)",
                std::string(32, ' ') + "Ann Lee Wrote :",
                "",
                testing::boxTop,
                "Hello,",
                "see you.",
                testing::boxBottom,
            }));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

// The frame around the copied lines: the marker, the three intro lines
// with their fields, centred, an empty line and the box; the header's
// lines, the message's single empty lines and its last line stay out.
TEST(QuoteModeInProcess, HeadIntroLinesBoxAndBottomAroundTheCopiedLines) {
  testing::ScratchDir dir;
  testing::writeFile("MSG.TXT", crLfLines({"Msg #1", "----", "Date: 12-18-2026", "From: Ann Lee",
                                           "To:   All", "Subj: swap meet", "----", "Hello all,", "",
                                           "See you there.", "-- Ann"}));
  testing::ReadMessage read = testing::readMessageFile(testing::hostAccess(), "MSG.TXT", "MSG.TXT");
  writeQuotedMessage(testing::hostAccess(), std::move(read.file), std::move(read.message));
  EXPECT_EQ(testing::readFile("MSG.TXT"),
            crLfLines({
                testing::marker,
                std::string(23, ' ') + "In A Message Written On 12-18-2026",
                std::string(29, ' ') + "Regarding (SWAP MEET)",
                std::string(32, ' ') + "Ann Lee Wrote :",
                "",
                testing::boxTop,
                "Hello all,",
                "See you there.",
                testing::boxBottom,
            }));
}

TEST(QuoteModeInProcess, AMessageChangedSinceItWasReadIsLeftAsItIs) {
  testing::ScratchDir dir;
  testing::writeFile("MSG.TXT", "one\r\n");
  testing::ReadMessage read = testing::readMessageFile(testing::hostAccess(), "MSG.TXT", "MSG.TXT");
  testing::writeFile("MSG.TXT", "one\r\ntwo\r\n");
  EXPECT_EQ(testing::errorRaisedBy([&] {
              writeQuotedMessage(testing::hostAccess(), std::move(read.file),
                                 std::move(read.message));
            }),
            70);
  EXPECT_EQ(testing::readFile("MSG.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

// A byte added once the locked file's size was taken, just before its bytes
// are compared with those read: only the compare's read of one byte more
// than was read finds it.
TEST(QuoteModeInProcess, AByteAddedAsTheBytesAreComparedIsFound) {
  testing::ScratchDir dir;
  testing::writeFile("MSG.TXT", "one\r\n");
  testing::ReadMessage read = testing::readMessageFile(testing::hostAccess(), "MSG.TXT", "MSG.TXT");
  testing::FailingFileSystem fs;
  bool added = false;
  fs.beforeCall = testing::onFirst(testing::Call::readAt, [&] {
    added = true;
    testing::writeFile("MSG.TXT", "one\r\n2");
  });
  EXPECT_EQ(testing::errorRaisedBy([&] {
              writeQuotedMessage(testing::accessThrough(fs), std::move(read.file),
                                 std::move(read.message));
            }),
            70);
  EXPECT_TRUE(added);
  EXPECT_EQ(testing::readFile("MSG.TXT"), "one\r\n2");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

// Standard output redirected to a device that fails every write from the
// moment the rewritten file is in place (its folder synced): the job was
// done, so the output is lost and the run is not failed, which would tell
// the user the file was left as it was. In a child process, since the
// console stays silent once its output has failed.
TEST(QuoteModeInProcessDeathTest, AnOutputFaultOnceTheRewriteIsInPlaceFailsNothing) {
  EXPECT_EXIT(
      {
        testing::ScratchDir dir;
        testing::writeFile("MSG.TXT",
                           "Msg\r\n--\r\nDate: 1\r\nFrom: A\r\nTo: B\r\nSubj: s\r\n"
                           "--\r\nHello.\r\n");
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(10);
        close(master);  // writing to the slave now fails with EIO
        const int log = open("log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log < 0 || dup2(log, 1) < 0) _exit(11);
        startConsole();  // on redirected output
        testing::FailingFileSystem fs;
        fs.beforeCall = [&](testing::Call kind) {
          if (kind == testing::Call::syncDirectory) dup2(slave, 1);
        };
        const FileAccess access = testing::accessThrough(fs);
        testing::ReadMessage read = testing::readMessageFile(access, "MSG.TXT", "MSG.TXT");
        // A message of eight lines: its box holds none of them.
        const std::string expected = crLfLines({
            testing::marker,
            std::string(27, ' ') + "In A Message Written On 1",
            std::string(33, ' ') + "Regarding (S)",
            std::string(35, ' ') + "A Wrote :",
            "",
            testing::boxTop,
            testing::boxBottom,
        });
        const int raised = testing::errorRaisedBy([&] {
          writeQuotedMessage(access, std::move(read.file), std::move(read.message));
          flushConsole();  // as the trap does once the mode is done
        });
        if (raised != 0) _exit(20 + raised % 200);
        _exit(testing::readFile("MSG.TXT") == expected ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "");
}

// Standard output redirected to a device that fails every write from the
// moment the mode starts to change the file: the fault is told (57) while
// the change can still be undone, and it is, in quote mode and in stamp
// mode alike. In a child process, as above.
TEST(QuoteModeInProcessDeathTest, AnOutputFaultBeforeTheCommitEndsWith57AndKeepsTheFile) {
  for (const bool stamp : {false, true}) {
    SCOPED_TRACE(stamp ? "stamp" : "quote");
    EXPECT_EXIT(
        {
          testing::ScratchDir dir;
          const std::string old =
              "Msg\r\n--\r\nDate: 1\r\nFrom: A\r\nTo: B\r\nSubj: s\r\n--\r\nHello.\r\n";
          testing::writeFile("MSG.TXT", old);
          int master = -1;
          int slave = -1;
          if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(10);
          close(master);  // writing to the slave now fails with EIO
          const int log = open("/dev/null", O_WRONLY);
          if (log < 0 || dup2(log, 1) < 0) _exit(11);
          startConsole();  // on redirected output
          const FileAccess access = testing::hostAccess();
          int raised = 0;
          if (stamp) {
            dup2(slave, 1);
            raised = testing::errorRaisedBy([&] {
              runStampMode(access, StampRequest{"MSG.TXT", "MSG.TXT", "ME"});
              flushConsole();
            });
          } else {
            testing::ReadMessage read = testing::readMessageFile(access, "MSG.TXT", "MSG.TXT");
            dup2(slave, 1);
            raised = testing::errorRaisedBy([&] {
              writeQuotedMessage(access, std::move(read.file), std::move(read.message));
              flushConsole();
            });
          }
          if (raised != 57) _exit(20 + raised % 200);
          const bool kept = testing::readFile("MSG.TXT") == old &&
                            dir.entries() == std::vector<std::string>{"MSG.TXT"};
          _exit(kept ? 0 : 12);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace kelvndr
