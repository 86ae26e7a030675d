// sonvik-host: fingerprints one audio file through the Sonvik module and prints the XML result.
// A small example of a host: it knows the module only through include/sonvik and dlopen.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "module_library.h"
#include "pcm_reader.h"

namespace sonvik {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr uint32_t kBitsPerSample = 16;
constexpr uint32_t kFramesPerWrite = 4096;
constexpr uint32_t kAcceptedRates[] = {6000,  8000,  11025, 16000, 22050,
                                       24000, 32000, 44100, 48000, 96000};
constexpr const char* kAcceptedRateText =
    "6000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000 or 96000 Hz";
// The module resamples to 5512.5 Hz: its output sample m is read at input frame m x rate / 5512.5,
// a step of rate x 2 / 25 in 441ths of a frame, so n frames give floor((n - 1) x 441 / step) + 1
// samples. The first sub-fingerprint needs a frame of 2048 samples and one hop of 64 more, the
// chroma alone its first frame of 2048.
constexpr uint64_t kSamplesForAFingerprint = 2048 + 64;
constexpr uint64_t kSamplesForChroma = 2048;
constexpr uint64_t kPhasesPerFrame = 441;

constexpr const char* kUsageLine =
    "usage: sonvik-host [--fingerprint] [--chroma] [--id TEXT] FILE\n";
constexpr const char* kUsage =
    "\n"
    "Fingerprints the audio FILE (\"-\" for standard input) through the Sonvik module and prints\n"
    "the XML result on standard output. Any file that libsndfile reads is accepted when it has 1\n"
    "or 2 channels at 6000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000 or 96000 Hz;\n"
    "it is handed to the module as 16-bit PCM.\n"
    "\n"
    "  --fingerprint  put the compressed fingerprint in the result\n"
    "  --chroma       put the chroma data in the result (neither option: both)\n"
    "  --id TEXT      the work-order id written into the result\n"
    "  --help         print this text\n"
    "\n"
    "The module is $SONVIK_MODULE when that is set, else ../fingerprint/libsonvik.so beside this\n"
    "program (a build tree), else ../lib/libsonvik.so beside it (an installation).\n"
    "\n"
    "Exit status: 0 success; 1 the file cannot be read, its format is not accepted, it is too\n"
    "short for a result, or the module fails; 2 wrong usage.\n";

struct Options {
  bool fingerprint = false;
  bool chroma = false;
  const char* id = nullptr;
  std::string file;
};

// Writes `text` to standard error; nothing more can be done when that fails.
void Complain(const std::string& text) {
  (void)std::fputs(text.c_str(), stderr);
}

int Fail(const std::string& message) {
  Complain("sonvik-host: " + message + "\n");
  return kExitFailure;
}

int UsageError(const std::string& message) {
  Complain("sonvik-host: " + message + "\n" + kUsageLine);
  return kExitUsage;
}

// "subject: what", the form of every message about the audio.
std::string About(const std::string& subject, const std::string& what) {
  return subject + ": " + what;
}

// Parses the command line; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
  bool haveFile = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0) {
      const bool written = std::fputs(kUsageLine, stdout) >= 0 && std::fputs(kUsage, stdout) >= 0 &&
                           std::fflush(stdout) == 0;
      return written ? kExitOk : kExitFailure;
    } else if (std::strcmp(argument, "--fingerprint") == 0) {
      options.fingerprint = true;
    } else if (std::strcmp(argument, "--chroma") == 0) {
      options.chroma = true;
    } else if (std::strcmp(argument, "--id") == 0) {
      if (i + 1 == argc) return UsageError("--id needs a value");
      options.id = argv[++i];
    } else if ((argument[0] != '-' || std::strcmp(argument, "-") == 0) && !haveFile) {
      options.file = argument;
      haveFile = true;
    } else {
      return UsageError("unexpected argument '" + std::string(argument) + "'");
    }
  }
  if (!haveFile) return UsageError("no FILE given");
  return -1;
}

bool IsAcceptedRate(uint32_t rate) {
  for (uint32_t accepted : kAcceptedRates) {
    if (rate == accepted) return true;
  }
  return false;
}

std::string FormatRefused(const std::string& name, const PcmReader& reader) {
  if (reader.Channels() < 1 || reader.Channels() > 2) {
    return About(name, std::to_string(reader.Channels()) +
                           " channels are not supported; accepted: 1 or 2 channels");
  }
  return About(name, "a sample rate of " + std::to_string(reader.SampleRate()) +
                         " Hz is not supported; accepted: " + kAcceptedRateText);
}

