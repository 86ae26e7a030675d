/*
 * Checks the written-out transforms of 1, 2, 4 and 8 points against a reference FFT, and against
 * exact bits where the result is known exactly. Wrappers give the kernels one signature per
 * layout, and a table pairs them with the flags that tell which result to expect. RunMember takes
 * and returns interleaved floats whatever the layout, so one reference serves both. Several tests
 * pick members by their position in the table, so reordering it changes what they test.
 */
#include "dsp/path0/complex_small_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

using InterleavedMember = void (*)(const float*, float*, float);
using SplitMember = void (*)(const float*, const float*, float*, float*, float);

// Every member behind one signature: plain members ignore the scale.
template <int N, bool kInverse, bool kScaled>
void CallInterleaved(const float* s, float* d, float scale) {
  // Discarded branches are not instantiated, so the inverse kernels for N = 1 and 2 are not needed
  // while the table does not ask for them.
  if constexpr (kScaled && kInverse) {
    ComplexInverseFftSmallScaledKernel<N>(s, d, scale);
  } else if constexpr (kScaled) {
    ComplexFftSmallScaledKernel<N>(s, d, scale);
  } else if constexpr (kInverse) {
    ComplexInverseFftSmallKernel<N>(s, d);
  } else {
    ComplexFftSmallKernel<N>(s, d);
  }
}

// Same selection for separate real and imaginary arrays; the branch order matters here too, since
// the first test must catch scaled and inverse together.
template <int N, bool kInverse, bool kScaled>
void CallSplit(const float* sr, const float* si, float* dr, float* di, float scale) {
  if constexpr (kScaled && kInverse) {
    SplitComplexInverseFftSmallScaledKernel<N>(sr, si, dr, di, scale);
  } else if constexpr (kScaled) {
    SplitComplexFftSmallScaledKernel<N>(sr, si, dr, di, scale);
  } else if constexpr (kInverse) {
    SplitComplexInverseFftSmallKernel<N>(sr, si, dr, di);
  } else {
    SplitComplexFftSmallKernel<N>(sr, si, dr, di);
  }
}

// The flags steer Reference, while the two pointers are what RunMember calls; a flag that
// disagreed with its kernel would compare against the wrong transform.
struct Member {
  int n;
  bool inverse;
  bool scaled;
  InterleavedMember interleaved;
  SplitMember split;
};

// Flags and pointers come from the same template arguments, so they cannot drift apart.
template <int N, bool kInverse, bool kScaled>
constexpr Member Make() {
  return {N, kInverse, kScaled, &CallInterleaved<N, kInverse, kScaled>,
          &CallSplit<N, kInverse, kScaled>};
}

// N = 1 and 2 serve both directions; their members count as forward ones.
const Member kMembers[] = {
    Make<1, false, false>(), Make<1, false, true>(),  Make<2, false, false>(),
    Make<2, false, true>(),  Make<4, false, false>(), Make<4, false, true>(),
    Make<4, true, false>(),  Make<4, true, true>(),   Make<8, false, false>(),
    Make<8, false, true>(),  Make<8, true, false>(),  Make<8, true, true>(),
};

// Runs a member in either layout, out of place or in place; interleaved floats in and out.
std::vector<float> RunMember(const Member& member, bool split, bool inPlace, std::vector<float> z,
                             float scale) {
  const int n = member.n;
  std::vector<float> out(z.size());
  if (!split) {
    // z is a by-value copy, so an in-place run overwrites it without touching the caller's input,
    // and the result is then in z rather than in out.
    float* destination = inPlace ? z.data() : out.data();
    member.interleaved(z.data(), destination, scale);
    return inPlace ? z : out;
  }
  // For N = 2, z = {a, b, c, d} becomes re = {a, c} and im = {b, d}.
  std::vector<float> re(n);
  std::vector<float> im(n);
  for (int i = 0; i < n; ++i) {
    re[i] = z[2 * i];
    im[i] = z[2 * i + 1];
  }
  std::vector<float> outRe(n);
  std::vector<float> outIm(n);
  if (inPlace) {
    // Both sources double as their own destinations, so a kernel that stored a result before
    // loading all it needs would spoil its later reads.
    member.split(re.data(), im.data(), re.data(), im.data(), scale);
    outRe = re;
    outIm = im;
  } else {
    member.split(re.data(), im.data(), outRe.data(), outIm.data(), scale);
  }
  for (int i = 0; i < n; ++i) {
    out[2 * i] = outRe[i];
    out[2 * i + 1] = outIm[i];
  }
  return out;
}

// Builds the expected bins from the forward reference alone. No division by N takes place, so the
// inverse members are expected to be unnormalised; the scale is applied last, and only for scaled
// members.
ComplexVector Reference(const Member& member, const std::vector<float>& z, float scale) {
  ComplexVector x = ToComplex(z.data(), member.n);
  if (member.inverse) {
    for (auto& v : x) v = std::conj(v);  // the inverse is the conjugate of the forward of conj
  }
  ComplexVector y = ReferenceFft(x);
  for (auto& v : y) {
    if (member.inverse) v = std::conj(v);
    if (member.scaled) v *= scale;
  }
  return y;
}

