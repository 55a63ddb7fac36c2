#include "readers/message_readers.h"

#include "readers/email/saved_email.h"
#include "readers/offline/offline_save.h"

namespace kelvndr {
namespace {

// One line a kind. A reader whose kind a file of another kind could be
// taken for comes after that kind's reader.
constexpr KindReader kindReaders[] = {
    readSavedEmail,
    readOfflineSave,
};

}  // namespace

KindReading readOtherKind(std::string_view fileBytes) {
  for (const KindReader read : kindReaders) {
    KindReading reading = read(fileBytes);
    if (!std::holds_alternative<NotThisKind>(reading)) return reading;
  }
  return NotThisKind{};
}

}  // namespace kelvndr
