#include "runtime/files/path.h"

#include <gtest/gtest.h>

#include <string>

namespace sonvik {
namespace {

TEST(Path, ExtensionIsWhatFollowsTheLastDotAnywhereInThePath) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"a.b\\c", "b\\c"}, {"a.b/c", "b/c"},           {"track.wav", "wav"},
      {"track", ""},      {"dir/track.tar.gz", "gz"}, {"track.", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
}

TEST(Path, FileNameFollowsTheLastSeparatorOfEitherKind) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"c:\\dir\\track.wav", "track.wav"},
      {"track.wav", "track.wav"},
      {"/home/someone/track.wav", "track.wav"},
      {"mixed/dir\\track.wav", "track.wav"},
      {"dir/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
}

TEST(Path, JoinWritesASlashUnlessTheDirectoryHoldsABackslash) {
  const struct {
    const char* directory;
    const char* name;
    const char* joined;
  } cases[] = {
      {"c:\\dir\\", "\\track.wav", "c:\\dir\\track.wav"},
      {"c:\\dir", "track.wav", "c:\\dir\\track.wav"},
      {"c:\\dir\\", "/track.wav", "c:\\dir\\track.wav"},
      {"", "track.wav", "track.wav"},
      {"c:\\dir\\", "", "c:\\dir\\"},
      {"/srv/dir/", "/track.wav", "/srv/dir/track.wav"},
      {"/srv/dir", "track.wav", "/srv/dir/track.wav"},
      {"/srv/dir/", "\\track.wav", "/srv/dir/track.wav"},
      {".", "FlightRecording.log", "./FlightRecording.log"},
      {"/srv//", "//x", "/srv///x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinPath(c.directory, c.name), c.joined) << c.directory << " + " << c.name;
  }
}

}  // namespace
}  // namespace sonvik
