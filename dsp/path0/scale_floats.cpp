#include "dsp/path0/path0_kernels.h"
#include "dsp/path0/x87_complex.h"

namespace sonvik {

void ScaleFloats_Path0(float scale, float* data, int count) {
  // The product of two singles is exact in extended precision, so each value is rounded once.
  const long double factor = scale;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    data[i] = static_cast<float>(data[i] * factor);
    data[i + 1] = static_cast<float>(data[i + 1] * factor);
    data[i + 2] = static_cast<float>(data[i + 2] * factor);
    data[i + 3] = static_cast<float>(data[i + 3] * factor);
  }
  for (; i < count; ++i) data[i] = static_cast<float>(data[i] * factor);
}

}  // namespace sonvik
