// Each lock is two, taken on one descriptor without waiting: the flock lock
// that other runs see and the record lock that fcntl and lockf see. When
// the second is refused the first is let go before the wait goes on; a
// file system without record locks keeps the flock lock alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "failing_file_system.h"
#include "file_access_for_tests.h"
#include "files/file_reading.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::Call;
using testing::FailingFileSystem;

class LockPairs : public ::testing::Test {
 protected:
  void SetUp() override { testing::writeFile("MSG.TXT", "text\r\n"); }
  testing::ScratchDir dir;
};

std::vector<Call> lockCalls(const FailingFileSystem& fs) {
  return fs.callsAmong({Call::tryLock, Call::tryRecordLock, Call::unlock});
}

TEST_F(LockPairs, ARecordLockRefusedLetsTheFlockLockGoBeforeTheWaitGoesOn) {
  FailingFileSystem fs(Call::tryRecordLock, 1, EWOULDBLOCK);
  FileSnapshot snapshot = FileReading(testing::accessThrough(fs), "MSG.TXT").takeSnapshot();
  EXPECT_EQ(snapshot.bytes->view(), "text\r\n");
  EXPECT_EQ(lockCalls(fs), (std::vector<Call>{Call::tryLock, Call::tryRecordLock, Call::unlock,
                                              Call::tryLock, Call::tryRecordLock}));
}

TEST_F(LockPairs, WithoutRecordLocksTheFlockLockServesAlone) {
  for (const int error : {ENOLCK, EOPNOTSUPP}) {
    FailingFileSystem fs(Call::tryRecordLock, 1, error);
    FileSnapshot snapshot = FileReading(testing::accessThrough(fs), "MSG.TXT").takeSnapshot();
    EXPECT_EQ(snapshot.bytes->view(), "text\r\n");
    EXPECT_EQ(lockCalls(fs), (std::vector<Call>{Call::tryLock, Call::tryRecordLock}));
  }
}

TEST_F(LockPairs, AFailingRecordLockIsAFailureOfTheFile) {
  FailingFileSystem fs(Call::tryRecordLock, 1, EIO);
  EXPECT_EQ(testing::errorRaisedBy([&] { FileReading(testing::accessThrough(fs), "MSG.TXT"); }),
            57);
}

}  // namespace
}  // namespace kelvndr
