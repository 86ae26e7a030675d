/*
 * Serialises a chroma record into one byte vector: tags, header numbers, scores and frames are
 * appended in order, then the total length is patched into its place near the start. The vector is
 * built apart from the record and moved in only when complete.
 */
#include "fingerprint/chroma/chroma_blob.h"

#include <bit>
#include <new>
#include <utility>
#include <vector>

#include "fingerprint/chroma/chroma_extractor.h"
#include "fingerprint/records/chroma_data.h"

namespace sonvik {
namespace {

constexpr size_t kTagBytes = 4;

void PutU32(uint8_t* at, uint32_t value) {
  for (size_t i = 0; i < sizeof(value); ++i) {
    // Shifting puts the lowest byte first on any machine: 0x01020304 becomes 04 03 02 01.
    at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + sizeof(value));
  // The address is taken after the resize, which may have moved the storage.
  PutU32(out.data() + out.size() - sizeof(value), value);
}

void AppendF32(std::vector<uint8_t>& out, float value) {
  AppendU32(out, std::bit_cast<uint32_t>(value));
}

void AppendTag(std::vector<uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + kTagBytes);
}

}  // namespace

int32_t WriteChromaBlob(CChromaData& record) noexcept {
  record.magic = kChromaBlobMagic;
  record.version = kChromaBlobVersion;
  const size_t scoreBytes = static_cast<size_t>(record.scoreCount) * sizeof(float);
  try {
    std::vector<uint8_t> blob;
    // Reserves the exact final size, so the appends below need no reallocation: 3 scores and 240
    // frame bytes make 44 + 12 + 240 = 296.
    blob.reserve(kChromaBlobFixedBytes + scoreBytes + record.dataBytes);
    AppendTag(blob, record.magic);
    AppendTag(blob, record.version);
    AppendU32(blob, 0);  // the total length, known once the frames are in
    AppendF32(blob, record.sampleRate);
    AppendF32(blob, record.duration);
    AppendU32(blob, record.samplesPerFrame);
    AppendU32(blob, record.bins);
    AppendU32(blob, record.scoreCount);
    AppendU32(blob, static_cast<uint32_t>(scoreBytes));
    for (uint32_t s = 0; s < record.scoreCount; ++s) {
      AppendF32(blob, record.scores[s]);
    }
    AppendU32(blob, record.frames);
    AppendU32(blob, record.dataBytes);
    // The frames are u16 values; this byte order is the blob's own only on a little-endian
    // machine, the one kind this library is built for.
    static_assert(std::endian::native == std::endian::little);
    const auto* frames = reinterpret_cast<const uint8_t*>(record.data);
    blob.insert(blob.end(), frames, frames + record.dataBytes);
    PutU32(blob.data() + kChromaBlobLengthOffset, static_cast<uint32_t>(blob.size()));
    record.blob = std::move(blob);
    return kChromaOk;
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector frees the old blob's storage, which clear() would keep, and
    // allocates nothing.
    std::vector<uint8_t>().swap(record.blob);
    return kChromaNoMemory;
  }
}

}  // namespace sonvik
