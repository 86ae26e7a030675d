#include "dsp/path1/large_order_route.h"

#include "dsp/path1/path1_kernels.h"
#include "dsp/path_traits.h"

namespace sonvik {
namespace {

// Every radix-4 pass of this route is at most 1024 values long: the halves route joins pieces of
// this size.
constexpr int kPieceOrder = Path1::kTableOrderLimit;
constexpr int kPieceLength = 1 << kPieceOrder;

void ScaleIfAsked(const RealFftSetup* setup, float* data, int values) {
  if (setup->scaleForward == 1) ScaleFloats_Path1(setup->scaleFactor, data, 2 * values);
}

// The rows of one level, each transformed in its own way by its order r.
void TransformRow(const RealFftSetup* setup, float* row, int r, int level, float* work) {
  const int length = 1 << r;
  if (r <= kPieceOrder) {
    Radix4BlockPasses_Path1(row, length, setup->twiddles, work, 0);
    ScaleIfAsked(setup, row, length);
  } else if (LargeOrderSplit<Path1>(r) == 0) {
    SplitHalvesLevel_Path1(setup, row, length, setup->radix2Twiddles, work, 0);
  } else {
    FourStepLevel_Path1(setup, row, r, level + 1, work);
  }
}

}  // namespace

void FourStepTransform_Path1(const RealFftSetup* setup, float* data, int m, float* work) {
  if (LargeOrderSplit<Path1>(m) == 0) {
    SplitHalvesTransform_Path1(setup, data, 1 << m, work);
  } else {
    FourStepLevel_Path1(setup, data, m, 0, work);
  }
}

void FourStepLevel_Path1(const RealFftSetup* setup, float* data, int m, int level, float* work) {
  const int s = LargeOrderSplit<Path1>(m);
  const int r = m - s;
  const int rowLength = 1 << r;
  const int rows = 1 << s;
  for (int k = 0; k < rows; ++k) TransformRow(setup, data + 2 * rowLength * k, r, level, work);
  // After the rows, column c holds the row transforms at c in bit-reversed row order; the gather
  // multiplies them by W_n^(c rev(k)) and the column transforms finish the four-step.
  const float* columnTwiddles = setup->levelTwiddles[level];
  const float* columnFft = setup->columnFftTwiddles[level];
  const int interleave = level == 0 ? 1 : 0;
  for (int j = 0; j < rowLength; j += 4) {
    ColumnQuadGather_Path1(data + 2 * j, work, columnTwiddles + 2 * rows * j, 1, rowLength, rows);
    for (int b = 0; b < 4; ++b) {
      Radix4BlockPasses_Path1(work + 2 * rows * b, rows, columnFft, nullptr, 0);
    }
    ColumnQuadScatter_Path1(data + 2 * j, work, rowLength, rows, interleave);
  }
}

void SplitHalvesTransform_Path1(const RealFftSetup* setup, float* data, int n, float* work) {
  SplitHalvesLevel_Path1(setup, data, n, setup->radix2Twiddles, work, 1);
}

void SplitHalvesLevel_Path1(const RealFftSetup* setup, float* data, int n, const float* twiddles,
                            float* work, int interleave) {
  const int half = n / 2;
  float* second = data + 2 * half;
  if (half == kPieceLength) {
    for (float* piece : {data, second}) {
      Radix4BlockPasses_Path1(piece, kPieceLength, setup->twiddles, work, 0);
      ScaleIfAsked(setup, piece, kPieceLength);
    }
  } else {
    // The joins of half the length read the table a quarter of this length further on.
    const float* inner = twiddles + 2 * (n / 4);
    SplitHalvesLevel_Path1(setup, data, half, inner, work, 0);
    SplitHalvesLevel_Path1(setup, second, half, inner, work, 0);
  }
  HalvesJoinPass_Path1(data, n, twiddles, interleave);
}

}  // namespace sonvik
