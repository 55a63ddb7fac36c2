/*
 * Exercises numbered text files through the fixture's `files` object on real files, comparing
 * exact bytes, lines and error numbers. A typical test seeds a file with writeFile, opens it under
 * a number, reads or writes through that number and closes it, then checks the content with
 * readFile or the folder with dir.entries(). Calls expected to fail run inside errorRaisedBy,
 * which yields the raised number, or 0 when nothing was raised. A number stays taken until it is
 * closed or abandoned, so a test must release it before using it for another file.
 */
#include "line_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "line_files_fixture.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;
using testing::fileExists;
using testing::Lines;
using testing::readFile;
using testing::writeFile;

using testing::LineFilesTest;

struct ReadCase {
  const char* what;
  // A std::string with an explicit length where a case holds a NUL: built from the bare literal,
  // "A\0B\r\n" would stop after the "A" and the case would test nothing.
  std::string bytes;
  Lines lines;
};

TEST_F(LineFilesTest, ReadsLinesByTheLineEndRules) {
  const std::string s300(300, 'x');
  // With 511 characters before it, the CR is byte 512 and whatever follows is byte 513, so a pair
  // that must be judged together is split at a multiple of 512.
  const std::string s511(511, 'y');
  // Which rules apply depends on a count over the data. "A\nB\nC\r" has two lone LFs against one
  // CR, so it is an LF file and the last line keeps its CR as "C\r"; "A\nB\r" has one of each, so
  // the CR still ends the line "B".
  const ReadCase cases[] = {
      {"empty file", "", {}},
      {"only the end-of-file byte", "\x1a", {}},
      {"two lines", "A\r\nB\r\n", {"A", "B"}},
      {"last line without line end", "A\r\nB", {"A", "B"}},
      {"empty second line", "A\r\n\r\n", {"A", ""}},
      {"lone CR ends a line", "A\rB\r\n", {"A", "B"}},
      {"CR at the very end", "A\r", {"A"}},
      {"an LF ends a line where a CR ends lines", "A\nB\r\n", {"A", "B"}},
      {"LF CR is one line end", "A\n\rB\r\n", {"A", "B"}},
      {"only one CR after LF is taken in", "A\n\r\rB\r\n", {"A", "", "B"}},
      {"LF LF is two line ends", "\n\n\nA\r\nB\r\nC\r\n", {"", "", "", "A", "B", "C"}},
      {"EOF in the middle",
       std::string("A\x1a"
                   "B\r\n"),
       {"A"}},
      {"EOF after the line end", "A\r\n\x1a", {"A"}},
      {"NUL dropped", std::string("A\0B\r\n", 5), {"AB"}},
      {"NUL between LF and CR parts them", std::string("A\n\0\rB\r\n", 7), {"A", "", "B"}},
      {"CR followed by EOF",
       "A\r\x1a"
       "B",
       {"A"}},
      {"a 300-character line", s300 + "\r\n", {s300}},
      {"blanks and tabs kept", " \tA, \"B\" \t \r\n", {" \tA, \"B\" \t "}},
      {"high bytes kept", "\xb3\xff\x80\r\n", {"\xb3\xff\x80"}},
      {"CR LF as the 512th and 513th bytes", s511 + "\r\nZ", {s511, "Z"}},
      {"CR as the 512th byte, no LF follows", s511 + "\rZ\r\n", {s511, "Z"}},
      {"EOF mark as the 513th byte", s511 + "\r\x1a" + "Q\r\n", {s511}},
      // A file whose data holds an LF and no CR: an LF ends a line.
      {"LF file", "A\nB\n", {"A", "B"}},
      {"LF file, last line without line end", "A\n\nB", {"A", "", "B"}},
      {"LF file keeps NUL and EOF rules",
       std::string("A\0B\nC\x1a"
                   "D\r\n",
                   9),
       {"AB", "C"}},
      // More lone LFs than CRs: an LF file, whose stray CRs are characters.
      {"LF file: a CR not before an LF is a character", "A\nB\nC\r", {"A", "B", "C\r"}},
      {"LF file: a stray CR inside a line", "A\rB\nC\n", {"A\rB", "C"}},
      {"LF file: a CR right before an LF ends the line with it", "A\r\nB\nC\n", {"A", "B", "C"}},
      {"LF file: of two CRs before an LF the first is a character",
       "A\r\r\nB\nC\nD\n",
       {"A\r", "B", "C", "D"}},
      {"LF file: a CR LF line that is empty", "\r\nB\nC\n", {"", "B", "C"}},
      {"as many CRs as lone LFs keep the CR rules", "A\nB\r", {"A", "B"}},
      {"CR LF lines with a lone LF keep the CR rules", "A\r\nB\nC\r\n", {"A", "B", "C"}},
      {"an LF only after the end-of-file byte", "A\x1a\n", {"A"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("MSG.TXT", c.bytes);
    EXPECT_EQ(readAll("MSG.TXT"), c.lines);
  }
}

TEST_F(LineFilesTest, AtEndTakesNoByteAndNothingPastTheEndIsRead) {
  writeFile("MSG.TXT", "AB\r\nC");
  files.openForReading("MSG.TXT", 1);
  // Asked twice on purpose: if the check consumed a byte, the first line would no longer come back
  // as "AB".
  EXPECT_FALSE(files.atEnd(1));
  EXPECT_FALSE(files.atEnd(1));
  EXPECT_EQ(files.readLine(1), "AB");
  EXPECT_EQ(files.readLine(1), "C");
  EXPECT_TRUE(files.atEnd(1));
  // The unterminated "C" counted as a full line; only the read after it raises 62.
  EXPECT_EQ(errorRaisedBy([&] { files.readLine(1); }), 62);
  files.closeFile(1);
}

TEST_F(LineFilesTest, LinesUpToTheLimitAreReadWholeLongerOnesRaise5) {
  const std::string longest(32766, 'L');
  writeFile("MSG.TXT", longest + "\r\nnext\r\n");
  // The short second line shows that reading carries on at the right place after a line of the
  // greatest length.
  EXPECT_EQ(readAll("MSG.TXT"), (Lines{longest, "next"}));

  // One character more, 32767 in all, is over the limit and raises 5 instead of being cut or
  // split.
  writeFile("MSG.TXT", longest + "L\r\n");
  files.openForReading("MSG.TXT", 1);
  EXPECT_EQ(errorRaisedBy([&] { files.readLine(1); }), 5);
  files.closeFile(1);
}

TEST_F(LineFilesTest, ManyLinesAcrossBufferBoundariesComeBackExactly) {
  // Random line lengths up to 700, so line ends fall at every kind of offset.
  Lines lines;
  std::string bytes;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    // Unsigned arithmetic wraps, and the fixed seed gives the same lengths in every run. The
    // length comes from the upper 16 bits, as the low bits of such a generator repeat quickly. The
    // first round gives 54236, and 54236 % 700 is a line of 336 characters.
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = (seed >> 16) % 700;
    std::string line;
    // Characters run from 32 to 231, so no line holds a NUL, LF, CR or 0x1a, which would be
    // dropped or end the line and break the comparison.
    for (std::size_t k = 0; k < length; ++k) line += static_cast<char>(32 + (k * 7 + i) % 200);
    lines.push_back(line);
    bytes += line;
    bytes += "\r\n";
  }
  writeFile("BIG.TXT", bytes);
  EXPECT_EQ(readAll("BIG.TXT"), lines);
}

TEST_F(LineFilesTest, LinesWrittenBackLoseTheEndOfFileByte) {
  writeFile("MSG.TXT", "first\r\nA\x1a");
  rewrite("MSG.TXT", readAll("MSG.TXT"));
  // The last line had no line end of its own; written back as a line it gains CR LF.
  EXPECT_EQ(readFile("MSG.TXT"), "first\r\nA\r\n");
}

TEST_F(LineFilesTest, WritingReplacesTheWholeContent) {
  writeFile("MSG.TXT", std::string(1000, 'o'));
  rewrite("MSG.TXT", {"0123456789"});
  EXPECT_EQ(readFile("MSG.TXT"), "0123456789\r\n");

  // Opening and closing with no write between them is enough to empty the file.
  files.openForWriting("MSG.TXT", 2);
  files.closeFile(2);
  EXPECT_EQ(readFile("MSG.TXT"), "");

  // All 256 byte values, NUL, CR, LF and 0x1a among them: text is written without any translation,
  // unlike on reading.
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  files.openForWriting("MSG.TXT", 2);
  // writeText adds no line end, so "AB" and "CD" join into one line, and the empty writeLine adds
  // a bare CR LF.
  files.writeText(2, every);
  files.writeText(2, "AB");
  files.writeLine(2, "CD");
  files.writeLine(2, "");
  files.writeText(2, std::string(1500, 'z'));  // a long run after the short writes
  files.closeFile(2);
  EXPECT_EQ(readFile("MSG.TXT"), every + "ABCD\r\n\r\n" + std::string(1500, 'z'));
  // No helper file may remain in the folder once the writes are closed.
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
}

TEST_F(LineFilesTest, WritingCreatesAMissingFile) {
  rewrite("NEW.TXT", {"one"});
  EXPECT_EQ(readFile("NEW.TXT"), "one\r\n");
  struct stat st {};
  ASSERT_EQ(stat("NEW.TXT", &st), 0);
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the new file must have mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(LineFilesTest, TheOldFileStaysUntilTheNewOneIsClosed) {
  writeFile("MSG.TXT", "old\r\n");
  files.openForWriting("MSG.TXT", 2);
  files.writeText(2, std::string(2000, 'n'));
  // The file is read by name while number 2 is still open, so this sees what any other reader
  // would see before the close.
  EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
  files.closeFile(2);
  EXPECT_EQ(readFile("MSG.TXT"), std::string(2000, 'n'));
}

// `after` is the whole file, because appending writes over what stands at the write position and
// leaves alone anything beyond the written text.
struct AppendCase {
  const char* what;
  std::string before;
  std::string written;
  std::string after;
};

TEST_F(LineFilesTest, AppendingStartsAtTheWritePosition) {
  // Writing starts at the first 0x1a within the last 128 bytes, or at the end if there is none.
  // After these 200 characters come 0x1a, "q" and 0x1a: "XY" covers the first two and the last
  // 0x1a stays.
  const std::string text200(200, 't');
  const std::string eofAt100 = std::string(100, 'a') + '\x1a' + std::string(199, 'b');
  const std::string tail100(100, '\x1a');
  // 20 characters written over the run of 100 leave 80 of its bytes in place; the file is not cut
  // after the new text.
  const std::string eofRun = std::string(900, 'c') + tail100;
  // Both files are 200 bytes long and pin the edge of the search. Here the mark is at offset 72,
  // which is 200 - 128, and is found; in the next one it is at offset 71 and is missed, so the
  // text goes to the very end.
  const std::string found =
      std::string(72, 'd') + '\x1a' + std::string(127, 'e');  // 128 from the end
  const std::string notFound =
      std::string(71, 'd') + '\x1a' + std::string(128, 'e');  // 129 from the end
  const AppendCase cases[] = {
      {"empty file", "", "XY", "XY"},
      {"EOF after the last line end", "A\r\n\x1a", "XY\r\n", "A\r\nXY\r\n"},
      {"last line without line end", "A", "XY", "AXY"},
      {"first EOF of several in the last 128 bytes",
       text200 + "\x1a"
                 "q\x1a",
       "XY", text200 + "XY\x1a"},
      {"EOF 200 bytes before the end is not found", eofAt100, "XY", eofAt100 + "XY"},
      {"EOF run longer than the text", eofRun, std::string(20, 'N'),
       std::string(900, 'c') + std::string(20, 'N') + std::string(80, '\x1a')},
      {"EOF exactly 128 bytes before the end", found, "XY",
       std::string(72, 'd') + "XY" + std::string(126, 'e')},
      {"EOF 129 bytes before the end", notFound, "XY", notFound + "XY"},
      {"more than a buffer over an EOF", "A\x1a", std::string(1300, 'm'),
       "A" + std::string(1300, 'm')},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("FILE.TXT", c.before);
    append("FILE.TXT", c.written);
    EXPECT_EQ(readFile("FILE.TXT"), c.after);
  }
}

TEST_F(LineFilesTest, AppendingCreatesAMissingFileWithTheBytesWritten) {
  files.openForAppending("REPLY.TXT", 1);
  files.writeLine(1, "");
  files.writeLine(1, "stamp");
  files.closeFile(1);
  EXPECT_EQ(readFile("REPLY.TXT"), "\r\nstamp\r\n");
}

TEST_F(LineFilesTest, FileNumbersOutOfRangeOrNotOpen) {
  writeFile("MSG.TXT", "A\r\n");
  // The values just outside the range 1 to 255, and a negative one. Every use raises 52 except
  // closing, which passes silently.
  for (int n : {0, 256, -1}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(errorRaisedBy([&] { files.openForReading("MSG.TXT", n); }), 52);
    EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("MSG.TXT", n); }), 52);
    EXPECT_EQ(errorRaisedBy([&] { files.openForAppending("MSG.TXT", n); }), 52);
    EXPECT_EQ(errorRaisedBy([&] { files.atEnd(n); }), 52);
    EXPECT_EQ(errorRaisedBy([&] { files.readLine(n); }), 52);
    EXPECT_EQ(errorRaisedBy([&] { files.writeText(n, "x"); }), 52);
    EXPECT_EQ(errorRaisedBy([&] { files.closeFile(n); }), 0);
  }
  // 9 is within the range but was never opened, and gets the same answers as a number out of
  // range.
  EXPECT_EQ(errorRaisedBy([&] { files.atEnd(9); }), 52);
  EXPECT_EQ(errorRaisedBy([&] { files.readLine(9); }), 52);
  EXPECT_EQ(errorRaisedBy([&] { files.writeLine(9, "x"); }), 52);
  EXPECT_EQ(errorRaisedBy([&] { files.closeFile(9); }), 0);
  EXPECT_EQ(errorRaisedBy([&] { files.closeAllFiles(); }), 0);

  files.openForReading("MSG.TXT", 255);
  EXPECT_EQ(files.readLine(255), "A");
  files.closeFile(255);
}

