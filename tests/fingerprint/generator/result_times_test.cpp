// COMP_TIME and TOTAL_TIME of the result document, on a clock that the test drives: each reading
// of the tick count moves it on by one millisecond, and the test moves it further between calls.
// The compute time counts what passes inside the calls only, the total time runs from the tick
// that Create read to the first step of the finish, and both survive the tick count's wrap.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "fingerprint/module/siggen_functions.h"
#include "runtime/platform/clock.h"
#include "tests/support/audio/music.h"
#include "tests/support/module/siggen_client.h"

namespace sonvik {
namespace {

std::atomic<uint32_t> ticks{0};

uint32_t ReadAndAdvance() {
  return ticks.fetch_add(1);
}
CalendarTime FixedLocalTime() {
  return CalendarTime{2005, 3, 7, 14, 5, 9, 0};
}
constexpr ClockSeam kSteppingClock{&FixedLocalTime, &ReadAndAdvance};

TEST(ResultTimesTest, ComputeAndTotalTimeFollowTheTicksOfTheCalls) {
  test::MusicOptions options;
  options.sampleRate = 22050;
  options.channels = 1;
  options.seconds = 1.5;
  const std::vector<uint8_t> pcm = test::ToPcm16(test::MakeMusic(options));
  const auto half = static_cast<uint32_t>(pcm.size() / 2 & ~size_t{1});

  SetClockForTesting(&kSteppingClock);
  // 1000 ms before the wrap of the tick count.
  ticks = 4294966296u;
  CSiggenSession* session = nullptr;
  SiggenStatus status;
  // Create reads the create tick and, after starting the generator, the tick it ends on: 1 ms.
  ASSERT_EQ(SiggenCreate(1, 22050, 16, "", &session, &status), SiggenOk);
  ticks += 500;  // between calls: not compute time
  // Each Write reads the tick before and after the generator's work: 1 ms each.
  ASSERT_EQ(SiggenWrite(session, pcm.data(), half, &status), SiggenOk);
  ticks += 700;
  ASSERT_EQ(
      SiggenWrite(session, pcm.data() + half, static_cast<uint32_t>(pcm.size()) - half, &status),
      SiggenOk);
  ticks += 20000;
  // The finish reads t0, then the end of the fingerprint step (which fixes the total time), the
  // end of the chroma step, and the tick it ends on: 3 ms from t0.
  ASSERT_EQ(SiggenWrite(session, nullptr, 0, &status), SiggenFinished);
  ticks += 90000;  // after the finish: neither time changes
  uint32_t size = 0;
  ASSERT_EQ(SiggenGetResultSize(session, &size, &status), SiggenOk);
  std::string xml(size, '\0');
  ASSERT_EQ(SiggenGetResult(session, xml.data(), size, &status), SiggenOk);
  SetClockForTesting(nullptr);
  ASSERT_EQ(SiggenDestroy(&session, &status), SiggenOk);

  // Compute: 1 (Create) + 1 + 1 (the Writes) + 3 (the finish) = 6 ms. Total: from the create tick
  // 4294966296 to the fingerprint step's reading. Readings before it: Create 2, the Writes 2 each,
  // t0 1; jumps 500 + 700 + 20000; so 2 + 2 + 2 + 1 + 21200 = 21207 ms, across the wrap.
  const std::vector<test::ResultElement> elements = test::ParseResult(xml.substr(0, size - 1));
  ASSERT_EQ(elements.size(), 2u);
  for (const test::ResultElement& element : elements) {
    EXPECT_EQ(element.at("COMP_TIME"), "6");
    EXPECT_EQ(element.at("TOTAL_TIME"), "21207");
  }
}

}  // namespace
}  // namespace sonvik
