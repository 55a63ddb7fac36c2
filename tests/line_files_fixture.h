// The fixture of the line files tests: a scratch directory as the current
// one, and the reading, rewriting and appending the modes do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/line_files.h"
#include "test_files.h"

namespace kelvndr::testing {

using Lines = std::vector<std::string>;

class LineFilesTest : public ::testing::Test {
 protected:
  ~LineFilesTest() override { abandonAllFiles(); }

  // Every line of a file, read the way quote mode reads it.
  static Lines readAll(const std::string& name) {
    Lines lines;
    openForReading(name, 1);
    while (!atEnd(1)) lines.push_back(readLine(1));
    closeFile(1);
    return lines;
  }

  static void rewrite(const std::string& name, const Lines& lines) {
    openForWriting(name, 2);
    for (const std::string& line : lines) writeLine(2, line);
    closeFile(2);
  }

  static void append(const std::string& name, const std::string& bytes) {
    openForAppending(name, 1);
    writeText(1, bytes);
    closeFile(1);
  }

  testing::ScratchDir dir;
};

}  // namespace kelvndr::testing
