// Files saved as UTF-16 or UTF-32 text, end to end: refused with 65 in
// both modes, once the message has been read in quote mode and before
// anything is shown in stamp mode, and left byte for byte as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

struct EncodingCase {
  const char* name;
  std::string file;
  int linesRead;      // the reading's dots
  std::string cause;  // on the diagnostic line
};
void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string utf16 = "is UTF-16 text, which kelvndr does not read";
const std::string utf32 = "is UTF-32 text, which kelvndr does not read";

// "Hi", a line end and "Ann" in each form: the NULs are dropped and the
// line ends counted by the code page 437 rules while the file is read.
const EncodingCase encodingCases[] = {
    {"Utf16LittleEndian", std::string("\xff\xfeH\0i\0\r\0\n\0A\0n\0n\0", 16), 2, utf16},
    {"Utf16BigEndian", std::string("\xfe\xff\0H\0i\0\r\0\n\0A\0n\0n", 16), 2, utf16},
    {"Utf32LittleEndian", std::string("\xff\xfe\0\0H\0\0\0i\0\0\0\r\0\0\0\n\0\0\0A\0\0\0", 24), 2,
     utf32},
    {"Utf32BigEndian", std::string("\0\0\xfe\xff\0\0\0H\0\0\0i\0\0\0\r\0\0\0\n\0\0\0A", 24), 2,
     utf32},
    // A mark alone is refused as well.
    {"Utf16MarkAlone", "\xff\xfe", 1, utf16},
};

class OtherEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(OtherEncodings, AreRefusedInQuoteModeBeforeTheQuestion) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("msg.txt"), c.file);
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 65);
  EXPECT_EQ(run.output, std::string("\r\n") + banner + "\r\n\r\nReading File Information " +
                            std::string(static_cast<std::size_t>(c.linesRead), '.') +
                            "\r\nMSG.TXT Is Ready To Be Quoted\r\n" + "\r\n" + errorReport(65));
  EXPECT_EQ(run.errors, "kelvndr: msg.txt: " + c.cause + " (error 65)\n");
  EXPECT_EQ(readFile(dir.file("msg.txt")), c.file);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"msg.txt"});
}

TEST_P(OtherEncodings, AreRefusedInStampModeBeforeAnythingIsShown) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("reply.msg"), c.file);
  const ProgramRun run = runKelvndr({.args = {"reply.msg", "+John"}, .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 65);
  EXPECT_EQ(run.output, reportOnly(65));
  EXPECT_EQ(run.errors, "kelvndr: reply.msg: " + c.cause + " (error 65)\n");
  EXPECT_EQ(readFile(dir.file("reply.msg")), c.file);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"reply.msg"});
}

INSTANTIATE_TEST_SUITE_P(Files, OtherEncodings, ::testing::ValuesIn(encodingCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A mark anywhere but at the start is no mark: the bytes are code page 437
// characters, as before.
TEST(OtherEncodings, BytesOfAMarkAfterTheStartAreText) {
  TempDir dir;
  writeFile(dir.file("reply.msg"), "a\xff\xfe\r\n");
  const ProgramRun run = runKelvndr({.args = {"reply.msg", "+John"}, .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(readFile(dir.file("reply.msg")).substr(0, 5), "a\xff\xfe\r\n");
}

}  // namespace
}  // namespace kelvndr::testing
