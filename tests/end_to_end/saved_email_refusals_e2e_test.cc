// Saved e-mails, end to end: the e-mails refused (error 65) with the file
// left as it was, the captures that look like e-mails quoted as captures,
// byte for byte as ever, a quoted e-mail refused as quoted, and hostile
// e-mails that end with a whole quotation or a refusal.

#include <gtest/gtest.h>

#include <functional>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Runs the program on inputs at the edges of what counts as a quotable e-mail and checks which way
// each one goes: refused with 65, quoted as a capture, refused as already quoted, or, for hostile
// input, one of quotation and refusal as the case says. Each group has a table of cases and a test
// that writes the input to a fresh folder, runs the program and compares file and status.
// readingOutput() gives the start of the terminal text shared by the first three groups; the
// hostile group leaves the terminal text unchecked.
const std::string plainHeader =
    "From: Margaret Okafor <margaret@example.org>\n"
    "Date: Fri, 18 Dec 2026 21:47:03 +0000\n"
    "Subject: Re: winter swap meet\n";

// The size is reserved first because some cases are large: the 14 bytes of an encoded word and its
// blank, 100,000 times, are 1.4 MB. A negative count would turn into a huge size and throw.
std::string repeatedText(const std::string& s, int count) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

std::string dots(std::size_t count) {
  return std::string(count, '.');
}

// The name is wanted as the program shows it, in capitals. The text stops after one line end, and
// what comes next, question or refusal, is added by the caller.
std::string readingOutput(std::size_t lines, const std::string& name) {
  return std::string("\r\n") + banner + "\r\n\r\nReading File Information " + dots(lines) + "\r\n" +
         name + " Is Ready To Be Quoted\r\n";
}

struct RefusalCase {
  const char* name;
  std::string file;
  // Counted by hand, so it must change with the file: HtmlOnly has 3 plain fields, the
  // Content-Type, the empty line and 1 line of text, 6 in all.
  std::size_t lines;  // read: a dot each
  const char* cause;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

const char noText[] = "holds no text to quote";
const char moreThanOne[] = "holds more than one message";
// Has a blank after "From" where the field has a colon, which is what tells a separator from a
// field.
const std::string mboxSeparator = "From margaret@example.org Fri Dec 18 21:47:03 2026\n";

const RefusalCase refusalCases[] = {
    {"EnrichedOnly", plainHeader + "Content-Type: text/enriched\n\n<bold>Hi</bold>\n", 6, noText},
    {"PlainTextOnlyAsAttachment",
     plainHeader + "Content-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n\n"
                   "Hi\n",
     7, noText},
    {"SecondMboxMessage",
     mboxSeparator + plainHeader + "\nHi Tom,\n\n" + mboxSeparator + plainHeader + "\nAgain\n", 13,
     moreThanOne},
    // Both are so: the second message is told first.
    {"SecondMboxMessageOfHtml",
     mboxSeparator + plainHeader + "Content-Type: text/html\n\n<p>Hi</p>\n\n" + mboxSeparator +
         plainHeader + "\nAgain\n",
     14, moreThanOne},
};

class EmailRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EmailRefused, With65AndTheFileAsItWas) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runOnReply(dir, c.file);
  EXPECT_EQ(run.exitStatus, 65);
  EXPECT_EQ(readFile(dir.file("reply.eml")), c.file);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"reply.eml"});
  EXPECT_EQ(run.output, readingOutput(c.lines, "REPLY.EML") + "\r\n" + errorReport(65));
  EXPECT_EQ(run.errors, std::string("kelvndr: reply.eml: ") + c.cause + " (error 65)\n");
}

