// sonvik-music FILE [SECONDS] [SEED]: writes a few seconds of synthetic music as a 44.1 kHz
// 16-bit stereo WAVE file, for trying the host program without audio of one's own.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/files/file_replacement.h"
#include "tests/support/audio/music.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsageLine = "usage: sonvik-music FILE [SECONDS] [SEED]\n";
constexpr const char* kUsage =
    "\n"
    "Writes SECONDS (default 5, above 0 and at most 3600) of synthetic music as a 44100 Hz\n"
    "16-bit stereo WAVE file with a 44-byte header. The same SEED (default 1) gives the same\n"
    "music; pieces of different seeds share no phrase.\n"
    "\n"
    "  --help  print this text\n"
    "\n"
    "Exit status: 0 success; 1 the file cannot be written; 2 wrong usage.\n";

int UsageError(const char* message) {
  (void)std::fprintf(stderr, "sonvik-music: %s\n%s", message, kUsageLine);
  return kExitUsage;
}

// The whole of `text` as a number; false for anything else, an empty text among them.
bool ParseSeconds(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool ParseSeed(const char* text, uint32_t& out) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  out = static_cast<uint32_t>(value);
  return *end == '\0' && value <= UINT32_MAX;
}

// The temporary file while the music is written into it, for the signal handler: set and cleared
// with the signals held back, so that the handler never removes a file that is not ours.
std::atomic<const char*> g_temporaryFile{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");

// Those that end the program from its terminal: an interrupt, a closed terminal, and an ordinary
// request to end.
constexpr int kEndingSignals[] = {SIGINT, SIGHUP, SIGTERM};

// Removes the temporary file, then ends the program by the same signal, so that its exit status
// tells why it ended. Only calls that are safe in a handler.
extern "C" void EndBySignal(int signal) {
  if (const char* path = g_temporaryFile.load()) (void)unlink(path);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  (void)sigaction(signal, &action, nullptr);
  (void)raise(signal);  // held back until the handler returns
}

void HandleEndingSignals() {
  struct sigaction action {};
  action.sa_handler = EndBySignal;
  (void)sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) (void)sigaddset(&action.sa_mask, signal);
  for (const int signal : kEndingSignals) {
    struct sigaction previous {};
    // A signal ignored by whoever started the program (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      (void)sigaction(signal, &action, nullptr);
    }
  }
}

// Holds the ending signals back for its lifetime; errno stays as the guarded calls left it.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    (void)sigemptyset(&held);
    for (const int signal : kEndingSignals) (void)sigaddset(&held, signal);
    (void)sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~HeldSignals() {
    const int error = errno;
    (void)sigprocmask(SIG_SETMASK, &previous_, nullptr);
    errno = error;
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_{};
};

// Writes the WAVE file whole or not at all (runtime/files/file_replacement.h): a failed write (a
// full disk, a file size limit) or SIGINT, SIGHUP or SIGTERM while it writes leaves the target as
// it was and nothing beside it. A replaced file keeps its mode, a link is followed, and a pipe or a
// device is written in place. False with errno telling why.
bool WriteWholeWav(const char* target, const sonvik::test::MusicOptions& options,
                   const std::vector<float>& samples) {
  sonvik::CFileReplacement file;
  {
    const HeldSignals held;
    if (!file.Begin(target)) return false;
    g_temporaryFile.store(file.TemporaryPath());
  }
  const bool written =
      sonvik::test::WriteWav(file.Path(), samples, options.sampleRate, options.channels);
  // A signal during the commit ends the program after it, with the file in place.
  const HeldSignals held;
  const bool whole = written && file.Commit();
  if (!whole) file.Discard();
  g_temporaryFile.store(nullptr);
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  // Beyond a file size limit a write then fails with EFBIG, and the partial file is removed,
  // where the signal would end the program with the partial file left.
  (void)std::signal(SIGXFSZ, SIG_IGN);
  HandleEndingSignals();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      const bool written = std::fputs(kUsageLine, stdout) >= 0 && std::fputs(kUsage, stdout) >= 0 &&
                           std::fflush(stdout) == 0;
      return written ? kExitOk : kExitFailure;
    }
  }
  if (argc < 2) return UsageError("no FILE given");
  if (argc > 4) return UsageError("too many arguments");
  if (argv[1][0] == '-') {
    (void)std::fprintf(stderr, "sonvik-music: unexpected argument '%s'\n%s", argv[1], kUsageLine);
    return kExitUsage;
  }
  sonvik::test::MusicOptions options;
  options.seconds = 5.0;
  if (argc > 2 && !ParseSeconds(argv[2], options.seconds)) {
    return UsageError("SECONDS must be a number");
  }
  if (!(options.seconds > 0 && options.seconds <= 3600)) {
    return UsageError("SECONDS must be above 0 and at most 3600");
  }
  options.seed = 1;
  if (argc > 3 && !ParseSeed(argv[3], options.seed)) {
    return UsageError("SEED must be a whole number from 0 to 4294967295");
  }
  const auto samples = sonvik::test::MakeMusic(options);
  if (!WriteWholeWav(argv[1], options, samples)) {
    (void)std::fprintf(stderr, "sonvik-music: cannot write %s: %s\n", argv[1],
                       std::strerror(errno));
    return kExitFailure;
  }
  return kExitOk;
}
