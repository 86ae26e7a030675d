#include "fingerprint/stages/band_layout.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "fingerprint/stages/stream_records.h"

namespace sonvik {
namespace {

constexpr double kLowestEdgeHz = 200.0;
constexpr double kSpan = 10.5;  // 2100 Hz / 200 Hz
constexpr int32_t kSubBinsPerBin = 4;

// The bin whose power sub-bin i takes: the nearest, i / 4 rounded half up.
constexpr int32_t BinOfSubBin(int32_t i) {
  return (i + kSubBinsPerBin / 2) / kSubBinsPerBin;
}
// The first sub-bin that takes the power of bin m.
constexpr int32_t FirstSubBinOfBin(int32_t m) {
  return kSubBinsPerBin * m - kSubBinsPerBin / 2;
}

// Adds one block of each lane, `p` being the power of the lane's bin: four times `p`, or with
// `masked` 0 for the sub-bins of the block outside the band, which leaves a sum of powers as it
// is.
template <class Group>
__attribute__((always_inline)) inline __m128 AddBlock(__m128 sum, __m128 p, const Group& g,
                                                      int32_t t) {
  if (t > 0 && t < g.fullEnd) {
    sum = _mm_add_ps(sum, p);
    sum = _mm_add_ps(sum, p);
    sum = _mm_add_ps(sum, p);
    return _mm_add_ps(sum, p);
  }
  if (t >= g.blocks) return sum;
  const __m128i offset = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.offset.data()));
  const __m128i length = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.length.data()));
  // Place of each sub-bin of the block in its band.
  __m128i place = _mm_sub_epi32(_mm_set1_epi32(kSubBinsPerBin * t), offset);
  for (int r = 0; r < kSubBinsPerBin; ++r) {
    const __m128i inside = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), place),
                                            _mm_cmpgt_epi32(length, place));
    sum = _mm_add_ps(sum, _mm_and_ps(p, _mm_castsi128_ps(inside)));
    place = _mm_add_epi32(place, _mm_set1_epi32(1));
  }
  return sum;
}

// Adds blocks 4u to 4u + 3 of the four lanes. The powers of four bins of each lane are read in one
// row per lane and turned into one vector per block.
template <class Group>
__attribute__((always_inline)) inline __m128 AddFourBlocks(__m128 sum, const float* power,
                                                           const Group& g, int32_t u) {
  const int32_t t0 = 4 * u;
  if (t0 >= g.blocks) return sum;
  __m128 p0 = _mm_loadu_ps(power + g.firstBin[0] + t0);
  __m128 p1 = _mm_loadu_ps(power + g.firstBin[1] + t0);
  __m128 p2 = _mm_loadu_ps(power + g.firstBin[2] + t0);
  __m128 p3 = _mm_loadu_ps(power + g.firstBin[3] + t0);
  _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
  if (t0 > 0 && t0 + 4 <= g.fullEnd) {
    for (__m128 p : {p0, p1, p2, p3}) {
      sum = _mm_add_ps(sum, p);
      sum = _mm_add_ps(sum, p);
      sum = _mm_add_ps(sum, p);
      sum = _mm_add_ps(sum, p);
    }
    return sum;
  }
  sum = AddBlock(sum, p0, g, t0);
  sum = AddBlock(sum, p1, g, t0 + 1);
  sum = AddBlock(sum, p2, g, t0 + 2);
  return AddBlock(sum, p3, g, t0 + 3);
}

}  // namespace

void CBandLayout::Build(int32_t frameSize) {
  // Edges 200 x r^k Hz by repeated multiplication, r = 10.5^(1/70); each band starts at the first
  // sub-bin at or above its edge. No edge lies within 0.0002 Hz of a sub-bin.
  const double ratio = std::pow(kSpan, 1.0 / kBands);
  const double subBinHz = static_cast<float>(kFingerprintSampleRate) / (kSubBinsPerBin * frameSize);
  const int32_t lastSubBin = kSubBinsPerBin / 2 * frameSize;
  double edge = kLowestEdgeHz;
  int32_t i = 0;
  for (int k = 0; k < kEdges; ++k) {
    if (k > 0) edge *= ratio;
    while (i < lastSubBin && subBinHz * i < edge) ++i;
    starts_[k] = i;
  }

  groups_ = {};
  firstBin_ = BinOfSubBin(starts_[0]);
  endBin_ = firstBin_;
  for (int g = 0; g < kGroups; ++g) {
    Group& group = groups_[g];
    group.fullEnd = frameSize;
    for (int lane = 0; lane < kLanes; ++lane) {
      const int b = kLanes * g + lane;
      const int32_t bin = BinOfSubBin(starts_[b]);
      group.firstBin[lane] = bin;
      group.offset[lane] = starts_[b] - FirstSubBinOfBin(bin);
      group.length[lane] = starts_[b + 1] - starts_[b];
      const int32_t reach = group.offset[lane] + group.length[lane];
      group.fullEnd = std::min(group.fullEnd, reach / kSubBinsPerBin);
      group.blocks = std::max(group.blocks, (reach + kSubBinsPerBin - 1) / kSubBinsPerBin);
    }
    // Every lane reads the bins of its blocks four at a time up to the group's last block, a
    // little past its own band.
    const int32_t binsRead = (group.blocks + 3) / 4 * 4;
    for (int lane = 0; lane < kLanes; ++lane) {
      endBin_ = std::max(endBin_, group.firstBin[lane] + binsRead);
    }
  }
  Schedule();
}

void CBandLayout::Schedule() {
  std::array<int32_t, kGroups> order;
  for (int g = 0; g < kGroups; ++g) order[g] = g;
  auto quads = [&](int g) { return (groups_[g].blocks + 3) / 4; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return quads(a) > quads(b); });
  schedule_ = {};
  std::array<int32_t, kStreams> load{};
  for (int g : order) {
    const int stream = static_cast<int>(std::min_element(load.begin(), load.end()) - load.begin());
    for (int32_t u = 0; u < quads(g); ++u) {
      Step& step = schedule_[load[stream] + u][stream];
      step.group = static_cast<int16_t>(g);
      step.quad = static_cast<uint8_t>(u);
      step.last = u + 1 == quads(g) ? 1 : 0;
    }
    load[stream] += quads(g);
  }
  steps_ = *std::max_element(load.begin(), load.end());
}

void CBandLayout::Sum(const float* power, float* energy) const {
  auto advance = [&](__m128 sum, const Step& step) __attribute__((always_inline)) {
    if (step.group < 0) return sum;
    if (step.quad == 0) sum = _mm_setzero_ps();
    sum = AddFourBlocks(sum, power, groups_[step.group], step.quad);
    if (step.last != 0) _mm_storeu_ps(energy + kLanes * step.group, sum);
    return sum;
  };
  // Named sums, so that they stay in registers.
  static_assert(kStreams == 4);
  __m128 sum0 = _mm_setzero_ps(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
  for (int32_t i = 0; i < steps_; ++i) {
    const std::array<Step, kStreams>& step = schedule_[i];
    sum0 = advance(sum0, step[0]);
    sum1 = advance(sum1, step[1]);
    sum2 = advance(sum2, step[2]);
    sum3 = advance(sum3, step[3]);
  }
}

}  // namespace sonvik
