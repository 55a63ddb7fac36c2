#include "quote/question.h"

#include <optional>

#include "base/text.h"
#include "console/console.h"
#include "console/keyboard.h"

namespace kelvndr {

namespace {

constexpr int escKey = 27;
constexpr int enterKey = 13;
// How long the question waits on the keyboard between two looks.
constexpr int keyPollMilliseconds = 100;

}  // namespace

bool userGoesOn() {
  printLine(Text());
  // Only a key typed once the question is on the screen answers it: what was
  // typed before goes just before the question is shown, so that a key typed
  // the moment it appears is not lost with them.
  discardKeysTypedBeforeQuestion();
  askQuestion("Press [Enter] To Continue Or [Esc] to Abort");
  flushConsole();
  for (;;) {
    const std::optional<Text> key = readAnswerKey();
    const bool answered =
        !key || textEquals(*key, charText(escKey)) || textEquals(*key, charText(enterKey));
    if (answered) {
      questionAnswered();
      return key && textEquals(*key, charText(enterKey));
    }
    if (key->empty()) waitForInput(keyPollMilliseconds);
  }
}

}  // namespace kelvndr
