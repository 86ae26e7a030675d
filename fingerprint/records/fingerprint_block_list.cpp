/*
 * Allocates and frees the zeroed blocks, setting the count only once the words exist: 3 blocks
 * give 1536 words.
 */
#include "fingerprint/records/fingerprint_block_list.h"

namespace sonvik {

CFingerprintBlockList::~CFingerprintBlockList() = default;

void CFingerprintBlockList::Clear() {
  words_.clear();
  words_.shrink_to_fit();
  count_ = 0;
}

void CFingerprintBlockList::Reset(uint32_t count) {
  Clear();
  words_.resize(static_cast<size_t>(count) * kBlockWords);
  count_ = count;
}

}  // namespace sonvik
