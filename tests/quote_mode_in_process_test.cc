/*
 * Runs reading and rewriting of a message against real files in a scratch directory, without
 * starting the program. readMessage fills the store and returns a snapshot; writeQuotedMessage
 * later needs both, together with the header fields taken from the store. One test follows the
 * successful path, the other changes the file in between.
 */
#include <gtest/gtest.h>

#include "file_access_for_tests.h"
#include "quote/line_store.h"
#include "quote/message_reading.h"
#include "quote/quote_mode.h"
#include "quote/quoted_layout.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

// Quote mode's two halves in this process: what readMessage took from the
// file is what writeQuotedMessage puts back, laid out as quotedLines says.
TEST(QuoteModeInProcess, ReadsAMessageAndRewritesItAsLaidOut) {
  testing::ScratchDir dir;
  testing::writeFile(
      "MSG.TXT",
      "Msg\r\n--\r\nDate: 12-18-2026\r\nFrom: Ann Lee\r\nTo: All\r\nSubj: meet\r\n--\r\n"
      "Hello,\r\n\r\nsee you.\r\nAnn\r\n");
  LineFiles files(testing::hostAccess());
  LineStore store;
  const FileSnapshot snapshot = readMessage(files, "MSG.TXT", "msg.txt", store);
  files.closeFile(1);
  // Seven header lines, from "Msg" to the second "--", and four body lines, the blank one
  // included.
  ASSERT_EQ(store.count(), 11);
  const MessageFields fields = headerFields(store);
  // The file has "meet", so the subject must come back in capitals.
  EXPECT_EQ(fields.subject, "MEET");
  writeQuotedMessage(files, snapshot, store, fields);
  std::string expected;
  for (const Text& line : quotedLines(store, fields)) expected += line + "\r\n";
  EXPECT_EQ(testing::readFile("MSG.TXT"), expected);
  // The message must be the only entry left, so a leftover working file would fail the test.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

TEST(QuoteModeInProcess, AMessageChangedSinceItWasReadIsLeftAsItIs) {
  testing::ScratchDir dir;
  testing::writeFile("MSG.TXT", "one\r\n");
  LineFiles files(testing::hostAccess());
  LineStore store;
  const FileSnapshot snapshot = readMessage(files, "MSG.TXT", "MSG.TXT", store);
  files.closeFile(1);
  // The file grows from 5 to 10 bytes after the snapshot, so the rewrite must raise error 70 and
  // leave the new contents alone.
  testing::writeFile("MSG.TXT", "one\r\ntwo\r\n");
  EXPECT_EQ(testing::errorRaisedBy(
                [&] { writeQuotedMessage(files, snapshot, store, headerFields(store)); }),
            70);
  EXPECT_EQ(testing::readFile("MSG.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

}  // namespace
}  // namespace kelvndr
