// The four-step levels of paths 2 to 4.
//
// Why the result is the transform: after the bit reversal, row b of a level holds at position t the
// input x(j) with j = rev_r(t) H + rev_s(b), so the row transform leaves in row b, column c the
// length-R transform of the subsequence x(u H + rev_s(b)). The column stages are then the last s
// stages of one decimation-in-time transform across the rows: radix-4 stage u has length
// L = 2^(r + 2 + 2u) and combines, for each column c, rows 4^u apart with the twiddles of
// j = 2^r k + c (k the row within its quarter), and an odd s ends with a radix-2 stage of length
// 2^o. Row b, column c then holds X(b R + c).

#include <cstddef>

#include "dsp/path_traits.h"
#include "dsp/sse/large_order_kernels.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

constexpr int kRadix4TwiddleFloats = 6;  // per position of a radix-4 column stage
constexpr int kRadix2TwiddleFloats = 2;  // per position of a radix-2 column stage

template <class Path>
void TransformLevel(const RealFftSetup& setup, float* data, int order, int level, float* work) {
  const int s = LargeOrderSplit<Path>(order);
  const int r = order - s;
  const int rowLength = 1 << r;
  const int rows = 1 << s;
  for (int b = 0; b < rows; ++b) {
    float* row = data + 2 * static_cast<std::ptrdiff_t>(rowLength) * b;
    if (r <= Path::kTableOrderLimit) {
      Radix4BlockPasses<Path>(row, rowLength, setup.twiddles, work, 0);
      if (setup.scaleForward == 1) ScaleFloats<Path>(setup.scaleFactor, row, 2 * rowLength);
    } else {
      TransformLevel<Path>(setup, row, r, level + 1, work);
    }
  }
  // Each group reads its own part of the level's table, in the order the set-up wrote it.
  const float* table = setup.levelTwiddles[level];
  const int width = 1 << (LargeOrderGroup<Path>(order) - s);
  const int interleave = level == 0 ? 1 : 0;
  for (int g = 0; g < rowLength; g += width) {
    float* columns = data + 2 * g;
    ColumnGather<Path>(columns, work, rowLength, rows, width);
    int span = width;
    int groups = rows;
    for (int stage = 0; stage < s / 2; ++stage) {
      groups /= 4;
      ColumnRadix4Pass<Path>(work, work, span, groups, table);
      table += kRadix4TwiddleFloats * span;
      span *= 4;
    }
    if (s % 2 == 1) {
      ColumnRadix2Pass<Path>(work, work, span, 1, table);
      table += kRadix2TwiddleFloats * span;
    }
    ColumnScatter<Path>(columns, work, rowLength, rows, width, interleave);
  }
}

}  // namespace

template <class Path>
void FourStepTransform(const RealFftSetup* setup, float* data, int m, float* work) {
  if (LargeOrderSplit<Path>(m) == 0) {
    SplitHalvesTransform<Path>(setup, data, 1 << m, work);
    return;
  }
  TransformLevel<Path>(*setup, data, m, 0, work);
}

template void FourStepTransform<Path2>(const RealFftSetup*, float*, int, float*);
template void FourStepTransform<Path3>(const RealFftSetup*, float*, int, float*);
template void FourStepTransform<Path4>(const RealFftSetup*, float*, int, float*);

}  // namespace sonvik
