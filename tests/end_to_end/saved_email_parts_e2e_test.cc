// Saved e-mails of several parts, end to end: every line of the text is
// quoted, whatever it begins with, in the shapes mail clients write (an
// HTML alternative, an attachment, a signed message with preambles, parts
// that are empty or only fields, boundaries written as RFC 2231 has them),
// and a text is looked for inside a forwarded message when the message has
// none of its own. Whole files compared byte for byte.

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Builds multipart and forwarded mails line by line, runs the program on them and checks which
// lines end up in the quoted box. mail() puts this header above a case's own fields and body, and
// as it is the same in each mail, quoted() can expect the same intro lines throughout. dashCases()
// generates combinations around lines that begin with '-', while shapeCases lists whole structures
// by hand; both go through expectQuoted(). The NoText cases take the opposite path: the program
// has to refuse them and leave the file as it was.
const std::vector<std::string> plainHeader = {
    "From: Margaret Okafor <margaret@example.org>",
    "Date: Fri, 18 Dec 2026 21:47:03 +0000",
    "Subject: Re: winter swap meet",
    "MIME-Version: 1.0",
};

// Lets a mail be put together from runs of lines. The left side is taken by value, so a chain of +
// keeps extending a temporary instead of copying it at each step. A bare braced list can't be an
// operand of +, which is why the lists in the cases spell out their vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The e-mail: the plain header, `fields`, an empty line, `body`.
std::string mail(const std::vector<std::string>& fields, const std::vector<std::string>& body,
                 const std::string& lineEnd = "\n") {
  // The empty string is the line that ends the header. With no fields and no body the mail is the
  // plain header and that empty line, which is what the EmptyBody case relies on.
  return joined(plainHeader + fields + std::vector<std::string>{""} + body, lineEnd);
}

// The file as quoted: the UTF-8 marker, the header's intro lines, the box.
std::string quoted(const std::vector<std::string>& box, const std::string& lineEnd = "\n") {
  // The intros come from the outer header even where the text was found in a forwarded message, so
  // a sender or subject taken from the inner message would fail the comparison.
  return utf8QuotedFile(headerIntros, box, lineEnd);
}

struct PartsCase {
  std::string name;
  std::string file;
  std::vector<std::string> box;
  // Stands for both sides: dashCases() writes the mail with this line end, and expectQuoted()
  // wants the same one back in the result.
  std::string lineEnd = "\n";
};

void PrintTo(const PartsCase& c, std::ostream* os) {
  *os << c.name;
}

// Shared by both suites of mails that must be quoted. The checks are EXPECT and not ASSERT, so a
// run that fails shows its error output, its status and the difference in the file together.
void expectQuoted(const PartsCase& c) {
  TempDir dir;
  const ProgramRun run = runOnReply(dir, c.file);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("reply.eml")), quoted(c.box, c.lineEnd));
}

// The lines that begin with '-' and are no delimiter of the text's
// multipart (boundary "BB").
const std::pair<const char*, const char*> dashLines[] = {
    {"Dash", "-"},
    {"Bullet", "- cash box"},
    {"TwoDashes", "--"},
    {"Rule", "---"},
    {"OriginalMessage", "-----Original Message-----"},
    {"SignOff", "--x"},
    {"BoundaryAndMore", "--BBx"},
    {"BoundaryAndOneDash", "--BB-"},
};

// The text runs straight into the next delimiter with no empty line between, so the box can be
// compared with `text` as it stands. The HTML part holds just the greeting; if it were quoted in
// place of the plain part, the box would differ.
std::vector<std::string> alternative(const std::vector<std::string>& text) {
  return std::vector<std::string>{"--BB", "Content-Type: text/plain; charset=utf-8", ""} + text +
         std::vector<std::string>{"--BB", "Content-Type: text/html; charset=utf-8", "",
                                  "<p>Hi Tom,</p>", "--BB--"};
}

