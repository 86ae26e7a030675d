/*
 * Fixes the frame size, hop and times of table entries 3 and 6, and checks that the lookup
 * function answers other indices with zeros.
 */
#include "fingerprint/records/fingerprint_parameters.h"

#include <gtest/gtest.h>

namespace sonvik {
namespace {

TEST(FingerprintParameters, TheTwoConfigurationsAndTheEmptyOnes) {
  const FingerprintConfiguration& three = fingerprintConfigurations[3];
  EXPECT_EQ(three.frameSize, 2048u);
  EXPECT_EQ(three.hop, 64u);
  EXPECT_EQ(three.hopSeconds, 0.0116099771f);
  // This is the centre of the second frame, the first one to give a record: (1024 + 64) / 5512.5
  // s.
  EXPECT_EQ(three.firstTime, 0.19736962f);
  EXPECT_NEAR(1.0 / three.hopSeconds, 86.13, 0.01);

  const FingerprintConfiguration& six = fingerprintConfigurations[6];
  EXPECT_EQ(six.frameSize, 4096u);
  EXPECT_EQ(six.hop, 128u);
  EXPECT_EQ(six.hopSeconds, 0.0232199542f);
  EXPECT_EQ(six.firstTime, 0.39473924f);
  EXPECT_NEAR(1.0 / six.hopSeconds, 43.07, 0.01);

  // The function is used instead of the array because the last index lies far outside any table.
  for (uint32_t index : {0u, 1u, 2u, 4u, 5u, 7u, 0xFFFFFFFFu}) {
    const FingerprintConfiguration entry = GetFingerprintConfiguration(index);
    EXPECT_EQ(entry.frameSize, 0u) << index;
    EXPECT_EQ(entry.hop, 0u) << index;
    EXPECT_EQ(entry.hopSeconds, 0.0f) << index;
    EXPECT_EQ(entry.firstTime, 0.0f) << index;
  }
  EXPECT_EQ(GetFingerprintConfiguration(6).frameSize, 4096u);
}

}  // namespace
}  // namespace sonvik
