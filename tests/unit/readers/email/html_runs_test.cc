// The runs of text set aside before the parse give the lines that the
// document parsed whole gives: on documents where the scan has to read the
// markup as gumbo's tokenizer does, and on many generated ones.
#include "readers/email/html_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "readers/email/html_text.h"

namespace kelvndr {
namespace {

// Gives the lines for one way of parsing, in a form that two ways can be compared by.
std::vector<std::string> linesOf(const std::string& html, HtmlParse parse) {
  const std::optional<BoxLines> lines = htmlTextLines(html, parse);
  std::vector<std::string> got;
  // A refusal becomes a line of its own. Two refusals then compare equal, while a refusal by one
  // way alone differs even from a document without lines.
  if (!lines) return {"(refused)"};
  for (const std::string_view line : *lines) got.emplace_back(line);
  return got;
}

// A document, and whether the scan is expected to set any of its text aside.
struct RunsCase {
  const char* name;
  std::string html;
  bool setAside;  // whether some run is set aside
};

// Keeps the whole document out of gtest's description of the parameter.
void PrintTo(const RunsCase& c, std::ostream* os) {
  *os << c.name;
}

// Must stay above runsCases: both are built at run time, in the order they are defined, and the
// table joins this string into its documents. Being a std::string, it also makes the + between
// literals work.
const std::string text = "plain words of text";

// Most cases expect a run set aside, and those that expect none matter as much. U+100001 in the
// text, or a reference to it (&#1048577; is 0x100001), leaves the document without runs, while
// &#x1100000;, which lies above U+10FFFF, does not. The NUL is added as a string of length 1,
// since a literal would end at it.
const RunsCase runsCases[] = {
    {"Paragraphs", "<p>" + text + "</p>\n<p>  " + text + " \n " + text + "</p>", true},
    {"QuotedGreaterInAttributes",
     "<div title=\"a > " + text + "\" data-x='>" + text + "'>" + text + "</div>", true},
    {"UnquotedValueAndSelfClosing", "<img alt=x/>" + text + "<br/>" + text, true},
    {"Comments",
     "<!-- " + text + " > " + text + " -->" + text + "<!-->" + text + "<!--->" + text + "<!---->" +
         text + "<!-- x --!>" + text + "<!-- -- > --->" + text,
     true},
    {"UnendedComment", text + "<!-- " + text, true},
    {"DoctypeAndBogusComments",
     "<!DOCTYPE html SYSTEM \"a>b\">" + text + "<?pi " + text + ">" + text + "</ " + text + ">" +
         text + "</>" + text,
     true},
    {"LessThanAsText", text + " < " + text + " <3 " + text + " <", true},
    {"References",
     "&amp" + text + " &ampfoo" + text + "&#65;" + text + "&#x42" + text + " &notit; " + text,
     true},
    {"CarriageReturnsAndNul", text + "\r\n" + text + "\r" + text + std::string(1, '\0') + text,
     true},
    {"ControlsAndNoncharacters",
     text + "\x06" + text + "\x7f" + text + "\xc2\x85" + text + "\xef\xb7\x90" + text +
         "\xef\xbf\xbe" + text + "\xf0\x9f\xbf\xbf" + text + "\xf3\xbf\xbf\xbf" + text,
     true},
    {"ByteOrderMark", "\xef\xbb\xbf" + text + "<p>" + text, true},
    {"PreKeepsItsFirstLineEnd", "<pre>\n" + text + "\n\n  " + text + "</pre><listing>\n" + text,
     true},
    {"RawText",
     "<style>p { x: y }</style>" + text + "<title>" + text + "</title><textarea>" + text +
         " &amp; " + text + "</textarea><xmp><b>" + text + "</xmp>" + text,
     true},
    {"RawTextLeftOutInASelect",
     text + "<select><style><!-- </style> -->" + text + "</select>" + text + "<p>" + text, true},
    {"RawTextHoldingATag", text + "<noscript><p>" + text + "</noscript>" + text, true},
    {"FosterParentedTableText",
     "<table>" + text + "<tr><td>" + text + "</td>" + text + "</tr></table>" + text, true},
    {"TextBeforeAndAroundTheHead",
     text + "<html> " + text + "<head>" + text + "</head> " + text + "<body>" + text, true},
    {"TextAfterTheBody", "<p>" + text + "</body>" + text + "</html>" + text, true},
    {"Frameset",
     "<head>" + text + "</head><frameset> " + text + " <noframes>" + text +
         "</noframes></frameset>" + text,
     true},
    {"Script", text + "<script><!--<script>" + text + "</script>-->" + text + "</script>" + text,
     true},
    {"ScriptHoldingACommentStart",
     text + "<script>var s = '<!--';</script><img alt=\"-->" + text + "\">" + text, true},
    {"TitleHoldingACommentStart", text + "<title><!--</title><img alt=\"-->" + text + "\">" + text,
     true},
    {"FramesetKeepsOnlyItsBlanks",
     "<frameset> <noframes>aaaa</noframes>" + text + "<noframes>bbbb</noframes></frameset>", false},
    {"ForeignContent",
     text + "<svg><style>" + text + "</style><title>" + text + "</svg>" + text + "<math>" + text,
     true},
    {"CharacterData", text + "<svg><![CDATA[a>" + text + "]]>" + text + "</svg>" + text, true},
    {"TemplateAndColumnGroup",
     "<template><col>" + text + "</template><table><colgroup> " + text + "</table>" + text, true},
    {"LinksAndImages",
     "<a href=\"https://example.org/" + text + "\">" + text + "</a> <a href=\"mailto:" + text +
         "\">" + text + "</a>",
     true},
    {"NoBreakSpaces", text + "\xc2\xa0\xc2\xa0" + text + " \xc2\xa0 " + text, true},
    {"StandInCharacterInTheText", "<p>" + text + "\xf4\x80\x80\x81" + text + "</p>", false},
    {"ReferenceToAStandIn", "<p>" + text + "&#x100000;" + text + "&#1048577;</p>", false},
    {"ReferenceAboveUnicode", "<p>" + text + "&#x1100000;" + text + "</p>", true},
    {"UnendedTag", text + "<p class=\"" + text, true},
};

class HtmlRuns : public ::testing::TestWithParam<RunsCase> {};

// Parses each document both ways; the whole parse is the measure, so no expected lines are written
// out.
TEST_P(HtmlRuns, GiveTheLinesOfTheWholeDocument) {
  const RunsCase& c = GetParam();
  EXPECT_EQ(linesOf(c.html, HtmlParse::runsAside), linesOf(c.html, HtmlParse::whole));
  // Without this a scan that set nothing aside would pass the comparison above for every document.
  EXPECT_EQ(!htmlWithRunsAside(c.html).runs.empty(), c.setAside);
}

INSTANTIATE_TEST_SUITE_P(Documents, HtmlRuns, ::testing::ValuesIn(runsCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Documents put together from pieces of markup in any order, misnested and
// unended as they come.
TEST(HtmlRuns, GiveTheLinesOfManyGeneratedDocuments) {
  // Pieces are joined with nothing between them, so fragments can combine into markup that is not
  // listed: "<", "x", "/" and ">" in a row make "<x/>". A piece such as "<!--" or "<plaintext>"
  // can change how everything after it is read. The two long phrases give the scan stretches of
  // text, and "&#x100001;" and its neighbours bring in the characters that runs must not be
  // confused by.
  const std::vector<std::string> pieces = {
      "<p>",
      "</p>",
      "<b>",
      "</b>",
      "<i>",
      "<div title=\"x>y\">",
      "</div>",
      "<br>",
      "<table>",
      "<tr>",
      "<td>",
      "</td>",
      "</table>",
      "<select>",
      "</select>",
      "<style>",
      "</style>",
      "<title>",
      "</title>",
      "<textarea>",
      "</textarea>",
      "<pre>",
      "</pre>",
      "<!--",
      "-->",
      "--!>",
      "<!-->",
      "&amp;",
      "&amp",
      "&#65;",
      "&#x100001;",
      "&",
      "<",
      ">",
      "\r\n",
      "\r",
      " ",
      "\n",
      "\t",
      "<a href='https://example.org/x y'>",
      "</a>",
      "<img alt='a > b'>",
      "<frameset>",
      "<svg>",
      "</svg>",
      "<script>",
      "</script>",
      "<![CDATA[",
      "]]>",
      "<?x>",
      "</ x>",
      "</>",
      "<!DOCTYPE html>",
      "<head>",
      "</head>",
      "<body>",
      "</body>",
      "<html>",
      "<ul><li>",
      "<ol start=3><li>",
      "</li>",
      "<blockquote>",
      "</blockquote>",
      "<noscript>",
      "</noscript>",
      "<iframe>",
      "</iframe>",
      "<xmp>",
      "<plaintext>",
      "<template>",
      "</template>",
      "<colgroup>",
      "<col>",
      "<hr>",
      "<h1>",
      "\xc2\xa0",
      "caf\xc3\xa9 au lait",
      "x",
      "\xf4\x80\x80\x85",
      std::string(1, '\0'),
      "\x06",
      "\xc2\x85",
      "\xef\xbf\xbe",
      "\xef\xbb\xbf",
      "&#99999999999;",
      "words of text that run on",
      "more words, and more of them",
      "'",
      "\"",
      "=",
      "/",
  };
  // The seed is fixed, so a failure comes back on the next run with the same standard library. One
  // generator serves every draw: adding a piece to the list or changing a range changes the
  // documents that follow.
  std::mt19937 random(20270104);
  // Both bounds are inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string html;
    // The length is drawn once, before the pieces, so a document has 1 to 40 of them.
    for (int n = length(random); n > 0; --n) html += pieces[pick(random)];
    // Fatal, so the first document that differs ends the test and is printed whole. Documents
    // refused both ways count as equal through linesOf.
    ASSERT_EQ(linesOf(html, HtmlParse::runsAside), linesOf(html, HtmlParse::whole)) << html;
  }
}

}  // namespace
}  // namespace kelvndr