// Crosses the 8 lines with two positions, two structures and two line ends, 8 * 2 * 2 * 2 = 64
// cases. In the mixed form the alternative is nested one level deeper and a PDF part follows it,
// so a text line wrongly taken for a delimiter could end either level early.
std::vector<PartsCase> dashCases() {
  std::vector<PartsCase> cases;
  for (const auto& [name, line] : dashLines) {
    for (const bool first : {true, false}) {
      // As the first line it comes directly after the empty line that ends the part's fields,
      // where a delimiter could also stand; as the second it has text above it.
      const std::vector<std::string> text =
          first ? std::vector<std::string>{line, "Hi Tom,", "", "Count me in."}
                : std::vector<std::string>{"Hi Tom,", line, "", "Count me in."};
      for (const bool inMixed : {false, true}) {
        // A std::string and not a const char*, because the name below is chosen with lineEnd ==
        // "\n", which has to compare the characters and not two addresses.
        for (const std::string lineEnd : {"\n", "\r\n"}) {
          const std::string file =
              inMixed
                  ? mail({"Content-Type: multipart/mixed; boundary=\"MM\""},
                         std::vector<std::string>{"--MM",
                                                  "Content-Type: multipart/alternative; "
                                                  "boundary=\"BB\"",
                                                  ""} +
                             alternative(text) +
                             std::vector<std::string>{
                                 "--MM", "Content-Type: application/pdf",
                                 "Content-Disposition: attachment; filename=\"a.pdf\"",
                                 "Content-Transfer-Encoding: base64", "", "JVBERi0xLjQK", "--MM--"},
                         lineEnd)
                  : mail({"Content-Type: multipart/alternative; boundary=\"BB\""},
                         alternative(text), lineEnd);
          // The pieces make each name unique, as GoogleTest requires of parameter names: "- cash
          // box" inside the text, in the mixed form with CR LF, becomes BulletInsideInMixedCrLf.
          cases.push_back({std::string(name) + (first ? "First" : "Inside") +
                               (inMixed ? "InMixed" : "InAlternative") +
                               (lineEnd == "\n" ? "Lf" : "CrLf"),
                           file, text, lineEnd});
        }
      }
    }
  }
  return cases;
}

class DashLine : public ::testing::TestWithParam<PartsCase> {};

