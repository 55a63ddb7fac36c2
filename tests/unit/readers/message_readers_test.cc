// The readers' contract at unit speed: bytes in, a message or a refusal
// out, whichever reader of the table (readers/message_readers.h) takes the
// file, and the same with a UTF-8 byte order mark before the bytes.

#include "readers/message_readers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_bytes_of.h"
#include "files/file_snapshot.h"
#include "message_lines.h"

namespace kelvndr {
namespace {

// A file read as quote mode reads it, holding `bytes`.
FileSnapshot fileOf(const std::string& bytes) {
  FileSnapshot file;
  // All files get the same path, so what sets the cases apart for the readers is their bytes.
  file.path = "MSG.TXT";
  file.bytes = std::make_shared<const FileBytes>(testing::fileBytesOf(bytes));
  // The size is a field of its own and has to agree with the bytes.
  file.size = static_cast<host::FileOffset>(bytes.size());
  return file;
}

// The last line gets its line end too, so the lines "a" and "" with an LF give "a", LF, LF; no
// lines give an empty string.
std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + lineEnd;
  return bytes;
}

// What the table makes of a file: a refusal, or a message.
struct Read {
  // When this is set, expectRead compares nothing else, so the other members may keep their
  // defaults.
  std::optional<Circumstance> refusal;
  MessageFields fields;
  std::vector<Text> lines;  // the box's lines, as written
  LineEnds lineEnds = LineEnds::crLf;
};

struct ReaderCase {
  const char* name;
  std::string bytes;
  Read read;
};
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

Read refused(Circumstance why) {
  Read read;
  read.refusal = why;
  return read;
}

// The values are those after reading: the subject in upper case, the author without the address.
// The encoding is UTF-8 unless a case says otherwise, which here only the capture does.
Read message(Text date, Text author, Text subject, std::vector<Text> lines, LineEnds ends,
             Encoding encoding = Encoding::utf8) {
  Read read;
  read.fields = {std::move(date), std::move(author), std::move(subject), encoding};
  read.lines = std::move(lines);
  read.lineEnds = ends;
  return read;
}

// htmlOnlyEmail picks these lines by index, so their order matters there. The constants below are
// built from one another at start-up in the order of their definitions, so each must stand after
// those it uses.
const std::vector<std::string> emailHeader = {
    "From: Margaret Okafor <margaret@example.org>",
    "Date: Fri, 18 Dec 2026 21:47:03 +0000",
    "Subject: Re: winter swap meet",
};

// The header is taken by value because it is extended in place; the empty line added first is what
// ends an e-mail's header.
std::vector<std::string> emailWith(std::vector<std::string> header,
                                   const std::vector<std::string>& body) {
  header.emplace_back("");
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

const std::vector<std::string> plainEmail = emailWith(emailHeader, {"See you there.", "", "Meg"});

const std::vector<std::string> htmlOnlyEmail =
    emailWith({emailHeader[0], emailHeader[1], emailHeader[2], "MIME-Version: 1.0",
               "Content-Type: text/html; charset=utf-8"},
              {"<p>See you there.</p>"});

// The line "-- " starts a signature: it and the name after it are missing from the lines expected
// of this article.
const std::vector<std::string> newsArticle =
    emailWith({"Path: news.example.org!not-for-mail", "From: Ann Lee <ann@example.org>",
               "Newsgroups: rec.crafts.swap", "Subject: Winter swap meet",
               "Date: Tue, 1 Dec 2026 09:05:00 +0100", "Message-ID: <swap-1@example.org>"},
              {"Tables are free.", "-- ", "Ann"});

const std::string equalsRule(72, '=');
const std::string dashesRule(72, '-');

// Labels are padded so that the colon stands in column 8 and the value begins in column 10. The
// empty line at the end matters to twoRecords: a second record header counts as a new message only
// after an empty line.
std::vector<std::string> offlineRecord(const Text& subject) {
  return {equalsRule,
          "   Date: 12-18-26 21:47",
          "   From: Ann Lee",
          "     To: All",
          "   Subj: " + subject,
          dashesRule,
          "Tables are free.",
          ""};
}

std::vector<std::string> twoRecords() {
  std::vector<std::string> lines = offlineRecord("Swap meet");
  const std::vector<std::string> second = offlineRecord("Again");
  lines.insert(lines.end(), second.begin(), second.end());
  return lines;
}

// The lines expected of this have neither the empty line nor "-- Ann", while plainEmail keeps its
// empty line between two texts.
const std::vector<std::string> capture = {"Msg #1 of 2",    "-------",    "Date: 12-18-2026",
                                          "From: Ann Lee",  "To:   All",  "Subj: swap meet",
                                          "-------",        "Hello all,", "",
                                          "See you there.", "-- Ann"};

const Read plainEmailRead = message("12-18-2026 21:47", "Margaret Okafor", "RE: WINTER SWAP MEET",
                                    {"See you there.", "", "Meg"}, LineEnds::lf);

// The dates differ by reader: an e-mail's is rewritten, from Fri, 18 Dec 2026 21:47:03 +0000 to
// 12-18-2026 21:47, and the offline save's 12-18-26 21:47 stays as written.
const std::vector<ReaderCase> cases = {
    // Every other reader declines a capture.
    {"Capture", joined(capture, "\r\n"),
     message("12-18-2026", "Ann Lee", "SWAP MEET", {"Hello all,", "See you there."}, LineEnds::crLf,
             Encoding::cp437)},
    {"EmailWithLfLines", joined(plainEmail, "\n"), plainEmailRead},
    {"EmailWithCrLfLines", joined(plainEmail, "\r\n"),
     message("12-18-2026 21:47", "Margaret Okafor", "RE: WINTER SWAP MEET",
             {"See you there.", "", "Meg"}, LineEnds::crLf)},
    {"MboxWithASecondMessage",
     "From margaret@example.org Fri Dec 18 21:47:03 2026\n" + joined(plainEmail, "\n") + "\n" +
         "From ann@example.org Sat Dec 19 10:00:00 2026\n" + joined(plainEmail, "\n"),
     refused(Circumstance::moreThanOneMessage)},
    // An HTML-only e-mail is quoted as the text its HTML shows.
    {"HtmlOnlyEmail", joined(htmlOnlyEmail, "\n"),
     message("12-18-2026 21:47", "Margaret Okafor", "RE: WINTER SWAP MEET", {"See you there."},
             LineEnds::lf)},
    // A newsreader's saved article is read as an e-mail.
    {"SavedNewsArticle", joined(newsArticle, "\n"),
     message("12-01-2026 09:05", "Ann Lee", "WINTER SWAP MEET", {"Tables are free."},
             LineEnds::lf)},
    {"OfflineSave", joined(offlineRecord("Swap meet"), "\r\n"),
     message("12-18-26 21:47", "Ann Lee", "SWAP MEET", {"Tables are free."}, LineEnds::crLf)},
    {"OfflineSaveAll", joined(twoRecords(), "\r\n"), refused(Circumstance::moreThanOneMessage)},
};

class MessageReaders : public ::testing::TestWithParam<ReaderCase> {};

void expectRead(const std::string& bytes, const Read& expected) {
  const FileSnapshot file = fileOf(bytes);
  const MessageReading reading = readMessage(file);
  if (expected.refusal) {
    // A failed ASSERT leaves this function only, not the calling test; without it std::get would
    // throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<Circumstance>(reading));
    EXPECT_EQ(std::get<Circumstance>(reading), *expected.refusal);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Message>(reading));
  // From here on this local hides the helper function message().
  const Message& message = std::get<Message>(reading);
  EXPECT_EQ(message.fields.date, expected.fields.date);
  EXPECT_EQ(message.fields.author, expected.fields.author);
  EXPECT_EQ(message.fields.subject, expected.fields.subject);
  EXPECT_EQ(message.fields.encoding, expected.fields.encoding);
  EXPECT_EQ(message.lineEnds, expected.lineEnds);
  // Read has no member for this, as no case here expects a message that is quoted already.
  EXPECT_FALSE(message.quotedAlready);
  EXPECT_EQ(testing::boxLineTexts(message), expected.lines);
}

TEST_P(MessageReaders, GiveTheMessageOrTheRefusal) {
  expectRead(GetParam().bytes, GetParam().read);
}

// A UTF-8 byte order mark before the bytes changes nothing but a capture's
// encoding: there the mark is part of the first line, and its bytes are
// UTF-8 text.
TEST_P(MessageReaders, GiveTheSameAfterAUtf8ByteOrderMark) {
  Read expected = GetParam().read;
  // The comparison goes through string_view because == on two char pointers would compare
  // addresses. The case's name is the key, so renaming it in the table means renaming it here.
  if (std::string_view(GetParam().name) == "Capture") expected.fields.encoding = Encoding::utf8;
  expectRead("\xef\xbb\xbf" + GetParam().bytes, expected);
}

// Each case runs through both tests above, once as it stands and once with the mark before it.
INSTANTIATE_TEST_SUITE_P(Kinds, MessageReaders, ::testing::ValuesIn(cases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvndr
