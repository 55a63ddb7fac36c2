// Saved e-mails, end to end: quoted by their own Date, From and Subject with
// their plain-text body, in UTF-8, whole files compared byte for byte.

#include <gtest/gtest.h>

#include <algorithm>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// The fields stand in another order than the intros, which run date, subject, author, so they have
// to be found by name.
const std::vector<std::string> plainHeader = {
    "From: Margaret Okafor <margaret@example.org>",
    "Date: Fri, 18 Dec 2026 21:47:03 +0000",
    "Subject: Re: winter swap meet",
};

// The plain header with the field `name` given `value` in place of its
// own, or left out when `value` is empty; `more` lines come after it.
std::vector<std::string> header(const std::string& name, const std::string& value,
                                const std::vector<std::string>& more = {}) {
  // A changed field keeps its place. A name that plainHeader lacks changes nothing and its value
  // is lost; such a field belongs in `more`.
  std::vector<std::string> lines;
  for (const std::string& line : plainHeader) {
    if (!line.starts_with(name + ":")) {
      lines.push_back(line);
    } else if (!value.empty()) {
      // No blank is added after the colon, so the value brings its own: " Re: winter swap meet"
      // gives back the plain Subject line, which is how a case adds lines through `more` without
      // altering the subject. A line feed inside the value makes a folded field.
      lines.push_back(name + ":" + value);
    }
  }
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string mail(const std::vector<std::string>& headerLines, const std::vector<std::string>& body,
                 const std::string& lineEnd = "\n") {
  std::vector<std::string> lines = headerLines;
  // The empty line ends the header; without it the body would run on from the fields.
  lines.push_back("");
  lines.insert(lines.end(), body.begin(), body.end());
  return joined(lines, lineEnd);
}

// Serves both as the input's body and as the expected box, since this text is boxed unchanged, its
// empty line included.
const std::vector<std::string> body = {"Hi Tom,", "", "Count me in for Saturday."};
const std::vector<std::string> ownIntros = headerIntros;  // 12-18-2026 21:47, the subject, Margaret

// An empty argument stands for the intro of the plain header, so an intro that is itself empty
// cannot be asked for.
std::vector<std::string> intros(const std::string& date, const std::string& subject,
                                const std::string& author) {
  return {date.empty() ? ownIntros[0] : date, subject.empty() ? ownIntros[1] : subject,
          author.empty() ? ownIntros[2] : author};
}

// One e-mail and what its quotation must hold. The frame and the terminal output are not stored,
// as the test works them out from these members.
struct EmailCase {
  const char* name;
  std::string file;
  std::vector<std::string> intros;  // blanks counted by hand
  std::vector<std::string> box;
  // Expected in the rewritten file and not taken from the input: a case that gives mail() another
  // line end must give the same one here.
  std::string lineEnd = "\n";
};

// GoogleTest finds this by the argument's type and shows the name for a case instead of the raw
// bytes of the struct.
void PrintTo(const EmailCase& c, std::ostream* os) {
  *os << c.name;
}

// Both parts are text/plain, so the type alone cannot choose between them: the first is passed
// over for its attachment disposition, and the second is quoted.
const std::string mixedAttachmentFirst =
    mail(header("Subject", " Re: winter swap meet",
                {"MIME-Version: 1.0", "Content-Type: multipart/mixed; boundary=\"b1\""}),
         {"--b1", "Content-Type: text/plain; name=\"list.txt\"", "Content-Disposition: attachment",
          "", "the attached list", "--b1", "Content-Type: text/plain; charset=utf-8", "", "Hi Tom,",
          "", "Count me in for Saturday.", "--b1--", ""});

const EmailCase emailCases[] = {
    {"PlainAscii", mail(plainHeader, body), intros("", "", ""), body},
    {"CrLfFile", mail(plainHeader, body, "\r\n"), intros("", "", ""), body, "\r\n"},
    {"QuotedPrintable",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Type: text/plain; charset=utf-8",
                  "Content-Transfer-Encoding: quoted-printable"}),
          {"Caf=C3=A9 at ten,=", " sharp.", "A=3DB"}),
     intros("", "", ""),
     {"Café at ten, sharp.", "A=B"}},
    // The file ends inside an escape: the '=' and the byte after it stay.
    {"QuotedPrintableEndingInAnEscape",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Transfer-Encoding: quoted-printable"}),
          {"Caf=C3=A9 at ten"}) +
         "=C",
     intros("", "", ""),
     {"Café at ten", "=C"}},
    {"Base64",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Type: text/plain", "Content-Transfer-Encoding: base64"}),
          {"SGVsbG8gVG9tLAoKU2VlIHlvdSBhdCB0aGUgbWVldC4K"}),
     intros("", "", ""),
     {"Hello Tom,", "", "See you at the meet."}},
    {"Utf8Body",
     mail(header("Subject", " Re: winter swap meet", {"Content-Type: text/plain; charset=UTF-8"}),
          {"Grüße aus Köln ☺"}),
     intros("", "", ""),
     {"Grüße aus Köln ☺"}},
    {"Iso88591Body",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Type: text/plain; charset=iso-8859-1"}),
          {"Gr\xfc\xdf"
           "e, \xa3"
           "5"}),
     intros("", "", ""),
     {"Grüße, £5"}},
    {"Windows1252Body",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Type: text/plain; charset=windows-1252"}),
          {"\x93quoted\x94 \x80"
           "5"}),
     intros("", "", ""),
     {"“quoted” €5"}},
    {"Koi8rBody",
     mail(header("Subject", " Re: winter swap meet", {"Content-Type: text/plain; charset=koi8-r"}),
          {"\xf0\xd2\xc9\xd7\xc5\xd4"}),
     intros("", "", ""),
     {"Привет"}},
    {"Iso2022jpBody",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Type: text/plain; charset=ISO-2022-JP"}),
          {"\x1b$B$3$s$K$A$O\x1b(B!"}),
     intros("", "", ""),
     {"こんにちは!"}},
    {"EightBitUtf8WithoutCharset", mail(plainHeader, {"Grüße ☺"}), intros("", "", ""), {"Grüße ☺"}},
    {"AsciiLabelWithBadBytes",
     mail(
         header("Subject", " Re: winter swap meet", {"Content-Type: text/plain; charset=us-ascii"}),
         {"caf\xe9"}),
     intros("", "", ""),
     {"caf\xef\xbf\xbd"}},
    {"UnknownCharsetNotUtf8",
     mail(header("Subject", " Re: winter swap meet", {"Content-Type: text/plain; charset=x-no"}),
          {"ok \xe9 \xc3\xa9"}),
     intros("", "", ""),
     {"ok \xef\xbf\xbd é"}},
    // Two adjacent encoded words: the blank between them goes.
    {"EncodedWordNameAndSubject",
     mail({"From: =?UTF-8?Q?Margr=C3=A9t?= Okafor <margaret@example.org>",
           "Date: Fri, 18 Dec 2026 21:47:03 +0000",
           "Subject: =?UTF-8?Q?Caf=C3=A9?= =?UTF-8?Q?_night?="},
          body),
     intros(blanks(20) + "In A Message Written On 12-18-2026 21:47",
            blanks(29) + "Regarding (CAFÉ NIGHT)",   // 22 columns
            blanks(29) + "Margrét Okafor Wrote :"),  // 22
     body},
    {"FoldedSubject", mail(header("Subject", " Re: winter\n   swap\tmeet"), body),
     intros("", "", ""), body},
    {"RawUtf8Subject", mail(header("Subject", " Grüße aus Köln"), body),
     intros("", blanks(27) + "Regarding (GRÜẞE AUS KÖLN)", ""), body},  // 26
    {"QuotedDisplayNameWithComma",
     mail(header("From", " \"Okafor, Margaret\" <margaret@example.org>"), body),
     intros("", "", blanks(28) + "Okafor, Margaret Wrote :"), body},  // 24
    {"QuotedDisplayNameWithEscapes",
     mail(header("From", " \"Maggie \\\"M\\\" Okafor\" <margaret@example.org>"), body),
     intros("", "", blanks(27) + "Maggie \"M\" Okafor Wrote :"), body},  // 26
    {"AddressOnlyFrom", mail(header("From", " margaret@example.org (Margaret)"), body),
     intros("", "", blanks(32) + "Margaret Wrote :"), body},  // 16
    {"EmptyDisplayName", mail(header("From", " \"\" <margaret@example.org>"), body),
     intros("", "", blanks(26) + "margaret@example.org Wrote :"), body},
    {"FromThatIsNoMailbox", mail(header("From", " Margaret Okafor at example.org @ home"), body),
     intros("", "", blanks(17) + "Margaret Okafor at example.org @ home Wrote :"), body},  // 45
    {"DateWithoutDayName", mail(header("Date", " 18 Dec 2026 21:47:03 +0000"), body),
     intros("", "", ""), body},
    {"DateWithoutSeconds", mail(header("Date", " Fri, 18 Dec 2026 21:47 -0500"), body),
     intros("", "", ""), body},
    {"DateWithoutZone", mail(header("Date", " Fri, 18 Dec 2026 21:47:03"), body),
     intros("", "", ""), body},
    {"DateZoneOfLetters", mail(header("Date", " Fri, 18 Dec 2026 21:47:03 CEST"), body),
     intros("", "", ""), body},
    {"TwoDigitYearBelowFifty", mail(header("Date", " 18 Dec 49 21:47 +0000"), body),
     intros(blanks(20) + "In A Message Written On 12-18-2049 21:47", "", ""), body},
    {"TwoDigitYearFifty", mail(header("Date", " 18 Dec 50 21:47 +0000"), body),
     intros(blanks(20) + "In A Message Written On 12-18-1950 21:47", "", ""), body},
    {"ThreeDigitYear", mail(header("Date", " 18 Dec 126 21:47 +0000"), body), intros("", "", ""),
     body},
    {"DateWithComments", mail(header("Date", " Fri, 18 (the) Dec 2026 21:47:03 +0000 (UTC)"), body),
     intros("", "", ""), body},
    {"DateWithTextAfterZone", mail(header("Date", " 18 Dec 2026 21:47:03 +0000 junk"), body),
     intros(blanks(12) + "In A Message Written On 18 Dec 2026 21:47:03 +0000 junk", "", ""),
     body},  // 55
    {"DateOutOfRange", mail(header("Date", " 32 Dec 2026 25:61:61 +0000"), body),
     intros(blanks(15) + "In A Message Written On 32 Dec 2026 25:61:61 +0000", "", ""),
     body},  // 50
    {"DateUnreadable", mail(header("Date", " yesterday,\n  about =?UTF-8?Q?noon?="), body),
     intros(blanks(11) + "In A Message Written On yesterday, about =?UTF-8?Q?noon?=", "", ""),
     body},  // 57
    {"NoDateField", mail(header("Date", ""), body),
     intros(blanks(28) + "In A Message Written On ", "", ""), body},
    {"NoSubjectField", mail(header("Subject", ""), body),
     intros("", blanks(34) + "Regarding ()", ""), body},
    {"MultipartAlternative",
     mail(header("Subject", " Re: winter swap meet",
                 {"MIME-Version: 1.0", "Content-Type: multipart/alternative; boundary=alt"}),
          {"This is a MIME message.", "--alt", "Content-Type: text/plain; charset=utf-8", "",
           "Hi Tom,", "", "Count me in for Saturday.", "--alt",
           "Content-Type: text/html; charset=utf-8", "", "<p>Hi Tom,</p>", "--alt--", ""}),
     intros("", "", ""), body},
    {"MixedWithAttachmentFirst", mixedAttachmentFirst, intros("", "", ""), body},
    {"ForwardedMessageAfterTheText",
     mail(header("Subject", " Re: winter swap meet",
                 {"Content-Type: multipart/mixed; boundary=\"m\""}),
          {"--m", "", "Hi Tom,", "", "Count me in for Saturday.", "--m",
           "Content-Type: message/rfc822", "", "From: ann@example.org",
           "Subject: the forwarded one", "", "Forwarded text", "--m--"}),
     intros("", "", ""), body},
    // A digest's part without a Content-Type is a forwarded message, not
    // the text, though its own fields do not say so.
    {"DigestPartWithoutContentType",
     mail(
         header("Subject", " Re: winter swap meet", {"Content-Type: multipart/digest; boundary=d"}),
         {"--d", "", "From: ann@example.org", "Subject: digest item", "", "Digest text", "--d",
          "Content-Type: text/plain", "", "Hi Tom,", "", "Count me in for Saturday.", "--d--"}),
     intros("", "", ""), body},
    {"ContentTypeWithoutSubtype",
     mail(header("Subject", " Re: winter swap meet", {"Content-Type: text"}), body),
     intros("", "", ""), body},
    {"SignatureBlock",
     mail(plainHeader, {"Hi Tom,", "-- ", "not the signature", "-- ", "Margaret", "example.org"}),
     intros("", "", ""),
     {"Hi Tom,", "-- ", "not the signature"}},
    {"BlankLinesAtBothEnds",
     mail(plainHeader, {"", " \t", "Hi Tom,", "", "  x", "", " ", ""}),
     intros("", "", ""),
     {"Hi Tom,", "", "  x"}},
    {"MboxSeparatorFirst",
     "From margaret@example.org Fri Dec 18 21:47:03 2026\n" + mail(plainHeader, body),
     intros("", "", ""), body},
    {"ByteOrderMarkFirst", "\xef\xbb\xbf" + mail(plainHeader, body), intros("", "", ""), body},
    // 66 columns and a wide character make 68: the wide one is not taken,
    // nor what follows; 65 and a wide one make 67, which is taken.
    {"LongSubjectCutByColumns", mail(header("Subject", " " + std::string(66, 'a') + "中b"), body),
     intros("", blanks(1) + "Regarding (" + std::string(66, 'A') + ")", ""), body},  // 78
    {"LongSubjectWideCharacterAtTheLimit",
     mail(header("Subject", " " + std::string(65, 'a') + "中b"), body),
     intros("", "Regarding (" + std::string(65, 'A') + "中)", ""), body},  // 79
    {"ControlsInFields",
     mail(header("Subject", std::string(" a\x1b[31mb\x01\x7f") + "\xc2\x85" + "c",
                 {"X-Note: ignored"}),
          body),
     intros("", blanks(29) + "Regarding (A [31MB C)", ""), body},  // 21
    {"ByteThatIsNotUtf8InSubject", mail(header("Subject", " caf\xe9"), body),
     intros("", blanks(32) + "Regarding (CAF\xef\xbf\xbd)", ""), body},  // 16
    {"LongBodyLinesAreKept",
     mail(plainHeader, {std::string(40000, 'x')}),
     intros("", "", ""),
     {std::string(40000, 'x')}},
};

