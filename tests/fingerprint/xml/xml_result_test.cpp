/*
 * Checks the writer that turns an XmlResultContent into a FINGERPRINTS document with one
 * FINGERPRINT element for each output switched on. Most tests take the content from BothOutputs,
 * change a field or the id, and compare the resulting text by exact bytes, line count or fragment.
 * Where well-formedness or parsing back matters, the document is piped through the xmllint
 * program, which must therefore be installed.
 */
#include "fingerprint/module/xml_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process/run_program.h"

namespace sonvik {
namespace {

const uint8_t kFingerprint[] = {0x01, 0x02, 0x03, 0x04};
const uint8_t kChroma[] = {'C', 'H', 'R', ' '};

XmlResultContent BothOutputs(const char* workOrderId) {
  XmlResultContent content;
  content.fingerprint = true;
  content.chroma = true;
  content.fingerprintData = kFingerprint;
  content.fingerprintLength = sizeof kFingerprint;
  content.chromaData = kChroma;
  content.chromaLength = sizeof kChroma;
  content.fingerprintDuration = 4999;
  content.chromaDuration = 4992;
  content.computeTime = 1234567;
  content.totalTime = 98765432;
  content.channels = 2;
  content.sampleRate = 44100;
  content.bitsPerSample = 16;
  content.workOrderId = workOrderId;
  return content;
}

std::string Write(const XmlResultContent& content) {
  // The old text shows that the writer replaces the string instead of appending to it.
  std::string document = "left over";
  EXPECT_TRUE(WriteXmlResult(content, document));
  return document;
}

size_t Lines(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

// What xmllint gives for `document` on its standard input, run with `arguments`; its own line
// feed at the end of what it prints is dropped.
test::ProgramResult Xmllint(std::vector<std::string> arguments, const std::string& document) {
  arguments.insert(arguments.begin(), "xmllint");
  arguments.push_back("-");
  test::ProgramResult result = test::RunProgram(arguments, document);
  if (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
  return result;
}

TEST(XmlResultTest, DocumentIsExactToTheByte) {
  const std::string element =
      "<COMP_TIME UNITS=\"ms\">1234567</COMP_TIME>\n"
      "<TOTAL_TIME UNITS=\"ms\">98765432</TOTAL_TIME>\n"
      "<AUDIO>\n"
      "<CHANNELS>2</CHANNELS>\n"
      "<SAMPLE_RATE>44100</SAMPLE_RATE>\n"
      "<SAMPLE_SIZE>16</SAMPLE_SIZE>\n"
      "<OFFSET UNITS=\"ms\">0</OFFSET>\n";
  // COUNT is the number of raw bytes, not of characters: 01 02 03 gives AQID and the leftover 04
  // gives BA==, so 4 bytes become 8 characters.
  const std::string expected =
      "<FINGERPRINTS>\n"
      "<FINGERPRINT ALG=\"Kestrom ZEPAGen\" VERSION=\"1.0\" BUILD=\"1.1.4\">\n"
      "<DATA TYPE=\"BINARY\" COUNT=\"4\" ENCODING=\"Base64\">AQIDBA==</DATA>\n" +
      element +
      "<DURATION UNITS=\"ms\">4999</DURATION>\n"
      "</AUDIO>\n"
      "<WORKORDER_ID>order-7</WORKORDER_ID>\n"
      "</FINGERPRINT>\n"
      "<FINGERPRINT ALG=\"Chroma\" VERSION=\"1.0\" BUILD=\"1.1.3\">\n"
      "<DATA TYPE=\"BINARY\" COUNT=\"4\" ENCODING=\"Base64\">Q0hSIA==</DATA>\n" +
      element +
      "<DURATION UNITS=\"ms\">4992</DURATION>\n"
      "</AUDIO>\n"
      "<WORKORDER_ID>order-7</WORKORDER_ID>\n"
      "</FINGERPRINT>\n"
      "</FINGERPRINTS>\n";
  EXPECT_EQ(Write(BothOutputs("order-7")), expected);
}

TEST(XmlResultTest, ElementsFollowTheOutputsAndTheId) {
  // Two lines belong to the root and 13 to each output: 7 shared ones, the opening and closing
  // tags, DATA, DURATION, the end of AUDIO and the id. Without an id, null or empty, 12 remain.
  EXPECT_EQ(Lines(Write(BothOutputs("x"))), 2u + 13 + 13);
  EXPECT_EQ(Lines(Write(BothOutputs(nullptr))), 2u + 12 + 12);
  const std::string withoutId = Write(BothOutputs(""));
  EXPECT_EQ(Lines(withoutId), 2u + 12 + 12);
  EXPECT_EQ(withoutId.find("WORKORDER_ID"), std::string::npos);

  XmlResultContent chromaOnly = BothOutputs(nullptr);
  chromaOnly.fingerprint = false;
  const std::string chroma = Write(chromaOnly);
  EXPECT_EQ(Lines(chroma), 2u + 12);
  EXPECT_NE(chroma.find("ALG=\"Chroma\""), std::string::npos);
  EXPECT_EQ(chroma.find("Kestrom"), std::string::npos);
}

TEST(XmlResultTest, ShortDataIsPadded) {
  XmlResultContent content = BothOutputs(nullptr);
  content.chroma = false;
  // Only the length shrinks, so the encoded bytes are 01, then 01 02: one leftover byte takes two
  // pads, two take one.
  content.fingerprintLength = 1;
  EXPECT_NE(Write(content).find("COUNT=\"1\" ENCODING=\"Base64\">AQ==</DATA>"), std::string::npos);
  content.fingerprintLength = 2;
  EXPECT_NE(Write(content).find("COUNT=\"2\" ENCODING=\"Base64\">AQI=</DATA>"), std::string::npos);
}

TEST(XmlResultTest, AnOutputWithoutDataFails) {
  for (const bool chroma : {false, true}) {
    XmlResultContent content = BothOutputs("id");
    (chroma ? content.chromaLength : content.fingerprintLength) = 0;
    std::string document = "left over";
    EXPECT_FALSE(WriteXmlResult(content, document));
    EXPECT_TRUE(document.empty());
    // Rebuilding restores the length, which leaves the null pointer as the sole cause of the
    // second failure.
    content = BothOutputs("id");
    (chroma ? content.chromaData : content.fingerprintData) = nullptr;
    EXPECT_FALSE(WriteXmlResult(content, document));
  }
}

TEST(XmlResultTest, DurationsAreTruncatedToMilliseconds) {
  // 4.9999 s is about 4999.9 ms, which rounding would turn into 5000.
  EXPECT_EQ(DurationToMilliseconds(4.9999f), 4999u);
  EXPECT_EQ(DurationToMilliseconds(0.0f), 0u);
  EXPECT_EQ(DurationToMilliseconds(12.5f), 12500u);
  // Negative and too large values are clamped to the ends of the range; converting them directly
  // to an unsigned integer is undefined in C++.
  EXPECT_EQ(DurationToMilliseconds(-1.0f), 0u);
  EXPECT_EQ(DurationToMilliseconds(1e30f), UINT32_MAX);
}

TEST(XmlResultTest, MarkupInTheIdIsEscapedAndParsesBack) {
  // Written raw, the closing tag in this id would end its element early, and the entity would be
  // read back as a bare ampersand. Quotes may stay as they are in element text.
  const char* id = "a<b>&amp;\"c'</WORKORDER_ID><X/>";
  const std::string document = Write(BothOutputs(id));
  EXPECT_NE(document.find("<WORKORDER_ID>a&lt;b&gt;&amp;amp;\"c'&lt;/WORKORDER_ID&gt;&lt;X/&gt;"
                          "</WORKORDER_ID>\n"),
            std::string::npos);

  const test::ProgramResult wellFormed = Xmllint({"--noout"}, document);
  EXPECT_EQ(wellFormed.status, 0) << wellFormed.err;
  for (const char* element : {"1", "2"}) {
    const std::string path =
        std::string("string(/FINGERPRINTS/FINGERPRINT[") + element + "]/WORKORDER_ID)";
    // XPath's string() returns the text with entities resolved, so equality with the id proves
    // that escaping loses nothing.
    const test::ProgramResult parsed = Xmllint({"--xpath", path}, document);
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, id);
  }
  EXPECT_EQ(Xmllint({"--xpath", "string(/FINGERPRINTS/FINGERPRINT[1]/DATA/@COUNT)"}, document).out,
            "4");
  EXPECT_EQ(
      Xmllint({"--xpath", "count(/FINGERPRINTS/FINGERPRINT/AUDIO/SAMPLE_RATE)"}, document).out,
      "2");
}

TEST(XmlResultTest, AnyIdLeavesTheDocumentWellFormed) {
  // Well-formed UTF-8 without controls is written as it is; each byte that cannot stand in
  // XML 1.0 becomes U+FFFD.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string id;
    std::string written;
  };
  // Replacement goes byte by byte, not by sequence: the three bytes of the surrogate yield three
  // marks. DEL and U+0085 are legal in XML 1.0 and pass unchanged.
  const Case cases[] = {
      {"tab\tand\nline feed", "tab\tand\nline feed"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \x7F\xC2\x85",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \x7F\xC2\x85"},
      {"carriage\rreturn", "carriage&#13;return"},  // a parser would read a raw one as a line feed
      {"bell\x07 escape\x1B", "bell" + r + " escape" + r},
      {"caf\xE9", "caf" + r},                                       // Latin-1, not UTF-8
      {"\xC0\xAF\xE2\x82", r + r + r + r},                          // overlong, then cut short
      {"\xED\xA0\x80<", r + r + r + "&lt;"},                        // a surrogate
      {"\xEF\xBF\xBE\xF4\x90\x80\x80", r + r + r + r + r + r + r},  // U+FFFE, above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.id));
    const std::string document = Write(BothOutputs(c.id.c_str()));
    EXPECT_NE(document.find("<WORKORDER_ID>" + c.written + "</WORKORDER_ID>\n"), std::string::npos);
    EXPECT_EQ(document.find('\r'), std::string::npos);
    const test::ProgramResult wellFormed = Xmllint({"--noout"}, document);
    EXPECT_EQ(wellFormed.status, 0) << wellFormed.err;
  }
}

// Digit grouping by threes with a separator, as many hosts' locales have.
class GroupingPunctuation : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return '.'; }
  // A group size is the character's numeric value, hence the escape and not the digit '3'; the
  // last size repeats for the higher digits.
  std::string do_grouping() const override { return "\3"; }
};

TEST(XmlResultTest, GlobalLocaleDoesNotChangeTheNumbers) {
  const std::string classic = Write(BothOutputs("id"));
  // The call returns the old global locale, kept for restoring. The new locale owns the facet and
  // deletes it with its last copy.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
  // A stream takes the global locale when it is constructed, so this one must come after the
  // switch.
  std::ostringstream grouped;
  grouped << 44100;
  const std::string underGrouping = Write(BothOutputs("id"));
  // Restored before the checks, so that the xmllint run and later tests see the usual locale.
  std::locale::global(previous);

  EXPECT_EQ(grouped.str(), "44.100");  // the locale is in force for streams
  EXPECT_EQ(underGrouping, classic);
  EXPECT_EQ(Xmllint({"--noout"}, underGrouping).status, 0);
}

}  // namespace
}  // namespace sonvik
