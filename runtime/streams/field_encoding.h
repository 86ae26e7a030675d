#pragma once

#include <bit>
#include <cstdint>

namespace sonvik {

// Numbers travel in the byte order of a little-endian machine, and the streams copy them as they
// lie in memory; a port to another byte order would have to swap them here.
static_assert(std::endian::native == std::endian::little,
              "the binary streams copy numbers in memory order");

/// The UInt32 words that stand for a Bool. Two unlikely words rather than 1 and 0, so that a reader
/// out of step with its writer notices.
inline constexpr uint32_t kBoolTrueMarker = 0xFAB1FAB2;
inline constexpr uint32_t kBoolFalseMarker = 0xBAD1BAD2;

/// The longest String, in bytes, that may be written or read.
inline constexpr uint32_t kMaxStringLength = 4000;

}  // namespace sonvik
