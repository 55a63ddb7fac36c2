// Saved e-mails in the forms mail clients really write, end to end: mutt's
// own saves quoted whole, mbox separators told from "From " lines of a
// text, the mboxrd escape undone, and the fields' older and looser forms.
// Whole files compared byte for byte; the expected files written by hand.

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Runs the program on saved single-message files and compares the whole file it leaves behind with
// one written by hand. The tests read three mails from the test data through this function and
// compose the others from plainHeader, separator and textLines, with withField() swapping a single
// field. Each FormCase passes through IsQuotedWhole, which checks the error output, the exit
// status and the bytes of reply.eml. A separate test covers an mbox of two messages, which has to
// stay unchanged. The constants are initialised from top to bottom, so whatever formCases uses
// must be defined above it.
std::string sample(const std::string& name) {
  return readFile(std::string(KELVNDR_TEST_DATA) + "/mail/" + name);
}

struct FormCase {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string file;
  // The blanks centre a line in 80 columns, an odd half rounded down, and count characters rather
  // than bytes: "Jörg Lee Wrote :" has 16 characters in 17 bytes and gets (80 - 16) / 2 = 32.
  std::vector<std::string> intros;  // blanks counted by hand
  std::vector<std::string> box;
  std::string lineEnd = "\n";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase. Failure output then shows the name.
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

// Stops before the empty line that ends a header, so that a case can append further fields first.
// Its last "\n" is needed: withField() steps from one line end to the next.
const std::string plainHeader =
    "From: Margaret Okafor <margaret@example.org>\n"
    "Date: Fri, 18 Dec 2026 21:47:03 +0000\n"
    "Subject: Re: winter swap meet\n";
const std::string separator = "From margaret@example.org Fri Dec 18 21:47:03 2026\n";
const std::vector<std::string> text = {"Hi Tom,", "", "Count me in for Saturday."};
const std::string textLines = "Hi Tom,\n\nCount me in for Saturday.\n";

// The plain header with one field's line put in place of its own.
std::string withField(const std::string& field) {
  std::string header;
  for (std::size_t at = 0; at < plainHeader.size();) {
    // One past the line end, so that `line` keeps its "\n". If a line had none, npos + 1 would
    // wrap to 0 and the loop would start again from the top without end.
    const std::size_t next = plainHeader.find('\n', at) + 1;
    const std::string line = plainHeader.substr(at, next - at);
    // Compares the names up to the first colon, so colons in a time do no harm. A replacement has
    // to bring its own "\n", and one whose name is not in the header, or differs in case, leaves
    // the header as it was.
    header += line.substr(0, line.find(':')) == field.substr(0, field.find(':')) ? field : line;
    at = next;
  }
  return header;
}

// The date line has 40 characters, so (80 - 40) / 2 = 20 blanks; "Regarding (MINUTES)" has 19, and
// 30.5 becomes 30.
const std::vector<std::string> muttIntros = {
    blanks(20) + "In A Message Written On 01-04-2027 13:01",
    blanks(30) + "Regarding (MINUTES)",
    blanks(29) + "Joerg Mueller Wrote :",
};

// Cases that share headerIntros show what must not reach the intro lines: seconds, or a zone such
// as UTC, ABCDE or PST. With "+0000 UTC" the date is expected as it was written instead. In the
// last case the header and its empty line give 4 LF ends against 6 CR LF ends, so CR LF is
// expected throughout. Some literals are split after a \x escape because a hex escape takes in
// every hex digit that follows, and a "b", "c" or "e" would be read as part of it.
const FormCase formCases[] = {
    {"MuttSaveWithFromLines",
     sample("m13-mutt-fromline.mbox"),
     muttIntros,
     {"Hi all,", "", "the minutes are below.", "",
      "From now on we meet on the first Monday of each month.",
      "From April the room changes to B2.", "", "Regards,", "Joerg"}},
    {"MuttAttachmentAndBullets",
     sample("m22-mutt-attach-bullets.eml"),
     {blanks(20) + "In A Message Written On 01-04-2027 13:05",
      blanks(23) + "Regarding (CHECKLIST FOR SATURDAY)", muttIntros[2]},
     {"Hi Anna,", "", "Checklist for Saturday, the stall map is attached:", "",
      "- tables from the church hall (12)", "- extension cables, at least 4",
      "- cash box and change", "", "Anything missing, tell me by Thursday. The gate code is 4711.",
      "", "Joerg"}},
    {"MuttAlternativeWithOriginalMessage",
     sample("m36-mutt-alt-original-message.eml"),
     {blanks(20) + "In A Message Written On 01-04-2027 13:22",
      blanks(21) + "Regarding (RE: CHECKLIST FOR SATURDAY)", blanks(31) + "Anna Berg Wrote :"},
     {"Hi Joerg,", "", "Yes, Saturday works for me. I can bring the van at nine.", "", "Anna", "",
      "-----Original Message-----", "From: Joerg Mueller <joerg@example.org>",
      "Sent: Monday, January 4, 2027 1:05 PM", "To: anna@example.net",
      "Subject: Checklist for Saturday", "", "Hi Anna,", "",
      "Checklist for Saturday, the stall map is attached.", "Can you bring the van?", "", "Joerg"}},
    // No Content-Length: a "From " line of the text that is no separator.
    {"FromNowOnAfterAnEmptyLine",
     separator + plainHeader + "\nHi Tom,\n\nFrom now on we meet at ten.\n",
     headerIntros,
     {"Hi Tom,", "", "From now on we meet at ten."}},
    // A separator's form, but not after an empty line.
    {"SeparatorNotAfterAnEmptyLine",
     separator + plainHeader + "\nHi Tom,\n\nA line\n" + separator,
     headerIntros,
     {"Hi Tom,", "", "A line", separator.substr(0, separator.size() - 1)}},
    {"MboxrdEscapesUndone",
     separator + plainHeader + "\nHi Tom,\n>From the start\n>>From the middle\n> From afar\n",
     headerIntros,
     {"Hi Tom,", "From the start", ">From the middle", "> From afar"}},
    // mutt writes Content-Length and escapes nothing.
    {"NothingUndoneWithContentLength",
     separator + plainHeader + "Content-Length: 25\n\nHi Tom,\n>From the start\n",
     headerIntros,
     {"Hi Tom,", ">From the start"}},
    {"NothingUndoneWithoutSeparator",
     plainHeader + "\nHi Tom,\n>From the start\n",
     headerIntros,
     {"Hi Tom,", ">From the start"}},
    {"SeparatorDateWithoutDateField",
     "From margaret@example.org Fri Dec 18 21:47 PST 2026 remote from x\n"
     "From: Margaret Okafor <margaret@example.org>\nSubject: Re: winter swap meet\n\n" +
         textLines,
     headerIntros, text},
    {"CommentAsTheAuthor",
     withField("From: margaret@example.org (Margaret Okafor)\n") + "\n" + textLines, headerIntros,
     text},
    {"EncodedWordsInTheAuthorsComment",
     withField("From: ann@example.org (=?ISO-8859-1?Q?J=F6rg?= Lee)\n") + "\n" + textLines,
     {headerIntros[0], headerIntros[1], blanks(32) + "Jörg Lee Wrote :"},
     text},
    {"ZoneUtc", withField("Date: Fri, 18 Dec 2026 21:47:03 UTC\n") + "\n" + textLines, headerIntros,
     text},
    {"ZoneOfFiveLetters", withField("Date: Fri, 18 Dec 2026 21:47 ABCDE\n") + "\n" + textLines,
     headerIntros, text},
    {"ZoneOfLettersAfterANumericZone",
     withField("Date: Fri, 18 Dec 2026 21:47 +0000 UTC\n") + "\n" + textLines,
     {blanks(12) + "In A Message Written On Fri, 18 Dec 2026 21:47 +0000 UTC", headerIntros[1],
      headerIntros[2]},  // 56
     text},
    {"EncodedWordInsideAWord",
     withField("From: David H=?ISO-8859-1?B?9g==?=hn <d@example.org>\n") + "\n" + textLines,
     {headerIntros[0], headerIntros[1], blanks(31) + "David Höhn Wrote :"},
     text},
    {"FirstOfRepeatedFields",
     plainHeader +
         "From: Bob <bob@example.org>\nDate: Sat, 19 Dec 2026 10:00:00 +0000\nSubject: other\n\n" +
         textLines,
     headerIntros, text},
    {"LanguageInAnEncodedWordsCharset",
     withField("Subject: =?iso-8859-1*en?q?Caf=E9?=\n") + "\n" + textLines,
     {headerIntros[0], blanks(32) + "Regarding (CAFÉ)", headerIntros[2]},
     text},
    {"ContentTypeBeforeDateAndSubject",
     "From: Margaret Okafor <margaret@example.org>\n"
     "Content-Type: text/plain; charset=iso-8859-1\n"
     "Date: Fri, 18 Dec 2026 21:47:03 +0000\nSubject: Re: winter swap meet\n\nGr\xfc\xdf"
     "e\n",
     headerIntros,
     {"Grüße"}},
    {"LastC1ControlInAField",
     withField("Subject: a\xc2\x9f"
               "b\xc2\xa0"
               "c\n") +
         "\n" + textLines,
     {headerIntros[0],
      blanks(31) + "Regarding (A B\xc2\xa0"
                   "C)",
      headerIntros[2]},
     text},
    // The line ends are judged over the whole file, a byte 26 being
    // nothing in mail: more CR LF than LF lines.
    {"LfHeaderThenByte26ThenCrLfLines",
     plainHeader + "\nHi Tom,\x1a\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\nline 6\r\n",
     headerIntros,
     {"Hi Tom,\x1a", "line 2", "line 3", "line 4", "line 5", "line 6"},
     "\r\n"},
};

class SavedEmailForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(SavedEmailForm, IsQuotedWhole) {
  const FormCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runOnReply(dir, c.file);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitStatus, 0);
  // The box lines carry no line ends of their own; c.lineEnd supplies the one expected for the
  // file.
  EXPECT_EQ(readFile(dir.file("reply.eml")), utf8QuotedFile(c.intros, c.box, c.lineEnd));
}

