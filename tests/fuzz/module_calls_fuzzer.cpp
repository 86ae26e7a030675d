// Sequences of host calls through the module's function records, with any format, any audio and
// any buffer: the input is a script of calls (module_call_script.h). The module's code is linked
// in and its query function called directly.
//
// The harness keeps to what a host must do (it passes buffers of the sizes it states, keeps a work
// order alive while a session may read it, destroys what it made) and checks, beside the
// sanitizers' view, what the host's header promises: the result codes of each call and the status
// record, that a refused GetResult writes nothing, that the document does not change once built,
// carries the work-order id, and that its fingerprint decodes as a compressed record.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fingerprint/module/base64.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "sonvik/module.h"
#include "storage/matching/compressed_fingerprint_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/module_call_script.h"
#include "tests/support/audio/music.h"

namespace {

using namespace sonvik::fuzz;

// The rates the host's header lists as accepted: the first ten choices.
constexpr size_t kAcceptedRates = 10;
// The fill is not zero, so a code of zero or an empty text found in the record must have been
// stored by the call.
constexpr uint8_t kStatusFill = 0xEE;
constexpr uint32_t kMusicSeeds = 4;
// This differs from NUL as well, so the terminator found in a result buffer is one the module
// wrote.
constexpr uint8_t kBufferFill = 0x5A;
constexpr uint32_t kWorkorderOk = 0;
// The work-order functions return a signed -1 on failure; some checks compare it as unsigned,
// where it is 0xFFFFFFFF.
constexpr uint32_t kWorkorderFailed = static_cast<uint32_t>(-1);
constexpr char kFingerprintElement[] = "<FINGERPRINT ALG=\"Kestrom ZEPAGen\"";
constexpr char kDataCount[] = "COUNT=\"";
constexpr char kDataStart[] = "ENCODING=\"Base64\">";
constexpr char kDataEnd[] = "</DATA>";

const SiggenInterface& Siggen() {
  // The lookup runs once, on first use, and the pointer is kept for the whole process. Query
  // compares later lookups with it, so the module must return the same record every time.
  static const auto* record =
      reinterpret_cast<const SiggenInterface*>(QVADModuleQueryInterface("siggen"));
  return *record;
}

const WorkorderInterface& Workorders() {
  static const auto* record =
      reinterpret_cast<const WorkorderInterface*>(QVADModuleQueryInterface("workorder"));
  return *record;
}

// A default format has zeros everywhere and is not accepted, which is also the state of an empty
// slot.
struct Format {
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bitsPerSample = 0;

  bool IsAccepted() const {
    const auto* rates = kRateChoices.data();
    // Searching the first ten rates ends the match at 96000. The later choices 0, 5512 and 44101
    // are in the table to be refused.
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           std::find(rates, rates + kAcceptedRates, sampleRate) != rates + kAcceptedRates;
  }
};

// What the harness expects of one session, kept beside the real handle. The calls update it after
// their checks, and later checks depend on it, so a change in the module's rules must be made here
// too.
struct SessionModel {
  CSiggenSession* handle = nullptr;
  Format format;
  bool fingerprint = false;
  bool chroma = false;
  // Set by a finish whatever its result, and for either output. The next field is set for sessions
  // with a fingerprint alone, since a chroma session goes on taking audio.
  bool finishCalled = false;
  bool streamEnded = false;  // a finish ended the fingerprint stream
  bool built = false;        // a GetResultSize or GetResult succeeded: the document is fixed
  uint32_t size = 0;         // the document's size once built, its NUL included
  std::string document;      // once read
  // A copy, because the work order may be changed or destroyed once the document is built.
  std::string id;            // the work-order id when the document was built
  // An index into orders_. It stops a work order from being destroyed or replaced while the
  // session might still read it.
  int workorder = -1;        // the work order the session may still read, or -1
};

struct WorkorderModel {
  Workorder* handle = nullptr;
  std::array<std::string, 4> texts;  // empty: unset
};

// A status record filled with a pattern, to tell what a call stored.
struct StatusProbe {
  explicit StatusProbe(uint8_t flags) : isNull((flags & kNullStatusFlag) != 0) {
    std::memset(&record, kStatusFill, sizeof record);
  }
  SiggenStatus* Get() { return isNull ? nullptr : &record; }
  // For calls that must fill the record, on success and on refusal alike: the code equals the
  // returned one and the text is empty. With a null status there is nothing to look at.
  void CheckStored(uint32_t code) const {
    if (isNull) return;
    SONVIK_FUZZ_CHECK(record.code == code);
    SONVIK_FUZZ_CHECK(record.text[0] == '\0');
  }
  // Every byte must still hold the fill. Destroy without a session is the case that uses this,
  // since it leaves the status record alone.
  void CheckUntouched() const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (size_t i = 0; i < sizeof record; ++i) SONVIK_FUZZ_CHECK(bytes[i] == kStatusFill);
  }

