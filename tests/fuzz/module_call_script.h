#pragma once

// The input of the module-call harness: a script of host calls, one after the other, each a U8
// call number (taken modulo kModuleCallCount) and its arguments, in the layout of fuzz_input.h.
//
//   call                 arguments
//   kCreate              U8 session slot, U8 channels, U8 rate, U8 bits (choices, see below),
//                        U8 options (choice), U8 flags (kNullHandleFlag, kNullStatusFlag)
//   kDestroy             U8 session slot, U8 flags (kNullHandleFlag, kNullStatusFlag)
//   kWriteBytes          U8 session slot, U8 flags (kNullStatusFlag, kOddAddressFlag),
//                        U16 count and the bytes
//   kWritePattern        U8 slot, U8 flags, U8 count and the pattern's bytes, U32 bytes to write:
//                        the pattern repeated (at most kMaxPatternBytes)
//   kWriteMusic          U8 slot, U8 flags, U16 milliseconds (at most kMaxMusicMilliseconds),
//                        U8 seed (one of four pieces), U8 peak level in 1/255 of full scale;
//                        synthetic music in the session's own format (44100 Hz stereo 16 bits
//                        where that is not accepted), always from the start of the piece
//   kWriteNull           U8 slot, U8 flags, U32 byte count given with a null buffer (0 finishes)
//   kGetResultSize       U8 slot, U8 flags (kNullSizeFlag, kNullStatusFlag)
//   kGetResult           U8 slot, U8 flags (kNullStatusFlag), U8 buffer choice, U32 size for
//                        kBufferGiven (at most kMaxResultBuffer)
//   kWorkorderCreate     U8 work-order slot, U8 session slot, U8 flags (kNullHandleFlag)
//   kWorkorderSet        U8 work-order slot, four texts (U8 choice: kTextNull, kTextEmpty, or
//                        else a U8 count and the bytes)
//   kWorkorderGet        U8 work-order slot
//   kWorkorderDestroy    U8 work-order slot
//   kQuery               U8 choice (kTextNull or else a U8 count and the bytes of the name)
//
// A choice below the size of its table picks from the table; any other value reads a U32 that is
// passed as it stands. A slot is taken modulo the slot count; an empty slot passes a null handle.

#include <array>
#include <cstdint>

namespace sonvik::fuzz {

enum ModuleCall : uint8_t {
  kCreate,
  kDestroy,
  kWriteBytes,
  kWritePattern,
  kWriteMusic,
  kWriteNull,
  kGetResultSize,
  kGetResult,
  kWorkorderCreate,
  kWorkorderSet,
  kWorkorderGet,
  kWorkorderDestroy,
  kQuery,
  kModuleCallCount
};

inline constexpr int kSessionSlots = 3;
inline constexpr int kWorkorderSlots = 4;

inline constexpr uint8_t kNullHandleFlag = 1;
inline constexpr uint8_t kNullStatusFlag = 2;
inline constexpr uint8_t kOddAddressFlag = 4;
inline constexpr uint8_t kNullSizeFlag = 4;

inline constexpr std::array<uint32_t, 4> kChannelChoices = {2, 1, 0, 3};
inline constexpr std::array<uint32_t, 13> kRateChoices = {
    44100, 6000, 8000, 11025, 16000, 22050, 24000, 32000, 48000, 96000, 0, 5512, 44101};
inline constexpr std::array<uint32_t, 5> kBitsChoices = {16, 8, 0, 24, 32};

/// Options texts: a choice past the table is a U8 count and the bytes of a text.
inline constexpr std::array<const char*, 6> kOptionChoices = {"",   nullptr, "fp",
                                                              "ch", "chfp",  "FP"};

/// Buffers of kGetResult.
enum ResultBufferChoice : uint8_t {
  kBufferExact,  // the size the last GetResultSize reported
  kBufferShort,  // one byte less
  kBufferLong,   // one byte more
  kBufferEmpty,  // size 0, a real pointer
  kBufferNull,   // a null pointer with the reported size
  kBufferGiven,  // the U32 that follows
  kBufferChoiceCount
};

inline constexpr uint8_t kTextNull = 0;
inline constexpr uint8_t kTextEmpty = 1;

inline constexpr uint32_t kMaxPatternBytes = 1u << 20;
inline constexpr uint32_t kMaxMusicMilliseconds = 6000;
inline constexpr uint32_t kMaxResultBuffer = 1u << 20;
/// PCM bytes that the pattern and music writes of one input may make in all; each is cut to what
/// is left, so that one input runs in a bounded time.
inline constexpr uint64_t kMaxAudioBytesPerInput = 8u << 20;

}  // namespace sonvik::fuzz
