// Arbitrary journals of a rewrite in place against arbitrary file bytes,
// as the next run judges them: no input may crash or cost more than linear
// time, and a file to be put back gets old bytes from within the journal,
// no more than its old length. The journal's own hash is made again for
// most inputs, so that the checks past it are reached.
//
// Input: one byte that says whether to mend the hash, two bytes of the
// journal's length, the journal, then the file's bytes.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/rewrite_journal.h"
#include "fuzz_support.h"

namespace {

using kelvndr::journalHash;

std::uint64_t numberAt(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

void putNumber(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The journal's own hash made again over its parts, as its header lays
// them out, where the lengths it gives fit.
void mendHash(std::string& journal) {
  if (journal.size() < 88) return;
  const std::uint64_t pathLength = numberAt(journal, 72);
  const std::uint64_t kept = std::min(numberAt(journal, 56), numberAt(journal, 64));
  const std::uint64_t room = journal.size() - 88;
  if (pathLength > room || kept > room - pathLength) return;
  const std::string_view all(journal);
  const std::size_t headEnd = 80 + static_cast<std::size_t>(pathLength);
  const std::size_t hashesAt = headEnd + static_cast<std::size_t>(kept);
  std::string parts;
  putNumber(parts, journalHash(all.substr(0, headEnd)));
  putNumber(parts, journalHash(all.substr(headEnd, static_cast<std::size_t>(kept))));
  putNumber(parts, journalHash(all.substr(hashesAt, journal.size() - 8 - hashesAt)));
  const std::uint64_t h = journalHash(parts);
  for (int i = 0; i < 8; ++i) {
    journal[journal.size() - 8 + static_cast<std::size_t>(i)] =
        static_cast<char>((h >> (8 * i)) & 0xff);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool mend = (data[0] & 1) == 0;
  const std::size_t length = std::min<std::size_t>(data[1] | (std::size_t{data[2]} << 8), size - 3);
  std::string journal(input.substr(3, length));
  const std::string_view file = input.substr(3 + length);
  if (mend) mendHash(journal);
  kelvndr::host::FileIdentity identity;
  if (journal.size() >= 56) {
    identity.fileSystem = numberAt(journal, 24);
    identity.inode = static_cast<kelvndr::host::InodeNumber>(numberAt(journal, 32));
    identity.birthSeconds = static_cast<long long>(numberAt(journal, 40));
    identity.birthNanoseconds = static_cast<long>(numberAt(journal, 48) & 0xffffffff);
    identity.hasBirth = (numberAt(journal, 48) >> 32) == 1;
  }
  const kelvndr::JournalJudgement judged = kelvndr::judgeJournal(journal, identity, file);
  if (judged.kind == kelvndr::JournalJudgement::asBefore) {
    const std::less_equal<const char*> atMost;
    const bool within =
        atMost(journal.data(), judged.oldBytes.data()) &&
        atMost(judged.oldBytes.data() + judged.oldBytes.size(), journal.data() + journal.size());
    if (!within) kelvndr::fuzzing::fail("old bytes from outside the journal", __LINE__);
    if (judged.oldBytes.size() > judged.oldLength) {
      kelvndr::fuzzing::fail("more old bytes than the old length", __LINE__);
    }
  }
  return 0;
}