TEST_P(DashLine, IsALineOfTheText) {
  expectQuoted(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, DashLine, ::testing::ValuesIn(dashCases()),
                         [](const auto& test) { return test.param.name; });

const std::vector<std::string> text = {"Hi Tom,", "", "Count me in for Saturday."};

// Each case expects the same `text`, so what differs is only where it lies. Parts that are empty,
// blank or fields only must be passed over, and a part without fields still counts as plain text.
// The RFC 2231 boundaries have to be decoded before any delimiter can match: B%20B gives "B B",
// and the sections "first" and %2Dsecond join to "first-second". A forwarded message is used when
// the outer one has no text of its own, and a note holding nothing but a signature counts as none;
// own text wins even when it comes after the forward.
const PartsCase shapeCases[] = {
    // Thunderbird's signed message: multipart/signed around
    // multipart/mixed, each with a preamble.
    {"SignedWithPreambles",
     mail({"Content-Type: multipart/signed; micalg=pgp-sha256;",
           " protocol=\"application/pgp-signature\"; boundary=\"SIG\""},
          std::vector<std::string>{"This is an OpenPGP/MIME signed message (RFC 4880 and 3156)",
                                   "--SIG", "Content-Type: multipart/mixed; boundary=\"MIX\";",
                                   " protected-headers=\"v1\"", "",
                                   "This is a multi-part message in MIME format.", "--MIX",
                                   "Content-Type: text/plain; charset=UTF-8; format=flowed",
                                   "Content-Transfer-Encoding: 7bit", ""} +
              text +
              std::vector<std::string>{
                  "", "--MIX--", "", "--SIG", "Content-Type: application/pgp-signature;",
                  " name=\"OpenPGP_signature.asc\"", "", "-----BEGIN PGP SIGNATURE-----",
                  "wsF5BAABCAAjFiEE", "-----END PGP SIGNATURE-----", "", "--SIG--", ""}),
     text},
    {"EmptyPartBeforeTheText",
     mail({"Content-Type: multipart/mixed; boundary=IN"},
          std::vector<std::string>{"--IN", "--IN", "Content-Type: text/plain", ""} + text +
              std::vector<std::string>{"--IN--"}),
     text},
    {"EmptyPartThenClosing",
     mail({"Content-Type: multipart/mixed; boundary=OUT"},
          std::vector<std::string>{"--OUT", "Content-Type: multipart/alternative; boundary=IN", "",
                                   "--IN", "--IN--", "--OUT", ""} +
              text + std::vector<std::string>{"--OUT--"}),
     text},
    {"PartOfBlankLinesBeforeTheText",
     mail({"Content-Type: multipart/mixed; boundary=IN"},
          std::vector<std::string>{"--IN", "", "", " ", "", "--IN", ""} + text +
              std::vector<std::string>{"--IN--"}),
     text},
    {"PartOfFieldsOnlyBeforeTheText",
     mail({"Content-Type: multipart/mixed; boundary=IN"},
          std::vector<std::string>{"--IN", "Content-Type: text/plain", "--IN", ""} + text +
              std::vector<std::string>{"--IN--"}),
     text},
    {"BoundaryOfRfc2231",
     mail({"Content-Type: multipart/alternative; boundary*=us-ascii'en'B%20B"},
          std::vector<std::string>{"--B B", "Content-Type: text/plain", ""} + text +
              std::vector<std::string>{"--B B", "Content-Type: text/html", "", "<p>Hi</p>",
                                       "--B B--"}),
     text},
    {"BoundaryOfRfc2231InSections",
     mail({"Content-Type: multipart/alternative;", " boundary*0=\"first\";",
           " boundary*1*=%2Dsecond"},
          std::vector<std::string>{"--first-second", "Content-Type: text/plain", ""} + text +
              std::vector<std::string>{"--first-second", "Content-Type: text/html", "", "<p>Hi</p>",
                                       "--first-second--"}),
     text},
    // A forward with no note: the forwarded message's text, quoted under
    // the outer message's fields.
    {"ForwardWithoutNote",
     mail({"Content-Type: multipart/mixed; boundary=F"},
          std::vector<std::string>{"--F", "Content-Type: message/rfc822", "",
                                   "From: Ann Lee <ann@example.org>", "Subject: the inner one",
                                   "Content-Type: text/plain", ""} +
              text + std::vector<std::string>{"--F--"}),
     text},
    {"ForwardAsTheWholeBody",
     mail({"Content-Type: message/rfc822"},
          std::vector<std::string>{"From: ann@example.org", "Subject: fwd", ""} + text),
     text},
    {"EmptyTextBesideAForward",
     mail({"Content-Type: multipart/mixed; boundary=F"},
          std::vector<std::string>{"--F", "Content-Type: text/plain", "", "", "--F",
                                   "Content-Type: message/rfc822", "", "From: ann@example.org",
                                   "Subject: fwd", ""} +
              text + std::vector<std::string>{"--F--"}),
     text},
    {"NoteOfOnlyASignatureAboveAForward",
     mail({"Content-Type: multipart/mixed; boundary=F"},
          std::vector<std::string>{"--F", "Content-Type: text/plain", "", "", "-- ", "Margaret",
                                   "--F", "Content-Type: message/rfc822", "",
                                   "From: ann@example.org", "Subject: fwd", ""} +
              text + std::vector<std::string>{"--F--"}),
     text},
    // The message's own text comes after the forward: it is quoted.
    {"OwnTextAfterTheForward",
     mail({"Content-Type: multipart/mixed; boundary=F"},
          std::vector<std::string>{"--F", "Content-Type: message/rfc822", "",
                                   "From: ann@example.org", "Subject: fwd", "", "Forwarded text",
                                   "--F", "Content-Type: text/plain", ""} +
              text + std::vector<std::string>{"--F--"}),
     text},
    // Of two forwards, the first one's text.
    {"FirstOfTwoForwards",
     mail({"Content-Type: multipart/mixed; boundary=F"},
          std::vector<std::string>{"--F", "Content-Type: message/rfc822", "",
                                   "From: ann@example.org", "Subject: fwd", ""} +
              text +
              std::vector<std::string>{"--F", "Content-Type: message/rfc822", "",
                                       "From: bob@example.org", "Subject: fwd 2", "",
                                       "the second one", "--F--"}),
     text},
};

class PartsShape : public ::testing::TestWithParam<PartsCase> {};

TEST_P(PartsShape, QuotesTheText) {
  expectQuoted(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, PartsShape, ::testing::ValuesIn(shapeCases),
                         [](const auto& test) { return test.param.name; });

// Has no box or line end, since the expected file is the input itself.
struct NoTextCase {
  const char* name;
  std::string file;
};

// Needed beside the overload for PartsCase, as the two types are unrelated; a failure then names
// the case.
void PrintTo(const NoTextCase& c, std::ostream* os) {
  *os << c.name;
}

// Four ways to have nothing to quote: an empty plain part beside an attachment, no body at all,
// blank lines above a signature, and a forwarded message whose own body is blank. The lines below
// "-- " don't count as text, so "Margaret" alone must not make a box. The attachment's data must
// not be quoted for want of anything better.
const NoTextCase noTextCases[] = {
    {"OnlyAnAttachment",
     mail({"Content-Type: multipart/mixed; boundary=F"},
          {"--F", "Content-Type: text/plain", "", "", "--F", "Content-Type: application/pdf",
           "Content-Disposition: attachment; filename=a.pdf", "", "JVBERi0xLjQK", "--F--"})},
    {"EmptyBody", mail({}, {})},
    {"BodyOfBlankLinesAndASignature", mail({}, {"", "  ", "-- ", "Margaret", ""})},
    {"ForwardWithoutText",
     mail({"Content-Type: message/rfc822"}, {"From: ann@example.org", "Subject: fwd", "", ""})},
};

class NoText : public ::testing::TestWithParam<NoTextCase> {};

TEST_P(NoText, IsRefusedWithTheFileAsItWas) {
  const NoTextCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runOnReply(dir, c.file);
  // The same status as for an mbox of two messages; the text of the error is what tells the two
  // refusals apart.
  EXPECT_EQ(run.exitStatus, 65);
  EXPECT_EQ(run.errors, "kelvndr: reply.eml: holds no text to quote (error 65)\n");
  // Compared with the very string the run was given, so an intro line, a marker or a changed line
  // end left behind by a refused run would show.
  EXPECT_EQ(readFile(dir.file("reply.eml")), c.file);
}

INSTANTIATE_TEST_SUITE_P(Files, NoText, ::testing::ValuesIn(noTextCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr::testing
