#include "runtime/files/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace sonvik {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kOwnerOnlyMode = 0600;
constexpr size_t kSuffixLength = 6;
// "." and the suffix.
constexpr size_t kAddedLength = 1 + kSuffixLength;
// Names are drawn from 62^6; only a folder filled on purpose makes a second attempt likely.
constexpr int kAttempts = 100;
// The links that the system follows in a row before it gives up with ELOOP.
constexpr int kLinkLimit = 40;
// The bytes that may stand after the first byte of a character in UTF-8.
constexpr int kLongestContinuation = 3;

// Six letters and digits, as mkstemp chooses them.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[kSuffixLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the name is only easier to guess; O_EXCL keeps it new.
    static std::atomic<uint64_t> counter{0};
    uint64_t mixed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (counter.fetch_add(1) << 40) ^ static_cast<uint64_t>(getpid());
    for (uint8_t& byte : bytes) {
      byte = static_cast<uint8_t>(mixed);
      mixed = mixed >> 8 | mixed << 56;
    }
  }
  std::string suffix(kSuffixLength, ' ');
  for (size_t i = 0; i < kSuffixLength; ++i) suffix[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  return suffix;
}

// The folder part of `path`, its last separator included ("/" for a name in the root).
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

// What a write in place would open: `path` followed through every link, as the system follows
// them, whether it ends at a file or at a name where none stands yet. It is absolute, so that
// Commit renames onto the same name whatever the current directory is then. False with errno
// when the system would refuse to follow it.
bool FollowLinks(const std::string& path, std::string& followed, struct stat& status,
                 bool& exists) {
  // The system's own resolution for a file that is there, which also takes the links of the
  // process's own files (/dev/stdout) that name no path.
  if (stat(path.c_str(), &status) == 0) {
    exists = true;
    if (!S_ISREG(status.st_mode)) return true;
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) return false;
    followed = resolved.get();
    return true;
  }
  if (errno != ENOENT) return false;
  // No file there: where the links, read one by one, lead.
  std::error_code error;
  followed = std::filesystem::absolute(path, error).string();
  if (error) {
    errno = error.value();
    return false;
  }
  for (int links = 0;; ++links) {
    if (lstat(followed.c_str(), &status) != 0) {
      if (errno != ENOENT) return false;
      exists = false;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;  // made meanwhile
      return true;
    }
    if (links == kLinkLimit) {
      errno = ELOOP;
      return false;
    }
    std::vector<char> text(static_cast<size_t>(status.st_size) + 1);
    ssize_t length = 0;
    while ((length = readlink(followed.c_str(), text.data(), text.size())) >= 0 &&
           static_cast<size_t>(length) == text.size()) {
      text.resize(text.size() * 2);  // the link changed since lstat; read it whole
    }
    if (length < 0) return false;
    const std::string next(text.data(), static_cast<size_t>(length));
    if (next.empty()) {
      errno = ENOENT;
      return false;
    }
    // A relative link names a file in the folder of the link, as the system resolves it: the
    // folder's own links and its ".." are left to the system.
    if (next.front() == '/') {
      followed = next;
    } else {
      followed.resize(FolderOf(followed).size());
      followed += next;
    }
  }
}

// The start of the temporary file's names beside `target`: its folder, its name and a ".", the
// name cut to leave room for the suffix where the folder's longest name would be passed, between
// two characters of a UTF-8 name. False with ENAMETOOLONG where the folder does not take the
// target's name itself, as the system refuses to make that file.
bool TemporaryStem(const std::string& target, std::string& stem) {
  const std::string folder = FolderOf(target);
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t longestName = longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
  std::string name = target.substr(folder.size());
  if (name.size() > longestName) {
    errno = ENAMETOOLONG;
    return false;
  }
  if (name.size() + kAddedLength > longestName && longestName > kAddedLength) {
    size_t cut = longestName - kAddedLength;
    for (int step = 0; step < kLongestContinuation && cut > 0 &&
                       (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80;
         ++step) {
      --cut;
    }
    name.resize(cut);
  }
  stem = folder + name + ".";
  return true;
}

}  // namespace

