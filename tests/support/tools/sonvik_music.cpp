// sonvik-music FILE [SECONDS] [SEED]: writes a few seconds of synthetic music as a 44.1 kHz
// 16-bit stereo WAVE file, for trying the host program without audio of one's own.
#include <cstdio>
#include <cstdlib>

#include "tests/support/audio/music.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    (void)std::fprintf(stderr, "usage: sonvik-music FILE [SECONDS] [SEED]\n");
    return 2;
  }
  sonvik::test::MusicOptions options;
  options.seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
  options.seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
  if (!(options.seconds > 0 && options.seconds <= 3600)) {
    (void)std::fprintf(stderr, "sonvik-music: SECONDS must be above 0 and at most 3600\n");
    return 2;
  }
  const auto samples = sonvik::test::MakeMusic(options);
  if (!sonvik::test::WriteWav(argv[1], samples, options.sampleRate, options.channels)) {
    (void)std::fprintf(stderr, "sonvik-music: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
