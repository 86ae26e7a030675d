#include "runtime/streams/communication_status.h"

#include <array>
#include <cstddef>

namespace sonvik {

namespace {

// Indexed by the status value. The misspelt fallback is what log readers have always seen.
constexpr std::array<const char*, 6> kStatusTexts = {
    "Success",           "Communication timeout", "Communication error",
    "Communication EOF", "Serialization error",   "Deserialization error",
};
constexpr const char* kUnknownStatusText = "Unkown error";

}  // namespace

const char* GetCommunicationStatusText(int status) {
  if (status < 0 || static_cast<size_t>(status) >= kStatusTexts.size()) {
    return kUnknownStatusText;
  }
  return kStatusTexts[static_cast<size_t>(status)];
}

}  // namespace sonvik
