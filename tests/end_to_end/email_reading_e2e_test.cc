// E-mails as people read them, end to end: HTML-only mail quoted as text,
// flowed text joined, long lines wrapped; whole files compared byte for
// byte with the expected bytes written by hand.

#include <gtest/gtest.h>

#include <algorithm>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::vector<std::string> fields = {
    "From: Margaret Okafor <margaret@example.org>",
    "Date: Fri, 18 Dec 2026 21:47:03 +0000",
    "Subject: Re: winter swap meet",
};

// An e-mail of the fields, `more` header lines and the body, LF lines.
std::string mail(const std::vector<std::string>& more, const std::vector<std::string>& body) {
  std::vector<std::string> lines = fields;
  lines.insert(lines.end(), more.begin(), more.end());
  lines.push_back("");
  lines.insert(lines.end(), body.begin(), body.end());
  return joined(lines, "\n");
}

std::string html(const std::vector<std::string>& body,
                 const std::string& type = "text/html; charset=utf-8") {
  return mail({"MIME-Version: 1.0", "Content-Type: " + type}, body);
}

int linesOf(const std::string& file) {
  const auto ends = static_cast<int>(std::count(file.begin(), file.end(), '\n'));
  return ends + (file.empty() || file.back() == '\n' ? 0 : 1);
}