TEST_F(LineFilesTest, AlreadyOpenAndWrongMode) {
  writeFile("MSG.TXT", "A\r\n");
  writeFile("OTHER.TXT", "B\r\n");
  files.openForReading("MSG.TXT", 1);
  // Number 1 is taken, so it is refused with 55 even for a different file.
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("OTHER.TXT", 1); }), 55);
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("OTHER.TXT", 1); }), 55);
  // The same file under another number: reading may, writing may not.
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("msg.txt", 3); }), 0);
  // The file is still being read under numbers 1 and 3. The refused opens leave number 2 free,
  // which the later open of OTHER.TXT relies on.
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("MSG.TXT", 2); }), 55);
  EXPECT_EQ(errorRaisedBy([&] { files.openForAppending("MSG.TXT", 2); }), 55);
  EXPECT_EQ(errorRaisedBy([&] { files.writeText(1, "x"); }), 54);
  EXPECT_EQ(errorRaisedBy([&] { files.writeLine(1, "x"); }), 54);

  files.openForWriting("OTHER.TXT", 2);
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("OTHER.TXT", 4); }), 55);
  // The two reading calls differ on a file open for output: atEnd raises 54 for the wrong mode,
  // readLine raises 62 as if past the end. Appending behaves the same below.
  EXPECT_EQ(errorRaisedBy([&] { files.atEnd(2); }), 54);
  EXPECT_EQ(errorRaisedBy([&] { files.readLine(2); }), 62);

  files.openForAppending("NEW.TXT", 5);
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("NEW.TXT", 6); }), 55);
  EXPECT_EQ(errorRaisedBy([&] { files.atEnd(5); }), 54);
  EXPECT_EQ(errorRaisedBy([&] { files.readLine(5); }), 62);
  files.closeAllFiles();
  // Nothing was written under number 2, yet the old "B" line is gone, as opening for writing
  // replaces the content.
  EXPECT_EQ(readFile("OTHER.TXT"), "");
  EXPECT_EQ(readFile("NEW.TXT"), "");

  // Closed numbers are free again.
  files.openForReading("OTHER.TXT", 2);
  files.closeFile(2);
}

