// How generator codes reach the host: the mapping onto host result codes and the status record.
// Through the module only codes 0, 1, 2 and 10 can arise, so the mapping is tested here.

#include "fingerprint/module/siggen_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fingerprint/fingerprint_generator.h"

namespace sonvik {
namespace {

TEST(SiggenStatusTest, GeneratorCodesMapOntoHostCodes) {
  struct Case {
    int32_t generator;
    uint32_t host;
  };
  for (const Case& c :
       {Case{kGeneratorOk, SiggenOk}, Case{kGeneratorFormatRefused, SiggenAudioRefused},
        Case{kGeneratorNotStarted, SiggenFailed}, Case{kGeneratorAlreadyStarted, SiggenFailed},
        Case{kGeneratorNoFingerprintFlag, SiggenFailed}, Case{kGeneratorNoChromaFlag, SiggenFailed},
        Case{kGeneratorNoMemory, SiggenNoMemory}, Case{4, SiggenFailed}, Case{-1, SiggenFailed}}) {
    EXPECT_EQ(SiggenMapResult(c.generator), c.host) << c.generator;
  }
}

TEST(SiggenStatusTest, TheTextIsCutToItsFieldAndAlwaysTerminated) {
  SiggenStatus status;
  std::memset(&status, 'x', sizeof status);
  const std::string longText(300, 'a');
  SetSiggenStatus(&status, SiggenFailed, kGeneratorNotStarted, longText.c_str());
  EXPECT_EQ(status.code, SiggenFailed);
  EXPECT_EQ(status.subcode, 2u);
  EXPECT_EQ(std::string(status.text), longText.substr(0, sizeof status.text - 1));

  SetSiggenStatus(&status, SiggenOk, 0, "short");
  EXPECT_STREQ(status.text, "short");
  SetSiggenStatus(&status, SiggenNoResult, 0, nullptr);
  EXPECT_EQ(status.code, SiggenNoResult);
  EXPECT_STREQ(status.text, "");

  SetSiggenStatus(&status, SiggenFailed, 3, "x");
  ClearSiggenStatus(&status);
  EXPECT_EQ(status.code, 0u);
  EXPECT_EQ(status.subcode, 0u);
  EXPECT_STREQ(status.text, "");
  // A null record is left alone.
  SetSiggenStatus(nullptr, SiggenFailed, 3, "x");
  ClearSiggenStatus(nullptr);
}

}  // namespace
}  // namespace sonvik
