#include "files/file_errors.h"

#include <cerrno>

namespace kelvndr {

namespace {

using E = ErrorNumber;

struct OpenRefusal {
  int hostError;
  ErrorNumber number[3];  // reading, writing, appending
};

// Anything not listed gives otherOpenRefusal: no handle left and the like.
constexpr OpenRefusal openRefusals[] = {
    // For writing the file is created: so its directory is missing.
    {ENOENT, {E::fileNotFound, E::pathNotFound, E::pathNotFound}},
    // A component of the path is a file.
    {ENOTDIR, {E::pathNotFound, E::pathNotFound, E::pathNotFound}},
    // Symbolic links that lead nowhere.
    {ELOOP, {E::pathNotFound, E::pathNotFound, E::pathNotFound}},
    // A read-only file, no permission, an immutable file, a directory.
    {EACCES, {E::pathFileAccessError, E::pathFileAccessError, E::pathFileAccessError}},
    {EPERM, {E::pathFileAccessError, E::pathFileAccessError, E::pathFileAccessError}},
    {EISDIR, {E::pathFileAccessError, E::pathFileAccessError, E::pathFileAccessError}},
    // A write-protected disk; a program being run, a lease or a mandatory
    // lock held by another program: sharing conflicts.
    {EROFS, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},
    {ETXTBSY, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},
    {EAGAIN, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},
    {EBUSY, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},
    // No room for another entry.
    {ENOSPC, {E::fileNotFound, E::tooManyFiles, E::tooManyFiles}},
    {EDQUOT, {E::fileNotFound, E::tooManyFiles, E::tooManyFiles}},
    {ENAMETOOLONG, {E::badFileName, E::badFileName, E::badFileName}},
    // A FIFO without a reader, a device that is not there.
    {ENXIO, {E::deviceUnavailable, E::deviceUnavailable, E::deviceUnavailable}},
    {ENODEV, {E::deviceUnavailable, E::deviceUnavailable, E::deviceUnavailable}},
    {EIO, {E::deviceIoError, E::deviceIoError, E::deviceIoError}},
};
constexpr ErrorNumber otherOpenRefusal[3] = {E::fileNotFound, E::tooManyFiles,
                                             E::pathFileAccessError};

struct TransferFailure {
  int hostError;
  ErrorNumber number;
};

constexpr TransferFailure transferFailures[] = {
    {ENOSPC, E::diskFull},          {EDQUOT, E::diskFull},        {EFBIG, E::diskFull},
    {EIO, E::deviceIoError},        {EROFS, E::permissionDenied}, {EAGAIN, E::permissionDenied},
    {ETXTBSY, E::permissionDenied},
};
constexpr ErrorNumber otherTransferFailure = E::pathFileAccessError;

}  // namespace

ErrorNumber openRefusal(int hostError, Opening opening) {
  for (const OpenRefusal& r : openRefusals) {
    if (r.hostError == hostError) return r.number[static_cast<int>(opening)];
  }
  return otherOpenRefusal[static_cast<int>(opening)];
}

ErrorNumber transferFailure(int hostError) {
  for (const TransferFailure& f : transferFailures) {
    if (f.hostError == hostError) return f.number;
  }
  return otherTransferFailure;
}

void raiseOpenRefusal(int hostError, Opening opening) {
  // Only a special file gives these: a FIFO with no reader, a device that
  // is not there, a socket.
  const bool special = hostError == ENXIO || hostError == ENODEV;
  raiseError(openRefusal(hostError, opening),
             special ? Circumstance::notRegularFile : Circumstance::ordinary, hostError);
}

void raiseTransferFailure(int hostError) {
  raiseError(transferFailure(hostError), hostError);
}

void raiseLockNotHad() {
  raiseError(ErrorNumber::permissionDenied, Circumstance::lockNotHad);
}

void raiseChangedMeanwhile() {
  raiseError(ErrorNumber::permissionDenied, Circumstance::changedMeanwhile);
}

}  // namespace kelvndr