// A rewrite writes from where they stand only bytes that stand in the bytes
// it read; bytes from anywhere else, or a file that is no rewrite, are
// refused with 54.
TEST_F(LineFilesTest, ARewriteWritesSnapshotBytesOnlyFromTheBytesRead) {
  writeFile("MSG.TXT", "one\r\ntwo\r\n");
  files.openForReading("MSG.TXT", 1);
  FileSnapshot snapshot = files.closeReading(1);
  // Taken before the snapshot is moved away. The test relies on the bytes staying at the same
  // address while the rewrite is open.
  const std::string_view read = snapshot.bytes->view();
  // Equal in value to the first five bytes read but stored elsewhere, so the refusal must go by
  // address and not by content.
  const std::string elsewhere = "one\r\n";

  files.openForRewriting(std::move(snapshot), 2);
  EXPECT_EQ(errorRaisedBy([&] { files.writeFromSnapshot(2, elsewhere); }), 54);
  // Pieces may be taken in any order and mixed with ordinary writes: offset 5 onwards is
  // "two\r\n", the first five bytes are "one\r\n". The refusal before it left number 2 usable.
  files.writeFromSnapshot(2, read.substr(5));
  files.writeFromSnapshot(2, read.substr(0, 5));
  files.writeLine(2, "three");
  files.closeFile(2);
  EXPECT_EQ(readFile("MSG.TXT"), "two\r\none\r\nthree\r\n");

  files.openForWriting("NEW.TXT", 3);
  EXPECT_EQ(errorRaisedBy([&] { files.writeFromSnapshot(3, read); }), 54);
  files.closeFile(3);
  EXPECT_EQ(readFile("NEW.TXT"), "");
}