// The seed depends on N only, so members of the same size see the same input whatever their
// direction, scaling or layout.
TEST(ComplexSmallKernels, EveryMemberInBothLayoutsMatchesTheReference) {
  const float scale = 0.3f;
  for (const Member& member : kMembers) {
    const std::vector<float> z = RandomFloats(2 * member.n, 1000 + member.n);
    const ComplexVector want = Reference(member, z, scale);
    for (bool split : {false, true}) {
      SCOPED_TRACE(testing::Message() << "N " << member.n << " inverse " << member.inverse
                                      << " scaled " << member.scaled << " split " << split);
      const std::vector<float> apart = RunMember(member, split, false, z, scale);
      EXPECT_LT(RelativeError(apart.data(), want), 1e-6);
      // Every input is read before its place is written: in place gives the same bits.
      const std::vector<float> together = RunMember(member, split, true, z, scale);
      // Compares bits rather than values: a tolerance would hide a small difference between the
      // two placements.
      EXPECT_TRUE(SameBits(apart.data(), together.data(), apart.size()));
    }
  }
}

// One point is its own transform, so the unscaled member must be a pure copy. The scale passed is
// 0, which shows that it is ignored.
TEST(ComplexSmallKernels, SinglePointMovesWordsUntouched) {
  const std::uint32_t words[2] = {0x7FA12345u, 0x80000000u};  // a signalling NaN and -0
  std::vector<float> z(2);
  // The words are copied as bytes because a conversion or arithmetic on a signalling NaN could set
  // its quiet bit, and the comparison would then fail.
  std::memcpy(z.data(), words, sizeof words);
  for (bool split : {false, true}) {
    const std::vector<float> out = RunMember(kMembers[0], split, false, z, 0.0f);
    EXPECT_TRUE(SameBits(out.data(), words, std::size(words))) << split;
  }
  // Infinity times the scale of 0 would be a NaN, so a multiplication slipping into the copy shows
  // up here.
  const float infinity[2] = {INFINITY, -INFINITY};
  const std::vector<float> out =
      RunMember(kMembers[0], false, false, {infinity, infinity + 2}, 0.0f);
  EXPECT_TRUE(SameBits(out.data(), infinity, std::size(infinity)));
}

// A one at index 1 turns bin k into the k-th power of the root itself. For N = 4 the forward bins
// are 1, -i, -1, i and the inverse ones their conjugates.
TEST(ComplexSmallKernels, ImpulsesGiveExactRootsOfUnity) {
  float c;
  // The bits of the float nearest to the square root of 1/2, the cosine and sine of 45 degrees;
  // giving the bits keeps the expected value free of decimal rounding.
  const std::uint32_t cBits = 0x3F3504F3u;
  std::memcpy(&c, &cBits, sizeof c);
  struct Case {
    const Member& member;
    std::vector<float> z;
    std::vector<float> want;
  };
  // Positions 4 and 6 are the unscaled forward and inverse members of N = 4, positions 8 and 10
  // those of N = 8.
  const Case cases[] = {
      {kMembers[4], {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0}},
      {kMembers[4], {0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, -1, -1, 0, 0, 1}},
      {kMembers[6], {0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 1, -1, 0, 0, -1}},
      {kMembers[8],
       {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 0, c, -c, 0, -1, -c, -c, -1, 0, -c, c, 0, 1, c, c}},
      {kMembers[10],
       {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 0, c, c, 0, 1, -c, c, -1, 0, -c, -c, 0, -1, c, -c}},
  };
  for (const Case& test : cases) {
    for (bool split : {false, true}) {
      SCOPED_TRACE(testing::Message() << "N " << test.member.n << " inverse " << test.member.inverse
                                      << " split " << split);
      const std::vector<float> out = RunMember(test.member, split, false, test.z, 1.0f);
      // Equality by value accepts a zero of either sign, so the kernels may produce -0 where the
      // list says 0.
      for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], test.want[i]) << i;
    }
  }
}

// Neither direction divides by N, so an input of 0.5 comes back as 2 for N = 4 and as 4 for N = 8.
TEST(ComplexSmallKernels, InverseOfForwardIsNTimesTheInput) {
  for (int index : {4, 8}) {  // forward members of N = 4 and 8; the inverse follows two later
    const Member& forward = kMembers[index];
    const Member& inverse = kMembers[index + 2];
    const std::vector<float> z = RandomFloats(2 * forward.n, 1100 + index);
    // The forward run is interleaved and the inverse one split, so the round trip also shows that
    // both layouts agree on bin order and sign.
    const std::vector<float> back =
        RunMember(inverse, true, false, RunMember(forward, false, false, z, 1), 1);
    for (std::size_t i = 0; i < z.size(); ++i) {
      EXPECT_NEAR(back[i], forward.n * z[i], 1e-5) << "N " << forward.n << " at " << i;
    }
  }
}

}  // namespace
}  // namespace sonvik
