#include "fingerprint/module/xml_result.h"

#include <charconv>
#include <exception>
#include <string_view>

#include "fingerprint/module/base64.h"

namespace sonvik {
namespace {

constexpr std::string_view kChromaAlgorithm = "Chroma";
constexpr std::string_view kFingerprintBuild = "1.1.4";
constexpr std::string_view kChromaBuild = "1.1.3";
constexpr double kMillisecondsPerSecond = 1000.0;
// U+FFFD in UTF-8, written for each byte of the work-order id that cannot stand in the document.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One FINGERPRINT element's own values; the rest is common to both elements.
struct Element {
  std::string_view algorithm;
  std::string_view build;
  const uint8_t* data;
  uint32_t length;
  uint32_t duration;
};

// Decimal digits of `value`, independent of any locale.
void AppendNumber(std::string& text, uint32_t value) {
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// `<NAME ATTRIBUTES>value</NAME>` and a line feed.
void AppendNumberLine(std::string& text, std::string_view name, std::string_view attributes,
                      uint32_t value) {
  text.append("<").append(name).append(attributes).append(">");
  AppendNumber(text, value);
  text.append("</").append(name).append(">\n");
}

// The length of the well-formed UTF-8 sequence at the start of `text` when it encodes a character
// that XML 1.0 allows, else 0. Controls but tab, line feed and carriage return, surrogates,
// overlong forms and the non-characters U+FFFE and U+FFFF are not allowed.
size_t XmlCharacterLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const auto continues = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    if (!continues(1, low, high) || !continues(2)) return 0;
    const bool nonCharacter = lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE;
    return nonCharacter ? 0 : 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

// XML character data, so that any text of the host leaves the document well-formed: markup
// characters become entity references and a carriage return a character reference (a parser
// would read a raw one as a line feed). A byte that cannot stand in the document, a control or
// one that is not part of a character in UTF-8, becomes U+FFFD, the replacement character.
// Every other byte is written as it is, so a parser reads back any text of UTF-8 without such
// controls exactly as it was set.
void AppendCharacterData(std::string& text, std::string_view data) {
  while (!data.empty()) {
    const size_t length = XmlCharacterLength(data);
    if (length == 0) {
      text.append(kReplacementCharacter);
      data.remove_prefix(1);
      continue;
    }
    switch (data[0]) {
      case '&':
        text.append("&amp;");
        break;
      case '<':
        text.append("&lt;");
        break;
      case '>':
        text.append("&gt;");
        break;
      case '\r':
        text.append("&#13;");
        break;
      default:
        text.append(data.substr(0, length));
    }
    data.remove_prefix(length);
  }
}

bool AppendBase64(std::string& text, const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0) return false;
  const size_t start = text.size();
  const uint64_t chars = (static_cast<uint64_t>(length) + 2) / 3 * 4;
  text.resize(start + chars);
  auto size = static_cast<uint32_t>(chars);
  return Base64Encode(data, length, text.data() + start, &size, false) == kBase64Ok;
}

bool AppendElement(std::string& text, const Element& element, const XmlResultContent& content) {
  text.append("<FINGERPRINT ALG=\"").append(element.algorithm);
  text.append("\" VERSION=\"").append(kSiggenVersion);
  text.append("\" BUILD=\"").append(element.build).append("\">\n");
  text.append("<DATA TYPE=\"BINARY\" COUNT=\"");
  AppendNumber(text, element.length);
  text.append("\" ENCODING=\"Base64\">");
  if (!AppendBase64(text, element.data, element.length)) return false;
  text.append("</DATA>\n");
  AppendNumberLine(text, "COMP_TIME", " UNITS=\"ms\"", content.computeTime);
  AppendNumberLine(text, "TOTAL_TIME", " UNITS=\"ms\"", content.totalTime);
  text.append("<AUDIO>\n");
  AppendNumberLine(text, "CHANNELS", "", content.channels);
  AppendNumberLine(text, "SAMPLE_RATE", "", content.sampleRate);
  AppendNumberLine(text, "SAMPLE_SIZE", "", content.bitsPerSample);
  AppendNumberLine(text, "OFFSET", " UNITS=\"ms\"", content.offset);
  AppendNumberLine(text, "DURATION", " UNITS=\"ms\"", element.duration);
  text.append("</AUDIO>\n");
  if (content.workOrderId != nullptr && content.workOrderId[0] != '\0') {
    text.append("<WORKORDER_ID>");
    AppendCharacterData(text, content.workOrderId);
    text.append("</WORKORDER_ID>\n");
  }
  text.append("</FINGERPRINT>\n");
  return true;
}

bool AppendDocument(std::string& text, const XmlResultContent& content) {
  text.append("<FINGERPRINTS>\n");
  if (content.fingerprint) {
    const Element element{kSiggenDescription, kFingerprintBuild, content.fingerprintData,
                          content.fingerprintLength, content.fingerprintDuration};
    if (!AppendElement(text, element, content)) return false;
  }
  if (content.chroma) {
    const Element element{kChromaAlgorithm, kChromaBuild, content.chromaData, content.chromaLength,
                          content.chromaDuration};
    if (!AppendElement(text, element, content)) return false;
  }
  text.append("</FINGERPRINTS>\n");
  return true;
}

}  // namespace

bool WriteXmlResult(const XmlResultContent& content, std::string& document) noexcept {
  document.clear();
  try {
    if (AppendDocument(document, content)) return true;
  } catch (const std::exception&) {
    // Only running out of memory throws here.
  }
  document.clear();
  document.shrink_to_fit();
  return false;
}

uint32_t DurationToMilliseconds(float seconds) noexcept {
  const double milliseconds = static_cast<double>(seconds) * kMillisecondsPerSecond;
  if (!(milliseconds > 0.0)) return 0;
  if (milliseconds >= static_cast<double>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(milliseconds);
}

}  // namespace sonvik