TEST_F(LineFilesTest, AbandoningLeavesEveryFileAsItWas) {
  writeFile("MSG.TXT", "message\r\n");
  // Appending starts at offset 50, over the 0x1a, and would grow the file to 3050 bytes.
  // Abandoning must therefore restore that byte as well as the old length of 51.
  const std::string stamped = std::string(50, 's') + "\x1a";
  writeFile("STAMP.TXT", stamped);
  files.openForReading("MSG.TXT", 1);
  EXPECT_EQ(files.readLine(1), "message");
  files.openForWriting("COPY.TXT", 2);
  files.writeText(2, std::string(3000, 'w'));
  files.openForAppending("STAMP.TXT", 3);
  files.writeText(3, std::string(3000, 'a'));  // much of it already in the file
  files.openForAppending("CREATED.TXT", 4);
  files.writeText(4, std::string(3000, 'c'));
  writeFile("OLD.TXT", "old");
  files.openForWriting("OLD.TXT", 5);
  files.writeText(5, std::string(3000, 'o'));

  files.abandonAllFiles();
  // COPY.TXT and CREATED.TXT did not exist before, so neither may be left behind.
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "OLD.TXT", "STAMP.TXT"}));
  EXPECT_EQ(readFile("STAMP.TXT"), stamped);
  EXPECT_EQ(readFile("OLD.TXT"), "old");
  // Abandoning also frees the numbers: each now answers as one that is not open.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(errorRaisedBy([&] { files.atEnd(n); }), 52);
}

