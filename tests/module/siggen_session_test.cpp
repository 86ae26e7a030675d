/*
 * Takes siggen sessions through their life and checks the codes, the status record and the
 * document at each stage. The usual path is Create, Write with audio, Write with null and no bytes
 * to finish, then GetResultSize and GetResult; a work order is tied to a session when it is made
 * and lends its id to the document. The fixture keeps the current handle in session_, which Create
 * fills and the module's Destroy sets back to null, so a test can run several sessions in turn.
 * Many status records start out dirty, so that a clear one proves the call wrote it.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/module/audio_cases.h"
#include "tests/module/module_fixture.h"

namespace sonvik::test {
namespace {

constexpr const char* kFingerprintAlg = "Kestrom ZEPAGen";
constexpr const char* kChromaAlg = "Chroma";

// A status record that no call leaves as it is.
SiggenStatus Dirty() {
  SiggenStatus status;
  status.code = 99;
  status.subcode = 99;
  // This leaves the text without a terminating zero, so it must not be read as a string before a
  // call has written it.
  std::memset(status.text, 'x', sizeof status.text);
  return status;
}

// Looks only at the first character of the text: an empty string is enough, and the bytes behind
// it may still hold the filling of Dirty.
bool IsClear(const SiggenStatus& status, uint32_t code, uint32_t subcode) {
  return status.code == code && status.subcode == subcode && status.text[0] == '\0';
}

class SiggenSessionTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    pcm_ = MusicPcm(44100, 16, 2, 2.0);
  }
  void TearDown() override {
    SiggenStatus status;
    // A test that stops at a failed ASSERT leaves its session open, and this frees it. After a
    // test's own Destroy the handle is null and nothing is left to do.
    if (session_ != nullptr) siggen_->Destroy(&session_, &status);
  }

  // Overwrites session_, so a test that loops must destroy the session before it calls this again.
  // The function returns void because the ASSERT macros need that.
  void Create(const char* options = "") {
    SiggenStatus status = Dirty();
    ASSERT_EQ(siggen_->Create(2, 44100, 16, options, &session_, &status), SiggenOk);
    EXPECT_TRUE(IsClear(status, SiggenOk, 0));
    ASSERT_NE(session_, nullptr);
  }
  // Meant for audio that is not empty: the data() of an empty vector may be null, and null with 0
  // bytes is the finishing call.
  uint32_t Write(const std::vector<uint8_t>& pcm, SiggenStatus* status = nullptr) {
    return siggen_->Write(session_, pcm.data(), static_cast<uint32_t>(pcm.size()), status);
  }
  // Null and 0 together mean the finish. Null with a length is refused, and a buffer with length 0
  // is an ordinary Write.
  uint32_t Finish(SiggenStatus* status = nullptr) {
    return siggen_->Write(session_, nullptr, 0, status);
  }
  // Needs a finished session that has an output. The reported size counts the terminating zero,
  // which is cut off again: a document of 500 characters has size 501, and substr keeps 500. If
  // the size call fails, size stays 0 and size - 1 wraps to a large number, but substr on the
  // empty text still gives an empty string.
  std::string Result() {
    uint32_t size = 0;
    EXPECT_EQ(siggen_->GetResultSize(session_, &size, nullptr), SiggenOk);
    std::string text(size, '\0');
    EXPECT_EQ(siggen_->GetResult(session_, text.data(), size, nullptr), SiggenOk);
    return text.substr(0, size - 1);
  }

  std::vector<uint8_t> pcm_;
  CSiggenSession* session_ = nullptr;
};

// The search minds the case, and an option text that names neither output selects both: "xxfpxx"
// gives the fingerprint alone, while "FP" holds neither "fp" nor "ch" and so gives two elements.
// The order in the document is fixed, as "chfp" still puts the fingerprint first.
TEST_F(SiggenSessionTest, OptionsSelectTheOutputsBySubstring) {
  struct Case {
    const char* options;
    std::vector<std::string> algs;
  };
  const std::vector<std::string> both = {kFingerprintAlg, kChromaAlg};
  for (const Case& c : {Case{"fp", {kFingerprintAlg}}, Case{"ch", {kChromaAlg}},
                        Case{"xxfpxx", {kFingerprintAlg}}, Case{"chfp", both}, Case{"fp,ch", both},
                        Case{"", both}, Case{nullptr, both}, Case{"FP", both}, Case{"CH", both}}) {
    SCOPED_TRACE(c.options ? c.options : "(null)");
    SiggenRequest request;
    request.options = c.options;
    const SiggenReply reply = RunSiggen(*module_, request, pcm_);
    ASSERT_EQ(reply.result, SiggenOk);
    std::vector<std::string> algs;
    for (const ResultElement& element : ParseResult(reply.xml)) algs.push_back(element.at("ALG"));
    EXPECT_EQ(algs, c.algs);
  }
}

TEST_F(SiggenSessionTest, NullArgumentsAreRefused) {
  SiggenStatus status = Dirty();
  CSiggenSession* session = nullptr;
  uint32_t size = 0;
  char buffer[8];
  const uint8_t byte = 0;
  EXPECT_EQ(siggen_->Create(2, 44100, 16, "", nullptr, &status), SiggenBadArgument);
  EXPECT_TRUE(IsClear(status, SiggenBadArgument, 0));
  for (uint32_t code :
       {siggen_->Write(nullptr, &byte, 1, &status), siggen_->Write(nullptr, nullptr, 0, &status),
        siggen_->GetResultSize(nullptr, &size, &status),
        siggen_->GetResult(nullptr, buffer, sizeof buffer, &status)}) {
    EXPECT_EQ(code, SiggenBadArgument);
    EXPECT_TRUE(IsClear(status, SiggenBadArgument, 0));
  }
  // Destroy leaves the status as it was when it refuses.
  status = Dirty();
  EXPECT_EQ(siggen_->Destroy(nullptr, &status), SiggenBadArgument);
  // Here the pointer to the handle is valid but the handle is null, which is refused as well.
  EXPECT_EQ(siggen_->Destroy(&session, &status), SiggenBadArgument);
  EXPECT_EQ(status.code, 99u);

  Create();
  // The length makes this an error and not a finish; otherwise the Write below would find the
  // stream ended.
  EXPECT_EQ(siggen_->Write(session_, nullptr, 4, &status), SiggenBadArgument);
  EXPECT_TRUE(IsClear(status, SiggenBadArgument, 0));
  EXPECT_EQ(Write(pcm_), SiggenOk);  // the session stays usable
  // A null status record is allowed everywhere.
  EXPECT_EQ(Finish(nullptr), SiggenFinished);
  EXPECT_EQ(siggen_->GetResultSize(session_, nullptr, nullptr), SiggenBadArgument);
  EXPECT_EQ(siggen_->GetResult(session_, nullptr, 100000, nullptr), SiggenBadArgument);
}

// Create takes any of these formats and returns SiggenOk; the refusal comes with the first Write,
// as SiggenAudioRefused with subcode 1.
TEST_F(SiggenSessionTest, FormatsTheGeneratorCannotTakeAreRefused) {
  struct Case {
    uint32_t channels, rate, bits;
  };
  // 4 bits make frames of 0 bytes; 2^31 channels of 16 bits make frames of 2^32 bytes, which a
  // 32-bit product would wrap to 0.
  for (const Case& c : {Case{2, 44100, 4}, Case{2, 44100, 24}, Case{3, 44100, 16},
                        Case{0x80000000u, 44100, 16}, Case{2, 44000, 16}, Case{1, 0, 8}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " " + std::to_string(c.rate) + " " +
                 std::to_string(c.bits));
    SiggenStatus status;
    CSiggenSession* session = nullptr;
    ASSERT_EQ(siggen_->Create(c.channels, c.rate, c.bits, "", &session, &status), SiggenOk);
    EXPECT_EQ(siggen_->Write(session, pcm_.data(), 4001, &status), SiggenAudioRefused);
    EXPECT_TRUE(IsClear(status, SiggenAudioRefused, 1));
    siggen_->Destroy(&session, &status);
  }
}

TEST_F(SiggenSessionTest, TheBytesOfAPartialFrameAreDropped) {
  SiggenRequest whole;
  // The reference gets the same audio in pieces of 1000 whole frames, 4 bytes each. If a Write
  // kept its odd byte for the next one, the samples would shift against this reference and DATA
  // would differ.
  whole.pieces = {4000};
  const SiggenReply expected = RunSiggen(*module_, whole, pcm_);
  ASSERT_EQ(expected.result, SiggenOk);

  // Each Write holds 1000 frames and one byte more, which the next Write repeats.
  Create();
  for (size_t at = 0; at < pcm_.size(); at += 4000) {
    // Two seconds make 352800 bytes, so the last piece starts at 352000 and is cut to 800 bytes,
    // which are 200 whole frames. The step stays 4000 although 4001 bytes are passed, so no frame
    // is lost.
    const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(4001, pcm_.size() - at));
    ASSERT_EQ(siggen_->Write(session_, pcm_.data() + at, bytes, nullptr), SiggenOk);
  }
  // A Write of no bytes with a buffer is an ordinary Write.
  ASSERT_EQ(siggen_->Write(session_, pcm_.data(), 0, nullptr), SiggenOk);
  ASSERT_EQ(Finish(), SiggenFinished);
  const std::vector<ResultElement> got = ParseResult(Result());
  const std::vector<ResultElement> want = ParseResult(expected.xml);
  ASSERT_EQ(got.size(), 2u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].at("DATA"), want[i].at("DATA"));
    EXPECT_EQ(got[i].at("DURATION"), want[i].at("DURATION"));
  }
}

// The fingerprint alone finishes without complaint on no audio, while the chroma output fails with
// subcode 2, also when both are selected. Whatever the finish returned, there is no result to
// fetch.
TEST_F(SiggenSessionTest, FinishingWithoutAudioLeavesNoResult) {
  struct Case {
    const char* options;
    uint32_t finish, subcode;
  };
  for (const Case& c :
       {Case{"fp", SiggenFinished, 0}, Case{"ch", SiggenFailed, 2}, Case{"", SiggenFailed, 2}}) {
    SCOPED_TRACE(c.options);
    Create(c.options);
    SiggenStatus status = Dirty();
    EXPECT_EQ(Finish(&status), c.finish);
    EXPECT_TRUE(IsClear(status, c.finish, c.subcode));
    uint32_t size = 0;
    EXPECT_EQ(siggen_->GetResultSize(session_, &size, &status), SiggenNoResult);
    EXPECT_TRUE(IsClear(status, SiggenNoResult, 0));
    // Sets session_ to null, so the next round starts without a session and TearDown does not
    // destroy this one again.
    siggen_->Destroy(&session_, &status);
  }
}

TEST_F(SiggenSessionTest, AfterTheFinishWritesFailAndTheChromaStepStillReports) {
  for (const char* options : {"fp", ""}) {
    SCOPED_TRACE(options);
    Create(options);
    ASSERT_EQ(Write(pcm_), SiggenOk);
    ASSERT_EQ(Finish(), SiggenFinished);
    SiggenStatus status;
    EXPECT_EQ(Write(pcm_, &status), SiggenFailed);
    EXPECT_TRUE(IsClear(status, SiggenFailed, 2));
    // The fingerprint step finds its stream ended; a chroma step that follows succeeds again and
    // is the one reported (its new blob replaces the first, which must not leak).
    const uint32_t again = Finish(&status);
    if (std::string(options) == "fp") {
      EXPECT_EQ(again, SiggenFailed);
      EXPECT_TRUE(IsClear(status, SiggenFailed, 2));
    } else {
      EXPECT_EQ(again, SiggenFinished);
      EXPECT_TRUE(IsClear(status, SiggenFinished, 0));
    }
    // The failed Write and the second finish leave the outputs of the first finish in place: one
    // element for "fp", two for both.
    EXPECT_EQ(ParseResult(Result()).size(), std::string(options) == "fp" ? 1u : 2u);
    siggen_->Destroy(&session_, &status);
  }
}

TEST_F(SiggenSessionTest, TheDocumentIsBuiltOnceAndCopiedOnlyIntoRoomEnough) {
  Create();
  ASSERT_EQ(Write(pcm_), SiggenOk);
  ASSERT_EQ(Finish(), SiggenFinished);
  uint32_t size = 0;
  SiggenStatus status = Dirty();
  // The first successful size call fixes the document; the steps below try to change it and then
  // compare the size.
  ASSERT_EQ(siggen_->GetResultSize(session_, &size, &status), SiggenOk);
  EXPECT_TRUE(IsClear(status, SiggenOk, 0));

  // Neither more audio nor a work order set afterwards reaches the document.
  EXPECT_EQ(Write(pcm_), SiggenFailed);
  Workorder* order = nullptr;
  ASSERT_EQ(workorder_->Create(&order, session_), 0);
  ASSERT_EQ(workorder_->Set(order, nullptr, nullptr, "late", nullptr), 0);
  uint32_t again = 0;
  ASSERT_EQ(siggen_->GetResultSize(session_, &again, nullptr), SiggenOk);
  EXPECT_EQ(again, size);

  // One byte more than needed serves as a guard. For a size of 501 the copy fills 0 to 500, with
  // the zero at 500, and the '#' at 501 must survive.
  std::vector<char> buffer(size + 1, '#');
  // One byte too few is refused before anything is copied, so the first byte keeps its '#'.
  EXPECT_EQ(siggen_->GetResult(session_, buffer.data(), size - 1, &status), SiggenBadArgument);
  EXPECT_TRUE(IsClear(status, SiggenBadArgument, 0));
  EXPECT_EQ(buffer[0], '#');
  ASSERT_EQ(siggen_->GetResult(session_, buffer.data(), size, &status), SiggenOk);
  EXPECT_EQ(buffer[size - 1], '\0');
  EXPECT_EQ(buffer[size], '#');
  EXPECT_EQ(std::strlen(buffer.data()), size - 1);
  EXPECT_EQ(std::string(buffer.data()).find("late"), std::string::npos);
  workorder_->Destroy(order);
}

TEST_F(SiggenSessionTest, DestroyClearsTheStatusAndTheHandle) {
  Create();
  SiggenStatus status = Dirty();
  ASSERT_EQ(siggen_->Destroy(&session_, &status), SiggenOk);
  EXPECT_TRUE(IsClear(status, SiggenOk, 0));
  EXPECT_EQ(session_, nullptr);
  // The handle is null by now, so a second Destroy is refused instead of freeing the session
  // twice.
  EXPECT_EQ(siggen_->Destroy(&session_, &status), SiggenBadArgument);
}

TEST_F(SiggenSessionTest, WorkOrdersKeepTheirTexts) {
  Create();
  Workorder* order = nullptr;
  EXPECT_EQ(workorder_->Create(nullptr, session_), -1);
  EXPECT_EQ(workorder_->Create(&order, nullptr), -1);
  EXPECT_EQ(workorder_->Set(nullptr, "a", "b", "c", "d"), -1);
  EXPECT_EQ(workorder_->Destroy(nullptr), -1);
  // The getters share one signature, which lets the list deduce a single type; given no work
  // order, they return null.
  for (auto get :
       {workorder_->GetId, workorder_->GetField0, workorder_->GetField1, workorder_->GetField3}) {
    EXPECT_EQ(get(nullptr), nullptr);
  }

  ASSERT_EQ(workorder_->Create(&order, session_), 0);
  EXPECT_EQ(workorder_->GetId(order), nullptr);
  // Null and empty texts leave their field as it was.
  ASSERT_EQ(workorder_->Set(order, "a", "", nullptr, "d"), 0);
  EXPECT_STREQ(workorder_->GetField0(order), "a");
  EXPECT_EQ(workorder_->GetField1(order), nullptr);
  EXPECT_EQ(workorder_->GetId(order), nullptr);
  EXPECT_STREQ(workorder_->GetField3(order), "d");
  const char* keptField0 = workorder_->GetField0(order);
  ASSERT_EQ(workorder_->Set(order, nullptr, "b", "first", nullptr), 0);
  // Only the id changes: "second" replaces "first", while the null keeps "b" in field 1 and the
  // empty texts keep "a" and "d".
  ASSERT_EQ(workorder_->Set(order, "", nullptr, "second", ""), 0);
  EXPECT_STREQ(workorder_->GetId(order), "second");
  EXPECT_STREQ(workorder_->GetField1(order), "b");
  EXPECT_EQ(workorder_->GetField0(order), keptField0);  // untouched texts keep their storage

  ASSERT_EQ(Write(pcm_), SiggenOk);
  ASSERT_EQ(Finish(), SiggenFinished);
  const std::vector<ResultElement> elements = ParseResult(Result());
  ASSERT_EQ(elements.size(), 2u);
  // The id was set after the work order had been tied to the session, and both elements carry its
  // latest value.
  for (const ResultElement& element : elements) EXPECT_EQ(element.at("WORKORDER_ID"), "second");
  EXPECT_EQ(workorder_->Destroy(order), 0);
}

// The other texts are set, yet without an id the element is left out altogether and not written
// empty.
TEST_F(SiggenSessionTest, AWorkOrderWithoutAnIdWritesNoIdLine) {
  Create();
  Workorder* order = nullptr;
  ASSERT_EQ(workorder_->Create(&order, session_), 0);
  ASSERT_EQ(workorder_->Set(order, "a", "", nullptr, "d"), 0);
  ASSERT_EQ(Write(pcm_), SiggenOk);
  ASSERT_EQ(Finish(), SiggenFinished);
  EXPECT_EQ(Result().find("WORKORDER_ID"), std::string::npos);
  workorder_->Destroy(order);
}

}  // namespace
}  // namespace sonvik::test
