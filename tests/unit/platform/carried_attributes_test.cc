// The copy of what a file carries: of the failures libattr tells of, one
// attribute after another, the first cause is the copy's.
#include "platform/carried_attributes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelvndr::host {
namespace {

TEST(FirstCause, TheFirstOfTwoFailuresForDifferentReasonsIsKept) {
  FirstCause cause;
  EXPECT_EQ(cause.first(), 0);
  cause.note(EPERM);   // an attribute only root may set
  cause.note(ENOSPC);  // another, with no room left for it
  EXPECT_EQ(cause.first(), EPERM);
}

TEST(FirstCause, AFailureToldWithoutACauseIsAnInputOutputError) {
  FirstCause cause;
  cause.note(0);
  cause.note(EPERM);
  EXPECT_EQ(cause.first(), EIO);
}

}  // namespace
}  // namespace kelvndr::host
