// A file's bytes as the file layer holds them once read, made from a text
// for the tests.
#pragma once

#include <cstring>
#include <string_view>

#include "files/file_bytes.h"

namespace kelvndr::testing {

inline FileBytes fileBytesOf(std::string_view bytes) {
  FileBytes made(bytes.size());
  if (!bytes.empty()) std::memcpy(made.data(), bytes.data(), bytes.size());
  made.setSize(bytes.size());
  return made;
}

}  // namespace kelvndr::testing
