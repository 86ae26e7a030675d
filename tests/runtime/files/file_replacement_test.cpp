#include "runtime/files/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/scratch_directory.h"

namespace sonvik {
namespace {

namespace fs = std::filesystem;

using Listing = std::map<std::string, std::string>;

// Each entry of `folder`: a file as its contents and mode, anything else as its kind.
Listing Entries(const fs::path& folder) {
  Listing entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string& seen = entries[entry.path().filename().string()];
    if (entry.is_symlink()) {
      seen = "link";
    } else if (entry.is_regular_file()) {
      char mode[8];
      (void)std::snprintf(mode, sizeof mode, " %03o",
                          static_cast<unsigned>(entry.status().permissions()));
      seen = test::ScratchDirectory::ReadFile(entry.path().string()) + mode;
    } else {
      seen = "other";
    }
  }
  return entries;
}

void Write(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Sets the umask for its lifetime.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t previous_;
};

// The new contents stand beside the target, under a name of their own, until Commit puts them in
// place in one step: with the old file's mode when there was one, else with the umask's.
TEST(FileReplacement, CommitPutsTheWholeFileInPlaceWithItsMode) {
  struct Case {
    const char* name;
    bool exists;
    fs::perms before;
    mode_t umask;
    const char* after;
  };
  for (const Case& c : {
           Case{"a new file", false, fs::perms::none, 027, "new 640"},
           Case{"a file of 0604", true, fs::perms(0604), 022, "new 604"},
           Case{"a read-only file", true, fs::perms(0444), 077, "new 444"},
       }) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory folder;
    const std::string target = folder / "song.fp";
    Listing before;
    if (c.exists) {
      folder.WriteFile("song.fp", "old");
      fs::permissions(target, c.before);
      before = Entries(folder.Path());
    }
    const Umask mask(c.umask);
    CFileReplacement file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_NE(file.TemporaryPath(), nullptr);
    EXPECT_EQ(file.Path(), file.TemporaryPath());
    EXPECT_EQ(fs::path(file.Path()).parent_path(), folder.Path());
    EXPECT_EQ(fs::path(file.Path()).filename().string().rfind("song.fp.", 0), 0u) << file.Path();
    Write(file.Path(), "new");
    if (c.exists) {
      EXPECT_EQ(fs::status(file.Path()).permissions(), fs::perms(0600)) << "until it is whole";
    }
    const Listing meanwhile = Entries(folder.Path());
    EXPECT_EQ(meanwhile.size(), before.size() + 1);
    if (c.exists) {
      EXPECT_EQ(meanwhile.at("song.fp"), before.at("song.fp")) << "the target stays until Commit";
    } else {
      EXPECT_EQ(meanwhile.count("song.fp"), 0u) << "the target stays until Commit";
    }
    ASSERT_TRUE(file.Commit()) << std::strerror(errno);
    EXPECT_EQ(file.TemporaryPath(), nullptr);
    EXPECT_EQ(Entries(folder.Path()), (Listing{{"song.fp", c.after}}));
  }
}

// Discard, the destructor, and a Commit whose rename fails all leave the folder as it was.
TEST(FileReplacement, WhatIsNotCommittedLeavesNothing) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "a file stands there" : "no file stands there");
    const test::ScratchDirectory folder;
    const std::string target = folder / "song.fp";
    if (exists) folder.WriteFile("song.fp", "old");
    const Listing before = Entries(folder.Path());
    {
      CFileReplacement file;
      ASSERT_TRUE(file.Begin(target));
      Write(file.Path(), "new");
      file.Discard();
      EXPECT_EQ(Entries(folder.Path()), before);
      EXPECT_FALSE(file.Commit());
      ASSERT_TRUE(file.Begin(target));
      Write(file.Path(), "new");
    }
    EXPECT_EQ(Entries(folder.Path()), before);
  }

  // A directory that took the target's name meanwhile refuses the rename.
  const test::ScratchDirectory folder;
  const std::string target = folder / "song.fp";
  CFileReplacement file;
  ASSERT_TRUE(file.Begin(target));
  Write(file.Path(), "new");
  fs::create_directory(target);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(Entries(folder.Path()), (Listing{{"song.fp", "other"}}));
}

// A link is followed: the file it names is replaced, beside itself, and the link stays; a link
// that names nothing gives way to the file.
TEST(FileReplacement, ALinkIsFollowed) {
  const test::ScratchDirectory folder;
  const std::string real = folder.WriteFile("real/song.fp", "old");
  fs::permissions(real, fs::perms(0640));
  fs::create_symlink("real/song.fp", folder / "link.fp");
  fs::create_symlink("nowhere.fp", folder / "dangling.fp");
  CFileReplacement file;
  ASSERT_TRUE(file.Begin(folder / "link.fp"));
  EXPECT_EQ(fs::path(file.Path()).parent_path(), folder.Path() / "real");
  Write(file.Path(), "new");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(folder.Path() / "real"), (Listing{{"song.fp", "new 640"}}));

  const Umask mask(022);
  ASSERT_TRUE(file.Begin(folder / "dangling.fp"));
  Write(file.Path(), "made");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(folder.Path()),
            (Listing{{"dangling.fp", "made 644"}, {"link.fp", "link"}, {"real", "other"}}));
}

// A target that is no regular file is written in place; one that cannot be made makes nothing.
TEST(FileReplacement, PipesAndDevicesAreWrittenInPlace) {
  const test::ScratchDirectory folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& target : {pipe, std::string("/dev/null")}) {
    CFileReplacement file;
    ASSERT_TRUE(file.Begin(target));
    EXPECT_EQ(file.Path(), target);
    EXPECT_EQ(file.TemporaryPath(), nullptr);
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(Entries(folder.Path()), (Listing{{"pipe", "other"}}));
}

TEST(FileReplacement, ANameThatCannotBeMadeMakesNothing) {
  const test::ScratchDirectory folder;
  folder.WriteFile("plain", "plain");
  const Listing before = Entries(folder.Path());
  for (const auto& [target, error] : {std::pair{folder / "missing/song.fp", ENOENT},
                                      std::pair{folder / "plain/song.fp", ENOTDIR}}) {
    CFileReplacement file;
    EXPECT_FALSE(file.Begin(target));
    EXPECT_EQ(errno, error) << target;
    EXPECT_EQ(file.TemporaryPath(), nullptr);
  }
  EXPECT_EQ(Entries(folder.Path()), before);
}

}  // namespace
}  // namespace sonvik
