/*
 * Defines the kernels' constant vectors as single-precision bit patterns, so no decimal literal is
 * rounded on the way.
 */
#include "dsp/sse/kernel_constants.h"

namespace sonvik {
namespace {

constexpr std::uint32_t kOne = 0x3F800000;
constexpr std::uint32_t kMinusOne = 0xBF800000;
constexpr std::uint32_t kRoot = 0x3F3504F4;
constexpr std::uint32_t kMinusRoot = 0xBF3504F4;
constexpr std::uint32_t kSign = 0x80000000;

}  // namespace

const ConstantVector eighthRootCos = {{kOne, kRoot, 0, kMinusRoot}};
// With the cosines, lane k forms W8^k: lane 1 is r - ir, lane 2 is -i.
const ConstantVector eighthRootNegSin = {{0, kMinusRoot, kMinusOne, kMinusRoot}};
// Exclusive-or with a 0 lane leaves that value's bits unchanged.
const ConstantVector negateLane2 = {{0, 0, kSign, 0}};
const ConstantVector negateLane3 = {{0, 0, 0, kSign}};
const ConstantVector negateLanes0And2 = {{kSign, 0, kSign, 0}};

}  // namespace sonvik