CFileReplacement::~CFileReplacement() {
  Discard();
}

const char* CFileReplacement::TemporaryPath() const {
  return state_ == State::kTemporary ? path_.c_str() : nullptr;
}

bool CFileReplacement::Begin(const std::string& target) {
  Discard();
  state_ = State::kNone;
  path_.clear();
  struct stat status {};
  bool replacing = false;
  if (!FollowLinks(target, target_, status, replacing)) return false;
  if (!replacing && target_.back() == '/') {
    errno = EISDIR;  // a name for a folder, which no file is made under
    return false;
  }
  if (replacing) {
    if (!S_ISREG(status.st_mode)) {
      path_ = target;
      state_ = State::kInPlace;
      return true;
    }
    // A write in place opens the file for writing, which its mode, its attributes or a read-only
    // mount may refuse; the rename would not ask.
    const int probe = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return false;
    (void)close(probe);
    mode_ = status.st_mode & kPermissionBits;
  }
  std::string stem;
  if (!TemporaryStem(target_, stem)) return false;

  for (int attempt = 0; attempt < kAttempts && descriptor_ < 0; ++attempt) {
    path_ = stem + RandomSuffix();
    descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       replacing ? kOwnerOnlyMode : kNewFileMode);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) {
    path_.clear();
    return false;
  }
  state_ = State::kTemporary;

  struct stat made {};
  if (fstat(descriptor_, &made) != 0) {
    Discard();
    return false;
  }
  temporaryMode_ = made.st_mode & kPermissionBits;
  if (!replacing) mode_ = temporaryMode_;
  owner_ = replacing && status.st_uid != made.st_uid ? status.st_uid : kUnchangedOwner;
  group_ = replacing && status.st_gid != made.st_gid ? status.st_gid : kUnchangedGroup;
  // The caller opens the file again by name to write it, which a umask that takes the owner's
  // write permission away would refuse.
  if ((temporaryMode_ & S_IWUSR) == 0) {
    temporaryMode_ |= S_IWUSR;
    if (fchmod(descriptor_, temporaryMode_) != 0) {
      Discard();
      return false;
    }
  }
  return true;
}

bool CFileReplacement::Commit() {
  if (state_ == State::kInPlace) return true;
  if (state_ != State::kTemporary) {
    errno = EINVAL;
    return false;
  }
  // The owner first: a change of owner takes the permission bits' set-id bits away.
  const bool owned = KeepOwner();
  const bool synced = owned && (temporaryMode_ == mode_ || fchmod(descriptor_, mode_) == 0) &&
                      fsync(descriptor_) == 0;
  const bool closed = close(descriptor_) == 0;
  descriptor_ = -1;
  if (synced && closed && rename(path_.c_str(), target_.c_str()) == 0) {
    state_ = State::kNone;
    return true;
  }
  Discard();
  return false;
}

bool CFileReplacement::KeepOwner() {
  if (owner_ == kUnchangedOwner && group_ == kUnchangedGroup) return true;
  if (fchown(descriptor_, owner_, group_) == 0) return true;
  if (errno != EPERM) return false;
  // Only a privileged writer gives a file away; one of the file's group keeps the group at least.
  if (owner_ != kUnchangedOwner && group_ != kUnchangedGroup &&
      fchown(descriptor_, kUnchangedOwner, group_) == 0) {
    return true;
  }
  return errno == EPERM;
}

void CFileReplacement::Discard() {
  if (state_ == State::kTemporary) {
    const int error = errno;
    if (descriptor_ >= 0) (void)close(descriptor_);
    descriptor_ = -1;
    (void)unlink(path_.c_str());
    errno = error;
  }
  state_ = State::kNone;
}

}  // namespace sonvik
