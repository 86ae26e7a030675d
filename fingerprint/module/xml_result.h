#pragma once

#include <cstdint>
#include <string>

namespace sonvik {

/// The siggen texts that name the fingerprint algorithm and its version in the result document.
inline constexpr char kSiggenDescription[] = "Kestrom ZEPAGen";
inline constexpr char kSiggenVersion[] = "1.0";

/// What the result document reports. The pointers are borrowed for the call only.
struct XmlResultContent {
  bool fingerprint = false;                  // write the fingerprint element
  bool chroma = false;                       // write the chroma element
  const uint8_t* fingerprintData = nullptr;  // the compressed fingerprint record
  uint32_t fingerprintLength = 0;            // its bytes
  const uint8_t* chromaData = nullptr;       // the chroma blob
  uint32_t chromaLength = 0;                 // its bytes
  uint32_t offset = 0;                       // ms
  uint32_t fingerprintDuration = 0;          // ms, see DurationToMilliseconds
  uint32_t chromaDuration = 0;               // ms
  uint32_t computeTime = 0;                  // ms spent in the generator
  uint32_t totalTime = 0;                    // ms from the session's creation to its finish
  uint32_t channels = 0;
  uint32_t sampleRate = 0;  // Hz
  uint32_t bitsPerSample = 0;
  const char* workOrderId = nullptr;  // written only when not null and not empty
};

/// Writes the result document rooted at FINGERPRINTS into `document`: one FINGERPRINT element for
/// each output that `content` asks for, the fingerprint's first, each with its data in Base64.
/// The text is the same under any global locale, has no declaration and no indentation, and every
/// line ends with a single line feed. Whatever the work-order id holds, the document stays
/// well-formed: its '&', '<' and '>' become entity references and a carriage return "&#13;", and
/// each byte that cannot stand in XML 1.0 text of UTF-8 (a control but tab and line feed, a byte
/// that is not part of a well-formed UTF-8 character, U+FFFE, U+FFFF) becomes U+FFFD. Its other
/// bytes are written as they are.
/// Returns false, with `document` empty, when an output that is asked for has no data (a null
/// pointer or length 0) or memory runs out. Throws nothing; any thread may call it.
bool WriteXmlResult(const XmlResultContent& content, std::string& document) noexcept;

/// Seconds as whole milliseconds, truncated toward zero: 4.9999 s gives 4999. Below 0 (or not a
/// number) gives 0, beyond the u32 range its largest value.
uint32_t DurationToMilliseconds(float seconds) noexcept;

}  // namespace sonvik