// Every line of the file by the line-end rules, as the reading shows them.
int linesOf(const std::string& file) {
  // Line feeds are counted, so CR LF is one line and a folded field is more than one.
  const auto ends = static_cast<int>(std::count(file.begin(), file.end(), '\n'));
  // An unfinished last line counts as well: the case ending in "=C" has six line feeds and so
  // seven lines. empty() is asked first because back() on an empty string is undefined.
  return ends + (file.empty() || file.back() == '\n' ? 0 : 1);
}

class SavedEmail : public ::testing::TestWithParam<EmailCase> {};

TEST_P(SavedEmail, IsQuotedByItsOwnFieldsAndText) {
  const EmailCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runOnReply(dir, c.file);
  EXPECT_EQ(readFile(dir.file("reply.eml")), utf8QuotedFile(c.intros, c.box, c.lineEnd));
  const std::string expectedOutput =
      std::string("\r\n") + banner + "\r\n\r\nReading File Information " +
      std::string(static_cast<std::size_t>(linesOf(c.file)), '.') +
      "\r\nREPLY.EML Is Ready To Be Quoted\r\n\r\n" + question +
      "\r\n\r\nWriting New Headers ....\r\nWriting Quote Box \r\nWriting Message Information " +
      std::string(c.box.size() + 1, '.') + "\r\n";
  EXPECT_EQ(run.output, expectedOutput);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitStatus, 0);
}

// The returned name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, SavedEmail, ::testing::ValuesIn(emailCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr::testing
