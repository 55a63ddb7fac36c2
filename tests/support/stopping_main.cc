// The program that ends itself at a chosen call to the file system, for the
// tests of a run killed at a known step: KELVNDR_END_AT="KIND N SIGNAL"
// (writeAt 4 KILL; TERM, or STOP to hold it there with its locks) raises
// SIGNAL just before the Nth call of KIND. The
// calls of the journal are counted with the file's. Without the variable,
// it is the program itself.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "app/program.h"
#include "failing_file_system.h"

namespace {

using kelvndr::testing::Call;

struct NamedCall {
  const char* name;
  Call call;
};

constexpr NamedCall namedCalls[] = {
    {"createNew", Call::createNew},   {"writeAt", Call::writeAt},
    {"syncFile", Call::syncFile},     {"syncDirectory", Call::syncDirectory},
    {"cutTo", Call::cutTo},           {"removeFile", Call::removeFile},
    {"identityOf", Call::identityOf}, {"readAt", Call::readAt},
};

}  // namespace

int main(int argc, char** argv) {
  static kelvndr::testing::FailingFileSystem files;
  files.withUnnamedFiles();
  if (const char* endAt = std::getenv("KELVNDR_END_AT")) {
    std::istringstream words(endAt);
    std::string kind, signalName;
    int nth = 0;
    words >> kind >> nth >> signalName;
    const int signal = signalName == "TERM" ? SIGTERM : signalName == "STOP" ? SIGSTOP : SIGKILL;
    for (const NamedCall& named : namedCalls) {
      if (kind != named.name) continue;
      files.beforeCall = [call = named.call, nth, signal, seen = 0](Call c) mutable {
        if (c == call && ++seen == nth) std::raise(signal);
      };
    }
  }
  kelvndr::runKelvndr(argc, argv, 10000, files);
}
