#include "dsp/path0/large_order_route.h"

#include <cstddef>

#include "dsp/path0/path0_kernels.h"
#include "dsp/path0/x87_complex.h"
#include "dsp/path_traits.h"

namespace sonvik {
namespace {

constexpr int kPieceOrder = Path0::kTableOrderLimit;
constexpr int kPieceLength = 1 << kPieceOrder;
// Butterflies per quarter that one run of a join level covers.
constexpr int kJoinRunLength = 256;

void ScaleIfAsked(const RealFftSetup* setup, float* data, int values) {
  if (setup->scaleForward == 1) ScaleFloats_Path0(setup->scaleFactor, data, 2 * values);
}

// Column c of a level holds the row transforms at c in bit-reversed row order. Four columns at a
// time: multiplied by W_n^(c rev(k)) on the way into the buffers, transformed there, copied back.
void TransformColumns(const RealFftSetup* setup, float* data, int rowLength, int rows, int level,
                      float* work) {
  const float* tw = setup->levelTwiddles[level];
  const float* columnFft = setup->columnFftTwiddles[level];
  for (int j = 0; j < rowLength; j += 4) {
    for (int k = 0; k < rows; ++k) {
      const float* row = data + 2 * (static_cast<std::ptrdiff_t>(rowLength) * k + j);
      for (int b = 0; b < 4; ++b, tw += 2) {
        X87Store(work + 2 * (rows * b + k), X87MulTwiddle(X87Load(row + 2 * b), tw));
      }
    }
    for (int b = 0; b < 4; ++b) Radix4BlockPasses_Path0(work + 2 * rows * b, rows, columnFft);
    for (int k = 0; k < rows; ++k) {
      float* row = data + 2 * (static_cast<std::ptrdiff_t>(rowLength) * k + j);
      for (int b = 0; b < 4; ++b) {
        X87MoveWord(work + 2 * (rows * b + k), row + 2 * b);
        X87MoveWord(work + 2 * (rows * b + k) + 1, row + 2 * b + 1);
      }
    }
  }
}

}  // namespace

void FourStepTransform_Path0(const RealFftSetup* setup, float* data, int m, float* work) {
  if (LargeOrderSplit<Path0>(m) == 0) {
    SplitHalvesTransform_Path0(setup, data, 1 << m);
  } else {
    FourStepLevel_Path0(setup, data, m, 0, work);
  }
}

void FourStepLevel_Path0(const RealFftSetup* setup, float* data, int m, int level, float* work) {
  const int s = LargeOrderSplit<Path0>(m);
  const int r = m - s;
  const int rowLength = 1 << r;
  const int rows = 1 << s;
  for (int k = 0; k < rows; ++k) {
    float* row = data + 2 * static_cast<std::ptrdiff_t>(rowLength) * k;
    if (r <= kPieceOrder) {
      Radix4BlockPasses_Path0(row, rowLength, setup->twiddles);
      ScaleIfAsked(setup, row, rowLength);
    } else if (LargeOrderSplit<Path0>(r) == 0) {
      SplitHalvesTransform_Path0(setup, row, rowLength);
    } else {
      FourStepLevel_Path0(setup, row, r, level + 1, work);
    }
  }
  TransformColumns(setup, data, rowLength, rows, level, work);
}

void SplitHalvesTransform_Path0(const RealFftSetup* setup, float* data, int n) {
  for (int start = n - kPieceLength; start >= 0; start -= kPieceLength) {
    float* piece = data + 2 * start;
    Radix4BlockPasses_Path0(piece, kPieceLength, setup->twiddles);
    ScaleIfAsked(setup, piece, kPieceLength);
  }
  HalvesJoinPass_Path0(data, n, kPieceLength, setup->radix2Twiddles, kJoinRunLength);
}

void HalvesJoinPass_Path0(float* data, int n, int pieceLength, const float* twiddles,
                          int runLength) {
  const int run = runLength / 2;
  for (int join = 2 * pieceLength; join <= n; join *= 2) {
    const int quarter = join / 4;
    const int stride = n / join;  // entry k n/J of the full-length table is W_J^k
    for (int first = 0; first < quarter; first += run) {
      const int last = first + run < quarter ? first + run : quarter;
      for (int base = 0; base < n; base += join) {
        float* a = data + 2 * base;
        float* b = a + join;  // floats of the second block start J/2 values on
        for (int k = first; k < last; ++k) {
          const float* tw = twiddles + 2 * static_cast<std::ptrdiff_t>(k) * stride;
          // First quarter: t = B(k) W^k. Second: W^(k + J/4) = -i W^k, so t = -i B(k + J/4) W^k.
          const X87Complex t0 = X87MulTwiddle(X87Load(b + 2 * k), tw);
          const X87Complex turned = X87MulTwiddle(X87Load(b + 2 * (k + quarter)), tw);
          const X87Complex t1 = {turned.im, -turned.re};
          const X87Complex a0 = X87Load(a + 2 * k);
          const X87Complex a1 = X87Load(a + 2 * (k + quarter));
          X87Store(a + 2 * k, a0 + t0);
          X87Store(b + 2 * k, a0 - t0);
          X87Store(a + 2 * (k + quarter), a1 + t1);
          X87Store(b + 2 * (k + quarter), a1 - t1);
        }
      }
    }
  }
}

}  // namespace sonvik
