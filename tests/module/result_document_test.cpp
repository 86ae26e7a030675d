#include <locale>
#include <sstream>
#include <string>
#include <utility>

#include "tests/module/audio_cases.h"
#include "tests/module/module_fixture.h"
#include "tests/support/process/run_program.h"

namespace sonvik::test {
namespace {

// A global locale that groups digits by thousands, as a host may install it.
struct ThousandsGrouping : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

using ResultDocumentTest = ModuleTest;

TEST_F(ResultDocumentTest, PassesAnXmlParserAndCarriesTheIdAsText) {
  const std::vector<uint8_t> pcm = MusicPcm(44100, 16, 2, 3.0);
  // What the parser reads back: the id itself, but U+FFFD for each byte that cannot stand in XML.
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> ids[] = {
      {"order-17", "order-17"},
      {"<b>&amp;</b> \"x\" 'y' ]]> &lt;", "<b>&amp;</b> \"x\" 'y' ]]> &lt;"},
      {"a & b < c > d", "a & b < c > d"},
      {"tab\tcr\r\xC3\xA9", "tab\tcr\r\xC3\xA9"},
      {"bell\x07 caf\xE9", "bell" + r + " caf" + r}};
  for (const auto& [id, readBack] : ids) {
    SCOPED_TRACE(testing::PrintToString(id));
    SiggenRequest request;
    request.id = id.c_str();
    const SiggenReply reply = RunSiggen(*module_, request, pcm);
    ASSERT_EQ(reply.result, SiggenOk);
    const ProgramResult parsed = RunProgram({"xmllint", "--noout", "-"}, reply.xml);
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    // Both elements carry the id; the parser gives back exactly the text that was set.
    for (int element : {1, 2}) {
      const ProgramResult text = RunProgram(
          {"xmllint", "--xpath",
           "string(/FINGERPRINTS/FINGERPRINT[" + std::to_string(element) + "]/WORKORDER_ID)", "-"},
          reply.xml);
      EXPECT_EQ(text.status, 0) << text.err;
      EXPECT_EQ(text.out, readBack + "\n");  // the tool ends what it prints with a line
    }
  }
}

TEST_F(ResultDocumentTest, IsTheSameUnderAGlobalLocaleWithDigitGrouping) {
  // Rate, sizes and durations of several thousands, which a grouping locale would split.
  const std::vector<uint8_t> pcm = MusicPcm(44100, 16, 2, 12.0);
  const SiggenReply classic = RunSiggen(*module_, SiggenRequest{}, pcm);
  ASSERT_EQ(classic.result, SiggenOk);

  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new ThousandsGrouping));
  std::ostringstream probe;
  probe << 44100;
  const SiggenReply grouped = RunSiggen(*module_, SiggenRequest{}, pcm);
  std::locale::global(previous);

  ASSERT_EQ(probe.str(), "44,100") << "the locale does not group";
  ASSERT_EQ(grouped.result, SiggenOk);
  EXPECT_NE(classic.xml.find("<SAMPLE_RATE>44100</SAMPLE_RATE>"), std::string::npos);
  EXPECT_EQ(WithoutTimeDigits(grouped.xml), WithoutTimeDigits(classic.xml));
}

TEST_F(ResultDocumentTest, TheModuleExportsOnlyTheQueryFunctionAndTimeStamp) {
  const ProgramResult symbols =
      RunProgram({"nm", "-D", "--defined-only", "-C", SONVIK_MODULE_PATH});
  ASSERT_EQ(symbols.status, 0) << symbols.err;
  std::istringstream lines(symbols.out);
  std::string line;
  bool query = false;
  bool timeStamp = false;
  while (std::getline(lines, line)) {
    // "address type name"; the name may hold blanks ("vtable for TimeStamp").
    const size_t nameAt = line.find(' ', line.find(' ') + 1) + 1;
    const std::string name = line.substr(nameAt);
    if (name == "QVADModuleQueryInterface") {
      query = true;
    } else if (name.rfind("TimeStamp::", 0) == 0 || name == "vtable for TimeStamp" ||
               name == "typeinfo for TimeStamp" || name == "typeinfo name for TimeStamp") {
      timeStamp = true;
    } else {
      ADD_FAILURE() << "exported: " << line;
    }
  }
  EXPECT_TRUE(query);
  EXPECT_TRUE(timeStamp);
}

}  // namespace
}  // namespace sonvik::test
