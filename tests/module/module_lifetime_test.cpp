// The module loaded, used and unloaded again and again, as a host that opens it for each job
// does, and then left loaded when the process ends. The rounds run in a child process of their
// own, where nothing else holds the module, so that each unload really takes it out; under the
// address sanitizer the child's exit status also carries every fault and leak found on the way,
// at exit included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonvik/time_stamp.h"
#include "tests/module/audio_cases.h"
#include "tests/support/module/module_handle.h"
#include "tests/support/module/siggen_client.h"
#include "tests/support/process/run_program.h"

namespace sonvik::test {
namespace {

constexpr int kRounds = 12;

SONVIK_CALLS_INTO_MODULE void UseTimeStamp(const TimeStampFunctions& stamps) {
  ASSERT_NE(stamps.create, nullptr);
  ASSERT_NE(stamps.destroy, nullptr);
  TimeStamp* stamp = stamps.create(2005, 3, 7, 23, 0, 0, 0);
  ASSERT_NE(stamp, nullptr);
  stamp->SetTime(25, 0, 0, 0);
  EXPECT_EQ(stamp->GetDay(), 8);
  stamps.destroy(stamp);
}

// One job: a fingerprint and chroma of a few seconds of music, and a time stamp.
std::string UseModule(const ModuleHandle& module, const std::vector<uint8_t>& pcm) {
  const LoadedModule records = module.Records();
  EXPECT_NE(records.siggen, nullptr);
  EXPECT_NE(records.workorder, nullptr);
  if (records.siggen == nullptr || records.workorder == nullptr) return {};
  SiggenRequest request;
  request.channels = 1;
  request.sampleRate = 11025;
  request.id = "job";
  request.pieces = {4096};
  const SiggenReply reply = RunSiggen(records, request, pcm);
  EXPECT_EQ(reply.result, SiggenOk);

  UseTimeStamp(module.TimeStamps());
  return WithoutTimeDigits(reply.xml);
}

// The child's body: disabled, so that it runs only when the test below asks for it by name.
TEST(ModuleLifetime, DISABLED_RoundsOfLoadUseUnloadThenExitLoaded) {
  const std::vector<uint8_t> pcm = MusicPcm(11025, 16, 1, 3.0);
  std::string first;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_FALSE(ModuleHandle::IsLoaded(SONVIK_MODULE_PATH)) << "the last unload left it loaded";
    ModuleHandle module(SONVIK_MODULE_PATH);
    ASSERT_TRUE(module.IsOpen()) << module.Error();
    const std::string document = UseModule(module, pcm);
    ASSERT_FALSE(document.empty());
    // A fresh load starts from the same state: the same audio gives the same document.
    if (round == 0) first = document;
    EXPECT_EQ(document, first);
  }
  ModuleHandle kept(SONVIK_MODULE_PATH);
  ASSERT_TRUE(kept.IsOpen()) << kept.Error();
  EXPECT_EQ(UseModule(kept, pcm), first);
  kept.KeepLoaded();
}

TEST(ModuleLifetime, LoadingUsingAndUnloadingAgainAndAgainIsClean) {
  const ProgramResult child =
      RunDisabledTestInChild("ModuleLifetime.DISABLED_RoundsOfLoadUseUnloadThenExitLoaded");
  EXPECT_EQ(child.status, 0) << child.out << child.err;
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test."), std::string::npos) << child.out;
  EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
}

}  // namespace
}  // namespace sonvik::test
