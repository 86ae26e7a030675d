#pragma once

// A set-up record for the large-order route of path 1 or 0, with every table of every level built
// in the test from its layout, independently of the library's set-up. `Layout` supplies what the
// two paths lay out differently:
//   static int Split(int m);                  the path's split exponent of order m
//   static AlignedFloats Radix4(int order);   its radix-4 table for 2^order values
//   static AlignedFloats Halves(int order);   its halves-route table of that order
//   static constexpr bool kColumnPairs;       column twiddles as (cos, -sin) pairs, else by fours
//   static constexpr std::size_t kPieceWorkFloats;  work for rows and pieces of 2^10 and below,
//                                                   per value (2 on path 1, 0 on path 0)
//   static void Transform(const RealFftSetup*, float* data, int m, float* work);  the route
// Header only: each path's test program instantiates it with the library it links.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "dsp/real_fft.h"
#include "tests/support/fft_reference.h"

namespace sonvik {

template <class Layout>
class LargeOrderTestSetup {
 public:
  explicit LargeOrderTestSetup(int m, float scale = 0.0f) {
    setup_.kind = kRealFftSetupKind;
    setup_.order = m + 1;
    setup_.scaleForward = scale != 0.0f ? 1 : 0;
    setup_.scaleFactor = scale;
    if (Layout::Split(m) == 0) {
      AddHalves(m);
    } else {
      AddLevel(m, 0);
    }
    work_ = AlignedFloats(workFloats_);
  }
  const RealFftSetup* get() const { return &setup_; }
  /// The work area, or null where the route needs none.
  float* work() { return workFloats_ > 0 ? work_.data() : nullptr; }

 private:
  static constexpr int kPieceOrder = 10;

  float* Keep(AlignedFloats table) {
    tables_.push_back(std::move(table));
    return tables_.back().data();
  }

  void NeedWork(std::size_t floats) { workFloats_ = std::max(workFloats_, floats); }

  void AddHalves(int order) {
    setup_.twiddles = Keep(Layout::Radix4(kPieceOrder));
    setup_.radix2Twiddles = Keep(Layout::Halves(order));
    NeedWork(Layout::kPieceWorkFloats << kPieceOrder);
  }

  void AddLevel(int order, int level) {
    const int s = Layout::Split(order);
    const int r = order - s;
    if (r <= kPieceOrder) {
      setup_.twiddles = Keep(Layout::Radix4(r));
      NeedWork(Layout::kPieceWorkFloats << r);
    } else if (Layout::Split(r) == 0) {
      AddHalves(r);
    } else {
      AddLevel(r, level + 1);
    }
    setup_.columnFftTwiddles[level] = Keep(Layout::Radix4(s));
    NeedWork(std::size_t{8} << s);  // four columns of 2^s values
    // Per quad of columns and stored row i: W^(c rev(i)) for the four columns c, L = 2^order.
    const long long length = 1LL << order;
    AlignedFloats columns(std::size_t{2} << order);
    std::size_t at = 0;
    for (long long c0 = 0; c0 < (1LL << r); c0 += 4) {
      for (std::uint32_t i = 0; i < (1u << s); ++i) {
        const long long k = ReverseBits(i, s);
        for (long long c = c0; c < c0 + 4; ++c) {
          const std::size_t cosine = Layout::kColumnPairs ? at + 2 * (c - c0) : at + (c - c0);
          const std::size_t sine = Layout::kColumnPairs ? cosine + 1 : cosine + 4;
          columns[cosine] = TwiddleCos(k * c, length);
          columns[sine] = TwiddleNegSin(k * c, length);
        }
        at += 8;
      }
    }
    setup_.levelTwiddles[level] = Keep(std::move(columns));
  }

  RealFftSetup setup_{};
  std::vector<AlignedFloats> tables_;
  std::size_t workFloats_ = 0;
  AlignedFloats work_{0};
};

/// The route of `Layout` as tests/support/large_order_route_cases.h runs it: the bit-reversed copy
/// of the 2^m values x, `offset` floats past a 64-byte boundary, transformed in place with a
/// set-up of the route's tables, scaled by `scale` unless it is 0.
template <class Layout>
std::vector<float> RunLargeOrderRoute(int m, const std::vector<float>& x, std::size_t offset,
                                      float scale) {
  LargeOrderTestSetup<Layout> setup(m, scale);
  AlignedFloats data(BitReversed(x, 1 << m), offset);
  Layout::Transform(setup.get(), data.data(), m, setup.work());
  return std::vector<float>(data.data(), data.data() + x.size());
}

}  // namespace sonvik