  bool isNull;
  SiggenStatus record;
};

bool IsOneOf(uint32_t code, std::initializer_list<uint32_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string EscapedId(const std::string& id) {
  std::string text;
  // Each character of the id is looked at once, so the ampersands of the entities written here are
  // not escaped again.
  for (const char c : id) {
    if (c == '&') {
      text += "&amp;";
    } else if (c == '<') {
      text += "&lt;";
    } else if (c == '>') {
      text += "&gt;";
    } else {
      text += c;
    }
  }
  return text;
}

// The document carries the id exactly when it is not empty. An id of printable ASCII is written
// with entity references for the markup characters and otherwise as it is.
void CheckWorkorderId(const std::string& document, const std::string& id) {
  constexpr char kIdElement[] = "<WORKORDER_ID>";
  if (id.empty()) {
    SONVIK_FUZZ_CHECK(document.find(kIdElement) == std::string::npos);
    return;
  }
  // Bytes above 0x7E fail this test whether char is signed or not: as negative values they fall
  // below 0x20. For such an id the check asks for the opening element alone, not for its text.
  const bool printable =
      std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  const std::string expected =
      printable ? kIdElement + EscapedId(id) + "</WORKORDER_ID>" : kIdElement;
  SONVIK_FUZZ_CHECK(document.find(expected) != std::string::npos);
}

// The fingerprint element's DATA must be the Base64 of COUNT bytes of a readable record.
void CheckFingerprintData(const std::string& document) {
  const size_t element = document.find(kFingerprintElement);
  SONVIK_FUZZ_CHECK(element != std::string::npos);
  // Both searches start at the fingerprint element, so attributes of an element before it are not
  // picked up.
  const size_t countAt = document.find(kDataCount, element);
  const size_t start = document.find(kDataStart, element);
  SONVIK_FUZZ_CHECK(countAt != std::string::npos && start != std::string::npos);
  // The size of the array counts its NUL, so one is taken off to land on the first Base64
  // character.
  const size_t textAt = start + sizeof kDataStart - 1;
  const size_t end = document.find(kDataEnd, textAt);
  SONVIK_FUZZ_CHECK(end != std::string::npos);
  // The conversion stops at the closing quote, so COUNT="96" gives 96.
  const unsigned long count = std::stoul(document.substr(countAt + sizeof kDataCount - 1));
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  SONVIK_FUZZ_CHECK(sonvik::Base64DecodeAlloc(document.data() + textAt,
                                              static_cast<uint32_t>(end - textAt), &bytes,
                                              &length) == sonvik::kBase64Ok);
  SONVIK_FUZZ_CHECK(length == count);
  sonvik::CCompressedFingerprint record;
  record.data = bytes;
  record.length = length;
  std::vector<uint32_t> three;
  std::vector<uint32_t> six;
  // The status is kept so that the decoded bytes can be released before the check. After that the
  // record's pointer must not be used; the two vectors hold their own words.
  const sonvik::CompressedRecordStatus status =
      sonvik::ReadCompressedFingerprint(record, three, six);
  delete[] bytes;
  SONVIK_FUZZ_CHECK(status == sonvik::CompressedRecordStatus::kDecoded && !three.empty());
}

class ModuleCallRun {
 public:
  explicit ModuleCallRun(std::span<const uint8_t> bytes) : input_(bytes) {}

  // A copy would hold the same handles, and both destructors would destroy them.
  ModuleCallRun(const ModuleCallRun&) = delete;
  ModuleCallRun& operator=(const ModuleCallRun&) = delete;

  // A host destroys what it made: the sessions first, which frees their work orders for it.
  ~ModuleCallRun() {
    for (SessionModel& session : sessions_) {
      if (session.handle != nullptr)
        SONVIK_FUZZ_CHECK(Siggen().Destroy(&session.handle, nullptr) == SiggenOk);
    }
    // With the sessions gone nothing reads the work orders any more, so those left can be
    // destroyed in any order.
    for (WorkorderModel& order : orders_) {
      if (order.handle != nullptr)
        SONVIK_FUZZ_CHECK(Workorders().Destroy(order.handle) == kWorkorderOk);
    }
  }

  void Run() {
    while (!input_.AtEnd()) {
      // The modulo turns every byte into a call: with 13 calls, byte 15 is kWriteBytes. The calls
      // read their own arguments, so the order of reads in them is the script's format, and
      // changing it changes the meaning of stored inputs.
      switch (input_.U8() % kModuleCallCount) {
        case kCreate:
          Create();
          break;
        case kDestroy:
          Destroy();
          break;
        case kWriteBytes:
          WriteBytes();
          break;
        case kWritePattern:
          WritePattern();
          break;
        case kWriteMusic:
          WriteMusic();
          break;
        case kWriteNull:
          WriteNull();
          break;
        case kGetResultSize:
          GetResultSize();
          break;
        case kGetResult:
          GetResult();
          break;
        case kWorkorderCreate:
          WorkorderCreate();
          break;
        case kWorkorderSet:
          WorkorderSet();
          break;
        case kWorkorderGet:
          WorkorderGet();
          break;
        case kWorkorderDestroy:
          WorkorderDestroy();
          break;
        case kQuery:
          Query();
          break;
        default:
          break;
      }
    }
  }

 private:
  template <size_t N>
  uint32_t Choose(const std::array<uint32_t, N>& table) {
    const uint8_t choice = input_.U8();
    // For the four channel choices, 2 gives the table's 0, while 4 or more takes the next four
    // bytes as the channel count.
    return choice < N ? table[choice] : input_.U32();
  }

  // A text of the input, cut at its first zero byte as a C string would be.
  std::string Text() {
    const std::span<const uint8_t> bytes = input_.Counted(false);
    std::string text(bytes.begin(), bytes.end());
    // Without a zero byte the search gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
  }

  SessionModel& Session() { return sessions_[input_.U8() % kSessionSlots]; }
  WorkorderModel& Order() { return orders_[input_.U8() % kWorkorderSlots]; }

  void Create() {
    SessionModel& slot = Session();
    Format format;
    format.channels = Choose(kChannelChoices);
    format.sampleRate = Choose(kRateChoices);
    format.bitsPerSample = Choose(kBitsChoices);
    const uint8_t optionChoice = input_.U8();
    // Declared outside the branch, because options may point into it until Create has returned.
    std::string ownOptions;
    const char* options = nullptr;
    if (optionChoice < kOptionChoices.size()) {
      options = kOptionChoices[optionChoice];
    } else {
      ownOptions = Text();
      options = ownOptions.c_str();
    }
    // The flags are the last argument, and everything is read before the first call, so a refused
    // Create uses up as much script as a successful one.
    const uint8_t flags = input_.U8();
    StatusProbe status(flags);
    if ((flags & kNullHandleFlag) != 0) {
      const uint32_t code = Siggen().Create(format.channels, format.sampleRate,
                                            format.bitsPerSample, options, nullptr, status.Get());
      SONVIK_FUZZ_CHECK(code == SiggenBadArgument);
      status.CheckStored(code);
      return;
    }
    // The old session is destroyed first, since its handle is about to be lost. The null-handle
    // case above returns earlier and leaves the slot's session alive.
    Release(slot);
    // The start value is an address that is no session. If Create failed without storing null, the
    // handle would stay non-null and the check below would catch it.
    auto* handle = reinterpret_cast<CSiggenSession*>(&slot);  // must be overwritten
    const uint32_t code = Siggen().Create(format.channels, format.sampleRate, format.bitsPerSample,
                                          options, &handle, status.Get());
    status.CheckStored(code);
    // The format is not judged here: even 0 channels may give SiggenOk, and an unsuitable format
    // is refused by Write.
    SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenOk, SiggenNoMemory}));
    SONVIK_FUZZ_CHECK((code == SiggenOk) == (handle != nullptr));
    if (code != SiggenOk) return;
    slot = SessionModel();
    slot.handle = handle;
    slot.format = format;
    const std::string optionText = options == nullptr ? "" : options;
    // The options are searched as substrings and by case: "chfp" asks for both, "ch" for the
    // chroma alone. "FP" matches neither, and then both outputs are expected.
    slot.fingerprint = optionText.find("fp") != std::string::npos;
    slot.chroma = optionText.find("ch") != std::string::npos;
    if (!slot.fingerprint && !slot.chroma) slot.fingerprint = slot.chroma = true;
  }

  // Destroys the session of a slot, as a host does before it reuses its handle variable.
  void Release(SessionModel& slot) {
    if (slot.handle == nullptr) return;
    SONVIK_FUZZ_CHECK(Siggen().Destroy(&slot.handle, nullptr) == SiggenOk);
    // Destroy takes the handle's address and must clear the variable as well as free the session.
    SONVIK_FUZZ_CHECK(slot.handle == nullptr);
    slot = SessionModel();
  }

  void Destroy() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    StatusProbe status(flags);
    // There are two ways to have no session, a null pointer to the handle and a pointer to a null
    // handle. Both must give SiggenBadArgument.
    if ((flags & kNullHandleFlag) != 0 || slot.handle == nullptr) {
      CSiggenSession* none = nullptr;
      const uint32_t code =
          Siggen().Destroy((flags & kNullHandleFlag) != 0 ? nullptr : &none, status.Get());
      SONVIK_FUZZ_CHECK(code == SiggenBadArgument);
      status.CheckUntouched();
      return;
    }
    const uint32_t code = Siggen().Destroy(&slot.handle, status.Get());
    SONVIK_FUZZ_CHECK(code == SiggenOk && slot.handle == nullptr);
    if (!status.isNull) {
      SONVIK_FUZZ_CHECK(status.record.code == SiggenOk && status.record.subcode == 0);
      SONVIK_FUZZ_CHECK(status.record.text[0] == '\0');
    }
    // The reset also drops the work-order index, so the order no longer counts as in use.
    slot = SessionModel();
  }

  // One Write of `count` bytes at `pcm` (null allowed) and the checks of its code.
  void Write(SessionModel& slot, const uint8_t* pcm, uint32_t count, uint8_t flags) {
    StatusProbe status(flags);
    const uint32_t code = Siggen().Write(slot.handle, pcm, count, status.Get());
    status.CheckStored(code);
    // Without a session the code is SiggenBadArgument whatever the buffer and count, so this comes
    // before the finish case.
    if (slot.handle == nullptr) {
      SONVIK_FUZZ_CHECK(code == SiggenBadArgument);
      return;
    }
    if (pcm == nullptr && count == 0) {
      SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenFinished, SiggenFailed, SiggenNoMemory}));
      if (!status.isNull && code == SiggenFailed) {
        SONVIK_FUZZ_CHECK(status.record.subcode != SiggenSubcodeNone);
      }
      // Set even when the finish failed, because Built asks that a finish was called, not that it
      // succeeded.
      slot.finishCalled = true;
      if (slot.fingerprint) slot.streamEnded = true;
      return;
    }
    if (pcm == nullptr) {
      SONVIK_FUZZ_CHECK(code == SiggenBadArgument);
    } else if (slot.streamEnded) {
      // An ended stream is tested before the format, since a session of an unaccepted format can
      // be here too and may answer with either code.
      SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenFailed, SiggenAudioRefused}));
    } else if (slot.format.IsAccepted()) {
      SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenOk, SiggenNoMemory}));
    } else {
      SONVIK_FUZZ_CHECK(code == SiggenAudioRefused);
      if (!status.isNull) SONVIK_FUZZ_CHECK(status.record.subcode == SiggenSubcodeFormatRefused);
    }
  }

  // Writes `bytes` from a buffer of exactly their size, or one byte past an 8-byte boundary.
  void WriteBuffer(SessionModel& slot, std::span<const uint8_t> bytes, uint8_t flags) {
    const size_t shift = (flags & kOddAddressFlag) != 0 ? 1 : 0;
    // The vector has no spare bytes, so a read past the end can be seen by the sanitizer. For an
    // empty write without the shift, data() may be null; Write then treats the call as the finish
    // it is.
    std::vector<uint8_t> buffer(shift + bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(shift));
    Write(slot, buffer.data() + shift, static_cast<uint32_t>(bytes.size()), flags);
  }

  uint32_t TakeAudio(uint64_t wanted) {
    // One budget serves all audio writes of an input. Eight patterns of the largest size use it
    // up, and later writes are cut to zero bytes but still made.
    const uint64_t granted = std::min(wanted, audioLeft_);
    audioLeft_ -= granted;
    return static_cast<uint32_t>(granted);
  }

  void WriteBytes() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    WriteBuffer(slot, input_.Counted(true), flags);
  }

  void WritePattern() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    const std::span<const uint8_t> pattern = input_.Counted(false);
    const uint32_t count = TakeAudio(std::min(input_.U32(), kMaxPatternBytes));
    std::vector<uint8_t> bytes(count);
    // An empty pattern skips the loop, which avoids a modulo by zero and leaves the buffer all
    // zeros.
    for (uint32_t i = 0; i < count && !pattern.empty(); ++i) bytes[i] = pattern[i % pattern.size()];
    WriteBuffer(slot, bytes, flags);
  }

  void WriteMusic() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    const uint32_t milliseconds = std::min<uint32_t>(input_.U16(), kMaxMusicMilliseconds);
    const uint8_t seed = input_.U8();
    const uint8_t gain = input_.U8();
    // The fallback keeps the write meaningful for a refused format or an empty slot: real audio
    // arrives, and the module has to refuse it for the session's sake.
    const Format format = slot.format.IsAccepted() ? slot.format : Format{2, 44100, 16};
    const std::vector<float>& piece = Music(format, seed);
    // The division comes before the channels, so the count is of whole frames: 11025 Hz for 700
    // milliseconds is 7717 frames, or 15434 stereo samples.
    const size_t wanted =
        static_cast<size_t>(format.sampleRate) * milliseconds / 1000 * format.channels;
    std::vector<float> samples(
        piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, piece.size())));
    // The gain is applied to the copy, because the cached piece is shared by later writes and
    // inputs.
    for (float& sample : samples) sample *= static_cast<float>(gain) / 255.0f;
    std::vector<uint8_t> pcm =
        format.bitsPerSample == 8 ? sonvik::test::ToPcm8(samples) : sonvik::test::ToPcm16(samples);
    // The budget may cut the audio in the middle of a frame; the module is given such a length as
    // it stands.
    pcm.resize(TakeAudio(pcm.size()));
    WriteBuffer(slot, pcm, flags);
  }

  // The longest piece of music at full scale for a format and one of a few seeds, made once: its
  // sine waves would otherwise cost more than the module's work.
  static const std::vector<float>& Music(const Format& format, uint8_t seed) {
    static std::map<std::array<uint32_t, 3>, std::vector<float>> pieces;
    // The seed is reduced before it enters the key, so bytes 1 and 5 share a piece. The number of
    // cached pieces stays bounded, as accepted formats are few.
    const std::array<uint32_t, 3> key = {format.channels, format.sampleRate,
                                         uint32_t{seed} % kMusicSeeds};
    const auto found = pieces.find(key);
    if (found != pieces.end()) return found->second;
    sonvik::test::MusicOptions options;
    options.sampleRate = static_cast<int>(format.sampleRate);
    options.channels = static_cast<int>(format.channels);
    // Each piece is made at the longest duration a write may ask for, so a shorter write is simply
    // its beginning.
    options.seconds = kMaxMusicMilliseconds / 1000.0;
    options.seed = key[2] + 1;
    options.gain = 1.0;
    // The returned reference stays good while more pieces are added, because a map does not move
    // its elements.
    return pieces[key] = sonvik::test::MakeMusic(options);
  }

  void WriteNull() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    Write(slot, nullptr, input_.U32(), flags);
  }

  // What follows a GetResultSize or GetResult that succeeded: the document is fixed from now on,
  // and the work order is free again.
  void Built(SessionModel& slot, uint32_t size) {
    SONVIK_FUZZ_CHECK(slot.finishCalled);
    // A later success must report the same size and changes nothing else, so the id taken at the
    // first success stands.
    if (slot.built) {
      SONVIK_FUZZ_CHECK(size == slot.size);
      return;
    }
    slot.built = true;
    slot.size = size;
    // Index 2 is the id among the four texts of a work order. It is read before the index is
    // cleared on the next line.
    slot.id = slot.workorder >= 0 ? orders_[static_cast<size_t>(slot.workorder)].texts[2] : "";
    slot.workorder = -1;
  }

  void GetResultSize() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    StatusProbe status(flags);
    uint32_t size = 0;
    const bool nullSize = (flags & kNullSizeFlag) != 0;
    const uint32_t code =
        Siggen().GetResultSize(slot.handle, nullSize ? nullptr : &size, status.Get());
    status.CheckStored(code);
    if (slot.handle == nullptr) {
      SONVIK_FUZZ_CHECK(code == SiggenBadArgument);
      return;
    }
    if (nullSize) {
      // The module may look at the missing result or at the null pointer first, so either code is
      // accepted. Once the document is built, the pointer is the one thing left to refuse. None of
      // these codes is a success, so Built is not called.
      SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenBadArgument, SiggenNoResult, SiggenNoMemory}));
      if (slot.built) SONVIK_FUZZ_CHECK(code == SiggenBadArgument);
      return;
    }
    SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenOk, SiggenNoResult, SiggenNoMemory}));
    if (slot.built) SONVIK_FUZZ_CHECK(code == SiggenOk);
    if (code == SiggenOk) {
      // The size counts the NUL, so 1 would mean an empty document.
      SONVIK_FUZZ_CHECK(size > 1);
      Built(slot, size);
    }
  }

  void GetResult() {
    SessionModel& slot = Session();
    const uint8_t flags = input_.U8();
    const uint8_t choice = input_.U8() % kBufferChoiceCount;
    // Before the document is built the size is taken as 1, which makes the exact, short and long
    // buffers 1, 0 and 2 bytes.
    const uint32_t known = slot.built ? slot.size : 1;
    uint32_t bufferSize = 0;
    switch (choice) {
      case kBufferExact:
        bufferSize = known;
        break;
      case kBufferShort:
        bufferSize = known - 1;
        break;
      case kBufferLong:
        bufferSize = known + 1;
        break;
      case kBufferEmpty:
        bufferSize = 0;
        break;
      case kBufferNull:
        bufferSize = known;
        break;
      default:
        bufferSize = std::min(input_.U32(), kMaxResultBuffer);
        break;
    }
    // At least one element is kept, so a size of 0 still comes with a real pointer, and the spare
    // byte shows a write that should not happen.
    std::vector<char> buffer(std::max<uint32_t>(bufferSize, 1), static_cast<char>(kBufferFill));
    char* target = choice == kBufferNull ? nullptr : buffer.data();
    StatusProbe status(flags);
    const uint32_t code = Siggen().GetResult(slot.handle, target, bufferSize, status.Get());
    status.CheckStored(code);
    if (code != SiggenOk) {
      SONVIK_FUZZ_CHECK(IsOneOf(code, {SiggenBadArgument, SiggenNoResult, SiggenNoMemory}));
      // With the document built, a real pointer and enough room there is no reason left to fail,
      // not even for lack of memory.
      if (slot.built && target != nullptr && bufferSize >= slot.size) SONVIK_FUZZ_CHECK(false);
      for (const char c : buffer) SONVIK_FUZZ_CHECK(c == static_cast<char>(kBufferFill));
      return;
    }
    SONVIK_FUZZ_CHECK(slot.handle != nullptr && target != nullptr);
    // The search stops at the size the module was told, so a result without a terminator inside it
    // fails the next check.
    const void* end = std::memchr(buffer.data(), '\0', bufferSize);
    SONVIK_FUZZ_CHECK(end != nullptr);
    const std::string document(buffer.data(), static_cast<const char*>(end) - buffer.data());
    const auto size = static_cast<uint32_t>(document.size() + 1);
    // Nothing may be written after the terminator, even when the buffer has room for it.
    for (size_t i = size; i < bufferSize; ++i) {
      SONVIK_FUZZ_CHECK(buffer[i] == static_cast<char>(kBufferFill));
    }
    // This must come before the id is checked, because it may be the call that copies the id into
    // the slot.
    Built(slot, size);
    // The first document read is kept and later ones must equal it, so the costly checks below run
    // once for a session.
    if (!slot.document.empty()) {
      SONVIK_FUZZ_CHECK(document == slot.document);
      return;
    }
    slot.document = document;
    CheckWorkorderId(document, slot.id);
    if (slot.fingerprint) CheckFingerprintData(document);
  }

  // A work order is in use while a session that has not built its document refers to it.
  bool InUse(const WorkorderModel& order) const {
    // The index comes from the address, so the argument must be an element of orders_ and not a
    // copy.
    const auto index = static_cast<int>(&order - orders_.data());
    return std::any_of(sessions_.begin(), sessions_.end(), [index](const SessionModel& session) {
      return session.handle != nullptr && session.workorder == index;
    });
  }

  void WorkorderCreate() {
    WorkorderModel& order = Order();
    SessionModel& session = Session();
    const uint8_t flags = input_.U8();
    auto* untouched = reinterpret_cast<Workorder*>(&order);
    Workorder* made = untouched;
    if ((flags & kNullHandleFlag) != 0) {
      SONVIK_FUZZ_CHECK(Workorders().Create(nullptr, session.handle) == -1);
      return;
    }
    // Replacing the order would destroy the old one below. The arguments have been read by now, so
    // skipping the call leaves the rest of the script in step.
    if (order.handle != nullptr && InUse(order)) return;  // a host keeps it while it is read
    const int32_t code = Workorders().Create(&made, session.handle);
    if (session.handle == nullptr) {
      // Unlike a session's Create, this one must leave the caller's variable as it was when it
      // fails for want of a session.
      SONVIK_FUZZ_CHECK(code == -1 && made == untouched);
      return;
    }
    SONVIK_FUZZ_CHECK((code == 0) == (made != nullptr && made != untouched));
    if (code != 0) return;
    // The old order goes after the new one exists, so a failed Create leaves the slot with its old
    // order and texts.
    if (order.handle != nullptr) SONVIK_FUZZ_CHECK(Workorders().Destroy(order.handle) == 0);
    order = WorkorderModel();
    order.handle = made;
    // A session refers to one work order, the latest made for it, and the one before becomes free.
    // A session whose document is built reads none, so it ties up nothing.
    if (!session.built) session.workorder = static_cast<int>(&order - orders_.data());
  }

  void WorkorderSet() {
    WorkorderModel& order = Order();
    // These strings own the bytes that the pointers passed to Set refer to, so they must live
    // until the call returns.
    std::array<std::string, 4> own;
    std::array<const char*, 4> texts{};
    for (size_t i = 0; i < texts.size(); ++i) {
      const uint8_t choice = input_.U8();
      if (choice == kTextNull) continue;
      if (choice != kTextEmpty) own[i] = Text();
      texts[i] = own[i].c_str();
    }
    const int32_t code = Workorders().Set(order.handle, texts[0], texts[1], texts[2], texts[3]);
    if (order.handle == nullptr) {
      SONVIK_FUZZ_CHECK(static_cast<uint32_t>(code) == kWorkorderFailed);
      return;
    }
    SONVIK_FUZZ_CHECK(static_cast<uint32_t>(code) == kWorkorderOk);
    for (size_t i = 0; i < texts.size(); ++i) {
      // Null and empty texts leave an earlier value in place: after "a", setting an empty text
      // still gives "a" from the getter.
      if (!own[i].empty()) order.texts[i] = own[i];
    }
  }

  void WorkorderGet() {
    const WorkorderModel& order = Order();
    const WorkorderInterface& functions = Workorders();
    // The getters are called for an empty slot as well, where each must return null, as it does
    // for a text that was never set.
    const std::array<const char*, 4> got = {
        functions.GetField0(order.handle), functions.GetField1(order.handle),
        functions.GetId(order.handle), functions.GetField3(order.handle)};
    for (size_t i = 0; i < got.size(); ++i) {
      if (order.handle == nullptr || order.texts[i].empty()) {
        SONVIK_FUZZ_CHECK(got[i] == nullptr);
      } else {
        SONVIK_FUZZ_CHECK(got[i] != nullptr && order.texts[i] == got[i]);
      }
    }
  }

  void WorkorderDestroy() {
    WorkorderModel& order = Order();
    if (order.handle == nullptr) {
      SONVIK_FUZZ_CHECK(static_cast<uint32_t>(Workorders().Destroy(nullptr)) == kWorkorderFailed);
      return;
    }
    // The order is left alone while a session may read it, and the script goes on with the next
    // call.
    if (InUse(order)) return;
    SONVIK_FUZZ_CHECK(Workorders().Destroy(order.handle) == 0);
    order = WorkorderModel();
  }

  void Query() {
    const uint8_t choice = input_.U8();
    if (choice == kTextNull) {
      SONVIK_FUZZ_CHECK(QVADModuleQueryInterface(nullptr) == nullptr);
      return;
    }
    const std::string name = Text();
    std::string lower = name;
    // The names are compared without regard to case, so "SIGGEN" must find the same record as
    // "siggen". The letters are folded by hand for A to Z, which keeps the result free of the
    // locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const ModuleInterfaceHeader* record = QVADModuleQueryInterface(name.c_str());
    if (lower == "qvadmoduleinterface") {
      SONVIK_FUZZ_CHECK(record != nullptr && record->kind == ModuleInterfaceBase);
    } else if (lower == "siggen") {
      SONVIK_FUZZ_CHECK(record == &Siggen().header);
    } else if (lower == "workorder") {
      SONVIK_FUZZ_CHECK(record == &Workorders().header);
    } else {
      SONVIK_FUZZ_CHECK(record == nullptr);
    }
  }

  FuzzInput input_;
  std::array<SessionModel, kSessionSlots> sessions_;
  std::array<WorkorderModel, kWorkorderSlots> orders_;
  // The budget belongs to one run, so each input starts with the full amount.
  uint64_t audioLeft_ = kMaxAudioBytesPerInput;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The run is local, so its destructor destroys what the script left behind and checks those
  // calls too. Between inputs the cached music and the two interface pointers remain.
  ModuleCallRun run({data, size});
  run.Run();
  return 0;
}
