/*
 * Keeps the lines in a vector that grows only at its end, beside a running byte total that is
 * checked before each append; reading outside the filled slots gives one shared empty text.
 */
#include "services/line_store.h"

#include <vector>

#include "base/errors.h"

namespace kelvndr {

namespace {

// What a slot costs beyond its bytes: the text object and the table entry.
constexpr std::size_t slotOverhead = sizeof(Text);

std::vector<Text> slots;
std::size_t bytesUsed = 0;
const Text emptyText;

}  // namespace

void storeLine(int slot, Text line) {
  if (slot != static_cast<int>(slots.size()) + 1) raiseError(ErrorNumber::illegalFunctionCall);
  const std::size_t cost = line.size() + slotOverhead;
  // bytesUsed never exceeds the budget, so the subtraction cannot wrap, and nothing has changed
  // yet when this raises.
  if (cost > lineStoreBudget - bytesUsed) raiseError(ErrorNumber::outOfStringSpace);
  slots.push_back(std::move(line));
  bytesUsed += cost;
}

const Text& lineAt(int slot) {
  if (slot < 1 || slot > static_cast<int>(slots.size())) return emptyText;
  return slots[static_cast<std::size_t>(slot - 1)];
}

int linesStored() { return static_cast<int>(slots.size()); }

void clearLineStore() {
  slots.clear();
  bytesUsed = 0;
}

}  // namespace kelvndr
