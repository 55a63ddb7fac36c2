// Quote mode's reading and its copy into the quote box, from arbitrary file
// bytes: the lines go into the line store as quote mode reads them, the
// header fields are taken, and every step of the copy must follow the copy
// step (one line written, an empty slot skipped first), stay within the
// lines read and the bound of running past the last line, and the number
// of steps must be that of the two passes.

#include <utf8proc.h>

#include <cstdint>

#include "app/error_trap.h"
#include "base/text.h"
#include "copy_steps.h"
#include "fuzz_support.h"
#include "readers/capture/capture_header.h"
#include "readers/capture/capture_lines.h"
#include "readers/capture/capture_reader.h"
#include "readers/capture/line_store.h"
#include "text/utf8_text.h"

using kelvndr::Text;

namespace {

constexpr int firstMessageLine = 8;

void checkField(const Text& field) {
  FUZZ_CHECK(field.size() <= 29);
  FUZZ_CHECK(field.empty() || field.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvndr::fuzzing::enterScratchDirectory("layout");
  kelvndr::fuzzing::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvndr::fuzzing::writeBytes("MSG.TXT", data, size);
  // The store's lines are views into the snapshot's bytes: it is kept.
  const kelvndr::FileSnapshot snapshot = kelvndr::fuzzing::snapshotOf("MSG.TXT");
  const kelvndr::CaptureData capture = kelvndr::captureDataOf(snapshot.bytes->view());
  kelvndr::CaptureLines boxLines(snapshot.bytes, capture.lineEnds);
  kelvndr::LineStore& store = boxLines.store();
  try {
    kelvndr::readCaptureLines(capture, store);
  } catch (const kelvndr::ProgramError& e) {
    // An over-long line is all that can fail.
    FUZZ_CHECK(e.number == kelvndr::ErrorNumber::illegalFunctionCall);
    return 0;
  }
  const int n = store.count();
  FUZZ_CHECK(store.at(n + 1).empty());

  const kelvndr::MessageFields fields = kelvndr::headerFields(store);
  checkField(fields.date);
  checkField(fields.author);
  checkField(fields.subject);
  for (const char c : fields.subject) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));

  // The file's data, what its encoding is judged by.
  const std::string_view all =
      kelvndr::dataOf(std::string_view(reinterpret_cast<const char*>(data), size));

  // The check of a file's encoding agrees with utf8proc's decoding, whole
  // and cut in two pieces anywhere.
  {
    bool wellFormed = true;
    bool aboveAscii = false;
    for (std::size_t at = 0; at < all.size() && wellFormed;) {
      utf8proc_int32_t c = 0;
      const utf8proc_ssize_t length =
          utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(all.data()) + at,
                           static_cast<utf8proc_ssize_t>(all.size() - at), &c);
      wellFormed = length > 0;
      aboveAscii = aboveAscii || c > 127;
      at += length > 0 ? static_cast<std::size_t>(length) : 1;
    }
    const kelvndr::Encoding expected =
        wellFormed && aboveAscii ? kelvndr::Encoding::utf8 : kelvndr::Encoding::cp437;
    FUZZ_CHECK(kelvndr::encodingOf(all) == expected);
    kelvndr::EncodingCheck pieces;
    const std::size_t cut = all.empty() ? 0 : data[0] % (all.size() + 1);
    pieces.add(all.substr(0, cut));
    pieces.add(all.substr(cut));
    FUZZ_CHECK(pieces.encoding() == expected);
  }

  // Read as a UTF-8 file, the fields take at most 29 columns and stay
  // well-formed, so that the rewritten file stays UTF-8.
  if (kelvndr::encodingOf(all) == kelvndr::Encoding::utf8) {
    const kelvndr::MessageFields utf8Fields = kelvndr::headerFields(store, kelvndr::Encoding::utf8);
    for (const Text* field : {&utf8Fields.date, &utf8Fields.author}) {
      FUZZ_CHECK(kelvndr::textColumns(*field) <= 29);
      FUZZ_CHECK(field->empty() ||
                 kelvndr::encodingOf(*field + "\xc3\xa9") == kelvndr::Encoding::utf8);
    }
    FUZZ_CHECK(kelvndr::encodingOf(utf8Fields.subject + "\xc3\xa9") == kelvndr::Encoding::utf8);
  }

  const std::vector<int> steps = kelvndr::testing::copySteps(store);

  // The box's lines as the writer walks them, a few at a time: a step for
  // each copy step, writing its slot's line where it stands with the line
  // end the file is written with, or else the line alone.
  {
    const std::string_view lineEnd = kelvndr::lineEndBytes(capture.lineEnds);
    kelvndr::BoxStep walked[5];
    std::size_t k = 0;
    for (std::size_t count = boxLines.next(walked); count > 0; count = boxLines.next(walked)) {
      for (std::size_t i = 0; i < count; ++i, ++k) {
        FUZZ_CHECK(k < steps.size());
        const kelvndr::BoxStep& step = walked[i];
        if (steps[k] == 0) {
          FUZZ_CHECK(step.kind == kelvndr::BoxStep::Kind::none);
          continue;
        }
        const std::string_view ended = store.withLineEnd(steps[k], lineEnd);
        if (!ended.empty()) {
          FUZZ_CHECK(step.kind == kelvndr::BoxStep::Kind::endedLine);
          FUZZ_CHECK(step.bytes.data() == ended.data() && step.bytes.size() == ended.size());
        } else {
          FUZZ_CHECK(step.kind == kelvndr::BoxStep::Kind::line);
          FUZZ_CHECK(step.bytes == store.at(steps[k]));
        }
      }
    }
    FUZZ_CHECK(k == steps.size());
  }
  const int firstPass = kelvndr::half(n - firstMessageLine);
  // Both passes: M steps, then the counter from M + 1 to N.
  const int mostSteps = (firstPass > 0 ? firstPass : 0) + (n - firstPass);
  FUZZ_CHECK(static_cast<int>(steps.size()) <= mostSteps);

  int index = firstMessageLine;
  int skipped = 0;  // B: the steps that met an empty line
  bool ranPast = false;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const int written = steps[k];
    const bool secondPass = static_cast<int>(k) >= (firstPass > 0 ? firstPass : 0);
    // The stop test: in the second pass, exactly when the copy index is at
    // the last line; that step is the last.
    FUZZ_CHECK((written == 0) == (secondPass && index == n));
    if (written == 0) {
      FUZZ_CHECK(k + 1 == steps.size());
      break;
    }
    if (store.at(index).empty()) {
      FUZZ_CHECK(written == index + 1);
      ++skipped;
    } else {
      FUZZ_CHECK(written == index);
    }
    if (written >= n) ranPast = true;
    FUZZ_CHECK(written >= firstMessageLine);
    FUZZ_CHECK(written <= n + 16 + 2 * skipped);
    index = written + 1;
  }
  // A copy that never met the stop test ran both passes to the end.
  if (steps.empty() || steps.back() != 0) {
    FUZZ_CHECK(static_cast<int>(steps.size()) == mostSteps);
  }
  // Without running past the last line (or for a short message, which
  // always reads past it), the copy ends before the last line.
  if (n >= firstMessageLine && !ranPast) {
    FUZZ_CHECK(!steps.empty() && steps.back() == 0);
  }
  // The dots: every step shows one, and they are bounded by the lines.
  FUZZ_CHECK(static_cast<int>(steps.size()) <= (n > 7 ? n : 7));
  return 0;
}
