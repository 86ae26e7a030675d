#pragma once

// The large-order route of paths 2 to 4, instantiated for Path2, Path3 and Path4: the half-length
// complex transform for m above the path's table limit B (17, 16, 15), after the driver has put
// the n = 2^m values into bit-reversed order. The path's largeOrderSplit and largeOrderGroup
// decide the levels (dsp/large_order_setup.h); the set-up's large-order block holds the tables.
//
// A level of order o with split s is H = 2^s rows of R = 2^r values (r = o - s). Its rows are
// transformed first, by the block passes when r <= B and as the next deeper level otherwise, and
// left in split blocks. Its columns then go, G = 2^(T - s) adjacent ones at a time, into the work
// area, where the remaining s stages of the transform run across the rows with twiddles that also
// carry the four-step factors, and back. Level 0 stores interleaved pairs, deeper levels split
// blocks, which is what the level above them reads. Afterwards row v, column c holds X(c + R v).
//
// Complex values are (real, imaginary) float pairs; a split block is four consecutive values as
// four real parts, then four imaginary parts, in the same 32 bytes. Arithmetic is single precision
// without fused operations, so paths 4 and 3, which share their split tables, give the same bits
// but for the sign of a zero, and path 2 does as well for even m. Kernels check nothing: the
// driver guarantees sizes, tables and alignment. They write only the data and the work area given
// to them, so any number of threads may run them with one set-up.

#include "dsp/real_fft.h"

namespace sonvik {

/// The transform, in place, of the n = 2^m values of `data` (B < m <= 29, bit-reversed order on
/// entry, natural order and interleaved on return), times scaleFactor when the set-up scales: each
/// row (or piece) is scaled once, right after its block passes. `setup` is the path's record of
/// order m + 1; `work` holds its workBytes on a 16-byte boundary. `data` needs 8-byte alignment.
/// An order whose split is 0 takes SplitHalvesTransform.
template <class Path>
void FourStepTransform(const RealFftSetup* setup, float* data, int m, float* work);

/// For each of `rows` rows, the `width` values at src + row * stride go to dst + row * width,
/// copied bit for bit 8 at a time, so split blocks stay split blocks. Counts are complex values;
/// `width` is a multiple of 8. `dst` is on a 16-byte boundary, `src` needs 8-byte alignment.
template <class Path>
void ColumnGather(const float* src, float* dst, int stride, int rows, int width);

/// One radix-4 stage on `groups` consecutive groups of 4 span values in split blocks (`span` a
/// multiple of 4): a0 = x(p), a1 = x(p + span) W2, a2 = x(p + 2 span) W1, a3 = x(p + 3 span) W3,
/// then (a0 + a1) + (a2 + a3), (a0 - a1) - i (a2 - a3), (a0 + a1) - (a2 + a3),
/// (a0 - a1) + i (a2 - a3). Per four positions p, 24 floats of `twiddles`: cosines and negated
/// sines of W1, W2, W3 by fours; every group reads the same 6 span floats. `src` may be `dst`; all
/// three are on 16-byte boundaries.
template <class Path>
void ColumnRadix4Pass(const float* src, float* dst, int span, int groups, const float* twiddles);

/// One radix-2 stage on `groups` groups of 2 half values in split blocks: u = x(p + half) W(p),
/// x(p) + u and x(p) - u. Per four positions, 8 floats: four cosines, four negated sines; every
/// group reads the same 2 half floats. `src` may be `dst`; all on 16-byte boundaries.
template <class Path>
void ColumnRadix2Pass(const float* src, float* dst, int half, int groups, const float* twiddles);

/// The reverse of ColumnGather: the `width` values at src + row * width go to dst + row * stride,
/// as interleaved pairs when `interleave` is 1, else as the split blocks they are. `src` is on a
/// 16-byte boundary, `dst` needs 8-byte alignment.
template <class Path>
void ColumnScatter(float* dst, const float* src, int stride, int rows, int width, int interleave);

/// The split-halves route of n values in bit-reversed order: every piece of 2^B values by the
/// block passes (interleaved, with the radix-4 table of order B at word 9, scaled when the set-up
/// scales), then one SplitHalvesPass with b = 2^B and the radix-2 table of word 10, of order
/// log2 n. `work` holds 8 x 2^B bytes on a 16-byte boundary. No split table of these paths sends
/// an order here; the route serves any order that has none.
template <class Path>
void SplitHalvesTransform(const RealFftSetup* setup, float* data, int n, float* work);

/// Joins the n/b consecutive blocks of b interleaved values in `data`, each a natural-order
/// transform, level by level into the transform of all n: at block length len, A(k) + W^k B(k)
/// and A(k) - W^k B(k) for adjacent blocks A, B with W = e^(-2 pi i/(2 len)). `table` holds the
/// n/4 pairs (cos, -sin) of e^(-2 pi i j/n); the second half of each join reuses the first
/// half's pairs turned by -i. The butterflies go in groups of groupWidth/2 (groupWidth counts
/// floats, a power of two of at least 4), each group across every pair of blocks before the next
/// group's twiddles are read. Each value is formed in the x87 unit's extended precision and
/// rounded once, when it is stored. Nothing is done when n/b is 1 or groupWidth exceeds b.
template <class Path>
void SplitHalvesPass(float* data, int n, int b, const float* table, int groupWidth);

}  // namespace sonvik
