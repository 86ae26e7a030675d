#pragma once

#include <string>
#include <vector>

#include "server/protocol/match_result.h"
#include "storage/blocks/fingerprint_block_header.h"

namespace sonvik {

/// The matches found for one fingerprint block, with the block's header. Part of the client's data
/// model; nothing in the library fills one yet. Not serialisable. A plain value that owns all its
/// members and copies every level deeply.
class CBlockIdentification : public CFingerprintBlockHeader {
 public:
  /// The header's defaults, `resultFlag` false, no results.
  CBlockIdentification() = default;
  CBlockIdentification(const CBlockIdentification&) = default;
  CBlockIdentification& operator=(const CBlockIdentification&) = default;
  ~CBlockIdentification() override = default;

  bool resultFlag = false;
  std::vector<CMatchResult> results;
};

/// A block identification with three texts about it.
class CBlockIdentificationWithMetaData : public CBlockIdentification {
 public:
  /// As the base, `hasMetaData` false and empty texts.
  CBlockIdentificationWithMetaData() = default;
  CBlockIdentificationWithMetaData(const CBlockIdentificationWithMetaData&) = default;
  CBlockIdentificationWithMetaData& operator=(const CBlockIdentificationWithMetaData&) = default;
  ~CBlockIdentificationWithMetaData() override = default;

  bool hasMetaData = false;
  std::string metaData1;
  std::string metaData2;
  std::string metaData3;
};

}  // namespace sonvik
