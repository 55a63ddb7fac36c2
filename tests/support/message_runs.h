// Messages and what the program makes of them, for the end-to-end tests:
// a message with CR LF line ends, the sample message, the rewrite of any
// bytes, the names in appended stamps.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {

inline std::string crLfMessage() {
  return messageFile({"Hello all,", "Bring a table.", "", "Ann", "-- end"});
}

inline std::string withLineFeedsOnly(std::string bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c != '\r') out += c;
  }
  return out;
}

// The message the project ships as its sample, as written.
inline std::string sampleMessage() {
  return readFile(std::string(KELVNDR_SAMPLES) + "/MESSAGE.TXT");
}

struct Rewrite {
  std::string file;     // the rewritten message file
  std::string console;  // everything the run showed
};

// The rewrite of `bytes` on an ordinary disk, answered with Enter.
inline Rewrite rewriteOf(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), bytes);
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  return {readFile(dir.file("MSG.TXT")), run.output};
}

// The file that quote mode makes of `bytes`, answered with Enter.
inline std::string quotedForm(const std::string& bytes) {
  return rewriteOf(bytes).file;
}

// A stamp's guillemets, in code page 437 and in UTF-8.
struct Guillemets {
  std::string left, right;
};
inline const Guillemets cp437Guillemets = {"\xae\xae", "\xaf\xaf"};
inline const Guillemets utf8Guillemets = {"««", "»»"};

// The stamp lines appended, each after its empty line, with `end` as the
// line end; the names they carry, in order.
inline std::vector<std::string> stampedNames(const std::string& appended, const std::string& end,
                                             const Guillemets& marks = cp437Guillemets) {
  const std::regex stamp(end + " *" + marks.left +
                         " Written by (\\S*) on \\d\\d-\\d\\d-\\d{4} at "
                         "\\d\\d:\\d\\d:\\d\\d " +
                         marks.right + end);
  std::vector<std::string> names;
  std::size_t expectedAt = 0;
  for (auto m = std::sregex_iterator(appended.begin(), appended.end(), stamp);
       m != std::sregex_iterator(); ++m) {
    EXPECT_EQ(static_cast<std::size_t>(m->position()), expectedAt) << "not whole lines";
    expectedAt = static_cast<std::size_t>(m->position() + m->length());
    names.push_back((*m)[1]);
  }
  EXPECT_EQ(expectedAt, appended.size()) << "bytes after the last stamp";
  return names;
}

}  // namespace kelvndr::testing
