#include "dsp/path0/path0_kernels.h"
#include "dsp/path0/x87_complex.h"

namespace sonvik {
namespace {

// Six floats per entry of the radix-4 table: W^k, W^2k, W^3k as (cos, -sin) pairs.
constexpr int kEntryFloats = 6;

// The four-point butterfly on bit-reversed quadruples: L = 4.
void FirstStage(float* data, int n) {
  for (int v = 0; v < n; v += 4) {
    float* p = data + 2 * v;
    const X87Complex c0 = X87Load(p);
    const X87Complex c1 = X87Load(p + 2);
    const X87Complex c2 = X87Load(p + 4);
    const X87Complex c3 = X87Load(p + 6);
    const X87Complex s01 = c0 + c1;
    const X87Complex d01 = c0 - c1;
    const X87Complex s23 = c2 + c3;
    const X87Complex d23 = c2 - c3;
    X87Store(p, s01 + s23);
    X87Store(p + 2, X87MinusI(d01, d23));
    X87Store(p + 4, s01 - s23);
    X87Store(p + 6, X87PlusI(d01, d23));
  }
}

// Radix-2 stage of length 8 for odd orders. W8^1 is table entry n/8; W8^2 = -i and
// W8^3 = (-cos, -sin) of the same angle come from it without further table reads.
void RadixTwoEight(float* data, int n, const float* twiddles) {
  const float* w1 = twiddles + kEntryFloats * (n / 8);
  const long double u = w1[0];
  const long double v = w1[1];
  for (int base = 0; base < n; base += 8) {
    float* p = data + 2 * base;
    X87Complex t[4];
    t[0] = X87Load(p + 8);
    const X87Complex x5 = X87Load(p + 10);
    t[1] = {x5.re * u - x5.im * v, x5.im * u + x5.re * v};
    const X87Complex x6 = X87Load(p + 12);
    t[2] = {x6.im, -x6.re};
    const X87Complex x7 = X87Load(p + 14);
    t[3] = {-x7.re * u - x7.im * v, -x7.im * u + x7.re * v};
    for (int k = 0; k < 4; ++k) {
      const X87Complex a = X87Load(p + 2 * k);
      X87Store(p + 2 * k, a + t[k]);
      X87Store(p + 2 * k + 8, a - t[k]);
    }
  }
}

// One radix-4 stage of length `length`: butterfly k takes table entry k * (n / length).
void Radix4Stage(float* data, int n, int length, const float* twiddles) {
  const int quarter = length / 4;
  const int stride = kEntryFloats * (n / length);
  for (int base = 0; base < n; base += length) {
    float* g = data + 2 * base;
    const float* tw = twiddles;
    for (int k = 0; k < quarter; ++k, tw += stride) {
      float* p0 = g + 2 * k;
      float* p1 = p0 + 2 * quarter;
      float* p2 = p1 + 2 * quarter;
      float* p3 = p2 + 2 * quarter;
      const X87Complex a = X87Load(p0);
      X87Complex b = X87Load(p1);
      X87Complex c = X87Load(p2);
      X87Complex d = X87Load(p3);
      if (k != 0) {
        // The second quarter takes the squared twiddle and the third the first power, because
        // the sub-transforms lie in bit-reversed order.
        b = X87MulTwiddle(b, tw + 2);
        c = X87MulTwiddle(c, tw);
        d = X87MulTwiddle(d, tw + 4);
      }
      const X87Complex apb = a + b;
      const X87Complex amb = a - b;
      const X87Complex cpd = c + d;
      const X87Complex cmd = c - d;
      X87Store(p0, apb + cpd);
      X87Store(p1, X87MinusI(amb, cmd));
      X87Store(p2, apb - cpd);
      X87Store(p3, X87PlusI(amb, cmd));
    }
  }
}

}  // namespace

void Radix4BlockPasses_Path0(float* data, int n, const float* twiddles) {
  FirstStage(data, n);
  int length = 16;
  if ((static_cast<std::uint32_t>(n) & 0xAAAAAAAAu) != 0) {  // odd half-length order
    if (n >= 8) RadixTwoEight(data, n, twiddles);
    length = 32;
  }
  for (; length <= n; length *= 4) Radix4Stage(data, n, length, twiddles);
}

}  // namespace sonvik
