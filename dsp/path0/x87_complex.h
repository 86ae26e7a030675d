#pragma once

// Complex arithmetic of path 0 in the x87 unit. Values are loaded from single-precision memory
// into extended precision (`long double` is the x87 register format on x86), combined there and
// rounded to single precision only when they are stored. Internal to dsp/path0.

#include <cstdint>
#include <cstring>

// Path 0 computes in the x87 unit on every target. On x86-64 the compiler would otherwise move
// float arithmetic, and extended operations that it can prove exact in single precision, into SSE
// registers, scalar or vectorised; this keeps the rest of every path-0 source that includes the
// header on the x87 unit. A 32-bit build needs nothing: its baseline has no SSE.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC target("fpmath=387")
#pragma GCC optimize("no-tree-vectorize")
#endif

namespace sonvik {

/// A complex value held in x87 registers.
struct X87Complex {
  long double re;
  long double im;
};

inline X87Complex X87Load(const float* p) {
  return {p[0], p[1]};
}
inline void X87Store(float* p, X87Complex z) {
  p[0] = static_cast<float>(z.re);
  p[1] = static_cast<float>(z.im);
}
inline X87Complex operator+(X87Complex x, X87Complex y) {
  return {x.re + y.re, x.im + y.im};
}
inline X87Complex operator-(X87Complex x, X87Complex y) {
  return {x.re - y.re, x.im - y.im};
}

/// x times the twiddle (u, v) stored as (cos, -sin) at `tw`.
inline X87Complex X87MulTwiddle(X87Complex x, const float* tw) {
  const long double u = tw[0];
  const long double v = tw[1];
  return {x.re * u - x.im * v, x.im * u + x.re * v};
}

/// b - i x and b + i x, formed by exchanging parts.
inline X87Complex X87MinusI(X87Complex b, X87Complex x) {
  return {b.re + x.im, b.im - x.re};
}
inline X87Complex X87PlusI(X87Complex b, X87Complex x) {
  return {b.re - x.im, b.im + x.re};
}

/// Moves one float as a 32-bit word, never through the x87 unit, which would quiet a signalling
/// NaN.
inline void X87MoveWord(const float* from, float* to) {
  std::memcpy(to, from, sizeof(float));
}

}  // namespace sonvik
