#pragma once

// The vector kernels of paths 2 to 4, instantiated for Path2, Path3 and Path4. Path 3 runs path
// 4's code with smaller cache blocks; path 2 has a stage plan of its own for odd orders (an
// 8-point first stage, radix-4 stages only), which gives the same transform with other rounding.
//
// Complex values are (real, imaginary) float pairs. Inside the passes they are held in split
// blocks: four consecutive values as four real parts, then four imaginary parts, in the same 32
// bytes that they take interleaved. Transforms are forward and unscaled,
// X(k) = sum over j of x(j) e^(-2 pi i jk/n).
//
// Kernels check nothing: the driver guarantees sizes, tables and alignment as stated with each.
// They write only the data and work area given to them and read their tables, so any number of
// threads may run them with one set-up, each with its own arrays.
//
// This header holds no vector types, so that code built for any instruction set may include it.

#include <cstdint>

#include "dsp/path_traits.h"

namespace sonvik {

/// Writes to `dst` the transform of the n complex values of `src` (natural order), for
/// 8 <= n <= 2^Path::kSingleCallOrderLimit, natural order and interleaved. `permutation` and
/// `twiddles` are the set-up's bit-reversal index table and radix-4 table for this n (not read for
/// n = 8). `src` and `dst` need float alignment and are equal or disjoint. The passes run in `dst`
/// when it is not `src` and starts on a 16-byte boundary; otherwise in `work` (8n bytes, 16-byte
/// boundary), which for n = 8 or an aligned separate `dst` is not touched and may be null.
template <class Path>
void ComplexFftSingleCall(const float* src, float* dst, int n, const float* twiddles,
                          const std::uint32_t* permutation, float* work);

/// Transforms the n complex values of `data` (n >= 32), which hold the input in bit-reversed
/// order, into natural order: interleaved when `interleaveOutput` is 1, else in split blocks.
/// `twiddles` is the radix-4 table for this n. The passes run in `data` when it starts on a
/// 16-byte boundary, else in `work` (8n bytes, 16-byte boundary; may be null for aligned data).
template <class Path>
void Radix4BlockPasses(float* data, int n, const float* twiddles, float* work,
                       int interleaveOutput);

/// Value i of `dst` becomes value rev(i) of `src` (rev reverses log2 n bits), for n = 8 or
/// n >= 16; `table` is the bit-reversal index table for this n. The arrays must not overlap.
template <class Path>
void BitReverseCopy(const float* src, float* dst, int n, const std::uint32_t* table);

/// The same permutation of `data` in place.
template <class Path>
void BitReverseInPlace(float* data, int n, const std::uint32_t* table);

/// Multiplies the first `count` floats of `data` by `scale` (one rounding each); nothing for a
/// count of 0 or less. Touches no float outside them.
template <class Path>
void ScaleFloats(float scale, float* data, int count);

/// Turns, in place, the n-point complex transform in `data` (n >= 8), whose value 0 already holds
/// X(0) and X(N/2), into the packed real spectrum of N = 2n points. `realSplit` is the set-up's
/// real-split table (16-byte aligned); value 0 is not touched; `mode` is not read.
template <class Path>
void RealSpectrumRecombine(float* data, int n, int mode, const float* realSplit);

}  // namespace sonvik
