// The banner and the already-processed marker.

#include "message/banner.h"

#include <gtest/gtest.h>

#include "expected_texts.h"

namespace kelvndr {
namespace {

TEST(Marker, TwentyNineBlanksAndTheBanner) {
  EXPECT_EQ(banner(), "\xde\xb1\xdd Kelvander 1.0 \xde\xb1\xdd");
  EXPECT_EQ(processedMarker(), testing::marker);
  EXPECT_EQ(processedMarker().size(), 50u);
}

}  // namespace
}  // namespace kelvndr
