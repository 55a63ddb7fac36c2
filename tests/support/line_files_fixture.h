// The fixture of the line files tests: a scratch directory as the current
// one, the line files on the host's file system, and the reading,
// rewriting and appending the modes do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_access_for_tests.h"
#include "line_files.h"
#include "test_files.h"

namespace kelvndr::testing {

using Lines = std::vector<std::string>;

class LineFilesTest : public ::testing::Test {
 protected:
  ~LineFilesTest() override { files.abandonAllFiles(); }

  // Every line of a file, read the way quote mode reads it.
  Lines readAll(const std::string& name) {
    Lines lines;
    files.openForReading(name, 1);
    while (!files.atEnd(1)) lines.push_back(files.readLine(1));
    files.closeFile(1);
    return lines;
  }

  void rewrite(const std::string& name, const Lines& lines) {
    files.openForWriting(name, 2);
    for (const std::string& line : lines) files.writeLine(2, line);
    files.closeFile(2);
  }

  void append(const std::string& name, const std::string& bytes) {
    files.openForAppending(name, 1);
    files.writeText(1, bytes);
    files.closeFile(1);
  }

  testing::ScratchDir dir;
  LineFiles files{hostAccess()};
};

}  // namespace kelvndr::testing
