// A test double of the host's file system: the real one, except that the
// Nth call of a chosen kind fails with a chosen errno. It also records the
// order of the calls, for the tests of the order of the durability steps.
//
// Like a file system without them, it has no unnamed files (createUnnamedIn
// gives EOPNOTSUPP) unless a test says it has (withUnnamedFiles), so that
// the tests of a rewrite through a named file reach that file.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace kelvndr::testing {

enum class Call {
  openExisting,
  createNew,
  statusOf,
  entryStatus,
  pathStatus,
  linkTarget,
  readAt,
  writeAt,
  syncFile,
  syncDirectory,
  copyOwnerAndPermissions,
  giveOrdinaryPermissions,
  renameOver,
  tryLock,
  findEntryIgnoringCase,
  removeFile,
  cutTo,
  createUnnamed,
  giveName,
  copyAccessList,
  copyAttributes,
  identityOf,
  givePermissions,
  makeDirectory,
  tryRecordLock,
  unlock,
};

class FailingFileSystem final : public host::FileSystem {
 public:
  // Call `kind` number `nth` (from 1) fails with `error`; 0 fails none.
  FailingFileSystem(Call kind, int nth, int error) { alsoFail(kind, nth, error); }
  FailingFileSystem() = default;

  // Call `kind` number `nth` fails with `error` too.
  FailingFileSystem& alsoFail(Call kind, int nth, int error) {
    failures_.push_back({kind, nth, error});
    return *this;
  }

  // The host's unnamed files, where it has them.
  FailingFileSystem& withUnnamedFiles() {
    unnamedFiles_ = true;
    return *this;
  }

  // Every call made, in order.
  const std::vector<Call>& calls() const { return calls_; }

  // Whether a call of `kind` was made.
  bool made(Call kind) const {
    return std::find(calls_.begin(), calls_.end(), kind) != calls_.end();
  }

  // The calls of the given kinds, in the order they were made.
  std::vector<Call> callsAmong(std::initializer_list<Call> kinds) const {
    std::vector<Call> among;
    for (const Call c : calls_) {
      if (std::find(kinds.begin(), kinds.end(), c) != kinds.end()) among.push_back(c);
    }
    return among;
  }

  // Runs before each call, to change the files as another program would
  // at that moment.
  std::function<void(Call)> beforeCall;

  int openExisting(const char* path, host::Access access, host::Descriptor& fd) override {
    return call(Call::openExisting, [&] { return real().openExisting(path, access, fd); });
  }
  int createNew(const char* path, host::Descriptor& fd) override {
    return call(Call::createNew, [&] { return real().createNew(path, fd); });
  }
  int createUnnamedIn(const char* directory, host::Descriptor& fd) override {
    return call(Call::createUnnamed,
                [&] { return unnamedFiles_ ? real().createUnnamedIn(directory, fd) : EOPNOTSUPP; });
  }
  int giveName(int fd, const char* path) override {
    return call(Call::giveName, [&] { return real().giveName(fd, path); });
  }
  int statusOf(int fd, host::FileStatus& status) override {
    return call(Call::statusOf, [&] { return real().statusOf(fd, status); });
  }
  int identityOf(int fd, host::FileIdentity& identity) override {
    return call(Call::identityOf, [&] { return real().identityOf(fd, identity); });
  }
  int givePermissions(int fd, host::PermissionBits permissions) override {
    return call(Call::givePermissions, [&] { return real().givePermissions(fd, permissions); });
  }
  int makeDirectory(const char* path, host::PermissionBits permissions) override {
    return call(Call::makeDirectory, [&] { return real().makeDirectory(path, permissions); });
  }
  int tryRecordLock(int fd, host::LockKind kind) override {
    return call(Call::tryRecordLock, [&] { return real().tryRecordLock(fd, kind); });
  }
  int unlock(int fd) override {
    return call(Call::unlock, [&] { return real().unlock(fd); });
  }
  int entryStatus(const char* path, host::FileStatus& status) override {
    return call(Call::entryStatus, [&] { return real().entryStatus(path, status); });
  }
  int pathStatus(const char* path, host::FileStatus& status) override {
    return call(Call::pathStatus, [&] { return real().pathStatus(path, status); });
  }
  int linkTarget(const char* path, std::string& target) override {
    return call(Call::linkTarget, [&] { return real().linkTarget(path, target); });
  }
  int readAt(int fd, void* bytes, std::size_t size, host::FileOffset position,
             std::size_t& got) override {
    return call(Call::readAt, [&] { return real().readAt(fd, bytes, size, position, got); });
  }
  int writeAt(int fd, const void* bytes, std::size_t size, host::FileOffset position) override {
    return call(Call::writeAt, [&] { return real().writeAt(fd, bytes, size, position); });
  }
  int syncFile(int fd) override {
    return call(Call::syncFile, [&] { return real().syncFile(fd); });
  }
  int syncDirectory(const char* path) override {
    return call(Call::syncDirectory, [&] { return real().syncDirectory(path); });
  }
  int copyOwnerAndPermissions(int fd, const host::FileStatus& like) override {
    return call(Call::copyOwnerAndPermissions,
                [&] { return real().copyOwnerAndPermissions(fd, like); });
  }
  int copyAccessList(int from, int to) override {
    return call(Call::copyAccessList, [&] { return real().copyAccessList(from, to); });
  }
  int copyAttributes(int from, int to) override {
    return call(Call::copyAttributes, [&] { return real().copyAttributes(from, to); });
  }
  int giveOrdinaryPermissions(int fd) override {
    return call(Call::giveOrdinaryPermissions, [&] { return real().giveOrdinaryPermissions(fd); });
  }
  int renameOver(const char* from, const char* to) override {
    return call(Call::renameOver, [&] { return real().renameOver(from, to); });
  }
  int tryLock(int fd, host::LockKind kind) override {
    return call(Call::tryLock, [&] { return real().tryLock(fd, kind); });
  }
  int findEntryIgnoringCase(const std::string& directory, const std::string& name,
                            std::string& found) override {
    return call(Call::findEntryIgnoringCase,
                [&] { return real().findEntryIgnoringCase(directory, name, found); });
  }
  int removeFile(const char* path) override {
    return call(Call::removeFile, [&] { return real().removeFile(path); });
  }
  int cutTo(int fd, host::FileOffset size) override {
    return call(Call::cutTo, [&] { return real().cutTo(fd, size); });
  }

 private:
  static host::FileSystem& real() { return host::realFileSystem(); }

  // The errno of this call's failure, or what the real call gives.
  template <typename Real>
  int call(Call kind, Real realCall) {
    const int error = pass(kind);
    return error != 0 ? error : realCall();
  }

  int pass(Call kind) {
    if (beforeCall) beforeCall(kind);
    calls_.push_back(kind);
    const auto seen = static_cast<int>(std::count(calls_.begin(), calls_.end(), kind));
    for (const Failure& f : failures_) {
      if (f.kind == kind && f.nth == seen) return f.error;
    }
    return 0;
  }

  struct Failure {
    Call kind;
    int nth;
    int error;
  };
  std::vector<Failure> failures_;
  bool unnamedFiles_ = false;
  std::vector<Call> calls_;
};

// For beforeCall: changes the files once, at the first call of `kind`.
inline std::function<void(Call)> onFirst(Call kind, std::function<void()> change) {
  return [kind, change = std::move(change), done = false](Call c) mutable {
    if (c != kind || done) return;
    done = true;
    change();
  };
}

}  // namespace kelvndr::testing
