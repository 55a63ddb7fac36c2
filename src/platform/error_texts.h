// The host's description of an errno, as coreutils tools show it.
#pragma once

namespace kelvndr {

// strerror's words in the C locale ("No such file or directory"), whatever
// the user's locale: the diagnostic's fixed English matches the report's.
const char* hostErrorText(int error);

}  // namespace kelvndr