// The fewest frames at `rate` Hz (one of kAcceptedRates) that give a result with the outputs asked
// for: the fingerprint needs more audio than the chroma.
uint64_t ShortestFrames(uint32_t rate, bool fingerprint) {
  const uint64_t samples = fingerprint ? kSamplesForAFingerprint : kSamplesForChroma;
  const uint64_t step = uint64_t{rate} * 2 / 25;
  return ((samples - 1) * step + kPhasesPerFrame - 1) / kPhasesPerFrame + 1;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  char* end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::string TooShort(const std::string& name, uint64_t frames, uint32_t rate, bool fingerprint) {
  const uint64_t shortest = ShortestFrames(rate, fingerprint);
  // Whole milliseconds, rounded up, so that audio of that length is always enough.
  const uint64_t milliseconds = (shortest * 1000 + rate - 1) / rate;
  return About(name, Fixed(static_cast<double>(frames) / rate, 2) +
                         " seconds of audio are too short for a result; accepted: at least " +
                         std::to_string(shortest) + " frames at " + std::to_string(rate) + " Hz (" +
                         Fixed(static_cast<double>(milliseconds) / 1000, 3) + " seconds)");
}

std::string ModuleFailed(const char* call, const SiggenStatus& status) {
  return std::string("the module's ") + call + " failed with code " + std::to_string(status.code) +
         ", subcode " + std::to_string(status.subcode);
}

// Destroys the session and its work order when it goes out of scope.
class Session {
 public:
  explicit Session(const ModuleLibrary& module) : module_(module) {}
  // The session goes first: it refers to the work order until it is destroyed.
  ~Session() {
    SiggenStatus status;
    if (handle_ != nullptr) module_.Siggen().Destroy(&handle_, &status);
    if (order_ != nullptr) module_.Workorders().Destroy(order_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  CSiggenSession** Handle() { return &handle_; }
  CSiggenSession* Get() const { return handle_; }
  Workorder** Order() { return &order_; }

 private:
  const ModuleLibrary& module_;
  CSiggenSession* handle_ = nullptr;
  Workorder* order_ = nullptr;
};

int Run(const Options& options) {
  std::string error;
  std::unique_ptr<PcmReader> reader = PcmReader::Open(options.file, error);
  if (!reader) return Fail(error);
  const std::string name = options.file == "-" ? "standard input" : options.file;
  if (reader->Channels() < 1 || reader->Channels() > 2 || !IsAcceptedRate(reader->SampleRate())) {
    return Fail(FormatRefused(name, *reader));
  }

  std::unique_ptr<ModuleLibrary> module = ModuleLibrary::Load(ModuleLibrary::DefaultPath(), error);
  if (!module) return Fail(error + " (set SONVIK_MODULE to the module's path)");
  const SiggenInterface& siggen = module->Siggen();

  std::string outputs;
  if (options.fingerprint) outputs += "fp";
  if (options.chroma) outputs += "ch";
  Session session(*module);
  SiggenStatus status;
  if (siggen.Create(reader->Channels(), reader->SampleRate(), kBitsPerSample, outputs.c_str(),
                    session.Handle(), &status) != SiggenOk) {
    return Fail(ModuleFailed("Create", status));
  }
  if (options.id != nullptr) {
    const WorkorderInterface& workorders = module->Workorders();
    if (workorders.Create(session.Order(), session.Get()) != 0 ||
        workorders.Set(*session.Order(), nullptr, nullptr, options.id, nullptr) != 0) {
      return Fail("the module cannot keep the work-order id");
    }
  }

  std::vector<uint8_t> pcm;
  uint64_t frames = 0;
  for (;;) {
    const int64_t got = reader->Read(kFramesPerWrite, pcm, error);
    if (got < 0) return Fail(About(name, error));
    if (got == 0) break;
    frames += static_cast<uint64_t>(got);
    const uint32_t code =
        siggen.Write(session.Get(), pcm.data(), static_cast<uint32_t>(pcm.size()), &status);
    if (code == SiggenAudioRefused) return Fail(FormatRefused(name, *reader));
    if (code != SiggenOk) return Fail(ModuleFailed("Write", status));
  }

  // Asking for neither output gives both, so only the chroma alone needs less audio.
  const bool fingerprint = options.fingerprint || !options.chroma;
  const uint32_t finished = siggen.Write(session.Get(), nullptr, 0, &status);
  if (finished == SiggenFailed && status.subcode == SiggenSubcodeNotStarted) {
    return Fail(TooShort(name, frames, reader->SampleRate(), fingerprint));
  }
  if (finished != SiggenFinished) return Fail(ModuleFailed("finishing Write", status));

  uint32_t size = 0;
  const uint32_t sized = siggen.GetResultSize(session.Get(), &size, &status);
  if (sized == SiggenNoResult) {
    return Fail(TooShort(name, frames, reader->SampleRate(), fingerprint));
  }
  if (sized != SiggenOk) return Fail(ModuleFailed("GetResultSize", status));
  std::vector<char> xml(size);
  if (siggen.GetResult(session.Get(), xml.data(), size, &status) != SiggenOk) {
    return Fail(ModuleFailed("GetResult", status));
  }
  // The document ends with its NUL, which is not part of the text.
  if (std::fwrite(xml.data(), 1, size - 1, stdout) != size - 1 || std::fflush(stdout) != 0) {
    return Fail("cannot write the result to standard output");
  }
  return kExitOk;
}

}  // namespace
}  // namespace sonvik

int main(int argc, char** argv) {
  sonvik::Options options;
  const int parsed = sonvik::ParseOptions(argc, argv, options);
  if (parsed >= 0) return parsed;
  return sonvik::Run(options);
}
