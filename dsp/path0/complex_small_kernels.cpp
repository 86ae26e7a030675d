/*
 * Computes 1, 2, 4 and 8 point transforms through one set of templates, with direction, scaling
 * and memory layout all fixed at compile time. An exported function wraps its pointers in an Io
 * object, and Run passes that to the routine for the size. The routines touch memory only through
 * the Io object's Load, Store and MoveWords, so the arithmetic is written once for both layouts.
 * They load every input before the first Store, which is what lets destination equal source. No
 * state outlives a call.
 */
#include "dsp/path0/complex_small_kernels.h"

#include <cstdint>
#include <cstring>

#include "dsp/path0/x87_complex.h"

namespace sonvik {
namespace {

// sqrt(1/2) as the nearest single, and its negation as stored.
constexpr std::uint32_t kRootHalfBits = 0x3F3504F3u;
constexpr std::uint32_t kMinusRootHalfBits = 0xBF3504F3u;

// Copying the bits fixes the exact single-precision value without any decimal conversion, and
// memcpy avoids reading an integer through a float pointer.
float FromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Where the parts of value n are read and those of value k written.
struct Interleaved {
  const float* source;
  float* destination;
  // Parts sit side by side, so value 3 has its real part at float 6 and its imaginary part at
  // float 7.
  X87Complex Load(int n) const { return X87Load(source + 2 * n); }
  void Store(int k, X87Complex z) const { X87Store(destination + 2 * k, z); }
  void MoveWords() const {
    X87MoveWord(source, destination);
    X87MoveWord(source + 1, destination + 1);
  }
};

// Offers the same Load, Store and MoveWords as Interleaved, since the routines take either type as
// Io. A new layout needs just these three.
struct Split {
  const float* sourceRe;
  const float* sourceIm;
  float* destinationRe;
  float* destinationIm;
  X87Complex Load(int n) const { return {sourceRe[n], sourceIm[n]}; }
  void Store(int k, X87Complex z) const {
    destinationRe[k] = static_cast<float>(z.re);
    destinationIm[k] = static_cast<float>(z.im);
  }
  void MoveWords() const {
    X87MoveWord(sourceRe, destinationRe);
    X87MoveWord(sourceIm, destinationIm);
  }
};

// A first-stage value, times the scale when the member is a scaled one.
template <bool kScaled>
X87Complex First(X87Complex z, long double scale) {
  // The plain variant ignores scale altogether, so it costs no multiplication.
  if constexpr (kScaled) {
    return {z.re * scale, z.im * scale};
  } else {
    return z;
  }
}

// b - i x (forward) or b + i x (inverse).
template <bool kInverse>
X87Complex TurnForward(X87Complex b, X87Complex x) {
  if constexpr (kInverse) {
    return X87PlusI(b, x);
  } else {
    return X87MinusI(b, x);
  }
}
// b + i x (forward) or b - i x (inverse).
template <bool kInverse>
X87Complex TurnBack(X87Complex b, X87Complex x) {
  // Flipping the direction flips the sign of i, so for a given direction the two turns always use
  // opposite signs.
  return TurnForward<!kInverse>(b, x);
}

template <bool kScaled, class Io>
void Dft1(const Io& io, long double scale) {
  if constexpr (kScaled) {
    // Only the scaled variant computes, so only it needs the round trip through extended
    // precision.
    io.Store(0, First<true>(io.Load(0), scale));
  } else {
    io.MoveWords();
  }
}

template <bool kScaled, class Io>
void Dft2(const Io& io, long double scale) {
  // Both values must be loaded first: in place, storing output 0 would overwrite the z0 that
  // output 1 still needs. Inputs 3 and 1 give 4 and 2, or 2 and 1 with a scale of 0.5.
  const X87Complex z0 = io.Load(0);
  const X87Complex z1 = io.Load(1);
  io.Store(0, First<kScaled>(z0 + z1, scale));
  io.Store(1, First<kScaled>(z0 - z1, scale));
}

// Real inputs 1, 2, 3, 4 give a0 = 4, a1 = 6, b0 = b1 = -2. The outputs are then 10, -2+2i, -2,
// -2-2i forward; the inverse exchanges outputs 1 and 3.
template <bool kInverse, bool kScaled, class Io>
void Dft4(const Io& io, long double scale) {
  const X87Complex z0 = io.Load(0);
  const X87Complex z1 = io.Load(1);
  const X87Complex z2 = io.Load(2);
  const X87Complex z3 = io.Load(3);
  // The scale goes in here and nowhere later. Each output is a sum of these four values, so it
  // carries the factor exactly once.
  const X87Complex a0 = First<kScaled>(z0 + z2, scale);
  const X87Complex a1 = First<kScaled>(z1 + z3, scale);
  const X87Complex b0 = First<kScaled>(z0 - z2, scale);
  const X87Complex b1 = First<kScaled>(z1 - z3, scale);
  io.Store(0, a0 + a1);
  io.Store(2, a0 - a1);
  // Forward, Z_1 = z0 - i z1 - z2 + i z3, which groups into b0 - i b1; Z_3 has the opposite sign
  // on i.
  io.Store(1, TurnForward<kInverse>(b0, b1));
  io.Store(3, TurnBack<kInverse>(b0, b1));
}

template <bool kInverse, bool kScaled, class Io>
void Dft8(const Io& io, long double scale) {
  // The constants are singles widened to extended precision, so they keep single accuracy although
  // the products are formed in extended.
  const long double c = FromBits(kRootHalfBits);
  const long double minusC = FromBits(kMinusRootHalfBits);
  X87Complex a[4];
  X87Complex b[4];
  {
    X87Complex z[8];
    for (int n = 0; n < 8; ++n) z[n] = io.Load(n);  // every input is read before any write
    for (int n = 0; n < 4; ++n) {
      // The sums a feed the even outputs and the differences b the odd ones.
      a[n] = First<kScaled>(z[n] + z[n + 4], scale);
      b[n] = First<kScaled>(z[n] - z[n + 4], scale);
    }
  }
  // The even outputs are a 4-point transform of a, with the same steps as Dft4 and each output
  // index doubled.
  const X87Complex q0 = a[0] + a[2];
  const X87Complex q1 = a[1] + a[3];
  const X87Complex q2 = a[0] - a[2];
  const X87Complex q3 = a[1] - a[3];
  io.Store(0, q0 + q1);
  io.Store(4, q0 - q1);
  io.Store(2, TurnForward<kInverse>(q2, q3));
  io.Store(6, TurnBack<kInverse>(q2, q3));
  // With w = e^(-i pi/4), Z_1 = (b0 - i b2) + w (b1 - i b3) = d0 + w e1, and Z_3 = (b0 + i b2) +
  // w^3 (b1 + i b3) = d2 + w^3 e3.
  const X87Complex d0 = TurnForward<kInverse>(b[0], b[2]);
  const X87Complex d2 = TurnBack<kInverse>(b[0], b[2]);
  const X87Complex e1 = TurnForward<kInverse>(b[1], b[3]);
  const X87Complex e3 = TurnBack<kInverse>(b[1], b[3]);
  // f1 = e1 e^(-i pi/4), f3 = e3 e^(-3i pi/4) forward; the conjugate factors inverse.
  X87Complex f1;
  X87Complex f3;
  // Both parts of each factor have magnitude c, so adding first leaves two multiplications instead
  // of four. For e1 = 1, f1 is (c, -c) forward and (c, c) inverse; for e3 = 1 forward, f3 is (-c,
  // -c).
  if constexpr (kInverse) {
    f1 = {(e1.re - e1.im) * c, (e1.re + e1.im) * c};
    f3 = {(e3.re + e3.im) * minusC, (e3.im - e3.re) * minusC};
  } else {
    f1 = {(e1.re + e1.im) * c, (e1.im - e1.re) * c};
    f3 = {(e3.re - e3.im) * minusC, (e3.re + e3.im) * minusC};
  }
  // Raising the output index by 4 negates the factor on the odd-numbered inputs, so outputs 5 and
  // 7 reuse f1 and f3 with a minus sign.
  io.Store(1, d0 + f1);
  io.Store(5, d0 - f1);
  io.Store(3, d2 + f3);
  io.Store(7, d2 - f3);
}

// Picks the routine at compile time; a size other than 1, 2, 4 or 8 stops the build at the
// static_assert. Sizes 1 and 2 drop kInverse because their factors are real.
template <int N, bool kInverse, bool kScaled, class Io>
void Run(const Io& io, float scale) {
  if constexpr (N == 1) {
    Dft1<kScaled>(io, scale);
  } else if constexpr (N == 2) {
    Dft2<kScaled>(io, scale);
  } else if constexpr (N == 4) {
    Dft4<kInverse, kScaled>(io, scale);
  } else {
    static_assert(N == 8);
    Dft8<kInverse, kScaled>(io, scale);
  }
}

}  // namespace

template <int N>
void ComplexFftSmallKernel(const float* source, float* destination) {
  // The 1.0f only fills the parameter: with kScaled false it is never multiplied in.
  Run<N, false, false>(Interleaved{source, destination}, 1.0f);
}
template <int N>
void ComplexFftSmallScaledKernel(const float* source, float* destination, float scale) {
  Run<N, false, true>(Interleaved{source, destination}, scale);
}
template <int N>
void ComplexInverseFftSmallKernel(const float* source, float* destination) {
  Run<N, true, false>(Interleaved{source, destination}, 1.0f);
}
template <int N>
void ComplexInverseFftSmallScaledKernel(const float* source, float* destination, float scale) {
  Run<N, true, true>(Interleaved{source, destination}, scale);
}

template <int N>
void SplitComplexFftSmallKernel(const float* sourceRe, const float* sourceIm, float* destinationRe,
                                float* destinationIm) {
  Run<N, false, false>(Split{sourceRe, sourceIm, destinationRe, destinationIm}, 1.0f);
}
template <int N>
void SplitComplexFftSmallScaledKernel(const float* sourceRe, const float* sourceIm,
                                      float* destinationRe, float* destinationIm, float scale) {
  Run<N, false, true>(Split{sourceRe, sourceIm, destinationRe, destinationIm}, scale);
}
template <int N>
void SplitComplexInverseFftSmallKernel(const float* sourceRe, const float* sourceIm,
                                       float* destinationRe, float* destinationIm) {
  Run<N, true, false>(Split{sourceRe, sourceIm, destinationRe, destinationIm}, 1.0f);
}
template <int N>
void SplitComplexInverseFftSmallScaledKernel(const float* sourceRe, const float* sourceIm,
                                             float* destinationRe, float* destinationIm,
                                             float scale) {
  Run<N, true, true>(Split{sourceRe, sourceIm, destinationRe, destinationIm}, scale);
}

// The twelve members of each layout.
template void ComplexFftSmallKernel<1>(const float*, float*);
// The template bodies live in this source file, so other sources can link only to the sizes
// instantiated here. A new size needs a branch in Run as well as its lines in this list.
template void ComplexFftSmallKernel<2>(const float*, float*);
template void ComplexFftSmallKernel<4>(const float*, float*);
template void ComplexFftSmallKernel<8>(const float*, float*);
template void ComplexFftSmallScaledKernel<1>(const float*, float*, float);
template void ComplexFftSmallScaledKernel<2>(const float*, float*, float);
template void ComplexFftSmallScaledKernel<4>(const float*, float*, float);
template void ComplexFftSmallScaledKernel<8>(const float*, float*, float);
template void ComplexInverseFftSmallKernel<4>(const float*, float*);
template void ComplexInverseFftSmallKernel<8>(const float*, float*);
template void ComplexInverseFftSmallScaledKernel<4>(const float*, float*, float);
template void ComplexInverseFftSmallScaledKernel<8>(const float*, float*, float);

template void SplitComplexFftSmallKernel<1>(const float*, const float*, float*, float*);
template void SplitComplexFftSmallKernel<2>(const float*, const float*, float*, float*);
template void SplitComplexFftSmallKernel<4>(const float*, const float*, float*, float*);
template void SplitComplexFftSmallKernel<8>(const float*, const float*, float*, float*);
template void SplitComplexFftSmallScaledKernel<1>(const float*, const float*, float*, float*,
                                                  float);
template void SplitComplexFftSmallScaledKernel<2>(const float*, const float*, float*, float*,
                                                  float);
template void SplitComplexFftSmallScaledKernel<4>(const float*, const float*, float*, float*,
                                                  float);
template void SplitComplexFftSmallScaledKernel<8>(const float*, const float*, float*, float*,
                                                  float);
template void SplitComplexInverseFftSmallKernel<4>(const float*, const float*, float*, float*);
template void SplitComplexInverseFftSmallKernel<8>(const float*, const float*, float*, float*);
template void SplitComplexInverseFftSmallScaledKernel<4>(const float*, const float*, float*, float*,
                                                         float);
template void SplitComplexInverseFftSmallScaledKernel<8>(const float*, const float*, float*, float*,
                                                         float);

}  // namespace sonvik
