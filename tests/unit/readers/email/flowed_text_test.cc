// Flowed text joined into its paragraphs, each case written out by hand.
#include "readers/email/flowed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvndr {
namespace {

// One call of joinedFlowedLines: the lines as received, the DelSp setting, and the paragraphs
// expected.
struct FlowedCase {
  // Becomes part of the test's name, so it must be unique and made of characters that gtest allows
  // there.
  const char* name;
  std::vector<std::string> lines;
  DelSp delSp;
  std::vector<std::string> joined;
};

// gtest finds this by argument lookup and prints the name instead of the raw bytes of the struct.
void PrintTo(const FlowedCase& c, std::ostream* os) {
  *os << c.name;
}

// A blank at the end of a line lets the next line of the same depth join it. DelSp::yes takes one
// such blank away: "two  " and "words" give "two words". One leading blank after the marks is
// stuffing and is dropped, so "  two blanks" keeps one. A flowed line that finds no partner loses
// its last blank, as "> quoted " does before "mine ", but the signature line "-- " keeps its own
// and joins nothing.
const FlowedCase flowedCases[] = {
    {"SoftBreaksJoined",
     {"The swap meet is on ", "Saturday at ten.", "", "Bring a table."},
     DelSp::no,
     {"The swap meet is on Saturday at ten.", "", "Bring a table."}},
    {"FixedLineInsideAParagraph",
     {"First line ", "ends here.", "Second line ", "too."},
     DelSp::no,
     {"First line ends here.", "Second line too."}},
    {"DelSpTakesTheFlowingBlank",
     {"\xe3\x81\x93\xe3\x82\x93 ", "\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf"},
     DelSp::yes,
     {"\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf"}},
    {"DelSpKeepsOtherBlanks", {"two  ", "words"}, DelSp::yes, {"two words"}},
    {"DepthOne",
     {"> Are you coming ", "> on Saturday?", ">", "> Ann", "Yes."},
     DelSp::no,
     {"> Are you coming on Saturday?", ">", "> Ann", "Yes."}},
    {"DepthTwo",
     {">> the old ", ">> question", "> the answer ", "> given"},
     DelSp::no,
     {">> the old question", "> the answer given"}},
    // "> > x" is depth 1 whose text begins with '>'.
    {"MarksApartAreText", {"> > x ", "> y"}, DelSp::no, {"> > x y"}},
    {"StuffedFromAndMark",
     {" From now on ", " >not a quote", "  two blanks"},
     DelSp::no,
     {"From now on >not a quote", " two blanks"}},
    {"StuffedAfterTheMarks", {">  stuffed ", "> on"}, DelSp::no, {">  stuffed on"}},
    {"FlowedBeforeAnotherDepth",
     {"> quoted ", "mine ", ">> deeper "},
     DelSp::no,
     {"> quoted", "mine", ">> deeper"}},
    {"FlowedBeforeAnEmptyLine", {"end ", "", "next"}, DelSp::no, {"end", "", "next"}},
    {"FlowedAtTheEnd", {"last "}, DelSp::yes, {"last"}},
    {"SignatureEndsTheParagraph",
     {"See you ", "-- ", "Margaret ", "example.org"},
     DelSp::no,
     {"See you", "-- ", "Margaret example.org"}},
    {"SignatureAtDepthOne",
     {"> quoted ", "> -- ", "> Ann"},
     DelSp::no,
     {"> quoted", "> -- ", "> Ann"}},
    {"SignatureStuffed", {" -- ", "sig"}, DelSp::no, {"-- ", "sig"}},
};

class FlowedText : public ::testing::TestWithParam<FlowedCase> {};

TEST_P(FlowedText, IsJoinedIntoParagraphs) {
  const FlowedCase& c = GetParam();
  BoxLines lines;
  for (const std::string& line : c.lines) lines.add(line);
  const BoxLines joined = joinedFlowedLines(lines, c.delSp);
  std::vector<std::string> got;
  // Copied into strings so that the whole result compares with the expected vector, its length
  // included.
  for (const std::string_view line : joined) got.emplace_back(line);
  EXPECT_EQ(got, c.joined);
}

// The generator puts the case's name in place of the index that gtest would use.
INSTANTIATE_TEST_SUITE_P(Texts, FlowedText, ::testing::ValuesIn(flowedCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr
