// The line store: slot k holds line k of the message file. It grows with the
// file; every slot past the lines read gives the empty text. The bytes it
// holds are bounded (lineStoreBudget): past that, storing raises 14.
#pragma once

#include <cstddef>
#include "base/vocabulary.h"

namespace kelvndr {

// Every line costs its length plus a fixed overhead against this budget.
inline constexpr std::size_t lineStoreBudget = std::size_t{64} << 20;

// Stores line as slot `slot`: the slot after the last one filled.
void storeLine(int slot, Text line);

// Slot k (1-based); the empty text for any slot that was never filled.
const Text& lineAt(int slot);

// The number of slots filled.
int linesStored();

// Empties the store. For tests.
void clearLineStore();

}  // namespace kelvndr
