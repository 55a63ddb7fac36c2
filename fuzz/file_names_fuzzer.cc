// Arbitrary names through a FileReading, in a directory that holds no
// file: nothing can be opened, so every name must give one of the error
// numbers that a name or its resolution can give, and create nothing.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>

#include "fuzz_support.h"
#include "raises.h"

using kelvndr::Text;

namespace {

// The scratch directory lies this deep in empty directories, so that a name
// that climbs with .. stays inside them.
constexpr int depth = 6;

int entriesIn(const char* path) {
  int count = 0;
  if (DIR* dir = opendir(path)) {
    while (dirent* entry = readdir(dir)) {
      const Text name = entry->d_name;
      count += name != "." && name != "..";
    }
    closedir(dir);
  }
  return count;
}

// True when the name stays within the nested directories: it is not
// absolute and never climbs above the outermost one. Names that leave would
// reach the real file system, its devices included.
bool staysInside(const Text& given) {
  std::size_t n = given.size();
  while (n > 0 && given[n - 1] == ' ') --n;
  const Text name = given.substr(0, n);
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
  int level = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
    const Text part = name.substr(start, i - start);
    if (part == "..") {
      if (--level < -depth) return false;
    } else if (!part.empty() && part != ".") {
      ++level;
    }
    start = i + 1;
  }
  return true;
}

bool documented(int number) {
  switch (number) {
    case 52:  // an empty name
    case 53:  // no such file
    case 64:  // a bad character, a wildcard, a misplaced dot, too long
    case 68:  // a device name or a drive letter
    case 75:  // a directory
    case 76:  // a directory in the path that does not exist
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvndr::fuzzing::enterScratchDirectory("names");
  for (int level = 0; level < depth; ++level) {
    if (mkdir("D", 0755) != 0 || chdir("D") != 0) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text name(reinterpret_cast<const char*>(data), size);
  if (!staysInside(name)) return -1;  // not added to the corpus
  const int number = kelvndr::testing::errorRaisedBy([&] { kelvndr::fuzzing::snapshotOf(name); });
  FUZZ_CHECK(number != 0);  // there is no file to open
  FUZZ_CHECK(documented(number));
  const int again =
      kelvndr::testing::errorRaisedBy([] { kelvndr::fuzzing::snapshotOf("NO.SUCH"); });
  FUZZ_CHECK(again == 53);
  FUZZ_CHECK(entriesIn(".") == 0);
  return 0;
}
