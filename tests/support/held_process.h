// A process of its own that a test starts to hold something (a lock) the
// way another program would, until release() or the end of the scope:
// then it is killed and reaped.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace kelvndr::testing {

class HeldProcess {
 public:
  ~HeldProcess() { release(); }
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;
  void release() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 protected:
  HeldProcess() = default;
  // Set by the holder's constructor from fork().
  pid_t pid_ = -1;
};

}  // namespace kelvndr::testing
