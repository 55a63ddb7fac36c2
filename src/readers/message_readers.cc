#include "readers/message_readers.h"

#include "readers/capture/capture_reader.h"
#include "readers/email/saved_email.h"
#include "readers/offline/offline_save.h"

namespace kelvndr {
namespace {

using MessageReader = MessageReading (*)(const FileSnapshot& file);

// A reader of another kind, given every byte of the file. Once it has taken
// the file, the file's lines are shown read, and they tell the line ends the
// file is written back with.
template <BytesReader read>
MessageReading readWholeFile(const FileSnapshot& file) {
  const std::string_view bytes = wholeFileBytes(file);
  MessageReading reading = read(bytes);
  if (std::holds_alternative<NotThisKind>(reading)) return reading;
  const LineEnds ends = showLinesRead(bytes);
  if (Message* message = std::get_if<Message>(&reading)) message->lineEnds = ends;
  return reading;
}

// One line a kind. A reader whose kind a file of another kind could be
// taken for comes after that kind's reader; the capture, which declines
// nothing, comes last.
constexpr MessageReader messageReaders[] = {
    readWholeFile<readSavedEmail>,
    readWholeFile<readOfflineSave>,
    readCapture,
};

}  // namespace

MessageReading readMessage(const FileSnapshot& file) {
  for (const MessageReader read : messageReaders) {
    MessageReading reading = read(file);
    if (!std::holds_alternative<NotThisKind>(reading)) return reading;
  }
  return NotThisKind{};  // not reached: the capture declines nothing
}

}  // namespace kelvndr
