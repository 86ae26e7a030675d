#pragma once

#include "storage/blocks/fingerprint_block_header.h"

namespace sonvik {

/// A block header standing on its own, with nothing added. The library itself makes none.
class CFingerprintBlockInfo : public CFingerprintBlockHeader {
 public:
  ~CFingerprintBlockInfo() override = default;
};

}  // namespace sonvik
