/*
 * Lists directories and answers questions about paths. A scan owns its directory stream from the
 * constructor to the destructor, and Next classifies each entry relative to the open descriptor,
 * so renaming the directory during the scan does not disturb it. The free functions work on path
 * texts and share no state with a scan.
 */
#include "runtime/platform/directory_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sonvik {

namespace {

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

CDirectoryScan::CDirectoryScan(const std::string& path) : directory_(opendir(path.c_str())) {}

// Opens a child relative to the parent's descriptor, not by a joined path. Unlike the constructor
// above, it refuses a name that is itself a symbolic link (O_NOFOLLOW).
CDirectoryScan::CDirectoryScan(const CDirectoryScan& parent, const std::string& name) {
  if (!parent.IsOpen()) return;
  const int parentDescriptor = dirfd(parent.directory_);
  // Without search permission the names could be listed but the entries could not be examined.
  // AT_EACCESS checks the effective user, as the open does.
  if (faccessat(parentDescriptor, name.c_str(), X_OK, AT_EACCESS) != 0) return;
  const int descriptor =
      openat(parentDescriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return;
  directory_ = fdopendir(descriptor);
  // On success the stream owns the descriptor and closedir closes it; only a failed fdopendir
  // leaves it to be closed here.
  if (directory_ == nullptr) close(descriptor);
}

CDirectoryScan::~CDirectoryScan() {
  if (directory_ != nullptr) closedir(directory_);
}

// False at the end, on a read error and for a scan that did not open.
bool CDirectoryScan::Next(DirectoryEntry& entry) {
  if (directory_ == nullptr) return false;
  for (;;) {
    const dirent* found = readdir(directory_);
    if (found == nullptr) return false;
    if (IsDotOrDotDot(found->d_name)) continue;
    entry.name = found->d_name;
    entry.kind = KindOf(*found);
    return true;
  }
}

DirectoryEntryKind CDirectoryScan::KindOf(const dirent& entry) const {
  const int descriptor = dirfd(directory_);
  unsigned char type = entry.d_type;
  if (type == DT_UNKNOWN) {
    // Some file systems do not fill the type in; ask for the entry itself, not its target.
    struct stat status {};
    if (fstatat(descriptor, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that cannot be examined, perhaps because it has just been deleted, counts as a
      // file.
      return DirectoryEntryKind::kFile;
    }
    type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
  }
  if (type == DT_DIR) return DirectoryEntryKind::kDirectory;
  if (type != DT_LNK) return DirectoryEntryKind::kFile;
  struct stat target {};
  // Flag 0 follows the link, so failure here means that its target cannot be reached.
  if (fstatat(descriptor, entry.d_name, &target, 0) != 0) return DirectoryEntryKind::kBrokenLink;
  return S_ISDIR(target.st_mode) ? DirectoryEntryKind::kLinkToDirectory : DirectoryEntryKind::kFile;
}

bool CanEnterDirectory(const std::string& path) {
  return IsDirectoryPath(path) && faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

bool IsDirectoryPath(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFilePath(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string ResolvePath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it must go back through
  // free. A path that does not exist gives an empty string.
  const std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace sonvik