INSTANTIATE_TEST_SUITE_P(Files, SavedEmailForm, ::testing::ValuesIn(formCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Two real messages in one mbox: refused, the file as it was.
TEST(MboxOfTwoMessages, IsRefusedAtARealSeparator) {
  // Each form follows an empty line and has to count as a separator: with seconds, with a numeric
  // zone and no seconds, and in small letters with a named zone and "remote from". A failed check
  // doesn't stop the loop, so the other forms are still tried.
  for (const std::string& second :
       {std::string("From ann@example.org Mon Jan  4 10:00:00 2027\n"),
        std::string("From ann@example.org Mon Jan  4 10:00 +0100 2027\n"),
        std::string("From ann@example.org mon jan 4 10:00:00 UTC 2027 remote from x\n")}) {
    TempDir dir;
    const std::string file =
        separator + plainHeader + "\nHi Tom,\n\n" + second + plainHeader + "\nAgain\n";
    writeFile(dir.file("inbox.mbox"), file);
    const ProgramRun run =
        runKelvndr({.args = {"inbox.mbox"}, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(run.exitStatus, 65) << second;
    EXPECT_EQ(run.errors, "kelvndr: inbox.mbox: holds more than one message (error 65)\n");
    // A refusal must come before anything is written, so the bytes are compared as well as the
    // status.
    EXPECT_EQ(readFile(dir.file("inbox.mbox")), file);
  }
}

}  // namespace
}  // namespace kelvndr::testing
