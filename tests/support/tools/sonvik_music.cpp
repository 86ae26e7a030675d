// sonvik-music FILE [SECONDS] [SEED]: writes a few seconds of synthetic music as a 44.1 kHz
// 16-bit stereo WAVE file, for trying the host program without audio of one's own.
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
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
  if (!sonvik::test::WriteWav(argv[1], samples, options.sampleRate, options.channels)) {
    (void)std::fprintf(stderr, "sonvik-music: cannot write %s\n", argv[1]);
    return kExitFailure;
  }
  return kExitOk;
}
