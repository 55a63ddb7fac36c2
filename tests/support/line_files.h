// Line files, for the tests: the file layer's objects under numbers, so
// that a test can hold several files open at once and read and write them
// line by line.
//
// A file is opened by name under a file number (1 to 255) for reading,
// writing or appending; lines are read as the capture reader reads them
// (readers/capture/capture_reader.h: the rules of text/line_splitting.h) and
// written with the file's line ends (CR LF, or LF for an LF file). Every
// failure raises the error number of its kind (file_errors.h); names are
// found as file_names.h tells. Each open file is one of the file layer's
// objects: a FileReading (file_reading.h), a Replacement (replacement.h) or
// an Append (append.h); their headers say how each keeps a file whole.
//
// Calling sequence: open a number; read lines from it, or write lines to it;
// then commit a file written or appended to (closeFile commits too), or
// close a file read. A failed write or commit has already rolled its file
// back, and its number is free again. abandonAllFiles rolls back every file
// still open.
//
// The same file is never changed under two numbers: no number may open for
// writing or appending a name that another is writing to, nor a file that
// another has open (55).
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "base/vocabulary.h"
#include "files/file_access.h"
#include "files/file_errors.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "files/file_snapshot.h"
#include "text/byte_order_marks.h"
#include "text/utf8_text.h"

namespace kelvndr {

class Replacement;

class LineFiles {
 public:
  explicit LineFiles(const FileAccess& access);
  // Rolls back whatever is still open.
  ~LineFiles();
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  // `typed` is the name as the user typed it: it is looked up first, and a
  // file that is created takes its spelling. By default the name itself.
  void openForReading(const Text& name, int fileNumber);
  void openForReading(const Text& name, int fileNumber, const Text& typed);
  void openForReading(const GivenName& name, int fileNumber);
  void openForWriting(const Text& name, int fileNumber);
  void openForAppending(const Text& name, int fileNumber);
  void openForAppending(const Text& name, int fileNumber, const Text& typed);
  void openForAppending(const GivenName& name, int fileNumber);

  // Whether `typed` names an existing entry exactly (file_names.h).
  bool existsExactly(const Text& typed);

  // Rewrites the file that `snapshot` was taken of, once it holds the lock
  // on it, and only while the file is still exactly that state: 70
  // otherwise, with nothing changed. Lines are written with the snapshot's
  // line ends. The rewrite holds the snapshot until it is done.
  void openForRewriting(FileSnapshot snapshot, int fileNumber);

  // The encoding of the data in a file open for appending, as it was before
  // the append (text/utf8_text.h); a new or empty file is code page 437.
  Encoding encodingOfAppended(int fileNumber);
  // The byte order mark that a file open for appending began with.
  ByteOrderMark byteOrderMarkOfAppended(int fileNumber);

  bool atEnd(int fileNumber);
  // The next line: a view that stays good as long as the file's bytes do
  // (snapshotOf keeps them), or, for a line that held a NUL, until the next
  // read. readLine gives a copy.
  std::string_view readLineView(int fileNumber);
  Text readLine(int fileNumber);
  // The state of a file open for reading, once its data has been looked at;
  // good while the number is open.
  const FileSnapshot& snapshotOf(int fileNumber);
  // Closes a file open for reading and hands on its state: the lines read
  // from it stay good as long as the snapshot's bytes do.
  FileSnapshot closeReading(int fileNumber);

  void writeText(int fileNumber, std::string_view t);
  void writeLine(int fileNumber, std::string_view t);

  // For a rewrite: bytes that stand in the snapshot's bytes just as they
  // are to be written (whole lines with the line ends the file needs) go
  // out from where they stand; bytes that follow the last ones given so
  // join them. 54 for bytes from elsewhere or a file that is no rewrite.
  void writeFromSnapshot(int fileNumber, std::string_view bytes);

  // Finishes a file written or appended to: it is in place, synced, and its
  // number is free. 52 when the number is not open, 54 for a file read.
  void commit(int fileNumber);
  // Commits a file written or appended to, lets go of a file read; a number
  // not open is left as it is.
  void closeFile(int fileNumber);
  void closeAllFiles();

  // Every file still open is closed without finishing what was under way,
  // so a file being rewritten or appended to is left exactly as it was
  // before the run.
  void abandonAllFiles();

 private:
  struct Entry;
  // The slot of a number that is free (52 out of range, 55 open).
  std::unique_ptr<Entry>& freeSlot(int fileNumber);
  Entry& openEntry(int fileNumber);
  Entry& writableEntry(int fileNumber);
  Replacement& rewriteOf(int fileNumber);
  void checkNameNotBeingWritten(const Text& path);
  void checkFileNotOpen(const host::FileStatus& status);
  FileCheck notOpenElsewhere();
  // The slots of numbers 1 to highestOpened_.
  std::span<std::unique_ptr<Entry>> openedSlots() {
    return std::span(entries_).subspan(1, static_cast<std::size_t>(highestOpened_));
  }

  static constexpr int maxFileNumber = 255;

  FileAccess access_;
  std::array<std::unique_ptr<Entry>, maxFileNumber + 1> entries_;
  // No number above this one has been opened: the walks over the open
  // files stop there.
  int highestOpened_ = 0;
};

}  // namespace kelvndr
