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

// XML character data: markup characters as entity references, every other byte as it is.
void AppendCharacterData(std::string& text, std::string_view data) {
  for (const char c : data) {
    switch (c) {
      case '&':
        text.append("&amp;");
        break;
      case '<':
        text.append("&lt;");
        break;
      case '>':
        text.append("&gt;");
        break;
      default:
        text.push_back(c);
    }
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
