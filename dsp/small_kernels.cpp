#include "dsp/small_kernels.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace sonvik {
namespace {

// Single-precision constants, as bit patterns so that every build reads the same values.
constexpr float kHalfRoot2 = std::bit_cast<float>(std::uint32_t{0x3F3504F3});     // sqrt(1/2)
constexpr float kNegHalfRoot2 = std::bit_cast<float>(std::uint32_t{0xBF3504F3});  // -sqrt(1/2)
constexpr float kRoot2 = std::bit_cast<float>(std::uint32_t{0x3FB504F3});         // sqrt(2)
constexpr float kNegRoot2 = std::bit_cast<float>(std::uint32_t{0xBFB504F3});      // -sqrt(2)

// A first-stage value of a scaled member is multiplied as soon as it is formed.
template <bool kScaled>
float First(float value, float scale) {
  if constexpr (kScaled) {
    return value * scale;
  } else {
    return value;
  }
}

// Every input is read before any output is written, so source may be destination.
template <bool kScaled>
void Forward2(const float* x, float* y, float scale) {
  const float y0 = First<kScaled>(x[0] + x[1], scale);
  const float y1 = First<kScaled>(x[0] - x[1], scale);
  y[0] = y0;
  y[1] = y1;
}

template <bool kScaled>
void Forward4(const float* x, float* y, float scale) {
  const float a0 = First<kScaled>(x[0] + x[2], scale);
  const float a1 = First<kScaled>(x[1] + x[3], scale);
  const float b0 = First<kScaled>(x[0] - x[2], scale);
  const float b1 = First<kScaled>(x[3] - x[1], scale);
  y[0] = a0 + a1;
  y[1] = a0 - a1;
  y[2] = b0;
  y[3] = b1;
}

template <bool kScaled>
void Forward8(const float* x, float* y, float scale) {
  float a[4];
  float b[4];
  for (int i = 0; i < 4; ++i) {
    a[i] = First<kScaled>(x[i] + x[i + 4], scale);
    b[i] = First<kScaled>(x[i] - x[i + 4], scale);
  }
  const float p = a[0] + a[2];
  const float q = a[1] + a[3];
  const float t = (b[1] - b[3]) * kHalfRoot2;
  const float u = (b[1] + b[3]) * kNegHalfRoot2;
  y[0] = p + q;
  y[1] = p - q;
  y[2] = t + b[0];
  y[3] = u - b[2];
  y[4] = a[0] - a[2];
  y[5] = a[3] - a[1];
  y[6] = b[0] - t;
  y[7] = u + b[2];
}

template <bool kScaled>
void Inverse4(const float* x, float* y, float scale) {
  const float u = First<kScaled>(x[0] + x[1], scale);
  const float v = First<kScaled>(x[0] - x[1], scale);
  const float alpha = First<kScaled>(x[2] + x[2], scale);
  const float beta = First<kScaled>(x[3] + x[3], scale);
  y[0] = u + alpha;
  y[1] = v - beta;
  y[2] = u - alpha;
  y[3] = v + beta;
}

template <bool kScaled>
void Inverse8(const float* x, float* y, float scale) {
  const float p = First<kScaled>(x[0] + x[1], scale);
  const float q = First<kScaled>(x[0] - x[1], scale);
  const float alpha = First<kScaled>(x[4] + x[4], scale);
  const float beta = First<kScaled>(x[5] + x[5], scale);
  const float s = First<kScaled>(x[2] + x[6], scale);
  const float d = First<kScaled>(x[2] - x[6], scale);
  const float t = First<kScaled>(x[3] + x[7], scale);
  const float u = First<kScaled>(x[3] - x[7], scale);
  const float e0 = p + alpha;
  const float e2 = p - alpha;
  const float o1 = q - beta;
  const float o3 = q + beta;
  const float g = (d - t) * kRoot2;
  const float h = (d + t) * kNegRoot2;
  y[0] = e0 + (s + s);
  y[4] = e0 - (s + s);
  y[2] = e2 - (u + u);
  y[6] = e2 + (u + u);
  y[1] = g + o1;
  y[5] = o1 - g;
  y[3] = h + o3;
  y[7] = o3 - h;
}

template <int N, bool kScaled>
void Forward(const float* x, float* y, float scale) {
  if constexpr (N == 1) {
    if constexpr (kScaled) {
      y[0] = x[0] * scale;
    } else {
      // Copied as a word, so that every bit pattern, signalling NaNs included, passes unchanged.
      std::memmove(y, x, sizeof(float));
    }
  } else if constexpr (N == 2) {
    Forward2<kScaled>(x, y, scale);
  } else if constexpr (N == 4) {
    Forward4<kScaled>(x, y, scale);
  } else {
    static_assert(N == 8);
    Forward8<kScaled>(x, y, scale);
  }
}

}  // namespace

template <int N>
void RealFftSmallKernel(const float* source, float* destination) {
  Forward<N, false>(source, destination, 1.0f);
}

template <int N>
void RealFftSmallScaledKernel(const float* source, float* destination, float scale) {
  Forward<N, true>(source, destination, scale);
}

template <int N>
void RealInverseFftSmallKernel(const float* source, float* destination) {
  if constexpr (N == 4) {
    Inverse4<false>(source, destination, 1.0f);
  } else {
    static_assert(N == 8);
    Inverse8<false>(source, destination, 1.0f);
  }
}

template <int N>
void RealInverseFftSmallScaledKernel(const float* source, float* destination, float scale) {
  if constexpr (N == 4) {
    Inverse4<true>(source, destination, scale);
  } else {
    static_assert(N == 8);
    Inverse8<true>(source, destination, scale);
  }
}

template void RealFftSmallKernel<1>(const float*, float*);
template void RealFftSmallKernel<2>(const float*, float*);
template void RealFftSmallKernel<4>(const float*, float*);
template void RealFftSmallKernel<8>(const float*, float*);
template void RealFftSmallScaledKernel<1>(const float*, float*, float);
template void RealFftSmallScaledKernel<2>(const float*, float*, float);
template void RealFftSmallScaledKernel<4>(const float*, float*, float);
template void RealFftSmallScaledKernel<8>(const float*, float*, float);
template void RealInverseFftSmallKernel<4>(const float*, float*);
template void RealInverseFftSmallKernel<8>(const float*, float*);
template void RealInverseFftSmallScaledKernel<4>(const float*, float*, float);
template void RealInverseFftSmallScaledKernel<8>(const float*, float*, float);

const RealSmallKernel RealFftSmallKernelTable[kSmallKernelOrders] = {
    RealFftSmallKernel<1>, RealFftSmallKernel<2>, RealFftSmallKernel<4>, RealFftSmallKernel<8>};
const RealSmallScaledKernel RealFftSmallScaledKernelTable[kSmallKernelOrders] = {
    RealFftSmallScaledKernel<1>, RealFftSmallScaledKernel<2>, RealFftSmallScaledKernel<4>,
    RealFftSmallScaledKernel<8>};

}  // namespace sonvik