INSTANTIATE_TEST_SUITE_P(Files, EmailRefused, ::testing::ValuesIn(refusalCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Captures whose first lines are field lines, each short of an e-mail by
// one rule, quoted as captures: fields by columns, the copy rules (line 8
// on, empty lines halved, the last line left out), a code page 437 frame,
// or a UTF-8 one for ASCII with LF line ends.
struct LookAlikeCase {
  const char* name;
  std::vector<std::string> lines;
  // Used to build the input and again for the expected file.
  std::string lineEnd;
  std::vector<std::string> intros;
  std::vector<std::string> box;
  // Not worked out from lineEnd, so the two must be set together: the LF cases here set it and the
  // CR LF cases leave it.
  bool utf8Frame = false;
};

void PrintTo(const LookAlikeCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<std::string> fieldLines = {"Msg: 12 of 40",
                                             "Conf: Hobbyists",
                                             "Date: 12-18-2026 21:47",
                                             "From: Margaret Okafor",
                                             "To:   All",
                                             "Subj: re: winter swap meet",
                                             "Sep: -"};

// head is taken by value, so fieldLines itself stays as it is for other cases.
std::vector<std::string> withBody(std::vector<std::string> head,
                                  const std::vector<std::string>& body) {
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

const LookAlikeCase lookAlikeCases[] = {
    {"FromWithoutAt",
     withBody(fieldLines, {"", "Hi Tom,", "Count me in.", "end"}),
     "\r\n",
     headerIntros,
     {"Hi Tom,", "Count me in."}},
    {"NeitherDateNorSubject",
     withBody({"Msg: 12 of 40", "Conf: Hobbyists", "Sent: 12-18-2026 21:47", "From: margaret@x.org",
               "To:   All", "Subj: re: winter swap meet", "Sep: -"},
              {"", "Hi Tom,", "Count me in.", "end"}),
     "\n",
     {headerIntros[0], headerIntros[1], std::string(29, ' ') + "margaret@x.org Wrote :"},
     {"Hi Tom,", "Count me in."},
     true},
    {"EndsInsideTheFieldLines",
     withBody({"Msg: 12 of 40", "Conf: Hobbyists", "Date: 12-18-2026 21:47", "From: margaret@x.org",
               "To:   All", "Subj: re: winter swap meet", "Sep: -"},
              {"Body: Hi Tom,", "Note: Count me in.", "End: x"}),
     "\n",
     {headerIntros[0], headerIntros[1], std::string(29, ' ') + "margaret@x.org Wrote :"},
     {"Body: Hi Tom,", "Note: Count me in."},
     true},
    {"FirstLineContinues",
     withBody({" Msg: 12 of 40", "Conf: Hobbyists", "Date: 12-18-2026 21:47",
               "From: margaret@x.org", "To:   All", "Subj: re: winter swap meet", "Sep: -"},
              {"", "Hi Tom,", "Count me in.", "end"}),
     "\r\n",
     {headerIntros[0], headerIntros[1], std::string(29, ' ') + "margaret@x.org Wrote :"},
     {"Hi Tom,", "Count me in."}},
    {"ALineThatIsNoField",
     withBody({"Msg #12 of 40", "Conf: Hobbyists", "Date: 12-18-2026 21:47", "From: margaret@x.org",
               "To:   All", "Subj: re: winter swap meet", "Sep: -"},
              {"", "Hi Tom,", "Count me in.", "end"}),
     "\n",
     {headerIntros[0], headerIntros[1], std::string(29, ' ') + "margaret@x.org Wrote :"},
     {"Hi Tom,", "Count me in."},
     true},
};

class EmailLookAlike : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(EmailLookAlike, IsQuotedAsACapture) {
  const LookAlikeCase& c = GetParam();
  TempDir dir;
  std::string file;
  for (const std::string& line : c.lines) file += line + c.lineEnd;
  writeFile(dir.file("msg.txt"), file);
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  const std::string utf8Marker = std::string(29, ' ') + "▐▒▌ Kelvander 1.0 ▐▒▌";
  const std::string utf8Top = std::string(20, ' ') + "╔" + repeatedText("═", 38) + "╗";
  const std::string utf8Bottom = std::string(20, ' ') + "╚" + repeatedText("═", 38) + "╝";
  std::string expected = (c.utf8Frame ? utf8Marker : marker) + c.lineEnd;
  for (const std::string& line : c.intros) expected += line + c.lineEnd;
  expected += c.lineEnd + (c.utf8Frame ? utf8Top : boxTop) + c.lineEnd;
  for (const std::string& line : c.box) expected += line + c.lineEnd;
  expected += (c.utf8Frame ? utf8Bottom : boxBottom) + c.lineEnd;
  EXPECT_EQ(readFile(dir.file("msg.txt")), expected);
  // For FromWithoutAt this means 11 dots for reading, 7 field lines and 4 more, and 3 for writing
  // a box of 2 lines.
  EXPECT_EQ(run.output, readingOutput(c.lines.size(), "MSG.TXT") + "\r\n" + question +
                            "\r\n\r\nWriting New Headers ....\r\nWriting Quote Box \r\n"
                            "Writing Message Information " +
                            dots(c.box.size() + 1) + "\r\n");
  EXPECT_EQ(run.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, EmailLookAlike, ::testing::ValuesIn(lookAlikeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SavedEmail, QuotedOnceIsRefusedAsQuotedTheSecondTime) {
  TempDir dir;
  writeFile(dir.file("reply.eml"), plainHeader + "\nHi Tom,\n");
  ASSERT_EQ(runKelvndr({.args = {"reply.eml"}, .input = "\r", .directory = dir.path()}).exitStatus,
            0);
  const std::string quoted = readFile(dir.file("reply.eml"));
  // Without this check a first run that changed nothing would let the last comparison pass for the
  // wrong reason.
  ASSERT_NE(quoted, plainHeader + "\nHi Tom,\n");
  const ProgramRun again =
      runKelvndr({.args = {"reply.eml"}, .input = "\r", .directory = dir.path()});
  // The 8 dots are the first quotation read back: marker, 3 intros, an empty line, box top, 1 line
  // of text, box bottom. No question is asked, and the status is 0, not 65.
  EXPECT_EQ(again.output,
            readingOutput(8, "REPLY.EML") +
                "\r\nThis Is A Message Written By You That Is Already Kelvandered\r\n");
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("reply.eml")), quoted);
}

// Hostile e-mails: each run ends well within its launcher's time with a
// whole quotation or a refusal, and a refused file stays as it was.
struct HostileCase {
  const char* name;
  // A function, so that inputs of several megabytes are built when their test runs and not while
  // the program of tests starts up.
  std::function<std::string()> make;
  bool quoted;  // or refused
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds `depth` multiparts, at least 1, one inside the other, with the text in the innermost.
// Depth 2 gives --b0, a multipart of boundary b1, --b1, the text, --b1-- and --b0--. With
// sameBoundary all are called b0, so the delimiter right before the text is also that of the
// outermost multipart.
std::string nestedMultiparts(int depth, bool sameBoundary) {
  auto boundary = [&](int level) { return "b" + std::to_string(sameBoundary ? 0 : level); };
  std::string s = plainHeader + "Content-Type: multipart/mixed; boundary=" + boundary(0) + "\n\n";
  for (int i = 1; i < depth; ++i)
    s += "--" + boundary(i - 1) + "\nContent-Type: multipart/mixed; boundary=" + boundary(i) +
         "\n\n";
  // The empty line directly after the delimiter means a part without fields, which is plain text
  // by default.
  s += "--" + boundary(depth - 1) + "\n\nHi Tom,\n";
  for (int i = depth - 1; i >= 0; --i) s += "--" + boundary(i) + "--\n";
  return s;
}

// The two cases of 32 and 33 levels hold the depth limit from both sides; a change of that limit
// must change them too.
const HostileCase hostileCases[] = {
    {"TruncatedBase64",
     [] { return plainHeader + "Content-Transfer-Encoding: base64\n\nSGVsbG8gVG9tLAoKU2Vl"; },
     true},
    {"TruncatedQuotedPrintable",
     [] { return plainHeader + "Content-Transfer-Encoding: quoted-printable\n\nCaf=C3=A9 =\n=C"; },
     true},
    {"UnclosedMultipart",
     [] {
       return plainHeader +
              "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nHi Tom,\n--b\n"
              "Content-Type: text/html\n\n<p>";
     },
     true},
    {"MultipartWithoutBoundary",
     [] { return plainHeader + "Content-Type: multipart/mixed\n\n--b\n\nHi Tom,\n--b--\n"; },
     false},
    {"FourMegabyteHeaderLine",
     [] { return plainHeader + "X-Long: " + std::string(4'000'000, 'x') + "\n\nHi Tom,\n"; }, true},
    {"TwoHundredThousandFields",
     [] {
       std::string s = plainHeader;
       for (int i = 0; i < 200'000; ++i) s += "X-F" + std::to_string(i) + ": v\n";
       return s + "\nHi Tom,\n";
     },
     true},
    // The text lies deeper than the parts that are read.
    {"TwentyThousandNestedMultiparts", [] { return nestedMultiparts(20'000, false); }, false},
    {"NestedMultipartsOfOneBoundary", [] { return nestedMultiparts(20'000, true); }, true},
    {"ThirtyTwoNestedMultiparts", [] { return nestedMultiparts(32, false); }, true},
    {"ThirtyThreeNestedMultiparts", [] { return nestedMultiparts(33, false); }, false},
    {"TwentyThousandNestedMessages",
     [] {
       // The only text sits inside forwarded messages, which are not searched for text at any
       // depth, so this is a refusal and not a quotation.
       return plainHeader + "Content-Type: message/rfc822\n\n" +
              repeatedText("From: a@b\nContent-Type: message/rfc822\n\n", 20'000) +
              "From: a@b\n\nHi\n";
     },
     false},
    {"UnknownCharset",
     [] { return plainHeader + "Content-Type: text/plain; charset=x-klingon\n\nqapla\xe9\n"; },
     true},
    {"BogusEncodedWords",
     [] {
       // Holds bad base64, an unknown charset, a bad hex pair, empty words and a word of 100,000
       // letters that is never closed.
       return std::string(
                  "From: =?utf-8?B?!!!?= <m@x.org>\nSubject: =?x-k?Q?abc?= "
                  "=?utf-8?Q?=ZZ?= =?=?= =?utf-8?q?") +
              std::string(100'000, 'a') + "\n\nHi\n";
     },
     true},
    {"NulAndEscInFields",
     [] {
       // The literal is split after \x07 because the a that follows is a hex digit and would join
       // the escape.
       return std::string(
                  "From: Marg\x1b]0;x\x07"
                  "aret <m@x.org>\nDate: Fri\x00, 18 Dec\n",
                  45) +
              "Subject: Re:\x1b[2J winter\n\nHi\n";
     },
     true},
    {"CommentsNestedAMillionDeep",
     [] {
       // The parentheses are never closed, so a reader that calls itself for each level would go a
       // million calls deep.
       const std::string deep(1'000'000, '(');
       return "From: <m@x.org> " + deep + "\nDate: 18 Dec 2026 21:47 " + deep +
              "\nSubject: x\nContent-Type: multipart/mixed; boundary=b " + deep +
              "\n\n--b\nContent-Type: text/plain " + deep + "\n\nHi\n--b--\n";
     },
     true},
    {"ManyEncodedWords",
     [] {
       return "From: m@x.org\nSubject: " + repeatedText("=?utf-8?q?a?= ", 100'000) + "\n\nHi\n";
     },
     true},
};

class HostileEmail : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileEmail, EndsWithAWholeQuotationOrARefusal) {
  const HostileCase& c = GetParam();
  const std::string file = c.make();
  TempDir dir;
  writeFile(dir.file("reply.eml"), file);
  const ProgramRun run = runKelvndr(
      {.args = {"reply.eml"}, .input = "\r", .directory = dir.path(), .timeoutSeconds = 60});
  const std::string after = readFile(dir.file("reply.eml"));
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"reply.eml"});
  if (c.quoted) {
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    // The line feeds are part of both texts, as these inputs use LF. Marker first and box bottom
    // last show that the quotation was written to its end; the text between is not compared.
    const std::string utf8Marker = std::string(29, ' ') + "▐▒▌ Kelvander 1.0 ▐▒▌\n";
    const std::string bottom = std::string(20, ' ') + "╚" + repeatedText("═", 38) + "╝\n";
    EXPECT_TRUE(after.starts_with(utf8Marker));
    EXPECT_TRUE(after.ends_with(bottom));
  } else {
    // Only 65 will do: a crash, a timeout or another error does not pass as a refusal.
    ASSERT_EQ(run.exitStatus, 65) << run.errors;
    EXPECT_EQ(after, file);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileEmail, ::testing::ValuesIn(hostileCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr::testing
