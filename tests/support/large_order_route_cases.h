#pragma once

// The checks that every path's large-order route must pass, written once over a runner that
// transforms as the path's driver would.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

namespace sonvik {

/// Runs a path's large-order route on the natural-order complex values x (2^m of them): their
/// bit-reversed copy, placed `offset` floats past a 64-byte boundary, is transformed in place with
/// the route's tables, scaled by `scale` unless it is 0. Answers the interleaved result.
using LargeOrderRoute = std::function<std::vector<float>(int m, const std::vector<float>& x,
                                                         std::size_t offset, float scale)>;

/// Each order's whole transform agrees with the double-precision reference to 1e-6 of the largest
/// bin.
void ExpectRouteMatchesReference(const LargeOrderRoute& route, std::initializer_list<int> orders);

/// For orders too long for a whole reference: a few bins, summed directly.
void ExpectSampledBinsMatch(const LargeOrderRoute& route, std::initializer_list<int> orders);

/// A power-of-two scale commutes with rounding, so a route that scales every value exactly once
/// gives the unscaled bits times the scale; and data at `offset` gives the same bits as aligned
/// data.
void ExpectScaledOnceAndAlignmentFree(const LargeOrderRoute& route,
                                      std::initializer_list<int> orders, std::size_t offset);

}  // namespace sonvik
