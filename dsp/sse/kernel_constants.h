#pragma once

// Constant vectors that the vector kernels read, each four lanes (lane 0 first) on a 16-byte
// boundary. r is the single 0x3F3504F4, one unit in the last place above the single nearest to
// sqrt(1/2); the kernels use this value. Path 1's radix-8 first stage reads the same eighth roots
// as paths 2 to 4. Data only: any path's code may read them.

#include <cstdint>

namespace sonvik {

struct alignas(16) ConstantVector {
  std::uint32_t lane[4];
};

/// cos(2 pi k/8) for k = 0 to 3: 1, r, 0, -r.
extern const ConstantVector eighthRootCos;
/// -sin(2 pi k/8) for k = 0 to 3: 0, -r, -1, -r.
extern const ConstantVector eighthRootNegSin;
/// Exclusive-or masks that negate the named lanes.
extern const ConstantVector negateLane2;
extern const ConstantVector negateLane3;
extern const ConstantVector negateLanes0And2;

}  // namespace sonvik