struct ReadingCase {
  const char* name;
  std::string file;
  std::vector<std::string> box;
  std::vector<std::string> intros = headerIntros;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string words = "The swap meet is on Saturday at ten in the church hall on Elm Street, ";

const ReadingCase readingCases[] = {
    // HTML only.
    {"HtmlParagraphsAndBreaks",
     html({"<html><body>", "<p>Hi Tom,</p>", "<p>Count me   in<br>for", "Saturday.</p>",
           "</body></html>"}),
     {"Hi Tom,", "", "Count me in", "for Saturday."}},
    {"HtmlNestedDivs",
     html({"<div>one<div>two<div>three</div></div>four</div>"}),
     {"one", "two", "three", "four"}},
    {"HtmlLists",
     html({"<p>Bring:</p><ul><li>a table<ul><li>folding</li></ul></li><li>cash box</li></ul>",
           "<ol start=\"4\"><li>fourth<br>and more</li><li>fifth</li></ol>"}),
     {"Bring:", "", "- a table", "  - folding", "- cash box", "", "4. fourth", "   and more",
      "5. fifth"}},
    {"HtmlNestedBlockquote",
     html({"<p>Yes.</p><blockquote>Are you coming?<blockquote>It is on Saturday.</blockquote>",
           "</blockquote><p>Margaret</p>"}),
     {"Yes.", "", "> Are you coming?", ">", ">> It is on Saturday.", "", "Margaret"}},
    {"HtmlPre",
     html({"<p>The list:</p><pre>", "  table   $5", "", "  lamp    $2", "</pre>"}),
     {"The list:", "", "  table   $5", "", "  lamp    $2"}},
    {"HtmlLinks",
     html({"<p>See <a href=\"https://example.org/minutes\">the minutes</a>,",
           "<a href=\"https://example.org/\">https://example.org/</a> and",
           "<a href=\"mailto:tom@example.org\">Tom</a>.</p>"}),
     {"See the minutes <https://example.org/minutes>, https://example.org/ and Tom",
      "<tom@example.org>."}},
    {"HtmlImages",
     html({"<p><img src=\"logo.png\" alt=\"Swap Meet\"> <img src=\"dot.gif\">today</p>"}),
     {"[Swap Meet] today"}},
    {"HtmlTable",
     html({"<table>", "<tr><th>Item</th><th>Price</th></tr>", "<tr><td>Table</td><td>$5</td></tr>",
           "</table>", "<p>See you.</p>"}),
     {"Item  Price", "Table  $5", "", "See you."}},
    {"HtmlRule",
     html({"<p>above</p><hr><p>below</p>"}),
     {"above", "", "----------------------------------------", "", "below"}},
    {"HtmlEntitiesAndNbsp",
     html({"<p>Caf&eacute; &amp; tea&nbsp;&nbsp;at&#160;ten &lt;3</p>"}),
     {"Café & tea  at ten <3"}},
    {"HtmlHeadScriptStyle",
     html({"<html><head><title>Notice</title><style>p { color: red }</style>",
           "<script>document.write('<p>no</p>')</script></head>",
           "<body><!-- hidden --><p>Hi Tom,</p><script>var x;</script></body></html>"}),
     {"Hi Tom,"}},
    {"HtmlQuotedPrintable",
     mail({"Content-Type: text/html; charset=utf-8", "Content-Transfer-Encoding: quoted-printable"},
          {"<p style=3D\"margin:0\">Caf=C3=A9 at ten,=", " sharp.</p>"}),
     {"Café at ten, sharp."}},
    {"HtmlBase64",
     mail({"Content-Type: text/html", "Content-Transfer-Encoding: base64"},
          {"PHA+SGkgVG9tLDwvcD48cD5TZWUgeW91LjwvcD4K"}),
     {"Hi Tom,", "", "See you."}},
    {"HtmlWindows1252",
     html({"<p>\x93quoted\x94 \x80"
           "5</p>"},
          "text/html; charset=windows-1252"),
     {"“quoted” €5"}},
    {"HtmlMetaCharset",
     html({"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1252\"></head>",
           "<body><p>\x93quoted\x94</p></body></html>"},
          "text/html"),
     {"“quoted”"}},
    {"HtmlUtf8", html({"<p>Grüße aus Köln ☺</p>"}), {"Grüße aus Köln ☺"}},
    {"HtmlLongParagraph",
     html({"<p>" + words + "bring a table and your own cash box.</p>"}),
     {"The swap meet is on Saturday at ten in the church hall on Elm Street, bring a",
      "table and your own cash box."}},
    {"HtmlSignature",
     html({"<p>See you.</p><pre class=\"moz-signature\" cols=\"72\">-- ", "Margaret</pre>"}),
     {"See you."}},
    {"HtmlInAlternativeWithoutPlainText",
     mail({"Content-Type: multipart/alternative; boundary=a"},
          {"--a", "Content-Type: text/enriched", "", "<bold>Hi</bold>", "--a",
           "Content-Type: text/html", "", "<p>Hi Tom,</p>", "--a--"}),
     {"Hi Tom,"}},
    {"OwnHtmlBeforeAForwardedText",
     mail({"Content-Type: multipart/mixed; boundary=m"},
          {"--m", "Content-Type: text/plain", "", "", "--m", "Content-Type: text/html", "",
           "<p>See below.</p>", "--m", "Content-Type: message/rfc822", "", "From: ann@example.org",
           "Subject: fwd", "", "Forwarded text", "--m--"}),
     {"See below."}},
    {"HtmlInsideAForward",
     mail({"Content-Type: message/rfc822"},
          {"From: ann@example.org", "Subject: fwd", "Content-Type: text/html; charset=utf-8", "",
           "<p>Forwarded <i>text</i></p>"}),
     {"Forwarded text"}},
    // format=flowed.
    {"FlowedSoftBreaks",
     mail({"Content-Type: text/plain; charset=utf-8; format=flowed"},
          {"Hi Tom, ", "count me in ", "for Saturday.", "", "Margaret"}),
     {"Hi Tom, count me in for Saturday.", "", "Margaret"}},
    {"FlowedInAnyCaseWithDelSp",
     mail({"Content-Type: text/plain; Format=\"Flowed\"; DELSP=Yes"},
          {"Sat", "ur ", "day", "on ", "ly"}),
     {"Sat", "urday", "only"}},
    {"DelSpWithoutFlowedCountsNot",
     mail({"Content-Type: text/plain; delsp=yes"}, {"one ", "two"}),
     {"one ", "two"}},
    {"FlowedDepths",
     mail({"Content-Type: text/plain; format=flowed"},
          {"> Are you coming ", "> on Saturday?", ">> It is on ", ">> Saturday.", ">",
           "> > not depth two", "Yes, I ", "am."}),
     {"> Are you coming on Saturday?", ">> It is on Saturday.", ">", "> > not depth two",
      "Yes, I am."}},
    {"FlowedSpaceStuffing",
     mail({"Content-Type: text/plain; format=flowed"},
          {" From now on, ", " >this is no quote.", "  Two blanks."}),
     {"From now on, >this is no quote.", " Two blanks."}},
    {"FlowedSignature",
     mail({"Content-Type: text/plain; format=flowed"},
          {"See you ", "Saturday. ", "-- ", "Margaret ", "Okafor"}),
     {"See you Saturday."}},
    {"FlowedFixedLineInsideAParagraph",
     mail({"Content-Type: text/plain; format=flowed"},
          {"First line ", "ends here.", "Second line ", "too."}),
     {"First line ends here.", "Second line too."}},
    {"FlowedParagraphWrapped",
     mail({"Content-Type: text/plain; format=flowed"},
          {"> The swap meet is on Saturday ", "> at ten in the church hall on Elm ",
           "> Street, bring a table and your own cash box."}),
     {"> The swap meet is on Saturday at ten in the church hall on Elm Street, bring a",
      "> table and your own cash box."}},
    // Wrapping.
    {"LongQuotedPrintableParagraph",
     mail(
         {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: quoted-printable"},
         {"The swap meet is on Saturday at ten in the church hall on Elm Street, bring=",
          " a table, and your own cash box; we close at four, caf=C3=A9 at noon."}),
     {"The swap meet is on Saturday at ten in the church hall on Elm Street, bring a",
      "table, and your own cash box; we close at four, café at noon."}},
    {"QuotedLineWrapped",
     mail({}, {"> > " + words + "bring a table.", "Yes."}),
     {"> > The swap meet is on Saturday at ten in the church hall on Elm Street, bring",
      "> > a table.", "Yes."}},
    // ICU breaks an address after a '/' (UAX #14): a long one with none
    // stands alone.
    {"LongAddressAlone",
     mail({}, {"Write to margaret.okafor.swap.meet.organiser.of.the.hobbyists.club.downtown.branch"
               "@example.org today."}),
     {"Write to",
      "margaret.okafor.swap.meet.organiser.of.the.hobbyists.club.downtown.branch@example.org",
      "today."}},
    {"AddressBrokenAfterASlash",
     mail({}, {"See https://example.org/" + std::string(70, 'm') + " for it."}),
     {"See https://example.org/", std::string(70, 'm') + " for it."}},
    {"SeventyNineAndEightyColumns",
     mail({}, {std::string(70, 'a') + " bcdefgh ", std::string(70, 'a') + " bcdefghij"}),
     {std::string(70, 'a') + " bcdefgh ", std::string(70, 'a'), "bcdefghij"}},
    {"CjkText",
     mail({"Content-Type: text/plain; charset=utf-8"}, {repeatedText("会議", 25)}),
     {repeatedText("会議", 19) + "会", "議" + repeatedText("会議", 5)}},
    {"WideCharacterAndCombiningMarkAtTheLimit",
     mail({"Content-Type: text/plain; charset=utf-8"},
          {std::string(76, 'a') + " 中文", std::string(77, 'a') + " e\u0301 x"}),
     {std::string(76, 'a') + " 中", "文", std::string(77, 'a') + " e\u0301", "x"}},
};

class EmailReading : public ::testing::TestWithParam<ReadingCase> {};

void expectQuoted(const std::string& file, const std::vector<std::string>& intros,
                  const std::vector<std::string>& box) {
  TempDir dir;
  writeFile(dir.file("reply.eml"), file);
  const ProgramRun run =
      runKelvndr({.args = {"reply.eml"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("reply.eml")), utf8QuotedFile(intros, box));
  EXPECT_EQ(run.output,
            std::string("\r\n") + banner + "\r\n\r\nReading File Information " +
                std::string(static_cast<std::size_t>(linesOf(file)), '.') +
                "\r\nREPLY.EML Is Ready To Be Quoted\r\n\r\n" + question +
                "\r\n\r\nWriting New Headers ....\r\nWriting Quote Box \r\nWriting Message "
                "Information " +
                std::string(box.size() + 1, '.') + "\r\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST_P(EmailReading, IsQuotedAsItIsRead) {
  expectQuoted(GetParam().file, GetParam().intros, GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(Files, EmailReading, ::testing::ValuesIn(readingCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EmailReading, MuttHtmlOnlyMessageIsQuotedWhole) {
  expectQuoted(readFile(std::string(KELVNDR_TEST_DATA) + "/mail/m08-mutt-html-only.eml"),
               {blanks(20) + "In A Message Written On 01-04-2027 13:00",
                blanks(20) + "Regarding (YOUR ORDER #4471 HAS SHIPPED)",
                blanks(30) + "Example Shop Wrote :"},
               {"Hello Joerg,", "",
                "Your order #4471 has shipped. Track it here <https://shop.example.com/t/4471>.",
                "", "— The Shop team"});
}

// HTML too complex to read: refused, the file as it was.
struct HostileCase {
  const char* name;
  std::string file;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

std::string misnestedBold() {
  std::string body = "<p>";
  for (int i = 0; i < 2000; ++i) body += "<b id=" + std::to_string(i) + ">";
  for (int i = 0; i < 2000; ++i) body += "<p>x";
  return body;
}

const HostileCase hostileCases[] = {
    {"ManyStartTags", html({repeatedText("<div>", 32769)})},
    {"DeepNesting", html({repeatedText("<div>", 100000) + "x"})},
    {"ManyAttributesInOneTag", html({"<p" + repeatedText(" a", 1001) + ">x</p>"})},
    {"ParseTakingTooMuchMemory", html({misnestedBold()})},
};

class HostileHtml : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHtml, IsRefusedWith65) {
  const HostileCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runOnReply(dir, c.file);
  EXPECT_EQ(run.exitStatus, 65);
  EXPECT_EQ(readFile(dir.file("reply.eml")), c.file);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"reply.eml"});
  EXPECT_EQ(run.errors, "kelvndr: reply.eml: holds HTML too complex to read (error 65)\n");
}

INSTANTIATE_TEST_SUITE_P(Files, HostileHtml, ::testing::ValuesIn(hostileCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr::testing
