#pragma once

#include <cstdint>

namespace sonvik {

// G.711 companding. Every code carries its sign in the top bit, set for positive values; A-law
// codes also have their even bits inverted.

/// The 16-bit linear sample of one A-law or mu-law code.
int16_t ALawToLinear(uint8_t code);
int16_t MuLawToLinear(uint8_t code);

/// Convert `count` codes from `in` into `out`; the arrays must not overlap.
void DecodeALaw(const uint8_t* in, int16_t* out, uint32_t count);
void DecodeMuLaw(const uint8_t* in, int16_t* out, uint32_t count);

/// The code of one 16-bit linear sample.
uint8_t LinearToALaw(int16_t sample);
uint8_t LinearToMuLaw(int16_t sample);

/// Convert `count` samples from `in` into codes in `out`.
void EncodeALaw(const int16_t* in, uint8_t* out, uint32_t count);
void EncodeMuLaw(const int16_t* in, uint8_t* out, uint32_t count);

}  // namespace sonvik
