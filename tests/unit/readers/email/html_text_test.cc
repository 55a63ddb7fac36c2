// HTML rendered as text, each case written out by hand; and the HTML too
// complex to read within the bounds.
#include "readers/email/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "readers/email/html_scan.h"

namespace kelvndr {
namespace {

using testing::repeatedText;

// A document and the lines it is expected to give; an empty list means a document that is read but
// shows nothing.
struct HtmlCase {
  const char* name;
  std::string html;
  std::vector<std::string> lines;
};

void PrintTo(const HtmlCase& c, std::ostream* os) {
  *os << c.name;
}

// Wrapping shows in the counts: thirteen "words" make 77 columns, or 79 behind "> ", and one more
// would make 83 or 85. Lines under a list item are indented by the width of its mark, three blanks
// for "1. ". A run of breaks leaves at most one empty line, and the one at the end leaves none.
// Among the references, 1114112 is 0x110000, the first number past Unicode, and gives U+FFFD,
// while 0x10FFFD is still kept.
const HtmlCase htmlCases[] = {
    {"Paragraphs",
     "<p>Hi Tom,</p>\n<p>Count me\n   in\tfor Saturday.</p>",
     {"Hi Tom,", "", "Count me in for Saturday."}},
    {"LineBreaks",
     "one<br>two<br><br>three<br><br><br><br>four<br>",
     {"one", "two", "", "three", "", "four"}},
    {"NestedDivs", "<div>a<div>b<div>c</div>d</div></div><div>e</div>", {"a", "b", "c", "d", "e"}},
    {"Headings",
     "<h1>Title</h1>text<h2>Sub</h2><p>para</p>",
     {"Title", "", "text", "", "Sub", "", "para"}},
    {"UnorderedList",
     "<p>Bring:</p><ul><li>a table</li><li>cash  box</li></ul>after",
     {"Bring:", "", "- a table", "- cash box", "", "after"}},
    {"OrderedListWithStart",
     "<ol start=\"9\"><li>nine</li><li>ten</li></ol>",
     {"9. nine", "10. ten"}},
    {"NestedLists",
     "<ul><li>fruit<ol><li>apple</li><li>pear<ul><li>green</li></ul></li></ol></li>"
     "<li>bread</li></ul>",
     {"- fruit", "  1. apple", "  2. pear", "    - green", "- bread"}},
    {"ItemLinesUnderItsText",
     "<ol><li>first<br>more of it</li><li>" + repeatedText("word ", 20) + "</li></ol>",
     {"1. first", "   more of it", "2. " + repeatedText("word ", 14) + "word",
      "   word word word word word"}},
    {"NestedBlockquote",
     "<p>I agree.</p><blockquote>you said<blockquote>I said<br>twice</blockquote>"
     "<p>then</p></blockquote>ok",
     {"I agree.", "", "> you said", ">", ">> I said", ">> twice", ">", "> then", "", "ok"}},
    {"Preformatted",
     "<p>code:</p><pre>\n  int x;\n\n\tx  = 1;  \n</pre><p>done</p>",
     {"code:", "", "  int x;", "", "\tx  = 1;  ", "", "done"}},
    {"LongPreformattedLineKept",
     "<pre>" + repeatedText("x ", 50) + "</pre>",
     {repeatedText("x ", 50)}},
    {"LinkTextIsTheAddress",
     "see <a href=\"https://example.org/\">https://example.org/</a>.",
     {"see https://example.org/."}},
    {"LinkOtherThanItsText",
     "see the <a href=\" https://example.org/minutes \">minutes</a> now",
     {"see the minutes <https://example.org/minutes> now"}},
    {"MailtoLink",
     "<a href=\"mailto:ann@example.org\">ann@example.org</a> or "
     "<a href=\"MAILTO:ann@example.org\">Ann</a>",
     {"ann@example.org or Ann <ann@example.org>"}},
    {"LinkAddressWithLineEnds",
     "<a href=\"https://example.org/\r\nmin\tutes\">minutes</a>",
     {"minutes <https://example.org/minutes>"}},
    {"OtherSchemesNotShown",
     "<a href=\"ftp://x.org/\">files</a> <a href=\"#top\">top</a>",
     {"files top"}},
    {"Images",
     "<img src=\"a.png\" alt=\"Shop logo\"> and <img src=\"b.png\"><img alt=\"\">!",
     {"[Shop logo] and !"}},
    {"TableOfRows",
     "<table><tr><th>Item</th><th>Price</th></tr><tr><td>Lamp</td><td>$5</td></tr></table>"
     "<p>Thanks</p>",
     {"Item  Price", "Lamp  $5", "", "Thanks"}},
    {"LayoutTable",
     "<table><tr><td><p>Our news</p></td><td>side<br>bar</td></tr></table>",
     {"Our news", "", "side", "bar"}},
    {"Rule", "above<hr>below", {"above", "", repeatedText("-", 40), "", "below"}},
    {"EntitiesAndNbsp",
     "Caf&eacute; &amp; &lt;b&gt; &#x263A;&nbsp;&nbsp;x&nbsp;",
     {"Café & <b> ☺  x"}},
    {"HiddenParts",
     "<html><head><title>T</title><style>p{}</style><script>var a='<p>';</script></head>"
     "<body><!-- note --><p>shown</p><template><p>not</p></template>"
     "<script>x()</script></body></html>",
     {"shown"}},
    {"LongParagraphWrapped",
     "<p>" + repeatedText("words ", 20) + "</p>",
     {repeatedText("words ", 12) + "words", repeatedText("words ", 6) + "words"}},
    {"QuotedParagraphWrapped",
     "<blockquote>" + repeatedText("words ", 20) + "</blockquote>",
     {"> " + repeatedText("words ", 12) + "words", "> " + repeatedText("words ", 6) + "words"}},
    // gumbo's own sum of these digits overflows: 4294967361 is 2^32 + 'A'.
    {"ReferencesPastUnicode",
     "<p>a&#99999999999;b&#x7FFFFFFFF;c&#1114112;d&#x10FFFD;e<img alt='&#4294967361;'></p>",
     {"a\xef\xbf\xbd"
      "b\xef\xbf\xbd"
      "c\xef\xbf\xbd"
      "d\xf4\x8f\xbf\xbd"
      "e[\xef\xbf\xbd]"}},
    {"NothingButSpace", "<p> </p><br><div>&nbsp;</div>", {}},
};

class HtmlText : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlText, IsRenderedAsLines) {
  const HtmlCase& c = GetParam();
  const std::optional<BoxLines> lines = htmlTextLines(c.html);
  // Tells a refusal from a document without text: "NothingButSpace" must get past this line and
  // then give no lines.
  ASSERT_TRUE(lines);
  std::vector<std::string> got;
  for (const std::string_view line : *lines) got.emplace_back(line);
  EXPECT_EQ(got, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Documents, HtmlText, ::testing::ValuesIn(htmlCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Hostile HTML: each refused by the one bound that stands against it.
std::string misnestedBold(int count) {
  std::string html;
  html = "<p>";
  // Each id differs because an HTML parser keeps no more than three identical formatting elements
  // to reopen; with different attributes every <b> stays on that list.
  for (int i = 0; i < count; ++i) html += "<b id=" + std::to_string(i) + ">";
  // Each <p> closes the one before it, and its "x" makes the parser reopen every <b>. A count of
  // 600 therefore asks for 600 * 600 = 360000 elements from a few kilobytes of HTML.
  for (int i = 0; i < count; ++i) html += "<p>x";
  return html;
}

TEST(HtmlText, ManyStartTagsAreRefused) {
  // The bound itself still passes; one tag more does not.
  EXPECT_TRUE(htmlWithinBounds(repeatedText("<i>", 32768)));
  EXPECT_FALSE(htmlWithinBounds(repeatedText("<i>", 32769)));
  // The same kind of input through the whole reader, which must give no lines at all.
  EXPECT_FALSE(htmlTextLines(repeatedText("<div>", 100000)));
}

TEST(HtmlText, ManyAttributesInOneTagAreRefused) {
  // The attributes share one name, so this also shows that repeated names are counted each time. A
  // thousand pass, and the next is refused.
  EXPECT_TRUE(htmlWithinBounds("<p " + repeatedText("a ", 1000) + ">"));
  EXPECT_FALSE(htmlWithinBounds("<p " + repeatedText("a ", 1001) + ">"));
  // The same count in other spellings: quoted values, values without quotes, and names parted by a
  // slash with no blank.
  EXPECT_FALSE(htmlWithinBounds("<p" + repeatedText(" a=\"x\"", 1001) + ">"));
  EXPECT_FALSE(htmlWithinBounds("<p" + repeatedText(" a=x", 1001) + ">"));
  EXPECT_FALSE(htmlWithinBounds("<p" + repeatedText("/a", 1001) + ">"));
  // Attributes after a quoted value with a '>' in it are in the same tag.
  EXPECT_FALSE(htmlWithinBounds("<p a=\">\"" + repeatedText(" a", 1001) + ">"));
  // A tag begun in a comment may hide one that the parser reads.
  EXPECT_FALSE(htmlWithinBounds("<!-- <x y=\" --><p" + repeatedText(" a", 1001) + ">"));
  // Far over the bound, and checked through the reader itself, not just the scan.
  EXPECT_FALSE(htmlTextLines("<p" + repeatedText(" a", 100000) + ">x</p>"));
  // Many tags of a few attributes each are not one tag of many.
  EXPECT_TRUE(htmlWithinBounds(repeatedText("<p a b c>", 3000)));
}

TEST(HtmlText, ParseThatTakesTooMuchMemoryIsAbandoned) {
  // 1201 start tags with at most one attribute each, well under the bounds on tags and attributes.
  const std::string html = misnestedBold(600);
  // Shows that the scan lets this document through, so the refusal below comes from a later step.
  ASSERT_TRUE(htmlWithinBounds(html));
  EXPECT_FALSE(htmlTextLines(html));
}

TEST(HtmlText, DeepNestingIsRenderedWithoutRecursion) {
  const std::string html =
      repeatedText("<div>", 20000) + "deep" + repeatedText("</div>", 20000) + "<p>after";
  const std::optional<BoxLines> lines = htmlTextLines(html);
  ASSERT_TRUE(lines);
  // Fatal because the lines are read by index next; the one between the two texts is the empty
  // line before the paragraph.
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0], "deep");
  EXPECT_EQ((*lines)[2], "after");
}

TEST(HtmlText, DeepQuotesAndListsAreShownToABoundedDepth) {
  const std::optional<BoxLines> lines =
      htmlTextLines(repeatedText("<blockquote>", 40) + "q" + repeatedText("</blockquote>", 40) +
                    repeatedText("<ul><li>", 20) + "i");
  ASSERT_TRUE(lines);
  // Guards the index 21 below, the last of the 22 lines.
  ASSERT_EQ(lines->size(), 22u);
  // Forty quotes deep, but no more than 16 marks are shown.
  EXPECT_EQ((*lines)[0], repeatedText(">", 16) + " q");
  // Each list level indents by two blanks, so 14 blanks are seven levels; the twentieth list would
  // have 38 without the bound.
  EXPECT_EQ((*lines)[21], std::string(14, ' ') + "- i");
}

TEST(HtmlText, MetaCharsetIsFound) {
  // The tag's name is matched in any case, and the value comes back without its quotes.
  EXPECT_EQ(htmlMetaCharset("<head><META charset=\"windows-1252\">"), "windows-1252");
  // Here the charset stands inside the content attribute, and its upper case is kept.
  EXPECT_EQ(htmlMetaCharset("<meta http-equiv=\"Content-Type\" "
                            "content=\"text/html; charset=ISO-8859-1\">"),
            "ISO-8859-1");
  // A charset met after <body> gives nothing, and neither does a meta tag that names none.
  EXPECT_EQ(htmlMetaCharset("<body><meta charset=koi8-r>"), std::nullopt);
  EXPECT_EQ(htmlMetaCharset("<meta name=x><p>"), std::nullopt);
}

}  // namespace
}  // namespace kelvndr
