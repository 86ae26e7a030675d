#pragma once

#include <cstdint>

namespace sonvik {

/// The session parameters, sent in every session request. The server interprets them; the client
/// itself uses only `mode` and `blockLimit`: in the modes 1, 8 and 9 it hands at most `blockLimit`
/// blocks per connection to the server. A plain record, copied whole by the proxy. The defaults are
/// those of the request body.
struct CSessionParams {
  bool optionFlag1 = false;
  int32_t optionValue1 = 50;
  bool optionFlag2 = false;
  int32_t mode = 4;
  int32_t optionValue2 = -1;
  int32_t blockLimit = 5;
  int32_t optionValue3 = 1;
};

}  // namespace sonvik
