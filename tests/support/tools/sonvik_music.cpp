// sonvik-music FILE [SECONDS] [SEED]: writes a few seconds of synthetic music as a 44.1 kHz
// 16-bit stereo WAVE file, for trying the host program without audio of one's own.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// Writes the WAVE file so that a failed write (a full disk, a file size limit) leaves nothing of
// it: the file is written under a temporary name beside the target and renamed into place only
// when whole, so whatever was at the target before stays as it was. A link is followed, and the
// file it names is replaced. A target that exists and is no regular file (a pipe, a terminal, a
// device) is written in place, as a rename would replace it.
bool WriteWholeWav(const char* target, const sonvik::test::MusicOptions& options,
                   const std::vector<float>& samples) {
  namespace fs = std::filesystem;
  fs::path path = target;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      return sonvik::test::WriteWav(target, samples, options.sampleRate, options.channels);
    }
    path = fs::canonical(path, error);
    if (error) return false;
  }

  std::string temporary = path.string() + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  // mkstemp makes the file for its owner alone; the music gets the mode of any new file.
  constexpr mode_t kNewFileMode = 0666;
  const mode_t mask = umask(0);
  (void)umask(mask);
  const bool modeSet = fchmod(descriptor, kNewFileMode & ~mask) == 0;
  const bool whole =
      close(descriptor) == 0 && modeSet &&
      sonvik::test::WriteWav(temporary, samples, options.sampleRate, options.channels) &&
      std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!whole) (void)std::remove(temporary.c_str());
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  // Beyond a file size limit a write then fails with EFBIG, and the partial file is removed,
  // where the signal would end the program with the partial file left.
  (void)std::signal(SIGXFSZ, SIG_IGN);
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
    (void)std::fprintf(stderr, "sonvik-music: cannot write %s\n", argv[1]);
    return kExitFailure;
  }
  return kExitOk;
}
