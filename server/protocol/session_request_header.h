#pragma once

#include <string>

#include "runtime/streams/serializable.h"

namespace sonvik {

/// The body of the session request message (tag 2): the client's greeting and the protocol
/// version, two Strings. The request body (`CSessionRequestBody`) follows it as a record of its
/// own. A plain record.
class CSessionRequestHeader : public CSerializable {
 public:
  CSessionRequestHeader() = default;
  CSessionRequestHeader(const std::string& greetingText, const std::string& protocolVersionText)
      : greeting(greetingText), protocolVersion(protocolVersionText) {}

  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

  std::string greeting;
  std::string protocolVersion;
};

}  // namespace sonvik
