#include "dsp/path1/path1_kernels.h"
#include "dsp/sse/split_block.h"

namespace sonvik {

void ScaleFloats_Path1(float scale, float* data, int count) {
  ScaleFloatsFromTheEnd(scale, data, count);
}

}  // namespace sonvik
