#include "runtime/files/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/process/as_user.h"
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

// Replaces `target` with `contents` in a child process that runs as `writer`: 0, or the errno of
// the step that failed.
int ReplaceAs(const test::UserIds& writer, const std::string& target, const std::string& contents) {
  return test::RunAsUser(writer, [&] {
    CFileReplacement file;
    if (!file.Begin(target)) return errno;
    Write(file.Path(), contents);
    return file.Commit() ? 0 : errno;
  });
}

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

// A link is followed, through every link in a row: the file it names is written, beside itself,
// and the links stay; a link that names no file yet makes that file, as a write in place would.
TEST(FileReplacement, ALinkIsFollowed) {
  const test::ScratchDirectory folder;
  const std::string real = folder.WriteFile("real/song.fp", "old");
  fs::permissions(real, fs::perms(0640));
  fs::create_symlink("real/song.fp", folder / "link.fp");
  fs::create_symlink("link.fp", folder / "second.fp");
  fs::create_symlink("../made.fp", folder / "real/dangling.fp");
  fs::create_symlink(folder / "real/dangling.fp", folder / "to-dangling.fp");
  CFileReplacement file;
  ASSERT_TRUE(file.Begin(folder / "second.fp"));
  EXPECT_EQ(fs::path(file.Path()).parent_path(), folder.Path() / "real");
  Write(file.Path(), "new");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(folder.Path() / "real"),
            (Listing{{"dangling.fp", "link"}, {"song.fp", "new 640"}}));

  const Umask mask(022);
  ASSERT_TRUE(file.Begin(folder / "to-dangling.fp"));
  EXPECT_EQ(fs::path(file.Path()).filename().string().rfind("made.fp.", 0), 0u) << file.Path();
  Write(file.Path(), "made");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(folder.Path()), (Listing{{"link.fp", "link"},
                                             {"made.fp", "made 644"},
                                             {"real", "other"},
                                             {"second.fp", "link"},
                                             {"to-dangling.fp", "link"}}));

  // A link to itself is refused as the system refuses to open it.
  fs::create_symlink("loop.fp", folder / "loop.fp");
  EXPECT_FALSE(file.Begin(folder / "loop.fp"));
  EXPECT_EQ(errno, ELOOP);
}

// A file that the caller may not write is refused and kept, as a write in place refuses it, even
// where the caller could make a file beside it and rename that over it; a privileged caller, whom
// a write in place lets through, replaces it with its mode.
TEST(FileReplacement, AFileTheCallerMayNotWriteIsRefused) {
  for (const bool privileged : {false, true}) {
    SCOPED_TRACE(privileged ? "a privileged caller" : "a caller without rights");
    if (privileged && geteuid() != 0) GTEST_SKIP() << "a privileged caller needs root";
    const test::ScratchDirectory folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const test::UserIds writer = privileged ? test::UserIds{0, 0, {}} : test::UnprivilegedUser();
    const std::string target = folder.WriteFile("song.fp", "old");
    ASSERT_EQ(chown(target.c_str(), writer.user, writer.group), 0);
    fs::permissions(target, fs::perms(0444));
    const int result = ReplaceAs(writer, target, "new");
    if (privileged) {
      EXPECT_EQ(result, 0) << std::strerror(result);
      EXPECT_EQ(Entries(folder.Path()), (Listing{{"song.fp", "new 444"}}));
    } else {
      EXPECT_EQ(result, EACCES) << std::strerror(result);
      EXPECT_EQ(Entries(folder.Path()), (Listing{{"song.fp", "old 444"}}));
    }
  }
}