TEST_F(LineFilesTest, ClosingAllFilesFinishesEveryOne) {
  writeFile("STAMP.TXT", "A");
  files.openForWriting("COPY.TXT", 2);
  files.writeLine(2, "copy");
  // "A" has neither a line end nor an end-of-file byte, so the appended "B" continues its line.
  files.openForAppending("STAMP.TXT", 1);
  files.writeLine(1, "B");
  files.closeAllFiles();
  EXPECT_EQ(readFile("COPY.TXT"), "copy\r\n");
  EXPECT_EQ(readFile("STAMP.TXT"), "AB\r\n");
  EXPECT_EQ(dir.entries(), (Lines{"COPY.TXT", "STAMP.TXT"}));
}

}  // namespace
}  // namespace kelvndr
namespace kelvndr {
namespace {

// A sparse file of 200 MiB: the data must end within the first 128 MiB.
TEST_F(LineFilesTest, AFileTooLargeToReadWholeIsReadAsFarAsItsData) {
  writeFile("BIG.TXT", "first\r\nsecond\r\n\x1a");
  // Growing the file this way fills it with NULs after the 0x1a, which is its 16th byte, so the
  // data ends long before the limit.
  ASSERT_EQ(truncate("BIG.TXT", 200L << 20), 0);
  files.openForReading("BIG.TXT", 1);
  // The size is that of the whole file, not of the part that was read.
  EXPECT_EQ(files.snapshotOf(1).size, 200L << 20);
  EXPECT_EQ(files.readLine(1), "first");
  EXPECT_EQ(files.readLine(1), "second");
  EXPECT_TRUE(files.atEnd(1));
  FileSnapshot snapshot = files.closeReading(1);
  EXPECT_EQ(snapshot.size, 200L << 20);
  files.openForRewriting(std::move(snapshot), 2);
  files.writeLine(2, "quoted");
  files.closeFile(2);
  // All 200 MiB give way to the 8 bytes written, with no remainder of the old length.
  EXPECT_EQ(readFile("BIG.TXT"), "quoted\r\n");

  // Data past the limit: more than the line store could ever hold.
  writeFile("BIG.TXT", "first\r\n");
  // Without a 0x1a the NULs count as data that goes on past the limit.
  ASSERT_EQ(truncate("BIG.TXT", 200L << 20), 0);
  files.openForReading("BIG.TXT", 1);
  // The open itself succeeds; error 14 comes from the first call that needs the data.
  EXPECT_EQ(errorRaisedBy([&] { files.atEnd(1); }), 14);
  files.closeFile(1);
}

}  // namespace
}  // namespace kelvndr
