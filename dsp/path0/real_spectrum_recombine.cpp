/*
 * Recombines values k and n - k of a half-length transform in pairs, in place, leaving slot 0
 * alone.
 */
#include <cstring>

#include "dsp/path0/path0_kernels.h"
#include "dsp/path0/x87_complex.h"

namespace sonvik {

void RealSpectrumRecombine_Path0(float* data, int n, int mode, const float* realSplit) {
  const bool forward = mode > 0;
  // Each pass owns its two slots. For n = 8 the pairs are (1,7), (2,6), (3,5), and value 4, its
  // own partner, is left for after the loop.
  for (int k = 1; k < n / 2; ++k) {
    float* zk = data + 2 * k;
    float* zj = data + 2 * (n - k);
    // All four parts are read before any is overwritten.
    const long double a = zk[0];
    const long double c = zk[1];
    const long double b = zj[0];
    const long double d = zj[1];
    const long double tableA = realSplit[2 * k];
    const long double tableB = realSplit[2 * k + 1];
    const long double sum = c + d;
    const long double diff = a - b;
    if (forward) {
      // With a = 3, c = 2, b = 1, d = 0 and both table entries 0.5, p = 2 and q = 0, giving (3, 0)
      // and (1, -2).
      const long double p = tableA * sum + tableB * diff;
      const long double q = tableB * sum - tableA * diff;
      zk[0] = static_cast<float>(b + p);
      zk[1] = static_cast<float>(q - d);
      zj[0] = static_cast<float>(a - p);
      zj[1] = static_cast<float>(q - c);
    } else {
      const long double p = tableA * sum - tableB * diff;
      const long double q = tableB * sum + tableA * diff;
      zk[0] = static_cast<float>(a + p);
      zk[1] = static_cast<float>(c - q);
      zj[0] = static_cast<float>(b - p);
      zj[1] = static_cast<float>(d - q);
    }
  }
  if (forward && n >= 2) {
    // X(N/4) is the conjugate of z(n/2): the sign bit is flipped, so +0 becomes -0.
    std::uint32_t bits;
    // Float n + 1 is the imaginary part of value n/2.
    std::memcpy(&bits, data + n + 1, sizeof bits);
    bits ^= 0x80000000u;
    std::memcpy(data + n + 1, &bits, sizeof bits);
  }
}

}  // namespace sonvik
