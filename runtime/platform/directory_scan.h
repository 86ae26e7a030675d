#pragma once

#include <dirent.h>

#include <string>

namespace sonvik {

/// What a directory entry names, as a scan needs to tell it.
enum class DirectoryEntryKind {
  kFile,             // anything that is not a directory, links to such things included
  kDirectory,        // a real directory, not reached through a link
  kLinkToDirectory,  // a symbolic link whose target is a directory
  kBrokenLink,       // a symbolic link whose target cannot be reached
};

struct DirectoryEntry {
  std::string name;
  DirectoryEntryKind kind = DirectoryEntryKind::kFile;
};

/// An open directory, read entry by entry in the order the file system returns them. Never
/// changes the process's current directory, so any thread may scan at any time. One object is
/// used by one thread at a time.
class CDirectoryScan {
 public:
  /// Opens `path`, following links. IsOpen tells whether that worked.
  explicit CDirectoryScan(const std::string& path);
  /// Opens the subdirectory `name` of an open `parent` without following a link, and only when
  /// the caller could enter it (search permission), as changing into it would require.
  CDirectoryScan(const CDirectoryScan& parent, const std::string& name);
  ~CDirectoryScan();
  CDirectoryScan(const CDirectoryScan&) = delete;
  CDirectoryScan& operator=(const CDirectoryScan&) = delete;

  bool IsOpen() const { return directory_ != nullptr; }
  /// The next entry, "." and ".." left out. False at the end or after a read error.
  bool Next(DirectoryEntry& entry);

 private:
  DirectoryEntryKind KindOf(const dirent& entry) const;

  DIR* directory_ = nullptr;
};

/// True when `path` names a directory (through links) that the caller may enter.
bool CanEnterDirectory(const std::string& path);

/// True when `path` names a directory, through links.
bool IsDirectoryPath(const std::string& path);

/// True when `path` names a regular file, through links: not a directory, FIFO, socket or device.
bool IsRegularFilePath(const std::string& path);

/// The absolute path of `path` with every link resolved, as the working directory would read
/// after changing into it; empty when it cannot be resolved.
std::string ResolvePath(const std::string& path);

}  // namespace sonvik
