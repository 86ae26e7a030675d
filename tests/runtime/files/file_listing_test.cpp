/*
 * Checks how a filter string becomes a list of extensions, how a file name is matched against that
 * list, and how ListFiles applies a filter while walking a directory. The directory tests share a
 * small tree that SetUp builds before each of them. The main listing test judges a result twice:
 * against names written by hand, and against a second walk of the same tree that also fixes the
 * order.
 */
#include "runtime/files/file_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace sonvik {
namespace {

namespace fs = std::filesystem;

TEST(SplitFilterList, CutsAtBarsAndDropsBlanksAndStars) {
  const struct {
    const char* filter;
    std::vector<std::string> extensions;
  } cases[] = {
      {"", {""}},
      {"*.wav | *.mp3", {".wav", ".mp3"}},
      {"*.wav|", {".wav", ""}},
      {"* . w a v", {".wav"}},
  };
  for (const auto& c : cases) {
    // The leftover entry must be gone afterwards: the split replaces the list, whereas ListFiles
    // appends to its own.
    std::vector<std::string> extensions = {"stale"};
    EXPECT_TRUE(SplitFilterList(c.filter, extensions));
    EXPECT_EQ(extensions, c.extensions) << c.filter;
  }
}

TEST(MatchesExtensionFilter, ExactCaseSensitiveAndNeverWithoutAnExtension) {
  const std::vector<std::string> wav = {".wav"};
  EXPECT_TRUE(MatchesExtensionFilter("a.wav", wav));
  EXPECT_FALSE(MatchesExtensionFilter("a.WAV", wav));
  EXPECT_FALSE(MatchesExtensionFilter("a.wave", wav));
  EXPECT_FALSE(MatchesExtensionFilter("wav", wav));
  // The list holds exactly what follows the name here, nothing or a lone dot, so a plain equality
  // test would wrongly accept both names.
  EXPECT_FALSE(MatchesExtensionFilter("noext", {"", "."}));
  EXPECT_FALSE(MatchesExtensionFilter("trailing.", {"", "."}));
}

// root/ a.wav b.mp3 c.WAV noext file_link.wav->a.wav broken.wav->nowhere link_to_sub->sub
//       sub/ d.wav deeper/ e.wav
class ListFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"a.wav", "b.mp3", "c.WAV", "noext", "sub/d.wav", "sub/deeper/e.wav"}) {
      scratch_.WriteFile(std::string("root/") + file, file);
    }
    fs::create_symlink(root() + "/a.wav", root() + "/file_link.wav");
    fs::create_symlink(root() + "/nowhere", root() + "/broken.wav");
    fs::create_directory_symlink(root() + "/sub", root() + "/link_to_sub");
  }

  std::string root() const { return scratch_ / "root"; }
  // Listed paths start with the directory after its links are resolved, so expectations are built
  // on this rather than on root().
  std::string resolved() const { return fs::canonical(root()).string(); }

  // The expected list in the order the directories return their entries, built with the
  // standard library's own directory iteration.
  void Expected(const fs::path& directory, const std::string& prefix, bool recursive,
                const std::set<std::string>& extensions, std::vector<std::string>& out) const {
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
      const std::string path = prefix + "/" + entry.path().filename().string();
      const std::string extension = entry.path().extension().string();
      // A blank filter puts an empty string in the set, and "noext" has an empty extension;
      // without the size check the two would match.
      const bool matches = extension.size() > 1 && extensions.count(extension) != 0;
      // Links are tested first because is_directory() follows them: link_to_sub would otherwise be
      // entered and d.wav listed a second time. exists() follows links too, which drops
      // broken.wav.
      if (entry.is_symlink()) {
        if (fs::exists(entry.path()) && !fs::is_directory(entry.path()) && matches) {
          out.push_back(path);
        }
      } else if (entry.is_directory()) {
        // Descending at once puts a subdirectory's files where its entry stands among its
        // siblings. The path grows with each level, as in sub, then sub/deeper, then
        // sub/deeper/e.wav.
        if (recursive) Expected(entry.path(), path, recursive, extensions, out);
      } else if (matches) {
        out.push_back(path);
      }
    }
  }

  test::ScratchDirectory scratch_;
};

TEST_F(ListFilesTest, ListsMatchingFilesDepthFirstWithoutFollowingLinksToDirectories) {
  const struct {
    const char* filter;
    bool recursive;
    std::set<std::string> names;
  } cases[] = {
      {"*.wav", false, {"a.wav", "file_link.wav"}},
      {"*.wav", true, {"a.wav", "file_link.wav", "sub/d.wav", "sub/deeper/e.wav"}},
      {"*.WAV", true, {"c.WAV"}},
      {"*.wav|*.mp3", false, {"a.wav", "file_link.wav", "b.mp3"}},
      {"", true, {}},
      {"*", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + (c.recursive ? " recursive" : ""));
    std::vector<std::string> files;
    ASSERT_TRUE(ListFiles(root(), c.recursive, files, c.filter));
    std::set<std::string> expectedPaths;
    for (const std::string& name : c.names) expectedPaths.insert(resolved() + "/" + name);
    // Sets ignore order and hide duplicates; the vector comparison below catches both.
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expectedPaths);

    std::vector<std::string> extensions;
    SplitFilterList(c.filter, extensions);
    std::vector<std::string> ordered;
    Expected(root(), resolved(), c.recursive,
             std::set<std::string>(extensions.begin(), extensions.end()), ordered);
    EXPECT_EQ(files, ordered);
  }
}

TEST_F(ListFilesTest, AppendsToTheListAndReachesTheDirectoryThroughALink) {
  // The link stands beside root, not inside it, so the listed tree is unchanged.
  fs::create_directory_symlink(root(), scratch_ / "root_link");
  std::vector<std::string> files = {"kept"};
  ASSERT_TRUE(ListFiles(scratch_ / "root_link", false, files, "*.mp3"));
  EXPECT_EQ(files, (std::vector<std::string>{"kept", resolved() + "/b.mp3"}));
}

TEST_F(ListFilesTest, ADirectoryThatCannotBeEnteredFailsAndLeavesTheList) {
  std::vector<std::string> files = {"kept"};
  EXPECT_FALSE(ListFiles(scratch_ / "missing", true, files, "*.wav"));
  EXPECT_FALSE(ListFiles(root() + "/a.wav", true, files, "*.wav"));
  EXPECT_EQ(files, std::vector<std::string>{"kept"});
}

TEST_F(ListFilesTest, ADirectoryGivenWithABackslashKeepsThatSeparator) {
  // A backslash is an ordinary character in a POSIX name, so this makes one directory, back\slash,
  // with x.wav in it.
  scratch_.WriteFile("back\\slash/x.wav");
  std::vector<std::string> files;
  ASSERT_TRUE(ListFiles(scratch_ / "back\\slash", false, files, "*.wav"));
  EXPECT_EQ(files, std::vector<std::string>{fs::canonical(scratch_.Path()).string() +
                                            "/back\\slash\\x.wav"});
}

}  // namespace
}  // namespace sonvik
