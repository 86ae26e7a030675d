// A tool-kit user: fingerprints two seconds of a tone with the generator, converts the compressed
// record back to raw streams, and compares the excerpt with itself. Prints the bit error rate of
// the first block, which must be 0 for identical audio.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fingerprint/fingerprint_generator.h"
#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/matching/song_fingerprint_util.h"

int main() {
  using namespace sonvik;
  constexpr uint32_t kRate = 11025;
  std::vector<int16_t> pcm(kRate * 12);
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * (440 + 40 * std::sin(t)) * t));
  }
  CFingerprintGenerator* generator = CreateFingerprintGenerator();
  if (generator == nullptr || generator->Start() != kGeneratorOk ||
      generator->Write(pcm.data(), static_cast<uint32_t>(pcm.size()), kRate, 16, 1,
                       kAudioFormatLinear) != kGeneratorOk) {
    std::fprintf(stderr, "toolkit_user: the generator failed\n");
    return 1;
  }
  CUncompressedFingerprint fingerprint;
  const int32_t code = generator->GetUncompressedFingerprint(fingerprint);
  DestroyFingerprintGenerator(generator);
  if (code != kGeneratorOk) return 1;

  CSongFingerprintComparison comparison;
  if (CSongFingerprintUtil::CompareSongFingerprints(fingerprint, fingerprint, 3, comparison) !=
      CSongFingerprintUtil::kSuccess) {
    return 1;
  }
  std::printf("blocks %d, first offset %d, bit error rate %.3f\n", comparison.GetBlockCount(),
              comparison.GetOffsets()[0], static_cast<double>(comparison.GetBitErrorRates()[0]));
  return comparison.GetBlockCount() > 0 && comparison.GetBitErrorRates()[0] == 0.0f ? 0 : 1;
}
