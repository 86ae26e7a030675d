/*
 * Runs the program at SONVIK_HOST_PATH from outside and judges it by its exit status, standard
 * output and standard error. Tests make music in memory, wrap it in a WAVE header, write it to the
 * fixture's folder and pass that path to the program. The statuses expected are 0 for a result, 1
 * for audio that gives none and 2 for wrong usage. Fingerprint data is not held against stored
 * values: two runs that must agree are compared with each other, so a change to the algorithm
 * alone need not break these tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/audio/music.h"
#include "tests/support/module/siggen_client.h"
#include "tests/support/process/run_program.h"

namespace sonvik::test {
namespace {

constexpr uint16_t kWavePcm = 1;
constexpr uint16_t kWaveFloat = 3;

// Returns void because ASSERT_NE needs that. A failed open leaves only this function: the test is
// marked failed, but its caller carries on without the file.
void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << path;
  EXPECT_EQ(std::fclose(file), 0) << path;
}

// A RIFF WAVE file of `data`, samples of `bits` bits in `format`; returns its bytes.
std::string WriteWave(const std::string& path, uint16_t format, uint16_t bits, uint16_t channels,
                      uint32_t rate, const std::vector<uint8_t>& data) {
  std::string out;
  // Appends the low `bytes` bytes of `value`, lowest first, as RIFF wants whatever the machine's
  // byte order: put(44100, 4) gives 44 AC 00 00 in hex.
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  };
  // Bytes in one frame, a sample for every channel: 2 channels of 16 bits give 4, and so 176400
  // bytes per second at 44100 Hz.
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make 36, then the samples.
  put(36 + static_cast<uint32_t>(data.size()), 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(format, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * block, 4);
  put(block, 2);
  put(bits, 2);
  out += "data";
  put(static_cast<uint32_t>(data.size()), 4);
  out.append(data.begin(), data.end());
  WriteFile(path, out);
  return out;
}

// The result holds bytes, not samples: two for a sample, low byte first, so a mono frame takes 2
// bytes and a stereo frame 4.
std::vector<uint8_t> Music16(uint32_t rate, uint16_t channels, double seconds) {
  MusicOptions options;
  options.sampleRate = static_cast<int>(rate);
  options.channels = channels;
  options.seconds = seconds;
  return ToPcm16(MakeMusic(options));
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests within one process reuse the name, one after the other, since TearDown removes the
    // folder.
    folder_ =
        std::filesystem::temp_directory_path() / ("sonvik-host-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Only builds the path and creates nothing, which is how a test can name a file that does not
  // exist.
  std::string File(const std::string& name) const { return (folder_ / name).string(); }

  static ProgramResult Host(const std::vector<std::string>& arguments,
                            const std::string& input = "") {
    std::vector<std::string> argv = {SONVIK_HOST_PATH};
    for (const std::string& argument : arguments) argv.push_back(argument);
    return RunProgram(argv, input);
  }

  std::filesystem::path folder_;
};

TEST_F(HostTest, HelpAndWrongUsage) {
  const ProgramResult help = Host({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(help.out.rfind("usage: sonvik-host [--fingerprint] [--chroma] [--id TEXT] FILE", 0),
            0u);
  EXPECT_NE(help.out.find("SONVIK_MODULE"), std::string::npos);
  EXPECT_TRUE(help.err.empty());

  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const std::string wave = File("a.wav");
  WriteWave(wave, kWavePcm, 16, 2, 44100, Music16(44100, 2, 1.0));
  // The wave file exists and is long enough to use, so a refusal can come only from the arguments.
  // An --id in last place lacks its value even when a file was named before it.
  for (const Case& c :
       {Case{{}, "no FILE given"}, Case{{"--bogus", wave}, "unexpected argument '--bogus'"},
        Case{{wave, wave}, "unexpected argument '" + wave + "'"},
        Case{{"--id"}, "--id needs a value"}, Case{{wave, "--id"}, "--id needs a value"},
        Case{{"--fingerprint"}, "no FILE given"}, Case{{"-x", wave}, "unexpected argument '-x'"}}) {
    const ProgramResult usage = Host(c.arguments);
    EXPECT_EQ(usage.status, 2) << testing::PrintToString(c.arguments);
    EXPECT_TRUE(usage.out.empty());
    EXPECT_EQ(usage.err, "sonvik-host: " + c.says +
                             "\nusage: sonvik-host [--fingerprint] [--chroma] [--id TEXT] FILE\n");
  }
}

TEST_F(HostTest, WhatItCannotUseGivesOneLineAndNoOutput) {
  struct Case {
    const char* name;
    const char* says;  // part of the line
  };
  WriteWave(File("rate.wav"), kWavePcm, 16, 2, 12345, Music16(12345, 2, 1.0));
  WriteWave(File("channels.wav"), kWavePcm, 16, 3, 44100, Music16(44100, 3, 1.0));
  // A tenth of a second is 4410 frames, well below the 16889 that both outputs need at this rate.
  WriteWave(File("short.wav"), kWavePcm, 16, 2, 44100, Music16(44100, 2, 0.1));
  WriteWave(File("empty.wav"), kWavePcm, 16, 1, 8000, {});
  WriteFile(File("text.wav"), "not audio at all\n");
  for (const Case& c : {Case{"missing.wav", "cannot read"}, Case{"text.wav", "cannot read"},
                        Case{"rate.wav", "12345 Hz"}, Case{"channels.wav", "3 channels"},
                        Case{"short.wav", "too short"}, Case{"empty.wav", "too short"}}) {
    SCOPED_TRACE(c.name);
    const ProgramResult result = Host({File(c.name)});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.empty());
    // Must come before the one-line check: for an empty string find() gives npos and size() - 1
    // wraps round to the same value, so that check would pass.
    ASSERT_FALSE(result.err.empty());
    // The first newline is also the last character, so there is exactly one line and it is ended.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("accepted"), std::string::npos) << result.err;
  }
}

// The shortest audio that gives a result, one frame more than the longest that does not, for the
// outputs asked for; the line about shorter audio names it.
TEST_F(HostTest, TheTooShortLineNamesTheShortestAudioThatGivesAResult) {
  struct Case {
    uint32_t rate;
    const char* option;  // null: both outputs
    uint32_t frames;
    const char* says;
  };
  // The fingerprint needs more audio than the chroma, so it sets the limit when both are wanted.
  // The seconds are rounded up, so that the time named is never too short: 16377 / 44100 is
  // 0.37136 and is shown as 0.372.
  for (const Case& c :
       {Case{44100, nullptr, 16889, "at least 16889 frames at 44100 Hz (0.383 seconds)"},
        Case{44100, "--fingerprint", 16889, "at least 16889 frames at 44100 Hz (0.383 seconds)"},
        Case{44100, "--chroma", 16377, "at least 16377 frames at 44100 Hz (0.372 seconds)"},
        Case{6000, nullptr, 2299, "at least 2299 frames at 6000 Hz (0.384 seconds)"},
        Case{6000, "--chroma", 2230, "at least 2230 frames at 6000 Hz (0.372 seconds)"}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << (c.option ? c.option : "both"));
    const std::vector<uint8_t> pcm = Music16(c.rate, 1, 0.5);
    // Keeps the iterator range below inside the buffer. Half a second at 44100 Hz is 22050 mono
    // frames or 44100 bytes, and the longest case takes 33778.
    ASSERT_GE(pcm.size(), 2u * c.frames);
    for (const uint32_t frames : {c.frames, c.frames - 1}) {
      const std::string wave = File("edge.wav");
      WriteWave(wave, kWavePcm, 16, 1, c.rate,
                std::vector<uint8_t>(pcm.begin(), pcm.begin() + 2 * frames));
      std::vector<std::string> arguments;
      if (c.option != nullptr) arguments.emplace_back(c.option);
      arguments.push_back(wave);
      const ProgramResult result = Host(arguments);
      if (frames == c.frames) {
        EXPECT_EQ(result.status, 0) << result.err;
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("too short for a result; accepted: "), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
      }
    }
  }
}

// The shell takes the argument after the script as $0, so the program's path needs no quoting
// inside the script. Opening a directory for reading succeeds and the read then fails with EISDIR;
// exec puts the program in the shell's place, so the status is its own.
TEST_F(HostTest, UnreadableStandardInputSaysWhatIsAccepted) {
  // A directory as standard input cannot be read.
  const ProgramResult result = RunProgram({"/bin/sh", "-c", "exec \"$0\" - < /", SONVIK_HOST_PATH});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err,
            "sonvik-host: cannot read standard input (" + std::string(std::strerror(EISDIR)) +
                "); accepted: a file that libsndfile reads, such as WAV, AIFF, FLAC or Ogg, piped "
                "or redirected in\n");
}

TEST_F(HostTest, PrintsTheResultForAFileOrStandardInput) {
  const std::string wave = File("music.wav");
  const std::vector<uint8_t> pcm = Music16(22050, 1, 3.0);
  const std::string bytes = WriteWave(wave, kWavePcm, 16, 1, 22050, pcm);

  const ProgramResult both = Host({"--id", "<x&y>", wave});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_TRUE(both.err.empty());
  // Checks that the output is well-formed XML, which an unescaped id would break; xmllint has to
  // be on the path.
  EXPECT_EQ(RunProgram({"xmllint", "--noout", "-"}, both.out).status, 0);
  const std::vector<ResultElement> elements = ParseResult(both.out);
  ASSERT_EQ(elements.size(), 2u);
  // The text is compared as it stands in the XML, with its entities not decoded.
  EXPECT_EQ(elements[0].at("WORKORDER_ID"), "&lt;x&amp;y&gt;");
  EXPECT_EQ(elements[0].at("SAMPLE_RATE"), "22050");
  EXPECT_EQ(elements[0].at("SAMPLE_SIZE"), "16");

  const ProgramResult piped = Host({"-"}, bytes);
  ASSERT_EQ(piped.status, 0) << piped.err;
  const std::vector<ResultElement> fromInput = ParseResult(piped.out);
  ASSERT_EQ(fromInput.size(), 2u);
  // Only DATA is compared, as the piped run was given no id.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(fromInput[i].at("DATA"), elements[i].at("DATA"));

  const ProgramResult fingerprint = Host({"--fingerprint", wave});
  const ProgramResult chroma = Host({"--chroma", wave});
  ASSERT_EQ(ParseResult(fingerprint.out).size(), 1u);
  ASSERT_EQ(ParseResult(chroma.out).size(), 1u);
  // With both outputs the fingerprint element comes first and the chroma second; asking for one
  // alone must not change its data.
  EXPECT_EQ(ParseResult(fingerprint.out)[0].at("DATA"), elements[0].at("DATA"));
  EXPECT_EQ(ParseResult(chroma.out)[0].at("DATA"), elements[1].at("DATA"));
}

TEST_F(HostTest, FloatFilesAreScaledAndClippedTo16Bits) {
  // Float samples of three times the 16-bit music: within range they give exactly the tripled
  // 16-bit samples, beyond it the 16-bit limits.
  const std::vector<uint8_t> pcm = Music16(44100, 2, 3.0);
  std::vector<uint8_t> floats, clipped;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const auto sample = static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
    // Exact in float: the product stays below 2^24 in size and the divisor is a power of two. A
    // sample of 10000 becomes 30000 / 32768, within range; 20000 becomes about 1.83, which must be
    // clipped.
    const float value = 3.0f * sample / 32768.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 4; ++b) floats.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    // Clamped as an int before it is cut into bytes, otherwise it would wrap: 20000 gives 60000
    // and then 32767, -20000 gives -32768.
    const int tripled = std::clamp(3 * sample, -32768, 32767);
    clipped.push_back(static_cast<uint8_t>(tripled & 0xFF));
    clipped.push_back(static_cast<uint8_t>((tripled >> 8) & 0xFF));
  }
  WriteWave(File("float.wav"), kWaveFloat, 32, 2, 44100, floats);
  WriteWave(File("clipped.wav"), kWavePcm, 16, 2, 44100, clipped);
  const ProgramResult fromFloat = Host({File("float.wav")});
  const ProgramResult fromClipped = Host({File("clipped.wav")});
  ASSERT_EQ(fromFloat.status, 0) << fromFloat.err;
  ASSERT_EQ(fromClipped.status, 0) << fromClipped.err;
  const std::vector<ResultElement> a = ParseResult(fromFloat.out);
  const std::vector<ResultElement> b = ParseResult(fromClipped.out);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(a[i].at("DATA"), b[i].at("DATA"));
}

}  // namespace
}  // namespace sonvik::test