// A replaced file keeps its owner and group where the writer may set them: a privileged writer
// keeps both, another keeps the group it belongs to, and else the file becomes the writer's, as
// its write would have made a new one.
TEST(FileReplacement, AReplacedFileKeepsItsOwnerAndGroupWhereTheWriterMaySetThem) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the old file to another user needs root";
  constexpr gid_t kSharedGroup = 100;
  struct Case {
    const char* name;
    test::UserIds writer;
    uid_t owner;
    gid_t group;
    uid_t ownerAfter;
    gid_t groupAfter;
  };
  for (const Case& c : {
           Case{"root replaces another's file",
                {0, 0, {}},
                test::kNobody,
                test::kNoGroup,
                test::kNobody,
                test::kNoGroup},
           Case{"a member of the file's group",
                {test::kNobody, test::kNoGroup, {kSharedGroup}},
                0,
                kSharedGroup,
                test::kNobody,
                kSharedGroup},
           Case{"neither owner nor member",
                {test::kNobody, test::kNoGroup, {}},
                0,
                0,
                test::kNobody,
                test::kNoGroup},
       }) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string target = folder.WriteFile("song.fp", "old");
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    fs::permissions(target, fs::perms(0666));
    const int result = ReplaceAs(c.writer, target, "new");
    EXPECT_EQ(result, 0) << std::strerror(result);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.ownerAfter);
    EXPECT_EQ(status.st_gid, c.groupAfter);
    EXPECT_EQ(Entries(folder.Path()), (Listing{{"song.fp", "new 666"}}));
  }
}

// Any name that the folder takes works, made or replaced, though the temporary name's seven more
// characters would not fit: the temporary name then cuts the target's, between two characters.
// A name that the folder does not take is refused as the system refuses it.
TEST(FileReplacement, AnyNameTheFolderTakesWorks) {
  const test::ScratchDirectory probe;
  const long longest = pathconf(probe.Path().c_str(), _PC_NAME_MAX);
  ASSERT_EQ(longest, 255) << "the cases below are for a folder of 255-byte names";
  // "x" and 127 times "é", two bytes each: the room for the suffix falls inside a character.
  std::string accents = "x";
  for (int i = 0; i < 127; ++i) accents += "\xc3\xa9";
  for (const std::string& name :
       {std::string(248, 'a'), std::string(249, 'b'), std::string(255, 'c'), accents}) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    for (const bool exists : {false, true}) {
      const test::ScratchDirectory folder;
      const std::string target = folder / name;
      if (exists) {
        folder.WriteFile(name, "old");
        fs::permissions(target, fs::perms(0640));
      }
      const Umask mask(022);
      CFileReplacement file;
      ASSERT_TRUE(file.Begin(target)) << std::strerror(errno);
      const std::string temporary = fs::path(file.Path()).filename().string();
      EXPECT_LE(temporary.size(), 255u);
      const std::string kept = temporary.substr(0, temporary.size() - 7);
      EXPECT_EQ(name.rfind(kept, 0), 0u) << "the temporary name starts with the target's";
      EXPECT_EQ(kept.size(), std::min<size_t>(name.size(), name == accents ? 247 : 248));
      Write(file.Path(), "new");
      ASSERT_TRUE(file.Commit()) << std::strerror(errno);
      EXPECT_EQ(Entries(folder.Path()), (Listing{{name, exists ? "new 640" : "new 644"}}));
    }
  }
  CFileReplacement file;
  EXPECT_FALSE(file.Begin(probe / std::string(256, 'e')));
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_TRUE(fs::is_empty(probe.Path()));
}

// A target that is no regular file is written in place, reached through a link too, even one of
// the process's own descriptors (as /dev/stdout is) that names no path.
TEST(FileReplacement, PipesAndDevicesAreWrittenInPlace) {
  const test::ScratchDirectory folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("pipe", folder / "link");
  int descriptors[2];
  ASSERT_EQ(::pipe(descriptors), 0);
  const std::string descriptor = "/proc/self/fd/" + std::to_string(descriptors[1]);
  for (const std::string& target : {pipe, folder / "link", descriptor, std::string("/dev/null")}) {
    CFileReplacement file;
    ASSERT_TRUE(file.Begin(target)) << target;
    EXPECT_EQ(file.Path(), target);
    EXPECT_EQ(file.TemporaryPath(), nullptr);
    EXPECT_TRUE(file.Commit());
  }
  close(descriptors[0]);
  close(descriptors[1]);
  EXPECT_EQ(Entries(folder.Path()), (Listing{{"link", "link"}, {"pipe", "other"}}));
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
