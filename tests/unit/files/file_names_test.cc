// File names through the line files: the checks, the lookup as typed and
// whatever the case, missing files and directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "line_files_fixture.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;
using testing::fileExists;
using testing::LineFilesTest;
using testing::Lines;
using testing::readFile;
using testing::writeFile;

struct NameCase {
  std::string name;
  int number;
};

TEST_F(LineFilesTest, BadNamesRaiseTheirNumbersInEveryMode) {
  const NameCase cases[] = {
      {"MSG*.TXT", 64},
      {"MSG?", 64},
      {"A\tB", 64},
      {"1:FOO", 64},
      {"A\x1f"
       "B",
       64},
      {"", 52},
      {"   ", 52},
      {"A:FOO", 68},
      {"c:\\MSG", 68},
      {"KYBD:", 68},
      {"lpt1:X", 68},
      {"PIPE:CMD", 68},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(errorRaisedBy([&] { files.openForReading(c.name, 1); }), c.number);
    EXPECT_EQ(errorRaisedBy([&] { files.openForWriting(c.name, 2); }), c.number);
    EXPECT_EQ(errorRaisedBy([&] { files.openForAppending(c.name, 3); }), c.number);
  }
  EXPECT_EQ(dir.entries(), Lines{});
}

// Characters that Linux names hold like any other: each one read, rewritten
// and appended to under its own name.
TEST_F(LineFilesTest, ShellAndPunctuationCharactersAreOrdinaryInNames) {
  const std::string names[] = {"A,B", "A;B",  "A=B", "[A]",      "A<B", "A>B",
                               "A|B", "A\"B", "AB:", "RE:LUNCH", "A+B"};
  for (const std::string& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    writeFile(name, "old\r\n");
    EXPECT_EQ(readAll(name), Lines{"old"});
    files.openForWriting(name, 2);
    files.writeLine(2, "new");
    files.closeFile(2);
    files.openForAppending(name, 3);
    files.writeLine(3, "more");
    files.closeFile(3);
    EXPECT_EQ(readFile(name), "new\r\nmore\r\n");
  }
  EXPECT_EQ(dir.entries().size(), std::size(names));
}

TEST_F(LineFilesTest, DotsThatNameDirectoriesAndTrailingBlanksAreAllowed) {
  mkdir("sub", 0755);
  writeFile("msg.txt", "here\r\n");
  // Dots anywhere, as this host has them; byte 32 is the first that may be
  // in a name.
  mkdir(".hidden", 0755);
  writeFile(".hidden/a.b.c", "dots\r\n");
  EXPECT_EQ(readAll(".HIDDEN/A.B.C"), Lines{"dots"});
  writeFile("...", "three\r\n");
  EXPECT_EQ(readAll("..."), Lines{"three"});
  writeFile("A B", "blank\r\n");
  EXPECT_EQ(readAll("A B"), Lines{"blank"});
  EXPECT_EQ(readAll("SUB\\..\\MSG.TXT"), Lines{"here"});
  EXPECT_EQ(readAll("./SUB/../MSG.TXT  "), Lines{"here"});
  EXPECT_EQ(readAll("MSG.TXT "), Lines{"here"});
  // . and .. pass the name rules; they are directories, which cannot be read.
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading(".", 1); }), 75);
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("..", 1); }), 75);
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("SUB\\", 1); }), 75);
}

TEST_F(LineFilesTest, MissingFilesAndDirectories) {
  writeFile("FILE", "x");
  mkdir("DIR", 0755);
  const NameCase reading[] = {{"NONE.TXT", 53}, {"NODIR\\MSG.TXT", 76}, {"FILE\\MSG.TXT", 76},
                              {"DIR", 75},      {"FILE/", 76},          {"NONE.TXT/", 53}};
  for (const NameCase& c : reading) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorRaisedBy([&] { files.openForReading(c.name, 1); }), c.number);
  }
  const NameCase creating[] = {{"NODIR\\MSG.TXT", 76}, {"FILE\\MSG.TXT", 76}, {"DIR", 75},
                               {"FILE/", 76},          {"NONE.TXT/", 76},     {"DIR/", 75}};
  for (const NameCase& c : creating) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorRaisedBy([&] { files.openForWriting(c.name, 2); }), c.number);
    EXPECT_EQ(errorRaisedBy([&] { files.openForAppending(c.name, 1); }), c.number);
  }
  EXPECT_EQ(dir.entries(), (Lines{"DIR", "FILE"}));
  EXPECT_EQ(dir.entries("DIR"), Lines{});
}

TEST_F(LineFilesTest, NamesAreFoundWhateverTheirCase) {
  mkdir("Sub", 0755);
  writeFile("Sub/msg.txt", "lower\r\n");
  EXPECT_EQ(readAll("SUB\\MSG.TXT"), Lines{"lower"});
  EXPECT_EQ(readAll("sub/Msg.Txt"), Lines{"lower"});

  // Quote mode rewrites the file it read, under the name it has.
  rewrite("SUB\\MSG.TXT", {"new"});
  EXPECT_EQ(dir.entries("Sub"), Lines{"msg.txt"});
  EXPECT_EQ(readFile("Sub/msg.txt"), "new\r\n");

  append("SUB/MSG.TXT", "more");
  EXPECT_EQ(dir.entries("Sub"), Lines{"msg.txt"});
  EXPECT_EQ(readFile("Sub/msg.txt"), "new\r\nmore");
}

TEST_F(LineFilesTest, AnExactMatchWinsElseTheNameThatSortsFirst) {
  writeFile("msg.txt", "lower\r\n");
  writeFile("mSG.TXT", "mixed\r\n");
  writeFile("Msg.txt", "capital\r\n");
  // No exact match: of the three, "Msg.txt" sorts first byte by byte.
  EXPECT_EQ(readAll("MSG.TXT"), Lines{"capital"});
  EXPECT_EQ(readAll("msg.txt"), Lines{"lower"});
  rewrite("MSG.TXT", {"quoted"});
  EXPECT_EQ(readFile("Msg.txt"), "quoted\r\n");
  EXPECT_EQ(readFile("msg.txt"), "lower\r\n");
  EXPECT_EQ(readFile("mSG.TXT"), "mixed\r\n");

  writeFile("MSG.TXT", "exact\r\n");
  EXPECT_EQ(readAll("MSG.TXT"), Lines{"exact"});
}

TEST_F(LineFilesTest, AFileThatAppendingCreatesTakesTheTypedSpelling) {
  mkdir("replies", 0755);
  files.openForAppending("REPLIES\\NEW.TXT", 1, "replies\\New.txt");
  files.writeText(1, "x");
  files.closeFile(1);
  EXPECT_EQ(dir.entries("replies"), Lines{"New.txt"});

  // A spelling that is not the same name is not used.
  files.openForAppending("OTHER.TXT", 1, "something else");
  files.closeFile(1);
  EXPECT_TRUE(fileExists("OTHER.TXT"));
}

}  // namespace
}  // namespace kelvndr
